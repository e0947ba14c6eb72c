// Ruby removal: the line scan, a golden document, the unclosed ruby with its log. Literals are CP932.
#include "annotator/app/ruby_removal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "annotator/app/tests/golden_files.h"
#include "platform/files.h"
#include "platform/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Each case starts at offset 0 and must return true; only a ruby whose class is level 0, a ruby
// with no rb or an empty one, or the rest of a line after a longer tag name starting with ruby is
// left as written, while every other ruby becomes its base text, with rt and rp removed and markup
// inside the base kept.
TEST(DeleteRubiesInLine, WhichRubiesGo) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    } cases[] = {
        {"base text stays", "<p><ruby><rb>漢字</rb><rt>かんじ</rt></ruby>です</p>", "<p>漢字です</p>"},
        {"level 0 stays", "<ruby class=\"ruby_level_0\"><rb>元</rb><rt>もと</rt></ruby><ruby><rb>字</rb><rt>じ</rt></ruby>",
         "<ruby class=\"ruby_level_0\"><rb>元</rb><rt>もと</rt></ruby>字"},
        {"attributes after a blank", "<ruby id=\"x\"><rb>読</rb><rt>よ</rt></ruby>み", "読み"},
        {"a longer tag name ends the line", "<rubyx>a</rubyx><ruby><rb>字</rb><rt>じ</rt></ruby>",
         "<rubyx>a</rubyx><ruby><rb>字</rb><rt>じ</rt></ruby>"},
        {"no rb, empty base: kept, scan goes on",
         "<ruby><rt>な</rt></ruby><ruby><rb></rb><rt>か</rt></ruby><ruby><rb>字</rb><rt>じ</rt></ruby>",
         "<ruby><rt>な</rt></ruby><ruby><rb></rb><rt>か</rt></ruby>字"},
        {"two in a row", "<ruby><rb>一</rb><rt>いち</rt></ruby><ruby><rb>二</rb><rt>に</rt></ruby>", "一二"},
        {"a ruby inside the base", "<ruby><rb><ruby><rb>漢</rb><rt>かん</rt></ruby>字</rb><rt>かんじ</rt></ruby>です",
         "漢字です"},
        {"a reading per base", "<ruby><rb>漢</rb><rt>かん</rt><rb>字</rb><rt>じ</rt></ruby>", "漢字"},
        {"parentheses and two readings", "<ruby><rb>字</rb><rp>(</rp><rt>じ</rt><rt>ji</rt><rp>)</rp></ruby>", "字"},
        {"markup in the base", "<ruby><rb><b>字</b></rb><rt>じ</rt></ruby>", "<b>字</b>"},
    };
    for (const auto& c : cases) {
        std::string line = c.input;
        std::size_t offset = 0;
        EXPECT_TRUE(yomi::delete_rubies_in_line(line, offset)) << c.name;
        EXPECT_EQ(line, c.expected) << c.name;
    }
    // An rb that never closes makes the call fail, and offset is left at the byte where the
    // unfinished element begins: 一 is two bytes in CP932.
    std::string open = "<ruby><rb>一</rb></ruby><ruby><rb>二";
    std::size_t offset = 0;
    EXPECT_FALSE(yomi::delete_rubies_in_line(open, offset));
    EXPECT_EQ(offset, 2u);  // after the first element became 一
}

class RubyRemovalFiles : public ::testing::Test {
protected:
    // Binary mode keeps the CP932 bytes and newlines exactly as given; the temporary stream is
    // flushed and closed at the end of its statement, before the path is returned.
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(scratch_ / name, std::ios::binary) << text;
        return scratch_ / name;
    }
    testing_support::ScratchFolder scratch_{"ruby_removal"};
};

// The expected output is a stored golden file, compared with what the pass writes into the scratch
// folder.
TEST_F(RubyRemovalFiles, GoldenDocument) {
    const fs::path golden = testing_support::golden_dir() / "cleanup";
    const std::string out = scratch_ / "delete_ruby_noRuby.ndmx";
    ASSERT_TRUE(yomi::delete_ruby_pass((golden / "delete_ruby.ndmx").string(), out));
    testing_support::expect_golden(out, golden / "delete_ruby_noRuby.ndmx");
}

TEST_F(RubyRemovalFiles, UnclosedRubyStopsWithALogAndNoOutput) {
    const std::string doc = write("a.ndmx", "<p>前</p>\n<p><ruby><rb>字</rb>\n");
    const std::string out = scratch_ / "a_noRuby.ndmx";
    // The output is filled first so that the check below shows a failing pass leaves an existing
    // output as it was.
    std::ofstream(out, std::ios::binary) << "old";
    EXPECT_FALSE(yomi::delete_ruby_pass(doc, out));
    EXPECT_EQ(platform::readFile(out), "old");
    // The log holds the line as read and as changed so far, then the scan position and the byte
    // found five past it, in hex.
    EXPECT_EQ(platform::readFile(scratch_ / "log.txt"),
              "orgline:\n<p><ruby><rb>字</rb>\nline:\n<p><ruby><rb>字</rb>\nn1=3, line[n1+5]=3e\n");
}

TEST_F(RubyRemovalFiles, OutputNamingTheInputIsRefused) {
    const std::string doc = write("a.ndmx", "<p><ruby><rb>字</rb><rt>じ</rt></ruby></p>\n");
    // The link makes the output path name the input file, so the call is expected to fail before
    // writing anything.
    fs::create_symlink(doc, scratch_ / "link.ndmx");
    EXPECT_FALSE(yomi::delete_ruby_pass(doc, scratch_ / "link.ndmx"));
    EXPECT_FALSE(yomi::delete_ruby_pass(scratch_ / "missing.ndmx", scratch_ / "b.ndmx"));
    // Neither failed call may change the input's bytes.
    EXPECT_EQ(platform::readFile(doc), "<p><ruby><rb>字</rb><rt>じ</rt></ruby></p>\n");
}

}  // namespace

// The plain-text ruby mode with stand-in dictionaries and without MeCab: lines, reading requests,
// missing dictionaries. Literals are CP932.
#include "annotator/app/text_ruby_pass.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// A program folder with small stand-in dictionaries; MeCab absent.
class TextRubyPass : public ::testing::Test {
protected:
    // Writes the text in binary mode, so its "\n" and "\r\n" endings reach the pass unchanged, and
    // returns the full path of the file in the scratch folder.
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(scratch_ / name, std::ios::binary) << text;
        return scratch_ / name;
    }
    void SetUp() override {
        fs::create_directories(scratch_.path() / "PlugIn");
        // Each of these five dictionaries holds the single entry 字 read じ, so a lone 字 can be read
        // from them.
        for (const char* name : {"gobi.txt", "onyomi.txt", "kunyomi.txt", "bunmyakuizon.txt", "unit_table.txt"}) {
            std::ofstream(scratch_.path() / "PlugIn" / name, std::ios::binary) << "字\tじ\n";
        }
        // The segmented reading かん_じ comes out joined as かんじ in the ruby, as the first test
        // expects.
        std::ofstream(scratch_.path() / "PlugIn" / "dictionary.txt", std::ios::binary) << "漢字\tかん_じ\n";
        setenv("YOMIKIT_MECAB", "", 1);
        run_.program_dir = scratch_.path() / "PlugIn";
    }
    // Clearing YOMIKIT_MECAB here keeps the empty value set in SetUp from reaching later tests.
    void TearDown() override { unsetenv("YOMIKIT_MECAB"); }
    testing_support::ScratchFolder scratch_{"text_ruby_pass"};
    yomi::AnnotationRun run_;
};

TEST_F(TextRubyPass, LinesGetRubiesAndBlankLinesGo) {
    const std::string in = write("a.tmp", "漢字です\r\n\r\nabc\n");
    const std::string out = scratch_ / "a_ruby.tmp";
    ASSERT_TRUE(yomi::text_ruby_pass(in, out, run_));
    // The blank line is dropped, every kept line ends in "\r\n" whatever its input ending was, and
    // abc, having no kanji, passes through as it was.
    EXPECT_EQ(platform::readFile(out), "<ruby><rb>漢字</rb><rt>かんじ</rt></ruby>です\r\nabc\r\n");
}

TEST_F(TextRubyPass, ReadingRequests) {
    const std::string out = scratch_ / "r_ruby.tmp";
    // The request line takes the line after it: only the reading of its first 4 bytes (漢字, two
    // CP932 characters) is written, and the further line もう一行 is not written at all.
    ASSERT_TRUE(yomi::text_ruby_pass(write("r.tmp", "TARGET:FROM 0 LEN 4\n漢字です\nもう一行\n"), out, run_));
    EXPECT_EQ(platform::readFile(out), "かんじ\r\n");

    // A length of 1, or no LEN, is ordinary text.
    ASSERT_TRUE(yomi::text_ruby_pass(write("s.tmp", "TARGET:FROM 0 LEN 1\n"), out, run_));
    EXPECT_EQ(platform::readFile(out), "TARGET:FROM 0 LEN 1\r\n");
    ASSERT_TRUE(yomi::text_ruby_pass(write("t.tmp", "TARGET:FROM 0 4\n字\n"), out, run_));
    // With no LEN, the request line is copied as text and the next line is annotated as usual.
    EXPECT_EQ(platform::readFile(out), "TARGET:FROM 0 4\r\n<ruby><rb>字</rb><rt>じ</rt></ruby>\r\n");

    // A request without its text line fails and writes nothing.
    fs::remove(out);
    EXPECT_FALSE(yomi::text_ruby_pass(write("u.tmp", "TARGET:FROM 0 LEN 4\n\n漢字\n"), out, run_));
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(TextRubyPass, MissingDictionariesFail) {
    // Taking away this one dictionary is enough to make the pass return false.
    fs::remove(scratch_.path() / "PlugIn" / "gobi.txt");
    EXPECT_FALSE(yomi::text_ruby_pass(write("a.tmp", "字\n"), scratch_ / "a_ruby.tmp", run_));
}

}  // namespace

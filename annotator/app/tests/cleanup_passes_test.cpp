// The silent-space and split passes: their line rewrites as tables of cases, whole documents as
// golden files, and the failures that must leave the output alone. Literals are CP932.
#include "annotator/app/cleanup_passes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "annotator/app/tests/golden_files.h"
#include "platform/files.h"
#include "platform/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// The silent span is a full-width space marked silent. add_split_marks puts the HighlightSplit
// mark after it, and kSilentMark is that pair.
const std::string kSilent = "<span silent=\"1\">　</span>";
const std::string kMark = "<char>HighlightSplit</char>";
const std::string kSilentMark = kSilent + kMark;

struct Case {
    const char* name;
    std::string input;
    std::string expected;
};

// A mark already beside a silent space, on either side, is never doubled. A phrase of 中 and a
// particle right after a silent space gets a yomi span read ナ’カ plus the particle, but not when
// more kana follows, as in 中のは. A bold space becomes a plain space, and a mark beside a plain
// space is dropped. Punctuation such as 、 stays outside the span.
TEST(AddSplitMarks, MarksAndReadings) {
    const Case cases[] = {
        {"中の before </p> gets its reading", "<p>漢字" + kSilent + "中の</p>",
         "<p>漢字" + kSilentMark + "<span yomi=\"ナ’カノ\">中の</span></p>"},
        {"中のは: は follows, no reading", "<p>漢字" + kSilent + "中のは</p>", "<p>漢字" + kSilentMark + "中のは</p>"},
        {"mark already after", "前" + kSilentMark + "後", "前" + kSilentMark + "後"},
        {"mark already before", "前" + kMark + kSilent + "後", "前" + kMark + kSilent + "後"},
        {"bold space and marks beside plain spaces", "あ<b>　</b>い" + kMark + "　う　" + kMark + "え",
         "あ　い　う　え"},
        {"ruby 中 with には before 、", "x" + kSilent + "<ruby><rb>中</rb><rt>なか</rt></ruby>には、",
         "x" + kSilentMark + "<span yomi=\"ナ’カニワ\"><ruby><rb>中</rb><rt>なか</rt></ruby>には</span>、"},
        {"further entry before a silent space", "x" + kSilent + "ことを" + kSilent + "y",
         "x" + kSilentMark + "<span yomi=\"コト’オ\">ことを</span>" + kSilentMark + "y"},
        {"silent space followed by a plain space loses its mark", "a" + kSilent + "　b", "a" + kSilent + "　b"},
    };
    for (const Case& c : cases) {
        std::string line = c.input;
        yomi::add_split_marks(line);
        EXPECT_EQ(line, c.expected) << c.name;
        // Running the rewrite again changes nothing.
        std::string again = line;
        yomi::add_split_marks(again);
        EXPECT_EQ(again, line) << c.name << " (twice)";
    }

    // Every particle after 中, plain and with its ruby: the particles read ワ, オ as spoken, and a
    // shorter particle (で before での, では) gives way when more of the phrase follows.
    const struct {
        const char* tail;
        const char* reading;
    } tails[] = {
        {"から", "ナ’カカラ"}, {"が", "ナ’カガ"},     {"で", "ナ’カデ"},     {"での", "ナ’カデノ"}, {"では", "ナ’カデワ"},
        {"でも", "ナ’カデモ"}, {"と", "ナ’カト"},     {"とは", "ナ’カトワ"}, {"とも", "ナ’カトモ"}, {"など", "ナ’カナド"},
        {"なら", "ナ’カナラ"}, {"に", "ナ’カニ"},     {"には", "ナ’カニワ"}, {"との", "ナ’カトノ"}, {"にも", "ナ’カニモ"},
        {"の", "ナ’カノ"},     {"まで", "ナ’カマデ"}, {"は", "ナ’カワ"},     {"や", "ナ’カヤ"},     {"を", "ナ’カオ"},
        {"をも", "ナ’カオモ"},
    };
    for (const auto& t : tails) {
        // Each tail is tried after a plain 中 and after 中 in ruby, and the span wraps the ruby
        // element whole.
        for (const std::string naka : {"中", "<ruby><rb>中</rb><rt>なか</rt></ruby>"}) {
            std::string line = "<p>前" + kSilent + naka + t.tail + "</p>";
            yomi::add_split_marks(line);
            EXPECT_EQ(line, "<p>前" + kSilentMark + "<span yomi=\"" + t.reading + "\">" + naka + t.tail + "</span></p>")
                << naka << t.tail;
        }
    }
}

TEST(DeleteSilentFlags, UndoesTheSplitButKeepsReadings) {
    std::string line = "<p>漢字" + kSilent + "中の</p><p>a<b>　</b>b" + kSilent + "c</p>";
    yomi::add_split_marks(line);
    yomi::delete_silent_flags_in_line(line);
    EXPECT_EQ(line, "<p>漢字　<span yomi=\"ナ’カノ\">中の</span></p><p>a　b　c</p>");
}

// A full-width space is flagged when it ends a run of text. It is not flagged at the start, after
// single-byte text at the segment's end, or between a kanji and a full-width digit. Of two
// trailing spaces only the last is flagged. Bold spaces, ruby, attribute values, formulas and a
// page-number paragraph are passed over, and flagged spaces are not wrapped again.
TEST(FlagSilentSpaces, WhichSpacesAreMarked) {
    const Case cases[] = {
        {"leading space stays, middle and last marked", "　漢字　かな　", "　漢字" + kSilent + "かな" + kSilent},
        {"space after single bytes at the end stays", "abc　", "abc　"},
        {"two spaces after a run: the last one ends the run", "漢字　　", "漢字　" + kSilent},
        {"two spaces alone at the end stay", "ab　　", "ab　　"},
        {"kanji and full-width digit: not marked", "漢字　１　かな", "漢字　１　かな"},
        {"space at the edge of a run is marked", "漢字　x　かな", "漢字" + kSilent + "x" + kSilent + "かな"},
        {"bold space start passed over", "<b>　</b>　始め　です", "<b>　</b>　始め" + kSilent + "です"},
        {"ruby passed over", "<ruby><rb>字</rb><rt>じ</rt></ruby>　後", "<ruby><rb>字</rb><rt>じ</rt></ruby>" + kSilent + "後"},
        {"yomi value passed over", "<span yomi=\"よ　み\">読み　方</span>", "<span yomi=\"よ　み\">読み" + kSilent + "方</span>"},
        {"formula passed over", "<mblock>　x　</mblock>　前", "<mblock>　x　</mblock>" + kSilent + "前"},
        {"page-number segment unchanged", "<p style=\"ページ番号\">　字　</p>", "<p style=\"ページ番号\">　字　</p>"},
        {"marked again: nothing nests", "漢字" + kSilent + "かな" + kSilent, "漢字" + kSilent + "かな" + kSilent},
    };
    for (const Case& c : cases) {
        std::string segment = c.input;
        yomi::flag_silent_spaces(segment);
        EXPECT_EQ(segment, c.expected) << c.name;
    }
}

TEST(FindOnBoundary, NeverMatchesInsideACharacter) {
    // ＝ is 81 81 in CP932: its second byte and "@" look like the bytes of "　".
    EXPECT_EQ(yomi::find_on_boundary("＝@", "　"), std::string::npos);
    EXPECT_EQ(yomi::find_on_boundary("＝@　", "　"), 3u);
    EXPECT_EQ(yomi::find_on_boundary("a　", "　"), 1u);
}

class CleanupPassFiles : public ::testing::Test {
protected:
    // The answer variable is cleared so one test's answer does not carry into later tests of the
    // process.
    void TearDown() override { unsetenv("YOMIKIT_ANSWER_UTF8"); }
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(scratch_ / name, std::ios::binary) << text;
        return scratch_ / name;
    }
    testing_support::ScratchFolder scratch_{"cleanup_passes"};
};

// The split output is fed to the flag deletion, so the second golden file checks the two passes in
// sequence. The silent-flag pass starts from its own document.
TEST_F(CleanupPassFiles, GoldenDocuments) {
    const fs::path golden = testing_support::golden_dir() / "cleanup";
    const std::string split_out = scratch_ / "split_split.ndmx";
    ASSERT_TRUE(yomi::split_pass((golden / "split.ndmx").string(), split_out));
    testing_support::expect_golden(split_out, golden / "split_split.ndmx");

    const std::string space_out = scratch_ / "split_split_space.ndmx";
    ASSERT_TRUE(yomi::delete_silent_flag_pass(split_out, space_out));
    testing_support::expect_golden(space_out, golden / "split_split_space.ndmx");

    const std::string silent_out = scratch_ / "silent_flag_silentSpace.ndmx";
    ASSERT_TRUE(yomi::add_silent_flag_pass((golden / "silent_flag.ndmx").string(), silent_out));
    testing_support::expect_golden(silent_out, golden / "silent_flag_silentSpace.ndmx");
}

// Each pass must refuse three inputs: a missing input, without creating the output; an output
// equal to the input; and an input that is a link to the output. The document's bytes stay the
// same through all three.
TEST_F(CleanupPassFiles, RefusalsLeaveTheOutputAlone) {
    const std::string doc = write("a.ndmx", "<p>字　字</p>\n");
    const std::string link = scratch_ / "link.ndmx";
    fs::create_symlink(doc, link);
    using Pass = bool (*)(const std::string&, const std::string&);
    for (Pass pass : {Pass(yomi::split_pass), Pass(yomi::delete_silent_flag_pass), Pass(yomi::add_silent_flag_pass)}) {
        EXPECT_FALSE(pass(scratch_ / "missing.ndmx", scratch_ / "out.ndmx"));
        EXPECT_FALSE(fs::exists(scratch_ / "out.ndmx"));
        EXPECT_FALSE(pass(doc, doc));
        EXPECT_FALSE(pass(link, doc));
        EXPECT_EQ(platform::readFile(doc), "<p>字　字</p>\n");
    }
}

// With the answer "no", every pass fails without touching the existing output. With "yes", the
// silent-flag pass writes a CP932 document: the declaration names shift-jis and lines end in CR
// LF. A character list named after the input's stem is left beside the input.
TEST_F(CleanupPassFiles, Utf8DocumentsAreAskedAbout) {
    const std::string doc =
        write("u.ndmx", reinterpret_cast<const char*>(u8"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<p>漢字　中の</p>\n"));
    const std::string out = scratch_ / "out.ndmx";
    std::ofstream(out, std::ios::binary) << "old";
    setenv("YOMIKIT_ANSWER_UTF8", "no", 1);
    using Pass = bool (*)(const std::string&, const std::string&);
    for (Pass pass : {Pass(yomi::split_pass), Pass(yomi::delete_silent_flag_pass), Pass(yomi::add_silent_flag_pass)}) {
        EXPECT_FALSE(pass(doc, out));
        EXPECT_EQ(platform::readFile(out), "old");
    }
    setenv("YOMIKIT_ANSWER_UTF8", "yes", 1);
    ASSERT_TRUE(yomi::add_silent_flag_pass(doc, out));
    EXPECT_EQ(platform::readFile(out),
              "<?xml version=\"1.0\" encoding=\"shift-jis\"?>\r\n<p>漢字" + kSilent + "中の</p>\r\n");
    EXPECT_TRUE(fs::exists(scratch_.path() / u8"u_UTF8文字リスト.txt"));
}

}  // namespace

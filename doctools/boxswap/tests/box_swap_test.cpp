// The boxswap filter: pattern comparison, the rewrite of one line and of a whole file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "box_swap.h"
#include "platform/files.h"
#include "platform/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Worked cases: "ab<box>" at 3 needs 8 characters but has 7, giving -1; "ab<bax>" at 2 differs at
// offset 2, giving 3; n=3 compares only the pattern's first three; n=0 at the very end matches.
TEST(BoxSwapTest, CompareAtReportsShortTextMatchOrFirstDifference) {
    struct Case {
        const char* text;
        std::size_t pos;
        const char* pattern;
        std::size_t n;
        int expected;
    } cases[] = {
        {"ab<box>", 2, "<box>", 5, 0},   {"ab<box>", 3, "<box>", 5, -1}, {"ab<bax>", 2, "<box>", 5, 3},
        {"xbox>", 0, "<box>", 5, 1},     {"<bo", 0, "<box>", 3, 0},      {"abc", 9, "a", 1, -1},
        {"abc", 3, "", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(boxswap::CompareAt(c.text, c.pos, c.pattern, c.n), c.expected) << c.text << " @" << c.pos;
    }
}

// A closing pair before the opening pair is never found, since the search starts after the
// opening. When another opening pair comes before the first closing pair, only the inner one is
// swapped. A lone "<box>" before "<box><mblock>" is skipped and the later pair matches.
TEST(BoxSwapTest, SwapsEachClosedPairOfALine) {
    struct Case {
        std::string line;
        std::string expected;
        int count;
    } cases[] = {
        {"<p><box><mblock>x</mblock></box></p>\n", "<p><mblock><box>x</box></mblock></p>\n", 1},
        {"<box><mblock></mblock></box><box><mblock>y</mblock></box>",
         "<mblock><box></box></mblock><mblock><box>y</box></mblock>", 2},
        {"<box><mblock>no closing pair", "<box><mblock>no closing pair", 0},
        {"</mblock></box> closing first <box><mblock>", "</mblock></box> closing first <box><mblock>", 0},
        {"<box><mblock>a<box><mblock>b</mblock></box>c</mblock></box>",
         "<box><mblock>a<mblock><box>b</box></mblock>c</mblock></box>", 1},
        {"<box><box><mblock>%s</mblock></box></box>", "<box><mblock><box>%s</box></mblock></box>", 1},
        {"<box><mblock><box><mblock><box><mblock>x</mblock></box></mblock></box></mblock></box>",
         "<box><mblock><box><mblock><mblock><box>x</box></mblock></mblock></box></mblock></box>", 1},
        {"<box><mblock><box><mblock>a</mblock></box><box><mblock>b</mblock></box>",
         "<box><mblock><mblock><box>a</box></mblock><mblock><box>b</box></mblock>", 2},
        {"", "", 0},
    };
    // Taken by value so each case's line is a copy that swapLine may change.
    for (Case c : cases) {
        const std::string before = c.line;
        EXPECT_EQ(boxswap::swapLine(c.line), c.count) << before;
        EXPECT_EQ(c.line, c.expected) << before;
    }
}

TEST(BoxSwapTest, LongLinesAreHandledWhole) {
    const std::string inner(100000, 'x');
    // The second line's opening pair closes only on the third line, so it stays; "\r\n" and "\n"
    // are kept as they were.
    std::string text = "<p><box><mblock>" + inner + "</mblock></box></p>\r\nnext<box><mblock>\n</mblock></box>";
    EXPECT_EQ(boxswap::swapText(text), 1);
    EXPECT_EQ(text, "<p><mblock><box>" + inner + "</box></mblock></p>\r\nnext<box><mblock>\n</mblock></box>");
}

// Exercises the kept-position search with 20000 nested opening pairs on one line.
TEST(BoxSwapTest, ManyOpeningPairsBeforeOneClosingPair) {
    // Only the innermost pair is closed on the line; every other opening pair stays as it is.
    const int n = 20000;
    std::string open, close;
    for (int i = 0; i < n; ++i) open += "<box><mblock>";
    for (int i = 0; i < n; ++i) close += "</mblock></box>";
    std::string line = open + "x" + close;
    EXPECT_EQ(boxswap::swapLine(line), 1);
    // Drops one opening pair (13 characters) from the front and one closing pair (15 characters)
    // from the back, since the swap only rewrites the innermost pair.
    EXPECT_EQ(line, open.substr(13) + "<mblock><box>x</box></mblock>" + close.substr(15));
}

class BoxSwapFileTest : public ::testing::Test {
protected:
    testing_support::ScratchFolder scratch_{"boxswap"};
    // Declared after scratch_, so the reference is bound once the folder exists; moving it above
    // scratch_ would bind it to an unconstructed object.
    const fs::path& dir_ = scratch_.path();
};

TEST_F(BoxSwapFileTest, RewritesTheGoldenDocument) {
    // TEST_SOURCE_DIR is supplied by the build; the golden input holds five swappable pairs.
    const fs::path golden = fs::path(TEST_SOURCE_DIR) / "golden";
    EXPECT_EQ(boxswap::SwapBoxMblock(golden / "input.ndm", dir_ / "out.ndm"), 5);
    EXPECT_EQ(platform::readFile(dir_ / "out.ndm"), platform::readFile(golden / "expected.ndm"));
}

TEST_F(BoxSwapFileTest, FailuresNameTheFileAndKeepTheOutput) {
    platform::writeFileAtomic(dir_ / "in.ndm", "<box><mblock>x</mblock></box>");
    platform::writeFileAtomic(dir_ / "out.ndm", "old");
    try {
        // A missing input names the input in the error; this call fails before writing, so out.ndm
        // must still read "old" at the end.
        boxswap::SwapBoxMblock(dir_ / "missing.ndm", dir_ / "out.ndm");
        ADD_FAILURE() << "no error";
    } catch (const boxswap::OpenError& e) {
        EXPECT_EQ(e.path, dir_ / "missing.ndm");
    }
    try {
        // A missing output folder names the output path instead.
        boxswap::SwapBoxMblock(dir_ / "in.ndm", dir_ / "none" / "out.ndm");
        ADD_FAILURE() << "no error";
    } catch (const boxswap::OpenError& e) {
        EXPECT_EQ(e.path, dir_ / "none" / "out.ndm");
    }
    EXPECT_EQ(platform::readFile(dir_ / "out.ndm"), "old");
}

}  // namespace

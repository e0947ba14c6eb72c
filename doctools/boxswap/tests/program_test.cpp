// The boxswap program as a process: its count, usage and refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/tests/run_program.h"
#include "platform/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::runProgram;

// The boxswap executable in the folder given by NDM_PLUGIN_DIR; each test starts it as a separate
// process through runProgram and checks its exit status, its standard output and the files it
// leaves.
const fs::path kProgram = fs::path(NDM_PLUGIN_DIR) / "boxswap";

// Gives every test its own scratch folder, so input and output files from one test never meet
// another's.
class BoxSwapProgramTest : public ::testing::Test {
protected:
    // A full path inside the scratch folder, as a string, so it can go straight into the argument
    // list and into the expected messages.
    std::string path(const char* name) const { return scratch_ / name; }
    testing_support::ScratchFolder scratch_{"boxswap_program"};
};

// On success the status is 0 and the output holds the converted count followed by a blank line;
// each line's box and mblock change places, so the inner element becomes the outer one.
TEST_F(BoxSwapProgramTest, PrintsTheCount) {
    platform::writeFileAtomic(path("in.ndm"), "<box><mblock>a</mblock></box>\n<box><mblock>b</mblock></box>\n");
    auto result = runProgram(kProgram, {path("in.ndm"), path("out.ndm")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "総数 2 のデータを変換しました。\n\n");
    EXPECT_EQ(platform::readFile(path("out.ndm")), "<mblock><box>a</box></mblock>\n<mblock><box>b</box></mblock>\n");

    // An empty input still succeeds, with a count of 0, and it leaves an empty output file rather
    // than no file at all.
    platform::writeFileAtomic(path("empty.ndm"), "");
    result = runProgram(kProgram, {path("empty.ndm"), path("empty.out")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "総数 0 のデータを変換しました。\n\n");
    EXPECT_EQ(platform::readFile(path("empty.out")), "");
}

// Every refusal ends with status 1 and prints exactly one line: usage for a wrong argument count,
// or a message that names the offending file.
TEST_F(BoxSwapProgramTest, RefusalsEndWithStatus1) {
    platform::writeFileAtomic(path("in.ndm"), "<box><mblock>a</mblock></box>\n");
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{}, "usage : boxswap inputFile outputFile\n"},
        {{path("in.ndm")}, "usage : boxswap inputFile outputFile\n"},
        {{path("in.ndm"), path("in.ndm")}, "出力ファイル " + path("in.ndm") + " は入力ファイルと同じです。\n"},
        {{path("missing.ndm"), path("out.ndm")}, "ファイル " + path("missing.ndm") + " がオープン出来ません。\n"},
        {{path("in.ndm"), path("no/out.ndm")}, "ファイル " + path("no/out.ndm") + " がオープン出来ません。\n"},
    };
    for (const Case& c : cases) {
        const auto result = runProgram(kProgram, c.args);
        // Streaming the expected text into the failure report shows which case failed.
        EXPECT_EQ(result.status, 1) << c.out;
        EXPECT_EQ(result.out, c.out);
    }
    // After all the refusals, including the one that names the input as its own output, the input
    // is unchanged and no out.ndm was created.
    EXPECT_EQ(platform::readFile(path("in.ndm")), "<box><mblock>a</mblock></box>\n");
    EXPECT_FALSE(fs::exists(path("out.ndm")));
}

}  // namespace

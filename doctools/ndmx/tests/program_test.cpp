// The NDMX program as a process: exit statuses, the standard streams, and NDMX.ini read from the
// program's own folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/tests/run_program.h"
#include "platform/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::runProgram;

// The installed program, which SetUp copies into a fresh bin folder so a test can put its own
// NDMX.ini beside the copy without touching the installed settings.
const fs::path kInstalled = fs::path(NDM_PLUGIN_DIR) / "NDMX";
// The dash rule that frames each message block on standard error.
const std::string kLine = "-----------------------------------------------------------";

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_ / "bin");
        fs::copy_file(kInstalled, dir_ / "bin" / "NDMX");
    }

    testing_support::ScratchFolder scratch_{"ndmx_program"};
    const fs::path& dir_ = scratch_.path();
};

TEST_F(ProgramTest, InstalledWithItsDefaultSettings) {
    ASSERT_TRUE(fs::exists(fs::path(NDM_PLUGIN_DIR) / "NDMX.ini"));
    // No arguments: status 1, nothing on standard output, and a framed "Parameter Error!" block
    // followed by the usage text.
    const auto result = runProgram(kInstalled, {});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind(kLine + "\nParameter Error!\n" + kLine + "\nusage : NDMX -i inputFile", 0), 0u)
        << result.err;
    const std::string end = "replace the output when it exists\n\n";
    EXPECT_EQ(result.err.substr(result.err.size() - end.size()), end) << "the help text ends the block";
}

TEST_F(ProgramTest, ReadsTheSettingsBesideItself) {
    // With only Title listed under HeadingTable, the section heading T and its nested heading C
    // both come out as Title paragraphs, as checked below; the Message entry replaces the "File
    // Not Found" text with "gone".
    platform::writeFileAtomic(dir_ / "bin" / "NDMX.ini", "[HeadingTable]\r\nTitle\r\n[Message]\r\nFile Not Found=gone\r\n");
    platform::writeFileAtomic(dir_ / "doc.ndmx",
                              "<?xml version=\"1.0\" encoding=\"shift_jis\"?><NolixDocument><body><section><contents>"
                              "<p>T</p></contents><section><contents><p>C</p></contents></section></section>"
                              "</body></NolixDocument>");
    // A relative input resolved from dir_, with no -o, so the output is doc.ndm beside it.
    auto result = runProgram(dir_ / "bin" / "NDMX", {"-i", "doc.ndmx"}, dir_);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
    const std::string ndm = platform::readFile(dir_ / "doc.ndm");
    EXPECT_NE(ndm.find("<p style=\"Title\">T</p>\n<p style=\"Title\">C</p>\n"), std::string::npos) << ndm;

    // A missing input gives status 2 and the message from the copied NDMX.ini.
    result = runProgram(dir_ / "bin" / "NDMX", {"-i", "missing.ndm"}, dir_);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, kLine + "\ngone\n" + kLine + "\n\n\n");
}

TEST_F(ProgramTest, AnUnreadableDocumentFailsWithStatus4) {
    platform::writeFileAtomic(dir_ / "doc.ndm", "<NolixDocument><body>");
    platform::writeFileAtomic(dir_ / "doc.ndmx", "old");
    // An unfinished document gives status 4, names the file, and leaves the existing doc.ndmx
    // unchanged.
    const auto result = runProgram(dir_ / "bin" / "NDMX", {"-v", "-i", (dir_ / "doc.ndm").string()});
    EXPECT_EQ(result.status, 4);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("doc.ndm"), std::string::npos) << result.err;
    EXPECT_EQ(platform::readFile(dir_ / "doc.ndmx"), "old");
}

}  // namespace

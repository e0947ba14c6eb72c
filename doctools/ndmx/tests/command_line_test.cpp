// The NDMX program's options, checks, exit statuses, messages and settings, run in-process on
// files in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ndmx_command_line.h"
#include "platform/files.h"
#include "platform/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using ndmx::CommandLine;

// The same rule that runNdmx prints around its checking errors.
const std::string kLine = "-----------------------------------------------------------";

// Minimal NDM input: a single Header0 paragraph, which opens one section when converted.
const std::string kNdm =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NolixDocument version=\"2.5\"><body>\n"
    "<p style=\"Header0\">T</p>\n</body></NolixDocument>\n";
// Minimal NDMX input: one section with one paragraph, in ASCII only, so its bytes read the same in
// any encoding the declaration could name.
const std::string kNdmx =
    "<?xml version=\"1.0\" encoding=\"shift_jis\"?>\n<NolixDocument version=\"3.2\"><body>"
    "<section><contents><p>T</p></contents></section></body></NolixDocument>\n";

// The expected error output: the message between two rules, then the help text (empty without
// settings), then a blank line.
std::string errorBlock(const std::string& message, const std::string& help = "") {
    return kLine + "\n" + message + "\n" + kLine + "\n" + help + "\n\n";
}

TEST(CommandLineTest, OptionsValuesAndOverwrite) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> input, output;
        bool overwrite;
    } cases[] = {
        {{"-i", "a.ndm"}, "a.ndm", std::nullopt, false},
        {{"/I", "doc.NDM"}, "doc.NDM", std::nullopt, false},
        {{"i", "doc.ndm"}, "doc.ndm", std::nullopt, false},
        {{"-I", "/home/u/doc.ndm", "-O", "/tmp/x.ndmx"}, "/home/u/doc.ndm", "/tmp/x.ndmx", false},
        {{"-i", "-o", "x"}, std::nullopt, "x", false},
        {{"-i", "/v"}, std::nullopt, std::nullopt, true},
        {{"-i", "/x"}, "/x", std::nullopt, false},
        {{"-i", "-v", "-i", "b.ndm", "-i", "c.ndm"}, "b.ndm", std::nullopt, true},
        {{"-i", "doc.ndm", "-o", "v"}, "doc.ndm", "v", true},
        {{"--i", "doc.ndm", "V"}, std::nullopt, std::nullopt, true},
        {{"-o"}, std::nullopt, std::nullopt, false},
    };
    // "-o" after "-i" is no value, so -i stays unset; "/v" is no value but turns overwriting on;
    // "/x" is a path; "v" after "-o" is both the output and overwriting; "--i" is no option, yet
    // the trailing "V" still turns overwriting on.
    for (const Case& c : cases) {
        const CommandLine cl = ndmx::parseCommandLine(c.args);
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        EXPECT_EQ(cl.input, c.input) << shown;
        EXPECT_EQ(cl.output, c.output) << shown;
        EXPECT_EQ(cl.overwrite, c.overwrite) << shown;
    }
}

TEST(CommandLineTest, ExtensionsComeFromTheLastComponent) {
    // Extensions come from the last component only, and the replacement is written in the given
    // letter case (".NDM" becomes ".ndmx").
    EXPECT_EQ(ndmx::extensionOf("a.hira.ndmx"), ".ndmx");
    EXPECT_EQ(ndmx::extensionOf("dir.d/file"), "");
    EXPECT_EQ(ndmx::extensionOf("dir/.ndm"), ".ndm");
    EXPECT_EQ(ndmx::replaceExtension("dir.x/a.hira.ndmx", ".ndm"), "dir.x/a.hira.ndm");
    EXPECT_EQ(ndmx::replaceExtension("doc.NDM", ".ndmx"), "doc.ndmx");
}

TEST(CommandLineTest, HeadingTableFromTheSettingsLines) {
    // The cases cover commas and tabs as separators, quotes and spaces trimmed from each piece, an
    // empty piece kept, and no lines giving an empty table.
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::string> expected;
    } cases[] = {
        {{"Title", "Chapter, Section"}, {"Title", "Chapter", "Section"}},
        {{"\"A\"\tB", " \"C D\" "}, {"A", "B", "C D"}},
        {{"A,,B"}, {"A", "", "B"}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ndmx::parseHeadingTable(c.lines), c.expected);
}

// Before each test the fixture writes one NDM and one NDMX input into a fresh scratch folder; run
// keeps the error stream in err_.
class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::writeFileAtomic(path("doc.ndm"), kNdm);
        platform::writeFileAtomic(path("a.hira.ndmx"), kNdmx);
    }
    std::string path(const std::string& name) const { return scratch_ / name; }

    // Default settings stand for a missing settings file: English messages, no help text and the
    // built-in heading table.
    int run(const std::vector<std::string>& args, const ndmx::Settings& settings = {}) {
        std::ostringstream err;
        const int status = ndmx::runNdmx(args, settings, err);
        err_ = err.str();
        return status;
    }

    testing_support::ScratchFolder scratch_{"ndmx_run"};
    // Declared after scratch_, so it refers to a folder that has already been created.
    const fs::path& dir_ = scratch_.path();
    std::string err_;
};

// Each refusal has its own status and framed message (a missing value gives "Parameter Error!", a
// wrong input extension "Parameter Error"). Afterwards taken.ndmx still holds its old text and no
// output was created.
TEST_F(RunTest, ChecksEndBeforeAnyDocumentIsWritten) {
    platform::writeFileAtomic(path("doc.txt"), kNdm);
    platform::writeFileAtomic(path("taken.ndmx"), "old");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{}, 1, "Parameter Error!"},
        {{"-i", "-o", path("x.ndmx")}, 1, "Parameter Error!"},
        {{"-i", path("missing.ndm")}, 2, "File Not Found"},
        {{"-i", path("doc.txt")}, 1, "Parameter Error"},
        {{"-i", path("doc.ndm"), "-o", path("doc2.NDM")}, 3, "Output File Type Error"},
        {{"-i", path("doc.ndm"), "-o", path("taken.ndmx")}, 5, "Output File Exists"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), c.status) << c.message;
        EXPECT_EQ(err_, errorBlock(c.message));
    }
    EXPECT_EQ(platform::readFile(path("taken.ndmx")), "old");
    EXPECT_FALSE(fs::exists(path("x.ndmx")));
    EXPECT_FALSE(fs::exists(path("doc2.NDM")));
}

TEST_F(RunTest, OutputNamesFollowTheOptions) {
    platform::writeFileAtomic(path("DOC.NDM"), kNdm);
    // With "/I", the default output keeps the name "DOC" and takes the extension in lower case.
    EXPECT_EQ(run({"/I", path("DOC.NDM")}), 0);
    EXPECT_TRUE(fs::exists(path("DOC.ndmx")));

    EXPECT_EQ(run({"i", path("doc.ndm")}), 0);
    EXPECT_EQ(err_, "");
    const std::string ndmx = platform::readFile(path("doc.ndmx"));
    // NDMX output starts with the shift_jis declaration.
    EXPECT_EQ(ndmx.rfind("<?xml version=\"1.0\" encoding=\"shift_jis\"?>", 0), 0u);

    EXPECT_EQ(run({"-i", path("doc.ndm"), "-o", path("out.txt")}), 0);
    // An output named with -o and an unrelated extension receives the same text as the default
    // output.
    EXPECT_EQ(platform::readFile(path("out.txt")), ndmx);

    // The value "v" is both the output's name and the overwrite option.
    const fs::path previous = fs::current_path();
    // Running from the scratch folder makes the relative names "doc.ndm" and "v" resolve there;
    // since "v" also turns overwriting on, the existing file is replaced.
    fs::current_path(dir_);
    platform::writeFileAtomic(path("v"), "old");
    EXPECT_EQ(run({"-i", "doc.ndm", "-o", "v"}), 0);
    fs::current_path(previous);
    EXPECT_EQ(platform::readFile(path("v")), ndmx);
}

TEST_F(RunTest, OverwriteReplacesAnExistingOutput) {
    platform::writeFileAtomic(path("a.hira.ndm"), "old");
    // Without -v, the existing output is refused with status 5 and left as it was; with -v, the
    // only paragraph is the first marked one and takes entry 0, "DocTitle".
    EXPECT_EQ(run({"-i", path("a.hira.ndmx")}), 5);
    EXPECT_EQ(platform::readFile(path("a.hira.ndm")), "old");
    EXPECT_EQ(run({"-i", path("a.hira.ndmx"), "-v"}), 0);
    const std::string ndm = platform::readFile(path("a.hira.ndm"));
    EXPECT_NE(ndm.find("<p style=\"DocTitle\">T</p>\n</body>"), std::string::npos) << ndm;
}

TEST_F(RunTest, FailuresEndWithStatus4AndLeaveTheOutputUntouched) {
    platform::writeFileAtomic(path("broken.ndm"), "<NolixDocument><body><p></body>");
    platform::writeFileAtomic(path("bodiless.ndm"), "<NolixDocument><head/></NolixDocument>");
    platform::writeFileAtomic(path("broken.ndmx"), "old");
    platform::writeFileAtomic(path("bodiless.ndmx"), "old");

    // An input that does not parse gives a message that names the file and has no rules around it.
    EXPECT_EQ(run({"-i", path("broken.ndm"), "-v"}), 4);
    EXPECT_NE(err_.find(path("broken.ndm")), std::string::npos) << err_;
    EXPECT_EQ(err_.find(kLine), std::string::npos);
    EXPECT_EQ(platform::readFile(path("broken.ndmx")), "old");

    // An input without a body gets past parsing and fails in conversion, so the output starts with
    // "Convert Error".
    EXPECT_EQ(run({"-i", path("bodiless.ndm"), "-v"}), 4);
    EXPECT_EQ(err_.rfind("Convert Error\n", 0), 0u) << err_;
    EXPECT_EQ(platform::readFile(path("bodiless.ndmx")), "old");

    // An output folder that does not exist fails at saving, and the message names the path.
    EXPECT_EQ(run({"-i", path("doc.ndm"), "-o", path("no/such/folder/doc.ndmx")}), 4);
    EXPECT_NE(err_.find("no/such/folder"), std::string::npos) << err_;
}

TEST_F(RunTest, AnotherNameOfTheInputIsRefused) {
    // The link has a different extension, so it passes the extension check; samePath refuses it
    // with status 3, even with -v.
    fs::create_symlink(path("doc.ndm"), path("link.ndmx"));
    EXPECT_EQ(run({"-i", path("doc.ndm"), "-o", path("link.ndmx"), "-v"}), 3);
    EXPECT_EQ(err_, errorBlock("Output File Is The Input File"));
    EXPECT_EQ(platform::readFile(path("doc.ndm")), kNdm);
}

TEST_F(RunTest, SettingsReplaceMessagesAndAddTheHelpText) {
    // CP932 bytes: 出力ファイルがあります, and a help text with a bracketed line that is not a section.
    platform::writeFileAtomic(path("NDMX.ini"),
                              "[Message]\r\n"
                              "Output File Exists=\x8F\x6F\x97\xCD\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA"
                              "\x82\xA0\x82\xE8\x82\xDC\x82\xB7\r\n"
                              "File Not Found=\r\n"
                              "[HelpText]\r\n\r\n  usage : NDMX -i file\r\n   [-v]\r\n\r\n[Other]\r\nx=1\r\n");
    // A non-empty replacement is used; the empty "File Not Found" keeps the English text; the
    // HelpText section ends at "[Other]" but keeps the indented bracketed line.
    const ndmx::Settings settings = ndmx::Settings::load(path("NDMX.ini"));
    // Blank lines at both ends are trimmed, while the inner indentation before "[-v]" stays.
    const std::string help = "usage : NDMX -i file\n   [-v]";
    platform::writeFileAtomic(path("doc.ndmx"), "old");

    EXPECT_EQ(run({"-i", path("doc.ndm")}, settings), 5);
    EXPECT_EQ(err_, errorBlock("出力ファイルがあります", help));
    EXPECT_EQ(run({"-i", path("missing.ndm")}, settings), 2);
    EXPECT_EQ(err_, errorBlock("File Not Found", help));
    // A settings file that does not exist gives default settings, with no help text.
    EXPECT_EQ(ndmx::Settings::load(path("none.ini")).helpText(), "");
}

}  // namespace

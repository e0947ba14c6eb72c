// The command-line front end: usage, option parsing, and runs that fail or are refused.
#include "command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "error_log.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/tests/run_program.h"

namespace fs = std::filesystem;
using shell::CommandLineAction;
using shell::CommandLineOptions;

namespace {

// The usage block exactly as help prints it. Tests compare whole outputs against it.
std::string usageText() {
    std::ostringstream out;
    shell::help(out);
    return out.str();
}

// Checks the usage block's first lines, its last line and its 16 line ends. Then it checks that no
// arguments and "help" alone each print exactly that block on out, with status 0 and nothing on
// err.
TEST(CommandLineUsage, PrintedForNoArgumentAndForHelp) {
    const std::string usage = usageText();
    EXPECT_TRUE(usage.starts_with("version : 1.4.2\nusage : NDMtoBraille inputFileName [outputFileName] "
                                  "[parmaters]\nparamaters(option) : -bseFile (-b)\n"
                                  "                     -lineCharNum (-l) 32\n"));
    EXPECT_TRUE(usage.ends_with("\n                     -useDoubleCapitalInMath (-dc)\n"));
    EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 16);

    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"help"}}) {
        std::ostringstream out, err;
        EXPECT_EQ(shell::CMDMain(args, out, err), 0);
        EXPECT_EQ(out.str(), usage);
        EXPECT_EQ(err.str(), "");
    }
}

// One parse case. `error` is "" when parsing succeeds. `expect` edits the default options, with
// input "doc.ndm" and output "doc.tvx", into what the case should produce.
struct ParseCase {
    std::vector<std::string> args;
    CommandLineAction action;
    const char* error;  // the start of the usage error's message
    std::function<void(CommandLineOptions&)> expect;  // applied to input "doc.ndm", output "doc.tvx"
};

TEST(CommandLineParse, OptionsAsTheTableSays) {
    using A = CommandLineAction;
    const ParseCase cases[] = {
        {{"doc.ndm"}, A::Convert, "", [](CommandLineOptions&) {}},
        {{"/w/doc.hira.ndm"}, A::Convert, "",
         [](CommandLineOptions& o) { o.input = "/w/doc.hira.ndm"; o.output = "/w/doc.tvx"; }},
        {{"doc.ndm", "out.tvx", "-l", "40", "-b"}, A::Convert, "",
         [](CommandLineOptions& o) { o.output = "out.tvx"; o.lineCharNum = 40; o.bseFile = true; }},
        {{"doc.ndm", "-lineCharNum", "28", "-bseFile"}, A::Convert, "",
         [](CommandLineOptions& o) { o.lineCharNum = 28; o.bseFile = true; }},
        {{"doc.ndm", "-m", "hs", "-eq", "upper"}, A::Convert, "",
         [](CommandLineOptions& o) { o.upperEq = true; }},
        {{"doc.ndm", "-mathConverterType", "u", "-equationNumPosType", "After"}, A::Convert, "",
         [](CommandLineOptions& o) { o.mathConverterType = 1; }},
        {{"doc.ndm", "-sp1", "1", "-sp2", "-2", "-smallStartPosition", "3"}, A::Convert, "",
         [](CommandLineOptions& o) { o.indent1 = 0; o.indent2 = -3; o.indent3 = 2; }},
        // An indent and the start position of the same heading: the later one wins.
        {{"doc.ndm", "-i1", "3", "-sp1", "5", "-sp3", "9", "-smallIndent", "1"}, A::Convert, "",
         [](CommandLineOptions& o) { o.indent1 = 4; o.indent3 = 1; }},
        {{"doc.ndm", "-r", "-s", "-np", "-dc", "-i2", "+2", "-middleIndent", "7"}, A::Convert, "",
         [](CommandLineOptions& o) {
             o.useRyakujiInShisu = o.useSagariNumber = o.useNumPositionPoint = true;
             o.useDoubleCapitalInMath = true;
             o.indent2 = 7;
         }},
        {{"doc.ndm", "-l", "1"}, A::Convert, "", [](CommandLineOptions& o) { o.lineCharNum = 1; }},
        {{"doc.ndm", "-l", "1000"}, A::Convert, "", [](CommandLineOptions& o) { o.lineCharNum = 1000; }},
        // Usage errors: nothing is converted, whatever came before.
        {{"doc.ndm", "-l", "4x", "-b"}, A::UsageError, "数字の指定方法が正しくありません。", {}},
        {{"doc.ndm", "-b", "-l", "99999999999", "-r"}, A::UsageError, "数字の指定方法が正しくありません。", {}},
        {{"doc.ndm", "-sp1", "-2147483648"}, A::UsageError, "数字の指定方法が正しくありません。", {}},
        {{"doc.ndm", "-l", "0"}, A::UsageError, "1行のマス数は1から1000の間で指定してください。", {}},
        {{"doc.ndm", "-l", "-5"}, A::UsageError, "1行のマス数は1から1000の間で指定してください。", {}},
        {{"doc.ndm", "-l", "1001"}, A::UsageError, "1行のマス数は1から1000の間で指定してください。", {}},
        {{"doc.ndm", "-l", "2147483647"}, A::UsageError, "1行のマス数は1から1000の間で指定してください。", {}},
        {{"doc.ndm", "-l"}, A::UsageError, "オプションの値がありません: -l", {}},
        {{"doc.ndm", "-b", "-eq"}, A::UsageError, "オプションの値がありません: -eq", {}},
        {{"doc.ndm", "-M", "U"}, A::UsageError, "不明なオプションです: -M", {}},
        {{"doc.ndm", "-m", "X"}, A::UsageError, "数式の変換方式は U か HS で指定してください: X", {}},
        {{"doc.ndm", "-eq", "SIDEWAYS"}, A::UsageError, "数式番号の位置は AFTER か UPPER で指定してください: SIDEWAYS", {}},
        {{"doc.ndm", "out.tvx", "extra"}, A::UsageError, "不明なオプションです: extra", {}},
    };
    // `shown` joins the arguments so that a failing case names its command line.
    for (const ParseCase& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        const shell::ParsedCommandLine parsed = shell::parseCommandLine(c.args);
        EXPECT_EQ(parsed.action, c.action) << shown;
        EXPECT_EQ(parsed.error, c.error) << shown;
        // Options are compared only for runs that would convert. After a usage error they are not
        // checked.
        if (parsed.action != CommandLineAction::Convert) continue;
        CommandLineOptions expected;
        expected.input = "doc.ndm";
        expected.output = "doc.tvx";
        c.expect(expected);
        EXPECT_EQ(parsed.options, expected) << shown;
    }
}

// Runs the front end in a folder of its own, as the current directory.
class CommandLineRun : public testing::Test {
protected:
    // Each test gets a folder named after it. remove_all clears anything an earlier run left
    // there, and the folder becomes the current directory.
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::current_path() / (std::string("command_line_run_") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        previous_ = fs::current_path();
        fs::current_path(dir_);
    }
    // Restores the previous current directory, so later tests resolve relative paths as before.
    void TearDown() override { fs::current_path(previous_); }

    // Both streams are emptied, so each run's output is read on its own.
    int run(const std::vector<std::string>& args) {
        out_.str("");
        err_.str("");
        return shell::CMDMain(args, out_, err_);
    }

    fs::path dir_, previous_;
    std::ostringstream out_, err_;
};

void useTables(const fs::path& dir) {
    // Copies the tables folder from NDM_SOURCE_DIR's data folder into the test folder.
    fs::copy(fs::path(NDM_SOURCE_DIR) / "data" / "tables", dir / "tables", fs::copy_options::recursive);
}

void writeDocument(const fs::path& file, const std::string& paragraphs) {
    // The smallest document the tests use: one body holding the given paragraphs.
    platform::writeFileAtomic(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<NolixDocument version=\"2.5\"><body>" + paragraphs +
                                        "</body></NolixDocument>\n");
}

TEST_F(CommandLineRun, RunWithMessagesWritesTheMessageLog) {
    useTables(dir_);
    // A character no table holds.
    writeDocument("doc.ndm", "<p>あ☃い</p>");
    // "-b" asks for the .bse file beside the output, and "out.tvx" names the output.
    EXPECT_EQ(run({"doc.ndm", "out.tvx", "-l", "40", "-b"}), 0);
    EXPECT_EQ(err_.str(), "");
    const std::string summary = "変換できない文字1文字があります。\nダミー文字を挿入しました。\n";
    // The summary, then the message line: its line in the page and the content.
    EXPECT_TRUE(out_.str().starts_with("変換終了しました。\n\n" + summary)) << out_.str();
    EXPECT_NE(out_.str().find("行目：  ☃"), std::string::npos) << out_.str();
    // The completion text ends with the log's empty line, and the printed output adds one more
    // line end after it.
    EXPECT_TRUE(out_.str().ends_with("\n\n\n")) << out_.str();
    EXPECT_TRUE(fs::exists("out.tvx"));
    EXPECT_TRUE(fs::exists("out.bse"));
    // The log is written in CP932 with CR LF, so it is converted back to UTF-8 before checking.
    const std::string log = platform::cp932ToUtf8(platform::readFile("out.log"));
    EXPECT_TRUE(log.starts_with("変換できない文字1文字があります。\r\nダミー文字を挿入しました。\r\n")) << log;
    // The character that CP932 cannot hold is written as "?".
    EXPECT_NE(log.find("行目：  ?"), std::string::npos) << log;
    EXPECT_TRUE(log.ends_with("\r\n\r\n")) << log;
    // The output was named explicitly, so no name is derived from the input.
    EXPECT_FALSE(fs::exists("doc.tvx"));
}

TEST_F(CommandLineRun, RunWithoutMessagesLeavesAnOldLogAlone) {
    useTables(dir_);
    writeDocument("doc.hira.ndm", "<p>あいう</p>");
    platform::writeFileAtomic("doc.log", "old log");
    // "doc.hira.ndm" yields "doc.tvx". Without "-b" no .bse file is written.
    EXPECT_EQ(run({"doc.hira.ndm"}), 0);
    EXPECT_EQ(out_.str(), "変換終了しました。\n");
    EXPECT_TRUE(fs::exists("doc.tvx"));
    EXPECT_FALSE(fs::exists("doc.bse"));
    // A run without messages neither rewrites nor removes an old message log.
    EXPECT_EQ(platform::readFile("doc.log"), "old log");
}

TEST_F(CommandLineRun, ProgramEndsWithTheRunsStatus) {
    // Runs the built program as a separate process, so the process exit status itself is checked,
    // not only CMDMain's return value.
    const fs::path program = fs::path(NDM_PLUGIN_DIR) / "NDMtoBraille";
    useTables(dir_);
    writeDocument("doc.ndm", "<p>あ</p>");
    const auto ok = testing_support::runProgram(program, {"doc.ndm"}, dir_);
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "変換終了しました。\n");
    const auto failed = testing_support::runProgram(program, {"missing.ndm"}, dir_);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "エラーが発生しました。詳細はエラーログを参照ください。\n");
    const auto usage = testing_support::runProgram(program, {"help"}, dir_);
    EXPECT_EQ(usage.status, 0);
    EXPECT_EQ(usage.out, usageText());
}

TEST_F(CommandLineRun, FailedRunEndsWithStatusOneAndAppendsTheErrorLog) {
    useTables(dir_);
    // An earlier entry is placed in the log first, to show that new entries are appended after it.
    platform::writeFileAtomic(shell::ERROR_LOG_NAME, "earlier entry\r\n");
    platform::writeFileAtomic("broken.ndm", "<NolixDocument><body><p>unclosed</body>");
    std::size_t logSize = 0;
    for (const char* input : {"missing.ndm", "broken.ndm"}) {
        EXPECT_EQ(run({input}), 1) << input;
        EXPECT_EQ(out_.str(), "");
        EXPECT_EQ(err_.str(), "エラーが発生しました。詳細はエラーログを参照ください。\n");
        const std::string log = platform::cp932ToUtf8(platform::readFile(shell::ERROR_LOG_NAME));
        EXPECT_TRUE(log.starts_with("earlier entry\r\n")) << log;
        // Each failed run makes the log longer.
        EXPECT_GT(log.size(), logSize);
        logSize = log.size();
        // The trace's call line is "\tat CMDMain", written with CR LF.
        EXPECT_NE(log.find("\tat CMDMain\r\n"), std::string::npos) << log;
        EXPECT_TRUE(log.ends_with("\r\n\r\n")) << log;
    }
    EXPECT_FALSE(fs::exists("missing.tvx"));
    EXPECT_FALSE(fs::exists("broken.tvx"));
    // A failed run leaves no output and no message log behind.
    EXPECT_FALSE(fs::exists("broken.log"));
}

TEST_F(CommandLineRun, UsageErrorReportsAndConvertsNothing) {
    useTables(dir_);
    writeDocument("doc.ndm", "<p>あいう</p>");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"doc.ndm", "-np", "-l", "4x", "-b"}, {"doc.ndm", "-l", "0"}, {"doc.ndm", "-m", "X"},
          {"doc.ndm", "-eq", "SIDEWAYS"}, {"doc.ndm", "-x"}, {"doc.ndm", "-b", "-l"}}) {
        // Usage errors end with status 2, and everything, usage block included, goes to out.
        EXPECT_EQ(run(args), 2) << args.back();
        // The error lines and the usage block form one report on the standard output.
        EXPECT_TRUE(out_.str().starts_with("エラーが発生しました。\n")) << out_.str();
        EXPECT_TRUE(out_.str().ends_with(usageText())) << out_.str();
        EXPECT_EQ(err_.str(), "");
        EXPECT_FALSE(fs::exists("doc.tvx"));
        EXPECT_FALSE(fs::exists("doc.bse"));
    }
    // Usage errors never write the error log.
    EXPECT_FALSE(fs::exists(shell::ERROR_LOG_NAME));
}

TEST_F(CommandLineRun, OutputNameThatCannotBeDerivedIsReportedAsSuch) {
    platform::writeFileAtomic("ohira.ndm", "<NolixDocument/>");
    platform::writeFileAtomic("noext", "<NolixDocument/>");
    // "ohira.ndm" is traced at commandLineOutputName. "noext" holds no ".ndm". In both cases the
    // output name is empty, and the run ends with status 1.
    for (const char* input : {"ohira.ndm", "noext"}) {
        EXPECT_EQ(run({input}), 1) << input;
        EXPECT_EQ(err_.str(), "エラーが発生しました。\n入力ファイルの名前から出力ファイルの名前を作れません。"
                              "出力ファイル名を指定してください。\n");
    }
}

TEST_F(CommandLineRun, OutputNamingTheInputIsRefused) {
    platform::writeFileAtomic("doc.xml", "<NolixDocument/>");
    platform::writeFileAtomic("a.log", "<NolixDocument/>");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"doc.xml"}, {"doc.xml", "doc.xml"}, {"doc.xml", "./doc.xml"},
          {"a.log", "a.tvx"}}) {
        EXPECT_EQ(run(args), 1) << args.back();
        EXPECT_TRUE(err_.str().starts_with("エラーが発生しました。\n")) << err_.str();
        // The input keeps its contents, and no error log is written.
        EXPECT_EQ(platform::readFile(args.front()), "<NolixDocument/>");
    }
    EXPECT_FALSE(fs::exists(shell::ERROR_LOG_NAME));
}

TEST_F(CommandLineRun, UnwritableErrorLogNamesBothCauses) {
    // A folder in the error log's place cannot be appended to.
    fs::create_directories(shell::ERROR_LOG_NAME);
    EXPECT_EQ(run({"missing.ndm"}), 1);
    // Both causes are reported on out, and nothing is written to err.
    EXPECT_TRUE(out_.str().starts_with(
        "エラーが発生しましたが、エラーログは書き込まれませんでした。\nアプリケーションエラー原因 : "))
        << out_.str();
    EXPECT_NE(out_.str().find("ログ出力エラー原因 : "), std::string::npos);
    EXPECT_EQ(err_.str(), "");
}

}  // namespace

// The window's conversion run headless: field checks, refused names, failed runs with the error log,
// successful runs with their dialog, logs, settings files and process end, and the real dialogs.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "converter_window.h"
#include "error_log.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "qt_window_services.h"
#include "window_test_support.h"

namespace fs = std::filesystem;
using shell::SwingMain;
using window_testing::FakeServices;

namespace {

// The window writes its files in CP932, and converting them lets tests compare them with UTF-8
// literals.
std::string readUtf8(const fs::path& file) { return platform::cp932ToUtf8(platform::readFile(file)); }

class WindowRun : public window_testing::ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        // Cleared so that no test picks up an install location from the environment; the Tenjiva
        // test sets its own.
        unsetenv("TENJIVA_PATH");
    }

    // A window started without a document, with the two names typed in.
    std::unique_ptr<SwingMain> windowFor(const std::string& input, const std::string& output) {
        // No start-up document: RunWithoutMessages shows that a successful run then leaves the
        // process running.
        SwingMain::startUp({});
        auto window = std::make_unique<SwingMain>(services_);
        field(*window, "inputTextField")->setText(QString::fromStdString(input));
        field(*window, "outputTextField")->setText(QString::fromStdString(output));
        return window;
    }
    static QLineEdit* field(SwingMain& w, const char* name) { return w.findChild<QLineEdit*>(name); }
    static void execute(SwingMain& w) { w.findChild<QPushButton*>("executeButton")->click(); }

    // Copies the conversion tables from the source tree into the scratch folder. Only the tests
    // that really convert call it, so the refusal tests can check that the folder stays empty.
    void useTables() {
        fs::copy(fs::path(NDM_SOURCE_DIR) / "data" / "tables", dir_ / "tables",
                 fs::copy_options::recursive);
    }
    void writeDocument(const fs::path& file, const std::string& paragraphs) {
        // Wraps the given paragraphs in a minimal UTF-8 NolixDocument so each test writes only its
        // body.
        platform::writeFileAtomic(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<NolixDocument version=\"2.5\"><body>" + paragraphs +
                                            "</body></NolixDocument>\n");
    }

    // Records warnings, errors, questions, started commands and the process end instead of showing
    // or doing them; questions are answered with its answer field.
    FakeServices services_;
};

TEST_F(WindowRun, EmptyNamesAreRefused) {
    auto window = windowFor("", "out.tvx");
    execute(*window);
    field(*window, "inputTextField")->setText("in.ndm");
    field(*window, "outputTextField")->setText("");
    execute(*window);
    // Each click gives one warning, so the input name is checked and refused on its own before the
    // output name.
    ASSERT_EQ(services_.warnings.size(), 2u);
    EXPECT_EQ(services_.warnings[0].title, "入力ファイルエラー");
    EXPECT_EQ(services_.warnings[0].text, "変換するNDMファイルを選んでください。");
    EXPECT_EQ(services_.warnings[1].text, "出力する点字ファイル名を設定してください。");
    // A refused run writes nothing: no output, log, error log or settings file appears.
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(WindowRun, NumberThatIsNoIntegerIsRefused) {
    writeDocument("doc.ndm", "<p>あ</p>");
    auto window = windowFor("doc.ndm", "doc.tvx");
    // "12a" is not a decimal integer, so the run stops at the field check before any file is
    // written.
    field(*window, "lineNumTextField")->setText("12a");
    execute(*window);
    ASSERT_EQ(services_.warnings.size(), 1u);
    EXPECT_EQ(services_.warnings[0].title, "入力値不正");
    EXPECT_EQ(services_.warnings[0].text, "数字を設定してください");
    EXPECT_FALSE(fs::exists("doc.tvx"));
    EXPECT_FALSE(fs::exists(shell::ERROR_LOG_NAME));
    EXPECT_FALSE(fs::exists(SwingMain::iniFileName));
}

TEST_F(WindowRun, NamesThatWouldOverwriteTheInputAreRefused) {
    const struct {
        const char* input;
        const char* output;
        const char* warning;
    } cases[] = {
        {"doc.ndm", "doc.ndm", "出力ファイルが入力ファイルと同じです。"},
        {"doc.ndm", "./doc.ndm", "出力ファイルが入力ファイルと同じです。"},
        // The document's settings file would be the input.
        {"doc.ini", "doc.tvx", "出力ファイルの名前から作るファイル doc.ini が入力ファイルまたは出力ファイルと同じです。"},
    };
    // Each case writes its input again and builds a new window. The input still holding its
    // paragraph afterwards shows that no write reached it.
    for (const auto& c : cases) {
        writeDocument(c.input, "<p>あ</p>");
        services_.warnings.clear();
        auto window = windowFor(c.input, c.output);
        execute(*window);
        ASSERT_EQ(services_.warnings.size(), 1u) << c.output;
        EXPECT_EQ(services_.warnings[0].title, "入力ファイルエラー");
        EXPECT_EQ(services_.warnings[0].text, c.warning);
        EXPECT_NE(platform::readFile(c.input).find("<p>あ</p>"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(shell::ERROR_LOG_NAME));
    EXPECT_FALSE(fs::exists("doc.tvx"));
}

TEST_F(WindowRun, FailedRunWritesTheErrorLogAndKeepsTheWindowOpen) {
    useTables();
    // The unclosed element makes the run fail. The start-up document shows that even a window
    // started with a document stays open after a failure.
    platform::writeFileAtomic("broken.ndm", "<NolixDocument><body><p>unclosed</body>");
    writeDocument("started.ndm", "<p>あ</p>");
    SwingMain::startUp({"started.ndm"});
    SwingMain window(services_);
    field(window, "inputTextField")->setText("broken.ndm");
    execute(window);

    ASSERT_EQ(services_.errors.size(), 1u);
    EXPECT_EQ(services_.errors[0].title, "エラー発生");
    EXPECT_EQ(services_.errors[0].text, "エラーが発生しました。\n詳細はエラーログを参照ください。");
    const std::string log = readUtf8(shell::ERROR_LOG_NAME);
    // The trace names SwingMain::executeConvert as the call, and the entry ends with its empty
    // line.
    EXPECT_NE(log.find("\tat SwingMain::executeConvert\r\n"), std::string::npos) << log;
    EXPECT_TRUE(log.ends_with("\r\n\r\n"));
    // No settings written, no end of the process, no question asked.
    EXPECT_FALSE(services_.endedWith.has_value());
    EXPECT_TRUE(services_.questions.empty());
    EXPECT_FALSE(fs::exists("started.ini"));
    EXPECT_FALSE(fs::exists(SwingMain::iniFileName));

    // A second failure is appended.
    execute(window);
    // The second failure makes the log longer, so the new entry was appended and the first kept.
    EXPECT_GT(readUtf8(shell::ERROR_LOG_NAME).size(), log.size());
}

TEST_F(WindowRun, UnwritableErrorLogShowsBothCauses) {
    // A folder with the error log's name makes the log unwritable, and the missing input makes the
    // run fail, so the dialog has to name both causes.
    fs::create_directories(shell::ERROR_LOG_NAME);
    auto window = windowFor("missing.ndm", "missing.tvx");
    execute(*window);
    ASSERT_EQ(services_.errors.size(), 1u);
    EXPECT_EQ(services_.errors[0].title, "エラー発生");
    EXPECT_TRUE(services_.errors[0].text.starts_with(
        "エラーが発生しましたが、エラーログは書き込まれませんでした。\nアプリケーションエラー原因 : "))
        << services_.errors[0].text;
    EXPECT_NE(services_.errors[0].text.find("ログ出力エラー原因 : "), std::string::npos);
}

TEST_F(WindowRun, SuccessfulRunReportsSavesSettingsAndEndsTheProcess) {
    useTables();
    fs::create_directories("w");
    // The snowman gives the single unconvertible letter that the question text reports.
    writeDocument("w/doc.hira.ndm", "<p>あ☃い</p>");
    SwingMain::startUp({"w/doc.hira.ndm"});
    SwingMain window(services_);
    window.findChild<QRadioButton*>("universeRBtn")->click();
    window.findChild<QRadioButton*>("upperEqRBtn")->click();
    window.findChild<QCheckBox*>("outputBSECBox")->setChecked(true);
    // Start position 3 is saved as indent1=2, the reverse of the reader's rule of showing one
    // higher.
    field(window, "bigStartPosTextField")->setText("3");
    // Answering no means Tenjiva is not started, so started stays empty.
    services_.answer = false;
    execute(window);

    EXPECT_TRUE(services_.warnings.empty());
    EXPECT_TRUE(services_.errors.empty());
    ASSERT_EQ(services_.questions.size(), 1u);
    EXPECT_EQ(services_.questions[0].title, "変換終了");
    EXPECT_EQ(services_.questions[0].text,
              "変換終了しました。\n\n変換できない文字1文字があります。\nダミー文字を挿入しました。\n\n"
              "TVXファイルを開きますか？");
    EXPECT_TRUE(fs::exists("w/doc.tvx"));
    EXPECT_TRUE(fs::exists("w/doc.bse"));

    // The log gives page, line in the page and total line; CP932 cannot hold the snowman.
    const std::string log = readUtf8("w/doc.log");
    EXPECT_TRUE(log.starts_with("変換できない文字1文字があります。\r\nダミー文字を挿入しました。\r\n1頁 ")) << log;
    EXPECT_NE(log.find("行目(total "), std::string::npos) << log;
    EXPECT_TRUE(log.ends_with("\r\n\r\n")) << log;

    const std::string settings =
        "[NDMtoBraille]\r\noutputBseFile=true\r\nlineCharNum=32\r\nindent1=2\r\nindent2=6\r\n"
        "indent3=4\r\nmathConverterType=1\r\neqNumPosition=UPPER\r\nuseRyakujiInShisu=false\r\n"
        "useSagariNumber=false\r\nuseNumPositionPoint=false\r\nuseDoubleCapitalInMath=false\r\n"
        "resentFileDialogDir=" + (dir_ / "w").string() + "\r\n";
    EXPECT_EQ(readUtf8("w/doc.ini"), settings);
    EXPECT_EQ(readUtf8(SwingMain::iniFileName), settings);
    // With a start-up document, a successful run ends the process with code 0.
    EXPECT_EQ(services_.endedWith, 0);
    EXPECT_TRUE(services_.started.empty());
}

TEST_F(WindowRun, RunWithoutMessagesLeavesAnOldLogAndStaysOpenWithoutStartUpDocument) {
    useTables();
    writeDocument("doc.ndm", "<p>あいう</p>");
    platform::writeFileAtomic("doc.log", "old log");
    auto window = windowFor("doc.ndm", "doc.tvx");
    execute(*window);
    ASSERT_EQ(services_.questions.size(), 1u);
    EXPECT_EQ(services_.questions[0].text, "変換終了しました。\n\nTVXファイルを開きますか？");
    // A run with no messages leaves an existing log as it was instead of emptying it.
    EXPECT_EQ(platform::readFile("doc.log"), "old log");
    EXPECT_TRUE(fs::exists("doc.ini"));
    EXPECT_FALSE(services_.endedWith.has_value());
}

TEST_F(WindowRun, YesOpensTenjivaWhereItIsInstalled) {
    useTables();
    writeDocument("doc.ndm", "<p>あ</p>");
    platform::writeFileAtomic("Tenjiva", "#!/bin/sh\n");
    // TENJIVA_PATH names an existing file, and the started command is that path followed by the
    // output name.
    setenv("TENJIVA_PATH", (dir_ / "Tenjiva").c_str(), 1);
    services_.answer = true;
    auto window = windowFor("doc.ndm", "doc.tvx");
    execute(*window);
    ASSERT_EQ(services_.started.size(), 1u);
    EXPECT_EQ(services_.started[0], (std::vector<std::string>{(dir_ / "Tenjiva").string(), "doc.tvx"}));
    EXPECT_TRUE(services_.errors.empty());

    // Not installed: the error dialog, and the run ends as usual.
    setenv("TENJIVA_PATH", (dir_ / "nowhere").c_str(), 1);
    // doc.ini is removed before each run, so its presence afterwards shows that the run saved its
    // settings.
    fs::remove("doc.ini");
    execute(*window);
    ASSERT_EQ(services_.errors.size(), 1u);
    EXPECT_EQ(services_.errors[0].title, "エラー");
    EXPECT_EQ(services_.errors[0].text, "Tenjiva がインストールされていません。");
    // The settings were saved again, so a missing Tenjiva still counts as a completed run, not a
    // failed one.
    EXPECT_TRUE(fs::exists("doc.ini"));

    // A start that fails is a failed run: error log, error dialog, no settings written.
    setenv("TENJIVA_PATH", (dir_ / "Tenjiva").c_str(), 1);
    fs::remove("doc.ini");
    // The fake now fails the start, which the window handles like a failed conversion, with a
    // trace naming startTenjiva.
    services_.startFails = true;
    execute(*window);
    ASSERT_EQ(services_.errors.size(), 2u);
    EXPECT_EQ(services_.errors[1].title, "エラー発生");
    EXPECT_NE(readUtf8(shell::ERROR_LOG_NAME).find("startTenjiva"), std::string::npos);
    EXPECT_FALSE(fs::exists("doc.ini"));
}

TEST_F(WindowRun, RealWarningDialogShowsPlainText) {
    shell::QtWindowServices qtServices;
    std::string shownText;
    Qt::TextFormat format = Qt::AutoText;
    // A zero-delay timer fires once the modal dialog's own event loop is running, so the lambda
    // finds the box as the active modal widget and closes it. Without it showWarning would block
    // the test.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownText = box->text().toStdString();
        format = box->textFormat();
        box->accept();
    });
    qtServices.showWarning("入力ファイルエラー", "<b>x.ndm</b>");
    EXPECT_EQ(shownText, "<b>x.ndm</b>");
    // Plain text, so markup in a file name is shown as typed and not rendered.
    EXPECT_EQ(format, Qt::PlainText);
}

TEST_F(WindowRun, RealQuestionHasNoIconAndAnswersYes) {
    shell::QtWindowServices qtServices;
    // Starts at Warning so the check fails unless the box really has no icon.
    QMessageBox::Icon icon = QMessageBox::Warning;
    std::string title;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        icon = box->icon();
        title = box->windowTitle().toStdString();
        // Clicking Yes is what makes askYesNo return true.
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(qtServices.askYesNo("変換終了", "TVXファイルを開きますか？"));
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(title, "変換終了");
}

}  // namespace

// The settings window headless: start-up with and without a document, the integer check, the
// high-school toggle, the browse actions and a screenshot.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "converter_window.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "window_test_support.h"

namespace fs = std::filesystem;
using shell::SwingMain;
using window_testing::FakeServices;

namespace {

// Converts the UTF-8 literal to CP932 before writing, and makes the parent folders first so that
// nested fixture paths such as w/doc.ini can be written into the fresh scratch folder.
void writeCp932(const fs::path& file, const std::string& utf8) {
    fs::create_directories(file.parent_path());
    platform::writeFileAtomic(file, platform::utf8ToCp932(utf8));
}

// Each test runs with dir_ as the current directory, so relative start-up arguments such as
// "w/doc.hira.ndm" resolve inside the scratch folder; services_ is handed to every window and
// records its beeps, dialogs and chooser folders.
class WindowStartup : public window_testing::ScratchFolder {
protected:
    // Finds a child by object name. It uses EXPECT rather than ASSERT because gtest's ASSERT
    // macros only work in functions returning void; a missing control records a failure that names
    // it.
    template <class T>
    T* control(SwingMain& w, const char* name) {
        T* c = w.findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // The line edit's current text, converted to std::string with toStdString.
    std::string text(SwingMain& w, const char* name) {
        return control<QLineEdit>(w, name)->text().toStdString();
    }
    FakeServices services_;
};

// A sibling settings file, named after the document with ".hira.ndm" replaced by ".ini", takes
// precedence over the global NDMtoBraille.ini in the current folder.
TEST_F(WindowStartup, DocumentWithItsOwnSettingsFile) {
    writeCp932(dir_ / "w" / "doc.hira.ndm", "<NolixDocument/>");
    writeCp932(dir_ / "w" / "doc.ini",
               "[NDMtoBraille]\r\nlineCharNum=40\r\nindent1=2\r\nmathConverterType=1\r\n"
               "useRyakujiInShisu=true\r\nresentFileDialogDir=/elsewhere\r\n");
    // Its lineCharNum=28 must not show: the expected 40 comes from doc.ini.
    writeCp932(dir_ / "NDMtoBraille.ini", "[NDMtoBraille]\r\nlineCharNum=28\r\n");

    // The relative argument is expected to become an absolute path under dir_, and the second
    // argument is not used as a file.
    SwingMain::startUp({"w/doc.hira.ndm", "ignored"});
    ASSERT_EQ(SwingMain::inputFileNameInit, (dir_ / "w" / "doc.hira.ndm").string());
    SwingMain window(services_);
    EXPECT_EQ(text(window, "inputTextField"), (dir_ / "w" / "doc.hira.ndm").string());
    // Both extensions are dropped when the output is derived: doc.hira.ndm becomes doc.tvx in the
    // same folder.
    EXPECT_EQ(text(window, "outputTextField"), (dir_ / "w" / "doc.tvx").string());
    EXPECT_EQ(text(window, "lineNumTextField"), "40");
    // The field shows one more than the stored value: indent1=2 appears as "3".
    EXPECT_EQ(text(window, "bigStartPosTextField"), "3");
    // mathConverterType=1 selects the university button, which disables both check boxes but
    // leaves ryakuji ticked from useRyakujiInShisu=true.
    EXPECT_TRUE(control<QRadioButton>(window, "universeRBtn")->isChecked());
    auto* ryakuji = control<QCheckBox>(window, "useRyakujiCBox");
    EXPECT_TRUE(ryakuji->isChecked());
    EXPECT_FALSE(ryakuji->isEnabled());
    EXPECT_FALSE(control<QCheckBox>(window, "useSagariNumberCBox")->isEnabled());
    // The dialog folder is the settings file's folder, whatever the file said.
    EXPECT_EQ(window.dialogDir(), (dir_ / "w").string());
    EXPECT_EQ(window.windowTitle().toStdString(), "NDMtoBraille - ver. 1.4.2");
}

// The folder name a.ndm checks that only the file name's extension is replaced (b.ndm to b.tvx);
// the global file's 28 and mathConverterType=1 must not apply, so the defaults 32, 9, 7, 5 and
// high school are expected.
TEST_F(WindowStartup, DocumentWithoutSettingsFileShowsTheDefaults) {
    writeCp932(dir_ / "a.ndm" / "b.ndm", "<NolixDocument/>");
    writeCp932(dir_ / "NDMtoBraille.ini", "[NDMtoBraille]\r\nlineCharNum=28\r\nmathConverterType=1\r\n");
    SwingMain::startUp({(dir_ / "a.ndm" / "b.ndm").string()});
    SwingMain window(services_);
    EXPECT_EQ(text(window, "outputTextField"), (dir_ / "a.ndm" / "b.tvx").string());
    EXPECT_EQ(text(window, "lineNumTextField"), "32");
    EXPECT_EQ(text(window, "bigStartPosTextField"), "9");
    EXPECT_EQ(text(window, "middleStartPosTextField"), "7");
    EXPECT_EQ(text(window, "smallStartPosTextField"), "5");
    EXPECT_TRUE(control<QRadioButton>(window, "highSchoolRBtn")->isChecked());
    EXPECT_TRUE(control<QRadioButton>(window, "afterEqRBtn")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(window, "useRyakujiCBox")->isEnabled());
}

// Both an empty argument list and a missing file leave no start document, so the global file is
// read. Unlike a document's settings file, its resentFileDialogDir is kept as the dialog folder,
// non-ASCII name included.
TEST_F(WindowStartup, WithoutDocumentReadsTheGlobalSettingsFile) {
    writeCp932(dir_ / "NDMtoBraille.ini",
               "[NDMtoBraille]\r\nlineCharNum=28\r\neqNumPosition=UPPER\r\nresentFileDialogDir=/data/点字\r\n");
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"no-such-file.ndm"}}) {
        SwingMain::startUp(args);
        EXPECT_FALSE(SwingMain::inputFileNameInit.has_value());
        SwingMain window(services_);
        EXPECT_EQ(text(window, "inputTextField"), "");
        EXPECT_EQ(text(window, "outputTextField"), "");
        EXPECT_EQ(text(window, "lineNumTextField"), "28");
        EXPECT_TRUE(control<QRadioButton>(window, "upperEqRBtn")->isChecked());
        EXPECT_EQ(window.dialogDir(), "/data/点字");
    }
}

// A .xml document is taken as input, but the output field stays empty; the dialog folder is still
// the document's folder.
TEST_F(WindowStartup, DocumentWhoseOutputWouldBeItselfLeavesTheOutputEmpty) {
    writeCp932(dir_ / "doc.xml", "<NolixDocument/>");
    SwingMain::startUp({"doc.xml"});
    SwingMain window(services_);
    EXPECT_EQ(text(window, "inputTextField"), (dir_ / "doc.xml").string());
    EXPECT_EQ(text(window, "outputTextField"), "");
    EXPECT_EQ(window.dialogDir(), dir_.string());
}

// The scratch folder holds no settings file here, so every control shows its built-in text and
// state.
TEST_F(WindowStartup, ControlsCarryTheirTextsAndInitialStates) {
    SwingMain::startUp({});
    SwingMain window(services_);
    const struct {
        const char* name;
        const char* text;
    } texts[] = {
        {"convertPanel", "出力"},
        {"inputLabel", "変換するNDMファイル"},
        {"inputButton", "参照"},
        {"outputLabel", "出力する点字ファイル"},
        {"outputButton", "参照"},
        {"outputBSECBox", "BSEファイルも出力する"},
        {"settingPanel", "設定"},
        {"pageSettingPanel", "ページ設定"},
        {"lineNumLabel1", "  1行"},
        {"lineNumTextField", "32"},
        {"lineNumLabel2", "文字"},
        {"mathConvertTypePanel", "数式変換"},
        {"highSchoolRBtn", "高校"},
        {"universeRBtn", "大学・専門書"},
        {"detailSettingPanel", "詳細設定"},
        {"useRyakujiCBox", "2乗、3乗、-1乗に略字を使う"},
        {"useSagariNumberCBox", "一桁の右下数字に下がり数字を使う"},
        {"useNumPointCBox", "位取り点を使う"},
        {"useDoubleCapitalCBox", "数式内で二重大文字符を使う"},
        {"startPositionPanel", "見出しの開始位置"},
        {"bigStartPosLabel1", "大見出し"},
        {"bigStartPosTextField", "9"},
        {"bigStartPosLabel2", "マス目"},
        {"middleStartPosLabel1", "中見出し"},
        {"middleStartPosTextField", "7"},
        {"middleStartPosLabel2", "マス目"},
        {"smallStartPosLabel1", "小見出し"},
        {"smallStartPosTextField", "5"},
        {"smallStartPosLabel2", "マス目"},
        {"equationNumPanel", "数式番号の位置"},
        // Shown on two lines, as the markup of the original text asks.
        {"afterEqRBtn", "数式の後\n(点でつないで数式符なし)"},
        {"upperEqRBtn", "数式の上\r\n (数式符あり)"},
        {"executeButton", "実行"},
    };
    for (const auto& t : texts) {
        QObject* c = window.findChild<QObject*>(t.name);
        ASSERT_NE(c, nullptr) << t.name;
        QString shown;
        // Checks and radios are QAbstractButtons too, so the button branch comes first; a control
        // of none of these kinds leaves shown empty and fails the comparison.
        if (auto* b = qobject_cast<QAbstractButton*>(c)) shown = b->text();
        else if (auto* l = qobject_cast<QLabel*>(c)) shown = l->text();
        else if (auto* e = qobject_cast<QLineEdit*>(c)) shown = e->text();
        else if (auto* g = qobject_cast<QGroupBox*>(c)) shown = g->title();
        EXPECT_EQ(shown.toStdString(), t.text) << t.name;
    }
    // The execute panel has no text of its own, so only its presence is checked.
    EXPECT_NE(window.findChild<QWidget*>("executePanel"), nullptr);
    for (const char* box : {"outputBSECBox", "useRyakujiCBox", "useSagariNumberCBox", "useNumPointCBox",
                            "useDoubleCapitalCBox"})
        EXPECT_FALSE(control<QCheckBox>(window, box)->isChecked()) << box;
    EXPECT_TRUE(control<QRadioButton>(window, "highSchoolRBtn")->isChecked());
    EXPECT_FALSE(control<QRadioButton>(window, "universeRBtn")->isChecked());
    EXPECT_TRUE(control<QRadioButton>(window, "afterEqRBtn")->isChecked());
    EXPECT_FALSE(control<QRadioButton>(window, "upperEqRBtn")->isChecked());
    // With no document and no settings entry, no dialog folder is set, so the choosers open in the
    // platform's default.
    EXPECT_FALSE(window.dialogDir().has_value());
}

// The window must be shown and active for focus changes to happen.
TEST_F(WindowStartup, IntegerCheckBeepsAndKeepsTheFocus) {
    SwingMain::startUp({});
    SwingMain window(services_);
    window.showCentred();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* big = control<QLineEdit>(window, "bigStartPosTextField");
    auto* middle = control<QLineEdit>(window, "middleStartPosTextField");

    big->setFocus();
    big->clear();
    // "3a" is not an integer: leaving the field by Tab is expected to beep once and keep the focus
    // in it.
    QTest::keyClicks(big, "3a");
    QTest::keyClick(big, Qt::Key_Tab);
    // Gives the event loop time to deliver the focus events before checking.
    QTest::qWait(20);
    EXPECT_EQ(services_.beeps, 1);
    EXPECT_TRUE(big->hasFocus());

    big->clear();
    // A negative number passes: the beep count stays 1 and focus moves on.
    QTest::keyClicks(big, "-2");
    middle->setFocus(Qt::TabFocusReason);
    QTest::qWait(20);
    EXPECT_EQ(services_.beeps, 1);
    EXPECT_TRUE(middle->hasFocus());
    window.getParamsFromGUI();
    // The shown -2 is stored one lower, as -3, the reverse of indent1=2 showing as "3".
    EXPECT_EQ(window.settings().indent1, -3);
}

// Switching to university disables the two check boxes without clearing their ticks, and switching
// back enables them with the ticks still in place.
TEST_F(WindowStartup, HighSchoolToggleKeepsTicks) {
    SwingMain::startUp({});
    SwingMain window(services_);
    auto* ryakuji = control<QCheckBox>(window, "useRyakujiCBox");
    auto* sagari = control<QCheckBox>(window, "useSagariNumberCBox");
    ryakuji->setChecked(true);
    control<QRadioButton>(window, "universeRBtn")->click();
    EXPECT_FALSE(ryakuji->isEnabled());
    EXPECT_FALSE(sagari->isEnabled());
    EXPECT_TRUE(ryakuji->isChecked());
    EXPECT_TRUE(control<QRadioButton>(window, "highSchoolRBtn")->isChecked() == false);
    control<QRadioButton>(window, "highSchoolRBtn")->click();
    EXPECT_TRUE(ryakuji->isEnabled());
    EXPECT_TRUE(sagari->isEnabled());
    EXPECT_TRUE(ryakuji->isChecked());
}

// The chooser only returns names; none of the chosen documents exists.
TEST_F(WindowStartup, BrowseDerivesNamesAndReadsTheDocumentSettings) {
    SwingMain::startUp({});
    SwingMain window(services_);
    control<QLineEdit>(window, "middleStartPosTextField")->setText("12");
    // Matches only x.hira.ndm, whose ".hira.ndm" maps to ".ini"; y.ndm and z.txt have no settings
    // file.
    writeCp932(dir_ / "in" / "x.ini", "[NDMtoBraille]\r\nlineCharNum=36\r\n");

    const struct {
        std::string chosen, output;
    } cases[] = {
        {(dir_ / "in" / "x.hira.ndm").string(), (dir_ / "in" / "x.tvx").string()},
        {(dir_ / "in" / "y.ndm").string(), (dir_ / "in" / "y.tvx").string()},
        {(dir_ / "in" / "z.txt").string(), ""},
    };
    for (const auto& c : cases) {
        // The fake input chooser returns this name as if the user had picked it.
        services_.inputChoice = c.chosen;
        control<QPushButton>(window, "inputButton")->click();
        EXPECT_EQ(text(window, "inputTextField"), c.chosen);
        EXPECT_EQ(text(window, "outputTextField"), c.output);
        // Each choice moves the dialog folder to the chosen file's folder.
        EXPECT_EQ(window.dialogDir(), (dir_ / "in").string());
    }
    // x.ini was read over the controls, which were not reset first.
    EXPECT_EQ(text(window, "lineNumTextField"), "36");
    EXPECT_EQ(text(window, "middleStartPosTextField"), "12");

    // A cancelled dialog changes nothing.
    services_.inputChoice.reset();
    control<QPushButton>(window, "inputButton")->click();
    // The field keeps the last choice, z.txt.
    EXPECT_EQ(text(window, "inputTextField"), cases[2].chosen);

    // The output choice is used as given, with no extension added.
    services_.outputChoice = (dir_ / "out" / "braille").string();
    control<QPushButton>(window, "outputButton")->click();
    EXPECT_EQ(text(window, "outputTextField"), (dir_ / "out" / "braille").string());
    EXPECT_EQ(window.dialogDir(), (dir_ / "out").string());
    // The output dialog opened in "in", the folder left by the earlier input choices, before the
    // new choice moved it to "out".
    EXPECT_EQ(services_.dialogDirs.back(), (dir_ / "in").string());
}

TEST_F(WindowStartup, Screenshot) {
    writeCp932(dir_ / "doc.hira.ndm", "<NolixDocument/>");
    SwingMain::startUp({"doc.hira.ndm"});
    SwingMain window(services_);
    window.showCentred();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Saved in the folder outside the scratch folder, which SetUp removes at the start of every
    // run.
    const fs::path shot = previous_ / "NDMtoBrailleGUI.png";
    EXPECT_TRUE(window.grab().save(QString::fromStdString(shot.string())));
    // A saved image over 1000 bytes shows something was drawn.
    EXPECT_GT(fs::file_size(shot), 1000u);
}

}  // namespace

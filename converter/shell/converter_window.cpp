// The settings window: start-up from an optional document, the controls with their texts and
// defaults, the numeric field check, the browse actions and the settings files read into and written
// from the controls.
#include "converter_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>
#include <iostream>

#include "decimal_number.h"
#include "ndm_to_braille_converter.h"
#include "output_names.h"
#include "version_info.h"

namespace fs = std::filesystem;

namespace shell {
namespace {

// Both overloads read the bytes as UTF-8, so the Japanese literals of this file show as written.
QString qs(const std::string& s) { return QString::fromStdString(s); }
QString qs(const char* s) { return QString::fromUtf8(s); }

// Keeps the focus in a numeric field whose text is not a decimal integer, with a beep, when the
// user moves on to another control.
class IntegerInputVerifier : public QObject {
public:
    IntegerInputVerifier(WindowServices& services, QObject* parent) : QObject(parent), services_(services) {}

    // A field passes when parseDecimalInt returns a value for its text; range limits such as the
    // line length are not checked here but in getParamsFromGUI.
    static bool verify(const QLineEdit* field) {
        return parseDecimalInt(field->text().toStdString()).has_value();
    }

protected:
    // Every path returns false, so the focus-out event always reaches the field; the filter only
    // adds the beep and the return of the focus.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusOut) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing the focus to another window or a popup is not moving on within the window.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (!field || verify(field)) return false;
        services_.beep();
        // Deferred to the event loop, so the focus is taken back after the move to the other
        // control has finished; with the field as context object the call is dropped if the field
        // is deleted first.
        QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
        return false;
    }

private:
    WindowServices& services_;
};

// A start position shown in the window gives the indent one less; the smallest int has none.
int indentOf(const QLineEdit* field) {
    // For example the text 9 parses to 9 and gives the indent 8, which is why the fields start at
    // 9, 7 and 5 while the settings defaults are 8, 6 and 4. Text that is not a decimal int throws
    // from decimalIntOrThrow.
    const std::string text = field->text().toStdString();
    const int start = decimalIntOrThrow(text);
    // Subtracting one from the smallest int would overflow, so that value is reported like a
    // non-number.
    if (start == INT_MIN) throw NumberFormatException(text);
    return start - 1;
}

std::string folderOf(const std::string& file) {
    // A relative name is made absolute against the current directory before its parent folder is
    // taken, so a bare file name still gives a folder.
    return fs::absolute(fs::path(file)).parent_path().string();
}

}  // namespace

// Shared by all windows; startUp fills them before a window is built and setGUIParams reads them.
std::optional<std::string> SwingMain::inputFileNameInit;
std::optional<std::string> SwingMain::outputFileNameInit;

void SwingMain::startUp(const std::vector<std::string>& args) {
    // Cleared first, so a call without a usable document leaves no name from an earlier call.
    inputFileNameInit.reset();
    outputFileNameInit.reset();
    if (args.empty()) return;
    std::error_code ec;
    const fs::path document(args.front());
    // The error_code overloads keep a path that cannot be examined from throwing; such a path
    // counts as missing, and an empty argument and a folder are refused as well.
    if (args.front().empty() || !fs::exists(document, ec) || fs::is_directory(document, ec)) return;
    inputFileNameInit = fs::absolute(document).string();
    outputFileNameInit = startupOutputName(*inputFileNameInit);
}

// initGUI must run first: setGUIParams writes into the controls it creates.
SwingMain::SwingMain(WindowServices& services, QWidget* parent) : QWidget(parent), services_(services) {
    initGUI();
    setGUIParams();
}

QLabel* SwingMain::label(const char* name, const char* text) {
    auto* l = new QLabel(qs(text));
    l->setObjectName(name);
    // Plain text, so no label text is ever parsed as rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLineEdit* SwingMain::numericField(const char* name, const char* text) {
    auto* field = new QLineEdit(qs(text));
    field->setObjectName(name);
    field->setFixedWidth(27);
    field->setAlignment(Qt::AlignRight);
    // The verifier has the field as parent, so it is deleted together with the field.
    field->installEventFilter(new IntegerInputVerifier(services_, field));
    return field;
}

QButtonGroup* SwingMain::getMathConvertTypeGroup() {
    // Created on first call with the window as parent, so later calls return the same group and it
    // is deleted with the window.
    if (!mathConvertTypeGroup) {
        mathConvertTypeGroup = new QButtonGroup(this);
        mathConvertTypeGroup->setObjectName("mathConvertTypeGroup");
    }
    return mathConvertTypeGroup;
}

QButtonGroup* SwingMain::getEquationTypeGroup() {
    if (!equationTypeGroup) {
        equationTypeGroup = new QButtonGroup(this);
        equationTypeGroup->setObjectName("equationTypeGroup");
    }
    return equationTypeGroup;
}

QGroupBox* SwingMain::buildConvertPanel() {
    auto* panel = new QGroupBox(qs("出力"));
    panel->setObjectName("convertPanel");
    auto* grid = new QGridLayout(panel);

    inputTextField = new QLineEdit;
    inputTextField->setObjectName("inputTextField");
    auto* inputButton = new QPushButton(qs("参照"));
    inputButton->setObjectName("inputButton");
    // Each browse button calls its action through a lambda; inputBrowse also refills the output
    // field and may reread settings.
    connect(inputButton, &QPushButton::clicked, this, [this] { inputBrowse(); });

    outputTextField = new QLineEdit;
    outputTextField->setObjectName("outputTextField");
    auto* outputButton = new QPushButton(qs("参照"));
    outputButton->setObjectName("outputButton");
    connect(outputButton, &QPushButton::clicked, this, [this] { outputBrowse(); });

    outputBSECBox = new QCheckBox(qs("BSEファイルも出力する"));
    outputBSECBox->setObjectName("outputBSECBox");

    grid->addWidget(label("inputLabel", "変換するNDMファイル"), 0, 0);
    grid->addWidget(inputTextField, 0, 1);
    grid->addWidget(inputButton, 0, 2);
    grid->addWidget(label("outputLabel", "出力する点字ファイル"), 1, 0);
    grid->addWidget(outputTextField, 1, 1);
    grid->addWidget(outputButton, 1, 2);
    grid->addWidget(outputBSECBox, 2, 0, 1, 2);
    // Only the column of the name fields stretches, so labels and buttons keep their width when
    // the window is resized.
    grid->setColumnStretch(1, 1);
    return panel;
}

QGroupBox* SwingMain::buildSettingPanel() {
    auto* panel = new QGroupBox(qs("設定"));
    panel->setObjectName("settingPanel");
    auto* grid = new QGridLayout(panel);

    auto* pageSettingPanel = new QGroupBox(qs("ページ設定"));
    pageSettingPanel->setObjectName("pageSettingPanel");
    auto* page = new QHBoxLayout(pageSettingPanel);
    lineNumTextField = numericField("lineNumTextField", "32");
    page->addWidget(label("lineNumLabel1", "  1行"));
    page->addWidget(lineNumTextField);
    page->addWidget(label("lineNumLabel2", "文字"));
    page->addStretch();

    auto* mathConvertTypePanel = new QGroupBox(qs("数式変換"));
    mathConvertTypePanel->setObjectName("mathConvertTypePanel");
    auto* math = new QHBoxLayout(mathConvertTypePanel);
    highSchoolRBtn = new QRadioButton(qs("高校"));
    highSchoolRBtn->setObjectName("highSchoolRBtn");
    universeRBtn = new QRadioButton(qs("大学・専門書"));
    universeRBtn->setObjectName("universeRBtn");
    getMathConvertTypeGroup()->addButton(highSchoolRBtn);
    getMathConvertTypeGroup()->addButton(universeRBtn);
    // Checked before the toggle handler below is connected, so the handler does not run now; both
    // check boxes start enabled, which fits the high-school default.
    highSchoolRBtn->setChecked(true);
    math->addWidget(highSchoolRBtn);
    math->addWidget(universeRBtn);

    auto* detailSettingPanel = new QGroupBox(qs("詳細設定"));
    detailSettingPanel->setObjectName("detailSettingPanel");
    auto* detail = new QVBoxLayout(detailSettingPanel);
    auto box = [](const char* name, const char* text) {
        auto* b = new QCheckBox(qs(text));
        b->setObjectName(name);
        return b;
    };
    useRyakujiCBox = box("useRyakujiCBox", "2乗、3乗、-1乗に略字を使う");
    useSagariNumberCBox = box("useSagariNumberCBox", "一桁の右下数字に下がり数字を使う");
    useNumPointCBox = box("useNumPointCBox", "位取り点を使う");
    useDoubleCapitalCBox = box("useDoubleCapitalCBox", "数式内で二重大文字符を使う");
    for (QCheckBox* b : {useRyakujiCBox, useSagariNumberCBox, useNumPointCBox, useDoubleCapitalCBox})
        detail->addWidget(b);
    // The two high-school options mean something only in the high-school notation; their ticks
    // stay while they are disabled.
    connect(highSchoolRBtn, &QRadioButton::toggled, this, [this](bool highSchool) {
        useRyakujiCBox->setEnabled(highSchool);
        useSagariNumberCBox->setEnabled(highSchool);
    });

    auto* startPositionPanel = new QGroupBox(qs("見出しの開始位置"));
    startPositionPanel->setObjectName("startPositionPanel");
    auto* start = new QGridLayout(startPositionPanel);
    // Start positions in cells; indentOf turns each into an indent one less.
    bigStartPosTextField = numericField("bigStartPosTextField", "9");
    middleStartPosTextField = numericField("middleStartPosTextField", "7");
    smallStartPosTextField = numericField("smallStartPosTextField", "5");
    start->addWidget(label("bigStartPosLabel1", "大見出し"), 0, 0);
    start->addWidget(bigStartPosTextField, 0, 1);
    start->addWidget(label("bigStartPosLabel2", "マス目"), 0, 2);
    start->addWidget(label("middleStartPosLabel1", "中見出し"), 1, 0);
    start->addWidget(middleStartPosTextField, 1, 1);
    start->addWidget(label("middleStartPosLabel2", "マス目"), 1, 2);
    start->addWidget(label("smallStartPosLabel1", "小見出し"), 2, 0);
    start->addWidget(smallStartPosTextField, 2, 1);
    start->addWidget(label("smallStartPosLabel2", "マス目"), 2, 2);

    auto* equationNumPanel = new QGroupBox(qs("数式番号の位置"));
    equationNumPanel->setObjectName("equationNumPanel");
    auto* eq = new QVBoxLayout(equationNumPanel);
    // The toolkit shows button texts as plain text: the line break of the first one is a real one.
    afterEqRBtn = new QRadioButton(qs("数式の後\n(点でつないで数式符なし)"));
    afterEqRBtn->setObjectName("afterEqRBtn");
    upperEqRBtn = new QRadioButton(qs("数式の上\r\n (数式符あり)"));
    upperEqRBtn->setObjectName("upperEqRBtn");
    getEquationTypeGroup()->addButton(afterEqRBtn);
    getEquationTypeGroup()->addButton(upperEqRBtn);
    // After the formula is the default, matching upperEq false in the command-line options.
    afterEqRBtn->setChecked(true);
    eq->addWidget(afterEqRBtn);
    eq->addWidget(upperEqRBtn);

    grid->addWidget(pageSettingPanel, 0, 0);
    grid->addWidget(mathConvertTypePanel, 1, 0);
    grid->addWidget(detailSettingPanel, 2, 0);
    // The start-position panel spans the first two rows of the right column, beside the page and
    // notation panels.
    grid->addWidget(startPositionPanel, 0, 1, 2, 1);
    grid->addWidget(equationNumPanel, 2, 1);
    return panel;
}

void SwingMain::initGUI() {
    setWindowTitle(qs(std::string("NDMtoBraille - ver. ") + VersionInfo::VERSION_NUM));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildConvertPanel());
    layout->addWidget(buildSettingPanel());

    auto* executePanel = new QWidget;
    executePanel->setObjectName("executePanel");
    auto* execute = new QHBoxLayout(executePanel);
    executeButton = new QPushButton(qs("実行"));
    executeButton->setObjectName("executeButton");
    connect(executeButton, &QPushButton::clicked, this, [this] { executeConvert(); });
    execute->addStretch();
    execute->addWidget(executeButton);
    execute->addStretch();
    layout->addWidget(executePanel);

    resize(420, 430);
}

void SwingMain::showCentred() {
    // Without a primary screen the window is shown where it is; otherwise its frame, title bar
    // included, is centred in the screen's usable area.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    // Raised and activated so the window comes to the front when shown.
    raise();
    activateWindow();
}

void SwingMain::setGUIParams() {
    // With a start-up document the fields show its names whether or not a settings file exists;
    // without one the global settings file fills the controls, dialog folder included.
    if (inputFileNameInit) {
        settings_.inputFileName = *inputFileNameInit;
        settings_.outputFileName = outputFileNameInit.value_or("");
        inputTextField->setText(qs(settings_.inputFileName));
        outputTextField->setText(qs(settings_.outputFileName));
        // Without an output name there is no settings file of the document.
        std::string settingsFile = settings_.inputFileName;
        if (!settings_.outputFileName.empty()) {
            settingsFile = sideFileName(settings_.outputFileName, ".ini");
            setGUIParamsFromINIFile(settingsFile);
        }
        // Set after the file is read, so the document's folder replaces any dialog folder stored
        // in that settings file; without an output name it is the input's folder.
        dialogDir_ = folderOf(settingsFile);
    } else {
        setGUIParamsFromINIFile(iniFileName);
    }
}

SettingsControls SwingMain::controlsState() const {
    // Numeric fields are taken as text without parsing, so this never throws on a bad field.
    SettingsControls s;
    s.outputBse = outputBSECBox->isChecked();
    s.lineCharNum = lineNumTextField->text().toStdString();
    s.bigStartPos = bigStartPosTextField->text().toStdString();
    s.middleStartPos = middleStartPosTextField->text().toStdString();
    s.smallStartPos = smallStartPosTextField->text().toStdString();
    s.universe = universeRBtn->isChecked();
    s.upperEq = upperEqRBtn->isChecked();
    s.useRyakuji = useRyakujiCBox->isChecked();
    s.useSagariNumber = useSagariNumberCBox->isChecked();
    s.useNumPoint = useNumPointCBox->isChecked();
    s.useDoubleCapital = useDoubleCapitalCBox->isChecked();
    s.dialogDir = dialogDir_;
    return s;
}

void SwingMain::applyControlsState(const SettingsControls& s) {
    outputBSECBox->setChecked(s.outputBse);
    lineNumTextField->setText(qs(s.lineCharNum));
    bigStartPosTextField->setText(qs(s.bigStartPos));
    middleStartPosTextField->setText(qs(s.middleStartPos));
    smallStartPosTextField->setText(qs(s.smallStartPos));
    // Through the radio group, so the high-school toggle follows.
    (s.universe ? universeRBtn : highSchoolRBtn)->setChecked(true);
    (s.upperEq ? upperEqRBtn : afterEqRBtn)->setChecked(true);
    useRyakujiCBox->setChecked(s.useRyakuji);
    useSagariNumberCBox->setChecked(s.useSagariNumber);
    useNumPointCBox->setChecked(s.useNumPoint);
    useDoubleCapitalCBox->setChecked(s.useDoubleCapital);
    dialogDir_ = s.dialogDir;
}

void SwingMain::setGUIParamsFromINIFile(const fs::path& file) {
    // Starting from the current controls means whatever readSettingsFile leaves unchanged keeps
    // its present value; read problems go to the standard error stream.
    SettingsControls state = controlsState();
    readSettingsFile(file, state, std::cerr);
    applyControlsState(state);
}

void SwingMain::getParamsFromGUI() {
    // Fields are copied in order and a throw stops the copy, so after a NumberFormatException the
    // names and the BSE flag are already updated while later fields keep their old values.
    settings_.inputFileName = inputTextField->text().toStdString();
    settings_.outputFileName = outputTextField->text().toStdString();
    settings_.outputBseFile = outputBSECBox->isChecked();
    settings_.lineCharNum = decimalIntOrThrow(lineNumTextField->text().toStdString());
    // A line length outside the engine's limits is reported with the same exception as a
    // non-number, so it gets the same warning in executeConvert.
    if (settings_.lineCharNum < NDMtoBrailleConverter::MIN_LINE_CHAR_NUM ||
        settings_.lineCharNum > NDMtoBrailleConverter::MAX_LINE_CHAR_NUM)
        throw NumberFormatException(lineNumTextField->text().toStdString());
    settings_.indent1 = indentOf(bigStartPosTextField);
    settings_.indent2 = indentOf(middleStartPosTextField);
    settings_.indent3 = indentOf(smallStartPosTextField);
    settings_.useRyakujiInShisu = useRyakujiCBox->isChecked();
    settings_.useSagariNumber = useSagariNumberCBox->isChecked();
    settings_.useNumPositionPoint = useNumPointCBox->isChecked();
    settings_.useDoubleCapitalInMath = useDoubleCapitalCBox->isChecked();
}

void SwingMain::outputIniFile(const fs::path& file) {
    // The numbers written are the ints parsed by the last getParamsFromGUI, the indents rather
    // than the start positions shown; the notation and the equation position are taken from the
    // radio buttons at the time of writing.
    SettingsValues v;
    v.outputBseFile = settings_.outputBseFile;
    v.lineCharNum = settings_.lineCharNum;
    v.indent1 = settings_.indent1;
    v.indent2 = settings_.indent2;
    v.indent3 = settings_.indent3;
    v.universe = universeRBtn->isChecked();
    v.upperEq = upperEqRBtn->isChecked();
    v.useRyakujiInShisu = settings_.useRyakujiInShisu;
    v.useSagariNumber = settings_.useSagariNumber;
    v.useNumPositionPoint = settings_.useNumPositionPoint;
    v.useDoubleCapitalInMath = settings_.useDoubleCapitalInMath;
    v.dialogDir = dialogDir_;
    // Write problems are reported to the standard error stream.
    writeSettingsFile(file, v, std::cerr);
}

void SwingMain::inputBrowse() {
    const std::optional<std::string> chosen = services_.chooseInputFile(dialogDir_);
    // A cancelled dialog changes nothing.
    if (!chosen) return;
    const std::string input = fs::absolute(fs::path(*chosen)).string();
    // The output field is overwritten even when browseOutputName gives an empty name, and only a
    // non-empty one has a settings file to read.
    const std::string output = browseOutputName(input);
    inputTextField->setText(qs(input));
    outputTextField->setText(qs(output));
    if (!output.empty()) setGUIParamsFromINIFile(sideFileName(output, ".ini"));
    // Set after reading, so the input's folder wins over a folder stored in the settings file.
    dialogDir_ = folderOf(input);
}

void SwingMain::outputBrowse() {
    // Choosing an output rereads no settings; only the output field and the dialog folder change.
    const std::optional<std::string> chosen = services_.chooseOutputFile(dialogDir_);
    if (!chosen) return;
    const std::string output = fs::absolute(fs::path(*chosen)).string();
    outputTextField->setText(qs(output));
    dialogDir_ = folderOf(output);
}

}  // namespace shell

// The converter's settings window: input and output files, page, notation and heading settings, and
// the execute button. Members are defined by stage: converter_window.cpp (start-up, controls,
// browsing, settings files) and conversion_run.cpp (executeConvert).
#pragma once

#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settings_file.h"
#include "window_services.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace shell {

class SwingMain : public QWidget {
public:
    static constexpr const char* braille_Extension = ".tvx";
    static constexpr const char* iniFileName = INI_FILE_NAME;
    static constexpr const char* charSet = "Windows-31J";

    // The start-up document and the output derived from it; set by startUp, unset without one.
    static std::optional<std::string> inputFileNameInit;
    static std::optional<std::string> outputFileNameInit;

    // Start-up steps before the window is built: clears both names, and when the first argument
    // names an existing file, takes its absolute path and the output derived from it (empty when the
    // derivation would name the input). Other arguments are ignored.
    static void startUp(const std::vector<std::string>& args);

    // Builds the controls and fills them from the start-up document and a settings file.
    explicit SwingMain(WindowServices& services, QWidget* parent = nullptr);

    // Centres the window on the screen and shows it.
    void showCentred();

    // The settings fields, copied from the controls by getParamsFromGUI.
    struct Settings {
        std::string inputFileName;
        std::string outputFileName;
        bool outputBseFile = false;
        int lineCharNum = 32;
        int indent1 = 8;
        int indent2 = 6;
        int indent3 = 4;
        bool useRyakujiInShisu = false;
        bool useSagariNumber = false;
        bool useNumPositionPoint = false;
        bool useDoubleCapitalInMath = false;
    };
    const Settings& settings() const { return settings_; }
    const std::optional<std::string>& dialogDir() const { return dialogDir_; }

    void setGUIParams();
    // Reads a settings file into the controls; nothing when it does not exist.
    void setGUIParamsFromINIFile(const std::filesystem::path& file);
    // Copies the controls into the settings fields. Throws NumberFormatException when a numeric
    // field does not hold a decimal integer (or a start position has no int indent).
    void getParamsFromGUI();
    // One conversion run with its reports (conversion_run.cpp).
    void executeConvert();
    // Writes a settings file from the settings fields and the radio buttons; never throws.
    void outputIniFile(const std::filesystem::path& file);

    // The actions of the two browse buttons.
    void inputBrowse();
    void outputBrowse();

    // The radio groups, created on first use.
    QButtonGroup* getMathConvertTypeGroup();
    QButtonGroup* getEquationTypeGroup();

private:
    void initGUI();
    QGroupBox* buildConvertPanel();
    QGroupBox* buildSettingPanel();
    QLineEdit* numericField(const char* name, const char* text);
    QLabel* label(const char* name, const char* text);
    SettingsControls controlsState() const;
    void applyControlsState(const SettingsControls& state);
    // Reports a failed run: trace on the standard error stream, the error log, the error dialog.
    void reportFailure(const std::exception_ptr& failure, const char* step);

    WindowServices& services_;
    Settings settings_;
    std::optional<std::string> dialogDir_;

    QLineEdit* inputTextField = nullptr;
    QLineEdit* outputTextField = nullptr;
    QCheckBox* outputBSECBox = nullptr;
    QLineEdit* lineNumTextField = nullptr;
    QRadioButton* highSchoolRBtn = nullptr;
    QRadioButton* universeRBtn = nullptr;
    QCheckBox* useRyakujiCBox = nullptr;
    QCheckBox* useSagariNumberCBox = nullptr;
    QCheckBox* useNumPointCBox = nullptr;
    QCheckBox* useDoubleCapitalCBox = nullptr;
    QLineEdit* bigStartPosTextField = nullptr;
    QLineEdit* middleStartPosTextField = nullptr;
    QLineEdit* smallStartPosTextField = nullptr;
    QRadioButton* afterEqRBtn = nullptr;
    QRadioButton* upperEqRBtn = nullptr;
    QPushButton* executeButton = nullptr;
    QButtonGroup* mathConvertTypeGroup = nullptr;
    QButtonGroup* equationTypeGroup = nullptr;
};

}  // namespace shell

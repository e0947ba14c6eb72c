// The converter's settings files: the global "NDMtoBraille.ini" in the current directory and one
// beside each braille output. One reader and one writer, used by the window.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace shell {

inline constexpr const char* INI_FILE_NAME = "NDMtoBraille.ini";

// The state of the window's settings controls that a settings file can change. The numeric fields
// hold text, as the window shows it; start positions, not indents.
struct SettingsControls {
    bool outputBse = false;                 // outputBSECBox
    std::string lineCharNum = "32";         // lineNumTextField
    std::string bigStartPos = "9";          // bigStartPosTextField
    std::string middleStartPos = "7";       // middleStartPosTextField
    std::string smallStartPos = "5";        // smallStartPosTextField
    bool universe = false;                  // universeRBtn selected, else highSchoolRBtn
    bool upperEq = false;                   // upperEqRBtn selected, else afterEqRBtn
    bool useRyakuji = false;                // useRyakujiCBox
    bool useSagariNumber = false;           // useSagariNumberCBox
    bool useNumPoint = false;               // useNumPointCBox
    bool useDoubleCapital = false;          // useDoubleCapitalCBox
    std::optional<std::string> dialogDir;   // the folder both file dialogs open in

    bool operator==(const SettingsControls&) const = default;
};

// What a settings file records: the window's settings fields (indents, not start positions) and
// its radio buttons at writing time.
struct SettingsValues {
    bool outputBseFile = false;
    int lineCharNum = 32;
    int indent1 = 8;
    int indent2 = 6;
    int indent3 = 4;
    bool universe = false;  // written as mathConverterType=1, else 2
    bool upperEq = false;   // written as eqNumPosition=UPPER, else AFTER
    bool useRyakujiInShisu = false;
    bool useSagariNumber = false;
    bool useNumPositionPoint = false;
    bool useDoubleCapitalInMath = false;
    std::optional<std::string> dialogDir;  // resentFileDialogDir; no line when unset
};

// Applies one line of a settings file (UTF-8) to the controls. Throws NumberFormatException when an
// indent value is not a decimal integer.
void applySettingsLine(const std::string& line, SettingsControls& controls);

// Reads a settings file (Windows-31J) into the controls, line by line; does nothing when the file
// does not exist. A bad indent value or a read error prints its trace on `err` and ends the reading:
// what was applied before stays. Never throws.
void readSettingsFile(const std::filesystem::path& file, SettingsControls& controls,
                      std::ostream& err);

// The file's contents: Windows-31J, CR LF line ends. A dialog folder whose path holds a CR or LF
// is left out, since it would break the line format.
std::string settingsFileText(const SettingsValues& values);

// Replaces the file with settingsFileText (written whole or not at all). A failure prints its trace
// on `err` and is otherwise ignored; returns whether the file was written.
bool writeSettingsFile(const std::filesystem::path& file, const SettingsValues& values,
                       std::ostream& err);

}  // namespace shell

// Reading and writing the converter's settings files. A line is cut into tokens at "=" (runs of "="
// and empty tokens count for nothing); the first token is the key and the second its value, exactly
// as written: nothing is trimmed and keys are compared with their letter case.
#include "settings_file.h"

#include <ostream>
#include <string_view>
#include <vector>

#include "decimal_number.h"
#include "error_log.h"
#include "platform/encoding.h"
#include "platform/files.h"

namespace shell {
namespace {

struct Token {
    std::string_view text;
    std::size_t end;  // index just past the token in the line
};

std::vector<Token> tokensOf(std::string_view line, std::size_t wanted) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size() && tokens.size() < wanted) {
        while (i < line.size() && line[i] == '=') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != '=') ++i;
        if (i > start) tokens.push_back({line.substr(start, i - start), i});
    }
    return tokens;
}

std::string startPosition(std::string_view indentText) {
    // Read wide so that the largest indent still shows its start position without overflow.
    return std::to_string(static_cast<long long>(decimalIntOrThrow(indentText)) + 1);
}

const char* flag(bool b) { return b ? "true" : "false"; }

}  // namespace

void applySettingsLine(const std::string& line, SettingsControls& controls) {
    const std::vector<Token> tokens = tokensOf(line, 2);
    if (tokens.size() < 2) return;
    const std::string_view key = tokens[0].text;
    const std::string value(tokens[1].text);

    if (key == "outputBseFile") {
        controls.outputBse = value == "true";
    } else if (key == "lineCharNum") {
        controls.lineCharNum = value;
    } else if (key == "indent1") {
        controls.bigStartPos = startPosition(value);
    } else if (key == "indent2") {
        controls.middleStartPos = startPosition(value);
    } else if (key == "indent3") {
        controls.smallStartPos = startPosition(value);
    } else if (key == "mathConverterType") {
        controls.universe = value == "1";
    } else if (key == "eqNumPosition") {
        if (value == "AFTER") controls.upperEq = false;
        if (value == "UPPER") controls.upperEq = true;
    } else if (key == "useRyakujiInShisu") {
        controls.useRyakuji = value == "true";
    } else if (key == "useSagariNumber") {
        controls.useSagariNumber = value == "true";
    } else if (key == "useNumPositionPoint") {
        controls.useNumPoint = value == "true";
    } else if (key == "useDoubleCapitalInMath") {
        controls.useDoubleCapital = value == "true";
    } else if (key == "resentFileDialogDir") {
        // A folder name may itself hold "=": the value is the whole rest of the line after the
        // "=" that follows the key.
        controls.dialogDir = line.substr(tokens[0].end + 1);
    }
}

void readSettingsFile(const std::filesystem::path& file, SettingsControls& controls,
                      std::ostream& err) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    std::vector<std::string> lines;
    try {
        lines = platform::splitLines(platform::readFile(file));
    } catch (...) {
        err << failureTrace(std::current_exception(), {"readSettingsFile(" + file.string() + ")"});
        return;
    }
    // A line that cannot be used is reported and skipped; the lines after it still count, so that
    // the next save does not write defaults over the user's other settings.
    for (const std::string& line : lines) {
        try {
            applySettingsLine(platform::cp932ToUtf8(line), controls);
        } catch (...) {
            err << failureTrace(std::current_exception(), {"readSettingsFile(" + file.string() + ")"});
        }
    }
}

std::string settingsFileText(const SettingsValues& v) {
    std::string text = "[NDMtoBraille]\n";
    text += std::string("outputBseFile=") + flag(v.outputBseFile) + "\n";
    text += "lineCharNum=" + std::to_string(v.lineCharNum) + "\n";
    text += "indent1=" + std::to_string(v.indent1) + "\n";
    text += "indent2=" + std::to_string(v.indent2) + "\n";
    text += "indent3=" + std::to_string(v.indent3) + "\n";
    text += std::string("mathConverterType=") + (v.universe ? "1" : "2") + "\n";
    text += std::string("eqNumPosition=") + (v.upperEq ? "UPPER" : "AFTER") + "\n";
    text += std::string("useRyakujiInShisu=") + flag(v.useRyakujiInShisu) + "\n";
    text += std::string("useSagariNumber=") + flag(v.useSagariNumber) + "\n";
    text += std::string("useNumPositionPoint=") + flag(v.useNumPositionPoint) + "\n";
    text += std::string("useDoubleCapitalInMath=") + flag(v.useDoubleCapitalInMath) + "\n";
    if (v.dialogDir && v.dialogDir->find_first_of("\r\n") == std::string::npos)
        text += "resentFileDialogDir=" + *v.dialogDir + "\n";
    return toCp932CrLf(text);
}

bool writeSettingsFile(const std::filesystem::path& file, const SettingsValues& values,
                       std::ostream& err) {
    try {
        platform::writeFileAtomic(file, settingsFileText(values));
        return true;
    } catch (...) {
        err << failureTrace(std::current_exception(), {"writeSettingsFile(" + file.string() + ")"});
        return false;
    }
}

}  // namespace shell

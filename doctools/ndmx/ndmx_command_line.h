// The NDMX program: options, checks and exit statuses, its settings file NDMX.ini (heading table,
// replacement messages, help text), and the run that loads, converts and saves one document.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini_file.h"

namespace ndmx {

enum ExitStatus {
    EXIT_CONVERTED = 0,
    EXIT_PARAMETER_ERROR = 1,
    EXIT_FILE_NOT_FOUND = 2,
    EXIT_OUTPUT_TYPE_ERROR = 3,
    EXIT_FAILED = 4,  // unreadable document, failed conversion or output not saved; output untouched
    EXIT_OUTPUT_EXISTS = 5,
};

struct CommandLine {
    std::optional<std::string> input;   // -i
    std::optional<std::string> output;  // -o
    bool overwrite = false;             // -v
};

// An option is its letter, alone or after one "-" or "/", in any letter case. Its value is the next
// argument unless that begins with "-" or is itself one of "/i", "/o", "/v"; an occurrence without
// a value is passed over and the first one with a value wins. Any argument that is the option "v"
// (a value too) asks for overwriting.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The extension of the path's last component: from its last ".", or "" when it has none.
std::string extensionOf(std::string_view path);
// The path with that extension replaced (or the extension appended when there is none).
std::string replaceExtension(std::string_view path, std::string_view extension);

// The heading table from the lines of the HeadingTable section: pieces separated by "," or TAB,
// trimmed of spaces and double quotes, empty pieces kept; empty when the lines give no piece.
std::vector<std::string> parseHeadingTable(const std::vector<std::string>& lines);

class Settings {
public:
    Settings() = default;  // no settings file
    // Reads the file when it exists (Windows-31J). Throws platform::FileError when it cannot be read.
    static Settings load(const std::filesystem::path& path);

    // The table of the HeadingTable section, or the built-in one.
    std::vector<std::string> headingTable() const;
    // The Message section's replacement for an English message when it is not empty, else the text.
    std::string message(std::string_view english) const;
    // The HelpText section, trimmed of blanks and line breaks at both ends; "" without one.
    std::string helpText() const;

private:
    std::optional<platform::IniFile> ini_;
};

// Runs the program with its arguments (without the program name); messages go to `err`. Returns the
// exit status.
int runNdmx(const std::vector<std::string>& args, const Settings& settings, std::ostream& err);

}  // namespace ndmx

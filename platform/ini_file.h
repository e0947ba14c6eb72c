// INI files: sections in brackets, "key=value" lines, ";" comment lines, read as Windows-31J text
// and held as UTF-8. Section names and keys are compared without regard to ASCII letter case; the
// first section or key of a name wins, as the Windows profile functions do.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniFile {
public:
    IniFile() = default;

    // Parses UTF-8 text (line ends LF, CR LF or CR).
    static IniFile parse(std::string_view utf8Text);
    // Reads a file written in Windows-31J. Throws FileError when it cannot be read.
    static IniFile readCp932(const std::filesystem::path& path);

    bool hasSection(std::string_view section) const;

    // The value of a key, trimmed of blanks, with one pair of enclosing quotes removed; nullopt when
    // the section or key is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // The lines of a section as the profile-section call gives them: trimmed of blanks, with empty
    // lines and comment lines left out, "key=value" lines kept whole.
    std::vector<std::string> sectionLines(std::string_view section) const;

    // The lines after the first line that begins with "[section]" (in its first column), up to the
    // next line that begins with "[", exactly as written. Empty when there is no such line.
    std::vector<std::string> rawSectionLines(std::string_view section) const;

private:
    struct Section {
        std::string name;
        std::vector<std::string> lines;  // trimmed, non-empty, no comments
    };
    const Section* find(std::string_view section) const;

    std::vector<std::string> lines_;  // every line of the file, verbatim
    std::vector<Section> sections_;
};

}  // namespace platform

// INI files read the way the Windows profile functions read them: a section runs from its bracketed
// name to the next bracketed name, keys and values are trimmed, comment lines start with ";".
#include "platform/ini_file.h"

#include "platform/ascii_case.h"
#include "platform/encoding.h"
#include "platform/files.h"

namespace platform {

namespace {

// Only space and tab count as blanks; line ends are already gone after splitLines, so no CR needs
// trimming.
constexpr std::string_view kBlanks = " \t";

// A string of nothing but blanks gives an empty view, not a view of one blank.
std::string_view trim(std::string_view s) {
    std::size_t b = s.find_first_not_of(kBlanks);
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(kBlanks);
    return s.substr(b, e - b + 1);
}

// The section name of a header line "[name]" (blanks allowed before "["), or nullopt.
std::optional<std::string_view> headerName(std::string_view line) {
    std::string_view t = trim(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    std::size_t close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // Text after the first "]" is ignored and the name is trimmed, so " [ Main ] x" gives "Main";
    // "[]" is a header with an empty name.
    return trim(t.substr(1, close - 1));
}

}  // namespace

IniFile IniFile::parse(std::string_view utf8Text) {
    IniFile ini;
    ini.lines_ = splitLines(utf8Text);
    Section* current = nullptr;
    for (const std::string& line : ini.lines_) {
        if (auto name = headerName(line)) {
            // A repeated section name gets a second entry; find returns the first, so the later
            // entry's lines are never read by value or sectionLines.
            ini.sections_.push_back(Section{std::string(*name), {}});
            // current is set again after every push_back, so a reallocation of sections_ never
            // leaves it pointing at a moved element.
            current = &ini.sections_.back();
            continue;
        }
        std::string_view t = trim(line);
        // Lines before the first header belong to no section and are dropped, as are blank lines
        // and lines whose first non-blank is ";".
        if (current == nullptr || t.empty() || t.front() == ';') continue;
        current->lines.emplace_back(t);
    }
    return ini;
}

IniFile IniFile::readCp932(const std::filesystem::path& path) {
    return parse(cp932ToUtf8(readFile(path)));
}

const IniFile::Section* IniFile::find(std::string_view section) const {
    for (const Section& s : sections_) {
        if (equalsIgnoreAsciiCase(s.name, section)) return &s;
    }
    return nullptr;
}

bool IniFile::hasSection(std::string_view section) const { return find(section) != nullptr; }

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    const Section* s = find(section);
    if (s == nullptr) return std::nullopt;
    for (const std::string& line : s->lines) {
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // Lines without "=" are skipped; the key is the trimmed text before the first "=", so
        // "a=b=c" has key "a" and value "b=c".
        if (!equalsIgnoreAsciiCase(trim(std::string_view(line).substr(0, eq)), key)) continue;
        std::string_view v = trim(std::string_view(line).substr(eq + 1));
        // Quotes come off only when both ends match: "\"x y\"" gives "x y", while "\"x'" and a
        // lone "\"" stay as written.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
            v = v.substr(1, v.size() - 2);
        }
        return std::string(v);
    }
    return std::nullopt;
}

std::vector<std::string> IniFile::sectionLines(std::string_view section) const {
    const Section* s = find(section);
    return s == nullptr ? std::vector<std::string>{} : s->lines;
}

std::vector<std::string> IniFile::rawSectionLines(std::string_view section) const {
    std::vector<std::string> out;
    bool inside = false;
    for (const std::string& line : lines_) {
        if (!inside) {
            std::string_view l = line;
            // Unlike parse, the header must start in the first column with no blanks inside the
            // brackets, though text may follow "]": for section "ab", "[AB] x" matches (6 >= 4,
            // "AB" equals "ab", l[3] is "]"), while " [ab]" does not.
            inside = l.size() >= section.size() + 2 && l.front() == '[' &&
                     equalsIgnoreAsciiCase(l.substr(1, section.size()), section) && l[section.size() + 1] == ']';
            continue;
        }
        // Only an unindented "[" ends the section, and the loop stops there, so a later header of
        // the same name is not read.
        if (!line.empty() && line.front() == '[') break;
        out.push_back(line);
    }
    return out;
}

}  // namespace platform

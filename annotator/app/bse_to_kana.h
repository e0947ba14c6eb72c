// Reading a BSE braille file back into kana: each braille line of NABCC cells becomes a kana line
// through two tables beside the program ("nabcc-kana.txt", "nabcc-jsymbol.txt"), numbers after the
// number sign become full-width digits, and the kana words between blanks and marks are collected.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace yomi {

// The two translation tables: NABCC key -> kana text, NABCC key -> mark. CP932.
struct BseKanaTables {
    std::map<std::string, std::string, std::less<>> kana;
    std::map<std::string, std::string, std::less<>> symbols;

    // Loads both files of folder; false when either cannot be read. Lines without a TAB, with the
    // TAB first or with nothing after it are ignored; a key keeps its first value.
    bool load(const std::filesystem::path& folder);
    // Adds the "key TAB value" lines of a table text (CP932) to map.
    static void add_lines(std::string_view text, std::map<std::string, std::string, std::less<>>& map);
};

// State carried from line to line of one file: which marks shared by an opening and a closing bracket
// last opened one (the key of the cell, e.g. "7" for （ ）).
struct BracketState {
    std::map<std::string, bool, std::less<>> open;
    void clear() { open.clear(); }
};

// A braille line over this many bytes is not converted (it is skipped with a message).
inline constexpr std::size_t kMaxBseLineBytes = 2040;

// Converts one braille line into kana_line (CP932). Every word with at least one kana is appended
// to words when it is given. Returns the number of words found.
int convert_bse_line(std::string_view line, std::string& kana_line, BracketState& brackets,
                     const BseKanaTables& tables, std::vector<std::string>* words);

// Converts the BSE file into the kana file (one line per braille line, CP932, LF) and, when
// words_path is not empty, the word file (one word a line). Returns the number of words; 0 when a
// table or the BSE file cannot be read or an output cannot be written (nothing is written then).
// The tables are read from table_folder (the program's folder when empty).
int bse_to_hiragana(const std::string& bse_path, const std::string& kana_path, const std::string& words_path,
                    const std::filesystem::path& table_folder = {});

}  // namespace yomi

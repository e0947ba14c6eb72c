// BSE braille to kana: the longest NABCC key (up to four cells) that a table knows is translated,
// the kana table before the mark table; "#" starts a number whose digit letters become full-width
// digits; a blank or a mark ends the current word.
#include "annotator/app/bse_to_kana.h"

#include <algorithm>

#include "annotator/app/cleanup_passes.h"
#include "annotator/reading/yomi_data.h"
#include "platform/files.h"
#include "platform/messages.h"

namespace yomi {
using platform::u8c;
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kMaxKeyCells = 4;
// A line whose first this many bytes are all "." or blank is a file or page header.
constexpr std::size_t kHeaderBytes = 21;
// After a line shorter than this the bracket state starts clear.
constexpr std::size_t kShortLineBytes = 20;

bool is_header_line(std::string_view line) {
    return line.size() >= kHeaderBytes &&
           std::all_of(line.begin(), line.begin() + kHeaderBytes, [](char c) { return c == '.' || c == ' '; });
}

template <typename Map>
const std::string* find_key(const Map& map, std::string_view key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

void BseKanaTables::add_lines(std::string_view text, std::map<std::string, std::string, std::less<>>& map) {
    for (const std::string& line : platform::splitLines(text)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab + 1 >= line.size()) continue;
        map.emplace(line.substr(0, tab), line.substr(tab + 1));
    }
}

bool BseKanaTables::load(const fs::path& folder) {
    kana.clear();
    symbols.clear();
    try {
        add_lines(platform::readFile(folder / "nabcc-kana.txt"), kana);
        add_lines(platform::readFile(folder / "nabcc-jsymbol.txt"), symbols);
    } catch (const platform::FileError&) {
        kana.clear();
        symbols.clear();
        return false;
    }
    return true;
}

namespace {

// The conversion of one braille line: the kana line, the word being read and how many kana it
// holds, and whether a number is being read.
class BseLine {
public:
    BseLine(std::string_view line, std::string& kana_line, BracketState& brackets, const BseKanaTables& tables,
            std::vector<std::string>* words)
        : line_(line), kana_line_(kana_line), brackets_(brackets), tables_(tables), words_(words) {}

    int convert() {
        kana_line_.clear();
        while (i_ < line_.size()) {
            const char c = line_[i_];
            if (c == ' ') {
                kana_line_ += "　";
                end_word();
                number_ = false;
                ++i_;
                continue;
            }
            if (number_ && number_cell(c)) continue;
            if (table_cell()) continue;
            end_word();
            if (c != '#') break;  // a cell that no table knows ends the line's conversion
            number_ = true;
            ++i_;
        }
        end_word();
        return found_;
    }

private:
    // In a number: a digit letter, a decimal point or a comma (true). Anything else ends the number;
    // cells that read differently right after one (the connecting mark before a kana of the a- or
    // ra-row) stand in the kana table under keys that begin with "#" (true when one is there).
    bool number_cell(char c) {
        if (c >= 'A' && c <= 'J') {
            static constexpr std::string_view kDigits = "１２３４５６７８９０";
            const std::string_view digit = kDigits.substr(static_cast<std::size_t>(c - 'A') * 2, 2);
            kana_line_ += digit;
            word_ += digit;
            ++i_;
            return true;
        }
        if (c == '1' || c == '\'') {
            kana_line_ += c == '1' ? "．" : "，";
            ++i_;
            return true;
        }
        number_ = false;
        for (std::size_t len = std::min(kMaxKeyCells, line_.size() - i_); len > 0; --len) {
            if (const std::string* value = find_key(tables_.kana, "#" + std::string(line_.substr(i_, len)))) {
                append_kana(*value);
                i_ += len;
                return true;
            }
        }
        return false;
    }

    // The longest key at the position that a table knows: a kana, or a mark, which ends the word.
    // False when neither table knows one.
    bool table_cell() {
        for (std::size_t len = std::min(kMaxKeyCells, line_.size() - i_); len > 0; --len) {
            const std::string_view key = line_.substr(i_, len);
            if (const std::string* value = find_key(tables_.kana, key)) {
                append_kana(*value);
            } else if (const std::string* mark = find_key(tables_.symbols, key)) {
                append_mark(key, *mark);
                end_word();
            } else {
                continue;
            }
            i_ += len;
            return true;
        }
        return false;
    }

    void append_kana(const std::string& kana) {
        kana_line_ += kana;
        word_ += kana;
        ++pieces_;
    }

    // A value of two double-byte characters is an opening and a closing bracket that share the
    // cell: they are written in turn.
    void append_mark(std::string_view key, const std::string& mark) {
        if (mark.size() == 4 && sjis_char_len(mark, 0) == 2 && sjis_char_len(mark, 2) == 2) {
            bool& open = brackets_.open[std::string(key)];
            kana_line_ += open ? mark.substr(2) : mark.substr(0, 2);
            open = !open;
        } else {
            kana_line_ += mark;
        }
    }

    // A word is written when it holds a kana; digits alone do not make a word and are dropped with it.
    void end_word() {
        if (pieces_ > 0) {
            if (words_) words_->push_back(word_);
            ++found_;
        }
        word_.clear();
        pieces_ = 0;
    }

    std::string_view line_;
    std::string& kana_line_;
    BracketState& brackets_;
    const BseKanaTables& tables_;
    std::vector<std::string>* words_;
    std::size_t i_ = 0;
    std::string word_;
    int pieces_ = 0;
    int found_ = 0;
    bool number_ = false;
};

}  // namespace

int convert_bse_line(std::string_view line, std::string& kana_line, BracketState& brackets,
                     const BseKanaTables& tables, std::vector<std::string>* words) {
    return BseLine(line, kana_line, brackets, tables, words).convert();
}

int bse_to_hiragana(const std::string& bse_path, const std::string& kana_path, const std::string& words_path,
                    const fs::path& table_folder) {
    BseKanaTables tables;
    if (!tables.load(table_folder.empty() ? platform::programDir() : table_folder)) return 0;
    std::string bse;
    try {
        bse = platform::readFile(bse_path);
    } catch (const platform::FileError&) {
        return 0;
    }

    std::string kana_text;
    std::vector<std::string> words;
    BracketState brackets;
    int total = 0;
    std::size_t line_number = 0;
    for (const std::string& line : platform::splitLines(bse)) {
        ++line_number;
        if (line.empty()) {
            kana_text += "\n";
            brackets.clear();
            continue;
        }
        if (is_header_line(line)) continue;
        if (line.size() > kMaxBseLineBytes) {
            platform::showMessage("Error", std::string(u8c(u8"点字の行が長すぎるため読み飛ばしました： ")) +
                                               std::to_string(line_number) + u8c(u8" 行目"));
            continue;
        }
        std::string kana_line;
        total += convert_bse_line(line, kana_line, brackets, tables, &words);
        kana_text += kana_line;
        kana_text += "\n";
        if (line.size() < kShortLineBytes) brackets.clear();
    }

    if (!write_pass_output(bse_path, kana_path, kana_text)) return 0;
    if (!words_path.empty()) {
        std::string word_text;
        for (const std::string& w : words) word_text += w + "\n";
        if (!write_pass_output(bse_path, words_path, word_text)) return 0;
    }
    return total;
}

}  // namespace yomi

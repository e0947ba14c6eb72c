// Character classes of CP932 text and the small text helpers that the whole reading side shares:
// what kind of character starts here, prefix and run tests, and the split of a word and its
// segmented reading into one reading record per character.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "annotator/reading/yomi_data.h"

namespace yomi {

// Classes given by sjis_char_class (char_class_with_ascii adds kClassAsciiOther).
inline constexpr int kClassOther = 0;      // also: fewer than 2 bytes, any single-byte character
inline constexpr int kClassKanji = 1;      // with ゝ ゞ 仝 々 〆 〇
inline constexpr int kClassHiragana = 2;
inline constexpr int kClassKatakana = 3;
inline constexpr int kClassSymbol = 4;
inline constexpr int kClassIdeographicSpace = 5;
inline constexpr int kClassFullwidthAlnum = 6;  // ０-９ Ａ-Ｚ ａ-ｚ
inline constexpr int kClassNecSpecial = 7;
inline constexpr int kClassProlonged = 8;       // ー
inline constexpr int kClassAsciiOther = 9;      // a single byte that is not an ASCII digit or letter

// A set of two-byte characters, tested by their code: the character tests of the word search run
// for every candidate word, so a list is laid out once rather than scanned each time.
class CharSet {
public:
    // list: two-byte characters one after the other.
    explicit CharSet(std::string_view list) {
        for (std::size_t i = 0; i + 1 < list.size(); i += 2) codes_.set(code(list.substr(i, 2)));
    }
    // The first two bytes of text are one of the set's characters.
    bool has_first(std::string_view text) const { return text.size() >= 2 && codes_.test(code(text)); }

private:
    static std::size_t code(std::string_view text) {
        return (static_cast<std::size_t>(static_cast<unsigned char>(text[0])) << 8) |
               static_cast<unsigned char>(text[1]);
    }
    std::bitset<0x10000> codes_;
};

// ch is exactly one of the two-byte characters of list (written one after the other): for short
// lists tested now and then, where a CharSet would not pay for itself.
inline bool is_char_of(std::string_view ch, std::string_view list) {
    if (ch.size() != 2) return false;
    for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
        if (list[i] == ch[0] && list[i + 1] == ch[1]) return true;
    }
    return false;
}

// One of the blank-separated texts of list satisfies test (short lists of a table or a rule).
template <class Test>
bool any_of_texts(std::string_view list, Test test) {
    while (!list.empty()) {
        const std::size_t blank = list.find(' ');
        const std::string_view t = list.substr(0, blank);
        if (!t.empty() && test(t)) return true;
        if (blank == std::string_view::npos) break;
        list.remove_prefix(blank + 1);
    }
    return false;
}

// The first character of text is one that never begins a word: the prolonged-sound mark, the
// repetition mark or a small kana (ちょっと, すごーい, わーわー, 来々週 are one word each).
inline bool cannot_begin_word(std::string_view text) {
    static const CharSet kMarks("ー々ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮ");
    return kMarks.has_first(text);
}

// ---- Classification ----

// The class of each two-byte code (lead byte first), for sjis_char_class.
extern const std::array<unsigned char, 0x10000> kSjisCharClasses;
// Class of the character at the start of text, decided from its first two bytes.
inline int sjis_char_class(std::string_view text) {
    if (text.size() < 2) return kClassOther;
    return kSjisCharClasses[(static_cast<std::size_t>(static_cast<unsigned char>(text[0])) << 8) |
                            static_cast<unsigned char>(text[1])];
}
// 0 for an empty text or a space; else the sjis_char_class when nonzero; else 6 for an ASCII digit
// or letter; else 9.
int char_class_with_ascii(std::string_view text);
// For a text of exactly one character, optionally followed by one space: 1 for a closing bracket or
// a digit (ASCII or full width), 2 for a letter (ASCII or full width), else 0.
int alnum_char_kind(std::string_view text);
// 3 for half-width punctuation and sound marks, 1 for half-width katakana letters, 2 for kanji,
// hiragana and katakana, else 0.
int halfwidth_kana_class(std::string_view text);

// ---- Predicates ----

bool starts_with(std::string_view text, std::string_view prefix);
inline bool is_hiragana_char(std::string_view text) { return sjis_char_class(text) == kClassHiragana; }
bool is_fullwidth_digit(std::string_view text);  // ０-９ at the start
// Non-empty, an even number of bytes, and every two-byte unit of class 1.
bool is_all_kanji(std::string_view text);
// Every character of class 3; true for the empty text.
bool is_all_katakana(std::string_view text);
// The first character is katakana or ー.
bool is_katakana_or_prolonged(std::string_view text);
// The first character is one of っ ぁ ぃ ぅ ぇ ぉ ゃ ゅ ょ.
bool is_small_kana(std::string_view text);
// The first character is a kanji that prefixes compounds (各 第 非 再 ...).
bool is_prefix_kanji_start(std::string_view text);
// The first character is a kanji that ends compounds (化 的 性 ...), or the text starts with 向け or
// むけ.
bool is_suffix_kanji_start(std::string_view text);
// The first and the last segment of a segmented reading: the text before its first "_" or blank,
// and after its last one (the whole reading when it has none). Steps by whole characters, so a
// trail byte 0x5F (ダ) is never taken for "_".
std::string_view first_segment(std::string_view reading);
std::string_view last_segment(std::string_view reading);
// The reading without its "_" and blank separators.
std::string without_separators(std::string_view reading);

// The rows of a table of TAB-separated fields compiled into the engine, one per line; "#" starts a
// comment line, and empty lines are skipped.
std::vector<std::vector<std::string>> table_rows(std::string_view table);
// The readings a suffix kanji (or two-character suffix) takes after a noun, the usual one first;
// empty when suffix is not one of them.
std::span<const std::string> suffix_readings(std::string_view suffix);
// The record's surface or reading is empty or a single space. An index outside the array is not a
// blank record.
bool is_blank_record(const YomiArray& records, std::size_t index);
// Both texts hold at least n bytes (n > 0) and their first n bytes are equal.
bool prefix_equals(std::string_view a, std::string_view b, int n);

// ---- Counting and searching ----

// Number of consecutive kanji at the start of text.
int leading_kanji_count(std::string_view text);
// Byte index of the first full-width digit at or after byte start, stepping by whole characters;
// -1 when there is none.
int find_fullwidth_digit(std::string_view text, int start);

// ---- Editing ----

// Rewrites every half-width katakana byte of text as its full-width character; the text grows by
// one byte per widened character.
void widen_halfwidth_kana(std::string& text);
// source[0, position) + insert + source[position + count, end); position and count are clamped to
// the source.
std::string replace_bytes(std::string_view source, std::size_t position, std::size_t count,
                          std::string_view insert);

// ---- Reading alignment support ----

// How well the reading character r (class rc) stands for the text character t (class tc): 0 the
// same or equivalent, 1 compatible, 2 not.
int kana_text_char_cost(std::string_view r, int rc, std::string_view t, int tc);

// ---- Records ----

// Splits word and its segmented reading ("_" between the readings of the characters, a space
// between words) into one record per character plus word-boundary records. records is replaced by
// the result; returns the number of records. Every record gets reading_source 0 when replaceable
// is 1, else 1; the last tail_count records get is_tail 1.
int split_word_reading(std::string_view word, std::string_view reading, YomiArray& records,
                       int replaceable, int tail_count);

}  // namespace yomi

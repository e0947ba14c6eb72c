// Small helpers over CP932 byte strings that the annotator's passes share: character tests, search and
// in-place replacement, tokens, line counts, a UTF-8 sequence test, the digit conversion and the
// comparison of kana strings with the equivalences that readings need.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

namespace yomi {

// --- CP932 scanning -------------------------------------------------------------------------------

// Number of kanji, hiragana and katakana characters (classes 1, 2, 3); single bytes are passed over.
int count_japanese_letters(std::string_view text);

// The character class of the character at the start, except that the small katakana ヵ and ヶ count
// as kanji (class 1), since they stand for counters written with a ruby.
int ruby_char_class(std::string_view character);

// True when the two bytes at position are a kanji numeral; false when fewer than two bytes remain.
bool is_kanji_numeral_at(std::string_view text, std::size_t position);

// True when the two bytes at position form a character that CP932 defines; false when fewer than two
// bytes remain.
bool is_defined_sjis_char(std::string_view text, std::size_t position);

// The preceding context of a position: what stands right before it, 1 after "</mblock>" (optionally
// followed by a blank), 0 at the start of the line, otherwise from the single-byte text since the
// last double-byte character or blank: 2 digits only, 3 letters only, 4 anything else (symbols, a
// mix, or nothing). Asked for positions that only grow along one line, as a walk over the line asks
// it, each answer goes on from where the last one stopped instead of reading the line from its
// start. The line may change between calls only at or after the position last asked for.
class PrecedingContextScan {
public:
    int at(std::string_view line, std::size_t position);

private:
    std::size_t scanned_ = 0;  // a character boundary of the line, at most the last position
    int digits_ = 0;
    int letters_ = 0;
    bool symbol_ = false;
};

// --- Search and replacement -----------------------------------------------------------------------

// Offset of the first pattern at or after start; the text's length when there is none or start is
// not inside the text.
int find_or_end(std::string_view text, std::size_t start, std::string_view pattern);

// Offset at which the text of the next paragraph ("<p>" or "<p ...>") at or after start begins;
// empty paragraphs are passed over and a paragraph opening with a table starts inside its first
// paragraph. The line's length when there is none.
int paragraph_text_start(std::string_view line, std::size_t start);

// Every ー at an even offset becomes う, in place (readings are two-byte text).
void replace_prolonged_mark(std::string& reading);

// --- Tokens ---------------------------------------------------------------------------------

// Skips blanks from position and takes the bytes up to the next separator (comma, blank, TAB, line
// feed, NUL or the end) as the token; a defined two-byte character is never a separator. On success
// position moves past the separator. Fails (empty token, false) at the end of the text, at a line
// feed, or when the token does not fit in size - 1 bytes.
bool next_token(std::string_view text, std::size_t& position, std::string& token,
                std::size_t size);

// --- Encodings and numerals -----------------------------------------------------------------------

// Length of the UTF-8 sequence at the start: 1 for ASCII (and for 6+ leading one-bits), -2 for a
// continuation byte, 2-5 for a complete lead-and-continuation sequence, -3 for a broken or cut one,
// -1 for an empty text.
int utf8_sequence_length(std::string_view text);

// ASCII digits to full-width digits ０-９ (callers pass digit strings only).
std::string digits_to_fullwidth(std::string_view digits);

// --- Files ----------------------------------------------------------------------------------------

// Number of non-empty lines of a text file, with progress lines written to out (UTF-8); 0 when the
// file cannot be read.
int count_lines(const std::filesystem::path& path, std::ostream& out);
int count_lines(const std::filesystem::path& path);  // progress to standard output

// --- Kana comparison ------------------------------------------------------------------------------

// True when the two characters are equal or differ only in voicing (か/が, は/ば/ぱ, ...).
bool kana_match_ignoring_voicing(std::string_view a, std::string_view b);

// Compares count bytes of text from text_offset with pattern from pattern_offset, two-byte characters
// ignoring voicing. 0 when they match, else the 1-based byte position in the span of the first
// difference; -1 when count <= 0 or a string is shorter than its offset plus count.
int compare_kana_span(std::string_view text, std::size_t text_offset, std::string_view pattern,
                      std::size_t pattern_offset, int count);

// True when the readings are equal, or of equal length and equal two bytes at a time after a is
// turned into hiragana (in place), with う/ー/－, は/わ and へ/え counting as equal.
bool readings_match(std::string& a, std::string_view b);

}  // namespace yomi

// Text helpers of the annotator over CP932 byte strings. Double-byte characters are recognised by
// their lead byte and stepped over whole; nothing reads past the end of a string.
#include "annotator/app/text_helpers.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <system_error>

#include "annotator/app/run_annotation.h"
#include "annotator/reading/char_classes.h"
#include "annotator/reading/numerals.h"
#include "annotator/reading/yomi_data.h"
#include "platform/encoding.h"
#include "platform/files.h"

namespace yomi {
namespace {

// Plain ASCII range tests, unaffected by locale; with a signed char every byte of 0x80 or above is
// negative and fails both.
constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Trail-byte ranges that CP932 defines, per lead-byte range.
struct DefinedRange {
    // All four bounds are inclusive.
    unsigned char lead_from, lead_to, trail_from, trail_to;
};

// A pair is defined when its lead lies in a row's lead range and its trail in that same row's
// trail range; lead bytes no row covers are never defined.
constexpr std::array kDefinedSjis{
    DefinedRange{0x81, 0x81, 0x40, 0xAB}, DefinedRange{0x81, 0x81, 0xB8, 0xBF},
    DefinedRange{0x81, 0x81, 0xC8, 0xCE}, DefinedRange{0x81, 0x81, 0xDA, 0xE8},
    DefinedRange{0x81, 0x81, 0xF0, 0xF7},
    DefinedRange{0x82, 0x82, 0x4F, 0x58}, DefinedRange{0x82, 0x82, 0x60, 0x79},
    DefinedRange{0x82, 0x82, 0x81, 0x9A}, DefinedRange{0x82, 0x82, 0x9F, 0xF1},
    DefinedRange{0x83, 0x83, 0x40, 0x96}, DefinedRange{0x83, 0x83, 0x9F, 0xB6},
    DefinedRange{0x83, 0x83, 0xBF, 0xD6},
    DefinedRange{0x84, 0x84, 0x40, 0x60}, DefinedRange{0x84, 0x84, 0x70, 0x91},
    DefinedRange{0x87, 0x87, 0x40, 0x75}, DefinedRange{0x87, 0x87, 0x7E, 0x7E},
    DefinedRange{0x87, 0x87, 0x80, 0x9C},
    DefinedRange{0x88, 0x88, 0x9F, 0xFF},
    DefinedRange{0x89, 0x97, 0x40, 0xFF},
    DefinedRange{0x98, 0x98, 0x40, 0x72}, DefinedRange{0x98, 0x98, 0x9F, 0xFF},
    DefinedRange{0x99, 0xE9, 0x40, 0xFF},
    DefinedRange{0xEA, 0xEA, 0x40, 0xA4},
    DefinedRange{0xED, 0xED, 0x40, 0xFF},
    DefinedRange{0xEE, 0xEE, 0x40, 0xEC},
    DefinedRange{0xFA, 0xFA, 0x58, 0xFF},
    DefinedRange{0xFB, 0xFB, 0x40, 0xFF},
};

// Kana that differ only in voicing; the は-row kana come in three pairs so that all three forms
// match one another.
constexpr std::array<std::array<std::string_view, 2>, 30> kVoicingPairs{{
    {"か", "が"}, {"き", "ぎ"}, {"く", "ぐ"}, {"け", "げ"}, {"こ", "ご"},
    {"さ", "ざ"}, {"し", "じ"}, {"す", "ず"}, {"せ", "ぜ"}, {"そ", "ぞ"},
    {"た", "だ"}, {"ち", "ぢ"}, {"つ", "づ"}, {"て", "で"}, {"と", "ど"},
    {"は", "ば"}, {"ぱ", "は"}, {"ば", "ぱ"},
    {"ひ", "び"}, {"ぴ", "ひ"}, {"び", "ぴ"},
    {"ふ", "ぶ"}, {"ぷ", "ふ"}, {"ぶ", "ぷ"},
    {"へ", "べ"}, {"ぺ", "へ"}, {"べ", "ぺ"},
    {"ほ", "ぼ"}, {"ぽ", "ほ"}, {"ぼ", "ぽ"},
}};

// Two-byte units that readings_match takes as equal: a long vowel written three ways, and the
// particles は and へ as they are pronounced.
constexpr std::array<std::string_view, 3> kReadingEquivalents{"う ー －", "は わ", "へ え"};

// Splits the list at single blanks and compares each piece whole with unit; for example, "わ" in "は
// わ" matches the second piece, and an absent unit gives false.
bool in_blank_list(std::string_view list, std::string_view unit) {
    while (!list.empty()) {
        const auto blank = list.find(' ');
        if (list.substr(0, blank) == unit) return true;
        // The last piece has been checked; stopping here keeps remove_prefix from being called
        // with npos + 1.
        if (blank == std::string_view::npos) break;
        list.remove_prefix(blank + 1);
    }
    return false;
}

}  // namespace

// --- CP932 scanning -------------------------------------------------------------------------------

int count_japanese_letters(std::string_view text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size();) {
        // The character length comes from the lead byte, so a trail byte is never classed as a
        // character of its own.
        const std::size_t len = sjis_char_len(text, i);
        if (len == 2) {
            const int c = sjis_char_class(text.substr(i, 2));
            if (c == kClassKanji || c == kClassHiragana || c == kClassKatakana) ++count;
        }
        i += len;
    }
    return count;
}

int ruby_char_class(std::string_view character) {
    // These two are tested first so that they get the kanji class whatever sjis_char_class would
    // give them.
    if (character.starts_with("ヵ") || character.starts_with("ヶ")) return kClassKanji;
    return sjis_char_class(character);
}

bool is_kanji_numeral_at(std::string_view text, std::size_t position) {
    // The remaining length is checked by subtraction, so position + 2 cannot overflow.
    if (position >= text.size() || text.size() - position < 2) return false;
    return is_kanji_numeral(text.substr(position, 2));
}

bool is_defined_sjis_char(std::string_view text, std::size_t position) {
    if (position >= text.size() || text.size() - position < 2) return false;
    const auto lead = static_cast<unsigned char>(text[position]);
    const auto trail = static_cast<unsigned char>(text[position + 1]);
    for (const auto& r : kDefinedSjis) {
        if (lead >= r.lead_from && lead <= r.lead_to && trail >= r.trail_from && trail <= r.trail_to)
            return true;
    }
    return false;
}

namespace {
constexpr std::string_view kRubyEnd = "</ruby>";
// The scan below tests for a marker only at a '<', so each of the three must begin with it; the
// static_assert stops the build if one no longer does.
static_assert(kSilentSeparator[0] == '<' && kSilentSeparatorAscii[0] == '<' && kRubyEnd[0] == '<');
}  // namespace

int PrecedingContextScan::at(std::string_view line, std::size_t position) {
    // A position past the end is treated as the end of the line.
    if (position > line.size()) position = line.size();
    const std::string_view before = line.substr(0, position);
    // This check returns before the saved state is read or changed, so it holds even when that
    // state is stale.
    if (before.ends_with("</mblock>") || before.ends_with("</mblock> ")) return 1;
    if (position == 0) return 0;
    // Asking for a position before the saved place starts the scan over from the start of the
    // line.
    if (position < scanned_) *this = PrecedingContextScan();
    // The scan works on copies, so the saved state changes only through keep_place.
    int digits = digits_;
    int letters = letters_;
    bool symbol = symbol_;
    // The walk keeps its place only where what it read there cannot change: each step looks at
    // most a separator's length ahead, and the line may change from position on.
    constexpr std::size_t kLookAhead = std::max({kSilentSeparator.size(), kSilentSeparatorAscii.size(), kRubyEnd.size()});
    const auto keep_place = [&](std::size_t at) {
        // A place is saved only when a whole marker read from it would still end before position.
        // For example, when kLookAhead is 7 and before is 20 bytes long, a place of 13 is saved
        // but 14 is not.
        if (at + kLookAhead > before.size()) return;
        scanned_ = at;
        digits_ = digits;
        letters_ = letters;
        symbol_ = symbol;
    };
    for (std::size_t i = scanned_; i < before.size();) {
        const char c = before[i];
        // A silent separator that an annotated run before left is a word space; the end of its
        // ruby ends a word as its kanji do (旧 of 旧URL, joined to the word).
        // (Each of them begins with "<".)
        const std::string_view rest = c == '<' ? line.substr(i) : std::string_view();
        const std::size_t separator = rest.starts_with(kSilentSeparator)        ? kSilentSeparator.size()
                                      : rest.starts_with(kSilentSeparatorAscii) ? kSilentSeparatorAscii.size()
                                      : rest.starts_with(kRubyEnd)              ? kRubyEnd.size()
                                                                                : 0;
        // A marker that does not end before position is not taken as one; its '<' then falls
        // through and counts as a symbol.
        if (separator != 0 && i + separator <= before.size()) {
            digits = letters = 0;
            symbol = false;
            i += separator;
            keep_place(i);
            continue;
        }
        const std::size_t len = sjis_char_len(before, i);  // a lead byte just before position is one byte
        // A double-byte character or a blank resets the run, so only the single-byte text since
        // the last of them decides the answer.
        if (len == 2 || c == ' ') {
            digits = letters = 0;
            symbol = false;
        } else if (is_ascii_digit(c)) {
            ++digits;
        } else if (is_ascii_letter(c)) {
            ++letters;
        } else {
            symbol = true;
        }
        i += len;
        keep_place(i);
    }
    // A symbol outranks digits and letters; for example "ab1" gives 4 as a mix, "12" gives 2, "x"
    // gives 3, and an empty run right after a blank gives 4.
    if (symbol) return 4;
    if (digits > 0 && letters == 0) return 2;
    if (letters > 0 && digits == 0) return 3;
    return 4;
}

// --- Search and replacement -----------------------------------------------------------------------

int find_or_end(std::string_view text, std::size_t start, std::string_view pattern) {
    // A start at or past the end returns the length at once, without searching.
    if (start >= text.size()) return static_cast<int>(text.size());
    const std::size_t p = text.find(pattern, start);
    return static_cast<int>(p == std::string_view::npos ? text.size() : p);
}

int paragraph_text_start(std::string_view line, std::size_t start) {
    constexpr std::size_t npos = std::string_view::npos;
    // A loop in place of recursion: each round starts further on, at an empty paragraph's end or at
    // a table that opens the paragraph.
    while (true) {
        const std::size_t plain = line.find("<p>", start);
        const std::size_t with_attributes = line.find("<p ", start);
        std::size_t position;
        // Whichever of the two openings comes first wins; a missing one is npos and so never
        // earlier.
        if (with_attributes != npos && (plain == npos || with_attributes < plain)) {
            std::size_t i = with_attributes + 3;
            while (i < line.size() && line[i] != '>') i += sjis_char_len(line, i);
            // An unclosed tag means there is no paragraph text on the line.
            if (i >= line.size()) return static_cast<int>(line.size());
            // i - 1 is at least with_attributes + 2 here, so it stays inside the tag; for example
            // "<p class="x"/>" ends in "/>" and the search goes on from its '>'.
            if (line[i - 1] == '/') {  // an empty paragraph: look on from its end
                start = i;
                continue;
            }
            position = i + 1;
        } else if (plain != npos) {
            position = plain + 3;
        } else {
            return static_cast<int>(line.size());
        }
        // position is at most the line's length, so the subtraction cannot wrap; a table is passed
        // over only when more than seven bytes follow, so a "<table>" that ends the line is
        // returned as the text start.
        if (line.size() - position > 7 && line.substr(position).starts_with("<table")) {
            // Searching on from the table's start finds the first paragraph inside it.
            start = position;
            continue;
        }
        return static_cast<int>(position);
    }
}

void replace_prolonged_mark(std::string& reading) {
    constexpr std::string_view prolonged = "ー";
    constexpr std::string_view u = "う";
    // Stepping two bytes at a time leaves a ー that starts at an odd offset untouched; the
    // replacement keeps the length, so later offsets stay valid.
    for (std::size_t i = 0; i + 2 <= reading.size(); i += 2) {
        if (std::string_view(reading).substr(i, 2) == prolonged) reading.replace(i, 2, u);
    }
}

// --- Tokens ---------------------------------------------------------------------------------

bool next_token(std::string_view text, std::size_t& position, std::string& token,
                std::size_t size) {
    // The token is cleared first, so it is empty after every failure; position changes only on
    // success.
    token.clear();
    std::size_t i = position;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size() || text[i] == '\n' || text[i] == '\0') return false;
    std::string taken;
    while (i < text.size()) {
        // Any byte that does not start a defined pair is taken alone, so an undefined lead byte
        // joins the token and the byte after it is judged on its own.
        if (is_defined_sjis_char(text, i)) {
            taken.append(text.substr(i, 2));
            i += 2;
            continue;
        }
        const char c = text[i];
        if (c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\0') break;
        taken += c;
        ++i;
    }
    // size counts a terminating byte, so a size of 8 allows at most 7 bytes; a separator right at
    // the start, such as a comma, gives an empty token with success and moves past that comma.
    if (taken.size() + 1 > size) return false;
    token = std::move(taken);
    // Steps over the one separator that ended the token; at the end of the text position becomes
    // the length.
    position = i < text.size() ? i + 1 : text.size();
    return true;
}

// --- Encodings and numerals -----------------------------------------------------------------------

int utf8_sequence_length(std::string_view text) {
    if (text.empty()) return -1;
    const auto first = static_cast<unsigned char>(text[0]);
    int ones = 0;
    while (ones < 8 && (first & (0x80 >> ones))) ++ones;
    // No leading one is ASCII; six or more cannot start a sequence and are passed over as one
    // byte.
    if (ones == 0 || ones >= 6) return 1;
    // A single leading one marks a continuation byte where a sequence should begin.
    if (ones == 1) return -2;
    // Fewer bytes than the lead byte announces means a cut sequence.
    if (text.size() < static_cast<std::size_t>(ones)) return -3;
    // Each following byte must have the form 10xxxxxx.
    for (int i = 1; i < ones; ++i) {
        if ((static_cast<unsigned char>(text[static_cast<std::size_t>(i)]) & 0xC0) != 0x80) return -3;
    }
    return ones;
}

std::string digits_to_fullwidth(std::string_view digits) {
    std::string result;
    result.reserve(digits.size() * 2);
    for (const char c : digits) {
        if (is_ascii_digit(c)) {
            result += static_cast<char>(0x82);
            // The lead is 0x82 and the trail is the digit's code plus 0x1F, so '7' (0x37) becomes
            // 0x82 0x56; any other byte is copied unchanged.
            result += static_cast<char>(c + 0x1F);
        } else {
            result += c;
        }
    }
    return result;
}

// --- Files ----------------------------------------------------------------------------------------

int count_lines(const std::filesystem::path& path, std::ostream& out) {
    int count = 0;
    std::string text;
    bool readable = true;
    try {
        text = platform::readFile(path);
    } catch (const platform::FileError&) {
        readable = false;
    }
    if (readable) {
        out << "\n" << platform::cp932ToUtf8("行数を数えています");
        // A line is the text up to LF, CR LF or a lone CR; empty lines do not count.
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t end = i;
            while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
            if (end > i) {
                ++count;
                // Progress appears every 100 lines up to 900, then every 1000.
                if (count % 1000 == 0 || (count < 1000 && count % 100 == 0)) out << "\n" << count;
            }
            i = end;
            // A CR and then an LF are each taken at most once, so CR LF ends one line, while CR CR
            // or LF LF leaves an empty line between them that is not counted.
            if (i < text.size() && text[i] == '\r') ++i;
            if (i < text.size() && text[i] == '\n') ++i;
        }
    }
    out << "\n" << platform::cp932ToUtf8("行数 = ") << count << "                 \n";
    return count;
}

// The same count, with progress written to standard output.
int count_lines(const std::filesystem::path& path) { return count_lines(path, std::cout); }

// --- Kana comparison ------------------------------------------------------------------------------

bool kana_match_ignoring_voicing(std::string_view a, std::string_view b) {
    if (a == b) return true;
    for (const auto& pair : kVoicingPairs) {
        // Each pair is checked both ways, so the order of a and b does not matter; は and ぱ match
        // through the pair {ぱ, は}.
        if ((a == pair[0] && b == pair[1]) || (a == pair[1] && b == pair[0])) return true;
    }
    return false;
}

int compare_kana_span(std::string_view text, std::size_t text_offset, std::string_view pattern,
                      std::size_t pattern_offset, int count) {
    if (count <= 0) return -1;
    const auto n = static_cast<std::size_t>(count);
    // The offsets and count are checked by subtraction, so offset plus count cannot overflow.
    if (text_offset > text.size() || text.size() - text_offset < n) return -1;
    if (pattern_offset > pattern.size() || pattern.size() - pattern_offset < n) return -1;
    const std::string_view a = text.substr(text_offset, n);
    const std::string_view b = pattern.substr(pattern_offset, n);
    for (std::size_t i = 0; i < n;) {
        // Character boundaries come from text alone and pattern is compared at the same offsets; a
        // lead byte at the span's last byte counts as one byte and is compared plainly.
        if (sjis_char_len(a, i) == 2) {
            // The result is the 1-based position of the character's first byte; a mismatch in the
            // second two-byte character gives 3.
            if (!kana_match_ignoring_voicing(a.substr(i, 2), b.substr(i, 2))) return static_cast<int>(i + 1);
            i += 2;
        } else {
            if (a[i] != b[i]) return static_cast<int>(i + 1);
            ++i;
        }
    }
    return 0;
}

bool readings_match(std::string& a, std::string_view b) {
    // Exact equality is tested before a is changed, so equal inputs leave a untouched.
    if (a == b) return true;
    if (a.size() != b.size()) return false;
    // Only a is converted, in place, so the caller sees its hiragana form even when the result is
    // false.
    katakana_to_hiragana(a);
    for (std::size_t i = 0; i < a.size(); i += 2) {
        const std::string_view x = std::string_view(a).substr(i, 2);
        // With an odd length the last piece is one byte; it passes only when equal, since an
        // equivalence needs two bytes on both sides.
        const std::string_view y = b.substr(i, 2);
        if (x == y) continue;
        bool equivalent = false;
        for (const std::string_view set : kReadingEquivalents) {
            // Both units must lie in the same set; "ー" against "う" passes through the first set,
            // but "は" against "え" fails since no set holds both.
            if (x.size() == 2 && y.size() == 2 && in_blank_list(set, x) && in_blank_list(set, y)) {
                equivalent = true;
                break;
            }
        }
        if (!equivalent) return false;
    }
    return true;
}

}  // namespace yomi

// Character classes of CP932 text and the shared text helpers. Every walker steps by whole
// characters (sjis_char_len), so a trail byte is never taken for a character of its own.
#include "annotator/reading/char_classes.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "annotator/reading/reading_tables.h"
#include "annotator/reading/word_matcher.h"

namespace yomi {
namespace {

unsigned byte_at(std::string_view s, std::size_t i) {
    return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u;
}

// The code of the character at the start of s: two bytes big-endian for a double-byte character,
// else the byte itself.
unsigned char_code(std::string_view s) {
    if (s.empty()) return 0;
    if (sjis_char_len(s, 0) == 2) return byte_at(s, 0) * 256u + byte_at(s, 1);
    return byte_at(s, 0);
}

constexpr bool in(unsigned v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; }

bool is_ascii_digit(unsigned b) { return in(b, '0', '9'); }
bool is_ascii_letter(unsigned b) { return in(b, 'A', 'Z') || in(b, 'a', 'z'); }

constexpr std::string_view kSmallKana = "っぁぃぅぇぉゃゅょ";
constexpr std::string_view kPrefixKanji = "各擬準第偽主双閉問非再例表図";
// The rows of the suffix table: the suffix, then its readings after a noun.
struct SuffixRow {
    std::string suffix;
    std::vector<std::string> readings;
};

const std::vector<SuffixRow>& suffix_rows() {
    static const std::vector<SuffixRow> rows = [] {
        std::vector<SuffixRow> out;
        for (auto& fields : table_rows(k_suffix_kanji_table)) {
            if (fields.size() < 2) continue;
            SuffixRow row{std::move(fields[0]), {}};
            for (std::size_t i = 1; i < fields.size(); ++i) row.readings.push_back(std::move(fields[i]));
            out.push_back(std::move(row));
        }
        return out;
    }();
    return rows;
}

// The class of the two bytes l t (the rules behind sjis_char_class's table).
constexpr int classify_pair(unsigned l, unsigned t) {
    switch (l) {
    case 0x81:
        if (t == 0x40) return kClassIdeographicSpace;
        if (in(t, 0x54, 0x55) || in(t, 0x57, 0x5A)) return kClassKanji;
        if (t == 0x5B) return kClassProlonged;
        if (in(t, 0x41, 0xAC) || in(t, 0xB8, 0xBF) || in(t, 0xC8, 0xCE) || in(t, 0xDA, 0xE8) ||
            in(t, 0xF0, 0xF7) || t == 0xFC)
            return kClassSymbol;
        return kClassOther;
    case 0x82:
        if (in(t, 0x4F, 0x58) || in(t, 0x60, 0x79) || in(t, 0x81, 0x9A)) return kClassFullwidthAlnum;
        if (in(t, 0x9F, 0xF1)) return kClassHiragana;
        return kClassOther;
    case 0x83:
        if (in(t, 0x40, 0x96)) return kClassKatakana;
        if (in(t, 0x9F, 0xB6) || in(t, 0xBF, 0xD6)) return kClassSymbol;
        return kClassOther;
    case 0x84:
        if (in(t, 0x40, 0x60) || in(t, 0x70, 0x91) || in(t, 0x9F, 0xBE)) return kClassSymbol;
        return kClassOther;
    case 0x87:
        if (in(t, 0x40, 0x5D) || t == 0x7E || in(t, 0x80, 0x8F)) return kClassNecSpecial;
        if (in(t, 0x90, 0x9C)) return kClassSymbol;
        return kClassOther;
    case 0x88:
        return in(t, 0x9F, 0xFF) ? kClassKanji : kClassOther;
    case 0x98:
        return (in(t, 0x40, 0x72) || in(t, 0x9F, 0xFC)) ? kClassKanji : kClassOther;
    case 0xEA:
        return in(t, 0x40, 0xA4) ? kClassKanji : kClassOther;
    case 0xED:
    case 0xFB:
        return in(t, 0x40, 0xFF) ? kClassKanji : kClassOther;
    case 0xEE:
        if (in(t, 0x40, 0xEC)) return kClassKanji;
        if (in(t, 0xEF, 0xFC)) return kClassNecSpecial;
        return kClassOther;
    case 0xFA:
        if (in(t, 0x40, 0x5B)) return kClassNecSpecial;
        if (in(t, 0x5C, 0xFF)) return kClassKanji;
        return kClassOther;
    case 0xFC:
        return in(t, 0x40, 0x4B) ? kClassKanji : kClassOther;
    default:
        if ((in(l, 0x89, 0x97) || in(l, 0x99, 0x9F) || in(l, 0xE0, 0xE9)) && in(t, 0x40, 0xFF))
            return kClassKanji;
        return kClassOther;
    }
}

}  // namespace

// Every character of every candidate word is classified: the rules are laid out once by code, when
// the program is compiled.
constexpr std::array<unsigned char, 0x10000> kSjisCharClasses = [] {
    std::array<unsigned char, 0x10000> table{};
    for (unsigned code = 0; code < 0x10000; ++code) {
        table[code] = static_cast<unsigned char>(classify_pair(code >> 8, code & 0xFF));
    }
    return table;
}();

int char_class_with_ascii(std::string_view text) {
    const unsigned b = byte_at(text, 0);
    if (b == 0 || b == ' ') return kClassOther;
    if (const int c = sjis_char_class(text); c != kClassOther) return c;
    if (is_ascii_digit(b) || is_ascii_letter(b)) return kClassFullwidthAlnum;
    return kClassAsciiOther;
}

int alnum_char_kind(std::string_view text) {
    if (text.empty()) return 0;
    const std::size_t len = sjis_char_len(text, 0);
    const bool one_char = text.size() == len || (text.size() == len + 1 && text[len] == ' ');
    if (!one_char) return 0;
    if (punctuation_class(text) == 4) return 1;
    const unsigned b = byte_at(text, 0);
    if (len == 1) {
        if (is_ascii_digit(b)) return 1;
        if (is_ascii_letter(b)) return 2;
        return 0;
    }
    if (is_fullwidth_digit(text)) return 1;
    if (sjis_char_class(text) == kClassFullwidthAlnum) return 2;  // the rest of class 6 are letters
    return 0;
}

int halfwidth_kana_class(std::string_view text) {
    const unsigned b = byte_at(text, 0);
    if (in(b, 0xA1, 0xA5) || b == 0xDE || b == 0xDF) return 3;
    if (in(b, 0xA6, 0xDD)) return 1;
    const int c = sjis_char_class(text);
    return (c == kClassKanji || c == kClassHiragana || c == kClassKatakana) ? 2 : 0;
}

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool is_fullwidth_digit(std::string_view text) {
    return text.size() >= 2 && byte_at(text, 0) == 0x82 && in(byte_at(text, 1), 0x4F, 0x58);
}

bool is_all_kanji(std::string_view text) {
    if (text.empty() || text.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        if (sjis_char_class(text.substr(i, 2)) != kClassKanji) return false;
    }
    return true;
}

bool is_all_katakana(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); i += 2) {
        if (sjis_char_class(text.substr(i)) != kClassKatakana) return false;
    }
    return true;
}

bool is_katakana_or_prolonged(std::string_view text) {
    const unsigned b = byte_at(text, 0);
    if (b == 0 || b == ' ') return false;
    const int c = sjis_char_class(text);
    return c == kClassKatakana || c == kClassProlonged;
}

bool is_small_kana(std::string_view text) {
    static const CharSet small_kana(kSmallKana);
    return small_kana.has_first(text);
}

bool is_prefix_kanji_start(std::string_view text) {
    static const CharSet prefix_kanji(kPrefixKanji);
    return prefix_kanji.has_first(text);
}

// Lines of TAB-separated fields; "#" starts a comment line.
std::string_view first_segment(std::string_view reading) {
    for (std::size_t p = 0; p < reading.size(); p += sjis_char_len(reading, p)) {
        if (reading[p] == '_' || reading[p] == ' ') return reading.substr(0, p);
    }
    return reading;
}

std::string_view last_segment(std::string_view reading) {
    std::size_t start = 0;
    for (std::size_t p = 0; p < reading.size(); p += sjis_char_len(reading, p)) {
        if (reading[p] == '_' || reading[p] == ' ') start = p + 1;
    }
    return reading.substr(start);
}

std::string without_separators(std::string_view reading) {
    std::string out;
    for (std::size_t p = 0; p < reading.size();) {
        const std::size_t n = sjis_char_len(reading, p);
        if (reading[p] != '_' && reading[p] != ' ') out.append(reading.substr(p, n));
        p += n;
    }
    return out;
}

std::vector<std::vector<std::string>> table_rows(std::string_view table) {
    std::vector<std::vector<std::string>> rows;
    while (!table.empty()) {
        const std::size_t end = std::min(table.find('\n'), table.size());
        std::string_view line = table.substr(0, end);
        table.remove_prefix(std::min(end + 1, table.size()));
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        std::vector<std::string> fields;
        while (true) {
            const std::size_t tab = line.find('\t');
            fields.emplace_back(line.substr(0, tab));
            if (tab == std::string_view::npos) break;
            line.remove_prefix(tab + 1);
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

bool is_suffix_kanji_start(std::string_view text) {
    static const CharSet suffix_kanji = [] {
        std::string list;
        for (const SuffixRow& row : suffix_rows()) {
            if (row.suffix.size() == 2) list += row.suffix;
        }
        return CharSet(list);
    }();
    if (suffix_kanji.has_first(text)) return true;
    // A suffix of two characters counts also when it is written in kana (むけ). Their first
    // characters turn most texts away at once (unless one of them is shorter than a character).
    struct Starts {
        std::string list;
        bool any_short = false;
    };
    static const Starts longer = [] {
        Starts starts;
        for (const SuffixRow& row : suffix_rows()) {
            if (row.suffix.size() <= 2) continue;
            for (const std::string& s : {row.suffix, row.readings.front()}) {
                if (s.size() < 2) starts.any_short = true;
                else starts.list += s.substr(0, 2);
            }
        }
        return starts;
    }();
    static const CharSet longer_starts(longer.list);
    if (!longer.any_short && !longer_starts.has_first(text)) return false;
    for (const SuffixRow& row : suffix_rows()) {
        if (row.suffix.size() > 2 &&
            (starts_with(text, row.suffix) || starts_with(text, row.readings.front()))) {
            return true;
        }
    }
    return false;
}

std::span<const std::string> suffix_readings(std::string_view suffix) {
    // Asked for nearly every candidate word: the rows by their suffix, the first row of a suffix
    // answering.
    static const std::unordered_map<std::string_view, const SuffixRow*> by_suffix = [] {
        std::unordered_map<std::string_view, const SuffixRow*> map;
        for (const SuffixRow& row : suffix_rows()) map.emplace(row.suffix, &row);
        return map;
    }();
    const auto it = by_suffix.find(suffix);
    if (it == by_suffix.end()) return {};
    return it->second->readings;
}

bool is_blank_record(const YomiArray& records, std::size_t index) {
    if (index >= records.size()) return false;
    const YomiData& r = records[index];
    return r.surface.empty() || r.surface == " " || r.reading.empty() || r.reading == " ";
}

bool prefix_equals(std::string_view a, std::string_view b, int n) {
    if (n <= 0) return false;
    const auto len = static_cast<std::size_t>(n);
    if (a.size() < len || b.size() < len) return false;
    return a.substr(0, len) == b.substr(0, len);
}

int leading_kanji_count(std::string_view text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size() && sjis_char_class(text.substr(i)) == kClassKanji; i += 2) {
        ++count;
    }
    return count;
}

int find_fullwidth_digit(std::string_view text, int start) {
    for (std::size_t i = static_cast<std::size_t>(std::max(start, 0)); i < text.size();
         i += sjis_char_len(text, i)) {
        if (is_fullwidth_digit(text.substr(i))) return static_cast<int>(i);
    }
    return -1;
}

void widen_halfwidth_kana(std::string& text) {
    // The text grows as characters are widened, so its size is re-read at every step.
    for (std::size_t i = 0; i < text.size();) {
        if (widen_halfwidth_char(text, i)) {
            i += 2;
        } else {
            i += sjis_char_len(text, i);
        }
    }
}

std::string replace_bytes(std::string_view source, std::size_t position, std::size_t count,
                          std::string_view insert) {
    position = std::min(position, source.size());
    count = std::min(count, source.size() - position);
    std::string out;
    out.reserve(source.size() - count + insert.size());
    out.append(source.substr(0, position));
    out.append(insert);
    out.append(source.substr(position + count));
    return out;
}

int kana_text_char_cost(std::string_view r, int rc, std::string_view t, int tc) {
    const unsigned r0 = byte_at(r, 0), r1 = byte_at(r, 1);
    const unsigned t0 = byte_at(t, 0), t1 = byte_at(t, 1);
    if (r0 == t0 && r1 == t1) return 0;
    const unsigned rcode = char_code(r);
    const unsigned tcode = t0 * 256u + t1;
    auto t_is = [&](std::string_view c) { return starts_with(t, c); };
    auto r_is = [&](std::string_view c) { return starts_with(r, c); };
    switch (tc) {
    case kClassOther:
        if (rc == kClassOther && r0 == t0) return 0;
        if (rc == kClassSymbol &&
            (in(t0, 0x21, 0x2F) || in(t0, 0x3A, 0x40) || in(t0, 0x5B, 0x60) || in(t0, 0x7B, 0x7F)))
            return 1;
        return 2;
    case kClassKanji:
        if (rc == kClassHiragana || rc == kClassProlonged) return 1;
        if (rc == kClassOther && is_ascii_digit(r0)) return 1;
        return 2;
    case kClassHiragana:
        if (rc == kClassHiragana &&
            ((t_is("は") && r_is("わ")) || (t_is("へ") && r_is("え")) || (t_is("を") && r_is("お"))))
            return 0;
        if (rc == kClassProlonged && (t_is("う") || t_is("い"))) return 0;
        return 2;
    case kClassKatakana:
        if (r_is("ー") && (t_is("ウ") || t_is("イ"))) return 0;
        if (rc == kClassHiragana &&
            ((tcode == rcode + 0xA1 && in(t1, 0x40, 0x7E)) || (tcode == rcode + 0xA2 && in(t1, 0x80, 0x93))))
            return 0;
        return 2;
    case kClassSymbol:
        return (rc == kClassOther && in(r0, 0x21, 0x40)) ? 1 : 2;
    case kClassIdeographicSpace:
        return (rc == kClassOther && r0 == ' ') ? 0 : 2;
    case kClassFullwidthAlnum:
        if (rc != kClassOther) return 2;
        if (tcode == rcode + 0x821F) return 0;                     // ０-９, Ａ-Ｚ
        if (in(t1, 0x81, 0x9A) && tcode == rcode + 0x8220) return 0;  // ａ-ｚ
        return 2;
    case kClassNecSpecial:
        return rc == kClassOther ? 1 : 2;
    case kClassProlonged:
        return rc == kClassProlonged ? 0 : 2;
    default:
        return 2;
    }
}

namespace {

// The reading segment at e: up to the next "_" or space or the end, by whole characters; e moves
// past it and past one "_" that follows.
std::string_view take_segment(std::string_view reading, std::size_t& e) {
    const std::size_t start = e;
    while (e < reading.size() && reading[e] != '_' && reading[e] != ' ') e += sjis_char_len(reading, e);
    const std::string_view seg = reading.substr(start, e - start);
    if (e < reading.size() && reading[e] == '_') ++e;
    return seg;
}

// The one reading character at e (empty at the end); e moves past it.
std::string_view take_char(std::string_view reading, std::size_t& e) {
    if (e >= reading.size()) return {};
    const std::size_t len = sjis_char_len(reading, e);
    const std::string_view c = reading.substr(e, len);
    e += len;
    return c;
}

// The digit ２ ４ ５ ９ whose reading starts with its one-kana reading に し ご く takes just it.
bool is_one_kana_digit_reading(std::string_view digit, std::string_view rest) {
    static constexpr std::string_view pairs[][2] = {{"２", "に"}, {"４", "し"}, {"５", "ご"}, {"９", "く"}};
    for (const auto& p : pairs) {
        if (starts_with(digit, p[0]) && starts_with(rest, p[1])) return true;
    }
    return false;
}

// Readings that a digit takes as its own segment in the numeral rules' readings (３ さん, １ つい
// of ついたち, ０ お of とおか), before an optional place word (２ にじゅう, ３ さんびゃっ).
bool digit_segment(std::string_view digit, std::string_view segment) {
    static constexpr std::string_view kOwn[10][7] = {
        {"", "お", "つ"},
        {"いち", "いっ", "ひと", "つい", "と", ""},
        {"に", "ふた", "ふつ", "は"},
        {"さん", "み", "みっ"},
        {"よん", "よ", "よっ", "し"},
        {"ご", "いつ"},
        {"ろく", "ろっ", "む", "むい", "むっ"},
        {"なな", "しち", "なの"},
        {"はち", "はっ", "よう", "や", "やっ"},
        {"きゅう", "く", "ここの"},
    };
    static constexpr std::string_view kPlaceWords[] = {"じゅう", "じゅっ", "じっ", "ひゃく", "びゃく", "ぴゃく",
                                                      "ひゃっ", "びゃっ", "ぴゃっ", "せん", "ぜん", "まん"};
    if (digit.size() != 2 || static_cast<unsigned char>(digit[0]) != 0x82) return false;
    const int d = static_cast<unsigned char>(digit[1]) - 0x4F;
    if (d < 0 || d > 9) return false;
    auto own = [&](std::string_view head) {
        for (std::string_view r : kOwn[d]) {
            if (r == head && (!r.empty() || d <= 1)) return true;
        }
        return false;
    };
    if (own(segment)) return true;
    for (std::string_view place : kPlaceWords) {
        if (segment.size() > place.size() && segment.substr(segment.size() - place.size()) == place &&
            own(segment.substr(0, segment.size() - place.size()))) {
            return true;
        }
        if (d == 1 && segment == place) return true;  // １ of １０ じゅう, of １００ ひゃく
    }
    return false;
}

// The digit run that starts at w carries one segment per digit, each ended by "_" and plausible
// for its digit: the reading of the numeral rules (３人 さん_にん, １０本 じゅっ__ぽん, ２日 ふつ_か).
bool segmented_digit_run(std::string_view word, std::size_t w, std::string_view reading, std::size_t e) {
    int digits = 0;
    while (w < word.size() && is_fullwidth_digit(word.substr(w))) {
        const std::size_t start = e;
        while (e < reading.size() && reading[e] != '_' && reading[e] != ' ') e += sjis_char_len(reading, e);
        if (e >= reading.size() || reading[e] != '_') return false;
        if (!digit_segment(word.substr(w, 2), reading.substr(start, e - start))) return false;
        ++e;
        w += 2;
        ++digits;
    }
    return digits > 0;
}

}  // namespace

int split_word_reading(std::string_view word, std::string_view reading, YomiArray& records,
                       int replaceable, int tail_count) {
    const int src = replaceable == 1 ? 0 : 1;
    // The records are written over those the array holds from an earlier word, which keeps the
    // room of their texts; each is made as a new record would be.
    std::size_t count = 0;
    auto add = [&](std::string_view surface, std::string_view rd) {
        if (count == records.size()) records.emplace_back();
        YomiData& d = records[count++];
        d.surface.assign(surface);
        d.reading.assign(rd);
        d.aux_text.clear();
        d.reading_source = src;
        d.is_tail = 0;
        d.kind = 0;
        d.extra_values = {};
        d.origin = ReadingOrigin::DICTIONARIES;
    };
    const auto last = [&]() -> YomiData& { return records[count - 1]; };

    if (word.empty()) {
        if (reading == " ") add("", " ");
        records.resize(count);
        return static_cast<int>(count);
    }

    std::vector<bool> own_segment;  // records of digits that keep their segment
    bool in_segmented_run = false;
    std::size_t e = 0;
    for (std::size_t w = 0; w < word.size();) {
        const std::size_t len = sjis_char_len(word, w);
        const std::string_view ch = word.substr(w, len);
        const int g = sjis_char_class(word.substr(w));
        const int h = e < reading.size() ? sjis_char_class(reading.substr(e)) : -1;
        if (!is_fullwidth_digit(ch)) in_segmented_run = false;
        // A "_" after the reading of a character that is no kanji (ヵ of じゅっ_か_げつ, the digit of
        // ３_まる) closes it: left there, it would give the next kanji no reading and shift every
        // reading after it.
        const auto close_segment = [&] {
            if (e < reading.size() && reading[e] == '_') ++e;
        };
        bool kanji_closed = false;  // a kanji's segment that a "_" ended
        if (word[w] == ' ') {
            add(" ", e < reading.size() && reading[e] == ' ' ? " " : "");
        } else if (g == kClassKanji || (g == kClassOther && h == kClassHiragana)) {
            const std::size_t start = e;
            add(ch, take_segment(reading, e));
            kanji_closed = g == kClassKanji && e > start + last().reading.size();
        } else if (is_fullwidth_digit(ch) && (in_segmented_run || segmented_digit_run(word, w, reading, e))) {
            in_segmented_run = true;
            // A digit that the numeral rules read (３人 さん_にん, １０本 じゅっ__ぽん) has its
            // own segment, and keeps it.
            add(ch, take_segment(reading, e));
            own_segment.resize(count);
            own_segment.back() = true;
        } else if (is_fullwidth_digit(ch) && h == kClassHiragana) {
            // One kana for ２ に, ４ し, ５ ご, ９ く; else the next two kana (4 bytes), by whole
            // characters so that no character is cut.
            const std::size_t want = is_one_kana_digit_reading(ch, reading.substr(e)) ? 2 : 4;
            const std::size_t start = e;
            while (e < reading.size() && e - start < want) e += sjis_char_len(reading, e);
            add(ch, reading.substr(start, e - start));
            close_segment();
        } else {
            if (g > kClassOther && e < reading.size() && reading[e] == '_') ++e;
            add(ch, take_char(reading, e));
            if (g > kClassOther) close_segment();
        }
        const std::size_t last_byte = w + len - 1;
        w += len;
        // A space in the reading between two characters of the word is a word boundary. After a
        // kanji whose segment a "_" closed, the next kanji is silent and the space follows it (甲斐
        // かい_ before a second word).
        const bool silent_kanji_next = kanji_closed && w < word.size() && sjis_char_class(word.substr(w)) == kClassKanji;
        if (e < reading.size() && reading[e] == ' ' && last_byte + 1 < reading.size() &&
            w < word.size() && word[w] != ' ' && !silent_kanji_next) {
            add("", " ");
            ++e;
        }
    }

    if (count > 0 && e < reading.size()) last().reading.append(reading.substr(e));
    records.resize(count);

    const int c = static_cast<int>(records.size());
    for (int k = 0; k < c; ++k) {
        YomiData& r = records[static_cast<std::size_t>(k)];
        r.is_tail = k >= c - tail_count ? 1 : 0;
        const bool own = static_cast<std::size_t>(k) < own_segment.size() && own_segment[static_cast<std::size_t>(k)];
        if (!own && sjis_char_class(r.surface) == kClassFullwidthAlnum) r.reading = r.surface;
    }
    return c;
}

}  // namespace yomi

// Readings of kanji numerals, days, dates and numerals with counters. Numerals are runs of two-byte
// characters; the counters' sound changes come from the main dictionary (三本 さん_ぼん), the
// numerals' own (六百 ろっ_ぴゃく) from the rules here.
#include "annotator/reading/numerals.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "annotator/reading/char_classes.h"
#include "annotator/reading/numeral_words.h"
#include "annotator/reading/reading_tables.h"
#include "annotator/reading/word_matcher.h"

namespace yomi {
namespace {

constexpr std::string_view kKanjiNumerals = "一二三四五六七八九十百千万億";  // values 1-14
constexpr std::string_view kDigitKanji = "〇一二三四五六七八九";
constexpr std::string_view kNumeralRun = "〇一二三四五六七八九十百千万億";
constexpr std::string_view kDateChars = "年月日〇一二三四五六七八九十";
constexpr std::string_view kAllKanjiNumerals = "〇一二三四五六七八九十百千万億兆";
constexpr std::string_view kPositional = "十百千万億";

// Position (in characters) of the two-byte character c in list, or -1.
int index_in(std::string_view list, std::string_view c) {
    if (c.size() < 2) return -1;
    for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
        if (list[i] == c[0] && list[i + 1] == c[1]) return static_cast<int>(i / 2);
    }
    return -1;
}

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Replaces the suffix old_end of s by new_end when s ends with it.
bool replace_end(std::string& s, std::string_view old_end, std::string_view new_end) {
    if (!ends_with(s, old_end)) return false;
    s.replace(s.size() - old_end.size(), old_end.size(), new_end);
    return true;
}

// The two-byte characters of text; false when a byte of text is not part of one.
bool two_byte_chars(std::string_view text, std::vector<std::string_view>& chars) {
    chars.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        if (sjis_char_len(text, i) != 2) return false;
        chars.push_back(text.substr(i, 2));
    }
    return true;
}

bool fits(std::string_view reading) { return reading.size() <= kMaxWordReadingBytes; }

bool fail(std::string& reading) {
    reading.clear();
    return false;
}

// A reading that ends in よん for a number ending in 14 or 24, followed by 日, is よっか
// (じゅう_よっ_か); any other numeral followed by 日 adds the segment にち.
void append_day(std::string& reading, int value) {
    const int last_two = value % 100;
    if ((last_two == 14 || last_two == 24) && replace_end(reading, "よん", "よっ_か")) return;
    reading += "_にち";
}

// When a counter's entry starts with the plain form of the kana that the numeral's last segment
// starts with (ひ for びゃく and ぴゃく, せ for ぜん), the entry takes the numeral's voicing:
// 三百本 is さん_びゃっ_ぽん, not さん_ひゃっ_ぽん.
std::string with_numeral_voicing(std::string_view numeral_segment, std::string_view entry) {
    static constexpr std::string_view pairs[][2] = {{"び", "ひ"}, {"ぴ", "ひ"}, {"ぜ", "せ"}};
    for (const auto& p : pairs) {
        if (starts_with(numeral_segment, p[0]) && starts_with(entry, p[1])) {
            return std::string(p[0]) + std::string(entry.substr(2));
        }
    }
    return std::string(entry);
}

struct NumeralReadings {
    std::string_view character;
    std::array<std::string_view, 12> readings;
};

// Readings that a numeral character may take inside a reading (a full-width digit reads like its
// kanji); used by the reading alignment.
constexpr NumeralReadings kNumeralReadings[] = {
    {"一", {"いち", "ひと", "つい", "いっ", "じゅう", "じゅー", "とお", "とー", "ひゃく", "せん"}},
    {"二", {"に", "ふた", "は", "にじゅう", "にじゅー", "にひゃく", "にせん", "にまん"}},
    {"三", {"さん", "み", "みっ", "さんじゅう", "さんじゅー", "さんひゃく", "さんせん", "さんまん"}},
    {"四", {"よん", "よ", "よっ", "よんじゅう", "よんじゅー", "よんひゃく", "よんせん", "よんまん"}},
    {"五", {"ご", "ごじゅう", "ごじゅー", "ごひゃく", "ごせん", "ごまん"}},
    {"六", {"ろく", "ろっ", "ろくじゅう", "ろくじゅー", "ろくひゃく", "ろくせん", "ろくまん"}},
    {"七", {"しち", "なな", "しちじゅう", "ななじゅう", "しちじゅー", "ななじゅー", "ななひゃく", "ななせん",
            "ななまん"}},
    {"八", {"はち", "はっ", "はちじゅう", "はちじゅー", "はっぴゃく", "はっせん", "はちまん"}},
    {"九", {"く", "きゅう", "きゅー", "ここの", "きゅうじゅう", "きゅーじゅー", "きゅうひゃく", "きゅうせん",
            "きゅうまん", "きゅーひゃく", "きゅーせん", "きゅーまん"}},
    {"十", {"じゅう", "じゅー", "じっ", "じゅっ", "つ"}},
};

// How a counter row of the dictionary begins for each numeral character (一本 いっ_ぽん, 三つ
// みっ_つ, 百人 ひゃく_にん). A row that begins otherwise is a word of its own (万人 ばん_にん,
// 一に いつ_に), not the numeral with a counter.
constexpr NumeralReadings kCountingStarts[] = {
    {"一", {"いち", "いっ", "ひと", "つい"}},
    {"二", {"に", "ふた", "ふつ"}},
    {"三", {"さん", "み"}},
    {"四", {"よん", "よ", "し"}},
    {"五", {"ご", "いつ"}},
    {"六", {"ろく", "ろっ", "む"}},
    {"七", {"なな", "しち", "なの"}},
    {"八", {"はち", "はっ", "や", "よう"}},
    {"九", {"きゅう", "く", "ここの"}},
    {"十", {"じゅう", "じゅっ", "じっ", "とお"}},
    {"百", {"ひゃく", "ひゃっ", "びゃく", "ぴゃく", "びゃっ", "ぴゃっ"}},
    {"千", {"せん", "ぜん"}},
    {"万", {"まん"}},
    {"億", {"おく"}},
};

// The counter row entry (reading of numeral character ch and a counter) begins with a counting
// reading of ch.
bool is_counting_row(std::string_view ch, std::string_view entry) {
    const std::string_view first = entry.substr(0, entry.find('_'));
    for (const auto& row : kCountingStarts) {
        if (row.character != ch) continue;
        for (const auto r : row.readings) {
            if (!r.empty() && starts_with(first, r)) return true;
        }
    }
    return false;
}

constexpr std::string_view kFullwidthDigitsOneToNine = "１２３４５６７８９";
constexpr std::string_view kFullwidthDigits = "０１２３４５６７８９";

// The word with each full-width digit written as its kanji digit (３人 三人, ２０２４年 二〇二四年),
// so that digits before a date unit or a counter take the same readings and sound changes as kanji
// numerals; both are two-byte characters, so the segments still match the word's characters.
// Empty when the word holds no full-width digit.
std::string digits_as_kanji(std::string_view word) {
    std::string kanji;
    bool any = false;
    for (std::size_t i = 0; i < word.size();) {
        const std::size_t len = sjis_char_len(word, i);
        const int d = len == 2 ? index_in(kFullwidthDigits, word.substr(i, 2)) : -1;
        if (d >= 0) {
            kanji += kDigitKanji.substr(static_cast<std::size_t>(d) * 2, 2);
            any = true;
        } else {
            kanji += word.substr(i, len);
        }
        i += len;
    }
    return any ? kanji : std::string();
}

// A word whose characters are all full-width digits (a bare number keeps no numeral reading).
bool all_fullwidth_digits(std::string_view word) {
    for (std::size_t i = 0; i < word.size(); i += 2) {
        if (sjis_char_len(word, i) != 2 || index_in(kFullwidthDigits, word.substr(i, 2)) < 0) return false;
    }
    return true;
}

// The counter row entry (numeral segment, then a segment per counter character) gives every
// counter character a reading: no empty segment after the numeral's.
bool reads_every_counter_char(std::string_view entry) {
    const auto u = entry.find('_');
    if (u == std::string_view::npos || u == 0) return false;
    const std::string_view counter_part = entry.substr(u + 1);
    return !counter_part.empty() && counter_part.find("__") == std::string_view::npos &&
           !counter_part.starts_with('_') && !counter_part.ends_with('_');
}

}  // namespace

bool is_kanji_numeral(std::string_view text) {
    static const CharSet numerals(kAllKanjiNumerals);
    return sjis_char_class(text) == kClassKanji && numerals.has_first(text);
}

std::string_view numeral_run_chars() { return kNumeralRun; }

bool is_numeral_run_char(std::string_view ch) { return ch.size() == 2 && index_in(kNumeralRun, ch) >= 0; }

bool is_date_word_char(std::string_view ch) { return ch.size() == 2 && index_in(kDateChars, ch) >= 0; }

bool is_numeral_reading(std::string_view character, std::string_view reading) {
    if (character.size() != 2 || reading.empty()) return false;
    std::string_view kanji = character;
    if (const int d = index_in(kFullwidthDigitsOneToNine, character); d >= 0) {
        kanji = kKanjiNumerals.substr(static_cast<std::size_t>(d) * 2, 2);
    }
    for (const auto& row : kNumeralReadings) {
        if (row.character != kanji) continue;
        for (const auto r : row.readings) {
            if (!r.empty() && r == reading) return true;
        }
    }
    return false;
}

void kanji_numeral_reading(std::string_view numeral, std::string& reading, int& value) {
    reading.clear();
    value = 0;
    std::vector<std::string_view> chars;
    for (std::size_t i = 0; i < numeral.size(); i += sjis_char_len(numeral, i)) {
        chars.push_back(numeral.substr(i, sjis_char_len(numeral, i)));
    }
    int pending = 0;
    auto value_of = [&](std::size_t k) { return k < chars.size() ? index_in(kKanjiNumerals, chars[k]) + 1 : 0; };
    for (std::size_t k = 0; k < chars.size(); ++k) {
        const int v = value_of(k);
        const int next = value_of(k + 1);
        const int prev = k > 0 ? value_of(k - 1) : 0;
        if (v >= 1 && v <= 10) pending = v;
        if (k > 0) reading += '_';
        switch (v) {
        case 1: reading += next == 12 ? "いっ" : "いち"; break;  // 一千 いっせん
        case 2: reading += "に"; break;
        case 3: reading += "さん"; break;
        case 4: reading += "よん"; break;
        case 5: reading += "ご"; break;
        case 6: reading += next == 11 ? "ろっ" : "ろく"; break;
        case 7: reading += "しち"; break;
        case 8: reading += (next == 11 || next == 12) ? "はっ" : "はち"; break;  // 八百, 八千 はっせん
        case 9: reading += "きゅう"; break;
        case 10:
            reading += "じゅう";
            if (prev >= 1 && prev <= 9) {
                value += 10 * prev;
            } else if (k == 0 || prev >= 10) {
                value += 10;
            }
            pending = 0;
            break;
        case 11:
            reading += prev == 3 ? "びゃく" : (prev == 6 || prev == 8) ? "ぴゃく" : "ひゃく";
            value += 100;
            pending = 0;
            break;
        case 12:
            reading += prev == 3 ? "ぜん" : "せん";
            value += 1000;
            pending = 0;
            break;
        case 13:
            reading += "まん";
            value += 10000;
            pending = 0;
            break;
        case 14:
            reading += "おく";
            value += 10000;
            pending = 0;
            break;
        default: break;  // 〇 and characters outside the table: an empty segment
        }
    }
    value += pending;
}

bool numeral_reading(std::string_view numeral, std::string& reading, int& value, std::string_view following) {
    reading.clear();
    value = 0;
    std::vector<std::string_view> chars;
    if (!two_byte_chars(numeral, chars) || chars.empty()) return false;
    for (const auto c : chars) {
        if (index_in(kPositional, c) >= 0) {
            kanji_numeral_reading(numeral, reading, value);
            // The units digit before a counter reads as in digit notation: 十四年 じゅう_よ_ねん,
            // 二十九日 に_じゅう_く_にち.
            if (chars.back() == "四" && (starts_with(following, "年") || starts_with(following, "ねん") ||
                                         starts_with(following, "時") || starts_with(following, "次"))) {
                replace_end(reading, "よん", "よ");
            } else if (chars.back() == "九" && (starts_with(following, "時") || starts_with(following, "月") ||
                                                starts_with(following, "日"))) {
                replace_end(reading, "きゅう", "く");
            }
            return fits(reading) || fail(reading);
        }
    }

    // Digit notation: 二〇一九.
    if (chars.size() > 5) return false;
    if (chars.size() > 1 && chars[0] == "〇") return false;
    static constexpr std::string_view kPlaceWords[] = {"", "", "じゅう", "ひゃく", "せん", "まん"};
    static constexpr int kPlaceValues[] = {0, 1, 10, 100, 1000, 10000};
    for (std::size_t k = 0; k < chars.size(); ++k) {
        const int d = index_in(kDigitKanji, chars[k]);
        if (d < 0) return fail(reading);
        const std::size_t p = chars.size() - k;
        const std::string_view u = kPlaceWords[p];
        value += d * kPlaceValues[p];
        std::string r;
        switch (d) {
        case 0: r = chars.size() == 1 ? "ぜろ" : ""; break;  // an inner 〇 silences its place word
        case 1: r = p == 5 ? std::string("いち") + std::string(u) : p >= 2 ? std::string(u) : "いち"; break;
        case 3: r = p == 3 ? "さんびゃく" : p == 4 ? "さんぜん" : std::string("さん") + std::string(u); break;
        case 4:
            if (p > 1) {
                r = std::string("よん") + std::string(u);
            } else if (starts_with(following, "年") || starts_with(following, "ねん") ||
                       starts_with(following, "時") || starts_with(following, "次")) {
                r = "よ";
            } else if (chars.size() == 1 && starts_with(following, "月")) {
                r = "し";
            } else {
                r = "よん";
            }
            break;
        case 6: r = p == 3 ? "ろっぴゃく" : std::string("ろく") + std::string(u); break;
        case 7: r = std::string("なな") + std::string(u); break;
        case 8: r = p == 3 ? "はっぴゃく" : p == 4 ? "はっせん" : std::string("はち") + std::string(u); break;
        case 9:
            // く only where a counter asks for it (九時, 九月, 十九日); 九 and 二〇一九 end in きゅう.
            if (p == 1) {
                const bool ku = starts_with(following, "時") || starts_with(following, "月") ||
                                starts_with(following, "日");
                r = ku ? "く" : "きゅう";
            } else {
                r = std::string("きゅう") + std::string(u);
            }
            break;
        default:  // 二 五
            r = std::string(d == 2 ? "に" : "ご") + std::string(u);
            break;
        }
        if (k > 0) reading += '_';
        reading += r;
    }
    return true;
}

bool day_reading(std::string_view numeral, std::string& reading, int month_flag) {
    reading.clear();
    if (numeral.size() == 2) {
        static constexpr std::string_view kDays[] = {"ぜろ_にち", "", "ふつ_か", "みっ_か", "よっ_か", "いつ_か",
                                                     "むい_か", "なの_か", "よう_か", "ここの_か"};
        if (numeral == "十") {
            reading = "とお_か";
            return true;
        }
        const int d = index_in(kDigitKanji, numeral);
        if (d < 0) return false;
        reading = d == 1 ? (month_flag > 0 ? "つい_たち" : "いち_にち") : kDays[d];
        return true;
    }
    if (numeral == "一〇") {
        reading = "と_お_か";
        return true;
    }
    if (numeral == "二十" || numeral == "二〇") {
        reading = "は_つ_か";
        return true;
    }
    int value = 0;
    if (!numeral_reading(numeral, reading, value, "日")) return fail(reading);
    append_day(reading, value);
    return fits(reading) || fail(reading);
}

bool date_reading(std::string_view word, std::string& reading) {
    reading.clear();
    // A date starts with a numeral or a digit: most candidates fail on their first character,
    // before any copy or split of the word.
    if (word.size() < 2 || sjis_char_len(word, 0) != 2) return false;
    static const CharSet date_starts = [] {
        std::string starts(kDateChars.substr(6));  // the numerals after 年 月 日
        starts += kFullwidthDigits;
        return CharSet(starts);
    }();
    if (!date_starts.has_first(word)) return false;
    // Every character is a date character or a digit, and 年, 月 or 日 is among them: a numeral with a
    // counter fails here, before any copy or split.
    static const CharSet date_chars = [] {
        std::string chars(kDateChars);
        chars += kFullwidthDigits;
        return CharSet(chars);
    }();
    bool has_unit = false;
    for (std::size_t i = 0; i < word.size(); i += 2) {
        if (sjis_char_len(word, i) != 2 || !date_chars.has_first(word.substr(i, 2))) return false;
        has_unit = has_unit || index_in(kDateChars.substr(0, 6), word.substr(i, 2)) >= 0;
    }
    if (!has_unit) return false;
    if (const std::string kanji = digits_as_kanji(word); !kanji.empty()) return date_reading(kanji, reading);
    std::vector<std::string_view> chars;
    if (!two_byte_chars(word, chars) || chars.empty()) return false;

    // 年 月 日 in that order, each at most once, each after a numeral; the day ends the word so
    // that its reading covers the 日.
    int years = 0, months = 0, days = 0;
    for (std::size_t k = 0; k < chars.size(); ++k) {
        const int u = index_in(kDateChars, chars[k]);
        if (u < 0) return false;
        if (u > 2) continue;
        if (k == 0 || index_in(kDateChars, chars[k - 1]) <= 2) return false;
        if (u == 0 && (years > 0 || months > 0 || days > 0)) return false;
        if (u == 1 && (months > 0 || days > 0)) return false;
        if (u == 2 && (days > 0 || k + 1 != chars.size())) return false;
        (u == 0 ? years : u == 1 ? months : days)++;
    }
    if (years + months + days == 0) return false;

    std::string result;
    int value = 0;
    for (std::size_t k = 0; k < chars.size();) {
        const int u = index_in(kDateChars, chars[k]);
        if (u > 2) {
            std::size_t end = k;
            while (end < chars.size() && index_in(kDateChars, chars[end]) > 2) ++end;
            const std::string_view run = word.substr(k * 2, (end - k) * 2);
            if (!result.empty()) result += ' ';
            std::string part;
            if (end + 1 == chars.size() && chars[end] == "日") {
                if (!day_reading(run, part, months)) return false;
                result += part;
                break;  // the day's reading covers the 日
            }
            // A part that has no reading would leave its characters without one: no date.
            if (!numeral_reading(run, part, value, word.substr(end * 2))) return false;
            result += part;
            k = end;
            continue;
        }
        result += '_';
        if (u == 0) {
            result += "ねん";
        } else {
            if (value <= 12) {
                replace_end(result, "なな_", "しち_");
                result += "がつ";
            } else {
                if (!replace_end(result, "じゅう_", "じっ_")) replace_end(result, "じゅう__", "じっ__");
                result += "つき";
            }
        }
        ++k;
    }
    if (!fits(result)) return false;
    reading = std::move(result);
    return true;
}

namespace {

// Suffixes of a counted amount with their reading after the counter (十本目 め, 三日間 かん, 一人様
// さま, 三年ごと); 日夜 and 分野 are words of their own.
bool is_counter_suffix(std::string_view suffix, std::string_view reading) {
    static constexpr std::string_view kSuffixes[][2] = {
        {"目", "め"}, {"間", "かん"}, {"半", "はん"}, {"後", "ご"}, {"前", "まえ"}, {"余", "よ"},
        {"強", "きょう"}, {"弱", "じゃく"}, {"毎", "ごと"}, {"ごと", "ごと"}, {"来", "らい"}, {"様", "さま"},
    };
    for (const auto& row : kSuffixes) {
        if (suffix == row[0] && reading == row[1]) return true;
    }
    return false;
}

}  // namespace

int numeral_counter_reading(std::string_view text, std::string& reading, const DictIndex& dictionary) {
    reading.clear();
    if (starts_with(text, "〇")) return 0;
    std::size_t n = 0;
    static const CharSet numeral_run(kNumeralRun);
    while (n + 1 < text.size() && sjis_char_len(text, n) == 2 && numeral_run.has_first(text.substr(n, 2))) {
        n += 2;
    }
    if (n == 0) return 0;
    const std::string_view numeral = text.substr(0, n);
    const std::string_view counter = text.substr(n);
    const std::size_t numeral_chars = n / 2;
    std::string r;
    int value = 0;
    // A numeral without a reading (six digits, say) would leave its characters unread.
    if (!numeral_reading(numeral, r, value, counter)) return 0;

    auto finish = [&](std::string result) {
        if (result.empty() || !fits(result)) return 0;
        reading = std::move(result);
        return static_cast<int>(reading.size());
    };
    // A row whose counter characters do not each have a reading of their own is a word that only
    // looks like a numeral and a counter (三戸 さんのへ_, a place): taking it would leave the
    // counter unread, so it is no counter row.
    auto lookup = [&](std::string_view first, std::string_view rest) -> std::optional<std::string_view> {
        const auto found = dictionary.find(std::string(first) + std::string(rest));
        if (!found || !reads_every_counter_char(*found)) return std::nullopt;
        return found;
    };
    if (counter.empty()) return finish(r);
    // A counter with a suffix that no row holds whole (十本目, 三十分間, 三日間): the numeral and the
    // counter take their sound change from the counter's row, and the suffix keeps its reading in the
    // dictionary's word of counter and suffix (本目 ほん_め, 分間 ふん_かん). Read whole, the word of
    // the counter and the suffix would lose the sound change (40ほんめ, 30ふんかん).
    if (const std::size_t counter_chars = counter.size() / 2;
        counter_chars >= 2 && counter.size() % 2 == 0 && !dictionary.find(std::string(numeral.substr(n - 2)) + std::string(counter))) {
        if (const auto word = dictionary.find(std::string(counter))) {
            for (std::size_t head_chars = counter_chars - 1; head_chars >= 1; --head_chars) {
                // The word's segments after those of the head (本目 ほん_め: め after 本).
                std::size_t cut = 0;
                std::size_t segments = 0;
                while (cut < word->size() && segments < head_chars) {
                    if ((*word)[cut] == '_') ++segments;
                    cut += (*word)[cut] == '_' ? 1 : sjis_char_len(*word, cut);
                }
                const std::string_view tail = segments == head_chars ? word->substr(cut) : std::string_view();
                std::string head;
                if (is_counter_suffix(counter.substr(2 * head_chars), tail) &&
                    numeral_counter_reading(text.substr(0, n + 2 * head_chars), head, dictionary) > 0) {
                    return finish(head + "_" + std::string(tail));
                }
            }
        }
    }
    // The counter after 十 inside a longer numeral (三十分). The row 十 + counter may be a word of
    // its own (十分 じゅう_ぶん, enough): where the counter geminates after 一 (一分 いっ_ぷん) but
    // that row does not, 十 geminates as well and takes the counter part of 一's row.
    auto entry_after_ten = [&]() -> std::optional<std::string> {
        const auto ten = lookup("十", counter);
        const auto one = lookup("一", counter);
        if (one && starts_with(*one, "いっ_") && !(ten && (starts_with(*ten, "じゅっ") || starts_with(*ten, "じっ")))) {
            return "じゅっ" + std::string(one->substr(4));
        }
        if (ten) return std::string(*ten);
        return std::nullopt;
    };

    // Days: 二十日 は_つ_か, 二十一日 に_じゅう_いち_にち.
    if (numeral_chars >= 2 && starts_with(counter, "日")) {
        if (counter.size() > 2) return 0;
        if (numeral == "一〇") return finish("と_お_か");
        if (numeral == "二〇" || numeral == "二十") return finish("は_つ_か");
        append_day(r, value);
        return finish(r);
    }
    if (starts_with(counter, "月") && counter.size() > 2) return 0;

    // Digit notation ending in 〇: the counter's sound change is that of 十, 百, 千 or 万.
    if (numeral_chars >= 2 && ends_with(numeral, "〇")) {
        std::size_t zeros = 0;
        while (zeros + 1 < numeral_chars && numeral.substr(n - 2 * (zeros + 1), 2) == "〇") ++zeros;
        if (zeros == 1) {
            if (!ends_with(r, "じゅう_")) return 0;
            const std::string head = r.substr(0, r.size() - 7);
            if (starts_with(counter, "月")) return finish(head + "じっ__つき");
            const auto entry = entry_after_ten();
            if (!entry) return 0;
            const int u = first_underscore_index(*entry);
            if (u < 1) return 0;
            const auto cut = static_cast<std::size_t>(u);
            return finish(head + std::string(entry->substr(0, cut)) + "_" + std::string(entry->substr(cut)));
        }
        if (zeros == 2) {
            const auto entry = lookup("百", counter);
            if (!entry) return 0;
            std::size_t pos = std::string::npos;
            for (const std::string_view hyaku : {"ひゃく__", "びゃく__", "ぴゃく__"}) {
                if (const auto p = r.rfind(hyaku); p != std::string::npos) pos = p;
            }
            // The entry's first three kana (ひゃっ) stand for 百; they must be whole kana.
            if (pos == std::string::npos || entry->size() < 6 || entry->substr(0, 6).find('_') != std::string_view::npos ||
                sjis_char_len(*entry, 4) != 2)
                return 0;
            const std::string head = with_numeral_voicing(std::string_view(r).substr(pos), entry->substr(0, 6));
            return finish(r.substr(0, pos) + head + "__" + std::string(entry->substr(6)));
        }
        if (zeros == 3 || zeros == 4) {
            const auto entry = lookup(zeros == 3 ? "千" : "万", counter);
            if (!entry || !starts_with(*entry, zeros == 3 ? "せん" : "まん")) return 0;
            return finish(r + std::string(entry->substr(4)));
        }
    }

    if (numeral_chars >= 2 && ends_with(numeral, "十") && starts_with(counter, "月") && ends_with(r, "じゅう")) {
        return finish(r.substr(0, r.size() - 6) + "じっ_つき");
    }

    const std::size_t last = r.rfind('_');
    const bool single = numeral_chars == 1 || last == std::string::npos;
    const std::string_view last_char = numeral.substr(n - 2);
    std::optional<std::string> entry;
    if (!single && last_char == "十") {
        entry = entry_after_ten();
    } else if (const auto found = lookup(last_char, counter)) {
        entry = std::string(*found);
    }
    if (single) {
        return entry && first_underscore_index(*entry) >= 1 ? finish(std::string(*entry)) : 0;
    }
    // The counter's reading after a plain numeral ("_" and the counter's segments): from the row
    // with 五, else (五戸 is a place) from the row with 万.
    auto plain_counter_part = [&]() -> std::optional<std::string_view> {
        for (const std::string_view digit : {"五", "万"}) {
            const auto row = lookup(digit, counter);
            if (row && is_counting_row(digit, *row)) return row->substr(static_cast<std::size_t>(first_underscore_index(*row)));
        }
        return std::nullopt;
    };
    if (!entry || !is_counting_row(last_char, *entry)) {
        // No counter row for the last numeral character (一億人), or a word of the dictionary
        // stands where it would (百万人 is not 百 and 万人 ばんにん): the counter is read as after a
        // plain numeral, else the numeral has no counter here.
        const auto part = plain_counter_part();
        return part ? finish(r + std::string(*part)) : 0;
    }
    const bool native = starts_with(*entry, "ひと") || starts_with(*entry, "ふた") || starts_with(*entry, "み") ||
                        (starts_with(*entry, "とお") && numeral != "一〇");
    if (native) {
        // 一人 ひと_り, but 二十一人 is に_じゅう_いち_にん: the counter's reading after a plain
        // numeral wins over the native one.
        const auto part = plain_counter_part();
        return finish(r + std::string(part ? *part : std::string_view(*entry).substr(static_cast<std::size_t>(first_underscore_index(*entry)))));
    }
    return finish(r.substr(0, last + 1) + with_numeral_voicing(std::string_view(r).substr(last + 1), *entry));
}

bool numeral_word_reading(std::string_view text, std::string& reading, const DictIndex& dictionary) {
    // Words that begin with a numeral but are no number and always take their own reading (二十歳
    // はたち, 七五三 しち_ご_さん): the fixed rows of the numeral-word table.
    static const std::unordered_map<std::string_view, std::string_view> fixed_rows = [] {
        std::unordered_map<std::string_view, std::string_view> rows;
        for (const NumeralWord& row : numeral_words()) {
            if (row.fixed) rows.emplace(row.word, row.reading);  // the first row of a word answers
        }
        return rows;
    }();
    static const std::bitset<256> fixed_firsts = [] {
        std::bitset<256> bytes;
        for (const auto& row : fixed_rows) {
            if (!row.first.empty()) bytes.set(static_cast<unsigned char>(row.first[0]));
        }
        return bytes;
    }();
    // A text that begins no fixed row is no fixed row: most words are turned away by their first byte.
    const bool may_be_fixed = !text.empty() && fixed_firsts.test(static_cast<unsigned char>(text[0]));
    if (const auto fixed = may_be_fixed ? fixed_rows.find(text) : fixed_rows.end(); fixed != fixed_rows.end()) {
        reading = fixed->second;
        return true;
    }
    // Digits before a counter read like kanji digits (３人 さん_にん, １０本 じゅっ__ぽん); a bare
    // number is left to the digit rules.
    if (is_fullwidth_digit(text)) {
        reading.clear();
        if (all_fullwidth_digits(text)) return false;
        return numeral_counter_reading(digits_as_kanji(text), reading, dictionary) > 0;
    }
    return numeral_counter_reading(text, reading, dictionary) > 0;
}

bool digit_prefixed_word_reading(std::string_view word, std::string& reading, const DictIndex& dictionary,
                                 const DictIndex& gobi, const DictIndex& onyomi, const DictIndex& kunyomi,
                                 const DictIndex& bunmyakuizon, const DictIndex& correction, int& context_flag,
                                 int& tail_count) {
    reading.clear();
    std::size_t k = 0;
    while (k < word.size() && punctuation_class(word.substr(k)) == 5) k += sjis_char_len(word, k);
    const WordReading rest = jword_search(word.substr(k), dictionary, gobi, onyomi, kunyomi, bunmyakuizon,
                                          correction, k > 0 ? kClassFullwidthAlnum : kClassKanji, kSearchWord,
                                          false);
    if (!rest.found()) return false;
    std::string digits;
    if (k > 0) digits_to_ascii(word, digits);
    std::string result = digits + rest.reading;
    if (!fits(result)) return false;
    reading = std::move(result);
    context_flag = rest.context_flag;
    tail_count = rest.tail_count;
    return true;
}

std::string unknown_count_reading(std::string_view text, const DictIndex& dictionary) {
    const bool asked = starts_with(text, "何");
    if (!asked && !starts_with(text, "数")) return {};
    const std::string_view rest = text.substr(2);
    std::size_t numeral = 0;
    static const CharSet numeral_run(kNumeralRun);
    while (numeral + 1 < rest.size() && numeral_run.has_first(rest.substr(numeral, 2))) numeral += 2;
    const std::string_view after = rest.substr(numeral);
    std::size_t counter = table_counter_length(after);
    // The counters that a numeral reads otherwise than a plain count (三日 みっか, 三大 さんだい, 三つ)
    // make no count here, nor one in a word of the dictionary that the kana after it continue (数限り
    // ない かずかぎりない, 何通り なんとおり).
    if (counter > 0 && numeral == 0) {
        const std::string_view c = after.substr(0, counter);
        if (c == "日" || c == "大" || c == "つ" || sjis_char_class(c) != kClassKanji) counter = 0;
        for (std::size_t k = counter; counter > 0 && k < after.size() && k <= counter + 8 &&
                                      sjis_char_class(after.substr(k)) == kClassHiragana;) {
            k += sjis_char_len(after, k);
            if (dictionary.find(std::string(text.substr(0, 2 + k)))) counter = 0;
        }
    }
    if (numeral > 0) {
        // 数 stands in the place of a digit that changes no sound: 数十人 reads as 二十人
        // (に_じゅう_にん) does, with すう for に; 数万人 is not 万人 (ばんにん). 何 changes the
        // sounds after it as 三 does: 何百人 reads as 三百人 (さん_びゃく_にん), with なん for さん.
        const std::string_view head = asked ? "三" : "二";
        const std::string_view head_reading = asked ? "さん_" : "に_";
        const std::string count = std::string(head) + std::string(rest.substr(0, numeral + counter));
        std::string reading;
        int value = 0;
        if (counter == 0 || numeral_counter_reading(count, reading, dictionary) <= 0) {
            if (!numeral_reading(std::string_view(count).substr(0, 2 + numeral), reading, value, after)) return {};
        }
        if (!starts_with(reading, head_reading)) return {};
        return std::string(asked ? "なん" : "すう") + reading.substr(head_reading.size() - 1);
    }
    if (counter == 0) return {};
    // A word of the dictionary of 何 with the counter keeps its reading (何階 なん_かい).
    if (const auto word = dictionary.find(std::string(text.substr(0, 2 + counter))); asked && word && starts_with(*word, "なん_")) {
        return std::string(*word);
    }
    // The counter's reading after 三 (さん_ぼん) or after a plain numeral (ご_にん, else まん_…).
    static constexpr std::string_view kAskedHeads[] = {"三"};
    static constexpr std::string_view kPlainHeads[] = {"五", "万"};
    for (const std::string_view head : asked ? std::span<const std::string_view>(kAskedHeads)
                                             : std::span<const std::string_view>(kPlainHeads)) {
        const auto row = dictionary.find(std::string(head) + std::string(after.substr(0, counter)));
        if (!row || !is_counting_row(head, *row) || !reads_every_counter_char(*row)) continue;
        const std::string_view part = row->substr(static_cast<std::size_t>(first_underscore_index(*row)));
        if (asked && !starts_with(*row, "さん_")) return {};
        return std::string(asked ? "なん" : "すう") + std::string(part);
    }
    return {};
}

int first_underscore_index(std::string_view text) {
    const auto p = text.find('_');
    return p == std::string_view::npos ? -1 : static_cast<int>(p);
}

std::size_t table_counter_length(std::string_view text) {
    static const std::vector<std::string> counters = [] {
        std::vector<std::string> found;
        static const CharSet numeral_run(kNumeralRun);
        for (const auto& row : table_rows(k_numerals_counters_table)) {
            if (row.empty()) continue;
            std::size_t n = 0;
            while (n + 1 < row[0].size() && numeral_run.has_first(std::string_view(row[0]).substr(n, 2))) n += 2;
            if (n == 0) continue;  // a word of 何 or 数 (何通り), no numeral's counter
            const std::string counter = row[0].substr(n);
            if (!counter.empty() && std::find(found.begin(), found.end(), counter) == found.end()) found.push_back(counter);
        }
        // The longest counter first (年間 before 年).
        std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        return found;
    }();
    for (const std::string& c : counters) {
        if (starts_with(text, c)) return c.size();
    }
    return 0;
}

bool is_counter_start(std::string_view rest, std::string_view first_reading) {
    static const std::vector<std::vector<std::string>> rows = table_rows(k_numerals_counter_words_table);
    for (const auto& row : rows) {
        if (row.empty() || row[0].empty() || !rest.starts_with(row[0])) continue;
        return row.size() < 2 || any_of_texts(row[1], [&](std::string_view r) { return r == first_reading; });
    }
    return false;
}

bool take_counted_reading(std::string_view before, std::string_view text, std::string& reading) {
    static const std::vector<std::vector<std::string>> rows = table_rows(k_numerals_counted_words_table);
    // Most words begin with no word of the table: their first byte turns them away.
    static const std::bitset<257> first_bytes = [] {
        std::bitset<257> bytes;
        for (const auto& row : rows) {
            if (row.size() >= 4) bytes.set(row[0].empty() ? 256 : static_cast<unsigned char>(row[0][0]));
        }
        return bytes;
    }();
    if (!first_bytes[256] && (text.empty() || !first_bytes[static_cast<unsigned char>(text[0])])) return false;
    for (const auto& row : rows) {
        if (row.size() < 4 || !starts_with(text, row[0])) continue;
        const std::string& ordinary = row[1];
        if (!starts_with(reading, ordinary)) continue;
        if (reading.size() > ordinary.size() && reading[ordinary.size()] != '_' && reading[ordinary.size()] != ' ')
            continue;
        const std::string_view after = text.substr(row[0].size());
        const bool counted =
            any_of_texts(row[3], [&](std::string_view f) { return starts_with(after, f); }) ||
            (row.size() >= 5 && any_of_texts(row[4], [&](std::string_view p) { return before.ends_with(p); }));
        if (counted) {
            reading.replace(0, ordinary.size(), row[2]);
            return true;
        }
    }
    return false;
}

}  // namespace yomi

// Kana document: numerals written as digits where they count, and the reduction of a processed
// segment to kana (separators to blanks, rubies to their readings, a blank after formulas).
#include "annotator/app/kana_document.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "annotator/app/morpheme_kinds.h"
#include "annotator/app/ruby_markup.h"
#include "annotator/app/run_annotation.h"
#include "annotator/reading/char_classes.h"
#include "annotator/reading/dictionaries.h"
#include "annotator/reading/numeral_words.h"
#include "annotator/reading/numerals.h"
#include "annotator/reading/reading_tables.h"

namespace yomi {
namespace {

constexpr int kNumeralKind = kKindNumeral;
constexpr int kContinuation = kKindContinuation;
constexpr int kFirstProperNounKind = 2;  // 名詞,固有名詞: 人名 2, 地域 3, the others 4
constexpr int kLastProperNounKind = 4;
constexpr int kPersonNameKind = 2;     // 名詞,固有名詞,人名

// A reading of hiragana (and ー) only, at least one character.
bool is_hiragana_text(std::string_view reading) {
    if (reading.empty() || reading.size() % 2 != 0) return false;
    for (std::size_t p = 0; p < reading.size(); p += 2) {
        const int cls = sjis_char_class(reading.substr(p, 2));
        if (cls != kClassHiragana && cls != kClassProlonged) return false;
    }
    return true;
}

bool is_numeral_record(const YomiData& r) { return !r.surface.empty() && is_kanji_numeral(r.surface); }

// The digit of 〇 一 … 九, or -1.
int digit_value(std::string_view c) {
    static constexpr std::array<std::string_view, 10> kDigits = {"〇", "一", "二", "三", "四",
                                                                 "五", "六", "七", "八", "九"};
    for (int d = 0; d < 10; ++d) {
        if (c == kDigits[d]) return d;
    }
    return -1;
}

int unit_multiplier(std::string_view c) {
    if (c == "十") return 10;
    if (c == "百") return 100;
    if (c == "千") return 1000;
    return 0;
}

bool is_large_unit(std::string_view c) { return c == "万" || c == "億" || c == "兆"; }

// Readings a numeral takes in counting words beyond the numeral rules of the engine (四月 し,
// 五つ いつ, 六つ むっ, 八つ やっ, ...), and the readings of the unit numerals.
bool plausible_numeral_reading(const YomiData& r) {
    if (r.reading.empty()) return true;
    if (is_numeral_reading(r.surface, r.reading)) return true;
    struct Extra {
        std::string_view numeral;
        std::array<std::string_view, 5> readings;
    };
    static constexpr std::array<Extra, 15> kExtras = {{
        {"〇", {"ぜろ", "れい", "れー", "まる", ""}},
        {"二", {"ふつ", "ふた", "", "", ""}},
        {"三", {"み", "みっ", "さん", "", ""}},
        {"四", {"し", "よ", "よっ", "よん", ""}},
        {"五", {"いつ", "ご", "", "", ""}},
        {"六", {"む", "むっ", "ろっ", "ろく", ""}},
        {"七", {"なな", "なの", "しち", "", ""}},
        {"八", {"や", "やっ", "よう", "よー", "はっ"}},
        {"九", {"ここの", "く", "きゅう", "きゅー", ""}},
        {"十", {"とお", "とー", "じっ", "じゅっ", "じゅー"}},
        {"百", {"ひゃく", "びゃく", "ぴゃく", "ひゃっ", "ぴゃっ"}},
        {"千", {"せん", "ぜん", "", "", ""}},
        {"万", {"まん", "", "", "", ""}},
        {"億", {"おく", "", "", "", ""}},
        {"兆", {"ちょう", "ちょー", "", "", ""}},
    }};
    for (const Extra& e : kExtras) {
        if (e.numeral != r.surface) continue;
        for (std::string_view reading : e.readings) {
            if (!reading.empty() && reading == r.reading) return true;
        }
    }
    return false;
}

// The day read in kana that follows a numeral run (三日 みっか, 十日 とおか, 二十日 はつか).
bool kana_day_follows(const YomiArray& out, int n, int b) {
    return b < n && out[b].surface == "日" && out[b].reading != "にち";
}

// A reading as the kana comparisons see it: without separators, ー as the う it stands for.
std::string plain_reading(std::string_view reading) {
    std::string plain;
    for (std::size_t p = 0; p < reading.size(); p += sjis_char_len(reading, p)) {
        if (reading[p] == '_' || reading[p] == ' ') continue;
        if (reading.compare(p, 2, "ー") == 0) plain += "う";
        else plain.append(reading.substr(p, sjis_char_len(reading, p)));
    }
    return plain;
}

// The numerals of the word of row that records a to b spell still count there (第一番, 一番線,
// 一時に).
bool counts_in_place(const NumeralWord& row, const YomiArray& out, int n, int a, int b) {
    int before = a - 1;
    while (before >= 0 && out[before].surface.empty()) --before;
    if (before >= 0 && out[before].surface == "第") return true;
    if (!row.counts_before_word && row.counts_before.empty()) return false;
    int after = b;
    while (after < n && out[after].surface.empty()) ++after;
    if (after >= n) return false;
    const int cls = sjis_char_class(out[after].surface);
    if (row.counts_before_word && (cls == kClassKanji || cls == kClassKatakana)) return true;
    std::string rest;
    for (int k = after; k < n && rest.size() < 8; ++k) rest += out[k].surface;
    return any_of_texts(row.counts_before, [&](std::string_view t) { return std::string_view(rest).starts_with(t); });
}

// The rows of the numeral-word table by the first byte of their word, in the table's order.
const std::array<std::vector<const NumeralWord*>, 256>& numeral_words_by_first_byte() {
    static const auto rows = [] {
        std::array<std::vector<const NumeralWord*>, 256> by_byte;
        for (const NumeralWord& row : numeral_words()) {
            if (!row.word.empty()) by_byte[static_cast<unsigned char>(row.word[0])].push_back(&row);
        }
        return by_byte;
    }();
    return rows;
}

// The records a..b (numerals) and the counter after them spell a count of the counter table, read as
// the counter table reads it (一室 いっしつ, 一泊 いっぱく, 三曲 さんきょく): a count, also where a
// dictionary holds it as one word; a word that reads it otherwise is none (四大 しだい). rest is the
// text of the word after the numerals: with whole, the counter must be all of it (a word of MeCab's);
// else kana may follow the counter (一棟が), and kanji where the dictionary holds no word of the
// numerals with the counter and those kanji (一棟全焼, but 一軒家 いっけんや).
bool reads_as_table_count(const YomiArray& out, int n, int a, int b, std::string_view rest, bool whole) {
    const std::size_t length = table_counter_length(rest);
    if (length == 0 || (whole && length != rest.size())) return false;
    const std::string_view counter = rest.substr(0, length);
    std::string text;
    std::string reading;
    for (int k = a; k < b; ++k) {
        text += out[k].surface;
        reading += out[k].reading;
    }
    const std::string numerals = text;
    std::string spelled;
    for (int k = b; k < n && spelled.size() < counter.size(); ++k) {
        spelled += out[k].surface;
        reading += out[k].reading;
    }
    if (spelled != counter) return false;
    text += counter;
    // A word of the numeral-word table (一番, 一部) is left to its row.
    for (const NumeralWord* row : numeral_words_by_first_byte()[static_cast<unsigned char>(text[0])]) {
        if (row->word == text) return false;
    }
    std::size_t kanji_end = length;
    while (kanji_end < rest.size() && sjis_char_class(rest.substr(kanji_end)) == kClassKanji) {
        kanji_end += sjis_char_len(rest, kanji_end);
    }
    if (kanji_end > length && dictionaries().dictionary_index.find(numerals + std::string(rest.substr(0, kanji_end)))) {
        return false;
    }
    std::string count;
    return numeral_word_reading(text, count, dictionaries().dictionary_index) &&
           plain_reading(count) == plain_reading(reading);
}

// The numerals of every word of the numeral-word table that the records spell and read as the
// table does (百人一首, 九十九里, 十分 じゅうぶん) stay in kana, unless the row counts there; those
// of a row that counts (もう一度) are marked as counting. A row that begins or ends inside a longer
// numeral (一時 of 十一時, 十分 of 二十分) is no such word.
void mark_numeral_words(YomiArray& out, int n) {
    for (int a = 0; a < n; ++a) {
        if (out[a].surface.empty()) continue;
        if (a > 0 && is_numeral_record(out[a - 1]) && is_numeral_record(out[a])) continue;
        for (const NumeralWord* word_row : numeral_words_by_first_byte()[static_cast<unsigned char>(out[a].surface[0])]) {
            const NumeralWord& row = *word_row;
            const std::string_view word = row.word;
            if (!word.starts_with(out[a].surface)) continue;
            // The records' surfaces from a spell the word, compared piece by piece; the reading
            // is put together only then.
            std::size_t spelled = 0;
            bool spells = true;
            int k = a;
            for (; k < n && spelled < word.size(); ++k) {
                const std::string_view piece = out[k].surface;
                spells = spells && word.size() - spelled >= piece.size() && word.compare(spelled, piece.size(), piece) == 0;
                if (!spells) break;
                spelled += piece.size();
            }
            if (!spells || spelled != word.size()) continue;
            std::string reading;
            for (int r = a; r < k; ++r) reading += out[r].reading;
            if (plain_reading(reading) != plain_reading(row.reading)) continue;
            if (k < n && is_numeral_record(out[k]) && is_numeral_record(out[k - 1])) continue;
            const bool counted = row.counts || counts_in_place(row, out, n, a, k);
            if (counted && !row.counts) continue;
            for (int m = a; m < k; ++m) {
                if (is_numeral_record(out[m])) out[m].kind = counted ? kNumeralCounted : kNumeralInWord;
            }
        }
    }
}

// A word of four kanji of the dictionary that holds two numerals apart (一汁三菜, 一日千秋, 千載一遇,
// 四捨五入) is a set phrase whose numerals count nothing: where the matcher read it whole as the
// dictionary reads it, its numerals stay in kana, whatever MeCab cut it into.
void mark_four_kanji_phrases(YomiArray& out, int n) {
    for (int a = 0; a + 4 <= n; ++a) {
        if (a > 0 && is_numeral_record(out[a - 1])) continue;
        if (a + 4 < n && is_numeral_record(out[a + 4])) continue;
        int numerals = 0;
        bool kanji = true;
        for (int k = a; k < a + 4 && kanji; ++k) {
            kanji = sjis_char_class(out[k].surface) == kClassKanji && out[k].surface.size() == 2;
            if (is_numeral_record(out[k])) ++numerals;
        }
        if (!kanji || numerals != 2) continue;
        const bool apart = !(is_numeral_record(out[a]) && is_numeral_record(out[a + 1])) &&
                           !(is_numeral_record(out[a + 1]) && is_numeral_record(out[a + 2])) &&
                           !(is_numeral_record(out[a + 2]) && is_numeral_record(out[a + 3]));
        if (!apart) continue;
        std::string word;
        std::string reading;
        for (int k = a; k < a + 4; ++k) {
            word += out[k].surface;
            reading += out[k].reading;
        }
        const auto value = dictionaries().dictionary_index.find(word);
        if (!value || plain_reading(*value) != plain_reading(reading)) continue;
        for (int k = a; k < a + 4; ++k) {
            if (is_numeral_record(out[k])) out[k].kind = kNumeralInWord;
        }
    }
}

// The numeral at a, read natively, and the kana after it that begin with つ are a counter of the
// dictionary's (一つまみ ひと_つまみ, 一つかみ, 一つぶ), not the つ of counting (1つ, 1つずつ: つ and a
// particle): a counter of the counter table, or a word of the dictionary whose rest after つ is no
// ending.
bool counter_begins_with_tsu(const YomiArray& out, int n, int a) {
    std::string word = out[a].surface;
    std::string after_tsu;
    std::string kana;
    for (int k = a + 1; k < n && k <= a + 5 && sjis_char_class(out[k].surface) == kClassHiragana; ++k) {
        word += out[k].surface;
        kana += out[k].surface;
        if (k > a + 1) after_tsu += out[k].surface;
        if (k == a + 1) continue;
        if (table_counter_length(kana) == kana.size()) return true;
        if (dictionaries().dictionary_index.find(word) && !dictionaries().gobi_index.find(after_tsu)) return true;
    }
    return false;
}

// A single numeral read natively is part of a word (一人 ひとり, 二重 ふたえ, 一晩 ひとばん, 四隅
// よすみ, 七色 なないろ) unless it counts: before つ (1つ), and for some readings before anything but
// a kanji read by its native reading: a counter (四人 4にん, 七時 7じ), kana or a mark (五・七・五
// 5・7・5, 七まで 7まで), or for 十 read とお with no kanji after it (10).
bool native_in_word(const YomiArray& out, int n, int a, int b) {
    if (b != a + 1) return false;
    const NativeNumeralReading* row = find_native_numeral_reading(out[a].surface, out[a].reading);
    if (row == nullptr) return false;
    if (b < n && out[b].surface == "つ") return counter_begins_with_tsu(out, n, a);
    const bool kanji_after = b < n && sjis_char_class(out[b].surface) == kClassKanji;
    switch (row->counts) {
    case NativeCount::BEFORE_TSU: return true;
    case NativeCount::BEFORE_ON_COUNTER:
        return kanji_after && dictionaries().kunyomi_index.has_pair(out[b].surface, plain_reading(out[b].reading));
    case NativeCount::WITHOUT_KANJI_AFTER: return kanji_after;
    }
    return false;
}

// The numerals a..b stand on one side of 対 with numerals on the other: a score or a ratio (三対二
// 3たい2, also 一対一, which MeCab keeps as one word).
bool is_score(const YomiArray& out, int n, int a, int b) {
    const auto letter = [&](int k, int step) {
        while (k >= 0 && k < n && out[k].surface.empty()) k += step;
        return k;
    };
    const int after = letter(b, 1);
    if (after < n && out[after].surface == "対") {
        const int other = letter(after + 1, 1);
        if (other < n && is_numeral_record(out[other])) return true;
    }
    const int before = letter(a - 1, -1);
    if (before < 0 || out[before].surface != "対") return false;
    const int other = letter(before - 1, -1);
    return other >= 0 && is_numeral_record(out[other]);
}

bool run_counts_by_mecab(const YomiArray& out, int n, int a, int b, const YomiArray& mecab,
                         int mecab_count, const std::vector<int>& pair) {
    const int j = pair[a];
    if (j < 0) return false;
    // Numerals right after a person's name that MeCab knows are part of the name (虔十 けんじゅう).
    int before = a - 1;
    while (before >= 0 && out[before].surface.empty()) --before;
    if (before >= 0 && j > 0 && sjis_char_class(out[before].surface) == kClassKanji &&
        mecab[j - 1].kind == kPersonNameKind) {
        return false;
    }
    const int kind = mecab[j].kind;
    if (kind == kNumeralKind) return true;
    if (is_score(out, n, a, b)) return true;
    if (kind == kContinuation) return false;  // inside a word: 統一, 唯一, 同一
    // A numeral and 大 before a noun count the great ones of a kind (五大栄養素 5だい), also where
    // MeCab takes them for a surname (五大).
    if (kind == kPersonNameKind && b < n && out[b].surface == "大") {
        int noun = b + 1;
        while (noun < n && out[noun].surface.empty()) ++noun;
        if (noun < n && sjis_char_class(out[noun].surface) == kClassKanji) return true;
    }
    // A name that MeCab knows is read as a word (五十六 いそろく, 六本木 ろっぽんぎ, 八王子).
    if (kind >= kFirstProperNounKind && kind <= kLastProperNounKind) return false;
    // A positional numeral that opens a word is its number (五十音 50おん, 十二支 12し).
    if (b - a >= 2) {
        for (int k = a; k < b; ++k) {
            if (unit_multiplier(out[k].surface) > 0) return true;
        }
    }
    // A word that MeCab keeps whole (一つ 名詞,一般, 一月 名詞,副詞可能) counts when the rest of
    // the word after the numerals is a counter; 一緒, 一般, 一応, 三味線 do not.
    std::string rest;
    int k = j + (b - a);
    for (; k < mecab_count && mecab[k].kind == kContinuation; ++k) rest += mecab[k].surface;
    if (j + (b - a) > mecab_count) return false;
    for (int m = j + 1; m < j + (b - a) && m < mecab_count; ++m) {
        if (mecab[m].kind != kContinuation) return false;  // the word ended inside the numerals
    }
    const std::string_view first_reading = b < n ? std::string_view(out[b].reading) : "";
    return is_counter_start(rest, first_reading) || reads_as_table_count(out, n, a, b, rest, true);
}

bool run_counts_by_word(const YomiArray& out, int n, int a, int b) {
    int ws = a;
    while (ws > 0 && !out[ws - 1].surface.empty()) --ws;
    // A numeral after 第 or after a katakana word (ベスト八) opens the word as well.
    bool after_katakana = a > ws;
    for (int k = ws; k < a && after_katakana; ++k) {
        const int cls = sjis_char_class(out[k].surface);
        after_katakana = cls == kClassKatakana || cls == kClassProlonged;
    }
    const bool opens_word = a == ws || (a == ws + 1 && out[ws].surface == "第") || after_katakana;
    if (is_score(out, n, a, b)) return true;
    if (!opens_word) return false;
    if (b >= n || out[b].surface.empty()) return true;
    // A numeral before the 数 of a vague number counts (十数人 10すーにん).
    if (out[b].surface == "数" && out[b].reading.starts_with("す")) return true;
    const int cls = sjis_char_class(out[b].surface);
    if (cls == kClassHiragana || cls == kClassKatakana || cls == kClassFullwidthAlnum) return true;
    std::string rest;
    for (int k = b; k < n && !out[k].surface.empty(); ++k) rest += out[k].surface;
    return is_counter_start(rest, out[b].reading) || b - a >= 2 || reads_as_table_count(out, n, a, b, rest, false);
}

// Kanji digits written positionally with 〇 (一六〇三, 二〇二四) are a number whatever the readings
// the engine spread over them (一 せん, 六 ろっ, 〇 ぴゃく, 三 さん): the document writes the digits.
bool written_digit_by_digit(const YomiArray& out, int a, int b) {
    if (b - a < 2) return false;
    bool zero = false;
    for (int k = a; k < b; ++k) {
        const int d = digit_value(out[k].surface);
        if (d < 0) return false;
        zero = zero || d == 0;
    }
    return zero;
}

// The number a counting run of kanji numerals stands for. Groups below 万 are written as decimal
// numbers; 万, 億 and 兆 keep their readings, as braille writes large numbers (1まん2000).
std::string numeral_run_text(const YomiArray& out, int a, int b, int leading_digit) {
    bool positional = leading_digit >= 0;
    for (int k = a; k < b; ++k) {
        if (digit_value(out[k].surface) < 0) positional = true;
    }
    std::string text;
    if (!positional) {
        for (int k = a; k < b; ++k) text += static_cast<char>('0' + digit_value(out[k].surface));
        return text;
    }
    long long group = 0;
    long long pending = leading_digit;
    bool group_open = leading_digit >= 0;
    for (int k = a; k < b; ++k) {
        const std::string& c = out[k].surface;
        if (const int d = digit_value(c); d >= 0) {
            pending = pending < 0 ? d : pending * 10 + d;
            group_open = true;
        } else if (const int m = unit_multiplier(c); m > 0) {
            group += (pending < 0 ? 1 : pending) * m;
            pending = -1;
            group_open = true;
        } else if (is_large_unit(c)) {
            if (group_open) text += std::to_string(group + (pending < 0 ? 0 : pending));
            text += out[k].reading.empty() ? c : out[k].reading;
            group = 0;
            pending = -1;
            group_open = false;
        }
    }
    if (group_open) text += std::to_string(group + (pending < 0 ? 0 : pending));
    return text;
}

}  // namespace

void split_counters_from_particles(YomiArray& records, int count) {
    static constexpr std::array<std::string_view, 13> kParticles = {"は", "が", "を", "に", "の", "も", "へ",
                                                                   "で", "と", "や", "から", "まで", "より"};
    const auto starts = [&](int k) { return k >= count || records[k].extra_values[kMorphemeStartValue] == 1; };
    for (int i = 1; i < count; ++i) {
        if (!starts(i) || !is_numeral_record(records[i - 1])) continue;
        int numeral = i - 1;
        while (numeral > 0 && !starts(numeral)) --numeral;
        if (records[numeral].kind != kNumeralKind) continue;
        int end = i + 1;
        while (!starts(end)) ++end;
        std::string word;
        for (int k = i; k < end; ++k) word += records[k].surface;
        std::size_t counter = table_counter_length(word);
        if (counter == 0 && is_counter_start(word, records[i].reading)) counter = records[i].surface.size();
        if (counter == 0 || counter >= word.size()) continue;
        const std::string_view particle = std::string_view(word).substr(counter);
        if (std::find(kParticles.begin(), kParticles.end(), particle) == kParticles.end()) continue;
        int at = i;
        for (std::size_t spelled = 0; at < end && spelled < counter; ++at) spelled += records[at].surface.size();
        records[i].kind = kContinuation;
        records[i].extra_values[kMorphemeDetailsValue] = 0;
        records[at].kind = kKindParticle;
        records[at].extra_values[kMorphemeStartValue] = 1;
        records[at].extra_values[kMorphemeDetailsValue] = 0;
        for (int k = at + 1; k < end; ++k) records[k].kind = kContinuation;
        i = end - 1;
    }
}

void mark_counting_numerals(YomiArray& out, int n, const YomiArray& mecab, int mecab_count) {
    // Only numerals are marked: most texts hold none, and need no more than this look.
    bool any_numeral = false;
    for (int i = 0; i < n && !any_numeral; ++i) any_numeral = is_numeral_record(out[i]);
    if (!any_numeral) return;
    // MeCab's records pair with the output records that have a surface, in order; the pairing
    // holds only when MeCab covered every character.
    std::vector<int> pair(static_cast<std::size_t>(n), -1);
    int with_surface = 0;
    for (int i = 0; i < n; ++i) {
        if (!out[i].surface.empty()) pair[i] = with_surface++;
    }
    const bool mecab_covers = mecab_count > 0 && mecab_count == with_surface &&
                              static_cast<int>(mecab.size()) >= mecab_count;
    mark_numeral_words(out, n);
    mark_four_kanji_phrases(out, n);

    for (int a = 0; a < n;) {
        if (!is_numeral_record(out[a])) {
            ++a;
            continue;
        }
        int b = a;
        while (b < n && is_numeral_record(out[b])) ++b;

        if (out[a].kind == kNumeralCounted) {
            a = b;
            continue;
        }
        bool in_word = out[a].kind == kNumeralInWord || kana_day_follows(out, n, b) || native_in_word(out, n, a, b);
        const bool digits = written_digit_by_digit(out, a, b);
        for (int k = a; k < b && !in_word && !digits; ++k) in_word = !plausible_numeral_reading(out[k]);
        // A numeral after 第 is an ordinal, also inside a word that MeCab keeps whole (第三者 だい3しゃ).
        int before = a - 1;
        while (before >= 0 && out[before].surface.empty()) --before;
        const bool ordinal = before >= 0 && out[before].surface == "第";
        // After a count of 割 the numeral counts its tenths (三割一分 3わり 1ぶ).
        int count_before = before - 1;
        while (count_before >= 0 && out[count_before].surface.empty()) --count_before;
        const bool after_wari = before >= 0 && out[before].surface == "割" && count_before >= 0 &&
                                is_numeral_record(out[count_before]) && out[count_before].kind != kNumeralInWord;
        // After 数 and 何 the numeral is no number of its own but a place of a vague one (数十 すーじゅー,
        // 数百 すーひゃく, 何千 なんぜん); a numeral before 数 counts (十数 10すー).
        in_word = in_word || (before >= 0 && ((out[before].surface == "数" && out[before].reading.starts_with("す")) ||
                                              (out[before].surface == "何" && out[before].reading.starts_with("なん"))));
        if (after_wari) in_word = false;
        if (!in_word && !digits && !ordinal && !after_wari) {
            in_word = mecab_covers ? !run_counts_by_mecab(out, n, a, b, mecab, mecab_count, pair)
                                   : !run_counts_by_word(out, n, a, b);
        }
        if (in_word) {
            for (int k = a; k < b; ++k) out[k].kind = kNumeralInWord;
        }
        a = b;
    }
}

NumeralStep kana_numeral_step(YomiArray& out, int n, int& i, std::string& result) {
    YomiData& r = out[i];
    // Every rule below is one of a numeral or a digit.
    if (!is_kanji_numeral(r.surface) && !is_fullwidth_digit(r.surface)) return NumeralStep::HANDED_ON;

    // A numeral before a day read otherwise than にち stays in kana (三日 みっか).
    if (i + 1 < n && is_kanji_numeral(r.surface) && kana_day_follows(out, n, i + 1)) {
        return NumeralStep::HANDED_ON;
    }
    if (i + 2 < n) {
        const YomiData& r1 = out[i + 1];
        const YomiData& r2 = out[i + 2];
        if (r.surface == "二" && r.reading == "は" && (r1.surface == "十" || r1.surface == "〇") &&
            r1.reading == "つ" && r2.surface == "日" && r2.reading == "か") {
            result += "はつか";
            i += 2;
            return NumeralStep::WRITTEN;
        }
        if (r.surface == "一" && r.reading == "と" && r1.surface == "〇" && r1.reading == "お" &&
            r2.surface == "日" && r2.reading == "か") {
            result += "とおか";
            i += 2;
            return NumeralStep::WRITTEN;
        }
    }
    if (r.kind == kNumeralInWord) return NumeralStep::HANDED_ON;

    // Digits of a day read in kana are written in kana as well (２日 ふつか, １４日 じゅーよっか,
    // ４月１日 ついたち): the digits stand for no number of their own there.
    if (is_fullwidth_digit(r.surface)) {
        int b = i;
        while (b < n && is_fullwidth_digit(out[b].surface)) ++b;
        bool read = true;
        for (int k = i; k < b; ++k) read = read && is_hiragana_text(out[k].reading);
        if (read && kana_day_follows(out, n, b)) {
            for (int k = i; k < b; ++k) result += out[k].reading;
            i = b - 1;
            return NumeralStep::WRITTEN;
        }
    }

    if (is_numeral_record(r)) {
        int b = i;
        while (b < n && is_numeral_record(out[b]) && out[b].kind != kNumeralInWord) ++b;
        // Without the marks the run may still end before a day read in kana: the
        // record-by-record form then leaves the numerals to their readings.
        if (kana_day_follows(out, n, b)) return NumeralStep::HANDED_ON;
        // A full-width digit written just before (２十) multiplies the run's first unit.
        int leading = -1;
        if (i > 0 && unit_multiplier(r.surface) > 0) {
            const YomiData& p = out[i - 1];
            if (p.surface.size() == 1 && p.surface[0] >= '1' && p.surface[0] <= '9' &&
                p.reading.empty() && !result.empty() && result.back() == p.surface[0]) {
                leading = p.surface[0] - '0';
                result.pop_back();
            }
        }
        result += numeral_run_text(out, i, b, leading);
        i = b - 1;
        return NumeralStep::WRITTEN;
    }

    if (is_fullwidth_digit(r.surface) && r.surface.size() == 2) {
        r.surface = std::string(1, static_cast<char>('0' + (static_cast<unsigned char>(r.surface[1]) - 0x4F)));
        r.reading.clear();
    }
    return NumeralStep::HANDED_ON;
}

namespace {

bool starts_at(std::string_view text, std::size_t pos, std::string_view part) {
    return text.size() - pos >= part.size() && text.compare(pos, part.size(), part) == 0;
}

std::size_t next_markup(std::string_view text, std::size_t from) {
    const void* hit = from < text.size() ? std::memchr(text.data() + from, '<', text.size() - from) : nullptr;
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : std::string_view::npos;
}

// The separators of both kinds to blanks, in one walk over the markup (into out). False where a
// blank that replaced a separator might complete a separator of the ASCII kind with the text
// before it, which a walk for each kind in turn would replace as well: the caller then walks twice.
bool separators_to_blanks(std::string_view segment, std::string& out) {
    static constexpr std::string_view kSpanOpen = "<span";
    static constexpr std::string_view kSilentOpen = "<span silent=\"1\">";
    out.clear();
    std::size_t last = 0;
    for (std::size_t p = next_markup(segment, 0); p != std::string_view::npos; p = next_markup(segment, p)) {
        std::size_t length = 0;
        if (starts_at(segment, p, kSilentSeparator)) {
            out.append(segment, last, p - last);
            if (std::string_view(out).ends_with(kSpanOpen) || std::string_view(out).ends_with(kSilentOpen)) return false;
            length = kSilentSeparator.size();
        } else if (starts_at(segment, p, kSilentSeparatorAscii)) {
            out.append(segment, last, p - last);
            length = kSilentSeparatorAscii.size();
        } else {
            ++p;
            continue;
        }
        out += ' ';
        last = p + length;
        p = last;
    }
    out.append(segment, last, std::string_view::npos);
    return true;
}

// The same for one kind of separator.
void separator_to_blanks(std::string_view segment, std::string_view separator, std::string& out) {
    out.clear();
    std::size_t last = 0;
    for (std::size_t p = 0; (p = segment.find(separator, p)) != std::string_view::npos; p = last) {
        out.append(segment, last, p - last);
        out += ' ';
        last = p + separator.size();
    }
    out.append(segment, last, std::string_view::npos);
}

// Every ruby of exactly the form <ruby><rb>base</rb><rt>reading</rt></ruby> to its reading (into
// out): markup inside means its end tags belong to another, and a ruby kept as it is keeps what it
// holds. The walk ends at a ruby whose middle or end tag is missing.
void rubies_to_readings(std::string_view segment, std::string& out) {
    out.clear();
    std::size_t last = 0;  // what lies before it is in out
    std::size_t p = 0;
    while ((p = segment.find(kRubyOpen, p)) != std::string_view::npos) {
        // The first markup after the base's start and after the reading's start decide, as long
        // as they are the ruby's own tags.
        const std::size_t base = p + kRubyOpen.size();
        std::size_t c = next_markup(segment, base);
        const bool plain_base = c != std::string_view::npos && starts_at(segment, c, kRubyMiddle);
        if (!plain_base) c = segment.find(kRubyMiddle, base);
        if (c == std::string_view::npos) break;
        const std::size_t reading_start = c + kRubyMiddle.size();
        std::size_t d = next_markup(segment, reading_start);
        const bool plain_reading = d != std::string_view::npos && starts_at(segment, d, kRubyClose);
        if (!plain_reading) d = segment.find(kRubyClose, reading_start);
        if (d == std::string_view::npos) break;
        if (!plain_base || !plain_reading) {
            p = reading_start;
            continue;
        }
        out.append(segment, last, p - last);
        out.append(segment, reading_start, d - reading_start);
        last = d + kRubyClose.size();
        p = last;
    }
    out.append(segment, last, std::string_view::npos);
}

}  // namespace

void write_decimal_points(std::string& run) {
    static constexpr std::string_view kDot = "・";
    if (run.find(kDot) == std::string::npos && run.find("〇") == std::string::npos) return;
    std::vector<std::string_view> chars;
    for (std::size_t p = 0; p < run.size(); p += sjis_char_len(run, p)) chars.push_back(std::string_view(run).substr(p, sjis_char_len(run, p)));
    const auto at = [&](std::size_t k) { return k < chars.size() ? chars[k] : std::string_view(); };
    const auto numeral = [](std::string_view c) { return c.size() == 2 && is_kanji_numeral(c); };
    const auto digit = [](std::string_view c) { return c.size() == 2 && digit_value(c) >= 0; };
    static const std::vector<std::string> units = [] {
        std::vector<std::string> found;
        for (auto& row : table_rows(k_numerals_decimal_units_table)) {
            if (!row.empty() && !row[0].empty()) found.push_back(std::move(row[0]));
        }
        return found;
    }();
    std::vector<bool> point(chars.size(), false);
    std::vector<bool> zero(chars.size(), false);
    for (std::size_t k = 1; k + 1 < chars.size(); ++k) {
        // A 〇 before a decimal point the text writes is the digit 0 (〇．三), which no segment of
        // the run reads as a number: the point stands between segments.
        if (at(k) == "．" && at(k - 1) == "〇" && digit(at(k + 1)) && (k < 2 || !numeral(at(k - 2)))) {
            zero[k - 1] = true;
        }
        if (at(k) != kDot) continue;
        std::size_t left = k;
        while (left > 0 && (digit(at(left - 1)) || unit_multiplier(at(left - 1)) > 0)) --left;
        std::size_t right = k + 1;
        while (right < chars.size() && digit(at(right))) ++right;
        if (left == k || right == k + 1) continue;
        const bool large = is_large_unit(at(right));
        const std::size_t end = large ? right + 1 : right;
        if (left >= 2 && at(left - 1) == kDot && numeral(at(left - 2))) continue;   // a chain
        if (at(end) == kDot && numeral(at(end + 1))) continue;
        if ((left > 0 && at(left - 1) == "第") || numeral(at(end))) continue;
        std::string after;
        for (std::size_t c = end; c < chars.size() && c < end + 8; ++c) after += at(c);
        const bool unit = std::any_of(units.begin(), units.end(), [&](const std::string& u) { return after.starts_with(u); });
        // Two digits or more written place by place after the dot, with no kanji after them, are
        // a fraction's digits (三・一四として 3.14); before a kanji they name a date (五・一五事件).
        const bool places = right - (k + 1) >= 2 && sjis_char_class(at(end)) != kClassKanji;
        point[k] = (k - left == 1 && at(left) == "〇") || large || unit || places;
        zero[left] = point[k] && at(left) == "〇";
    }
    if (std::find(point.begin(), point.end(), true) == point.end() && std::find(zero.begin(), zero.end(), true) == zero.end()) {
        return;
    }
    std::string out;
    out.reserve(run.size());
    for (std::size_t k = 0; k < chars.size(); ++k) out += point[k] ? std::string_view(".") : zero[k] ? std::string_view("0") : chars[k];
    run.swap(out);
}

void make_hiragana_line(std::string& segment) {
    // Each step writes a new line from the old one in a single pass: a replacement in place would
    // move the rest of a long paragraph at every ruby and separator. The buffers stay from line to
    // line.
    static thread_local std::string out;
    if (!separators_to_blanks(segment, out)) {
        separator_to_blanks(segment, kSilentSeparator, out);
        segment.swap(out);
        separator_to_blanks(segment, kSilentSeparatorAscii, out);
    }
    segment.swap(out);

    rubies_to_readings(segment, out);
    segment.swap(out);

    static constexpr std::string_view kMblockEnd = "</mblock>";
    if (segment.find(kMblockEnd) == std::string::npos) return;
    out.clear();
    std::size_t last = 0;
    std::size_t p = 0;
    while ((p = segment.find(kMblockEnd, p)) != std::string::npos) {
        p += kMblockEnd.size();
        if (p < segment.size() && segment[p] != ' ') {
            out.append(segment, last, p - last);
            out += ' ';
            last = p;
        }
    }
    out.append(segment, last, std::string::npos);
    segment.swap(out);
}

}  // namespace yomi

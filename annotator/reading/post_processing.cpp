// Post-processing rules over one run's records: neighbour-dependent readings and word spaces, the
// final marking of fixed readings, and the run's log.
#include "annotator/reading/post_processing.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cstdint>
#include <iterator>
#include <initializer_list>
#include <string>
#include <vector>

#include "annotator/reading/char_classes.h"
#include "annotator/reading/dictionaries.h"
#include "annotator/reading/numeral_words.h"
#include "annotator/reading/numerals.h"
#include "annotator/reading/reading_tables.h"
#include "annotator/reading/record_walk.h"
#include "platform/files.h"

// Texts compared with literals by their size first, without measuring the literal each time.
using namespace std::string_view_literals;

namespace yomi {
namespace {

bool is_one_of(std::string_view s, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

bool is_boundary(const YomiData& d) { return d.surface.empty() && d.reading == " "sv; }

bool is_kanji(std::string_view s) { return sjis_char_class(s) == kClassKanji; }

bool is_correction(const YomiData& d) { return d.origin == ReadingOrigin::CORRECTION; }

// A reading that a rule settled from the neighbours.
void settle(YomiData& d, std::string reading) {
    d.reading = std::move(reading);
    d.origin = ReadingOrigin::RULE;
}

// s is exactly one of the two-byte characters of set (every record is tested).
bool is_char_of(std::string_view s, const CharSet& set) { return s.size() == 2 && set.has_first(s); }

// Numerals after which a word space is dropped, so that the counter or unit joins the number.
bool is_numeral(std::string_view s) {
    static const CharSet kNumerals("０１２３４５６７８９〇一二三四五六七八九十百千万億兆");
    return is_char_of(s, kNumerals);
}

bool is_letter(std::string_view s) {
    const int cls = sjis_char_class(s);
    return cls == kClassKanji || cls == kClassHiragana || cls == kClassKatakana || cls == kClassProlonged;
}

// Counters whose first kana turns to the p-sound after 〇, １, ３ and ６ (いっぽん, ろっぷん).
bool is_p_counter(std::string_view s) {
    static const CharSet kPCounters("派杯敗泊拍箱発分片辺遍篇歩本");
    return is_char_of(s, kPCounters);
}

struct SoundChange {
    std::string_view from, to;
};
constexpr SoundChange kPSound[] = {{"は", "ぱ"}, {"ふ", "ぷ"}, {"へ", "ぺ"}, {"ほ", "ぽ"}};
// After ３ these two counters are voiced, not p-sounded: さんぼん, さんばい.
constexpr SoundChange kVoicedAfterThree[] = {{"ほ", "ぼ"}, {"は", "ば"}};

void change_first_kana(const YomiData& previous, YomiData& counter) {
    const std::string_view first = std::string_view(counter.reading).substr(0, 2);
    if (previous.surface == "３"sv && (counter.surface == "本"sv || counter.surface == "杯"sv)) {
        for (const auto& change : kVoicedAfterThree) {
            if (first == change.from) counter.reading.replace(0, 2, change.to);
        }
        return;
    }
    for (const auto& change : kPSound) {
        if (first == change.from) {
            counter.reading.replace(0, 2, change.to);
            return;
        }
    }
}

void change_counter_sound(const YomiData& previous, YomiData& counter) {
    if (counter.reading.size() < 2) return;
    const std::string before = counter.reading;
    change_first_kana(previous, counter);
    if (counter.reading != before) counter.origin = ReadingOrigin::RULE;
}

// The full-width number before index i ends in one or two zeros after another digit (１０, ２００):
// read じゅっ or ひゃっ, so the counter after it takes the p-sound too (１０本 じゅっぽん). After
// three zeros it does not (１０００本 せんぼん).
bool ends_tens_or_hundreds(RecordWalk& R, std::size_t i) {
    std::size_t zeros = 0;
    while (zeros < i && R[i - 1 - zeros].surface == "０"sv) ++zeros;
    return zeros >= 1 && zeros <= 2 && zeros < i && is_fullwidth_digit(R[i - 1 - zeros].surface);
}

// The fixed words of the numeral-word table take their own reading over the numeral rules (二十歳
// はたち), with word spaces where the reading has blanks (百人一首 ひゃくにん いっしゅ).
void read_fixed_numeral_words(YomiArray& records) {
    // The first bytes of the fixed words: a record that begins none of them begins no fixed word, and
    // a run whose records begin none is left as it is.
    static const std::bitset<256> firsts = [] {
        std::bitset<256> bytes;
        for (const NumeralWord& row : numeral_words()) {
            if (row.fixed && !row.word.empty()) bytes.set(static_cast<unsigned char>(row.word[0]));
        }
        return bytes;
    }();
    const auto may_begin = [](const YomiData& r) {
        return !r.surface.empty() && firsts.test(static_cast<unsigned char>(r.surface[0]));
    };
    if (std::none_of(records.begin(), records.end(), may_begin)) return;
    YomiArray result;
    // The records before the first fixed word stay where they are; the run is built anew from there.
    bool rebuilding = false;
    for (std::size_t a = 0; a < records.size();) {
        bool matched = false;
        for (const NumeralWord& row : may_begin(records[a]) ? numeral_words() : std::span<const NumeralWord>()) {
            if (!row.fixed || records[a].surface.empty() || !std::string_view(row.word).starts_with(records[a].surface)) {
                continue;
            }
            std::vector<std::size_t> chars;  // the word's records, word spaces left out
            std::string surfaces;
            std::size_t k = a;
            for (; k < records.size() && surfaces.size() < row.word.size(); ++k) {
                if (is_boundary(records[k])) continue;
                surfaces += records[k].surface;
                chars.push_back(k);
            }
            if (surfaces != row.word) continue;
            bool corrected = false;
            for (std::size_t c : chars) corrected = corrected || is_correction(records[c]);
            if (corrected) continue;
            if (!rebuilding) {
                result.reserve(records.size() + 4);
                for (std::size_t b = 0; b < a; ++b) result.push_back(std::move(records[b]));
                rebuilding = true;
            }
            // One reading segment per character; a blank before a segment starts a new word.
            std::size_t p = 0;
            for (std::size_t c = 0; c < chars.size(); ++c) {
                bool new_word = false;
                if (c > 0 && p < row.reading.size()) {
                    new_word = row.reading[p] == ' ';
                    ++p;
                }
                const std::size_t end = std::min(row.reading.find_first_of("_ ", p), row.reading.size());
                if (new_word) result.push_back(boundary_record());
                YomiData d = records[chars[c]];
                settle(d, std::string(row.reading.substr(p, end - p)));
                d.reading_source = 1;
                result.push_back(std::move(d));
                p = end;
            }
            a = k;
            matched = true;
            break;
        }
        if (matched) continue;
        if (rebuilding) result.push_back(std::move(records[a]));
        ++a;
    }
    if (rebuilding) records = std::move(result);
}

// The kanji X before 々 at i and the kanji Y after it (a word space between allowed) read as in the
// word XY when the dictionary knows XY as two readings but neither X々 nor X々Y (去々年 read as 去年
// きょ_ねん: きょきょねん; 先々週 and 度々 the dictionary knows whole).
void repeat_as_in_word(RecordWalk& R, std::size_t i, const DictIndex& dictionary) {
    std::size_t j = i + 1;
    if (j < R.count() && is_boundary(R[j])) ++j;
    if (j >= R.count() || !is_kanji(R[j].surface) || R[j].surface == "々"sv || is_correction(R[j])) return;
    const std::string x = R[i - 1].surface;
    if (dictionary.find(x + "々") || dictionary.find(x + "々" + R[j].surface)) return;
    const auto word = dictionary.find(x + R[j].surface);
    if (!word) return;
    const std::size_t cut = word->find('_');
    if (cut == std::string_view::npos || cut == 0 || word->find_first_of("_ ", cut + 1) != std::string_view::npos ||
        cut + 1 == word->size()) {
        return;
    }
    const std::string first(word->substr(0, cut));
    settle(R[i - 1], first);
    settle(R[i], first);
    settle(R[j], std::string(word->substr(cut + 1)));
    if (j == i + 2) R.erase(i + 1);
}

// The record after i, word spaces skipped, or count.
std::size_t next_letter(RecordWalk& R, std::size_t i) {
    std::size_t j = i + 1;
    while (j < R.count() && is_boundary(R[j])) ++j;
    return j;
}

// 分 after a numeral or 何 that follows 割 is the tenth of a 割 (二割五分 にわりごぶ, 三割二分五厘, 何割
// 何分 なんわりなんぶ), not minutes.
bool tenth_of_wari(RecordWalk& R, std::size_t i) {
    const auto counts = [](std::string_view s) { return is_numeral(s) || s == "何"sv; };
    std::size_t k = i;
    while (k > 0 && is_boundary(R[k - 1])) --k;
    if (k == 0 || !counts(R[k - 1].surface)) return false;
    while (k > 0 && counts(R[k - 1].surface)) --k;
    while (k > 0 && is_boundary(R[k - 1])) --k;
    return k > 0 && R[k - 1].surface == "割"sv;
}

// 何と with 何 set beside something else (何と何を, 何と比べて, 何と一緒に) is なにと; every other 何と
// is the exclamation or the quoted word (何と美しい, 何と言う), なんと, which MeCab cannot tell apart.
// j is the record of と.
bool nani_beside(RecordWalk& R, std::size_t j) {
    const std::size_t k = next_letter(R, j);
    std::string after;
    for (std::size_t m = k; m < R.count() && m < k + 3 && !is_boundary(R[m]); ++m) after += R[m].surface;
    static constexpr std::string_view kBeside[] = {"何", "なに", "比", "くら", "一緒", "いっしょ", "同", "おな",
                                                   "違", "ちが", "戦", "たたか", "似", "交換", "混"};
    return std::any_of(std::begin(kBeside), std::end(kBeside), [&](std::string_view w) { return after.starts_with(w); });
}

// The reading of the word of 何 and the kanji after it (records i and j) where it counts before the
// text after it, as the counted-words table tells (何分かかる, 何分後 なん_ぷん), whatever MeCab made of
// it (the adverb 何分 なにぶん); else empty.
std::string counted_nan(RecordWalk& R, std::size_t i, std::size_t j, const DictIndex* dictionary) {
    if (dictionary == nullptr || j >= R.count() || !is_kanji(R[j].surface)) return {};
    const auto word = dictionary->find("何" + R[j].surface);
    if (!word) return {};
    std::string text;
    for (std::size_t k = i; k < R.count() && text.size() < 16; ++k) text += R[k].surface;
    std::string before;
    for (std::size_t k = i; k > 0 && before.size() < 8; --k) before.insert(0, R[k - 1].surface);
    std::string reading(*word);
    if (!take_counted_reading(before, text, reading) || !reading.starts_with("なん_")) return {};
    return reading;
}

// 何 before a counter reads なん (何名 なんめい, 何回, 何人), as in the words of 何 with the counter
// that the dictionary holds (何名 なん_めい) or as a numeral would count with it (三名); so does 何
// before a numeral, でも, だ, です, の and the と of nani_beside (なんでも, なんだ, なんの, なんと).
bool reads_nan(RecordWalk& R, std::size_t i, const DictIndex* dictionary) {
    const std::size_t j = next_letter(R, i);
    if (j >= R.count()) return false;
    const std::string& next = R[j].surface;
    if (is_kanji(next)) {
        if (is_numeral(next)) return true;  // a vague number (何百, 何万)
        if (next == "分"sv && tenth_of_wari(R, j)) return true;  // 何割何分
        if (dictionary == nullptr) return false;
        // The dictionary's word of 何 with the kanji decides (何名 なんめい, 何者 なにもの); else 何
        // counts where a numeral would (三名).
        if (const auto word = dictionary->find("何" + next)) return word->starts_with("なん_");
        const auto counted = dictionary->find("三" + next);
        return counted && counted->starts_with("さん_");
    }
    std::string kana;
    for (std::size_t k = j; k < R.count() && k < j + 2 && sjis_char_class(R[k].surface) == kClassHiragana; ++k) {
        kana += R[k].surface;
    }
    if (kana.starts_with("と")) return !nani_beside(R, j);
    return kana == "でも"sv || kana.starts_with("だ") || kana.starts_with("の") || kana == "です"sv;
}

// 一日 after a month (今月の一日, 毎月一日) is its first day, ついたち.
bool first_of_month(RecordWalk& R, std::size_t i) {
    const std::size_t j = next_letter(R, i);
    if (j >= R.count() || R[j].surface != "日"sv || R[i].reading != "いち"sv || R[j].reading != "にち"sv) return false;
    const std::size_t after = next_letter(R, j);
    if (after < R.count() && is_kanji(R[after].surface)) return false;  // 一日中, 一日分
    std::size_t k = i;
    while (k > 0 && is_boundary(R[k - 1])) --k;
    if (k > 0 && R[k - 1].surface == "の"sv) {
        --k;
        while (k > 0 && is_boundary(R[k - 1])) --k;
    }
    return k > 0 && R[k - 1].surface == "月"sv;
}

// 小 that opens a word before a noun written in hiragana is the native prefix こ (小ぎつね, 小ぶり,
// 小ばか); 小さい and 小さな keep their reading.
bool native_small_prefix(RecordWalk& R, std::size_t i) {
    if (R[i].reading != "しょう"sv || (i > 0 && is_kanji(R[i - 1].surface))) return false;
    const std::size_t j = next_letter(R, i);
    // Before a particle 小 is a word of its own (大は小を兼ねる しょう).
    return j < R.count() && sjis_char_class(R[j].surface) == kClassHiragana && R[j].surface != "さ"sv &&
           !cannot_begin_word(R[j].surface) &&
           !is_one_of(R[j].surface, {"を", "が", "は", "に", "で", "と", "の", "も", "へ", "や", "か"});
}

// A row of the context table: the word, its kanji's readings, and the texts before or after it
// that decide them.
struct ContextReading {
    std::string word;
    std::vector<std::string> readings;
    std::string before;
    std::string after;
};

const std::vector<ContextReading>& context_readings() {
    static const std::vector<ContextReading> rows = [] {
        std::vector<ContextReading> out;
        for (auto& f : table_rows(k_context_readings_table)) {
            if (f.size() < 4) continue;
            ContextReading row{f[0], {}, f[2] == "-"sv ? "" : f[2], f[3] == "-"sv ? "" : f[3]};
            for (std::size_t p = 0; p <= f[1].size();) {
                const std::size_t end = std::min(f[1].find('_', p), f[1].size());
                row.readings.push_back(f[1].substr(p, end - p));
                p = end + 1;
            }
            out.push_back(std::move(row));
        }
        return out;
    }();
    return rows;
}

// The text begins as the pattern of a context row's text after the word: "#" stands for a number
// (one or more numerals: が#個 is が二個, が３個); anything else stands for itself.
bool begins_as(std::string_view text, std::string_view pattern) {
    while (!pattern.empty()) {
        if (pattern.front() == '#') {
            std::size_t numerals = 0;
            while (numerals < text.size() && is_numeral(text.substr(numerals, 2))) numerals += 2;
            if (numerals == 0) return false;
            text.remove_prefix(numerals);
            pattern.remove_prefix(1);
            continue;
        }
        const std::size_t len = sjis_char_len(pattern, 0);
        if (!text.starts_with(pattern.substr(0, len))) return false;
        text.remove_prefix(len);
        pattern.remove_prefix(len);
    }
    return true;
}

// The word of a context row that starts at record i reads as the row says where the text beside it
// decides (角を曲がる かど, 雨が降り ふり, 腹が空いた すいた, 少し間がある ま).
void read_in_context(RecordWalk& R, std::size_t i) {
    // The first characters of the rows' words: most kanji begin none of them.
    static const CharSet firsts = [] {
        std::string list;
        for (const ContextReading& row : context_readings()) {
            if (row.word.size() >= 2) list += row.word.substr(0, 2);
        }
        return CharSet(list);
    }();
    if (R[i].surface.size() == 2 && !firsts.has_first(R[i].surface)) return;
    for (const ContextReading& row : context_readings()) {
        if (!std::string_view(row.word).starts_with(R[i].surface)) continue;
        std::vector<std::size_t> chars;
        std::string surfaces;
        std::size_t k = i;
        for (; k < R.count() && surfaces.size() < row.word.size(); ++k) {
            if (R[k].surface.empty() || is_correction(R[k])) break;
            surfaces += R[k].surface;
            chars.push_back(k);
        }
        if (surfaces != row.word) continue;
        // A word inside a longer compound (角度, 間隔, 直角) is no word of its own here; only a text
        // after it that the row names may follow it in kanji (今場所).
        if (i > 0 && is_kanji(R[i - 1].surface)) continue;
        const bool kanji_after = k < R.count() && is_kanji(R[k].surface);
        // The text of the clause before the word (back to a comma or a full stop) and a little of
        // the text after it.
        std::string before;
        for (std::size_t b = i; b > 0 && before.size() < 40; --b) {
            const std::string& c = R[b - 1].surface;
            if (c == "、"sv || c == "。"sv || c == "，"sv || c == "．"sv) break;
            if (!c.empty()) before.insert(0, c);
        }
        std::string after;
        for (std::size_t a = k; a < R.count() && after.size() < 16; ++a) after += R[a].surface;
        // A subject or object with its particle (雨が, 絵を) may stand anywhere before in the clause
        // (雨が激しく降り, 戸ががらりと開いて); any other text stands right before the word.
        const auto argument = [](std::string_view t) {
            return t.ends_with("が") || t.ends_with("を") || t.ends_with("は") || t.ends_with("も");
        };
        const bool decided =
            (!kanji_after && any_of_texts(row.before,
                                          [&](std::string_view t) {
                                              const std::string_view text(before);
                                              return text.ends_with(t) ||
                                                     (argument(t) && text.find(t) != std::string_view::npos);
                                          })) ||
            any_of_texts(row.after, [&](std::string_view t) { return begins_as(after, t); });
        if (!decided) continue;
        std::size_t segment = 0;
        for (std::size_t c : chars) {
            if (!is_kanji(R[c].surface) || segment >= row.readings.size()) continue;
            settle(R[c], row.readings[segment++]);
        }
        return;
    }
}

bool is_numeral_before(RecordWalk& R, std::size_t i) {
    std::size_t k = i;
    while (k > 0 && is_boundary(R[k - 1])) --k;
    return k > 0 && is_numeral(R[k - 1].surface);
}

// 分 between two numerals joined by の is a fraction: 四分の一 よんぶんのいち, not minutes.
bool is_fraction(RecordWalk& R, std::size_t i) {
    if (!is_numeral_before(R, i)) return false;
    const std::size_t j = next_letter(R, i);
    if (j >= R.count() || R[j].surface != "の"sv) return false;
    const std::size_t k = next_letter(R, j);
    return k < R.count() && is_numeral(R[k].surface);
}


// 御 before a verb's stem read by its native reading, with okurigana, is お (御歩き おあるき,
// 御読み); before a Sino-Japanese word it stays ご.
bool honorific_o(RecordWalk& R, std::size_t i, const DictIndex* kunyomi) {
    if (kunyomi == nullptr || R[i].reading != "ご"sv) return false;
    const std::size_t j = next_letter(R, i);
    if (j + 1 >= R.count() || !is_kanji(R[j].surface) || sjis_char_class(R[j + 1].surface) != kClassHiragana) {
        return false;
    }
    return kunyomi->has_pair(R[j].surface, R[j].reading);
}

// 行き after a noun is the destination ゆき (東京行きの電車, 成り行き, 先行き).
bool destination_yuki(RecordWalk& R, std::size_t i) {
    // The matcher may have read 行 as a suffix of the noun before it (館|行 ぎょう): with the
    // okurigana き it is the verb's stem, unless the two kanji are a word (銀行 + きのう).
    if (i == 0 || i + 1 >= R.count() || R[i + 1].surface != "き"sv) return false;
    if (R[i].reading != "い"sv && dictionaries().dictionary_index.find(R[i - 1].surface + R[i].surface)) return false;
    const int before = sjis_char_class(R[i - 1].surface);
    if (before != kClassKanji && before != kClassKatakana && before != kClassProlonged) return false;
    const std::size_t after = i + 2;
    return after >= R.count() || R[after].surface.empty() || is_one_of(R[after].surface, {"の", "は", "が", "を", "に", "で", "も", "、", "。"});
}

// The particle of a topic at record j after 方: は, も, には, にも.
bool addressed_topic(RecordWalk& R, std::size_t j) {
    const std::string_view p = R[j].surface;
    if (p == "は"sv || p == "も"sv) return true;
    return p == "に"sv && j + 1 < R.count() && (R[j + 1].surface == "は"sv || R[j + 1].surface == "も"sv);
}

// text ends in the plain form of a verb (来る, ある), the honorific past (来場された, 来られた) or ない
// after a verb's stem (すぐれない, 来ない, でない); not in an adjective (大きい, 少ない).
bool ends_in_verb_form(std::string_view text) {
    if (text.size() < 2) return false;
    const std::string_view last = text.substr(text.size() - 2);
    if (is_one_of(last, {"る", "う", "く", "す", "つ", "ぬ", "ぶ", "む", "ぐ"})) return true;
    if (last == "た"sv) return text.ends_with("された") || text.ends_with("られた");
    if (!text.ends_with("ない") || text.size() < 6) return false;
    // The stem before ない: a verb's ends in an a-, i-, e- or o-row kana (ら, れ, し, こ); 少ない and
    // 危ない end in a u-row one, 情けない in け.
    static const CharSet stems("あかさたなはまやらわがざだばぱいきしちにひみりぎじびえせてねへめれげぜでべぺおこそとのほもよろごぞどぼ");
    return stems.has_first(text.substr(text.size() - 6, 2));
}

// 分 read as the stem of 分かる before から after a counter or a span of time is the share of it
// (翌月分から よくげつぶんから, 三日分から), not the verb: a verb follows no counter.
bool share_of_count(RecordWalk& R, std::size_t i) {
    if (i + 2 >= R.count() || R[i + 1].surface != "か"sv || R[i + 2].surface != "ら"sv) return false;
    std::size_t k = i;
    while (k > 0 && is_boundary(R[k - 1])) --k;
    return k > 0 && is_kanji(R[k - 1].surface) && is_counter_start(R[k - 1].surface, R[k - 1].reading);
}

// The reading of 行 in 行って or 行った (record i) where the words before it tell the verb, or empty:
// a deadline or a manner (前日までに, 速やかに, 定期的に) is done, 行う おこな, where MeCab reads 行う
// only after を.
std::string_view going_or_doing(RecordWalk& R, std::size_t i) {
    std::string before;
    for (std::size_t k = i; k > 0 && before.size() < 12; --k) before.insert(0, R[k - 1].surface);
    static constexpr std::string_view kDone[] = {"までに", "的に", "速やかに", "直ちに", "適切に", "確実に",
                                                 "慎重に", "適正に", "円滑に", "迅速に", "随時"};
    const auto ends = [&](std::string_view w) { return std::string_view(before).ends_with(w); };
    if (std::any_of(std::begin(kDone), std::end(kDone), ends)) return "おこな";
    return {};
}

// Record i stands between two kanji, word spaces skipped: 等 there is the suffix とう of a compound
// (控除等申告書, 理事等会議), not the など of a list before a particle (書類等を).
bool inside_compound(RecordWalk& R, std::size_t i) {
    std::size_t k = i;
    while (k > 0 && is_boundary(R[k - 1])) --k;
    const std::size_t j = next_letter(R, i);
    return k > 0 && is_kanji(R[k - 1].surface) && j < R.count() && is_kanji(R[j].surface);
}

// 方 is a person, かた, after an honorific form of a verb (希望される方, お持ちの方, ご利用の方), a
// state with 中 (妊娠中の方), a state a verb is in (装着している方) or a limit of a count (十八歳未満
// の方, 六十五歳以上の方): notices and instructions address their readers so. Before が the same
// texts compare (している方がいい ほう).
bool honorific_person(RecordWalk& R, std::size_t i) {
    if (R[i].reading != "ほう"sv || (i > 0 && is_kanji(R[i - 1].surface))) return false;
    const std::size_t j = next_letter(R, i);
    if (j < R.count() && is_kanji(R[j].surface)) return false;
    std::string before;
    std::size_t word_start = i;  // where the text before the の begins, at a word space
    for (std::size_t b = i; b > 0 && before.size() < 20; --b) {
        if (R[b - 1].surface.empty()) {
            if (before.size() > 2) break;
            continue;
        }
        before.insert(0, R[b - 1].surface);
        word_start = b - 1;
    }
    const std::string_view text(before);
    // Before が, れる and られる may be a potential form compared (食べられる方がいい ほう).
    const bool compared = j < R.count() && R[j].surface == "が"sv;
    if (!compared && (text.ends_with("される") || text.ends_with("られる"))) return true;
    if (text.ends_with("中の")) return true;
    std::string wide;  // the text before, across word spaces
    for (std::size_t b = i; b > 0 && wide.size() < 8; --b) wide.insert(0, R[b - 1].surface);
    const auto state_of_verb = [&](std::string_view after_te) {
        return wide.ends_with(std::string("て") + std::string(after_te)) ||
               wide.ends_with(std::string("で") + std::string(after_te));
    };
    if (!compared && (state_of_verb("いる") || state_of_verb("いない") || wide.ends_with("未満の") ||
                      wide.ends_with("以上の") || wide.ends_with("以下の"))) {
        return true;
    }
    // A clause of a verb before 方 and a topic (来る方は, 心当たりのある方は, 会員でない方も, 来場された
    // 方には) addresses readers as well; an adjective's (大きい方は) and a plain past (負けた方は) compare.
    if (!compared && j < R.count() && addressed_topic(R, j) && ends_in_verb_form(wide)) return true;
    if (!text.ends_with("の") || word_start >= i) return false;
    const std::string_view first = R[word_start].surface;
    return !compared && (first == "お"sv || first == "ご"sv || first == "御"sv) && text.size() >= 6 &&
           is_kanji(text.substr(2, 2));
}

// The voiced reading of the word at i as the second part of a compound after a one-kanji noun read
// by its native reading (丸|印 まるじるし, 米作り こめづくり), or empty. j receives the noun's index.
std::string voiced_second_part(RecordWalk& R, std::size_t i, const DictIndex* kunyomi, std::size_t& j) {
    static const std::vector<std::vector<std::string>> rows = table_rows(k_voiced_second_parts_table);
    // The words of the rows: most kanji begin none, and need no look at their neighbours.
    static const CharSet words = [] {
        std::string list;
        for (const auto& row : rows) {
            if (row.size() >= 3 && row[0].size() == 2) list += row[0];
        }
        return CharSet(list);
    }();
    if (kunyomi == nullptr || i == 0 || R[i].surface.size() != 2 || !words.has_first(R[i].surface)) return {};
    j = i - 1;
    if (is_boundary(R[j])) {
        if (j == 0) return {};
        --j;
    }
    if (!is_kanji(R[j].surface) || is_numeral(R[j].surface) || is_correction(R[j]) ||
        (j > 0 && is_kanji(R[j - 1].surface)) || (i + 1 < R.count() && is_kanji(R[i + 1].surface)) ||
        !kunyomi->has_pair(R[j].surface, R[j].reading)) {
        return {};
    }
    for (const auto& row : rows) {
        if (row.size() >= 3 && row[0] == R[i].surface && row[1] == R[i].reading) return row[2];
    }
    return {};
}

// The voiced reading of the first kanji of the word of two kanji at i as the last part of a compound
// after a noun of two kanji or more (酒造|会社 がい, 練習|試合 じ), or empty.
std::string voiced_compound_end(RecordWalk& R, std::size_t i) {
    static const std::vector<std::vector<std::string>> rows = table_rows(k_voiced_compound_ends_table);
    // The first kanji of the rows' words: most kanji begin none.
    static const CharSet firsts = [] {
        std::string list;
        for (const auto& row : rows) {
            if (row.size() >= 3 && row[0].size() >= 2) list += row[0].substr(0, 2);
        }
        return CharSet(list);
    }();
    if (i < 2 || i + 1 >= R.count() || !firsts.has_first(R[i].surface) || !is_kanji(R[i + 1].surface)) return {};
    std::size_t j = i - 1;
    if (is_boundary(R[j])) --j;
    if (j < 1 || !is_kanji(R[j].surface) || !is_kanji(R[j - 1].surface) || is_numeral(R[j].surface) ||
        is_correction(R[j])) {
        return {};
    }
    const std::string word = R[i].surface + R[i + 1].surface;
    for (const auto& row : rows) {
        if (row.size() < 3 || row[0] != word || R[i].reading + R[i + 1].reading != row[1]) continue;
        if (!std::string_view(row[2]).ends_with(R[i + 1].reading)) return {};
        return row[2].substr(0, row[2].size() - R[i + 1].reading.size());
    }
    return {};
}

void append_log(std::string_view text, const YomiArray& records, std::string_view log_path) {
    // Appended piece by piece into one text that keeps its room from run to run: a run's log is
    // written for every run.
    static thread_local std::string log;
    log.assign("\nAfter PostProccessing\nx="sv);
    log.append(text);
    log += '\n';
    for (const auto& r : records) {
        log.append("sumi=\""sv).append(r.surface).append("\"\twaka=\""sv).append(r.reading).append("\"\tflag="sv);
        if (r.reading_source >= 0 && r.reading_source <= 9) {
            log += static_cast<char>('0' + r.reading_source);
        } else {
            log += std::to_string(r.reading_source);
        }
        log += '\n';
    }
    try {
        platform::appendFile(std::string(log_path), log);
    } catch (const platform::FileError&) {
        // A log that cannot be written is left out; the reading itself is not affected.
    }
}

// ---- The rules of the main loop, tried in this order on the record at i. ----

// The place of the main loop: the walk, the current record's index and the run's count (which the
// rules keep up to date when they remove a record), and the class of the record that closed the
// previous step.
struct PostStep {
    RecordWalk& R;
    std::size_t i;
    std::size_t count;
    int& remembered_class;
    const DictIndex* dictionary;  // the main dictionary, when given
    const DictIndex* kunyomi;     // with the main dictionary only
};

// What a rule leaves of the step: the next rule, or the end of the step without its closing (the
// rule moved the walk on itself, or left it at a record to be looked at again).
enum class StepEnd { GO_ON, ENDED };
using PostRule = StepEnd (*)(PostStep&);

// 前 and 後 after a unit of time are suffixes of the time word: 三年前 さんねんまえ, 五分後 ごふんご,
// written without a space.
StepEnd time_suffix(PostStep& s) {
    RecordWalk& R = s.R;
    const std::size_t i = s.i;
    if (i < 2 || (R[i].surface != "前"sv && R[i].surface != "後"sv) || is_correction(R[i]) ||
        !(i + 1 == s.count || !is_kanji(R[i + 1].surface))) {
        return StepEnd::GO_ON;
    }
    const std::size_t j = R[i - 1].surface.empty() ? i - 2 : i - 1;
    if (j > 0 && (is_one_of(R[j].surface, {"年", "月", "日", "分", "秒"}) ||
                  (j > 1 && R[j - 1].surface == "時"sv && R[j].surface == "間"sv))) {
        settle(R[i], R[i].surface == "前"sv ? "まえ" : "ご");
        R[i].reading_source = 1;
        if (j + 1 < i && is_boundary(R[i - 1])) {
            R.erase(i - 1);
            --s.i;
            --s.count;
        }
    }
    return StepEnd::GO_ON;
}

// The repetition mark joins the kanji before it and, unread, repeats its reading. An empty reading
// is no unread mark: the kanji before it carries the reading of a whole word (代々木公園
// よよぎこうえん).
StepEnd repetition_mark(PostStep& s) {
    RecordWalk& R = s.R;
    if (s.i == 0 || R[s.i].surface != "々"sv || sjis_char_class(R[s.i].reading) == kClassHiragana ||
        R[s.i].reading.empty() || is_correction(R[s.i])) {
        return StepEnd::GO_ON;
    }
    if (is_boundary(R[s.i - 1])) {
        R.erase(s.i - 1);
        --s.i;
        --s.count;
    }
    if (s.i > 0 && is_kanji(R[s.i - 1].surface) && !is_correction(R[s.i - 1])) {
        settle(R[s.i], R[s.i - 1].reading);
        R[s.i - 1].origin = ReadingOrigin::RULE;
        if (s.dictionary != nullptr) {
            repeat_as_in_word(R, s.i, *s.dictionary);
            s.count = R.count();
        }
    }
    return StepEnd::GO_ON;
}

// A decimal point before a kanji digit read as a digit keeps a space after it.
StepEnd space_after_decimal_point(PostStep& s) {
    RecordWalk& R = s.R;
    const std::size_t i = s.i;
    if (i + 1 < s.count && i > 0 && (R[i].surface == "．"sv || R[i].surface == "."sv) && R[i].reading == "."sv &&
        is_kanji(R[i + 1].surface) && R[i + 1].reading.size() == 1 && R[i + 1].reading[0] >= '0' &&
        R[i + 1].reading[0] <= '9') {
        R.advance();
        R.insert_current(boundary_record());
        R.advance();
        s.remembered_class = kClassOther;
        return StepEnd::ENDED;
    }
    return StepEnd::GO_ON;
}

// A word space before a prolonged-sound mark or a small kana tears a word apart.
StepEnd no_space_inside_word(PostStep& s) {
    RecordWalk& R = s.R;
    const std::size_t i = s.i;
    if (i + 1 < s.count && i > 0 && is_boundary(R[i]) && cannot_begin_word(R[i + 1].surface) &&
        is_letter(R[i - 1].surface)) {
        R.erase(i);
        return StepEnd::ENDED;
    }
    return StepEnd::GO_ON;
}

// A lone hiragana (a particle) joins the word before it.
StepEnd lone_hiragana(PostStep& s) {
    RecordWalk& R = s.R;
    const std::size_t i = s.i;
    if (i + 1 < s.count && is_boundary(R[i]) && sjis_char_class(R[i + 1].surface) == kClassHiragana &&
        R[i + 1].surface != "し"sv &&
        (i + 2 == s.count || is_boundary(R[i + 2]) || is_one_of(R[i + 2].surface, {"。", "．", "、", "，"}))) {
        R.erase(i);
        return StepEnd::ENDED;
    }
    return StepEnd::GO_ON;
}

// A suffix kanji after one of the words its row of the suffix-after table names takes the row's
// reading (今日中 きょうじゅう, 体中 からだじゅう), whatever the matcher or MeCab made of it: the
// kanji of the word before, across one word space, are the word or end with a word of two kanji or
// more (全世界中, not 鎖国中). A word of the dictionary that ends in the suffix keeps its reading
// (夜中 よなか).
void read_suffix_after_word(RecordWalk& R, std::size_t i, const DictIndex* dictionary) {
    static const std::vector<std::vector<std::string>> rows = table_rows(k_suffix_after_words_table);
    const std::vector<std::string>* row = nullptr;
    for (const auto& r : rows) {
        if (r.size() >= 3 && r[0] == R[i].surface) row = &r;
    }
    if (row == nullptr || i == 0 || (i + 1 < R.count() && is_kanji(R[i + 1].surface))) return;
    std::size_t b = is_boundary(R[i - 1]) ? i - 1 : i;
    std::string before;
    while (b > 0 && is_kanji(R[b - 1].surface) && before.size() < 16) before.insert(0, R[--b].surface);
    if (before.empty() || R[i].reading == (*row)[1]) return;
    std::size_t start = std::string::npos;  // where the word named begins in before
    const auto names = [&](std::string_view w) {
        if (before != w && (w.size() < 4 || !std::string_view(before).ends_with(w))) return false;
        start = before.size() - w.size();
        return true;
    };
    if (!any_of_texts((*row)[2], names)) return;
    // A word of the dictionary over the named word and the suffix (夜中) keeps its own reading; one
    // inside the named word (日中 of 今日中) does not count.
    for (std::size_t k = 0; dictionary != nullptr && k <= start; k += 2) {
        if (dictionary->find(before.substr(k) + R[i].surface)) return;
    }
    {
        settle(R[i], (*row)[1]);
        if (is_boundary(R[i - 1])) R.erase(i - 1);
    }
}

// A kanji read from its neighbours: in context (read_in_context), 度 after a numeral ど, 分 of a
// fraction ぶん, 分 after a count of 割 ぶ, the honorific 御 お, 行き of a destination ゆき, 方 of a
// person かた, the voiced last part of a compound after a noun of two kanji (酒造会社 がいしゃ) and
// the voiced second part of a compound after a native noun of one kanji (丸印 まるじるし).
StepEnd kanji_from_neighbours(PostStep& s) {
    RecordWalk& R = s.R;
    if (!is_kanji(R[s.i].surface) || is_correction(R[s.i])) return StepEnd::GO_ON;
    read_in_context(R, s.i);
    read_suffix_after_word(R, s.i, s.dictionary);
    s.i = R.index();
    s.count = R.count();
    const std::size_t i = s.i;
    if (R[i].surface == "度"sv && R[i].reading == "たび"sv && is_numeral_before(R, i)) settle(R[i], "ど");
    if (R[i].surface == "分"sv && R[i].reading != "ぶん"sv && is_fraction(R, i)) settle(R[i], "ぶん");
    if (R[i].surface == "分"sv && R[i].reading != "ぶ"sv && tenth_of_wari(R, i)) settle(R[i], "ぶ");
    if (R[i].surface == "御"sv && honorific_o(R, i, s.kunyomi)) settle(R[i], "お");
    if (R[i].surface == "行"sv && destination_yuki(R, i)) settle(R[i], "ゆ");
    if (R[i].surface == "方"sv && honorific_person(R, i)) settle(R[i], "かた");
    if (R[i].surface == "等"sv && R[i].reading == "など"sv && inside_compound(R, i)) settle(R[i], "とう");
    if (R[i].surface == "行"sv && i + 1 < s.count && R[i + 1].surface == "っ"sv) {
        if (const std::string_view verb = going_or_doing(R, i); !verb.empty() && R[i].reading != verb) settle(R[i], std::string(verb));
    }
    if (R[i].surface == "分"sv && R[i].reading == "わ"sv && share_of_count(R, i)) {
        settle(R[i], "ぶん");
        if (i > 0 && is_boundary(R[i - 1])) {
            R.erase(i - 1);
            --s.i;
            s.count = R.count();
        }
        return StepEnd::GO_ON;
    }
    if (const std::string voiced = voiced_compound_end(R, i); !voiced.empty()) settle(R[i], voiced);
    std::size_t noun = 0;
    if (const std::string voiced = voiced_second_part(R, i, s.kunyomi, noun); !voiced.empty()) {
        settle(R[i], voiced);
        if (noun + 1 < i) {
            R.erase(noun + 1);
            --s.i;
            s.count = R.count();
        }
    }
    return StepEnd::GO_ON;
}

// 何 read なん (reads_nan), the native prefix 小 こ joined to its word, and 一日 of a month ついたち.
StepEnd nan_ko_tsuitachi(PostStep& s) {
    RecordWalk& R = s.R;
    const std::size_t i = s.i;
    if (R[i].surface == "何"sv && !is_correction(R[i])) {
        const std::size_t j = next_letter(R, i);
        if (const std::string counted = counted_nan(R, i, j, s.dictionary); !counted.empty() && !is_correction(R[j])) {
            settle(R[i], counted.substr(0, counted.find('_')));
            settle(R[j], counted.substr(counted.find('_') + 1));
        } else if (reads_nan(R, i, s.dictionary)) {
            settle(R[i], "なん");
        } else if (j < R.count() && R[j].surface == "と"sv && nani_beside(R, j)) {
            settle(R[i], "なに");
        }
    }
    if (R[i].surface == "小"sv && !is_correction(R[i]) && native_small_prefix(R, i)) {
        settle(R[i], "こ");
        if (i + 1 < s.count && is_boundary(R[i + 1])) {
            R.erase(i + 1);
            --s.count;
        }
    }
    if (R[i].surface == "一"sv && !is_correction(R[i]) && first_of_month(R, i)) {
        settle(R[i], "つい");
        settle(R[next_letter(R, i)], "たち");
    }
    return StepEnd::GO_ON;
}

// A count of an unknown number (何 read なん, 数 after no word of kanji but a numeral or 約) reads as
// unknown_count_reading says: 何本 なんぼん, 数人 すうにん, 数十人 すうじゅうにん (not the suffix じん),
// 数百円 すうひゃくえん (not かず), and no word space stands inside it.
StepEnd unknown_count(PostStep& s) {
    RecordWalk& R = s.R;
    const std::size_t i = s.i;
    const bool asked = R[i].surface == "何"sv && R[i].reading == "なん"sv;
    if ((!asked && R[i].surface != "数"sv) || is_correction(R[i]) || s.dictionary == nullptr) return StepEnd::GO_ON;
    if (!asked && i > 0) {
        std::size_t k = i;
        while (k > 0 && is_boundary(R[k - 1])) --k;
        if (k > 0 && is_kanji(R[k - 1].surface) && !is_numeral(R[k - 1].surface) && R[k - 1].surface != "約"sv) {
            return StepEnd::GO_ON;
        }
    }
    std::vector<std::size_t> chars{i};
    std::string text = R[i].surface;
    for (std::size_t k = i + 1; k < s.count && chars.size() < 8; ++k) {
        if (is_boundary(R[k])) {
            if (chars.size() > 1 || k + 1 >= s.count || is_boundary(R[k + 1])) break;  // a space only after the head
            continue;
        }
        if (R[k].surface.empty()) break;
        chars.push_back(k);
        text += R[k].surface;
    }
    const std::string reading = unknown_count_reading(text, *s.dictionary);
    if (reading.empty()) return StepEnd::GO_ON;
    std::vector<std::string> segments;
    for (std::size_t p = 0;;) {
        const std::size_t end = std::min(reading.find('_', p), reading.size());
        segments.emplace_back(reading.substr(p, end - p));
        if (end == reading.size()) break;
        p = end + 1;
    }
    if (segments.size() > chars.size()) return StepEnd::GO_ON;
    for (std::size_t c = 0; c < segments.size(); ++c) {
        if (is_correction(R[chars[c]])) return StepEnd::GO_ON;
    }
    for (std::size_t c = 0; c < segments.size(); ++c) {
        if (R[chars[c]].reading != segments[c]) settle(R[chars[c]], segments[c]);
    }
    if (chars.size() > 1 && chars[1] == i + 2) {
        R.erase(i + 1);
        s.count = R.count();
    }
    return StepEnd::GO_ON;
}

// No space after a numeral: the counter or unit after it joins the number, also after the 数 of a
// number (十数世帯, 二十数年) where a kanji follows.
StepEnd no_space_after_numeral(PostStep& s) {
    RecordWalk& R = s.R;
    const std::size_t i = s.i;
    if (i + 1 < s.count && is_boundary(R[i + 1]) &&
        (is_numeral(R[i].surface) || (i >= 1 && R[i - 1].reading == "♯"sv && R[i].reading == "M"sv) ||
         (R[i].surface == "数"sv && i >= 1 && is_numeral(R[i - 1].surface) && i + 2 < s.count &&
          is_kanji(R[i + 2].surface)))) {
        R.erase(i + 1);
        --s.count;
    }
    return StepEnd::GO_ON;
}

// A counter after 〇, １, ３, ６ or a number ending in tens or hundreds changes its first kana
// (いっぽん, さんぼん, じゅっぽん).
StepEnd counter_sound(PostStep& s) {
    RecordWalk& R = s.R;
    const std::size_t i = s.i;
    if (i > 0 && is_p_counter(R[i].surface) && !is_correction(R[i]) &&
        (is_one_of(R[i - 1].surface, {"〇", "１", "３", "６"}) || ends_tens_or_hundreds(R, i))) {
        change_counter_sound(R[i - 1], R[i]);
    }
    return StepEnd::GO_ON;
}

// A number that names a place or rank after a katakana word joins it (ベスト8, トップ3): digits that
// no counter follows, or kanji numerals that a particle, punctuation or the end follows. A number
// with its counter stays apart (メダル 4こ, クジラ 2とう), and so does a word that begins with a
// kanji numeral (メニュー 一覧).
StepEnd number_after_katakana(PostStep& s) {
    RecordWalk& R = s.R;
    const std::size_t i = s.i;
    if (i == 0 || i + 1 >= s.count || !is_boundary(R[i]) || !is_numeral(R[i + 1].surface)) return StepEnd::GO_ON;
    const int before = sjis_char_class(R[i - 1].surface);
    if (before != kClassKatakana && before != kClassProlonged) return StepEnd::GO_ON;
    std::size_t j = i + 1;
    bool digits = true;
    for (; j < s.count && (is_numeral(R[j].surface) || R[j].surface == "数"sv); ++j) {
        digits = digits && (sjis_char_class(R[j].surface) == kClassFullwidthAlnum || R[j].surface == "数"sv);
    }
    if (j < s.count && !is_boundary(R[j])) {
        std::string rest;
        for (std::size_t k = j; k < s.count && k < j + 4 && !is_boundary(R[k]); ++k) rest += R[k].surface;
        if (table_counter_length(rest) > 0 || is_counter_start(rest, R[j].reading)) return StepEnd::GO_ON;
        const int after = sjis_char_class(R[j].surface);
        const bool closes = after == kClassHiragana || is_one_of(R[j].surface, {"。", "、", "，", "．", "！", "？", "」", "）"});
        if (!closes && !(digits && after == kClassKanji)) return StepEnd::GO_ON;
    }
    R.erase(i);
    return StepEnd::ENDED;
}

// 畑 after a katakana word of two or more characters: one word, read ばたけ.
StepEnd hatake_after_katakana(PostStep& s) {
    RecordWalk& R = s.R;
    const std::size_t i = s.i;
    if (i + 4 >= s.count || sjis_char_class(R[i].surface) != kClassKatakana) return StepEnd::GO_ON;
    std::size_t j = i + 1;
    while (j < s.count && (sjis_char_class(R[j].surface) == kClassKatakana || R[j].surface == "ー"sv)) ++j;
    if (j - i >= 2 && j + 1 < s.count && is_boundary(R[j]) && R[j + 1].surface == "畑"sv &&
        R[j + 1].reading == "はたけ"sv && !is_correction(R[j + 1])) {
        while (R.index() < j) R.advance();
        R.erase(j);
        settle(R[j], "ばたけ");
        R.advance();
        s.remembered_class = kClassKanji;
        return StepEnd::ENDED;
    }
    return StepEnd::GO_ON;
}

// １人 and ２人 read ひとり and ふたり, unless the digit ends a longer number.
StepEnd hitori_futari(PostStep& s) {
    RecordWalk& R = s.R;
    const std::size_t i = s.i;
    if (i + 1 < s.count && s.remembered_class != kClassFullwidthAlnum && (R[i].surface == "１"sv || R[i].surface == "２"sv) &&
        R[i + 1].surface == "人"sv && R[i + 1].reading == "にん"sv && !is_correction(R[i + 1])) {
        settle(R[i], R[i].surface == "１"sv ? "ひと" : "ふた");
        settle(R[i + 1], "り");
        R[i].reading_source = 1;
        R[i + 1].reading_source = 1;
        if (i + 3 < s.count && is_boundary(R[i + 2]) && R[i + 3].surface == "分"sv) R.erase(i + 2);
    }
    return StepEnd::GO_ON;
}

constexpr PostRule kPostRules[] = {
    time_suffix,           repetition_mark,        space_after_decimal_point, no_space_inside_word,
    lone_hiragana,         kanji_from_neighbours,  nan_ko_tsuitachi,          unknown_count,
    no_space_after_numeral, counter_sound,         hatake_after_katakana,     hitori_futari,
    number_after_katakana,
};
static_assert(std::size(kPostRules) <= 16);

// The rules of kPostRules (bit r for rule r) that may change anything at a record with this
// surface: each rule first asks for one of a few characters or classes at the record it looks at,
// and a rule whose record is none of them goes on to the next one at once. A step's record keeps
// its surface through the step's rules, so they are picked once.
std::uint16_t rules_for_surface(std::string_view s) {
    const auto bit = [](int rule, bool on) { return static_cast<std::uint16_t>(on ? 1u << rule : 0u); };
    const int cls = sjis_char_class(s);
    return bit(0, s == "前"sv || s == "後"sv) | bit(1, s == "々"sv) | bit(2, s == "．"sv || s == "."sv) |
           bit(3, s.empty()) | bit(4, s.empty()) | bit(5, cls == kClassKanji) |
           bit(6, s == "何"sv || s == "小"sv || s == "一"sv) | bit(7, s == "何"sv || s == "数"sv) |
           bit(8, is_numeral(s) || s == "数"sv) | bit(9, is_p_counter(s)) | bit(10, cls == kClassKatakana) |
           bit(11, s == "１"sv || s == "２"sv) | bit(12, s.empty());
}

std::uint16_t rules_for(const YomiData& record) {
    std::uint16_t rules = 0;
    if (record.surface.size() == 2) {
        // By the character's code, worked out the first time it is met.
        static thread_local std::vector<std::uint16_t> by_code(0x10000, 0xFFFF);
        const std::size_t code = (static_cast<std::size_t>(static_cast<unsigned char>(record.surface[0])) << 8) |
                                 static_cast<unsigned char>(record.surface[1]);
        if (by_code[code] == 0xFFFF) by_code[code] = rules_for_surface(record.surface);
        rules = by_code[code];
    } else {
        rules = rules_for_surface(record.surface);
    }
    // The M of a formula after ♯ counts as a numeral.
    if (record.reading == "M"sv) rules |= 1u << 8;
    return rules;
}

// The closing of a step: the class of the record is remembered, a reading of one byte or ♯ is
// fixed, and the walk moves on.
void close_step(PostStep& s) {
    RecordWalk& R = s.R;
    s.remembered_class = sjis_char_class(R[s.i].surface);
    if (R[s.i].reading.size() <= 1 || R[s.i].reading == "♯"sv) R[s.i].reading_source = 1;
    R.advance();
}

// Every record with hiragana and no reading reads as itself; trailing word boundaries and blanks go,
// but a character of the text never does, not even one whose reading is empty because its
// neighbour carries the reading of both (今日 きょう_).
void prepare_records(YomiArray& records) {
    for (auto& r : records) {
        if (r.reading.empty() && sjis_char_class(r.surface) == kClassHiragana) r.reading = r.surface;
    }
    while (!records.empty() && is_blank_record(records, records.size() - 1) &&
           (records.back().surface.empty() || records.back().surface == " "sv)) {
        records.pop_back();
    }
}

// The rules at the run's end: no space before a sentence-final なぁ or ねぇ; a final し after two
// kanji is the verb する, a word of its own.
void close_run(YomiArray& records) {
    std::size_t count = records.size();
    if (count >= 4 && is_boundary(records[count - 3]) &&
        ((records[count - 2].surface == "な"sv && records[count - 1].surface == "ぁ"sv) ||
         (records[count - 2].surface == "ね"sv && records[count - 1].surface == "ぇ"sv))) {
        records.erase(records.end() - 3);
        count = records.size();
    }
    if (count >= 3 && records[count - 1].surface == "し"sv && is_kanji(records[count - 2].surface) &&
        is_kanji(records[count - 3].surface)) {
        records.push_back(records[count - 1]);
        records.back().reading_source = 1;
        records[count - 1].surface.clear();
        records[count - 1].reading = " ";
    }
}

}  // namespace

void post_processing(std::string_view text, YomiArray& records, std::string_view log_path,
                     const DictIndex* dictionary) {
    prepare_records(records);
    read_fixed_numeral_words(records);
    const DictIndex* kunyomi = dictionary != nullptr ? &dictionaries().kunyomi_index : nullptr;
    RecordWalk R(records);
    int remembered_class = kClassOther;
    while (!R.at_end()) {
        PostStep step{R, R.index(), R.count(), remembered_class, dictionary, kunyomi};
        bool ended = false;
        for (unsigned rules = rules_for(R[step.i]); rules != 0 && !ended; rules &= rules - 1) {
            ended = kPostRules[std::countr_zero(rules)](step) == StepEnd::ENDED;
        }
        if (!ended) close_step(step);
    }
    records = R.finish();
    close_run(records);
    if (!log_path.empty()) append_log(text, records, log_path);
}

}  // namespace yomi

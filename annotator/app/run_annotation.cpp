// Run annotation: a run is cut into segments of kanji, kana and digits; each segment takes its block
// of MeCab's results, is read by the matcher, has its particle and long-vowel readings adjusted and
// is written back as ruby, silent separators and plain text (kana text in the kana mode).
#include "annotator/app/run_annotation.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "annotator/app/aitalk_driver.h"
#include "annotator/app/annotation_run.h"
#include "annotator/app/kana_document.h"
#include "annotator/app/mecab_driver.h"
#include "annotator/app/morpheme_kinds.h"
#include "annotator/app/ruby_markup.h"
#include "annotator/app/text_helpers.h"
#include "annotator/app/word_collection.h"
#include "annotator/reading/char_classes.h"
#include "annotator/reading/dictionaries.h"
#include "annotator/reading/kana_alignment.h"
#include "annotator/reading/matching_entry.h"
#include "annotator/reading/numerals.h"
namespace yomi {
namespace {

constexpr int kParticleKind = kKindParticle;
constexpr int kConjunctionKind = 18;
constexpr int kInterjectionKind = 20;
constexpr std::string_view kNumMark = "ＮＵＭ";

// Kana after which a う lengthens the vowel (u and o rows, with their small forms).
bool lengthens_u(std::string_view kana) {
    static constexpr std::string_view kRows = "うくぐすずつづぬふぶぷむゆるぅゅおこごそぞとどのほぼぽもよろょ";
    if (kana.size() != 2) return false;
    for (std::size_t p = 0; p + 1 < kRows.size(); p += 2) {
        if (kRows.substr(p, 2) == kana) return true;
    }
    return false;
}

bool is_hiragana_char(std::string_view text) { return sjis_char_class(text) == kClassHiragana; }

// Morpheme kinds of MeCab's verbs: independent, サ変, dependent (てもらう) and suffix verbs.
bool is_verb_kind(int k) { return k == kKindVerb || k == kKindSuruVerb || k == kKindDependentVerb || k == 24; }

// Kanji whose one reading is made of two words, the second beginning with う: that う begins a
// word and lengthens nothing (湖 みず|うみ), as in the words written with two kanji (子牛 こ_うし).
struct TwoPartReading {
    std::string_view kanji;
    std::string_view first;
    std::string_view second;
};
constexpr TwoPartReading kTwoPartReadings[] = {
    {"湖", "みず", "うみ"},
    {"犢", "こ", "うし"},
    {"鯢", "さんしょう", "うお"},
};

// The byte offset in r's reading where its second word begins, or npos.
std::size_t second_part_start(const YomiData& r) {
    for (const TwoPartReading& t : kTwoPartReadings) {
        if (r.surface == t.kanji && r.reading.size() == t.first.size() + t.second.size() &&
            r.reading.starts_with(t.first) && r.reading.ends_with(t.second)) {
            return t.first.size();
        }
    }
    return std::string::npos;
}

// う is a reading of the kanji itself (売 う, 雨 う), so that a reading of its own begins there.
bool reads_u_itself(std::string_view kanji) {
    const auto& d = dictionaries();
    return d.kunyomi_index.has_pair(kanji, "う") || d.onyomi_index.has_pair(kanji, "う") ||
           d.unit_table_index.has_pair(kanji, "う");
}


int kana_count(std::string_view reading) {
    int count = 0;
    for (std::size_t p = 0; p + 1 < reading.size(); p += 2) {
        const int c = sjis_char_class(reading.substr(p, 2));
        if (c == kClassHiragana || c == kClassKatakana || c == kClassProlonged) ++count;
    }
    return count;
}

// Characters that may open a segment, and that a segment goes on over.
bool starts_segment(std::string_view run, std::size_t pos) {
    const std::string_view c = run.substr(pos, 2);
    const int cls = sjis_char_class(c);
    return cls == kClassKanji || cls == kClassHiragana || cls == kClassKatakana ||
           is_fullwidth_digit(c) || run.substr(pos, kNumMark.size()) == kNumMark;
}

std::size_t segment_end(std::string_view run, std::size_t pos) {
    while (pos < run.size()) {
        if (run.substr(pos, kNumMark.size()) == kNumMark) {
            pos += kNumMark.size();
            continue;
        }
        if (sjis_char_len(run, pos) != 2) break;
        const std::string_view c = run.substr(pos, 2);
        const int cls = sjis_char_class(c);
        if (cls != kClassKanji && cls != kClassHiragana && cls != kClassKatakana &&
            cls != kClassProlonged && !is_fullwidth_digit(c)) {
            break;
        }
        pos += 2;
    }
    return pos;
}

bool is_independent_kind(int k);
bool is_amount_prefix(std::string_view text);
// Kanji that prefix a word written in Latin letters (新NISA, 旧URL, 全OS).
constexpr std::string_view kLatinPrefixKanji = "新旧全各超反非元現副準総真脱";

bool one_of(std::string_view c, std::initializer_list<std::string_view> set) {
    for (std::string_view s : set) {
        if (c == s) return true;
    }
    return false;
}

// No word break after a segment that punctuation, a closing bracket or a separator follows.
bool no_break_before(std::string_view run, std::size_t e) {
    if (run.substr(e, kSilentSeparator.size()) == kSilentSeparator ||
        run.substr(e, kSilentSeparatorAscii.size()) == kSilentSeparatorAscii) {
        return true;
    }
    if (sjis_char_len(run, e) == 1) {
        return std::string_view(" )}],.:;!?'").find(run[e]) != std::string_view::npos;
    }
    return one_of(run.substr(e, 2), {"　", "」", "）", "］", "】", "』", "〉", "〕", "》", "、", "。",
                                     "，", "．", "’", "”", "：", "；", "！", "？"});
}

// Signs written right after the number they measure (32％, 25℃, 5㎏).
bool is_unit_sign(std::string_view c) {
    static constexpr std::string_view kUnits[] = {"％", "‰", "℃", "°", "′", "″", "Å", "㎜", "㎝", "㎞", "㎎", "㎏",
                                                  "㏄", "㎡", "㍉", "㌔", "㌢", "㍍", "㌘", "㌧", "㌃", "㌶", "㍑",
                                                  "㍗", "㌍", "㌦", "㌣", "㌫", "㍊", "㌻"};
    return std::find(std::begin(kUnits), std::end(kUnits), c) != std::end(kUnits);
}

// No word break before a unit sign or a letter after a number, nor before the opening parenthesis
// of a note on the word before it (31日（当日消印有効）).
bool attached_after(bool after_digit, std::string_view run, std::size_t e) {
    const std::string_view at = run.substr(e, sjis_char_len(run, e));
    // A number and the letters after it spell one word (5ｋｇ, 10km), as two letters or digits do.
    return at == "（" || (after_digit && (is_unit_sign(at) || char_class_with_ascii(at) == 6));
}

std::string ruby(std::string_view base, std::string_view reading) { return ruby_markup(base, reading); }

// The full-width digit that a kanji digit was read as (三 read ３).
bool numeral_read_as_its_digit(const YomiData& r) {
    static constexpr std::array<std::string_view, 10> kKanji = {"〇", "一", "二", "三", "四",
                                                                "五", "六", "七", "八", "九"};
    for (std::size_t d = 0; d < kKanji.size(); ++d) {
        if (r.surface == kKanji[d]) {
            const char digit[3] = {static_cast<char>(0x82), static_cast<char>(0x4F + d), '\0'};
            return r.reading == digit;
        }
    }
    return false;
}

// A kanji whose reading the long-vowel rule turned into ー (昨日 きの・ー) keeps its ruby too, so
// that no kanji is left without its reading.
bool needs_ruby(const YomiData& r) {
    if (ruby_char_class(r.surface) == kClassKanji && r.reading.size() >= 2 &&
        (is_hiragana_char(r.reading) || sjis_char_class(r.reading) == kClassProlonged)) {
        return true;
    }
    if ((r.surface == "１" && r.reading == "ひと") || (r.surface == "２" && r.reading == "ふた")) return true;
    return numeral_read_as_its_digit(r);
}

bool joins_ruby_group(const YomiData& r) {
    if (r.surface.empty() || ruby_char_class(r.surface) != kClassKanji || r.reading.size() <= 1) return false;
    const int cls = sjis_char_class(r.reading);
    return cls == kClassHiragana || cls == kClassProlonged;
}

// A kanji without a reading of its own: a further kanji of a word whose reading its first kanji
// holds whole (日 of 明日 あした).
bool silent_kanji(const YomiData& r) {
    return !r.surface.empty() && ruby_char_class(r.surface) == kClassKanji && r.reading.empty();
}

std::string ruby_reading(std::string reading, AnnotationMode mode) {
    if (mode != AnnotationMode::HIRAGANA) replace_prolonged_mark(reading);
    return reading;
}

// The records of the prefix ２３ that the matcher reads before a segment after digits or a formula.
void put_prefix_records(YomiArray& records) {
    YomiData two;
    two.surface = "２";
    two.reading = "に";
    two.kind = 7;
    two.extra_values[kMorphemeStartValue] = 1;
    YomiData three;
    three.surface = "３";
    three.reading = "さん";
    three.kind = 25;
    records.insert(records.begin(), {two, three});
}

// MeCab's records for the segment: the next block of the document's results. The block belongs to
// the bare segment; when the matcher reads it with the prefix ２３, two records for the prefix are
// put in front so that every record still pairs with its character. Where the block gives no
// records for the matcher, words receives MeCab's words of it (parse_mecab_words) when it spells
// the segment.
int take_mecab_records(AnnotationRun& state, std::string_view segment, bool prefixed, YomiArray& mecab,
                       YomiArray& words) {
    mecab.clear();
    words.clear();
    if (!state.mecab.is_open()) return 0;
    state.mecab.set_word_shares(state.mode == AnnotationMode::RUBY);
    int count = 0;
    if (!parse_mecab_results(state.mecab, segment, mecab, count, &words) || count == 0) {
        ++state.runs_without_mecab;
        mecab.clear();
        if (prefixed && !words.empty()) put_prefix_records(words);
        return 0;
    }
    mecab.resize(static_cast<std::size_t>(count));
    if (prefixed) put_prefix_records(mecab);
    return static_cast<int>(mecab.size());
}

}  // namespace

bool annotate_run(std::string& run, std::string_view previous, std::string_view next, int t,
                  bool word_flag, AnnotationMode mode, AnnotationRun& state, std::string* phrases) {
    std::string prev(previous);
    bool annotated = false;
    PrecedingContextScan preceding;  // the run changes only from the segment being read on
    std::size_t pos = 0;
    std::size_t unit_end = std::string::npos;  // just after a unit sign that follows a number
    while (pos < run.size()) {
        const std::size_t len = sjis_char_len(run, pos);
        if (len == 1) {
            prev = run.substr(pos, 1);
            ++pos;
            continue;
        }
        if (!starts_segment(run, pos)) {
            prev = run.substr(pos, 2);
            pos += 2;
            continue;
        }
        const std::size_t start = pos;
        std::size_t e = segment_end(run, pos);
        if (start != 0) t = preceding.at(run, start);
        std::string seg_next;
        if (e == run.size()) {
            seg_next = next;
        } else {
            seg_next = run.substr(e, sjis_char_len(run, e));
        }

        std::string segment = run.substr(start, e - start);
        const bool ends_in_digit = is_fullwidth_digit(std::string_view(run).substr(e - 2, 2));
        if (!annotate_segment(segment, prev, seg_next, t, word_flag, mode, state, phrases)) {
            pos = e;
            continue;
        }
        annotated = true;
        std::string result;
        // The kana document writes words joined by "・" without blanks (とき・ばしょ), as braille does.
        const bool kana = mode == AnnotationMode::HIRAGANA;
        if (prev == "・" && !kana) result += kSilentSeparator;
        // A word after a number's unit sign stands apart from it (3㎏ ふえた); a particle joins it.
        if (mode != AnnotationMode::RUBY && state.segment_opens_word && start == unit_end) result += kSilentSeparator;
        result += segment;
        if (mode != AnnotationMode::RUBY && e < run.size() && !no_break_before(run, e) &&
            !attached_after(ends_in_digit, run, e) &&
            !(kana && std::string_view(run).substr(e, sjis_char_len(run, e)) == "・")) {
            const std::string_view at = std::string_view(run).substr(e, sjis_char_len(run, e));
            if (one_of(at, {"－", "＋", "＝"})) {
                result += kHighlightSplit;
            } else {
                result += kSilentSeparator;
                // A dash between words is kept between two separators.
                if (at == "―" && e + 2 < run.size()) {
                    const std::string_view after = std::string_view(run).substr(e + 2, 2);
                    const int cls = sjis_char_class(after);
                    if (cls == 1 || cls == 2 || cls == 3 || cls == 4 || cls == 6 ||
                        one_of(after, {"（", "［", "【", "「", "『"})) {
                        result += "―";
                        result += kSilentSeparator;
                        e += 2;
                    }
                }
            }
        }
        run.replace(start, e - start, result);
        pos = start + result.size();
        prev.clear();
        if (ends_in_digit && pos < run.size() &&
            is_unit_sign(std::string_view(run).substr(pos, sjis_char_len(run, pos)))) {
            unit_end = pos + sjis_char_len(run, pos);
        }
    }
    return annotated;
}

bool annotate_segment(std::string& segment, std::string_view previous, std::string_view next, int t,
                      bool word_flag, AnnotationMode mode, AnnotationRun& state,
                      std::string* phrases) {
    if (phrases) {
        // A segment too long to be analysed still takes its line, so that every later segment
        // keeps its own MeCab block.
        if (segment.size() <= kMaxAnalysedBytes) *phrases += segment;
        *phrases += '\n';
        return false;
    }
    ++state.segments;
    state.segment_opens_word = false;
    state.segment_ends_in_prefix = false;
    if (segment.size() > kMaxAnalysedBytes) {
        ++state.oversized_segments;
        if (state.mecab.is_open()) state.mecab.skip_block();
        return false;
    }

    const bool prefixed = t == 1 || t == 2;
    state.annotation_text = prefixed ? "２３" + segment : segment;
    YomiArray mecab;
    YomiArray words;
    const int mecab_count = take_mecab_records(state, segment, prefixed, mecab, words);

    if (fixed_kanji_ruby(segment, previous, next)) return true;

    // The speech library's reading of the run, where the library is present, is the reference
    // reading that corrects the dictionary readings of kanji (empty without it).
    const std::string reference = aitalk_reference_reading(state, segment);
    // The matcher works on MeCab's records in place; the adjustments need them as MeCab gave them.
    const YomiArray morphemes = mecab;
    // The steps after the matcher read MeCab's parts of speech and word boundaries: a block whose
    // readings do not all align with the text still gives them.
    const YomiArray& after = mecab_count > 0 ? morphemes : words;
    const int after_count = static_cast<int>(after.size());
    YomiArray out;
    int n = kana_kanji_dp_matching(state.annotation_text, reference, mecab, out, state.log_path);
    if (n <= 0) return false;
    collect_reference_words(state, out, n);

    take_mecab_readings(out, n, morphemes, mecab_count, mode == AnnotationMode::RUBY);
    if (t == 3) read_suffix_after_latin_word(out, n);
    // Digits, letters, a formula or a closing bracket before the segment end a word; the start of
    // the text, punctuation or an opening bracket do not.
    const bool follows_word = (t >= 1 && t <= 3) || previous == ")" || previous == "]" ||
                              is_char_of(previous, "）」』］】〉》〕”’");
    adjust_readings(out, n, after, after_count, follows_word);
    collect_word_list(state, out, n, mecab, mecab_count);
    if (mode == AnnotationMode::HIRAGANA) mark_counting_numerals(out, n, after, after_count);
    if (mode != AnnotationMode::RUBY) n = mark_word_breaks(out, n, after, after_count);
    // A segment that opens with a word of one kanji (増, 減, 引き) takes it for a suffix.
    const int first = prefixed ? 2 : 0;
    const bool one_kanji = first < after_count && sjis_char_class(after[first].surface) == kClassKanji &&
                           (first + 1 == after_count || after[first + 1].extra_values[kMorphemeStartValue] == 1);
    state.segment_opens_word = after_count > first && is_independent_kind(after[first].kind) && !one_kanji;
    // The last morpheme a prefix other than one of an amount (約 10kg stays apart), or the segment a
    // prefix kanji that MeCab, seeing it alone, took for a noun (新 of 新NISA).
    int last = after_count - 1;
    while (last > first && after[last].extra_values[kMorphemeStartValue] != 1) --last;
    std::string prefix;
    for (int c = last; c >= first && c < after_count; ++c) prefix += after[c].surface;
    state.segment_ends_in_prefix =
        last >= first && !is_amount_prefix(prefix) &&
        (after[last].kind == kKindPrefix || (last == first && after_count == first + 1 && is_char_of(prefix, kLatinPrefixKanji)));
    std::string result = write_records(out, n, prefixed ? 2 : 0, word_flag, mode);
    if (result.empty()) return false;
    merge_numeral_rubies(result);
    segment = std::move(result);
    return true;
}

void read_suffix_after_latin_word(YomiArray& out, int n) {
    // A suffix kanji that opens the segment right after a Latin word and stands alone is that
    // word's suffix (ing形 けい, Ａ君 くん), not the noun the dictionary reads it as alone.
    if (n < 1 || out[0].surface.empty() || sjis_char_class(out[0].surface) != kClassKanji ||
        out[0].origin != ReadingOrigin::DICTIONARIES) {
        return;
    }
    if (n > 1 && sjis_char_class(out[1].surface) == kClassKanji) return;
    const auto readings = suffix_readings(out[0].surface);
    if (!readings.empty()) out[0].reading = readings.front();
}

bool fixed_kanji_ruby(std::string& segment, std::string_view previous, std::string_view next) {
    if (segment.size() != 2 || sjis_char_len(segment, 0) != 2) return false;
    struct Fixed {
        std::string_view kanji;
        std::string_view reading;
    };
    static constexpr std::array<Fixed, 10> kFixed = {{{"月", "げつ"},
                                                      {"火", "か"},
                                                      {"水", "すい"},
                                                      {"木", "もく"},
                                                      {"金", "きん"},
                                                      {"土", "ど"},
                                                      {"日", "にち"},
                                                      {"解", "かい"},
                                                      {"答", "こたえ"},
                                                      {"問", "とい"}}};
    if ((previous == "(" && next == ")") || (previous == "（" && next == "）")) {
        // Another bracketed kanji is read by the matcher like any other.
        for (const Fixed& f : kFixed) {
            if (segment == f.kanji) {
                segment = ruby(f.kanji, f.reading);
                return true;
            }
        }
        return false;
    }
    if (previous.empty() && segment == "問") {
        segment = ruby("問", "とい");
        return true;
    }
    return false;
}

void merge_numeral_rubies(std::string& text) {
    std::size_t a = 0;
    while (true) {
        const std::size_t b = text.find(kRubyOpen, a);
        if (b == std::string::npos) return;
        const std::size_t c = text.find(kRubyMiddle, b + kRubyOpen.size());
        const std::size_t d = c == std::string::npos ? c : text.find(kRubyClose, c + kRubyMiddle.size());
        if (c == std::string::npos || d == std::string::npos ||
            !is_kanji_numeral_at(text, b + kRubyOpen.size())) {
            a = b + kRubyOpen.size();
            continue;
        }
        std::string base = text.substr(b + kRubyOpen.size(), c - b - kRubyOpen.size());
        std::string reading = text.substr(c + kRubyMiddle.size(), d - c - kRubyMiddle.size());
        std::size_t g = d + kRubyClose.size();
        bool merged = false;
        while (g < text.size()) {
            if (text.compare(g, 2, "〇") == 0) {
                base += "〇";
                g += 2;
                merged = true;
                continue;
            }
            if (text.compare(g, kRubyOpen.size(), kRubyOpen) != 0 ||
                !is_kanji_numeral_at(text, g + kRubyOpen.size())) {
                break;
            }
            const std::size_t c2 = text.find(kRubyMiddle, g + kRubyOpen.size());
            const std::size_t d2 = c2 == std::string::npos ? c2 : text.find(kRubyClose, c2 + kRubyMiddle.size());
            if (c2 == std::string::npos || d2 == std::string::npos) break;
            base.append(text, g + kRubyOpen.size(), c2 - g - kRubyOpen.size());
            reading.append(text, c2 + kRubyMiddle.size(), d2 - c2 - kRubyMiddle.size());
            g = d2 + kRubyClose.size();
            merged = true;
        }
        if (!merged) {
            a = g;
            continue;
        }
        const std::string joined = ruby(base, reading);
        text.replace(b, g - b, joined);
        a = b + joined.size();
    }
}

namespace {

// True when reading is word with its first kana voiced (ばたけ for はたけ, ぱち for はち).
bool is_voiced_form(std::string_view reading, std::string_view word) {
    static constexpr std::string_view kVoicing[][3] = {
        {"か", "が", ""}, {"き", "ぎ", ""}, {"く", "ぐ", ""}, {"け", "げ", ""}, {"こ", "ご", ""},
        {"さ", "ざ", ""}, {"し", "じ", ""}, {"す", "ず", ""}, {"せ", "ぜ", ""}, {"そ", "ぞ", ""},
        {"た", "だ", ""}, {"ち", "ぢ", ""}, {"つ", "づ", ""}, {"て", "で", ""}, {"と", "ど", ""},
        {"は", "ば", "ぱ"}, {"ひ", "び", "ぴ"}, {"ふ", "ぶ", "ぷ"}, {"へ", "べ", "ぺ"}, {"ほ", "ぼ", "ぽ"},
    };
    if (reading.size() < 2 || reading.size() != word.size() || reading.substr(2) != word.substr(2)) return false;
    for (const auto& row : kVoicing) {
        if (word.substr(0, 2) != row[0]) continue;
        return reading.substr(0, 2) == row[1] || (!row[2].empty() && reading.substr(0, 2) == row[2]);
    }
    return false;
}

bool begins_mecab_morpheme(const YomiData& m) {
    return m.kind != kContinuationKind || m.extra_values[kMorphemeStartValue] == 1;
}

// MeCab's reading of the all-kanji morpheme that starts at record j when the dictionary holds the
// word with that same reading (問題 もんだい, 村人 むらびと): the matcher then only missed the word.
// A suffix that MeCab joined to the noun (村人|たち) is a morpheme of its own here.
bool dictionary_agrees(const YomiArray& mecab, int mecab_count, int j) {
    std::string word;
    std::string reading;
    for (int k = j; k < mecab_count && (k == j || !begins_mecab_morpheme(mecab[k])); ++k) {
        if (sjis_char_class(mecab[k].surface) != kClassKanji || is_kanji_numeral(mecab[k].surface)) return false;
        word += mecab[k].surface;
        reading += mecab[k].reading;
    }
    if (word.size() < 4) return false;
    const auto value = dictionaries().dictionary_index.find(word);
    if (!value) return false;
    std::string plain;
    for (std::size_t p = 0; p < value->size(); p += sjis_char_len(*value, p)) {
        if ((*value)[p] != '_') plain.append(value->substr(p, sjis_char_len(*value, p)));
    }
    return plain == reading;
}

// MeCab read a word written without its okurigana with a reading that holds it (手洗 てあらい,
// 借越 かりこし, 繰出 くりだし), and the text writes the okurigana after it (手洗い, 借越し, 繰出す):
// the matcher's readings of the word's kanji (ours) are MeCab's (theirs) short of that one kana.
// MeCab's readings would read the okurigana a second time, and a break before it would tear the
// word apart.
bool short_of_written_okurigana(std::string_view ours, std::string_view theirs, std::string_view last_surface,
                                std::string_view next_surface) {
    return sjis_char_class(last_surface) == kClassKanji && is_hiragana_char(next_surface) && !ours.empty() &&
           theirs.size() == ours.size() + 2 && theirs.starts_with(ours) &&
           is_hiragana_char(theirs.substr(ours.size()));
}

// short_of_written_okurigana for MeCab's morpheme from record j, whose first character is out
// record i.
bool holds_written_okurigana(const YomiArray& out, int n, int i, const YomiArray& mecab, int mecab_count, int j) {
    std::string ours;
    std::string theirs;
    int k = j;
    for (; k < mecab_count && (k == j || mecab[k].kind == kContinuationKind); ++k, ++i) {
        while (i < n && out[i].surface.empty()) ++i;
        if (i >= n || out[i].surface != mecab[k].surface) return false;
        ours += out[i].reading;
        theirs += mecab[k].reading;
    }
    while (i < n && out[i].surface.empty()) ++i;
    return i < n && short_of_written_okurigana(ours, theirs, mecab[k - 1].surface, out[i].surface);
}

// The reading without the matcher's segment marks.
std::string unsegmented(std::string_view reading) {
    std::string plain;
    for (std::size_t p = 0; p < reading.size(); p += sjis_char_len(reading, p)) {
        if (reading[p] != '_' && reading[p] != ' ') plain.append(reading.substr(p, sjis_char_len(reading, p)));
    }
    return plain;
}

// The number of records from out[a] (MeCab record j) that form a compound of kanji which the
// dictionary holds with the readings the matcher gave them, and which MeCab cut into two or more
// whole morphemes (人手|不足 of 人手不足 ひとでぶそく, 梅雨|前線 of 梅雨前線 ばいうぜんせん): the
// compound's own reading, with the sound changes of its parts, stands against MeCab's readings of
// the parts out of the compound. 0 when there is none.
int dictionary_compound_length(const YomiArray& out, int a, int b, const YomiArray& mecab, int mecab_count, int j) {
    int kanji = 0;
    while (a + kanji < b && j + kanji < mecab_count && sjis_char_class(out[a + kanji].surface) == kClassKanji &&
           out[a + kanji].surface == mecab[j + kanji].surface) {
        ++kanji;
    }
    if (j >= mecab_count || !begins_mecab_morpheme(mecab[j])) return 0;
    const auto& index = dictionaries().dictionary_index;
    for (int length = kanji; length >= 2; --length) {
        if (j + length < mecab_count && !begins_mecab_morpheme(mecab[j + length])) continue;
        int morphemes = 0;
        std::string word;
        std::string reading;
        for (int k = 0; k < length; ++k) {
            if (begins_mecab_morpheme(mecab[j + k])) ++morphemes;
            word += out[a + k].surface;
            reading += out[a + k].reading;
        }
        if (morphemes < 2) continue;
        const auto value = index.find(word);
        if (value && unsegmented(*value) == reading) return length;
    }
    return 0;
}

constexpr int kPersonNameKind = 2;  // 名詞,固有名詞,人名

// MeCab's morpheme from record j is made of kanji only, each with a reading of its own, and reads
// as a name: the dictionary holds no word of those kanji in another reading (金星 きんせい, which
// MeCab may take for the surname かなぼし), or another name stands beside it (渋沢栄一 えいいち).
bool name_of_kanji(const YomiArray& mecab, int mecab_count, int j, int previous_kind) {
    std::string word;
    std::string reading;
    int k = j;
    for (; k < mecab_count && (k == j || !begins_mecab_morpheme(mecab[k])); ++k) {
        if (sjis_char_class(mecab[k].surface) != kClassKanji ||
            mecab[k].reading.empty() || !is_hiragana_char(mecab[k].reading)) {
            return false;
        }
        word += mecab[k].surface;
        reading += mecab[k].reading;
    }
    if (previous_kind == kPersonNameKind || (k < mecab_count && mecab[k].kind == kPersonNameKind)) return true;
    const auto value = dictionaries().dictionary_index.find(word);
    return !value || unsegmented(*value) == reading;
}

// MeCab's readings of records out[a..a+count) (MeCab records from j on). With keep_whole, a run of
// kanji of one morpheme whose reading does not divide into readings of its kanji (大人 おと|な, 今日
// きょ|う: the alignment's cut, not the kanji's readings) keeps the morpheme's reading whole on its
// first kanji, as the dictionary holds a word read as a whole; its ruby then spans the run. The word
// breaks need the spread: they divide a compound where each part has readings of its own.
void take_mecab_spread(YomiArray& out, int a, int count, const YomiArray& mecab, int j, bool keep_whole) {
    const auto& d = dictionaries();
    std::string normalized;
    for (int k = 0; k < count;) {
        int e = k + 1;
        if (sjis_char_class(out[a + k].surface) == kClassKanji) {
            while (e < count && sjis_char_class(out[a + e].surface) == kClassKanji && !begins_mecab_morpheme(mecab[j + e])) ++e;
        }
        bool divides = true;
        for (int c = k; c < e && divides && keep_whole && e - k > 1; ++c) {
            const std::string& share = mecab[j + c].reading;
            divides = !share.empty() && is_known_share_reading(out[a + c].surface, share, normalized, d.onyomi_index,
                                                               d.kunyomi_index, d.bunmyakuizon_index, d.unit_table_index);
        }
        std::string whole;
        for (int c = k; c < e; ++c) {
            out[a + c].reading = divides ? mecab[j + c].reading : std::string();
            whole += mecab[j + c].reading;
        }
        if (!divides) out[a + k].reading = whole;
        // A share that begins with the う lengthening the share before it (枕草子 まくら|のそ|うし)
        // gives that う to the share before, where the long-vowel step sees it: no reading of the
        // kanji begins there.
        for (int c = k + 1; c < e && divides; ++c) {
            std::string& share = out[a + c].reading;
            std::string& previous = out[a + c - 1].reading;
            if (share.size() > 2 && share.starts_with("う") && previous.size() >= 2 &&
                lengthens_u(std::string_view(previous).substr(previous.size() - 2)) &&
                !is_known_share_reading(out[a + c].surface, share, normalized, d.onyomi_index, d.kunyomi_index,
                                        d.bunmyakuizon_index, d.unit_table_index)) {
                previous += "う";
                share.erase(0, 2);
            }
        }
        k = e;
    }
}

}  // namespace

void take_mecab_readings(YomiArray& out, int n, const YomiArray& mecab, int mecab_count, bool whole_where_undivided) {
    // MeCab reads a verb or an adjective from its context (行った いった, not おこなった; 降って
    // ふって), and a noun of one kanji standing alone (雪 ゆき, 彼 かれ), where the dictionaries
    // know only the word out of context.
    // A word that the matcher read as a whole carries its reading on one kanji and leaves the others
    // empty (為替相場 かわせそうば___). MeCab's readings of its characters are taken together, and only
    // when they spell the same reading (かわせ_そう_ば), so that the word breaks find its parts; else
    // they would repeat a part of it (源頼朝 みなもとのよりとも, MeCab みなもと より とも).
    std::vector<bool> read_as_whole(static_cast<std::size_t>(std::max(n, 0)), false);
    for (int a = 0, first_mecab = 0; a < n;) {
        int b = a;
        bool whole = false;
        for (; b < n && !out[b].surface.empty(); ++b) {
            whole = whole || (out[b].reading.empty() && sjis_char_class(out[b].surface) == kClassKanji);
        }
        const int count = b - a;
        const int compound = dictionary_compound_length(out, a, b, mecab, mecab_count, first_mecab);
        for (int k = a; k < a + compound; ++k) read_as_whole[k] = true;
        if (whole) {
            bool same = first_mecab + count <= mecab_count;
            std::string ours;
            std::string theirs;
            for (int k = 0; same && k < count; ++k) {
                same = out[a + k].surface == mecab[first_mecab + k].surface;
                ours += out[a + k].reading;
                theirs += mecab[first_mecab + k].reading;
            }
            if (same && ours == theirs) take_mecab_spread(out, a, count, mecab, first_mecab, whole_where_undivided);
            for (int k = a; k < b; ++k) read_as_whole[k] = true;
        }
        first_mecab += count;
        a = b + 1;
    }
    int j = 0;
    int morpheme_kind = 0;
    int previous_kind = 0;
    bool suffix_morpheme = false;  // the record belongs to a suffix that MeCab cut off the word before
    bool single = false;
    bool agreed = false;
    bool okurigana_held = false;
    bool person_name_continues = false;
    bool agreed_taken = false;  // a record of MeCab's word took MeCab's reading by the dictionary's word
    for (int i = 0; i < n && j < mecab_count; ++i) {
        YomiData& r = out[i];
        if (r.surface.empty()) continue;
        const YomiData& m = mecab[j++];
        // MeCab's word before this suffix took MeCab's reading over a word of the matcher's that
        // reaches into the suffix (沿|岸部 そ きしべ under 沿岸|部): the suffix takes MeCab's too.
        const bool after_taken_word = agreed_taken && m.kind == kContinuationKind && begins_mecab_morpheme(m);
        if (m.kind != kContinuationKind || begins_mecab_morpheme(m)) agreed_taken = false;
        if (m.kind != kContinuationKind) {
            suffix_morpheme = false;
        } else if (begins_mecab_morpheme(m)) {
            suffix_morpheme = true;
        }
        if (m.kind != kContinuationKind) {
            previous_kind = morpheme_kind;
            morpheme_kind = m.kind;
            single = j == mecab_count || mecab[j].kind != kContinuationKind;
            okurigana_held = holds_written_okurigana(out, n, i, mecab, mecab_count, j - 1);
        }
        // A suffix that MeCab joined to the word before it (村人|たち, 五|日間) agrees on nothing.
        if (m.kind != kContinuationKind) {
            agreed = dictionary_agrees(mecab, mecab_count, j - 1);
        } else if (begins_mecab_morpheme(m)) {
            agreed = false;
        }
        if (read_as_whole[i] || okurigana_held) continue;
        if (r.surface != m.surface || sjis_char_class(r.surface) != kClassKanji || is_kanji_numeral(r.surface)) {
            continue;
        }
        // A reading that the user's corrections or a rule over the neighbours settled stays, and so
        // do a kanji repeated by 々 and the 々 itself, which read as one word (来々週, 先々週).
        if (r.origin != ReadingOrigin::DICTIONARIES || r.surface == "々" || r.reading.empty() ||
            (i + 1 < n && out[i + 1].surface == "々")) {
            continue;
        }
        if (m.reading.empty() || !is_hiragana_char(m.reading) || r.reading == m.reading) continue;
        // A suffix that MeCab reads voiced after a word in kana (いちょう|切り ぎり, みじん|切り) is the
        // second part of a compound that no dictionary holds: its sound change stands. After a kanji
        // the dictionary's compound decides (爪切り つめきり).
        int before = i - 1;
        while (before >= 0 && out[before].surface.empty()) --before;
        const int class_before = before >= 0 ? sjis_char_class(out[before].surface) : 0;
        if (suffix_morpheme && begins_mecab_morpheme(m) && is_voiced_form(m.reading, r.reading) &&
            (class_before == kClassHiragana || class_before == kClassKatakana || class_before == kClassProlonged)) {
            r.reading = m.reading;
            continue;
        }
        if (after_taken_word && before == i - 1 && dictionaries().onyomi_index.has_pair(r.surface, m.reading)) {
            r.reading = m.reading;
            continue;
        }
        // A counter after a numeral that no counter row holds, which the matcher read as the noun
        // alone (七|戦 いくさ), reads as MeCab reads the counter (せん); the numeral rules' readings
        // stand (三本 ぼん, 二〇日 か).
        const auto alone = dictionaries().dictionary_index.find(r.surface);
        if (suffix_morpheme && begins_mecab_morpheme(m) && morpheme_kind == kKindNumeral && before >= 0 &&
            is_kanji_numeral(out[before].surface) && alone && *alone == r.reading &&
            !dictionaries().dictionary_index.find(out[before].surface + r.surface) &&
            dictionaries().onyomi_index.has_pair(r.surface, m.reading)) {
            r.reading = m.reading;
            continue;
        }
        // A suffix after a verb (読み|方 かた) takes MeCab's reading, unless the matcher read it as the
        // voiced second part of a dictionary's compound (うがい薬 ぐすり, which MeCab cuts う|が|い|薬).
        const bool voiced_part = suffix_morpheme && alone && is_voiced_form(r.reading, *alone);
        bool inflecting = !voiced_part &&
                          (morpheme_kind == kKindVerb || morpheme_kind == kKindSuruVerb ||
                           morpheme_kind == kKindDependentVerb || morpheme_kind == kKindAdjective ||
                           morpheme_kind == 24);
        // A lone noun keeps the dictionary's own reading of its kanji (辺 へん, where MeCab says
        // あたり); it takes MeCab's where a longer match gave the kanji another (彼の あの).
        // A kanji that the matcher read as the last part of a compound (色相環 かん, メートル走 そう,
        // ing形 けい after the digits that stand for the word) is no lone noun, whatever MeCab made
        // of it.
        const int before_class = i > 0 ? sjis_char_class(out[i - 1].surface) : 0;
        const bool ends_compound = before_class == kClassKanji || before_class == kClassKatakana ||
                                   before_class == kClassProlonged || before_class == kClassFullwidthAlnum;
        bool lone_noun = single && (morpheme_kind == 1 || morpheme_kind == kKindAdverbialNoun) &&
                         m.kind != kContinuationKind && !ends_compound;
        if (lone_noun) {
            const auto own = dictionaries().dictionary_index.find(r.surface);
            // The voiced form of MeCab's reading is the sound change of a compound that MeCab
            // cut apart (ブドウ|畑 ばたけ, ミカン|箱 ばこ): the matcher's reading stays.
            lone_noun = (!own || *own != r.reading) && !is_voiced_form(r.reading, m.reading);
        }
        // MeCab's verb form gives the kanji a reading the dictionaries know for it, or none (割る
        // われる, a form of 割れる: 割 is never われ).
        if (inflecting && !agreed) {
            const auto& d = dictionaries();
            std::string normalized;
            const bool kanji_known = d.onyomi_index.find(r.surface) || d.kunyomi_index.find(r.surface);
            inflecting = !kanji_known || is_known_kanji_reading(r.surface, m.reading, normalized, d.onyomi_index,
                                                                d.kunyomi_index, d.bunmyakuizon_index,
                                                                d.unit_table_index);
        }
        // MeCab reads a person's name of two kanji or more as one name in context (栄一 えいいち);
        // the dictionary's reading of the same characters is one of the name's readings out of it.
        const bool person = morpheme_kind == kPersonNameKind && !single && m.kind != kContinuationKind
                                ? name_of_kanji(mecab, mecab_count, j - 1, previous_kind)
                                : person_name_continues;
        person_name_continues = person && !(j == mecab_count || begins_mecab_morpheme(mecab[j]));
        if (inflecting || lone_noun || agreed || person) r.reading = m.reading;
        agreed_taken = agreed_taken || agreed;
    }
}

namespace {

// Morpheme kinds of MeCab's records (morpheme_kinds.cpp) as the word breaks need them.
bool is_independent_kind(int k) {
    return (k >= 1 && k <= 5) || k == 7 || k == 9 || k == 10 || k == 11 || k == 13 || k == 16 ||
           k == 17 || k == 19 || k == 20 || k == 21;
}
bool ends_phrase_kind(int k) {
    return (k >= 13 && k <= 20) || k == 22 || k == 23 || k == 24 || k == 26;
}
bool is_noun_kind(int k) { return k >= 1 && k <= 5; }
// Verbs, adjectives and auxiliaries: words with an inflected ending.
bool is_inflecting_kind(int k) { return is_verb_kind(k) || k == kKindAdjective || k == kKindAuxiliary; }
constexpr int kKindPersonName = 2;  // 名詞,固有名詞,人名
constexpr int kKindPlaceName = 3;   // 名詞,固有名詞,地域
constexpr int kKindNaiStemNoun = 9;  // 名詞,ナイ形容詞語幹: 問題, 仕方

struct Morpheme {
    int kind = 0;
    int chars = 0;
    bool kanji = false;     // holds a kanji
    bool katakana = true;   // only katakana and ー
    bool prolonged = true;  // only ー: MeCab cut the lengthening of a kana word off it (にゃ|ー)
    bool kana = true;       // only kana and ー
    bool kanji_only = true;
    int own_chars = 0;      // its characters before a suffix that MeCab joined to it (客|向け: 1)
    bool own_kana = true;   // its own characters only kana and ー (ちの|小)
    bool own_kanji_only = true;  // its own characters only kanji (地方銀行|どうし)
    int details = 0;        // kMorphemeDetailsValue of its first record
    std::string text;
};

// The kana of record i cannot be the particle は or へ: a small kana or ー follows it (へへっ,
// へー, はっと), which no word begins with.
bool particle_cannot_stand(const YomiArray& out, int n, int i) {
    for (int k = i + 1; k < n; ++k) {
        if (!out[k].surface.empty()) return cannot_begin_word(out[k].surface);
    }
    return false;
}

// The record before i (word breaks skipped) is the particle は, read わ: no は or へ follows it as a
// particle of its own (彼は|へへっと).
bool after_particle_wa(const YomiArray& out, int i) {
    for (int k = i - 1; k >= 0; --k) {
        if (!out[k].surface.empty()) return out[k].surface == "は" && out[k].reading == "わ";
    }
    return false;
}

// MeCab record j is a は or へ that MeCab glued to a kana word lengthened by ー (弟|はぎゃ|ー, 車|はぶ|ー)
// after a noun: it is the particle, and the kana word begins after it.
bool glued_particle(const YomiArray& mecab, int mecab_count, int j, const YomiArray& out, int i) {
    int b = i - 1;
    while (b >= 0 && out[b].surface.empty()) --b;
    if (b < 0) return false;
    const YomiData& before = out[b];
    if (j >= mecab_count || mecab[j].kind == kContinuationKind || mecab[j].kind == kParticleKind) return false;
    if (mecab[j].surface != "は" && mecab[j].surface != "へ") return false;
    const int cls = sjis_char_class(before.surface);
    if (cls != kClassKanji && cls != kClassKatakana) return false;
    int k = j + 1;
    while (k < mecab_count && mecab[k].kind == kContinuationKind) {
        if (!is_hiragana_char(mecab[k].surface)) return false;
        ++k;
    }
    return k - j >= 2 && k < mecab_count && mecab[k].surface == "ー" &&
           (k + 1 == mecab_count || mecab[k + 1].kind != kContinuationKind);
}

// Morpheme m is a verb's stem after the honorific prefix お or ご (お|よみ, お|あずかり), also with a
// verb's suffix (お|待た|せ): the two are one noun-like word, which ください stands apart from and
// する joins.
bool honorific_stem(const std::vector<Morpheme>& morphemes, int m) {
    while (m > 0 && morphemes[static_cast<std::size_t>(m)].kind == 24) --m;
    return m > 0 && morphemes[static_cast<std::size_t>(m)].kind == kKindVerb &&
           morphemes[static_cast<std::size_t>(m) - 1].kind == kKindPrefix;
}

// The kana of morphemes [first, last) hold a part of two to four kana said twice across the boundary
// before morpheme at (ご|とんご|とんと: ごとんごとん), as MeCab cuts a mimetic word it does not know.
// at_start: the part said twice begins at that boundary instead (は|か|ぷかぷ: a word begins).
bool said_twice_across(const std::vector<Morpheme>& morphemes, int at, bool at_start = false) {
    int first = at;
    while (first > 0 && morphemes[static_cast<std::size_t>(first) - 1].own_kana) --first;
    int last = at;
    while (last < static_cast<int>(morphemes.size()) && morphemes[static_cast<std::size_t>(last)].own_kana) ++last;
    if (first == at || last == at) return false;
    std::string run;
    std::size_t boundary = 0;
    for (int m = first; m < last; ++m) {
        if (m == at) boundary = run.size();
        const Morpheme& mm = morphemes[static_cast<std::size_t>(m)];
        run += std::string_view(mm.text).substr(0, 2 * static_cast<std::size_t>(mm.own_chars));
        if (mm.own_chars != mm.chars) {
            if (m < at) return false;  // a suffix in between ends the run
            break;
        }
    }
    // The text is of two-byte kana only, so a part of k kana is 2k bytes.
    for (std::size_t unit = 4; unit <= 8; unit += 2) {
        for (std::size_t b = 0; b + 2 * unit <= run.size(); b += 2) {
            const bool covers = at_start ? b == boundary : b < boundary && boundary < b + 2 * unit;
            if (covers && run.compare(b, unit, run, b + unit, unit) == 0) return true;
        }
    }
    return false;
}

// Morpheme k is a vowel kana, perhaps with っ, that MeCab takes for an interjection, after a kana of
// the same vowel: it lengthens the word before (わ|あっ, すいた|あ, うわ|あ).
bool lengthening_vowel(const Morpheme& p, const Morpheme& k) {
    if (k.kind != 20 || !p.own_kana || p.text.size() < 2) return false;
    std::string_view vowel = k.text;
    if (vowel.ends_with("っ")) vowel.remove_suffix(2);
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kRows{{
        {"あ", "あかさたなはまやらわがざだばぱぁゃゎ"}, {"い", "いきしちにひみりぎじぢびぴぃ"},
        {"う", "うくすつぬふむゆるぐずづぶぷぅゅ"}, {"え", "えけせてねへめれげぜでべぺぇ"},
        {"お", "おこそとのほもよろをごぞどぼぽぉょ"}}};
    const std::string_view last = std::string_view(p.text).substr(p.text.size() - 2);
    for (const auto& [v, row] : kRows) {
        if (vowel == v) return is_char_of(last, row);
    }
    return false;
}

// An adverb of the mimetic shapes, in kana: a part said twice (じめじめ, きらきら) or a word of four
// kana with っ or ん and a closing り (ゆっくり, はっきり, のんびり). Unlike an adverb such as よく or
// もっと, it makes one verb with する, as a noun does.
bool mimetic_adverb(const Morpheme& m) {
    if (m.kind != kKindAdverb || !m.kana || m.text.size() < 8) return false;
    const std::string_view text = m.text;
    const std::size_t half = text.size() / 2;
    if (text.size() % 4 == 0 && text.substr(0, half) == text.substr(half)) return true;
    return text.size() == 8 && (text.substr(2, 2) == "っ" || text.substr(2, 2) == "ン" || text.substr(2, 2) == "ん" ||
                                text.substr(2, 2) == "ッ") &&
           (text.substr(6, 2) == "り" || text.substr(6, 2) == "リ");
}

// Morpheme m is an amount: a numeral with its counter (3回), or a numeral with つ (一つ, 名詞 for
// MeCab).
bool counted_amount(const Morpheme& m) {
    if (m.kind == kKindNumeral) return true;
    if (m.text.size() < 4 || !m.text.ends_with("つ")) return false;
    for (std::size_t p = 0; p + 2 < m.text.size(); p += 2) {
        if (!is_kanji_numeral(std::string_view(m.text).substr(p, 2))) return false;
    }
    return true;
}

// Prefixes of an amount that stand apart from the numeral after them.
constexpr std::array<std::string_view, 1> kAmountPrefixes{"約"};
bool is_amount_prefix(std::string_view text) {
    return std::find(kAmountPrefixes.begin(), kAmountPrefixes.end(), text) != kAmountPrefixes.end();
}

// Compounds that MeCab holds as one word and that stay one word although their parts are words of
// the dictionary.
constexpr std::array<std::string_view, 1> kUndividedCompounds{"都道府県"};

// MeCab's word (one line of its output) that record j belongs to: its first record, the record after
// its last, and its text.
struct MecabWord {
    int first = 0;
    int end = 0;
    std::string text;
};
MecabWord mecab_word_at(const YomiArray& mecab, int mecab_count, int j) {
    MecabWord word{j, j, {}};
    while (word.first > 0 && mecab[word.first].extra_values[kMorphemeStartValue] != 1) --word.first;
    for (word.end = word.first;
         word.end < mecab_count && (word.end == word.first || mecab[word.end].extra_values[kMorphemeStartValue] != 1);
         ++word.end) {
        word.text += mecab[word.end].surface;
    }
    return word;
}

// Set phrases that MeCab holds as one word and that braille writes as two, with the characters of
// the first word.
constexpr std::array<std::pair<std::string_view, int>, 7> kDividedWords{{
    {"そのまま", 2}, {"もう少し", 2}, {"もう一度", 2}, {"もう一回", 2}, {"ごめんください", 3},
    {"もうすこし", 2}, {"もういちど", 2}}};

// MeCab record j opens the second word of one of these phrases.
bool opens_divided_word(const YomiArray& mecab, int mecab_count, int j) {
    if (mecab[j].extra_values[kMorphemeStartValue] == 1) return false;
    const MecabWord word = mecab_word_at(mecab, mecab_count, j);
    for (const auto& [phrase, chars] : kDividedWords) {
        if (word.text == phrase) return j - word.first == chars;
    }
    return false;
}

// The character offsets where one of MeCab's compound nouns (生年月日, 二酸化炭素, 取扱説明書)
// divides into words of the dictionary of two characters or more each, the middle tried first.
// Voiced kana with their plain forms: the second part of a compound may begin voiced (かぶしき
// がいしゃ for 会社 かいしゃ).
constexpr std::array<std::pair<std::string_view, std::string_view>, 25> kVoicedKana{{
    {"が", "か"}, {"ぎ", "き"}, {"ぐ", "く"}, {"げ", "け"}, {"ご", "こ"}, {"ざ", "さ"}, {"じ", "し"},
    {"ず", "す"}, {"ぜ", "せ"}, {"ぞ", "そ"}, {"だ", "た"}, {"ぢ", "ち"}, {"づ", "つ"}, {"で", "て"},
    {"ど", "と"}, {"ば", "は"}, {"び", "ひ"}, {"ぶ", "ふ"}, {"べ", "へ"}, {"ぼ", "ほ"}, {"ぱ", "は"},
    {"ぴ", "ひ"}, {"ぷ", "ふ"}, {"ぺ", "へ"}, {"ぽ", "ほ"}}};

// Nouns written in hiragana that begin with a voiced kana of their own, not voiced as the second
// part of a compound.
constexpr std::array<std::string_view, 4> kVoicedKanaNouns{"ごみ", "ごま", "だし", "ぶどう"};

// The reading begins with kana, or with its voiced form.
bool begins_with_kana(std::string_view reading, std::string_view kana) {
    if (kana.empty() || reading.size() < kana.size()) return false;
    const std::string_view first = reading.substr(0, sjis_char_len(reading, 0));
    if (first == kana) return true;
    for (const auto& [voiced, plain] : kVoicedKana) {
        if (first == voiced) return plain == kana;
    }
    return false;
}

// The kana of a dictionary value, without its separators.
std::string plain_reading(std::string_view value) {
    std::string plain;
    for (std::size_t p = 0; p < value.size(); p += sjis_char_len(value, p)) {
        if (value[p] != '_' && value[p] != ' ') plain.append(value.substr(p, sjis_char_len(value, p)));
    }
    return plain;
}

// The reading with its ー written う, as the dictionaries write it (きょーかい → きょうかい).
std::string with_u_for_prolonged(std::string reading) {
    for (std::size_t p = 0; p + 1 < reading.size(); p += sjis_char_len(reading, p)) {
        if (reading.compare(p, 2, "ー") == 0) reading.replace(p, 2, "う");
    }
    return reading;
}

// The morae of a reading in kana: every kana but the small ゃ, ゅ, ょ and ぁ-ぉ, which share one with
// the kana before them.
int morae(std::string_view reading) {
    int count = 0;
    for (std::size_t p = 0; p < reading.size(); p += sjis_char_len(reading, p)) {
        const std::string_view c = reading.substr(p, sjis_char_len(reading, p));
        if (c == " " || c == "_") continue;
        if (!is_char_of(c, "ゃゅょぁぃぅぇぉゎャュョァィゥェォヮ")) ++count;
    }
    return count;
}

// The kanji, read so, is a native noun of three morae or more (南 みなみ, 紫 むらさき: the word the
// kanji is alone, or its native reading, not a Sino-Japanese one).
bool native_part(std::string_view kanji, std::string_view reading) {
    const std::string plain = with_u_for_prolonged(std::string(reading));
    const auto& d = dictionaries();
    if (morae(plain) < 3 || d.onyomi_index.has_pair(kanji, plain)) return false;
    const auto alone = d.dictionary_index.find(kanji);
    return (alone && plain_reading(*alone) == plain) || d.kunyomi_index.has_pair(kanji, plain);
}

// The parts of compound nouns: where one of MeCab's compound nouns (生年月日, 二酸化炭素,
// 取扱説明書), or a run of its kanji nouns (日|清|戦争, 禅|智内|供), divides into words of the
// dictionary of two characters or more each, the middle tried first. A division stands where the
// records' readings agree with the parts' dictionary readings; where the matcher spread the reading of
// the whole word over its characters otherwise (源氏物語 げん|じも|のが|たり), the readings are spread
// again part by part.
class CompoundDivision {
public:
    // pos: the out record of each MeCab record, or -1.
    CompoundDivision(YomiArray& out, const YomiArray& mecab, const std::vector<int>& pos, std::vector<bool>& breaks)
        : out_(out), mecab_(mecab), pos_(pos), breaks_(breaks) {}

    // Divides the MeCab records [from, to) of one compound: MeCab's own word boundaries first, the
    // start of a suffix only where none divides (東京都|庁舎 before 東京|都庁舎; 禅智|内供, where MeCab
    // took 内 for a suffix of 智).
    void divide(int from, int to) {
        if (to - from == 3) divide_native(from, to);
        if (to - from < 4) return;
        std::string whole;
        for (int c = from; c < to; ++c) whole += mecab_[c].surface;
        if (std::find(kUndividedCompounds.begin(), kUndividedCompounds.end(), whole) != kUndividedCompounds.end()) return;
        if (!divide_once(from, to, false) && !divide_once(from, to, true)) divide_in_halves(from, to);
    }

    // Divides the MeCab records [from, to) of one of MeCab's nouns of kanji and kana (粗大ごみ,
    // 種子島宇宙センター): a run of two kana or more at its end or its start, all hiragana or all
    // katakana, is a part of its own beside two kanji or more, whose run then divides as a compound
    // of kanji does. Kanji with okurigana (ぬか漬け, 消しゴム, 木枯らし) are no such run.
    void divide_mixed(int from, int to) {
        const auto script = [&](int c) {
            const int cls = sjis_char_class(mecab_[c].surface);
            return cls == kClassProlonged ? kClassKatakana : cls;
        };
        const auto kanji_run = [&](int a, int b) {
            if (b - a < 2) return false;
            for (int c = a; c < b; ++c) {
                if (script(c) != kClassKanji || pos_[c] < 0) return false;
            }
            return true;
        };
        const auto kana_run = [&](int a, int b) {
            if (b - a < 2 || (script(a) != kClassHiragana && script(a) != kClassKatakana)) return false;
            for (int c = a; c < b; ++c) {
                if (script(c) != script(a) || pos_[c] < 0 || out_[pos_[c]].origin == ReadingOrigin::CORRECTION) return false;
            }
            return true;
        };
        // Hiragana after kanji may be their okurigana (木枯らし, 木枯 こがらし): the kanji are a word of
        // the dictionary read as the records read them. Hiragana that begin voiced are the second
        // part of the word, voiced as such parts are (ななくさがゆ), but for the nouns written in
        // hiragana that begin so (そだい ごみ).
        const auto word_before_hiragana = [&](int a, int b) {
            if (script(b) != kClassHiragana) return true;
            std::string kana;
            for (int c = b; c < to; ++c) kana += mecab_[c].surface;
            const std::string_view first = std::string_view(kana).substr(0, 2);
            const bool voiced = std::any_of(kVoicedKana.begin(), kVoicedKana.end(),
                                            [&](const auto& pair) { return pair.first == first; });
            if (voiced && std::find(kVoicedKanaNouns.begin(), kVoicedKanaNouns.end(), kana) == kVoicedKanaNouns.end()) {
                return false;
            }
            std::string text;
            for (int c = a; c < b; ++c) text += mecab_[c].surface;
            const auto value = dictionaries().dictionary_index.find(text);
            return value && plain_reading(*value) == with_u_for_prolonged(readings(a, b));
        };
        int at = to;
        while (at > from && script(at - 1) == script(to - 1)) --at;
        if (kana_run(at, to) && kanji_run(from, at) && word_before_hiragana(from, at)) {
            breaks_[static_cast<std::size_t>(pos_[at])] = true;
            divide(from, at);
            return;
        }
        at = from;
        while (at < to && script(at) == script(from)) ++at;
        if (kana_run(from, at) && kanji_run(at, to)) {
            breaks_[static_cast<std::size_t>(pos_[at])] = true;
            divide(at, to);
            return;
        }
        divide(from, to);
    }

    // Divides the MeCab records [from, to) of a person's name read with の between the family name
    // and the given name (源頼朝 みなもとのよりとも, 平清盛 たいらのきよもり): the の ends the family
    // name and the given name stands apart. The division is taken where both names' readings align
    // with their kanji, at MeCab's boundary between two names first, and only where one の of the
    // reading divides so (not in 中大兄皇子 なかのおおえのおうじ).
    void divide_name(int from, int to) {
        if (to - from < 2) return;
        const std::string reading = readings(from, to);
        int found_at = 0;
        std::size_t found_p = 0;
        YomiArray family;
        YomiArray given;
        for (std::size_t p = 2; p + 2 < reading.size(); p += 2) {
            if (reading.compare(p, 2, "の") != 0) continue;
            // A の that a long vowel or a small kana follows is inside a name (伊能 いのー), not
            // between two: no reading begins with either.
            const std::string_view next = std::string_view(reading).substr(p + 2, 2);
            if (next == "ー" || is_small_kana(next)) continue;
            for (int pass = 0; pass < 2; ++pass) {
                int at = from + 1;
                YomiArray left;
                YomiArray right;
                for (; at < to; ++at) {
                    if ((mecab_[at].extra_values[kMorphemeStartValue] == 1) == (pass == 0) &&
                        aligned(from, at, std::string_view(reading).substr(0, p), left) &&
                        aligned(at, to, std::string_view(reading).substr(p + 2), right)) {
                        break;
                    }
                }
                if (at == to) continue;
                if (found_at > 0 && found_p != p) return;
                found_at = at;
                found_p = p;
                family = std::move(left);
                given = std::move(right);
                break;
            }
        }
        if (found_at == 0) return;
        for (int c = from; c < to; ++c) {
            out_[pos_[c]].reading = c < found_at ? family[static_cast<std::size_t>(c - from)].reading
                                                 : given[static_cast<std::size_t>(c - found_at)].reading;
        }
        out_[pos_[found_at - 1]].reading += "の";
        // The の decides where the name divides, whatever the dictionary's words said before.
        for (int c = from + 1; c < to; ++c) breaks_[static_cast<std::size_t>(pos_[c])] = c == found_at;
    }

private:
    // The reading kana of the records [from, to), one part per character, when it aligns with their
    // kanji.
    bool aligned(int from, int to, std::string_view kana, YomiArray& parts) const {
        std::string text;
        for (int c = from; c < to; ++c) {
            if (pos_[c] < 0 || out_[pos_[c]].origin == ReadingOrigin::CORRECTION) return false;
            text += mecab_[c].surface;
        }
        if (align_reading(kana, text, parts) != to - from) return false;
        for (const YomiData& part : parts) {
            if (part.surface.empty() || part.reading.empty()) return false;
        }
        return true;
    }

    // The first division of [from, to) into two dictionary words, the middle tried first, and the
    // divisions of both parts; false when there is none.
    bool divide_once(int from, int to, bool before_suffix) {
        const int middle = (from + to) / 2;
        for (int step = 0; step <= (to - from) / 2; ++step) {
            for (int at : {middle - step, middle + step}) {
                if (at - from < 2 || to - at < 2 || !may_divide_at(at, before_suffix)) continue;
                // Suffixes alone are no part of their own: 展示室内 is てんじしつ with ない, not
                // てんじ with 室内.
                if (before_suffix && only_suffixes(at, to)) continue;
                bool numeral = true;  // a numeral is no part of its own (50おんず)
                for (int c = from; c < at; ++c) numeral = numeral && is_kanji_numeral(mecab_[c].surface);
                if (numeral) continue;
                const auto left_value = part_value(from, at);
                const auto right_value = part_value(at, to);
                if (!left_value || !right_value || !readings_agree(from, at, to, *left_value, *right_value)) continue;
                // A noun made of a verb of one or two morae stays with the rest (やきそば), as it does
                // across MeCab's words (くびふり).
                if (!long_enough(from, at) || !long_enough(at, to)) continue;
                divide(from, at);
                breaks_[static_cast<std::size_t>(pos_[at])] = true;
                divide(at, to);
                return true;
            }
        }
        return false;
    }

    // Divides one of MeCab's nouns of four kanji into two words of two where one half is a word of
    // the dictionary and the other is not, or where both halves begin with the same kanji, each kanji
    // read on its own (一石二鳥 いっせき にちょー, 被子植物 ひし しょくぶつ, 半信半疑 はんしん はんぎ):
    // a word of two kanji with another pair, not a word of three with a
    // suffix or prefix (不可能性), nor, but for such a pair, a noun of an action, which is one word
    // with する (四捨五入). Names divide by their readings (divide_name).
    void divide_in_halves(int from, int to) {
        if (to - from != 4 || mecab_[from].kind == kKindPersonName || !kanji_read_alone(from, to)) return;
        for (int c = from + 1; c < to; ++c) {
            if (mecab_[c].extra_values[kMorphemeStartValue] == 1) return;  // one of MeCab's words
        }
        const auto word = [&](int a, int b) {
            std::string text;
            for (int c = a; c < b; ++c) text += mecab_[c].surface;
            return dictionaries().dictionary_index.find(text).has_value();
        };
        // Two halves that begin alike pair as two words (一長一短, 半信半疑).
        const bool pair = mecab_[from].surface == mecab_[from + 2].surface;
        if (!pair && (word(from, from + 2) == word(from + 2, to) || mecab_[from].kind == kKindSuruNoun)) return;
        if (word(from, from + 3) || word(from + 1, to)) return;
        breaks_[static_cast<std::size_t>(pos_[from + 2])] = true;
    }

    // Divides a compound of three kanji whose first kanji is a native noun of three morae or more
    // before a Sino-Japanese word of two, each of its kanji read in its Sino-Japanese reading (南半球
    // みなみ はんきゅー, 東海岸 ひがし かいがん, 紫式部 むらさき しきぶ); native words join
    // (畑仕事 はたけしごと, 柱時計 はしらどけい).
    void divide_native(int from, int to) {
        if (!kanji_read_alone(from, to) || !native_part(mecab_[from].surface, out_[pos_[from]].reading)) return;
        std::string rest;
        for (int c = from + 1; c < to; ++c) {
            const std::string reading = with_u_for_prolonged(out_[pos_[c]].reading);
            if (!dictionaries().onyomi_index.has_pair(mecab_[c].surface, reading)) return;
            rest += mecab_[c].surface;
        }
        if (dictionaries().dictionary_index.find(rest)) breaks_[static_cast<std::size_t>(pos_[from + 1])] = true;
    }

    // The MeCab records [from, to) are kanji, each with a reading of its own that no correction set.
    bool kanji_read_alone(int from, int to) const {
        for (int c = from; c < to; ++c) {
            if (sjis_char_class(mecab_[c].surface) != kClassKanji || pos_[c] < 0 || out_[pos_[c]].reading.empty() ||
                out_[pos_[c]].origin == ReadingOrigin::CORRECTION) {
                return false;
            }
        }
        return true;
    }

    // MeCab record at lies inside one of MeCab's place names (名詞,固有名詞,地域), not at its start.
    bool inside_place_name(int at) const {
        if (mecab_[at].extra_values[kMorphemeStartValue] == 1) return false;
        int first = at;
        while (first > 0 && mecab_[first].extra_values[kMorphemeStartValue] != 1) --first;
        return mecab_[first].kind == kKindPlaceName;
    }

    // The MeCab records [from, to) are suffixes of MeCab's, each beginning a morpheme of its own.
    bool only_suffixes(int from, int to) const {
        for (int c = from; c < to; ++c) {
            if (mecab_[c].extra_values[kMorphemeStartValue] == 1 && mecab_[c].kind != kContinuationKind) return false;
        }
        return mecab_[from].extra_values[kMorphemeStartValue] == 1;
    }

    // Not a noun made of a verb, kanji with okurigana, of one or two morae (焼き in 焼きそば).
    bool long_enough(int from, int to) const {
        const bool okurigana = sjis_char_class(mecab_[from].surface) == kClassKanji &&
                               is_hiragana_char(mecab_[to - 1].surface);
        return !okurigana || morae(readings(from, to)) >= 3;
    }

    // The dictionary value of the part [from, to): its word, or the word of all but its last kanji
    // with the reading of that kanji (報知|器, 水産|省), a suffix that the word takes.
    std::optional<std::string> part_value(int from, int to) const {
        std::string text;
        for (int c = from; c < to; ++c) text += mecab_[c].surface;
        const auto& index = dictionaries().dictionary_index;
        if (const auto value = index.find(text)) return std::string(*value);
        if (to - from < 3 || pos_[to - 1] < 0 || sjis_char_class(mecab_[to - 1].surface) != kClassKanji) return std::nullopt;
        const auto head = index.find(std::string_view(text).substr(0, text.size() - mecab_[to - 1].surface.size()));
        if (!head || out_[pos_[to - 1]].reading.empty()) return std::nullopt;
        return std::string(*head) + "_" + out_[pos_[to - 1]].reading;
    }

    // A division falls between two of MeCab's morphemes (before a suffix only when asked), or inside
    // one of its compound nouns of four kanji or more (生年|月日), but never inside a shorter word of
    // MeCab's (日本海|側, not 日本|海側) nor after a prefix.
    bool may_divide_at(int at, bool before_suffix) const {
        if (mecab_[at].extra_values[kMorphemeStartValue] == 1) {
            int before = at - 1;
            while (before > 0 && mecab_[before].extra_values[kMorphemeStartValue] != 1) --before;
            return (before_suffix || mecab_[at].kind != kContinuationKind) && mecab_[before].kind != kKindPrefix;
        }
        if (before_suffix) return false;
        int first = at;
        while (first > 0 && mecab_[first].extra_values[kMorphemeStartValue] != 1) --first;
        int last = at + 1;
        while (last < static_cast<int>(mecab_.size()) && mecab_[last].extra_values[kMorphemeStartValue] != 1) ++last;
        const int kind = mecab_[first].kind;
        return last - first >= 4 &&
               (kind == 1 || kind == kKindPersonName || kind == 3 || kind == 4 || kind == kKindSuruNoun || kind == kKindAdverbialNoun);
    }

    std::string readings(int from, int to) const {
        std::string text;
        for (int c = from; c < to; ++c) text += out_[pos_[c]].reading;
        return text;
    }

    // The records of [from, at) and [at, to) read as the two parts do in the dictionary; true also
    // when their readings are spread again so that they do.
    bool readings_agree(int from, int at, int to, std::string_view left_value, std::string_view right_value) {
        for (int c = from; c < to; ++c) {
            if (pos_[c] < 0 || out_[pos_[c]].origin == ReadingOrigin::CORRECTION) return false;
        }
        const std::string left_kana = plain_reading(left_value);
        const std::string right_kana = plain_reading(right_value);
        if (right_kana.empty()) return false;
        // The right part begins with its own first kana, or with its voiced form (かぶしき がいしゃ).
        if (begins_with_kana(out_[pos_[at]].reading, right_kana.substr(0, 2))) return true;
        // The left part reads as the dictionary's word (せいねん|がっぴ, where 月日 is つきひ there);
        // not so in one of MeCab's place names, whose parts read otherwise are no words of their own
        // (瀬戸内海 せとないかい, not せと with 内海 うちうみ).
        if (with_u_for_prolonged(readings(from, at)) == left_kana && !inside_place_name(at)) return true;
        const std::string ours = readings(from, to);
        const std::string theirs = with_u_for_prolonged(ours);
        if (theirs.size() != left_kana.size() + right_kana.size() || !theirs.starts_with(left_kana) ||
            !begins_with_kana(std::string_view(theirs).substr(left_kana.size()), right_kana.substr(0, 2)) ||
            std::string_view(theirs).substr(left_kana.size() + 2) != std::string_view(right_kana).substr(2)) {
            return false;
        }
        spread(from, at, left_value, std::string_view(ours).substr(0, left_kana.size()));
        spread(at, to, right_value, std::string_view(ours).substr(left_kana.size()));
        return true;
    }

    // Gives the records [from, to) the reading kana, cut where the dictionary value cuts it between
    // its characters; a value that does not cut it once per character leaves it whole on the first.
    void spread(int from, int to, std::string_view value, std::string_view kana) {
        std::vector<std::size_t> sizes;
        std::size_t size = 0;
        for (std::size_t p = 0; p < value.size(); p += sjis_char_len(value, p)) {
            if (value[p] == ' ') return;
            if (value[p] == '_') {
                sizes.push_back(size);
                size = 0;
            } else {
                size += sjis_char_len(value, p);
            }
        }
        sizes.push_back(size);
        if (sizes.size() != static_cast<std::size_t>(to - from)) sizes.assign(1, kana.size());
        std::size_t p = 0;
        for (int c = from; c < to; ++c) {
            const std::size_t k = static_cast<std::size_t>(c - from);
            const std::size_t length = k < sizes.size() ? sizes[k] : 0;
            out_[pos_[c]].reading = std::string(kana.substr(p, length));
            p += length;
        }
    }

    YomiArray& out_;
    const YomiArray& mecab_;
    const std::vector<int>& pos_;
    std::vector<bool>& breaks_;
};

// MeCab record j begins a suffix (名詞,接尾 after a word: 保険|証, 東京|都, 150円|台, 客|向け) that
// the matcher reads as MeCab does: it joins the word before it, as every suffix does. A suffix read
// otherwise may be a noun that MeCab took for one (一日中|雨, MeCab う), and keeps the matcher's break.
bool agreed_suffix(const YomiArray& out, const std::vector<int>& pos, const YomiArray& mecab, int mecab_count, int j) {
    if (mecab[j].kind != kContinuationKind || mecab[j].extra_values[kMorphemeStartValue] != 1) return false;
    for (int k = j; k < mecab_count && (k == j || mecab[k].extra_values[kMorphemeStartValue] != 1); ++k) {
        if (pos[static_cast<std::size_t>(k)] < 0 || mecab[k].reading.empty()) return false;
        const std::string& ours = out[pos[static_cast<std::size_t>(k)]].reading;
        if (ours != mecab[k].reading && with_u_for_prolonged(ours) != mecab[k].reading) return false;
    }
    return true;
}

// The length in characters of MeCab's word (one line of its output) that record j belongs to.
int mecab_word_chars(const YomiArray& mecab, int mecab_count, int j) {
    const MecabWord word = mecab_word_at(mecab, mecab_count, j);
    return word.end - word.first;
}

// MeCab record j begins a suffix of kanji (名詞,接尾) that is a noun of its own: after a particle,
// where no suffix stands (前と|後, MeCab ご), or after a noun, read by the matcher as the word the
// kanji is alone and not as MeCab's suffix, where the two make no word of the dictionary (一日中|雨
// あめ, MeCab う; but せんたくもの, a word, and 2ばんせん, the suffix voiced).
// word_kind: the kind of the word the suffix follows.
bool noun_taken_for_suffix(const YomiArray& out, const std::vector<int>& pos, const YomiArray& mecab, int mecab_count,
                           int j, int word_kind) {
    if (j == 0 || mecab[j].kind != kContinuationKind || mecab[j].extra_values[kMorphemeStartValue] != 1) return false;
    int before = j - 1;
    while (before > 0 && mecab[before].extra_values[kMorphemeStartValue] != 1) --before;
    if (word_kind == kParticleKind && mecab[before].kind == kParticleKind) return true;  // also in kana: が|くんくんと
    if (sjis_char_class(mecab[j].surface) != kClassKanji) return false;
    // After a verb's stem it is the second part of a compound (しらべもの, やきいろ).
    if (!is_noun_kind(word_kind)) return false;
    std::string suffix;
    std::string ours;
    int end = j;
    for (; end < mecab_count && (end == j || mecab[end].extra_values[kMorphemeStartValue] != 1); ++end) {
        const int at = pos[static_cast<std::size_t>(end)];
        if (at < 0 || out[at].origin == ReadingOrigin::CORRECTION) return false;
        suffix += mecab[end].surface;
        ours += out[at].reading;
    }
    std::string theirs;
    for (int k = j; k < end; ++k) theirs += mecab[k].reading;
    if (ours.size() < 2 || theirs.size() < 2 || begins_with_kana(ours, theirs.substr(0, 2)) ||
        begins_with_kana(theirs, ours.substr(0, 2))) {
        return false;
    }
    const auto& index = dictionaries().dictionary_index;
    const auto alone = index.find(suffix);
    if (!alone || plain_reading(*alone) != with_u_for_prolonged(ours)) return false;
    int first = j - 1;
    while (first > 0 && mecab[first].extra_values[kMorphemeStartValue] != 1) --first;
    std::string joined;
    for (int k = first; k < end; ++k) joined += mecab[k].surface;
    return !index.find(joined).has_value();
}

// MeCab record j, inside the verb m that begins with お or ご, begins the humble いたす after the
// verb's stem (おかけ|いたします, one verb for MeCab): it stands apart, as it does after お with a
// stem that MeCab gives apart (おとどけ いたします).
bool humble_verb_inside(const YomiArray& mecab, int mecab_count, int j, const Morpheme& m) {
    if (m.kind != kKindVerb || m.text.size() < 8 || (!m.text.starts_with("お") && !m.text.starts_with("ご"))) return false;
    if (j < 2 || mecab[j].surface != "い" || j + 2 >= mecab_count || mecab[j + 1].surface != "た" ||
        mecab[j].extra_values[kMorphemeStartValue] == 1) {
        return false;
    }
    const std::string& after = mecab[j + 2].surface;
    return after == "し" || after == "す" || after == "さ" || after == "せ" || after == "そ";
}

// MeCab record j, inside the verb m, is the verb of coming or going after its て (やって|来る,
// ついて|行く, one verb for MeCab): くる and いく after て stand apart, as they do after any verb's て.
bool verb_after_te(const YomiArray& mecab, int mecab_count, int j, const Morpheme& m) {
    // The て ends a verb's stem within the same morpheme (not the で of でき).
    if (m.kind != kKindVerb || j < 2 || (mecab[j - 1].surface != "て" && mecab[j - 1].surface != "で") ||
        mecab[j - 1].kind != kContinuationKind || mecab[j - 1].extra_values[kMorphemeStartValue] == 1) {
        return false;
    }
    if (mecab[j].surface == "来" || mecab[j].surface == "行") return true;
    std::string rest;
    for (int k = j; k < mecab_count && mecab[k].kind == kContinuationKind &&
                    mecab[k].extra_values[kMorphemeStartValue] != 1;
         ++k) {
        rest += mecab[k].reading;
    }
    // The stems and forms of くる and いく (ゆく) as MeCab cuts them.
    static constexpr std::string_view kForms[] = {"く", "くる", "くれ", "こ", "こい", "こよ", "き",
                                                  "い", "いく", "いけ", "いか", "いき", "いこ", "いっ",
                                                  "ゆく", "ゆけ", "ゆか", "ゆき", "ゆこ"};
    return std::find(std::begin(kForms), std::end(kForms), rest) != std::end(kForms);
}

// MeCab begins a word at the kanji r, inside a run of kanji, or after a particle p of its, that the
// matcher read as one word, and reads r otherwise than the matcher (予熱 よねつ, MeCab 予|熱し あつし;
// 一か八か いちかばちか, MeCab 八 はち): its boundary comes with a reading the matcher did not take and
// decides nothing.
bool misread_boundary(const YomiArray& result, const YomiData& r, const YomiData& m, const Morpheme& p) {
    const int before = result.empty() ? kClassOther : sjis_char_class(result.back().surface);
    if ((before != kClassKanji && !(before == kClassHiragana && p.kind == kKindParticle)) ||
        sjis_char_class(r.surface) != kClassKanji || r.reading.empty() || m.reading.empty()) {
        return false;
    }
    return with_u_for_prolonged(r.reading) != m.reading;
}

// MeCab record j is inside one of MeCab's words (not at its start, nor at a suffix of it) that the
// main dictionary holds whole.
bool in_dictionary_word(const YomiArray& mecab, int mecab_count, int j) {
    if (mecab[j].extra_values[kMorphemeStartValue] == 1) return false;
    const std::string word = mecab_word_at(mecab, mecab_count, j).text;
    return word.size() >= 6 && dictionaries().dictionary_index.find(word).has_value();
}

// Morpheme m begins ます or です lengthened inside (ま|ー|す, で|ー|す), which MeCab does not know: the
// ending of the word before.
bool lengthened_polite_ending(const std::vector<Morpheme>& morphemes, int m) {
    const std::size_t k = static_cast<std::size_t>(m);
    if (k + 2 >= morphemes.size() || (morphemes[k].text != "ま" && morphemes[k].text != "で")) return false;
    return morphemes[k + 1].prolonged && morphemes[k + 2].text.starts_with("す");
}

// A verb in a 未然 or 連用タ接続 form that no auxiliary follows, as MeCab cuts a kana word it does
// not know (そろ|ばん, ぶら|こ, ひとり|ぼっ|ちの): after such a form only an auxiliary or a particle
// goes on.
bool stray_irrealis(const Morpheme& m, const Morpheme* next) {
    if ((m.kind != kKindVerb && m.kind != kKindDependentVerb) ||
        (m.details & (kIrrealisDetail | kJoiningFormDetail)) == 0) {
        return false;
    }
    return next != nullptr && next->kind != kKindAuxiliary && next->kind != kKindParticle &&
           next->kind != kKindCompoundParticle && next->kind != 24;
}

// MeCab's boundary between the kana morphemes p and k (next after k) is no word boundary but a cut
// it made in a kana word it did not know: after a stray 未然 form (そろ|ばん) or a filler of one
// kana, or between a short noun in hiragana, not a pronoun, and a noun in hiragana (さい|ころ) or a
// stray 未然 form (どん|ぶら) with no particle between, which written text does not leave out there.
bool misparsed_kana(const Morpheme& p, const Morpheme& k, const Morpheme* next) {
    if (!p.kana || p.katakana || !k.own_kana || k.katakana) return false;
    if (stray_irrealis(p, &k)) return true;
    // A filler of one kana glued to the kana after it (あ|ご|ひも, え|いや|っと): a filler said
    // on its own stands before a comma. (The と that quotes, opening a segment after 」, is no
    // filler, whatever MeCab says: 」と みんなで.)
    if ((p.details & kFillerDetail) != 0 && p.chars == 1 && p.text != "と") return true;
    if ((p.details & kPronounDetail) != 0) return false;
    // A noun or an adverb in kana before such a form (ひとり|ぼっ, どん|ぶら).
    if ((p.kind == 1 || p.kind == kKindAdverb) && stray_irrealis(k, next)) return true;
    return p.kind == 1 && p.chars <= 2 && (is_noun_kind(k.kind) || k.kind == 11);
}

// A morpheme that a compound noun's run of kanji goes on over: a noun of kanji, or a prefix or
// suffix of kanji, but no numeral.
// A suffix in kana that MeCab joined to it ends the run (ちほー ぎんこー|どーし).
bool compound_member(const Morpheme& m);
// A noun of MeCab's of four characters or more, of kanji and kana (粗大ごみ, 種子島宇宙センター).
bool mixed_noun(const Morpheme& m) {
    if (m.kind != 1 && m.kind != 3 && m.kind != 4) return false;
    if (m.own_chars < 4 || m.own_kanji_only || !m.kanji) return false;
    for (std::size_t p = 0; p < 2 * static_cast<std::size_t>(m.own_chars); p += 2) {
        const int cls = sjis_char_class(std::string_view(m.text).substr(p, 2));
        if (cls != kClassKanji && cls != kClassHiragana && cls != kClassKatakana && cls != kClassProlonged) return false;
    }
    return true;
}
bool compound_member(const Morpheme& m) {
    return m.own_kanji_only && ((m.kind >= 1 && m.kind <= 5) || m.kind == 8 || m.kind == kKindNaiStemNoun ||
                                m.kind == kKindAdverbialNoun || m.kind == kKindPrefix);
}

// Morpheme m is MeCab's one particle of a case particle and a verb form (について, という,
// を通して), written as two words.
bool particle_with_verb(const Morpheme& m, std::string_view first) {
    return m.kind == kKindCompoundParticle && m.chars >= 3 && (first == "に" || first == "と" || first == "を");
}

// A word of a compound noun that a transcriber writes apart: two characters or more, with a kanji
// or in katakana. own: the word's own characters count, without the suffix MeCab joined to it (a
// one-kanji word with its suffix, 客|向け, joins the word before it).
bool compound_part(const Morpheme& m, bool own = false) {
    return (own ? m.own_chars : m.chars) >= 2 && (m.kanji || m.katakana);
}

// Morpheme m is a noun of one kanji read in its native reading and not in a Sino-Japanese one
// (顔 かお, 汗 あせ; not 損 そん): with する it is a noun and a verb, the を between them left out.
// result: the records up to m's, m's the last with a surface.
bool native_noun(const Morpheme& m, const YomiArray& result) {
    if (m.kind != 1 || m.chars != 1 || !m.kanji_only || (m.details & kPronounDetail) != 0) return false;
    auto r = result.rbegin();
    while (r != result.rend() && r->surface.empty()) ++r;
    if (r == result.rend() || r->surface != m.text || r->reading.empty()) return false;
    const std::string reading = with_u_for_prolonged(r->reading);
    const auto& d = dictionaries();
    return d.kunyomi_index.has_pair(m.text, reading) && !d.onyomi_index.has_pair(m.text, reading);
}

// MeCab record j is the one after the 大 that opens morpheme m, a prefix or a noun of three
// characters or more (三|大都市), after a numeral without a counter: 大 joins the numeral as its
// suffix (3だい, the three great ...), and the word after it stands apart (3だい としけん).
bool after_numeral_dai(const std::vector<Morpheme>& morphemes, int m, const YomiArray& mecab, int j) {
    if (m < 1 || j < 1 || mecab[j - 1].surface != "大" || mecab[j - 1].extra_values[kMorphemeStartValue] != 1) return false;
    const Morpheme& word = morphemes[static_cast<std::size_t>(m)];
    const Morpheme& numeral = morphemes[static_cast<std::size_t>(m) - 1];
    if (numeral.kind != kKindNumeral || numeral.own_chars != numeral.chars || !numeral.kanji_only) return false;
    return word.kind == kKindPrefix ? word.chars == 1 : (is_noun_kind(word.kind) && word.own_chars >= 3);
}

// Record i lies in the hiragana that open a word of the main dictionary of hiragana and then
// kanji (うがい薬, ぬか漬け), which the matcher read whole, as the dictionary reads it: no word break
// of the matcher's stands between the word's records, and the word opens the matcher's run.
bool in_matched_word(const YomiArray& out, int n, int i) {
    int a = i;
    while (a > 0 && !out[a - 1].surface.empty()) --a;
    int f = a;  // the first kanji
    while (f < n && is_hiragana_char(out[f].surface)) ++f;
    if (f <= i || f - a < 2 || f >= n || sjis_char_class(out[f].surface) != kClassKanji) return false;
    std::string text;
    std::string reading;
    for (int e = a; e < n && !out[e].surface.empty() && e - a < 8; ++e) {
        text += out[e].surface;
        reading += out[e].reading;
        if (e < f) continue;
        const auto value = dictionaries().dictionary_index.find(text);
        if (value && plain_reading(*value) == with_u_for_prolonged(reading)) return true;
    }
    return false;
}

// Morpheme m, an amount, ends in a unit written in katakana (2センチ, 5キロ): a noun of one kanji
// after it is its suffix (2センチはば, 5キロさき).
bool unit_in_katakana(const Morpheme& m) {
    if (m.text.size() < 4) return false;
    const int last = sjis_char_class(std::string_view(m.text).substr(m.text.size() - 2));
    return last == kClassKatakana || last == kClassProlonged;
}

// A verb's 連用 form that a case particle follows is a noun (けし|わすれと, ずぶ|ぬれの).
bool nominal_verb(const Morpheme& m, const Morpheme* next) {
    return m.kind == kKindVerb && (m.details & kContinuativeDetail) != 0 && (m.details & kJoiningFormDetail) == 0 &&
           next != nullptr && next->kind == kKindParticle &&
           (next->text == "が" || next->text == "を" || next->text == "に" || next->text == "の" || next->text == "と" ||
            next->text == "で" || next->text == "は" || next->text == "も" || next->text == "へ" || next->text == "や");
}

// A morpheme that can be a part of a compound noun for the count of morae: a common or proper noun
// (not a person's name, nor a time word that merely stands beside another: らいねん はる), a noun of
// the サ変 or ナイ kind, or such a verb's form.
bool mora_compound_part(const Morpheme& m, const Morpheme* next) {
    if ((m.details & kPronounDetail) != 0) return false;
    return m.kind == 1 || m.kind == 3 || m.kind == 4 || m.kind == kKindSuruNoun || m.kind == kKindNaiStemNoun ||
           nominal_verb(m, next);
}

// A noun made of a verb: a 連用 form that a particle follows, or a noun of kanji with okurigana
// (振り, 空き, 茅葺き).
bool verb_noun(const Morpheme& m, const Morpheme* next) {
    if (nominal_verb(m, next)) return true;
    if (m.kind != 1 || !m.kanji || m.own_chars < 2) return false;
    const std::string_view own = std::string_view(m.text).substr(0, 2 * static_cast<std::size_t>(m.own_chars));
    return sjis_char_class(own.substr(0, 2)) == kClassKanji && is_hiragana_char(own.substr(own.size() - 2));
}

}  // namespace

namespace {

// The morpheme of chars MeCab records from j, the last chars records with a surface in result,
// holds the okurigana that next_surface writes after it.
bool okurigana_of(const YomiArray& result, const YomiArray& mecab, int j, int chars, std::string_view next_surface) {
    if (j < 0 || chars <= 0) return false;
    std::string ours;
    std::string theirs;
    int k = static_cast<int>(result.size());
    for (int c = chars - 1; c >= 0; --c) {
        do --k;
        while (k >= 0 && result[static_cast<std::size_t>(k)].surface.empty());
        if (k < 0 || result[static_cast<std::size_t>(k)].surface != mecab[j + c].surface) return false;
        ours.insert(0, result[static_cast<std::size_t>(k)].reading);
        theirs.insert(0, mecab[j + c].reading);
    }
    return short_of_written_okurigana(ours, theirs, mecab[j + chars - 1].surface, next_surface);
}

}  // namespace

int mark_word_breaks(YomiArray& out, int n, const YomiArray& mecab, int mecab_count) {
    if (mecab_count <= 0) return n;
    // The morpheme of each MeCab record: its first record's kind, its length in characters.
    std::vector<int> start(static_cast<std::size_t>(mecab_count));
    std::vector<Morpheme> morphemes;
    for (int j = 0; j < mecab_count; ++j) {
        if (j == 0 || mecab[j].kind != kContinuationKind) {
            morphemes.push_back({mecab[j].kind, 0, false, true, true, true, true, 0, true, true,
                                 mecab[j].extra_values[kMorphemeDetailsValue], {}});
        }
        Morpheme& m = morphemes.back();
        ++m.chars;
        const int cls = sjis_char_class(mecab[j].surface);
        m.kanji = m.kanji || cls == kClassKanji;
        m.katakana = m.katakana && (cls == kClassKatakana || cls == kClassProlonged);
        m.prolonged = m.prolonged && cls == kClassProlonged;
        m.kana = m.kana && (cls == kClassHiragana || cls == kClassKatakana || cls == kClassProlonged);
        m.kanji_only = m.kanji_only && cls == kClassKanji;
        if (m.own_chars == m.chars - 1 && (m.chars == 1 || mecab[j].extra_values[kMorphemeStartValue] != 1)) {
            ++m.own_chars;
            m.own_kana = m.own_kana && (cls == kClassHiragana || cls == kClassKatakana || cls == kClassProlonged);
            m.own_kanji_only = m.own_kanji_only && cls == kClassKanji;
        }
        m.text += mecab[j].surface;
        start[static_cast<std::size_t>(j)] = static_cast<int>(morphemes.size()) - 1;
    }
    // Pieces of a kana word that MeCab did not know, for the breaks a noun: a classical auxiliary in
    // kana after no 連用 form of an inflected word (ふせぐ|し|くみ), and one kana before a morpheme
    // that begins with a small kana, which no word does (が|に|ゃんにゃん, は|き|ゃっきゃっと).
    for (std::size_t m = 0; m < morphemes.size(); ++m) {
        Morpheme& k = morphemes[m];
        if (!k.kana || k.katakana) continue;
        const bool classical = (k.details & kClassicalDetail) != 0 &&
                               !(m > 0 && is_inflecting_kind(morphemes[m - 1].kind) &&
                                 (morphemes[m - 1].details & kContinuativeDetail) != 0);
        const bool cut_late = k.chars == 1 && m + 1 < morphemes.size() && morphemes[m + 1].kana &&
                              cannot_begin_word(morphemes[m + 1].text) && !morphemes[m + 1].text.starts_with("ー") &&
                              !morphemes[m + 1].text.starts_with("々");
        if (classical || cut_late) k.kind = 1;
    }
    // The out record of each MeCab record: they pair in order, as for the particles.
    std::vector<int> pos(static_cast<std::size_t>(mecab_count), -1);
    for (int i = 0, j = 0; i < n && j < mecab_count; ++i) {
        if (out[i].surface.empty()) continue;
        if (out[i].surface == mecab[j].surface) pos[static_cast<std::size_t>(j)] = i;
        ++j;
    }
    // The records where a part of a compound noun begins: in one of MeCab's nouns of four kanji or
    // more, or in a run of its kanji nouns, prefixes and suffixes that holds more than one word.
    std::vector<bool> compound_break(static_cast<std::size_t>(n), false);
    CompoundDivision division(out, mecab, pos, compound_break);
    for (int j0 = 0; j0 < mecab_count;) {
        int j1 = j0;
        int words = 0;
        int next = j0;  // where the next run may begin
        bool single_noun = false;
        while (j1 < mecab_count) {
            const Morpheme& m = morphemes[static_cast<std::size_t>(start[static_cast<std::size_t>(j1)])];
            // One of MeCab's nouns of kanji and kana is a compound of its own (粗大ごみ, 種子島宇宙センター).
            if (words == 0 && mixed_noun(m)) {
                single_noun = true;
                ++words;
                next = j1 + m.chars;
                j1 += m.own_chars;
                break;
            }
            if (!compound_member(m)) break;
            single_noun = words == 0 && (m.kind == 1 || m.kind == kKindPersonName || m.kind == 3 || m.kind == 4 || m.kind == kKindSuruNoun ||
                                         m.kind == kKindAdverbialNoun);
            ++words;
            next = j1 + m.chars;
            if (!m.kanji_only) {
                j1 += m.own_chars;
                break;
            }
            j1 += m.chars;
        }
        if (words == 1 && single_noun && mixed_noun(morphemes[static_cast<std::size_t>(start[static_cast<std::size_t>(j0)])])) {
            division.divide_mixed(j0, j1);
        } else if (words > 1 || (words == 1 && single_noun)) {
            division.divide(j0, j1);
        }
        j0 = next > j0 ? next : j0 + morphemes[static_cast<std::size_t>(start[static_cast<std::size_t>(j0)])].chars;
    }
    for (int j0 = 0; j0 < mecab_count;) {
        int j1 = j0;
        while (j1 < mecab_count) {
            const Morpheme& m = morphemes[static_cast<std::size_t>(start[static_cast<std::size_t>(j1)])];
            if (m.kind != kKindPersonName || !m.kanji_only) break;
            j1 += m.chars;
        }
        if (j1 > j0) division.divide_name(j0, j1);
        j0 = j1 > j0 ? j1 : j0 + morphemes[static_cast<std::size_t>(start[static_cast<std::size_t>(j0)])].chars;
    }
    YomiArray result;
    result.reserve(static_cast<std::size_t>(n) + 8);
    int j = 0;
    int previous_morpheme = -1;      // morpheme of the last record with a surface
    bool own_break = false;          // the last break is one this step put inside a morpheme
    std::string previous_surface;
    for (int i = 0; i < n; ++i) {
        const YomiData& r = out[i];
        if (r.surface.empty()) {
            // One word space where a break this step put meets the matcher's (に| |たいして).
            const bool doubled = r.reading == " " && !result.empty() && result.back().surface.empty() &&
                                 result.back().reading == " ";
            if (!doubled) result.push_back(r);
            continue;
        }
        int morpheme = -1;
        bool opens = false;
        bool glued = false;
        // Records pair with MeCab's in order, as for the particles; one whose surface differs
        // takes no part.
        if (j < mecab_count) {
            if (mecab[j].surface == r.surface) {
                morpheme = start[static_cast<std::size_t>(j)];
                opens = j == 0 || mecab[j].kind != kContinuationKind;
                glued = glued_particle(mecab, mecab_count, j, out, i);
                // A break inside one of MeCab's words of two characters, alone or with its suffix, is
                // no word break (しゅーまつ, おーふく, むらびとたち, ひとり): a part of a compound has two
                // or more. A longer one may hold a noun MeCab took for a suffix (1にちじゅー あめ), where
                // the matcher's break stays.
                const int chars = morphemes[static_cast<std::size_t>(morpheme)].chars;
                const bool in_short_word = chars == 2 || mecab_word_chars(mecab, mecab_count, j) == 2;
                // Nor is one before the okurigana of a kanji in one of MeCab's words (うらがえ|し).
                const bool okurigana =
                    is_hiragana_char(r.surface) && j > 0 && sjis_char_class(mecab[j - 1].surface) == kClassKanji;
                // Nor one inside a word of MeCab's that the dictionary holds (段ボール).
                if (!opens && (in_short_word || okurigana || in_dictionary_word(mecab, mecab_count, j) ||
                               agreed_suffix(out, pos, mecab, mecab_count, j)) &&
                    r.origin != ReadingOrigin::CORRECTION && !own_break) {
                    while (!result.empty() && result.back().surface.empty() && result.back().reading == " ") result.pop_back();
                }
                // A compound's parts stand apart where each part has its own reading (かわせ そーば,
                // not a reading the matcher gave the whole word on its first kanji).
                const bool has_break = !result.empty() && result.back().surface.empty() && result.back().reading == " ";
                const Morpheme& word = morphemes[static_cast<std::size_t>(morpheme)];
                if (!opens && !has_break &&
                    (compound_break[static_cast<std::size_t>(i)] || verb_after_te(mecab, mecab_count, j, word) ||
                     humble_verb_inside(mecab, mecab_count, j, word) || opens_divided_word(mecab, mecab_count, j) ||
                     after_numeral_dai(morphemes, morpheme, mecab, j) ||
                     noun_taken_for_suffix(out, pos, mecab, mecab_count, j, word.kind))) {
                    result.push_back(boundary_record());
                }
            }
            ++j;
        }
        // The word spaces inside a word of the user's corrections are the user's.
        const bool in_correction = r.origin == ReadingOrigin::CORRECTION && i > 0 &&
                                   (out[i - 1].origin == ReadingOrigin::CORRECTION ||
                                    (out[i - 1].surface.empty() && i > 1 && out[i - 2].origin == ReadingOrigin::CORRECTION));
        // A particle that joins the word before it and has a word begin after it: the は or へ that
        // MeCab glued to a kana word (弟わ ぎゃー), and に, と or を with a verb form, one particle
        // for MeCab (に ついて, と いう, を とおして; also at a segment's start: 」と いう).
        if (glued ||
            (opens && !in_correction && particle_with_verb(morphemes[static_cast<std::size_t>(morpheme)], r.surface))) {
            while (!result.empty() && result.back().surface.empty() && result.back().reading == " ") result.pop_back();
            result.push_back(r);
            result.push_back(boundary_record());
            own_break = true;
            previous_morpheme = morpheme;
            previous_surface = r.surface;
            continue;
        }
        if (opens && previous_morpheme >= 0 && !in_correction) {
            const Morpheme& p = morphemes[static_cast<std::size_t>(previous_morpheme)];
            const Morpheme& k = morphemes[static_cast<std::size_t>(morpheme)];
            int want = 0;  // 1 a break, -1 none, 0 as the matcher left it
            const bool lengthened = static_cast<std::size_t>(morpheme) + 1 < morphemes.size() &&
                                    morphemes[static_cast<std::size_t>(morpheme) + 1].prolonged;
            // The word before ー is an inflected word, whose ending goes on after the ー: すご|ー|い.
            const bool lengthened_inflection =
                p.prolonged && previous_morpheme > 0 && k.kana && !k.katakana &&
                is_inflecting_kind(morphemes[static_cast<std::size_t>(previous_morpheme) - 1].kind);
            const bool has_break_before = !result.empty() && result.back().surface.empty() && result.back().reading == " ";
            const Morpheme* next_morpheme = static_cast<std::size_t>(morpheme) + 1 < morphemes.size()
                                                ? &morphemes[static_cast<std::size_t>(morpheme) + 1]
                                                : nullptr;
            // The morae of the compound's part before k: the records since the break before it that belong
            // to such parts (the result's records with a surface pair with MeCab's j - 2, j - 3, ...).
            const auto part_morae_before = [&] {
                int count = 0;
                int jj = j - 2;
                for (std::size_t t = result.size(); t-- > 0 && jj >= 0;) {
                    if (result[t].surface.empty()) {
                        if (result[t].reading == " " && count > 0) break;  // not the break before k
                        continue;
                    }
                    const std::size_t m = static_cast<std::size_t>(start[static_cast<std::size_t>(jj)]);
                    if (!mora_compound_part(morphemes[m], m + 1 < morphemes.size() ? &morphemes[m + 1] : nullptr)) break;
                    count += morae(result[t].reading);
                    --jj;
                }
                return count;
            };
            // The reading of k, with the suffix MeCab joined to it.
            const auto k_reading = [&] {
                std::string reading;
                for (int c = j - 1; c < j - 1 + k.chars && c < mecab_count; ++c) {
                    if (pos[static_cast<std::size_t>(c)] >= 0) reading += out[pos[static_cast<std::size_t>(c)]].reading;
                }
                return reading;
            };
            if (okurigana_of(result, mecab, j - 1 - p.chars, p.chars, r.surface)) {
                want = -1;  // the okurigana of the word before: てあらい, not てあら い
            } else if (p.kana && k.own_kana && (p.chars == 1 || k.own_chars == 1) && in_matched_word(out, n, i)) {
                // MeCab cut kana of one character out of a word of kana and kanji that the matcher read
                // whole (う|が|い|薬 for うがい薬): the matcher's word stands.
                want = 0;
            } else if (k.kind == kKindParticle && (r.surface == "は" || r.surface == "へ") && r.reading == r.surface &&
                after_particle_wa(out, i)) {
                want = 1;  // no particle after the particle は: a kana word begins (彼わ へへっと)
            } else if (cannot_begin_word(r.surface) || k.prolonged || (k.kana && p.kana && k.text == p.text) ||
                       said_twice_across(morphemes, morpheme) || lengthening_vowel(p, k) ||
                       (p.prolonged && k.kana && (k.chars == 1 || lengthened || lengthened_inflection)) ||
                       lengthened_polite_ending(morphemes, morpheme)) {
                // Inside a kana word: ちょっと, にゃー, きゃーきゃー, わーわー, すごーく; and the
                // ending of an inflected word lengthened inside, however MeCab cut it (すご|ー|いと,
                // いただき|ま|ー|す).
                want = -1;
            } else if (p.kind == kKindParticle && k.own_kana && said_twice_across(morphemes, morpheme, true)) {
                want = 1;  // a mimetic word that MeCab cut begins after a particle: わ かぷかぷ
            } else if (p.kind == kKindPrefix && after_numeral_dai(morphemes, previous_morpheme, mecab, j - 1)) {
                want = 1;  // 大 after a numeral joins it, and the word after stands apart: 4だい ぶんめい
            } else if (k.kind == kKindPrefix && (is_noun_kind(p.kind) || p.kind == kKindAdverbialNoun)) {
                want = 1;  // a prefix after a noun begins the next part: じどー おそーじ, にほん しんきろく
            } else if (p.kind == kKindPrefix) {
                // A prefix joins the word after it (おばあちゃん, ごきにゅー, だい1), but for the
                // prefixes of an amount, which stand apart from it (やく 1かげつ, やく はんぶん).
                want = is_amount_prefix(p.text) ? 1 : -1;
            } else if (p.kind == kKindNumeral && (k.text == "対" || k.text == "当たり" || k.text == "あたり")) {
                want = -1;  // 対 of a score and 当たり of a rate join the amount: 2たい1, 1リットルあたり
            } else if (k.kind == kKindNumeral && p.text == "対" && previous_morpheme > 0 &&
                       morphemes[static_cast<std::size_t>(previous_morpheme) - 1].kind == kKindNumeral) {
                want = -1;
            } else if (p.kind == kKindNumeral && p.own_chars == p.chars && previous_morpheme > 0 &&
                       morphemes[static_cast<std::size_t>(previous_morpheme) - 1].text == "第" && k.kanji &&
                       k.own_chars >= 2 && (is_noun_kind(k.kind) || k.kind == kKindAdverbialNoun)) {
                // A noun after an ordinal without a counter: だい4 すいよーび (a numeral MeCab leaves
                // bare before a noun is often its counter: 3れんきゅー, 21せいき).
                want = 1;
            } else if (k.kind == kKindSuruVerb && counted_amount(p)) {
                want = 1;  // する after an amount is a word: 1つ する, 3かい する
            } else if (compound_break[static_cast<std::size_t>(i)]) {
                want = 1;  // a part of a compound noun begins: にっしん せんそー, にほん しんきろく
            } else if (!has_break_before && misread_boundary(result, r, mecab[j - 1], p)) {
                want = 0;  // MeCab cut a word of the matcher's that it read otherwise: 予熱|し, MeCab 予|熱し
            } else if (misparsed_kana(p, k, static_cast<std::size_t>(morpheme) + 1 < morphemes.size()
                                                ? &morphemes[static_cast<std::size_t>(morpheme) + 1]
                                                : nullptr)) {
                want = -1;  // a kana word that MeCab cut into fragments: さい|ころ, そろ|ばん, どん|ぶら|こ
            } else if (lengthened && !k.kanji && !p.prolonged &&
                       !((k.kind == kKindAuxiliary || k.kind == kKindParticle) && is_inflecting_kind(p.kind)) &&
                       !(p.kana && p.chars == 1 && previous_morpheme == 0)) {
                // A kana word with ー (わーわー, にゃー, すごーい) stands apart from the particle
                // or word before it, however MeCab cut it; but an auxiliary or a particle after an
                // inflected word joins it (やったー, まってー), and a kana that opens the text is no
                // particle (な|がーい).
                want = 1;
            } else if (k.kind == kKindSuruVerb && native_noun(p, result)) {
                want = 1;  // a noun of one kanji in its native reading with する, を left out: かお して
            } else if (k.kind == kKindSuruVerb && (is_noun_kind(p.kind) || p.kind == kKindAdverbialNoun ||
                                                   honorific_stem(morphemes, previous_morpheme) || mimetic_adverb(p))) {
                // A noun with する is one word: べんきょーして, まるあらいしたり, おあずかりして; so is
                // a mimetic word with it (じめじめした, ゆっくりする).
                want = -1;
            } else if (k.kind == kKindSuruVerb && (p.kind == kKindParticle || p.kind == kKindCompoundParticle ||
                                                   p.kind == kKindAdjective || p.kind == kKindAdverb)) {
                // する after a particle, an adjective or an adverb is a word: てに する, たいせつに
                // する, と させて, はやく しないと, よく する
                want = 1;
            } else if (k.kind == kKindDependentVerb && k.text == "で" && next_morpheme != nullptr &&
                       next_morpheme->text.starts_with("な")) {
                // で before ない that MeCab takes for a dependent verb (おもち|で|ない) is the copula: it
                // joins the word before, and ない stands apart (おもちで ない).
                want = -1;
            } else if (p.kind == kKindDependentVerb && p.text == "で" && k.text.starts_with("な") &&
                       (k.kind == kKindAuxiliary || k.kind == kKindVerb)) {
                want = 1;
            } else if (k.text.starts_with("なさ") && (k.kind == kKindVerb || k.kind == kKindDependentVerb) &&
                       verb_noun(p, &k)) {
                want = -1;  // なさい after a verb's stem that MeCab takes for a noun: ならべかえなさい
            } else if (k.kind == kKindDependentVerb && (k.text.starts_with("すぎ") || k.text.starts_with("過ぎ")) &&
                       previous_surface != "て" && previous_surface != "で") {
                want = -1;  // すぎる joins the stem before it: むずかしすぎる, しずかすぎる, たべすぎた
            } else if (k.kind == kKindDependentVerb) {
                // A dependent verb after て stands apart (よんで いる, して ください), after お
                // with a verb's stem (およみ ください) and after a noun (ごらん ください); after a
                // verb's stem it joins it (もとめなさい, させなさい).
                if (previous_surface == "て" || previous_surface == "で" || honorific_stem(morphemes, previous_morpheme) ||
                    is_noun_kind(p.kind) || p.kind == kKindAdverbialNoun) {
                    want = 1;
                } else if (p.kind == kKindVerb || p.kind == kKindSuruVerb || p.kind == 24 || p.kind == kKindDependentVerb) {
                    want = -1;  // also after a dependent verb's stem: おいて おきなさい
                }
            } else if (k.kind == kKindVerb && (p.kind == kKindVerb || p.kind == kKindSuruVerb)) {
                want = -1;  // a compound verb, or ない after する: よみおえる, しなければ
            } else if ((k.kind == kKindAuxiliary || k.kind == kKindVerb) && k.text.starts_with("ござ")) {
                want = 1;  // ござる stands apart, as the verb it is: ありがとー ございます, こちらで ございます
            } else if (k.kind == kKindParticle && k.text == "よう") {
                want = 1;  // the noun よう stands apart: かける よーに, ゆめの よーな, この よーに
            } else if (mora_compound_part(p, &k) && mora_compound_part(k, next_morpheme) &&
                       (verb_noun(p, &k) || verb_noun(k, next_morpheme)) &&
                       (part_morae_before() <= 2 || morae(k_reading()) <= 2)) {
                // In a compound with a noun made of a verb, a part of one or two morae joins the
                // part beside it: くびふり, あきてんぽ, かやぶきやね, けしわすれ (but つかいすて しょっき).
                want = -1;
            } else if ((k.kind == kKindVerb || k.kind == kKindAdjective) &&
                       (is_noun_kind(p.kind) || p.kind == kKindNumeral || p.kind == kKindAdverbialNoun)) {
                want = 1;  // a verb or an adjective after a noun: よる おそく, さんせい できない
            } else if (is_independent_kind(k.kind) && ends_phrase_kind(p.kind)) {
                want = 1;  // a word after a particle, an inflected word or an adverb
            } else if (k.kind == kKindPersonName && p.kind == kKindPersonName) {
                want = 1;  // a family name and a given name, however short: みなもとの よりとも
            } else if ((is_noun_kind(k.kind) || k.kind == kKindNaiStemNoun || k.kind == kKindAdverbialNoun) &&
                       (is_noun_kind(p.kind) || p.kind == kKindNumeral || p.kind == kKindAdverbialNoun) &&
                       compound_part(p) && compound_part(k, true) && (p.kanji || k.kanji)) {
                want = 1;  // the parts of a compound noun: こくさい かいぎ
            } else if (p.kind == 1 && p.kanji && p.chars == 1 && k.kind == 1 && is_hiragana_char(r.surface) &&
                       k.chars >= 2) {
                // A one-kanji noun before a noun that begins in hiragana is its first part: のうさぎ,
                // ぶたひきにく.
                want = -1;
            } else if ((p.kind == 1 || p.kind == kKindSuruNoun) && p.own_kanji_only && p.own_chars >= 2 &&
                       p.own_chars == p.chars && k.kind == 1 && k.own_kana && !k.katakana && k.own_chars >= 2 &&
                       (k.details & kPronounDetail) == 0) {
                want = 1;  // a noun in hiragana after a noun of kanji is a part of its own: おーふく はがき
            } else if (p.kind == 1 && p.own_kana && !p.katakana && p.chars >= 2 && (p.details & kPronounDetail) == 0 &&
                       (k.kind == 1 || k.kind == kKindSuruNoun) && k.own_kanji_only && k.own_chars >= 2) {
                want = 1;  // and before one: ふるさと のーぜい
            } else if ((k.kind == 1 || k.kind == kKindAdverbialNoun) && k.kanji && k.own_chars == 1 &&
                       (is_noun_kind(p.kind) || (p.kind == kKindNumeral && unit_in_katakana(p)))) {
                want = -1;  // a one-kanji part joins the noun before it: しあいまえ, かんこーきゃく (not a
                            // time word: らいねん はる)
            }
            const bool has_break = !result.empty() && result.back().surface.empty() && result.back().reading == " ";
            // A kanji with no reading of its own belongs to the reading of the kanji before it
            // (源頼朝 read みなもとのよりとも on 源): no break can stand before it.
            if (want == 1 && r.reading.empty() && sjis_char_class(r.surface) == kClassKanji) want = 0;
            if (want == 1 && !has_break) {
                result.push_back(boundary_record());
            } else if (want == -1) {
                while (!result.empty() && result.back().surface.empty() && result.back().reading == " ") {
                    result.pop_back();
                }
            }
        }
        result.push_back(r);
        own_break = false;
        if (morpheme >= 0) previous_morpheme = morpheme;
        previous_surface = r.surface;
    }
    // A kana read ー draws out the vowel before it and begins no word (もーっ, not も ーっ).
    for (std::size_t k = 1; k < result.size(); ++k) {
        if (result[k].surface.empty() && result[k].reading == " " && k + 1 < result.size() &&
            is_hiragana_char(result[k + 1].surface) && result[k + 1].reading.starts_with("ー")) {
            result.erase(result.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
    out = std::move(result);
    return static_cast<int>(out.size());
}

namespace {

// Record i, a kana of a word in kana, begins the second half of a part of two to four kana said
// twice (うと|うと, うよ|うよ): its う begins the part again and lengthens nothing.
bool begins_repeated_part(const YomiArray& out, int n, int i) {
    const auto kana = [&](int k) { return k >= 0 && k < n && is_hiragana_char(out[k].surface) && out[k].surface.size() == 2; };
    for (int k = 2; k <= 4; ++k) {
        bool same = true;
        for (int c = 0; c < k && same; ++c) same = kana(i - k + c) && kana(i + c) && out[i - k + c].surface == out[i + c].surface;
        if (same) return true;
    }
    return false;
}

}  // namespace

void adjust_readings(YomiArray& out, int n, const YomiArray& mecab, int mecab_count, bool follows_word) {
    int j = 0;
    int morpheme_kind = 0;  // kind of the MeCab morpheme that record j belongs to
    bool verb_morpheme = false;  // record j belongs to a verb of MeCab
    bool word_before = follows_word;  // a word ends before record i
    for (int i = 0; i < n; ++i) {
        YomiData& r = out[i];
        const bool particle_place = word_before && !particle_cannot_stand(out, n, i) && !after_particle_wa(out, i);
        if (!r.surface.empty()) word_before = true;
        bool begins_morpheme = false;  // a morpheme of MeCab begins with record i
        bool ends_verb = false;        // record i is the last character of a verb of MeCab
        if (!r.surface.empty() && j < mecab_count) {
            const YomiData& m = mecab[j++];
            begins_morpheme = m.kind != kContinuationKind || m.extra_values[kMorphemeStartValue] == 1;
            if (m.kind != kContinuationKind) morpheme_kind = m.kind;
            if (m.extra_values[kMorphemeStartValue] == 1) verb_morpheme = is_verb_kind(m.kind);
            ends_verb = verb_morpheme && (j == mecab_count || mecab[j].extra_values[kMorphemeStartValue] == 1);
            // The particle は that ends a conjunction or a greeting (または, では, こんにちは) is
            // read わ too.
            const bool ends_word_with_particle =
                m.kind == kContinuationKind && (morpheme_kind == kConjunctionKind || morpheme_kind == kInterjectionKind) &&
                (j == mecab_count || mecab[j].kind != kContinuationKind) && r.reading == "は";
            const bool glued = r.surface == m.surface && glued_particle(mecab, mecab_count, j - 1, out, i);
            if (r.surface == m.surface && (m.kind == kParticleKind || ends_word_with_particle || glued) && particle_place &&
                r.origin != ReadingOrigin::CORRECTION) {
                if (r.reading == "は") r.reading = "わ";
                else if (r.reading == "へ") r.reading = "え";
            }
        }
        for (std::size_t p = 0; p + 1 < r.reading.size(); p += 2) {
            if (r.reading.compare(p, 2, "う") != 0) continue;
            if (p > 0) {
                if (p != second_part_start(r) && lengthens_u(std::string_view(r.reading).substr(p - 2, 2))) {
                    r.reading.replace(p, 2, "ー");
                }
                continue;
            }
            // A う of its own continues the previous record's vowel (とう in ありがとう), but not
            // a verb's ending after a reading of several kana (思う おもう, 通う かよう), nor a う
            // that begins a character's own reading: the ending after a kanji (食う くう, 問う とう)
            // or a kanji read う (小売り こうり); a kanji whose share of a word read whole is う
            // (今日 きょ_う) still lengthens.
            if (i == 0 || r.reading.size() != 2) continue;
            if (begins_repeated_part(out, n, i)) continue;
            const int own_class = sjis_char_class(r.surface);
            if (own_class == kClassHiragana && sjis_char_class(out[i - 1].surface) == kClassKanji) continue;
            // A kana う that begins a word (の|うち) or ends a verb (おも|う, ぬ|う, おお|う) is a
            // kana of its own; only the volitional ending lengthens across a morpheme (もどろ|う).
            // An exclamation drawn out before its っ (もうっ) is one word that MeCab cuts into も and
            // the verb うっ: a verb needs what follows it, so one before a mark or the end is none.
            int after = i + 1;
            while (after < n && out[after].surface.empty()) ++after;
            int next = after + 1;
            while (next < n && out[next].surface.empty()) ++next;
            const int next_class = next < n ? sjis_char_class(out[next].surface) : 0;
            int kana_before = i - 1;
            while (kana_before > 0 && out[kana_before].surface.empty()) --kana_before;
            const bool drawn_out = own_class == kClassHiragana && is_hiragana_char(out[kana_before].surface) &&
                                   out[kana_before].reading.size() == 2 && lengthens_u(out[kana_before].reading) &&
                                   after < n && out[after].surface == "っ" && next_class != kClassKanji &&
                                   next_class != kClassHiragana && next_class != kClassKatakana;
            if (drawn_out) {
                for (int b = kana_before + 1; b < i; ++b) out[b].reading.clear();  // no break inside the word
                r.reading = "ー";
                continue;
            }
            if (own_class == kClassHiragana &&
                ((begins_morpheme && morpheme_kind != kKindAuxiliary) || ends_verb)) {
                continue;
            }
            if (own_class == kClassKanji && reads_u_itself(r.surface)) continue;
            const std::string& before = out[i - 1].reading;
            const int kana = kana_count(before);
            if (kana < 1 || before.size() < 2) continue;
            if (kana > 1 && is_hiragana_char(r.surface)) continue;
            if (lengthens_u(std::string_view(before).substr(before.size() - 2))) r.reading = "ー";
        }
    }
}

std::string write_records(YomiArray& out, int n, int first, bool word_flag, AnnotationMode mode) {
    std::string result;
    for (int i = first; i < n; ++i) {
        if (out[i].surface.empty()) {
            if (mode != AnnotationMode::RUBY && out[i].reading == " ") result += kSilentSeparator;
            continue;
        }
        if (mode == AnnotationMode::HIRAGANA) {
            const NumeralStep step = kana_numeral_step(out, n, i, result);
            if (step != NumeralStep::HANDED_ON) continue;
        }
        // Digits of a day read in kana (２日 ふつか, １４日 じゅうよっか) share one ruby with the 日,
        // as their reading is no number.
        if (mode != AnnotationMode::HIRAGANA && is_fullwidth_digit(out[i].surface)) {
            int b = i;
            std::string base;
            std::string reading;
            bool kana = true;
            for (; b < n && is_fullwidth_digit(out[b].surface); ++b) {
                kana = kana && !out[b].reading.empty() && is_hiragana_char(out[b].reading);
                base += out[b].surface;
                reading += out[b].reading;
            }
            if (kana && b < n && out[b].surface == "日" && !out[b].reading.empty() && out[b].reading != "にち") {
                result += ruby(base + "日", ruby_reading(reading + out[b].reading, mode));
                i = b;
                continue;
            }
        }
        const YomiData& r = out[i];
        if (needs_ruby(r)) {
            int group = 0;
            if (word_flag && mode != AnnotationMode::HIRAGANA) {
                while (i + group < n && joins_ruby_group(out[i + group])) ++group;
            }
            if (group <= 1) {
                // The silent kanji of a word read as a whole (明日 あした) share its ruby.
                std::string base = r.surface;
                while (i + 1 < n && silent_kanji(out[i + 1])) base += out[++i].surface;
                result += ruby(base, ruby_reading(r.reading, mode));
                continue;
            }
            bool all_numerals = true;
            for (int k = i; k < i + group; ++k) all_numerals = all_numerals && is_kanji_numeral(out[k].surface);
            if (group > 4 || all_numerals) {
                for (int k = i; k < i + group; ++k) result += ruby(out[k].surface, ruby_reading(out[k].reading, mode));
            } else {
                std::string base;
                std::string reading;
                for (int k = i; k < i + group; ++k) {
                    base += out[k].surface;
                    reading += ruby_reading(out[k].reading, mode);
                }
                while (i + group < n && silent_kanji(out[i + group])) base += out[i + group++].surface;
                result += ruby(base, reading);
            }
            i += group - 1;
            continue;
        }
        // A hiragana character that the matcher found no reading for is written as it stands.
        if (mode == AnnotationMode::HIRAGANA && is_hiragana_char(r.surface) && !r.reading.empty() &&
            r.reading != "|?|") {
            result += r.reading;
        } else {
            result += r.surface;
        }
    }
    return result;
}

}  // namespace yomi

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
#include "annotator/app/reading_adjustments.h"
#include "annotator/app/ruby_markup.h"
#include "annotator/app/text_helpers.h"
#include "annotator/app/word_breaks.h"
#include "annotator/app/word_collection.h"
#include "annotator/reading/char_classes.h"
#include "annotator/reading/dictionaries.h"
#include "annotator/reading/kana_alignment.h"
#include "annotator/reading/matching_entry.h"
#include "annotator/reading/numerals.h"
#include "annotator/reading/word_matcher.h"
namespace yomi {
namespace {

constexpr std::string_view kNumMark = "ＮＵＭ";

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
    return is_char_of(run.substr(e, 2), "　」）］】』〉〕》、。，．’”：；！？");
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
    // The reading a full-width digit, ０ (0x824F) to ９ (0x8258).
    if (!is_fullwidth_digit(r.reading) || r.reading.size() != 2) return false;
    return r.surface == kKanji[static_cast<unsigned char>(r.reading[1]) - 0x4F];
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

// A ruby of the base with the reading as ruby_reading writes it; the kana document's needs no copy.
void append_reading_ruby(std::string& result, std::string_view base, const std::string& reading, AnnotationMode mode) {
    if (mode == AnnotationMode::HIRAGANA) {
        append_ruby(result, base, reading);
    } else {
        append_ruby(result, base, ruby_reading(reading, mode));
    }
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
    split_counters_from_particles(mecab, count);
    if (prefixed) put_prefix_records(mecab);
    return static_cast<int>(mecab.size());
}


// The record arrays of a segment: MeCab's records, MeCab's words where its records do not fit, and
// the records as MeCab gave them, which the matcher changes in place.
struct SegmentRecords {
    YomiArray mecab;
    YomiArray words;
    YomiArray morphemes;
};

// What the next segment needs to know of this one's ends: whether it opens with a word of its own
// for MeCab, and whether it ends in a prefix. after: MeCab's records of the segment, from first on
// (past the prefix ２３).
void note_segment_edges(AnnotationRun& state, const YomiArray& after, int first) {
    const int after_count = static_cast<int>(after.size());
    // A segment that opens with a word of one kanji (増, 減, 引き) takes it for a suffix.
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
}

// The word break after a segment that ends at e before more of the run, in modes 1 and 2, or
// nothing; e moves past a dash that stands between two separators.
std::string break_after_segment(std::string_view run, std::size_t& e, bool ends_in_digit, AnnotationMode mode) {
    const std::string_view at = run.substr(e, sjis_char_len(run, e));
    // The kana document writes words joined by "・" without blanks (とき・ばしょ), as braille does.
    if (mode == AnnotationMode::RUBY || no_break_before(run, e) || attached_after(ends_in_digit, run, e) ||
        (mode == AnnotationMode::HIRAGANA && at == "・")) {
        return {};
    }
    if (one_of(at, {"－", "＋", "＝"})) return std::string(kHighlightSplit);
    std::string separator(kSilentSeparator);
    // A dash between words is kept between two separators.
    if (at == "―" && e + 2 < run.size()) {
        const std::string_view after = run.substr(e + 2, 2);
        const int cls = sjis_char_class(after);
        if (cls == 1 || cls == 2 || cls == 3 || cls == 4 || cls == 6 || one_of(after, {"（", "［", "【", "「", "『"})) {
            separator += "―";
            separator += kSilentSeparator;
            e += 2;
        }
    }
    return separator;
}

// The value of a kanji numeral, or -1 for text that is none.
int numeral_value(std::string_view numeral) {
    if (!is_kanji_numeral(numeral)) return -1;
    std::string reading;
    int value = 0;
    kanji_numeral_reading(numeral, reading, value);
    return value;
}

// A range of two numerals before a day (二、三日 2、3にち, 四、五日前 4、5にちまえ, 十四、五日): the
// second numeral and 日 count days, にち, and are not the day of the month in kana (みっか). The
// segment's first records are that numeral and 日; before it stood the numeral one less and 、. 四日
// keeps よっか, as a range of it is said (さん よっか).
void read_day_range(YomiArray& out, int n, std::string_view numeral_before) {
    static constexpr std::array<std::string_view, 11> kCountingReadings = {
        "", "いち", "に", "さん", "", "ご", "ろく", "しち", "はち", "く", "じゅう"};
    if (n < 2 || out[1].surface != "日" || out[1].reading == "にち") return;
    const int value = numeral_value(out[0].surface);
    const int first = numeral_value(numeral_before);
    if (value < 1 || value > 10 || value != first + 1 || kCountingReadings[value].empty()) return;
    if (out[0].origin == ReadingOrigin::CORRECTION || out[1].origin == ReadingOrigin::CORRECTION) return;
    out[0].reading = kCountingReadings[value];
    out[1].reading = "にち";
}

// The segment's line of the phrases file. A segment too long to be analysed still takes its line,
// so that every later segment keeps its own MeCab block.
void add_phrase(std::string_view segment, std::string& phrases) {
    if (segment.size() <= kMaxAnalysedBytes) phrases += segment;
    phrases += '\n';
}

}  // namespace

bool annotate_run(std::string& run, std::string_view previous, std::string_view next, int t,
                  bool word_flag, AnnotationMode mode, AnnotationRun& state, std::string* phrases) {
    // The kana document writes a decimal point between kanji numerals as one (二・四 2.4).
    if (mode == AnnotationMode::HIRAGANA) write_decimal_points(run);
    std::string prev(previous);
    bool annotated = false;
    PrecedingContextScan preceding;  // the run changes only from the segment being read on
    std::size_t pos = 0;
    std::size_t unit_end = std::string::npos;  // just after a unit sign that follows a number
    std::string numeral_end;  // the kanji numeral that ended the segment before
    std::size_t numeral_end_at = std::string::npos;  // where the text after that segment begins
    while (pos < run.size()) {
        const std::size_t len = sjis_char_len(run, pos);
        if (len == 1 || !starts_segment(run, pos)) {
            prev = run.substr(pos, len);
            pos += len;
            continue;
        }
        const std::size_t start = pos;
        std::size_t e = segment_end(run, pos);
        if (phrases) {
            // The phrases pass takes the segment's text only: nothing else of it is needed.
            add_phrase(std::string_view(run).substr(start, e - start), *phrases);
            pos = e;
            continue;
        }
        // Right after a two-byte character the scan of the preceding context begins anew, and finds
        // no digits, letters or marks: "other" (4), unless a formula ends there. Only after single
        // bytes must it read back.
        if (start != 0) {
            const std::string_view before = std::string_view(run).substr(0, start);
            t = prev.size() == 2 && !before.ends_with("</mblock>") && !before.ends_with("</mblock> ")
                    ? 4
                    : preceding.at(run, start);
        }
        const std::string seg_next = e == run.size() ? std::string(next) : run.substr(e, sjis_char_len(run, e));
        std::string segment = run.substr(start, e - start);
        // A number written in digits or in kanji numerals, which the unit sign after it joins (78％,
        // 七十八％ 78％).
        const std::string_view last = std::string_view(run).substr(e - 2, 2);
        const bool ends_in_digit = is_fullwidth_digit(last) || is_kanji_numeral(last);
        state.numeral_before_comma.clear();
        if (!numeral_end.empty() && numeral_end_at + 2 == start &&
            run.compare(numeral_end_at, 2, "、") == 0) {
            state.numeral_before_comma = numeral_end;
        }
        numeral_end.clear();
        if (is_kanji_numeral(last)) numeral_end = last;
        if (!annotate_segment(segment, prev, seg_next, t, word_flag, mode, state, phrases)) {
            numeral_end_at = e;
            pos = e;
            continue;
        }
        annotated = true;
        std::string result;
        if (prev == "・" && mode != AnnotationMode::HIRAGANA) result += kSilentSeparator;
        // A word after a number's unit sign stands apart from it (3㎏ ふえた); a particle joins it.
        if (mode != AnnotationMode::RUBY && state.segment_opens_word && start == unit_end) result += kSilentSeparator;
        result += segment;
        if (e < run.size()) result += break_after_segment(run, e, ends_in_digit, mode);
        run.replace(start, e - start, result);
        pos = start + result.size();
        numeral_end_at = pos;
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
        add_phrase(segment, *phrases);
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
    // The record arrays keep their room from segment to segment.
    static thread_local SegmentRecords records;
    YomiArray& mecab = records.mecab;
    YomiArray& words = records.words;
    const int mecab_count = take_mecab_records(state, segment, prefixed, mecab, words);

    if (fixed_kanji_ruby(segment, previous, next)) return true;

    // The speech library's reading of the run, where the library is present, is the reference
    // reading that corrects the dictionary readings of kanji (empty without it).
    const std::string reference = aitalk_reference_reading(state, segment);
    // The matcher works on MeCab's records in place; the adjustments need them as MeCab gave them.
    records.morphemes = mecab;
    const YomiArray& morphemes = records.morphemes;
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
    if (!state.numeral_before_comma.empty() && !prefixed) read_day_range(out, n, state.numeral_before_comma);
    collect_word_list(state, out, n, mecab, mecab_count);
    if (mode == AnnotationMode::HIRAGANA) mark_counting_numerals(out, n, after, after_count);
    // Nothing, punctuation or an opening bracket before the segment: no word that a particle joins.
    const int before = previous.empty() ? 0 : punctuation_class(previous);
    const bool opens_phrase = !follows_word && (previous.empty() || (before >= 1 && before <= 3));
    if (mode != AnnotationMode::RUBY) n = mark_word_breaks(out, n, after, after_count, opens_phrase);
    note_segment_edges(state, after, prefixed ? 2 : 0);
    // Only a ruby whose base begins with a kanji numeral joins the next: one of the records'.
    bool numerals = false;
    for (int i = prefixed ? 2 : 0; i < n && !numerals; ++i) numerals = is_kanji_numeral(out[i].surface);
    std::string result = write_records(out, n, prefixed ? 2 : 0, word_flag, mode);
    if (result.empty()) return false;
    if (numerals) merge_numeral_rubies(result);
    segment = std::move(result);
    return true;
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

// Digits of a day read in kana (２日 ふつか, １４日 じゅうよっか) share one ruby with the 日, as their
// reading is no number. True when records i.. are such digits and their 日, which i then ends on.
bool write_day_digits(const YomiArray& out, int n, int& i, AnnotationMode mode, std::string& result) {
    int b = i;
    std::string base;
    std::string reading;
    bool kana = true;
    for (; b < n && is_fullwidth_digit(out[b].surface); ++b) {
        kana = kana && !out[b].reading.empty() && is_hiragana_char(out[b].reading);
        base += out[b].surface;
        reading += out[b].reading;
    }
    if (!kana || b >= n || out[b].surface != "日" || out[b].reading.empty() || out[b].reading == "にち") return false;
    result += ruby(base + "日", ruby_reading(reading + out[b].reading, mode));
    i = b;
    return true;
}

// The ruby of record i, which needs one, alone or with the kanji after it that join its group; i
// ends on the group's last record.
void write_ruby_group(const YomiArray& out, int n, int& i, bool word_flag, AnnotationMode mode, std::string& result) {
    const YomiData& r = out[i];
    int group = 0;
    if (word_flag && mode != AnnotationMode::HIRAGANA) {
        while (i + group < n && joins_ruby_group(out[i + group])) ++group;
    }
    if (group <= 1) {
        // The silent kanji of a word read as a whole (明日 あした) share its ruby.
        std::string base = r.surface;
        while (i + 1 < n && silent_kanji(out[i + 1])) base += out[++i].surface;
        append_reading_ruby(result, base, r.reading, mode);
        return;
    }
    bool all_numerals = true;
    for (int k = i; k < i + group; ++k) all_numerals = all_numerals && is_kanji_numeral(out[k].surface);
    if (group > 4 || all_numerals) {
        for (int k = i; k < i + group; ++k) append_reading_ruby(result, out[k].surface, out[k].reading, mode);
    } else {
        std::string base;
        std::string reading;
        for (int k = i; k < i + group; ++k) {
            base += out[k].surface;
            reading += ruby_reading(out[k].reading, mode);
        }
        while (i + group < n && silent_kanji(out[i + group])) base += out[i + group++].surface;
        append_ruby(result, base, reading);
    }
    i += group - 1;
}

}  // namespace

std::string write_records(YomiArray& out, int n, int first, bool word_flag, AnnotationMode mode) {
    std::string result;
    result.reserve(8 * static_cast<std::size_t>(std::max(n - first, 0)));  // room for most segments
    for (int i = first; i < n; ++i) {
        if (out[i].surface.empty()) {
            if (mode != AnnotationMode::RUBY && out[i].reading == " ") result += kSilentSeparator;
            continue;
        }
        if (mode == AnnotationMode::HIRAGANA) {
            const NumeralStep step = kana_numeral_step(out, n, i, result);
            if (step != NumeralStep::HANDED_ON) continue;
        }
        if (mode != AnnotationMode::HIRAGANA && is_fullwidth_digit(out[i].surface) &&
            write_day_digits(out, n, i, mode, result)) {
            continue;
        }
        const YomiData& r = out[i];
        if (needs_ruby(r)) {
            write_ruby_group(out, n, i, word_flag, mode, result);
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

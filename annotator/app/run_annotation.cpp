// Run annotation: a run is cut into segments of kanji, kana and digits; each segment takes its block
// of MeCab's results, is read by the matcher, has its particle and long-vowel readings adjusted and
// is written back as ruby, silent separators and plain text (kana text in the kana mode).
#include "annotator/app/run_annotation.h"

#include <algorithm>
#include <array>
#include <vector>

#include "annotator/app/aitalk_driver.h"
#include "annotator/app/annotation_run.h"
#include "annotator/app/kana_document.h"
#include "annotator/app/mecab_driver.h"
#include "annotator/app/morpheme_kinds.h"
#include "annotator/app/text_helpers.h"
#include "annotator/app/word_collection.h"
#include "annotator/reading/char_classes.h"
#include "annotator/reading/dictionaries.h"
#include "annotator/reading/matching_entry.h"
#include "annotator/reading/numerals.h"

namespace yomi {
namespace {

constexpr int kParticleKind = kKindParticle;
constexpr int kConjunctionKind = 18;
constexpr int kInterjectionKind = 20;
constexpr std::string_view kNumMark = "ＮＵＭ";
constexpr std::string_view kRubyOpen = "<ruby><rb>";
constexpr std::string_view kRubyMiddle = "</rb><rt>";
constexpr std::string_view kRubyClose = "</rt></ruby>";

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

std::string ruby(std::string_view base, std::string_view reading) {
    std::string text;
    text.reserve(kRubyOpen.size() + base.size() + kRubyMiddle.size() + reading.size() + kRubyClose.size());
    text += kRubyOpen;
    text += base;
    text += kRubyMiddle;
    text += reading;
    text += kRubyClose;
    return text;
}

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

// MeCab's records for the segment: the next block of the document's results. The block belongs to
// the bare segment; when the matcher reads it with the prefix ２３, two records for the prefix are
// put in front so that every record still pairs with its character.
int take_mecab_records(AnnotationRun& state, std::string_view segment, bool prefixed, YomiArray& mecab) {
    mecab.clear();
    if (!state.mecab.is_open()) return 0;
    int count = 0;
    YomiArray block;
    if (!parse_mecab_results(state.mecab, segment, block, count) || count == 0) {
        ++state.runs_without_mecab;
        return 0;
    }
    block.resize(static_cast<std::size_t>(count));
    if (prefixed) {
        YomiData two;
        two.surface = "２";
        two.reading = "に";
        two.kind = 7;
        two.extra_values[kMorphemeStartValue] = 1;
        YomiData three;
        three.surface = "３";
        three.reading = "さん";
        three.kind = 25;
        mecab.push_back(two);
        mecab.push_back(three);
    }
    mecab.insert(mecab.end(), block.begin(), block.end());
    return static_cast<int>(mecab.size());
}

}  // namespace

bool annotate_run(std::string& run, std::string_view previous, std::string_view next, int t,
                  bool word_flag, AnnotationMode mode, AnnotationRun& state, std::string* phrases) {
    std::string prev(previous);
    bool annotated = false;
    PrecedingContextScan preceding;  // the run changes only from the segment being read on
    std::size_t pos = 0;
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
        if (!annotate_segment(segment, prev, seg_next, t, word_flag, mode, state, phrases)) {
            pos = e;
            continue;
        }
        annotated = true;
        std::string result;
        // The kana document writes words joined by "・" without blanks (とき・ばしょ), as braille does.
        const bool kana = mode == AnnotationMode::HIRAGANA;
        if (prev == "・" && !kana) result += kSilentSeparator;
        result += segment;
        if (mode != AnnotationMode::RUBY && e < run.size() && !no_break_before(run, e) &&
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
    if (segment.size() > kMaxAnalysedBytes) {
        ++state.oversized_segments;
        if (state.mecab.is_open()) state.mecab.skip_block();
        return false;
    }

    const bool prefixed = t == 1 || t == 2;
    state.annotation_text = prefixed ? "２３" + segment : segment;
    YomiArray mecab;
    const int mecab_count = take_mecab_records(state, segment, prefixed, mecab);

    if (fixed_kanji_ruby(segment, previous, next)) return true;

    // The speech library's reading of the run, where the library is present, is the reference
    // reading that corrects the dictionary readings of kanji (empty without it).
    const std::string reference = aitalk_reference_reading(state, segment);
    // The matcher works on MeCab's records in place; the adjustments need them as MeCab gave them.
    const YomiArray morphemes = mecab;
    YomiArray out;
    int n = kana_kanji_dp_matching(state.annotation_text, reference, mecab, out, state.log_path);
    if (n <= 0) return false;
    collect_reference_words(state, out, n);

    take_mecab_readings(out, n, morphemes, mecab_count);
    // Digits, letters, a formula or a closing bracket before the segment end a word; the start of
    // the text, punctuation or an opening bracket do not.
    const bool follows_word = (t >= 1 && t <= 3) || previous == ")" || previous == "]" ||
                              is_char_of(previous, "）」』］】〉》〕”’");
    adjust_readings(out, n, morphemes, mecab_count, follows_word);
    collect_word_list(state, out, n, mecab, mecab_count);
    if (mode == AnnotationMode::HIRAGANA) mark_counting_numerals(out, n, morphemes, mecab_count);
    if (mode != AnnotationMode::RUBY) n = mark_word_breaks(out, n, morphemes, mecab_count);
    std::string result = write_records(out, n, prefixed ? 2 : 0, word_flag, mode);
    if (result.empty()) return false;
    merge_numeral_rubies(result);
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

// MeCab's reading of the all-kanji morpheme that starts at record j when the dictionary holds the
// word with that same reading (問題 もんだい): the matcher then only missed the word.
bool dictionary_agrees(const YomiArray& mecab, int mecab_count, int j) {
    std::string word;
    std::string reading;
    for (int k = j; k < mecab_count && (k == j || mecab[k].kind == kContinuationKind); ++k) {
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

}  // namespace

void take_mecab_readings(YomiArray& out, int n, const YomiArray& mecab, int mecab_count) {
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
        if (whole) {
            bool same = first_mecab + count <= mecab_count;
            std::string ours;
            std::string theirs;
            for (int k = 0; same && k < count; ++k) {
                same = out[a + k].surface == mecab[first_mecab + k].surface;
                ours += out[a + k].reading;
                theirs += mecab[first_mecab + k].reading;
            }
            if (same && ours == theirs) {
                for (int k = 0; k < count; ++k) out[a + k].reading = mecab[first_mecab + k].reading;
            }
            for (int k = a; k < b; ++k) read_as_whole[k] = true;
        }
        first_mecab += count;
        a = b + 1;
    }
    int j = 0;
    int morpheme_kind = 0;
    bool single = false;
    bool agreed = false;
    bool okurigana_held = false;
    for (int i = 0; i < n && j < mecab_count; ++i) {
        YomiData& r = out[i];
        if (r.surface.empty()) continue;
        const YomiData& m = mecab[j++];
        if (m.kind != kContinuationKind) {
            morpheme_kind = m.kind;
            single = j == mecab_count || mecab[j].kind != kContinuationKind;
            agreed = dictionary_agrees(mecab, mecab_count, j - 1);
            okurigana_held = holds_written_okurigana(out, n, i, mecab, mecab_count, j - 1);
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
        const bool inflecting = morpheme_kind == kKindVerb || morpheme_kind == kKindSuruVerb ||
                                morpheme_kind == kKindDependentVerb || morpheme_kind == kKindAdjective ||
                                morpheme_kind == 24;
        // A lone noun keeps the dictionary's own reading of its kanji (辺 へん, where MeCab says
        // あたり); it takes MeCab's where a longer match gave the kanji another (彼の あの).
        bool lone_noun = single && (morpheme_kind == 1 || morpheme_kind == kKindAdverbialNoun) &&
                         m.kind != kContinuationKind;
        if (lone_noun) {
            const auto own = dictionaries().dictionary_index.find(r.surface);
            // The voiced form of MeCab's reading is the sound change of a compound that MeCab
            // cut apart (ブドウ|畑 ばたけ, ミカン|箱 ばこ): the matcher's reading stays.
            lone_noun = (!own || *own != r.reading) && !is_voiced_form(r.reading, m.reading);
        }
        if (inflecting || lone_noun || agreed) r.reading = m.reading;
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
constexpr int kKindPersonName = 2;  // 名詞,固有名詞,人名
constexpr int kKindNaiStemNoun = 9;  // 名詞,ナイ形容詞語幹: 問題, 仕方

struct Morpheme {
    int kind = 0;
    int chars = 0;
    bool kanji = false;     // holds a kanji
    bool katakana = true;   // only katakana and ー
    bool prolonged = true;  // only ー: MeCab cut the lengthening of a kana word off it (にゃ|ー)
    bool kana = true;       // only kana and ー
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

// Morpheme m is a verb's stem after the honorific prefix お or ご (お|よみ, お|あずかり): the
// two are one noun-like word, which ください stands apart from and する joins.
bool honorific_stem(const std::vector<Morpheme>& morphemes, int m) {
    return m > 0 && morphemes[static_cast<std::size_t>(m)].kind == kKindVerb &&
           morphemes[static_cast<std::size_t>(m) - 1].kind == kKindPrefix;
}

// Prefixes of an amount that stand apart from the numeral after them.
constexpr std::array<std::string_view, 1> kAmountPrefixes{"約"};
bool is_amount_prefix(std::string_view text) {
    return std::find(kAmountPrefixes.begin(), kAmountPrefixes.end(), text) != kAmountPrefixes.end();
}

// Compounds that MeCab holds as one word and that stay one word although their parts are words of
// the dictionary.
constexpr std::array<std::string_view, 1> kUndividedCompounds{"都道府県"};

// The character offsets where one of MeCab's compound nouns (生年月日, 二酸化炭素, 取扱説明書)
// divides into words of the dictionary of two characters or more each, the middle tried first.
// Voiced kana with their plain forms: the second part of a compound may begin voiced (かぶしき
// がいしゃ for 会社 かいしゃ).
constexpr std::array<std::pair<std::string_view, std::string_view>, 25> kVoicedKana{{
    {"が", "か"}, {"ぎ", "き"}, {"ぐ", "く"}, {"げ", "け"}, {"ご", "こ"}, {"ざ", "さ"}, {"じ", "し"},
    {"ず", "す"}, {"ぜ", "せ"}, {"ぞ", "そ"}, {"だ", "た"}, {"ぢ", "ち"}, {"づ", "つ"}, {"で", "て"},
    {"ど", "と"}, {"ば", "は"}, {"び", "ひ"}, {"ぶ", "ふ"}, {"べ", "へ"}, {"ぼ", "ほ"}, {"ぱ", "は"},
    {"ぴ", "ひ"}, {"ぷ", "ふ"}, {"ぺ", "へ"}, {"ぽ", "ほ"}}};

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

struct CompoundBreak {
    int record = 0;           // MeCab record that begins the right part
    std::string first_kana;   // the first kana of the right part's dictionary reading
};

void compound_splits(const std::vector<std::string>& chars, int from, int to, int base,
                     std::vector<CompoundBreak>& splits) {
    if (to - from < 4) return;
    std::string whole;
    for (int c = from; c < to; ++c) whole += chars[static_cast<std::size_t>(c)];
    if (std::find(kUndividedCompounds.begin(), kUndividedCompounds.end(), whole) != kUndividedCompounds.end()) return;
    const auto& index = dictionaries().dictionary_index;
    const int middle = (from + to) / 2;
    for (int step = 0; step <= (to - from) / 2; ++step) {
        for (int at : {middle - step, middle + step}) {
            if (at - from < 2 || to - at < 2) continue;
            std::string left;
            std::string right;
            bool numeral = true;  // a numeral is no part of its own (50おんず)
            for (int c = from; c < at; ++c) {
                left += chars[static_cast<std::size_t>(c)];
                numeral = numeral && is_kanji_numeral(chars[static_cast<std::size_t>(c)]);
            }
            if (numeral) continue;
            for (int c = at; c < to; ++c) right += chars[static_cast<std::size_t>(c)];
            const auto right_reading = index.find(right);
            if (!index.find(left) || !right_reading) continue;
            std::string_view kana = *right_reading;
            while (!kana.empty() && kana.front() == '_') kana.remove_prefix(1);
            if (kana.empty()) continue;
            compound_splits(chars, from, at, base, splits);
            splits.push_back({base + at, std::string(kana.substr(0, sjis_char_len(kana, 0)))});
            compound_splits(chars, at, to, base, splits);
            return;
        }
    }
}

// Morpheme m is MeCab's one particle of a case particle and a verb form (について, という,
// を通して), written as two words.
bool particle_with_verb(const Morpheme& m, std::string_view first) {
    return m.kind == kKindCompoundParticle && m.chars >= 3 && (first == "に" || first == "と" || first == "を");
}

// A word of a compound noun that a transcriber writes apart: two characters or more, with a kanji
// or in katakana.
bool compound_part(const Morpheme& m) { return m.chars >= 2 && (m.kanji || m.katakana); }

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
            morphemes.push_back({mecab[j].kind, 0, false, true, true, true, {}});
        }
        Morpheme& m = morphemes.back();
        ++m.chars;
        const int cls = sjis_char_class(mecab[j].surface);
        m.kanji = m.kanji || cls == kClassKanji;
        m.katakana = m.katakana && (cls == kClassKatakana || cls == kClassProlonged);
        m.prolonged = m.prolonged && cls == kClassProlonged;
        m.kana = m.kana && (cls == kClassHiragana || cls == kClassKatakana || cls == kClassProlonged);
        m.text += mecab[j].surface;
        start[static_cast<std::size_t>(j)] = static_cast<int>(morphemes.size()) - 1;
    }
    // The places where a compound noun MeCab holds as one word divides, as MeCab record indexes.
    std::vector<CompoundBreak> compound_breaks;
    for (int j0 = 0; j0 < mecab_count;) {
        const Morpheme& m = morphemes[static_cast<std::size_t>(start[static_cast<std::size_t>(j0)])];
        const bool noun = m.kind == 1 || m.kind == 3 || m.kind == 4 || m.kind == kKindSuruNoun ||
                          m.kind == kKindAdverbialNoun;
        bool kanji_only = noun && m.chars >= 4;
        std::vector<std::string> chars;
        for (int c = 0; kanji_only && c < m.chars; ++c) {
            const std::string& surface = mecab[j0 + c].surface;
            kanji_only = sjis_char_class(surface) == kClassKanji;
            chars.push_back(surface);
        }
        if (kanji_only) compound_splits(chars, 0, m.chars, j0, compound_breaks);
        j0 += m.chars;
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
            result.push_back(r);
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
                // A break inside one of MeCab's words of two characters is no word break
                // (しゅーまつ, おーふく): a part of a compound has two or more. A longer one may hold
                // a noun MeCab took for a suffix (1にちじゅー あめ), where the matcher's break stays.
                const int chars = morphemes[static_cast<std::size_t>(morpheme)].chars;
                if (!opens && chars == 2 && r.origin != ReadingOrigin::CORRECTION && !own_break) {
                    while (!result.empty() && result.back().surface.empty() && result.back().reading == " ") result.pop_back();
                }
                // A compound's parts stand apart where each part has its own reading (かわせ そーば,
                // not a reading the matcher gave the whole word on its first kanji).
                const bool has_break = !result.empty() && result.back().surface.empty() && result.back().reading == " ";
                const auto split = std::find_if(compound_breaks.begin(), compound_breaks.end(),
                                                [&](const CompoundBreak& b) { return b.record == j; });
                if (!opens && !has_break && r.origin != ReadingOrigin::CORRECTION && split != compound_breaks.end() &&
                    begins_with_kana(r.reading, split->first_kana)) {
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
            if (okurigana_of(result, mecab, j - 1 - p.chars, p.chars, r.surface)) {
                want = -1;  // the okurigana of the word before: てあらい, not てあら い
            } else if (k.kind == kKindParticle && (r.surface == "は" || r.surface == "へ") && r.reading == r.surface &&
                after_particle_wa(out, i)) {
                want = 1;  // no particle after the particle は: a kana word begins (彼わ へへっと)
            } else if (cannot_begin_word(r.surface) || k.prolonged || (k.kana && p.kana && k.text == p.text) ||
                (p.prolonged && k.kana && (k.chars == 1 || lengthened))) {
                // Inside a kana word: ちょっと, にゃー, きゃーきゃー, わーわー, すごーく.
                want = -1;
            } else if (p.kind == kKindPrefix) {
                // A prefix joins the word after it (おばあちゃん, ごきにゅー, だい1), but for the
                // prefixes of an amount, which stand apart from a numeral (やく 1かげつ).
                want = k.kind == kKindNumeral && is_amount_prefix(p.text) ? 1 : -1;
            } else if (lengthened && !k.kanji && !p.prolonged) {
                // A kana word with ー (わーわー, にゃー, すごーい) stands apart from the particle
                // or word before it, however MeCab cut it.
                want = 1;
            } else if (k.kind == kKindSuruVerb &&
                       (is_noun_kind(p.kind) || p.kind == kKindAdverbialNoun || honorific_stem(morphemes, previous_morpheme))) {
                // A noun with する is one word: べんきょーして, まるあらいしたり, おあずかりして.
                want = -1;
            } else if (k.kind == kKindSuruVerb && (p.kind == kKindParticle || p.kind == kKindCompoundParticle)) {
                want = 1;  // する after a particle is a word: てに する, たいせつに する, と させて
            } else if (k.kind == kKindDependentVerb) {
                // A dependent verb after て stands apart (よんで いる, して ください), and after
                // お with a verb's stem (およみ ください); after a verb's stem it joins it
                // (もとめなさい, させなさい).
                if (previous_surface == "て" || previous_surface == "で" || honorific_stem(morphemes, previous_morpheme)) want = 1;
                else if (p.kind == kKindVerb || p.kind == kKindSuruVerb || p.kind == 24) want = -1;
            } else if (k.kind == kKindVerb && (p.kind == kKindVerb || p.kind == kKindSuruVerb)) {
                want = -1;  // a compound verb, or ない after する: よみおえる, しなければ
            } else if (k.kind == kKindParticle &&
                       (p.kind == kKindVerb || p.kind == kKindSuruVerb || p.kind == kKindAdjective ||
                        p.kind == kKindAuxiliary) &&
                       r.surface == "よ" && i + 1 < n && out[i + 1].surface == "う") {
                want = 1;  // よう after an inflected word: かける よーに
            } else if ((k.kind == kKindVerb || k.kind == kKindAdjective) &&
                       (is_noun_kind(p.kind) || p.kind == kKindNumeral || p.kind == kKindAdverbialNoun)) {
                want = 1;  // a verb or an adjective after a noun: よる おそく, さんせい できない
            } else if (is_independent_kind(k.kind) && ends_phrase_kind(p.kind)) {
                want = 1;  // a word after a particle, an inflected word or an adverb
            } else if (k.kind == kKindPersonName && p.kind == kKindPersonName) {
                want = 1;  // a family name and a given name, however short: みなもとの よりとも
            } else if ((is_noun_kind(k.kind) || k.kind == kKindNaiStemNoun || k.kind == kKindAdverbialNoun) &&
                       (is_noun_kind(p.kind) || p.kind == kKindNumeral || p.kind == kKindAdverbialNoun) &&
                       compound_part(p) && compound_part(k) && (p.kanji || k.kanji)) {
                want = 1;  // the parts of a compound noun: こくさい かいぎ
            } else if (p.kind == 1 && p.kanji && p.chars == 1 && k.kind == 1 && k.kana && !k.katakana &&
                       k.chars >= 2) {
                want = -1;  // a one-kanji noun before a noun in hiragana is its first part: のうさぎ
            } else if ((k.kind == 1 || k.kind == kKindAdverbialNoun) && k.kanji && k.chars == 1 &&
                       is_noun_kind(p.kind)) {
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
    out = std::move(result);
    return static_cast<int>(out.size());
}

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
            const int own_class = sjis_char_class(r.surface);
            if (own_class == kClassHiragana && sjis_char_class(out[i - 1].surface) == kClassKanji) continue;
            // A kana う that begins a word (の|うち) or ends a verb (おも|う, ぬ|う, おお|う) is a
            // kana of its own; only the volitional ending lengthens across a morpheme (もどろ|う).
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

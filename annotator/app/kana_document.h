// Kana document: the two steps that turn the annotated text into the word-separated kana document.
// Numerals that stand for a number become ASCII digits (二十五 25, 三本 3ぼん, 十本 10ぽん), numerals
// inside words stay in kana (一緒 いっしょ), and a processed segment loses its silent separators and
// plain ruby elements to blanks and readings.
#pragma once

#include <string>

#include "annotator/reading/yomi_data.h"

namespace yomi {

// How kana_numeral_step ended for a record.
enum class NumeralStep {
    WRITTEN,    // text was appended for records i..(the returned i); the walk goes on after it
    DROPPED,    // nothing is written for record i
    HANDED_ON,  // record i (possibly rewritten) goes on to the ruby test
};

// Marker in `kind` of an output record (the matcher leaves kind 0): a kanji numeral that counts
// nothing, or a day read in kana (一緒, 統一, 唯一, 三日 みっか), which stays in kana.
inline constexpr int kNumeralInWord = 100;
// Marker of a kanji numeral that counts inside a word that a dictionary holds whole (もう一度 もう 1ど).
inline constexpr int kNumeralCounted = 101;

// Marks with kNumeralInWord the runs of kanji numerals of the matcher's output that do not stand
// for a number. The decision comes from MeCab's morpheme kinds (名詞,数, or a numeral word such as
// 一つ or 一月) when MeCab's records cover the text (mecab_count = its records, one per character),
// else from the word that the matcher found (the numeral opens it, or follows 第, and is followed by
// nothing, kana or a counter). A run whose readings are no numeral readings (二十歳 はたち, 八百屋
// やおや) or that is a day read in kana (三日 みっか, 十四日 じゅーよっか) is marked too.
void mark_counting_numerals(YomiArray& out, int n, const YomiArray& mecab, int mecab_count);

// MeCab's records (count of them) where a word of its dictionary glues a counter after a numeral to
// the particle after it (第九条は as 九|条は, a サ変 noun of IPAdic's; 三時に as 時に, an adverb): the
// counter becomes the numeral's suffix and the particle a morpheme of its own, as MeCab cuts the
// count elsewhere (第三条|は).
void split_counters_from_particles(YomiArray& records, int count);

// The numeral rules of the kana document for record i (surface not empty). A run of kanji numerals
// that counts is written as its number (二十五 25, 三百五十 350, 二〇二四 2024, 一万二千 1まん2000)
// and i moves to the run's last record; a full-width digit becomes its ASCII digit. The day
// readings はつか (二十日) and とおか (一〇日) are written whole.
NumeralStep kana_numeral_step(YomiArray& out, int n, int& i, std::string& result);

// Rewrites, in the text of a run for the kana document, each 中黒 that stands for a decimal point
// between kanji numerals as "." (二・四リットル, 〇・三, 七十二・五点, 一・五億円), so that the number
// is read and written as one (2.4リットル): numerals on its left (十, 百 and 千 allowed), kanji digits
// on its right, perhaps ending in 万, 億 or 兆, and the left 〇, the right ending in 万, 億 or 兆, or a
// unit of data/reading/numerals/decimal_units.tsv after the right. Two numerals before any other
// text stay two (一・二年生), and so does a chain of three or more (五・七・五). A 〇 before a decimal
// point becomes the digit 0 (〇・三, 〇．三 0.3): it stands alone in its segment, where nothing says
// that it counts.
void write_decimal_points(std::string& run);

// Rewrites a processed paragraph segment in place: silent separators become blanks, plain rubies
// their readings, and a blank follows every formula block inside the segment.
void make_hiragana_line(std::string& segment);

}  // namespace yomi

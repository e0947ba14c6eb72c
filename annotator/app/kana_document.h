// Kana document: the two steps that turn the annotated text into the word-separated kana document.
// Numerals that stand for a number become ASCII digits (counting numerals per record), and a
// processed segment loses its silent separators and plain ruby elements to blanks and readings.
#pragma once

#include <string>

#include "annotator/reading/yomi_data.h"

namespace yomi {

// How kana_numeral_step ended for a record.
enum class NumeralStep {
    WRITTEN,    // text was appended for records i..i+2; the walk goes on after record i+2
    DROPPED,    // nothing is written for record i
    HANDED_ON,  // record i (possibly rewritten) goes on to the ruby test
};

// Marker in `kind` of an output record: the kanji numeral stands for a number (set by
// mark_counting_numerals, read by kana_numeral_step).
inline constexpr int kCountingNumeral = 7;

// Marks the kanji numerals of the matcher's output that count something (三本, 二十五, 第一, 一つ)
// as opposed to those inside words (一緒, 統一, 一応), from MeCab's morpheme kinds when MeCab's
// records cover the text, else from the word the matcher found.
void mark_counting_numerals(YomiArray& out, int n, const YomiArray& mecab, int mecab_count);

// The numeral rules of the kana document for record i (surface not empty).
NumeralStep kana_numeral_step(YomiArray& out, int n, int i, std::string& result);

// Rewrites a processed paragraph segment in place: silent separators become blanks, plain rubies
// their readings, and a blank follows every formula block inside the segment.
void make_hiragana_line(std::string& segment);

}  // namespace yomi

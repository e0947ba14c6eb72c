// Word collection during annotation: the words the matcher read in each segment are gathered with
// their readings, as the reference words that the new-words report compares with the braille
// version, and, in the word-extraction mode, as word-list lines of five TAB-separated fields.
#pragma once

#include <cstddef>

#include "annotator/reading/yomi_data.h"

namespace yomi {

struct AnnotationRun;

// A reference word whose text or reading is longer than this is not collected.
inline constexpr std::size_t kMaxReferenceWordBytes = 49;
// Word lists: a word with a text (text, reading, split reading, stem, stem reading) longer than
// kMaxWordTextBytes, or whose first three fields are longer than kMaxWordLineBytes, is not recorded;
// at most kMaxRecordedWords words of a segment are recorded.
inline constexpr std::size_t kMaxWordTextBytes = 99;
inline constexpr std::size_t kMaxWordLineBytes = 199;
inline constexpr std::size_t kMaxRecordedWords = 49;

// Prepares the reference word lists once run.reference_words holds the words of the reference
// braille file: 2 x their count + 100 empty entries to start with (they grow as needed),
// word_count 0, and reference_active when there are words. Without words the lists stay absent.
void start_reference_words(AnnotationRun& run);
// Frees the reference words and the collected lists; collection stops.
void release_reference_words(AnnotationRun& run);

// Appends the words of records 0..n-1 (the matcher's output, before the reading adjustments) to
// run.word_surfaces / run.word_readings. Without the lists it only clears run.reference_active.
void collect_reference_words(AnnotationRun& run, const YomiArray& records, int n);

// In the word-extraction mode (run.word_list_path set) and for at least 2 records: marks the records
// paired with a MeCab particle as particles, writes kanji readings with う for ー and hiragana
// records' readings as their surfaces (the caller writes its output from the changed records), and
// appends the word-list line of every recorded word to run.all_words_lines and, unless the word is
// a numeral, a one-character kana word, or already read so by the dictionaries, to
// run.word_list_lines. Each line ends with a line feed.
void collect_word_list(AnnotationRun& run, YomiArray& records, int n, const YomiArray& mecab, int mecab_count);

}  // namespace yomi

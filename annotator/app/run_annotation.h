// Run annotation: cuts a run of Japanese text into segments of kanji, kana and digits, has each
// segment read by the matcher from MeCab's morphemes and the dictionaries, and writes the readings
// back as ruby elements, silent word separators or, in the kana mode, kana text.
#pragma once

#include <string>
#include <string_view>

#include "annotator/reading/yomi_data.h"

namespace yomi {

struct AnnotationRun;
enum class AnnotationMode;

// The silent word separator (a full-width space that is not spoken).
inline constexpr std::string_view kSilentSeparator = "<span silent=\"1\">　</span>";
inline constexpr std::string_view kSilentSeparatorAscii = "<span silent=\"1\"> </span>";
inline constexpr std::string_view kHighlightSplit = "<char>HighlightSplit</char>";

// Rewrites the run in place. previous / next are the characters around the run (may be empty), t
// the preceding context of the run's start. With `phrases` set, each segment is only appended to
// it as a line. True when at least one segment was annotated.
bool annotate_run(std::string& run, std::string_view previous, std::string_view next, int t,
                  bool word_flag, AnnotationMode mode, AnnotationRun& state, std::string* phrases);

// Rewrites one segment in place; false when it is left as it was (phrases pass, too long, no
// readings). Every segment past the phrases pass takes the next block of MeCab's results, also one
// too long to be read; the block belongs to the bare segment, also when the matcher reads it after
// the prefix ２３ (after digits or a formula).
bool annotate_segment(std::string& segment, std::string_view previous, std::string_view next, int t,
                      bool word_flag, AnnotationMode mode, AnnotationRun& state,
                      std::string* phrases);

// The fixed readings of a single bracketed kanji (（月） げつ ...) and of 問 at a run's start; true
// means the segment is finished (and possibly replaced by its ruby).
bool fixed_kanji_ruby(std::string& segment, std::string_view previous, std::string_view next);

// Joins adjacent numeral rubies (and 〇 between them) into one ruby, in place.
void merge_numeral_rubies(std::string& text);

// Writes records first..n-1 as markup (ruby, separators, plain text; kana in the kana mode, where
// the numeral rules of the kana document run first and rubies are not grouped, since the kana
// document keeps only their readings).
std::string write_records(YomiArray& out, int n, int first, bool word_flag, AnnotationMode mode);

}  // namespace yomi

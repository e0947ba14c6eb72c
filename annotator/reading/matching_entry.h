// The reading engine's entry: a text run, MeCab's per-character records and an optional reference
// reading of the whole run become reading records with word boundaries. The reference reading is
// aligned with the text and corrects the dictionary readings of kanji; the run's log compares both.
#pragma once

#include <string_view>

#include "annotator/reading/dictionaries.h"
#include "annotator/reading/yomi_data.h"

namespace yomi {

// Reads text (CP932) into out and returns the number of records (out.size()). reference is the
// reference reading in hiragana or katakana, or empty. mecab holds MeCab's records for the text (one
// per character to be used; may be empty). log_path may be empty (no log). Uses the process-wide
// dictionaries. An internal failure throws MatchingError with the line the program prints, such as
// "Error in trans_string".
int kana_kanji_dp_matching(std::string_view text, std::string_view reference, YomiArray& mecab,
                           YomiArray& out, std::string_view log_path);

// The same over the given dictionaries.
int kana_kanji_dp_matching(std::string_view text, std::string_view reference, YomiArray& mecab,
                           YomiArray& out, std::string_view log_path,
                           const ReadingDictionaries& dicts);

// Appends to the log the words of records (separated by their boundary records) against the aligned
// reference reading: "word TAB reading" when both agree, the same with ";\tyomi=" and the reference
// reading when they differ in more than a long vowel, ー for a vowel, a numeral or 十's じっ, nothing
// when they differ only so, and ";\tyomi=NOT_FOUND" where the alignment does not cover the word.
// Nothing happens when log_path is empty or the log cannot be opened.
void log_word_readings(const YomiArray& records, const YomiArray& aligned,
                       std::string_view log_path);

}  // namespace yomi

// The word pass: cuts a text run into words from its end towards its start, spreads each word's
// reading over its characters, places the word spaces of the kana output around punctuation, re-reads
// loose inflection endings and rejoins decimal numbers, then hands the records to post-processing.
#pragma once

#include <string>
#include <string_view>

#include "annotator/reading/dictionaries.h"
#include "annotator/reading/yomi_data.h"

namespace yomi {

// Reads text into out: one record per character, with boundary records for the word spaces. text is
// widened in place first (half-width katakana become full-width). mecab holds MeCab's records; their
// kinds are used only when there is exactly one per character, and the word search may merge a
// prefix's kind into the next morpheme there. out is replaced by the run's records; the result is their
// number (out.size()). log_path may be empty (no log). An internal failure throws MatchingError.
int trans_string(std::string& text, YomiArray& out, YomiArray& mecab,
                 const DictIndex& dictionary_index, const DictIndex& gobi_index,
                 const DictIndex& onyomi_index, const DictIndex& kunyomi_index,
                 const DictIndex& bunmyakuizon_index, const DictIndex& unit_table_index,
                 const DictIndex& temp_dictionary_index, std::string_view log_path);

}  // namespace yomi

// Word breaks as a transcriber writes them, from MeCab's morphemes: the step after the reading
// adjustments (reading_adjustments.h) and before the records are written out (run_annotation.h).
#pragma once

#include <string_view>

#include "annotator/reading/yomi_data.h"

namespace yomi {

// A break before a word after a
// particle, an inflected word or an adverb, before a dependent verb after て, between the parts of a
// compound noun; none inside a noun with する or a compound verb. Gives the new record count.
// opens_phrase: nothing, punctuation or an opening bracket stands before the segment, so that no
// particle opens it.
int mark_word_breaks(YomiArray& out, int n, const YomiArray& mecab, int mecab_count, bool opens_phrase);

// The prefixes of an amount, which stand apart from the numeral after them (約 やく 3ぼん).
bool is_amount_prefix(std::string_view text);

}  // namespace yomi

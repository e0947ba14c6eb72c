// Post-processing of one run's records: readings that depend on a neighbour (前 and 後 after a unit of
// time, 々, counters after numerals, 畑 after katakana, 一人 and 二人 in digits), word spaces taken out
// or put in, final readings marked fixed, and the finished records appended to the run's log.
#pragma once

#include <string_view>

#include "annotator/reading/yomi_data.h"

namespace yomi {

class DictIndex;

// records is the whole run in text order; records may be removed or inserted. text is the run, used
// only for the log; log_path may be empty (no log). A log that cannot be opened is skipped silently.
// With the main dictionary, a kanji with 々 before another kanji is read as in the word of the two
// kanji when the dictionary knows that word and not the one with 々 (去々年 as 去年: きょきょねん).
void post_processing(std::string_view text, YomiArray& records, std::string_view log_path,
                     const DictIndex* dictionary = nullptr);

}  // namespace yomi

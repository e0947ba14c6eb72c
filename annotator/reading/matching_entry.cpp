// The matching entry: word pass, reference alignment and correction, reading log.
#include "annotator/reading/matching_entry.h"

#include <stdexcept>

namespace yomi {

int kana_kanji_dp_matching(std::string_view text, std::string_view reference, YomiArray& mecab,
                           YomiArray& out, std::string_view log_path) {
    return kana_kanji_dp_matching(text, reference, mecab, out, log_path, dictionaries());
}

int kana_kanji_dp_matching(std::string_view, std::string_view, YomiArray&, YomiArray&,
                           std::string_view, const ReadingDictionaries&) {
    throw std::logic_error("not built yet: kana_kanji_dp_matching");
}

void log_word_readings(const YomiArray&, const YomiArray&, std::string_view) {
    throw std::logic_error("not built yet: log_word_readings");
}

}  // namespace yomi

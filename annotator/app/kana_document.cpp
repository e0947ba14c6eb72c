// Kana document: numerals as digits where they count, and the reduction of a segment to kana.
#include "annotator/app/kana_document.h"

#include <stdexcept>

namespace yomi {

void mark_counting_numerals(YomiArray&, int, const YomiArray&, int) {
    throw std::logic_error("not built yet: mark_counting_numerals");
}

NumeralStep kana_numeral_step(YomiArray&, int, int, std::string&) {
    throw std::logic_error("not built yet: kana_numeral_step");
}

void make_hiragana_line(std::string&) { throw std::logic_error("not built yet: make_hiragana_line"); }

}  // namespace yomi

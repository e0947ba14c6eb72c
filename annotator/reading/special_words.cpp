// Special-word rules for ties between a candidate and the best word one character shorter.
#include "annotator/reading/special_words.h"

#include <stdexcept>

namespace yomi {

bool is_ha_word_start(std::string_view, std::string_view) {
    throw std::logic_error("not built yet: is_ha_word_start");
}

bool splits_off_first_char(std::string_view, std::string_view) {
    throw std::logic_error("not built yet: splits_off_first_char");
}

bool splits_off_particle(std::string_view, std::string_view, const DictIndex&, const DictIndex&) {
    throw std::logic_error("not built yet: splits_off_particle");
}

}  // namespace yomi

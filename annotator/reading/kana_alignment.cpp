// Alignment of a kana reading with a text by dynamic programming, and the dictionary checks of a
// kanji's reading that it relies on.
#include "annotator/reading/kana_alignment.h"

#include <stdexcept>

namespace yomi {

int align_kana_to_text(std::string_view, std::string_view, YomiArray&, const DictIndex&, const DictIndex&,
                       const DictIndex&, const DictIndex&) {
    throw std::logic_error("not built yet: align_kana_to_text");
}

bool is_known_kanji_reading(std::string_view, std::string_view, std::string&, const DictIndex&, const DictIndex&,
                            const DictIndex&, const DictIndex&) {
    throw std::logic_error("not built yet: is_known_kanji_reading");
}

bool reading_in_dictionaries(std::string_view, std::string_view, const DictIndex&, const DictIndex&,
                             const DictIndex&, const DictIndex&) {
    throw std::logic_error("not built yet: reading_in_dictionaries");
}

}  // namespace yomi

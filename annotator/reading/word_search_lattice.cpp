// The dictionary word-search lattice: longest match with a one-word look-behind.
#include "annotator/reading/word_search_lattice.h"

#include <stdexcept>

namespace yomi {

LatticeDictionaries process_dictionaries() {
    ReadingDictionaries& d = dictionaries();
    return {d.dictionary_index,   d.gobi_index,       d.onyomi_index,         d.kunyomi_index,
            d.bunmyakuizon_index, d.unit_table_index, d.temp_dictionary_index};
}

int before_matching_word(const WordSearchRun&, int, std::string&, std::string&, int&, int&) {
    throw std::logic_error("not built yet: before_matching_word");
}

int before_check_word(const WordSearchRun&, int, std::string&, std::string&) {
    throw std::logic_error("not built yet: before_check_word");
}

}  // namespace yomi

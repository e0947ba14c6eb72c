// The inflection-ending check: a scan for texts that cannot be endings, then the ending dictionary.
#include "annotator/reading/inflection_ending.h"

#include <stdexcept>

namespace yomi {

bool check_inflection_ending(std::string_view, std::string&, const DictIndex&) {
    throw std::logic_error("not built yet: check_inflection_ending");
}

bool strip_inflection_ending(std::string_view, std::string&, std::string&, int, const DictIndex&) {
    throw std::logic_error("not built yet: strip_inflection_ending");
}

}  // namespace yomi

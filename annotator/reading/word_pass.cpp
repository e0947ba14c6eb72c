// The word pass over one text run.
#include "annotator/reading/word_pass.h"

#include <stdexcept>

namespace yomi {

int trans_string(std::string&, YomiArray&, YomiArray&, const DictIndex&, const DictIndex&,
                 const DictIndex&, const DictIndex&, const DictIndex&, const DictIndex&,
                 const DictIndex&, std::string_view) {
    throw std::logic_error("not built yet: trans_string");
}

}  // namespace yomi

// Post-processing rules over one run's records.
#include "annotator/reading/post_processing.h"

#include <stdexcept>

namespace yomi {

void post_processing(std::string_view, YomiArray&, std::string_view) {
    throw std::logic_error("not built yet: post_processing");
}

}  // namespace yomi

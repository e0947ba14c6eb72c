// Morpheme kind table (not built yet).
#include "annotator/app/morpheme_kinds.h"

#include <stdexcept>

namespace yomi {

int morpheme_kind(const std::vector<std::string_view>&, std::string_view, int) { throw std::logic_error("not built yet: morpheme_kind"); }

}  // namespace yomi

// Yomikit's command line and the dispatch of its modes.
#include "annotator/app/command_line.h"

#include <stdexcept>

namespace yomi {

bool parse_options(const std::vector<std::string>&, AnnotatorOptions&, std::string&) {
    throw std::logic_error("not built yet: parse_options");
}
int run_annotator(AnnotatorOptions) { throw std::logic_error("not built yet: run_annotator"); }
int yomikit_main(const std::vector<std::string>&) { throw std::logic_error("not built yet: yomikit_main"); }

}  // namespace yomi

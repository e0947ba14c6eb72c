// The ruby pass and its paragraph walk.
#include "annotator/app/ruby_pass.h"

#include <stdexcept>

namespace yomi {

bool paragraph_walk(std::string_view, WalkKind, const SegmentProcessor&, AnnotationRun&, WalkOutput&) {
    throw std::logic_error("not built yet: paragraph_walk");
}
bool ruby_pass(const std::string&, const std::string&, AnnotationRun&) {
    throw std::logic_error("not built yet: ruby_pass");
}
bool page_paragraph(std::string&, std::string&) { throw std::logic_error("not built yet: page_paragraph"); }
std::string utf8_line_to_sjis(std::string_view, std::string*) {
    throw std::logic_error("not built yet: utf8_line_to_sjis");
}

}  // namespace yomi

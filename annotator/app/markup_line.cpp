// Markup line processor: runs of Japanese text in a paragraph segment, digit runs, existing rubies
// and English words of the correction dictionary.
#include "annotator/app/markup_line.h"

#include <stdexcept>

namespace yomi {

void process_markup_line(std::string&, bool, AnnotationMode, bool, AnnotationRun&, std::string*) {
    throw std::logic_error("not built yet: process_markup_line");
}

int classify_token(std::string_view, std::size_t, std::size_t&) {
    throw std::logic_error("not built yet: classify_token");
}

std::size_t next_unit(std::string_view, std::size_t, std::string&, int&) {
    throw std::logic_error("not built yet: next_unit");
}

void extract_existing_rubies(std::string&, std::vector<ExistingRuby>&) {
    throw std::logic_error("not built yet: extract_existing_rubies");
}

void restore_existing_rubies(std::string&, const std::vector<ExistingRuby>&, bool, AnnotationMode) {
    throw std::logic_error("not built yet: restore_existing_rubies");
}

}  // namespace yomi

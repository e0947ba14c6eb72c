// Document preparation: resources, layout of the document one element per line, the phrases file.
#include "annotator/app/document_preparation.h"

#include <stdexcept>

namespace yomi {

bool init_resources(AnnotationRun&) { throw std::logic_error("not built yet: init_resources"); }
bool read_paragraphs_xml(const std::string&, const std::string&) {
    throw std::logic_error("not built yet: read_paragraphs_xml");
}
bool write_phrases_file(const std::string&, const std::string&, AnnotationRun&) {
    throw std::logic_error("not built yet: write_phrases_file");
}
WorkFolder::WorkFolder() { throw std::logic_error("not built yet: WorkFolder"); }
WorkFolder::~WorkFolder() = default;
std::string prepared_document_path(const std::string&) {
    throw std::logic_error("not built yet: prepared_document_path");
}

}  // namespace yomi

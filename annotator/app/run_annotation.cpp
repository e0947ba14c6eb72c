// Run annotation: segments of a run, their reading by the matcher, and the ruby output.
#include "annotator/app/run_annotation.h"

#include <stdexcept>

namespace yomi {

void annotate_run(std::string&, std::string_view, std::string_view, int, bool, AnnotationMode,
                  AnnotationRun&, std::string*) {
    throw std::logic_error("not built yet: annotate_run");
}

bool annotate_segment(std::string&, std::string_view, std::string_view, int, bool, AnnotationMode,
                      AnnotationRun&, std::string*) {
    throw std::logic_error("not built yet: annotate_segment");
}

bool fixed_kanji_ruby(std::string&, std::string_view, std::string_view) {
    throw std::logic_error("not built yet: fixed_kanji_ruby");
}

void merge_numeral_rubies(std::string&) { throw std::logic_error("not built yet: merge_numeral_rubies"); }

void adjust_readings(YomiArray&, int, const YomiArray&, int) {
    throw std::logic_error("not built yet: adjust_readings");
}

std::string write_records(YomiArray&, int, int, bool, AnnotationMode) {
    throw std::logic_error("not built yet: write_records");
}

}  // namespace yomi

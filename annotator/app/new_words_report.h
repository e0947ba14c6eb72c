// The report of -ref_bse and of every annotation with a reference braille file beside its input: the
// stretches where the annotated words and the braille version's words disagree.
#pragma once

#include <string>

#include "annotator/app/annotation_run.h"

namespace yomi {

// The report "_newWords.txt" of input_path: every stretch where the annotated words of the run
// (word_surfaces / word_readings) and the reference words of the braille file disagree, with the
// braille reading aligned to the characters of the annotated text. False when it cannot be written.
bool write_new_words_report(const std::string& input_path, const AnnotationRun& run);

}  // namespace yomi

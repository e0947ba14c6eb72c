// The plain-text ruby mode (".tmp" files): the lines of a plain text file annotated with rubies, or
// the reading request of another program's file answered.
#pragma once

#include <string>

#include "annotator/app/annotation_run.h"

namespace yomi {

// The ruby mode of a plain text file: each non-empty line is annotated as one run (ruby mode, word
// flag on) and written with CR LF. A first line "TARGET:FROM <start> LEN <length>" (length at least
// 2) asks instead for the reading of those bytes of the second line, which is the whole output.
// Loads the dictionaries and finds MeCab through run (init_resources); MeCab, when present, analyses
// all lines in one run first. False, after a message, when the input is missing, the output names
// the input, the dictionaries cannot be loaded, the request has no text line, or the output cannot
// be written.
bool text_ruby_pass(const std::string& input_path, const std::string& output_path, AnnotationRun& run);

}  // namespace yomi

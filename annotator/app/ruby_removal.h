// Ruby removal and the plain-text ruby mode: taking out the ruby elements that an earlier run added
// to a markup document (the document's own level-0 rubies stay), and annotating the lines of a
// plain text file with rubies, or answering the reading request of another program's file.
#pragma once

#include <string>

#include "annotator/app/annotation_run.h"

namespace yomi {

// The scan of one line (a line that holds "<layer" is left to the caller). False when a "<ruby" has
// no "</ruby>" after it; error_offset then gives the offset of that "<ruby" in line, which holds the
// line as far as it was changed.
bool delete_rubies_in_line(std::string& line, std::size_t& error_offset);

// -deleteRuby. False, after a message, when the input is missing, the output names the input, a ruby
// element does not close (the details go to "log.txt" in the input's folder) or the output cannot
// be written; the output is then left as it was.
bool delete_ruby_pass(const std::string& input_path, const std::string& output_path);

// The ruby mode of a plain text file: each non-empty line is annotated as one run (ruby mode, word
// flag on) and written with CR LF. A first line "TARGET:FROM <start> LEN <length>" (length at least
// 2) asks instead for the reading of those bytes of the second line, which is the whole output.
// Loads the dictionaries and finds MeCab through run (init_resources); MeCab, when present, analyses
// all lines in one run first. False, after a message, when the input is missing, the output names
// the input, the dictionaries cannot be loaded, the request has no text line, or the output cannot
// be written.
bool text_ruby_pass(const std::string& input_path, const std::string& output_path, AnnotationRun& run);

}  // namespace yomi

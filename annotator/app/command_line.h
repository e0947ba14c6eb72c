// Yomikit's command line: the options in their order, the choice of mode, the output name, the log,
// and the annotation road (preparation, one MeCab run over the phrases, the ruby pass, clean-up).
#pragma once

#include <string>
#include <vector>

#include "annotator/app/annotation_run.h"

namespace yomi {

struct AnnotatorOptions {
    std::string input_path;
    std::string output_path;  // empty until -o or the naming rule fills it
    bool annotate = true;
    bool delete_ruby = false;
    bool split_spaces = false;
    bool delete_silent = false;
    bool add_silent = false;
    bool extract_words = false;
    bool temporary_work = false;
    bool add_kanji_mode = false;
    bool link_names = false;
    bool word_flag = false;
    bool ref_bse_option = false;
    AnnotationMode mode = AnnotationMode::RUBY;
    bool kana_naming = false;
};

// Reads the arguments (without the program name) in order. False when an argument matches no
// option; bad_argument then names it (a value option given last counts as such an argument).
bool parse_options(const std::vector<std::string>& args, AnnotatorOptions& options, std::string& bad_argument);

// Runs the mode the options chose. Returns the exit status: 0 success, -1 failure (after a
// message). A yomi::MatchingError from the reading engine passes through to main.
int run_annotator(AnnotatorOptions options);

// The whole program: options, then run_annotator; a MatchingError is printed and gives 1.
int yomikit_main(const std::vector<std::string>& args);

}  // namespace yomi

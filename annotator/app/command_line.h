// Yomikit: gives the kanji of a markup document their kana readings (ruby, word segmentation or the
// word-separated kana document) and runs the side modes. This header is its entry: the command line,
// the choice of mode, the output name, and the annotation road.
//
// The road of a document, and the file that holds each stage:
//   preparation        app/document_preparation.cpp  the document checked, laid out one element a line
//   phrases            app/document_preparation.cpp  the text runs of the document, one a line
//                      app/paragraph_walk.cpp        the walk that cuts both passes into the same runs
//   MeCab              app/mecab_driver.cpp          one MeCab run over the phrases; its blocks read
//                      app/mecab_results.cpp         back (mecab_results.cpp) with morpheme kinds
//                      app/morpheme_kinds.cpp        (morpheme_kinds.cpp)
//   ruby pass          app/ruby_pass.cpp             correction dictionary, settings file, the walk
//   markup line        app/markup_line.cpp           the runs of a paragraph; markup stepped over
//   run annotation     app/run_annotation.cpp        a run's segments read and written as rubies
//   (matching entry)   reading/matching_entry.cpp    kana_kanji_dp_matching over MeCab's records
//   word pass          reading/word_pass.cpp         a segment cut into words
//   lattice            reading/word_search_lattice.cpp  the dictionaries' words over the text
//   matcher            reading/word_matcher.cpp      the reading of one word
//   post-processing    reading/post_processing.cpp   rules over the readings of a whole segment
//   reading adjustments app/reading_adjustments.cpp  MeCab's readings in context, は and へ, the long
//                                                     vowel
//   word breaks        app/word_breaks.cpp           a transcriber's word breaks, rule by rule
//   (writing)          app/run_annotation.cpp        the records written as rubies or kana
//   kana document      app/kana_document.cpp         the word-separated kana text (-makeHiraNDM)
// The side modes: cleanup_passes.cpp (spacing passes), ruby_removal.cpp (-deleteRuby),
// text_ruby_pass.cpp (".tmp" files), bse_to_kana.cpp (".bse" files), word_extraction.cpp
// (-extractWords), new_words_report.cpp (-ref_bse), counter_readings.cpp (-temporaryWork),
// side_modes.cpp (-addKanji, -LinkNameToSpanID, the audio folder).
//
// How Yomikit fails. Every failure that the user must know of is told by a message
// (platform::showMessage, caption "Error", on standard error) where it is found, and the function
// that found it returns false (or an empty result); run_annotator turns that into the status -1.
// A file that cannot be read or written (platform::FileError) is such a failure, caught where the
// file is used; it is never swallowed, except where the file only spares work (a cache) and the
// run gives the same output without it. The reading engine's MatchingError names the matching step
// that failed: it passes up to yomikit_main, which prints it and ends with the status 1.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "annotator/app/annotation_run.h"

namespace yomi {

// The pass that a markup document goes through: the annotation road or one of the four clean-up
// passes. Of the options that choose one, the last given wins.
enum class MarkupPass {
    ANNOTATE,       // ruby, word segmentation or the kana document
    DELETE_RUBY,    // -deleteRuby
    SPLIT_SPACES,   // -addPhraseSegToSilentSpace, -splitReadingByWords
    DELETE_SILENT,  // -deleteSilentFlagOfSpace
    ADD_SILENT,     // -addSilentFlagToSpace
};

struct AnnotatorOptions {
    std::string input_path;
    std::string output_path;  // empty until -o or the naming rule fills it
    MarkupPass pass = MarkupPass::ANNOTATE;
    bool extract_words = false;
    // The side modes that take a path; when several are given, the first of these three runs.
    bool temporary_work = false;
    bool add_kanji_mode = false;
    bool link_names = false;
    bool word_flag = false;
    bool ref_bse_option = false;
    AnnotationMode mode = AnnotationMode::RUBY;
    bool kana_naming = false;  // -makeHiraNDM: the kana document's names, whatever mode follows
};

// Reads the arguments (without the program name) in order. False when an argument matches no
// option; bad_argument then names it (a value option given last counts as such an argument).
bool parse_options(const std::vector<std::string>& args, AnnotatorOptions& options, std::string& bad_argument);

// The default output of a markup document (when no -o was given). The annotation road names it as
// platform::annotatedOutputName does; the clean-up passes always give ".ndmx" names: X_noRuby.ndmx
// (X_ruby.ndmx becomes X_noRuby.ndmx), X_split.ndmx, X_space.ndmx, X_silentSpace.ndmx.
std::string default_output_name(std::string_view input, MarkupPass pass, bool kana_naming);

// Runs the mode the options chose. Returns the exit status: 0 success, -1 failure (after a
// message). A yomi::MatchingError from the reading engine passes through to main.
int run_annotator(AnnotatorOptions options);

// The whole program: options, then run_annotator; a MatchingError is printed and gives 1.
int yomikit_main(const std::vector<std::string>& args);

}  // namespace yomi

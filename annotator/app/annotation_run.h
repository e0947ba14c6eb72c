// The state of one annotation run of Yomikit, shared by the document passes: the mode and options,
// the settings file, the log, MeCab's paths and its results for the whole document (read block by
// block), the word lists of the reference braille file, and counters.
// main fills it, the phrases pass and the ruby pass hand it down to every paragraph segment.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "annotator/app/mecab_driver.h"

namespace yomi {

enum class AnnotationMode : int {
    RUBY = 0,               // ruby for every kanji word
    WORD_SEGMENTATION = 1,  // ruby and silent separators between words
    HIRAGANA = 2,           // the word-separated kana document
};

// The lines of "Yomikit_setting.ini" that mean something (read in modes 0 and 1 only).
struct YomikitSettings {
    bool original_ruby_level0 = false;  // "Set original ruby level 0"
    bool word_segmentation = false;     // "Enable word segmentation": the passes run in mode 1
    bool output_log = false;            // "OutputLog=true": accepted, the log is always written
};

// Steps over the next sentence block of MeCab's output (up to and including its "EOS" line): the
// block of a text run that is not analysed, so that every later run keeps its own block.
inline void skip_mecab_block(MecabResults& results) {
    std::string line;
    while (results.next_line(line) && line != "EOS") {
    }
}

struct AnnotationRun {
    // Options and the effective mode. The phrases pass and the ruby pass run with the same mode,
    // so that both cut the document into the same text runs.
    AnnotationMode mode = AnnotationMode::RUBY;
    bool word_flag = false;
    YomikitSettings settings;
    // The level-0 ruby flag handed to the markup line processor: settings.original_ruby_level0 in
    // the ruby pass, false in the phrases pass.
    bool original_ruby_level0 = false;

    // Paths. The log is the input path with "_log.txt" (created empty by main); every pass appends
    // to it (mecab.log_path is the same path).
    std::string input_path;            // the document as named on the command line
    std::filesystem::path input_folder;
    std::filesystem::path program_dir;
    std::filesystem::path work_folder;  // unique to the run, removed at its end
    std::string log_path;

    // MeCab: where it is (empty paths when absent) and, on the document road, its results for the
    // whole phrases file, read block by block in the order of the phrases. In the phrases pass a
    // run of more than kMaxAnalysedTextBytes is written as an empty line, and in the ruby pass it
    // skips its block (skip_mecab_block), so that every later run keeps its own block.
    MecabContext mecab;

    // The text run being analysed (CP932).
    std::string annotation_text;

    // The reference braille file and the words collected during the pass (word collection).
    bool ref_bse_option = false;
    bool reference_active = false;
    std::vector<std::string> reference_words;
    std::vector<std::string> word_surfaces;
    std::vector<std::string> word_readings;
    std::size_t word_count = 0;

    // The word lists of -extractWords: open when the paths are set; lines are collected here and
    // written at the end of the run.
    std::string word_list_path;
    std::string all_words_path;
    std::string word_list_lines;
    std::string all_words_lines;

    // Once per process: the speech library load and the log header.
    bool aitalk_loaded = false;
    bool log_header_written = false;

    // Counters of the run.
    int total_lines = 0;         // non-empty lines of the input
    int segments = 0;            // text runs handed to the analysis
    int oversized_segments = 0;  // runs over kMaxAnalysedTextBytes, not analysed
    int runs_without_mecab = 0;  // runs whose MeCab block did not fit them
};

}  // namespace yomi

// The state of one annotation run of Yomikit, shared by the document passes: the mode and options,
// the settings file, the paths of the log and of MeCab, MeCab's result blocks for the whole document
// (mecab_results.h), the word lists of the reference braille file, and counters.
// main fills it, the phrases pass and the ruby pass hand it down to every paragraph segment.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "annotator/app/mecab_results.h"
#include "annotator/reading/yomi_data.h"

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
    // to it. MeCab's paths are empty when MeCab was not found.
    std::string input_path;            // the document as named on the command line
    std::filesystem::path input_folder;
    std::filesystem::path program_dir;
    std::filesystem::path work_folder;  // unique to the run, removed at its end
    std::string log_path;
    std::string mecab_path;
    std::string mecab_dictionary_dir;  // the Shift_JIS dictionary handed to MeCab with -d
    std::string mecab_results_path;

    // MeCab's blocks for the document road.
    MecabResults mecab;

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

    // The segment annotated last begins with a word of its own for MeCab (not a particle, an
    // ending or a suffix, nor a lone kanji): a word space goes before it after a unit sign (3㎏
    // ふえた, 5％を, 5％ぞー).
    bool segment_opens_word = false;
    // The segment just annotated ends in a prefix (新 of 新NISA), which joins the word after it.
    bool segment_ends_in_prefix = false;
    // The numeral that ended the segment before, where only 、 stands between it and this segment
    // (二、三日: the first numeral of a range); empty otherwise.
    std::string numeral_before_comma;

    // Counters of the run.
    int total_lines = 0;         // non-empty lines of the input
    int segments = 0;            // text runs handed to the analysis
    int oversized_segments = 0;  // runs over kMaxAnalysedBytes, not analysed
    int runs_without_mecab = 0;  // runs whose MeCab block did not fit them
};

// A text run of more bytes than this is not analysed.
inline constexpr std::size_t kMaxAnalysedBytes = 5900;

}  // namespace yomi

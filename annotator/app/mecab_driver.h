// Everything that touches MeCab: finding the program and its Shift_JIS dictionary, running it over a
// file, reading its output back block by block into per-character reading records with morpheme
// kinds, the analysis of one short text, the daily missing-MeCab warning, and the plain-text readings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "annotator/app/annotation_run.h"
#include "annotator/reading/yomi_data.h"

namespace yomi {

// A morpheme surface of this many bytes or more fails its sentence block.
inline constexpr std::size_t kMaxMecabSurfaceBytes = 50;
// A morpheme reading (field 7) of more bytes than this fails its sentence block.
inline constexpr std::size_t kMaxMecabReadingBytes = 99;

// The two web addresses of the missing-MeCab messages: settings taken from the environment
// variables YOMIKIT_INSTALL_URL and YOMIKIT_MECAB_URL when they are set and not empty. The
// installation page has no default; an empty address is left out of the messages.
struct MecabMessageSettings {
    std::string install_page;
    std::string mecab_download_page;
};
MecabMessageSettings mecab_message_settings();

// Looks for MeCab: $YOMIKIT_MECAB when set (it replaces the search; set but empty means absent),
// else /usr/bin/mecab, /usr/local/bin/mecab, then MeCab/bin/mecab in run.program_dir. MeCab also
// counts as absent when the Shift_JIS dictionary MeCab/dic/ipadic in run.program_dir is missing.
// Sets run.mecab_path and run.mecab_dictionary_dir (absolute); when MeCab is absent they and the
// other MeCab paths of the run are emptied. True when MeCab was found.
bool find_mecab(AnnotationRun& run);

// The Shift_JIS dictionary folder beside the program.
std::filesystem::path mecab_dictionary_dir(const std::filesystem::path& program_dir);

// MeCab's time for an input of this many bytes, in milliseconds: 10 s (or the whole seconds of
// $YOMIKIT_MECAB_TIME_LIMIT when it is set) and 1 s more per 100 KB.
long mecab_time_limit_ms(std::uintmax_t input_bytes);

// Runs MeCab (run.mecab_path with run.mecab_dictionary_dir) over the input file, one sentence a line
// in CP932, into the output file. Both paths are made absolute, since MeCab runs in its own folder;
// the output is removed first, so that a stale file never passes for this run's results. A line
// longer than MeCab's default input buffer gets a buffer that holds it, so that no line is split
// into two sentences. False when MeCab is absent, cannot be started, fails, or has not ended within
// mecab_time_limit_ms (it is then killed), or the output would replace the input; a failed run
// leaves no output, and problem (when given) says what happened, in UTF-8.
bool run_mecab(const AnnotationRun& run, const std::filesystem::path& input,
               const std::filesystem::path& output, std::string* problem = nullptr);

// What is wrong with MeCab's result for the phrases (one sentence a line, CP932), in UTF-8; empty
// when every line has its block, in order, and the surfaces of each block spell its line exactly.
std::string mecab_results_problem(std::string_view phrases, const MecabResults& results);

// MeCab over the phrases file of a whole text: run.mecab holds the blocks of the results file when
// MeCab ended well and its result passes mecab_results_problem. Otherwise run.mecab is left closed
// and a message (caption "Error") says what was wrong; false.
bool analyse_phrases(AnnotationRun& run, const std::filesystem::path& phrases,
                     const std::filesystem::path& results);

// MeCab's words of a block, one record per character, also where parse_mecab_results gives none
// because a reading does not align with its word's characters (the reading then stands whole on
// the word's first character, 取扱 とりあつかい) or an unlisted word holds kanji (no reading): for
// the steps after the matcher, which need MeCab's parts of speech and word boundaries rather than
// its readings. False, and no records, where the block does not spell the text.
bool parse_mecab_words(const std::vector<std::string_view>& lines, std::string_view text, YomiArray& records);

// Turns the next sentence block of MeCab's output (its lines without "EOS"; the block is consumed
// whether it fits or not) into records, one per character, each carrying its reading and morpheme
// kind. True with count = the number of records when they cover the analysed text exactly (count ==
// text bytes / 2); otherwise false, count 0 and no records. When it fails and words is given, words
// receives parse_mecab_words of the block (empty when that fails too); otherwise words is left empty.
bool parse_mecab_results(MecabResults& results, std::string_view text, YomiArray& records,
                         int& count, YomiArray* words = nullptr);

// MeCab's records for one text: the text is written to a private work folder in the temporary
// folder, analysed, read back and the folder removed. False (no records) when MeCab is absent,
// fails, or its block does not cover the text; when MeCab itself failed (not started, a failure
// status, out of time), problem (when given) says so.
bool mecab_records_for_text(const AnnotationRun& run, std::string_view text, YomiArray& records,
                            int& count, std::string* problem = nullptr);

// Reads the text (at most kMaxAnalysedBytes; a longer one is refused and count left unchanged)
// with kana_kanji_dp_matching over MeCab's records for it; records receive the result after
// clean_up_matched_records, count its size. Without MeCab a text with Japanese letters brings up
// the daily warning and is read from the dictionaries alone. A MeCab that fails is reported once
// and counts as absent for the rest of the run, so that no later text waits for it again. The
// text is copied into run.annotation_text.
void run_mecab_on_text(AnnotationRun& run, std::string_view text, YomiArray& records, int& count);

// Removes the word-boundary records of the first count records (count shrinks with them) and reads
// ー as う in the readings of kanji records.
void clean_up_matched_records(YomiArray& records, int& count);

// The message when MeCab is missing or gave no results, UTF-8, lines joined by "\n": the Debian
// packages to install and where Yomikit looks for MeCab and its dictionary (beside program_dir),
// then the question whether to go on (question), else the note that it is shown once a day.
std::string missing_mecab_message(const MecabMessageSettings& settings, const std::filesystem::path& program_dir,
                                  bool question);

// Shows the missing-MeCab message (caption "Error") unless "MecabErrorMessage.log" in the temporary
// folder says it was shown today; then records today's date there (a file that cannot be written
// only skips that bookkeeping). True when it was shown.
bool show_missing_mecab_warning(const MecabMessageSettings& settings, const std::filesystem::path& program_dir);

// Records for every character of a plain-text line: single bytes and other symbols as themselves,
// runs of kanji, kana, ー and full-width digits read through run_mecab_on_text. When a run gives no
// record the whole line gives none (count 0).
void readings_for_line(AnnotationRun& run, std::string_view line, YomiArray& records, int& count);

// The reading of the bytes [start, start + length) of the line as one string (the readings of the
// records that cover it); returns its byte length, 0 when the line gives no record.
int reading_of_span(AnnotationRun& run, std::string_view line, std::size_t start,
                    std::size_t length, std::string& result);

}  // namespace yomi

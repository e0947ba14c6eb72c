// Everything that touches MeCab: finding the program and its Shift_JIS dictionary, running it over a
// file, reading its output back block by block into per-character reading records with morpheme
// kinds, the analysis of one short text, the daily missing-MeCab warning, and the plain-text readings.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "annotator/reading/yomi_data.h"

namespace yomi {

// A text run of more bytes than this is not analysed.
inline constexpr std::size_t kMaxAnalysedTextBytes = 5900;
// A morpheme surface of this many bytes or more fails its sentence block.
inline constexpr std::size_t kMaxMecabSurfaceBytes = 50;
// A morpheme reading (field 7) of more bytes than this fails its sentence block.
inline constexpr std::size_t kMaxMecabReadingBytes = 99;

// MeCab's output file, read forward one line at a time. Lines of any length are read whole; LF,
// CR LF and a lone CR end a line.
class MecabResults {
public:
    // Reads the whole file; false (and closed) when it cannot be read.
    bool open(const std::filesystem::path& path);
    // Takes the output from memory (tests, and callers that already hold it).
    void open_text(std::string text);
    void close();
    bool is_open() const { return open_; }

    // The next line without its line end; false at the end of the file.
    bool next_line(std::string& line);

private:
    std::string data_;
    std::size_t position_ = 0;
    bool open_ = false;
};

// The two web addresses of the missing-MeCab messages.
struct MecabMessageSettings {
    std::string install_page = "https://yomikit.example.org/download/";
    std::string mecab_download_page = "https://taku910.github.io/mecab/#download";
};

// Where MeCab and its files are, and the open results of the whole-document run. find_mecab fills the
// paths; main replaces mecab_results_path and opens mecab_results_file on the document road.
struct MecabContext {
    std::filesystem::path mecab_path;          // the program; empty when MeCab is absent
    std::filesystem::path dictionary_dir;      // the Shift_JIS dictionary, handed over with -d
    std::filesystem::path mecab_temp_input;    // work files of run_mecab_on_text: unique to this
    std::filesystem::path mecab_temp_results;  //   process, in the temporary folder, removed after use
    std::filesystem::path mecab_results_path;  // results of the whole-document run
    MecabResults mecab_results_file;           // read block by block by parse_mecab_results
    std::string log_path;                      // handed to kana_kanji_dp_matching ("" for none)
    MecabMessageSettings messages;

    bool mecab_found() const { return !mecab_path.empty(); }
};

// Looks for MeCab: $YOMIKIT_MECAB when set (it replaces the search; set but empty means absent),
// else /usr/bin/mecab, /usr/local/bin/mecab, then MeCab/bin/mecab in program_dir. MeCab also counts
// as absent when the Shift_JIS dictionary MeCab/dic/ipadic in program_dir is missing. Fills the
// program, dictionary and work-file paths of the context (mecab_results_path = the work results
// file); all are emptied when MeCab is absent.
void find_mecab(MecabContext& context, const std::filesystem::path& program_dir);

// The Shift_JIS dictionary folder beside the program.
std::filesystem::path mecab_dictionary_dir(const std::filesystem::path& program_dir);

// Starts the program with the arguments (no shell) in the program's own folder and waits for it to
// end. False when it cannot be started; the exit status is not looked at.
bool run_and_wait(const std::filesystem::path& program, const std::vector<std::string>& args);

// Runs MeCab over the input file (one sentence a line, CP932) into the output file, with the
// context's dictionary. Both paths are made absolute, since MeCab runs in its own folder. False when
// MeCab is absent or cannot be started.
bool run_mecab(const MecabContext& context, const std::filesystem::path& input,
               const std::filesystem::path& output);

// Reads the next sentence block (up to and including "EOS", or to the end) and fills records with
// one record per character, each carrying its reading and morpheme kind. True with count = the
// number of records when they cover the analysed text exactly (count == text bytes / 2); otherwise
// false, count 0 and no records.
bool parse_mecab_results(MecabResults& results, std::string_view text, YomiArray& records,
                         int& count);

// Has the text (at most kMaxAnalysedTextBytes; a longer one is refused and count left unchanged)
// analysed by MeCab through the context's work files, then read by kana_kanji_dp_matching; records
// receive its result without word boundaries and with ー read as う after kanji, count its size.
// Without MeCab a text with Japanese letters brings up the daily warning and is read from the
// dictionaries alone.
void run_mecab_on_text(MecabContext& context, std::string_view text, YomiArray& records,
                       int& count);

// The missing-MeCab message, UTF-8, lines joined by "\n".
std::string missing_mecab_message(const MecabMessageSettings& settings);

// Shows the missing-MeCab message (caption "Error") unless "MecabErrorMessage.log" in the temporary
// folder says it was shown today; then records today's date there. True when it was shown.
bool show_missing_mecab_warning(const MecabMessageSettings& settings);

// The temporary folder: $TMPDIR when set and not empty, else /tmp.
std::filesystem::path temporary_folder();

// Records for every character of a plain-text line: single bytes and other symbols as themselves,
// runs of kanji, kana, ー and full-width digits read through run_mecab_on_text. When a run gives no
// record the whole line gives none (count 0).
void readings_for_line(MecabContext& context, std::string_view line, YomiArray& records,
                       int& count);

// The reading of the bytes [start, start + length) of the line as one string (the readings of the
// records that cover it); returns its byte length, 0 when the line gives no record.
int reading_of_span(MecabContext& context, std::string_view line, std::size_t start,
                    std::size_t length, std::string& result);

}  // namespace yomi

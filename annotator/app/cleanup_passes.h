// The clean-up passes over a markup document: marking the ideographic spaces between words as
// silent spaces, putting the phrase-split mark after every silent space (with the accent readings of
// phrases such as 中の after it), and turning silent spaces back into plain ones. Each pass reads its
// input line by line and writes a new document (CP932, CR LF) through a temporary file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace yomi {

// Markup pieces of the passes (CP932).
inline constexpr std::string_view kSilentSpace = "<span silent=\"1\">　</span>";
inline constexpr std::string_view kPhraseSplitMark = "<char>HighlightSplit</char>";
inline constexpr std::string_view kSilentSpaceWithMark = "<span silent=\"1\">　</span><char>HighlightSplit</char>";
inline constexpr std::string_view kBoldSpace = "<b>　</b>";
inline constexpr std::string_view kBoldDoubleSpace = "<b>　　</b>";

// The passes of -addPhraseSegToSilentSpace / -splitReadingByWords, -deleteSilentFlagOfSpace and
// -addSilentFlagToSpace. False, after a message, when the input is missing, the output names the
// input, the UTF-8 question is refused or the output cannot be written; the output is then left as
// it was.
bool split_pass(const std::string& input_path, const std::string& output_path);
bool delete_silent_flag_pass(const std::string& input_path, const std::string& output_path);
bool add_silent_flag_pass(const std::string& input_path, const std::string& output_path);

// The line rewrites of the first two passes (a line that holds "<layer" is left to the caller).
void add_split_marks(std::string& line);
void delete_silent_flags_in_line(std::string& line);

// Gives the phrases of the reading table that follow a silent space with mark an explicit accent
// reading (a span with a yomi attribute); true when it replaced anything.
bool mark_split_readings(std::string& line);

// Marks the silent spaces of one paragraph segment in place.
void flag_silent_spaces(std::string& segment);

// Marks the spaces of a run of double-byte characters in place: a space that begins or ends the run
// or stands between two kanji or kana. Returns the run's new length.
int flag_spaces_in_run(std::string& run);

// Offset of the first pattern at or after from that starts on a character boundary of the CP932
// text (from must be one); npos when there is none.
std::size_t find_on_boundary(std::string_view text, std::string_view pattern, std::size_t from = 0);

// The frame of the passes that read their input whole and write a new file. True, after the message
// "ファイルが見つかりません", when the input is not a file.
bool input_missing(const std::string& input_path);
// The input's lines (a UTF-8 byte-order mark removed); false, after a message, when it cannot be read.
bool read_input_lines(const std::string& input_path, std::vector<std::string>& lines);

// Writes a whole document that a pass made from input: refused with a message when output names the
// input (also through a link); written through a temporary file and a rename. False after a message.
bool write_pass_output(const std::string& input_path, const std::string& output_path, std::string_view data);

// The progress line "%d 行目 / %d 行" of the line-by-line passes, to standard output.
void print_progress(int n, int total);
// True for the line counts that print it: every 1000th, and every 100th below 1000.
bool progress_due(int n);

}  // namespace yomi

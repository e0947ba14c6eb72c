// Small side modes of Yomikit: loading a reference word list beside a text (-addKanji), pointing the
// links of a folder of XHTML files at span ids instead of anchor names (-LinkNameToSpanID), copying an
// NDMX document's audio folder beside its output, and the line filter that reads a character that a
// recogniser wrapped in an "ocrparam" element as plain text.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace yomi {

// --- -addKanji --------------------------------------------------------------------------------------

// The reference list beside the input, and the suffix of the output.
inline constexpr std::string_view kReferenceWordListName = "WordList_with_Kanji.txt";
inline constexpr std::string_view kAddKanjiSuffix = "_new.txt";

// Key: the text before a line's first TAB; value: everything after it (further TABs included).
// Lines with fewer than two TABs are not taken; the first line with a key wins.
using ReferenceWordMap = std::map<std::string, std::string>;

// The map of a reference list's text (CP932). With progress, "k=N" is written after every 1000th
// pair taken.
ReferenceWordMap parse_reference_word_map(std::string_view text, std::ostream* progress);

// Loads the reference list of the input's folder and reads the input, then leaves the output (the
// input with "_new.txt" for its extension) as an empty file. False, after a message, when the list
// or the input cannot be read, or an output of another origin (not empty) stands in the way.
bool add_kanji(const std::string& input_path);

// --- -LinkNameToSpanID ------------------------------------------------------------------------------

// An anchor's name and the id of the span it wraps.
struct LinkPair {
    std::string name;
    std::string span_id;
};

// Appends the pairs of every anchor of the line that wraps a span, in order.
void find_link_pairs(std::string_view line, std::vector<LinkPair>& pairs);
// Removes every anchor of the line that wraps a span (its start tag and its "</a>"); the span stays.
void unwrap_span_anchors(std::string& line);
// Replaces each link target "#name" of a collected name by "#span id" (the first pair of a name wins).
void retarget_links(std::string& line, const std::vector<LinkPair>& pairs);

// Over the ".xhtml" files of the folder (listed once, sorted by name): collects the pairs of all
// files, writes them to "log.txt" in the folder ("name TAB spanId=id" lines), then rewrites every
// file whose lines change, each replaced whole. True when every file was read and rewritten and the
// log written; "no file." on standard output and false when the folder holds no ".xhtml" file.
bool link_name_to_span_id(const std::string& folder);

// --- Audio folder -----------------------------------------------------------------------------------

// For an ".ndmx" input (any letter case) with an ".audio" folder beside it (the input with ".audio"
// for its extension): copies the files of that folder, not its sub-folders, into the output's
// ".audio" folder, created when missing, each file replaced whole. True when there was nothing to
// do or every file was copied; false, after a message, on any failure.
bool copy_audio_folder(const std::string& input_path, const std::string& output_path);

// --- OCR characters ---------------------------------------------------------------------------------

// Replaces every `<char ocrparam=...>X</char>` of the line whose content X is one character by X;
// other elements stay whole, and a line with an unclosed "ocrparam" element is left as it was. Every
// line walk over a document puts its lines through it. Defined with the paragraph walk
// (paragraph_walk.cpp).
void unwrap_ocr_chars(std::string& line);

}  // namespace yomi

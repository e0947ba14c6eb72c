// The ruby pass: walks a markup document line by line and hands the text of every paragraph to the
// markup line processor, which annotates it with ruby, silent separators or kana. The same
// paragraph walk serves the phrases pass, so that both cut the document into the same text runs.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "annotator/app/annotation_run.h"

namespace yomi {

// Called for every paragraph segment that the walk finds: the text between a paragraph's start tag
// and its "</p>" (or the part of it before or after an image), CP932, without line ends. The
// processor rewrites it in place. The ruby pass binds it to
//     process_markup_line(segment, run.word_flag, run.mode, run.original_ruby_level0, run, nullptr)
// and the phrases pass to the same call with level-0 false and its phrases text (markup_line.h).
using SegmentProcessor = std::function<void(std::string& segment)>;

// The two ways of walking a document.
enum class WalkKind {
    RUBY_PASS,     // asks before converting a UTF-8 document, writes everything it passes on,
                   // appends "Page N" lines to the log, prints progress lines
    PHRASES_PASS,  // converts a UTF-8 document without asking, writes nothing it passes on,
                   // drops "<layer" lines and page-number lines, prints a dot every 1000 lines
};

struct WalkOutput {
    std::string text;         // what the walk passed on, lines ended by CR LF (ruby pass)
    std::string utf8_list;    // the replaced UTF-8 characters (ruby pass, UTF-8 documents)
    bool utf8_document = false;
    std::string stop_message;  // why the walk refused the document (false result)
};

// The encodings a markup document can be read in.
enum class DocumentEncoding { CP932, UTF8, UNSUPPORTED };

// What the document's XML declaration says about its encoding.
struct EncodingDeclaration {
    DocumentEncoding encoding = DocumentEncoding::CP932;
    bool declared = false;        // an XML declaration opens the document
    bool names_encoding = false;  // the declaration has an encoding attribute
    std::string name;             // that attribute's value, as written
    std::size_t value_begin = 0;  // the value's bytes in the document
    std::size_t value_end = 0;
};

// Reads the encoding from the declaration at the start of the document (a byte-order mark
// removed): the name compared without case, "utf-8" and "utf8" for UTF-8, the Shift_JIS aliases for
// CP932, any other name unsupported. Without a declaration or an encoding attribute the document
// is UTF-8 by XML's rule; but bytes that are not valid UTF-8, or are ASCII only, are read as CP932
// (a Shift_JIS document written without a declaration).
EncodingDeclaration read_encoding_declaration(std::string_view document);

// Prepares a document for a line pass: the byte-order mark removed and the encoding read. A UTF-8
// document is accepted only when the question (YOMIKIT_ANSWER_UTF8) is answered Yes, or without
// asking when question is empty; its declared encoding is then rewritten to "shift-jis" and utf8
// is set: the caller converts each line with utf8_line_to_sjis. False, with the message that says
// why in stop_message, when the question is refused or the encoding is not supported.
bool open_document_text(std::string_view document, std::string_view question, std::string& text,
                        bool& utf8, std::string& stop_message);

// A document written by the passes holds CP932: when its declaration names no encoding, or it has
// none, the declaration is completed or added so that it says so.
void declare_cp932_output(std::string& document);

// The UTF-8 question of the passes; the silent-flag deletion pass has its own first sentence.
std::string utf8_question(bool delete_wording = false);

// Walks the document (its bytes, a UTF-8 byte-order mark removed). Returns false when the user
// refuses the UTF-8 conversion (YOMIKIT_ANSWER_UTF8) or the encoding is not supported; out.text
// then holds nothing and out.stop_message says why.
bool paragraph_walk(std::string_view document, WalkKind kind, const SegmentProcessor& process,
                    AnnotationRun& run, WalkOutput& out);

// Annotates the prepared document at read_path into output_path (CP932, CR LF) with run.mode and
// run.word_flag. Prepares the correction dictionary and applies the settings file of the input
// folder first. False, after a message, when the input is missing, the UTF-8 question is refused
// or the output cannot be written; the output is then left as it was.
bool ruby_pass(const std::string& read_path, const std::string& output_path, AnnotationRun& run);

// Whether the line is a page-number line; page_text receives its page text ("12" or "12, 13").
// A "<p>12ページ＝＝＝＝＝＝＝</p>" line is rewritten as a right-aligned page-number paragraph.
bool page_paragraph(std::string& line, std::string& page_text);

// The line converted from UTF-8 to CP932 ("?" for characters CP932 cannot hold). With a list, the
// section titles and every replaced character are recorded in it, one per line.
std::string utf8_line_to_sjis(std::string_view line, std::string* list);

}  // namespace yomi

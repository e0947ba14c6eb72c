// The ruby pass: walks a markup document line by line (paragraph_walk.h) and hands the text of every
// paragraph to the markup line processor, which annotates it with ruby, silent separators or kana.
// Also the line helpers of the walks: the document's encoding, UTF-8 lines, page-number lines.
#pragma once

#include <string>
#include <string_view>

#include "annotator/app/annotation_run.h"

namespace yomi {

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

// Annotates the prepared document at read_path into output_path (CP932, CR LF) with run.mode and
// run.word_flag. Prepares the correction dictionary and applies the settings file of the input
// folder first. False, after a message, when the input is missing, the UTF-8 question is refused
// or the output cannot be written; the output is then left as it was.
bool ruby_pass(const std::string& read_path, const std::string& output_path, AnnotationRun& run);

// Appends text to the run's log. A log that cannot be written is told once; the run goes on
// without it (run.log_path is emptied).
void append_to_log(AnnotationRun& run, std::string_view text);

// Whether the line is a page-number line; page_text receives its page text ("12" or "12, 13").
// A "<p>12ページ＝＝＝＝＝＝＝</p>" line is rewritten as a right-aligned page-number paragraph.
bool page_paragraph(std::string& line, std::string& page_text);

// The line converted from UTF-8 to CP932 ("?" for characters CP932 cannot hold). With a list, the
// section titles and every replaced character are recorded in it, one per line.
std::string utf8_line_to_sjis(std::string_view line, std::string* list);

}  // namespace yomi

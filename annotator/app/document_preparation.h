// Preparing a markup document for the line-based passes: finding MeCab and loading the reading
// dictionaries, laying the document out one structural element per line (into a work file, the
// input stays as it is), and writing the phrases file that MeCab analyses in one run.
#pragma once

#include <filesystem>
#include <string>

#include "annotator/app/annotation_run.h"
#include "platform/xml.h"

namespace yomi {

// Finds MeCab (run.mecab_path and its dictionary; all MeCab paths empty when it is absent) and
// loads the six reading dictionaries beside the program. False when a dictionary cannot be loaded.
bool init_resources(AnnotationRun& run);

// Reads the input of a document mode and parses it. Null, after an error message that names the
// file and what is wrong with it, when it is not a document: an empty file, one holding NUL bytes
// (a binary or UTF-16 file), bytes that its encoding (Shift_JIS or UTF-8, by its declaration) cannot
// read, text that is not well-formed XML, or a root element other than NolixDocument.
platform::XmlDocPtr check_document(const std::string& path);

// Loads the document at path and puts every head element and everything inside it, and every
// body, section, contents and p element, on a line of its own, and cuts the text of an image
// without line feeds into lines of 80 characters. When that changed anything, the document is
// saved, in its declared encoding, to prepared_path (through a temporary file and a rename) and
// the result is true. A document that cannot be read or parsed is left alone (false).
bool read_paragraphs_xml(const std::string& path, const std::string& prepared_path);
// The same for a document already parsed (check_document); the document is changed in place.
bool read_paragraphs_xml(xmlDoc* doc, const std::string& prepared_path);

// Walks the document as the ruby pass will (run.mode, run.word_flag) and writes every text run that
// the ruby pass will analyse as one line of the phrases file (CP932, LF). False, after a message
// when the input is missing, when the input is missing or the phrases file cannot be written.
bool write_phrases_file(const std::string& input_path, const std::string& phrases_path, AnnotationRun& run);

// A unique, not yet existing file name beside path for its prepared form.
std::string prepared_document_path(const std::string& path);

}  // namespace yomi

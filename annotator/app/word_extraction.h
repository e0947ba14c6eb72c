// Material for the people who keep the reading dictionaries (-extractWords): the corpus documents
// built from plain text files, and the sorted word list turned into word documents (words in ruby),
// a list in bracket form and dictionary lines.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "annotator/app/annotation_run.h"

namespace yomi {

// The generator element of the documents written here.
struct GeneratorInfo {
    std::string name = "Yomikit";
    std::string version = "1.0";
    std::string product_version = "1.0.0";
    std::string date = "2026-12-16";
};

// The head of a word or corpus document (CP932), up to and including "<contents>\n", and its end.
std::string word_document_header(const GeneratorInfo& generator = {});
std::string_view word_document_footer();

// Text with &, < and > written as entities.
std::string escape_markup(std::string_view text);

// A corpus line as it goes into "Sentences_org.ndmx": runs of ASCII digits removed, except that a
// run followed by a katakana becomes its first digit in full width (12カ月 -> １カ月).
std::string corpus_sentence(std::string_view line);
// A phrase line as it goes into "Phrases.ndmx": a leading を dropped, and a leading が で と に の は へ
// や dropped when the line holds at least 4 bytes and its second character is not hiragana.
std::string corpus_phrase(std::string_view line);

// Builds "Sentences_org.ndmx" from the first 30 "*.txt" files of folder/Source (by name) and, when
// the dictionaries load and MeCab is found (through run), "Phrases.ndmx" from its phrases. True when
// "Phrases.ndmx" was written.
bool make_phrases_document(const std::filesystem::path& folder, AnnotationRun& run);

// The order of the word list: the key (fields 0 and 1) with voiced and semi-voiced kana read as
// plain ones, then the key itself.
std::string word_list_sort_key(std::string_view line);

// Sorts the lines of a text file into output, in process: stable, by word_list_sort_key, so that
// lines whose keys are equal or differ only in voicing stand together. False, after a message, when
// the input cannot be read or the output cannot be written.
bool sort_text_file(const std::string& input_path, const std::string& output_path);

// The two renderings of a word (its text and segmented reading, split_word_reading notation): rubies
// on the kanji with silent spaces between words (the markup is escaped), with "（reading）" for each
// kanji in kanji_readings when given; and the bracket form 漢字《かんじ》 with "｜" between words.
void word_ruby_markup(std::string_view word, std::string_view reading, std::string& markup,
                      std::string* kanji_readings);
void word_bracket_form(std::string_view word, std::string_view reading, std::string& out);

// From the sorted word list, one group per key (keys equal but for voicing): the chosen line of each
// group to output_path, the word documents (output_path with "_01.ndmx", "_02.ndmx", ..., a new one
// every 2000 input lines), the bracket list ("_括弧書き.txt") and "DictionaryData.txt" beside it, one
// dictionary line per group. A file name beginning with "Kanji" keeps only words with a kanji.
// False, after a message, when the list is missing or an output cannot be written.
bool write_word_documents(const std::string& sorted_path, const std::string& output_path);

}  // namespace yomi

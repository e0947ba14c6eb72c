// The kept-kanji report of the kana document: after the document is written, every kanji still in
// its text (outside markup) is found, counted on standard error and listed in the run log with its
// line, so that a transcriber knows where the kana document still holds kanji.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace yomi {

// Why a kanji stayed, as far as its surroundings tell.
enum class KeptKanjiCause {
    NOT_READ,        // in paragraph text that was read, but no reading was found
    CDATA,           // inside a CDATA section, which is kept as it is
    LAYER,           // on a line holding "<layer", which is passed on unchanged
    RUBY_FORM,       // inside a ruby element kept as it is (a class attribute, or a form not understood)
    LONG_RUN,        // in a text of more bytes than a run may have to be analysed
    OUTSIDE_TEXT,    // in text outside the paragraphs (headings of sections, sheets, ...)
};

struct KeptKanji {
    int line = 0;            // 1-based line of the kana document
    std::string kanji;       // CP932, or the character reference as written
    std::string context;     // a few characters of text on each side (CP932)
    KeptKanjiCause cause = KeptKanjiCause::NOT_READ;
};

// Every kanji of the document's text, in order. Tags, comments and processing instructions are
// markup; the content of CDATA sections and numeric character references to kanji are text.
std::vector<KeptKanji> find_kept_kanji(std::string_view kana_document);

// The log line of one place (CP932, ended by a line feed).
std::string kept_kanji_log_line(const KeptKanji& place);

// Reports the kept kanji of the written kana document: when there are any, one line on err (UTF-8)
// with their count and the log's name, and one line per place appended to the log (when log_path
// is not empty). Returns the count.
std::size_t report_kept_kanji(std::string_view kana_document, const std::string& log_path, std::FILE* err);

}  // namespace yomi

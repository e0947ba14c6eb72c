// The ruby pass: the correction dictionary and the settings file are prepared, then the paragraph
// walk hands every paragraph segment of the document to the markup line processor and the annotated
// document is written. Also the line helpers of the walks: encodings, UTF-8 lines, page lines.
#include "annotator/app/ruby_pass.h"

#include <cstdio>
#include <string>

#include "annotator/app/aitalk_driver.h"
#include "annotator/app/kept_kanji_report.h"
#include "annotator/app/markup_line.h"
#include "annotator/app/paragraph_walk.h"
#include "annotator/app/side_modes.h"
#include "annotator/app/text_helpers.h"
#include "annotator/app/yomikit_settings.h"
#include "annotator/reading/dictionaries.h"
#include "annotator/reading/yomi_data.h"
#include "platform/ascii_case.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/output_naming.h"

namespace yomi {
using platform::u8c;
namespace {

bool holds(std::string_view s, std::string_view pattern) { return s.find(pattern) != std::string_view::npos; }

constexpr std::string_view kOutputEncodingName = "shift-jis";

bool is_xml_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_ascii_only(std::string_view s) {
    for (const char ch : s) {
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    }
    return true;
}

// The end of the XML declaration that opens the document ("?>" excluded), or npos.
std::size_t declaration_end(std::string_view text) {
    // The declaration must start the text and have a blank after "<?xml", so a line such as
    // "<?xml-stylesheet" is not taken for it; the search for "?>" then runs from the start of the
    // text.
    if (!text.starts_with("<?xml") || text.size() < 6 || !is_xml_blank(text[5])) return std::string_view::npos;
    return text.find("?>");
}

// The position right after the version attribute's value of the declaration (where an encoding
// attribute belongs), or after "<?xml" when there is none.
std::size_t after_version(std::string_view text, std::size_t end) {
    // The search for "version" stops at the declaration's end. Example: for <?xml version="1.0"?>
    // the quote is at 14, its closing quote at 18, and 19 is returned, right before "?>". A
    // missing version or an unclosed quote falls back to 5, just after "<?xml".
    const std::size_t v = text.substr(0, end).find("version");
    if (v == std::string_view::npos) return 5;
    std::size_t q = text.find_first_of("\"'", v);
    if (q == std::string_view::npos || q >= end) return 5;
    const std::size_t close = text.find(text[q], q + 1);
    return close == std::string_view::npos || close >= end ? 5 : close + 1;
}

// Number of ASCII digits from pos, and the value without leading zeros ("" when all zeros).
std::size_t digit_run(std::string_view s, std::size_t pos, std::string& significant) {
    // Example: "007ページ" gives 3 digits with significant "7", and "000" gives 3 digits with
    // significant "", which the callers reject as a page number.
    std::size_t end = pos;
    while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
    std::size_t first = pos;
    while (first < end && s[first] == '0') ++first;
    significant.assign(s.substr(first, end - first));
    return end - pos;
}

bool is_ascii_digit_at(std::string_view s, std::size_t pos) { return pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; }

// Runs too long to be analysed keep their text as it stood: the user is told how many there were.
void report_long_runs(AnnotationRun& run) {
    // The count of oversized segments is filled by the walk, and nothing is printed when it is
    // zero. The message goes to stderr and, when there is a log, into the log as well.
    if (run.oversized_segments <= 0) return;
    const std::string count = std::to_string(run.oversized_segments);
    std::fprintf(stderr, "%s%s%s\n", u8c(u8"長すぎて解析しなかった文 ("), count.c_str(),
                 u8c(u8" 個、5900 バイトを超える文は読みを付けずに残します)"));
    std::fflush(stderr);
    if (!run.log_path.empty()) append_to_log(run, "\n長すぎて解析しなかった文: " + count + " 個\n");
}

}  // namespace

// A failed write shows one message and clears log_path, so every later call returns at once and
// the run goes on without a log.
void append_to_log(AnnotationRun& run, std::string_view text) {
    if (run.log_path.empty()) return;
    try {
        platform::appendFile(run.log_path, text);
    } catch (const platform::FileError& e) {
        platform::showMessage("Error", std::string(u8c(u8"ログファイルに書き込めないため、ログなしで続けます： ")) + e.what());
        run.log_path.clear();
    }
}

// Lines of 100 bytes or more never count as page paragraphs. An already-styled page paragraph
// yields its text up to the next '<'. A plain "<p>" line is accepted only in the form number,
// optional second number, "ページ", at least seven "＝", then exactly "</p>", and the line itself is
// rewritten into the styled form.
bool page_paragraph(std::string& line, std::string& page_text) {
    page_text.clear();
    if (line.size() >= 100) return false;
    std::size_t s = 0;
    while (s < line.size() && (line[s] == ' ' || line[s] == '\t')) ++s;
    const std::string_view rest = std::string_view(line).substr(s);

    for (std::string_view tag : {std::string_view("<p align=\"right\" style=\"ページ番号\">"),
                                 std::string_view("<p style=\"ページ番号\">")}) {
        if (!rest.starts_with(tag)) continue;
        const std::size_t text_begin = s + tag.size();
        // The search for '<' starts one byte past the text's start, so the page text taken is
        // never empty.
        const std::size_t lt = line.find('<', text_begin + 1);
        if (lt == std::string::npos) return false;
        page_text = line.substr(text_begin, lt - text_begin);
        return true;
    }

    if (!rest.starts_with("<p>")) return false;
    const std::string_view v(line);
    std::size_t pos = s + 3;
    std::string first;
    std::string second;
    const std::size_t n1 = digit_run(v, pos, first);
    // This rejects a line with no digits, a number that is all zeros ("0ページ"), and a number of
    // four or more significant digits ("1000ページ").
    if (n1 == 0 || first.empty() || first.size() > 3) return false;
    pos += n1;
    static constexpr std::string_view kPage = "ページ";
    static constexpr std::string_view kComma = "、";
    bool has_second = false;
    // "ページ、" is tried before a bare "、", and both need a digit right after them. Example:
    // "<p>12ページ、13ページ＝＝＝＝＝＝＝</p>" reads first "12" and second "13".
    if (v.substr(pos).starts_with(std::string(kPage) + std::string(kComma)) &&
        is_ascii_digit_at(v, pos + kPage.size() + kComma.size())) {
        pos += kPage.size() + kComma.size();
        has_second = true;
    } else if (v.substr(pos).starts_with(kComma) && is_ascii_digit_at(v, pos + kComma.size())) {
        pos += kComma.size();
        has_second = true;
    }
    if (has_second) {
        const std::size_t n2 = digit_run(v, pos, second);
        if (second.empty() || second.size() > 3) return false;
        pos += n2;
    }
    if (!v.substr(pos).starts_with(kPage)) return false;
    pos += kPage.size();
    static constexpr std::string_view kEquals = "＝";
    int equals = 0;
    while (v.substr(pos).starts_with(kEquals)) {
        pos += kEquals.size();
        ++equals;
    }
    // Nothing may follow the "＝" run but "</p>", so trailing blanks make the line an ordinary
    // paragraph.
    if (equals < 7 || v.substr(pos) != "</p>") return false;

    // Example: "<p>012ページ＝＝＝＝＝＝＝</p>" gives page_text "12", and the line becomes <p align="right"
    // style="ページ番号">12</p>.
    page_text = has_second ? first + ", " + second : first;
    line = "<p align=\"right\" style=\"ページ番号\">" + page_text + "</p>";
    return true;
}

// Without a list, only the conversion is done. With a list, section start tags are recorded, and
// so is each UTF-8 character that the conversion replaced by '?'.
std::string utf8_line_to_sjis(std::string_view line, std::string* list) {
    std::string converted = platform::utf8ToCp932(line);
    if (list == nullptr) return converted;
    if (const std::size_t t = line.find("<section title_text="); t != std::string_view::npos) {
        const std::size_t gt = line.find('>', t);
        list->append(line.substr(t, gt == std::string_view::npos ? std::string_view::npos : gt + 1 - t));
        list->push_back('\n');
    } else if (holds(line, "<section>")) {
        list->append("<section>\n");
    }
    // When the converted text has no '?', nothing was replaced, so the character walk is skipped.
    if (converted.find('?') == std::string::npos) return converted;
    std::size_t u = 0;
    std::size_t c = 0;
    // The walk advances the two texts in step. Each UTF-8 sequence matches one CP932 character,
    // which is two bytes after a lead byte and one byte otherwise. A multibyte source character
    // that came out as a single '?' is listed; an ASCII '?' has length 1 and is not. The walk
    // stops at an invalid sequence.
    while (u < line.size() && c < converted.size()) {
        const int ulen = utf8_sequence_length(line.substr(u));
        if (ulen < 1) break;
        const std::size_t clen = platform::isCp932LeadByte(static_cast<unsigned char>(converted[c])) ? 2 : 1;
        if (ulen > 1 && clen == 1 && converted[c] == '?') {
            list->append(line.substr(u, static_cast<std::size_t>(ulen)));
            list->push_back('\n');
        }
        u += static_cast<std::size_t>(ulen);
        c += clen;
    }
    return converted;
}

// The confirmation text asked before a UTF-8 document is converted; delete_wording selects which
// wording its first sentence takes.
std::string utf8_question(bool delete_wording) {
    return std::string(delete_wording ? u8c(u8"このファイルは UTF-8 の文字を含んでいる可能性がありいます。")
                                      : u8c(u8"このファイルは UTF-8 の文字を含んでいる可能性があります。")) +
           u8c(u8"\nUTF-8 の文字は Shift-JIS に変換して処理します。") +
           u8c(u8"\n対応する Shift-JIS の文字がない文字は ? に置き換えられます。") +
           u8c(u8"\n（元のファイルは変更されません）") +
           u8c(u8"\n\n置き換えられた UTF8文字はファイル \"***_UTF8文字リスト.txt\"") +
           u8c(u8"\nに記録されます。（\"***\" は変換するファイル名）") + u8c(u8"\n\n処理を継続しますか？");
}

// value_begin and value_end are offsets into document, BOM included. Adding document.size() -
// text.size() (the BOM's length, or zero) turns the offsets found in the stripped text into
// document offsets.
EncodingDeclaration read_encoding_declaration(std::string_view document) {
    const std::string_view text = platform::stripUtf8Bom(document);
    EncodingDeclaration d;
    const std::size_t end = declaration_end(text);
    d.declared = end != std::string_view::npos;
    if (d.declared) {
        // The attribute is found as a whole name after a blank: "encoding", "=", a quoted value.
        for (std::size_t a = text.find("encoding"); a != std::string_view::npos && a < end;
             a = text.find("encoding", a + 8)) {
            // Requiring a blank before the name skips longer names that merely end in "encoding".
            // The declaration starts with "<?xml", so a is never 0 here.
            if (!is_xml_blank(text[a - 1])) continue;
            std::size_t q = a + 8;
            while (q < end && is_xml_blank(text[q])) ++q;
            if (q >= end || text[q] != '=') continue;
            ++q;
            while (q < end && is_xml_blank(text[q])) ++q;
            if (q >= end || (text[q] != '"' && text[q] != '\'')) continue;
            const std::size_t close = text.find(text[q], q + 1);
            // A closing quote beyond the declaration ends the search, and the encoding stays
            // unnamed.
            if (close == std::string_view::npos || close > end) break;
            d.names_encoding = true;
            d.name = text.substr(q + 1, close - q - 1);
            d.value_begin = q + 1 + (document.size() - text.size());
            d.value_end = close + (document.size() - text.size());
            break;
        }
    }
    if (d.names_encoding) {
        // Names are compared ignoring ASCII case, so "UTF-8" and "Utf8" both mean UTF-8.
        if (platform::equalsIgnoreAsciiCase(d.name, "utf-8") || platform::equalsIgnoreAsciiCase(d.name, "utf8")) {
            d.encoding = DocumentEncoding::UTF8;
        } else if (platform::isShiftJisName(d.name)) {
            d.encoding = DocumentEncoding::CP932;
        } else {
            d.encoding = DocumentEncoding::UNSUPPORTED;
        }
    } else {
        // With no named encoding, the text is read as UTF-8 only when it holds a non-ASCII byte
        // and is valid UTF-8 throughout. Pure ASCII and invalid UTF-8 are both read as CP932.
        d.encoding = !is_ascii_only(text) && platform::firstInvalidUtf8(text) == std::string_view::npos
                         ? DocumentEncoding::UTF8
                         : DocumentEncoding::CP932;
    }
    return d;
}

bool open_document_text(std::string_view document, std::string_view question, std::string& text,
                        bool& utf8, std::string& stop_message) {
    const EncodingDeclaration d = read_encoding_declaration(document);
    utf8 = false;
    if (d.encoding == DocumentEncoding::UNSUPPORTED) {
        stop_message = std::string(u8c(u8"文書の文字コード \"")) + platform::cp932ToUtf8(d.name) +
                       u8c(u8"\" には対応していません。Shift_JIS か UTF-8 の文書を指定してください。");
        return false;
    }
    text = document;
    if (d.encoding == DocumentEncoding::UTF8) {
        // An empty question means the user is not asked. A "no" stops the pass with a message.
        if (!question.empty() && !platform::askYesNo(u8c(u8"確認"), question, "YOMIKIT_ANSWER_UTF8")) {
            stop_message = u8c(u8"UTF-8 の文字の変換が選ばれなかったため、処理を中止しました。");
            return false;
        }
        utf8 = true;
        // The named value is replaced before the BOM is stripped, because value_begin and
        // value_end count the BOM's bytes; stripping first would shift them.
        if (d.names_encoding) text.replace(d.value_begin, d.value_end - d.value_begin, kOutputEncodingName);
    }
    text = std::string(platform::stripUtf8Bom(text));
    return true;
}

void declare_cp932_output(std::string& document) {
    const std::size_t end = declaration_end(document);
    if (end == std::string::npos) {
        document.insert(0, "<?xml version=\"1.0\" encoding=\"" + std::string(kOutputEncodingName) + "\"?>\r\n");
        return;
    }
    // An encoding the document already names is kept. For a UTF-8 document it was rewritten to
    // kOutputEncodingName when the text was opened.
    if (read_encoding_declaration(document).names_encoding) return;
    document.insert(after_version(document, end), " encoding=\"" + std::string(kOutputEncodingName) + "\"");
}

namespace {

// Once per process: the speech library, without which the reading goes on alone, and the log's
// header.
void load_speech_library_once(AnnotationRun& run) {
    // aitalk_loaded keeps the library to one load per run. log_header_written keeps the header to
    // one write per log.
    if (run.aitalk_loaded) return;
    load_aitalk(aitalk_dictionary_folder(), run.program_dir.empty() ? platform::programDir() : run.program_dir);
    run.aitalk_loaded = true;
    if (run.log_path.empty() || run.log_header_written) return;
    run.log_header_written = true;
    append_to_log(run,
                  ";全単語の仮名変換結果\n"
                  ";yomi= はAITalkによる読みがルビと異なる場合の読み文字列です。\n"
                  ";yomi=NOT_FOUND はルビとAITalkの読みの対応付け失敗です。\n"
                  ";AITalkによる読みとルビが一致した場合はyomiはありません。\n");
}

// The correction dictionary of the input's folder, through the temporary dictionary.
void load_corrections(const AnnotationRun& run, const std::string& read_path) {
    namespace fs = std::filesystem;
    // The dictionary folder is the input folder when one is set, else the folder of the file read.
    // The temporary dictionary goes to the work folder when there is one.
    const fs::path folder = run.input_folder.empty() ? fs::path(read_path).parent_path() : run.input_folder;
    const fs::path temp_dictionary = (run.work_folder.empty() ? folder : run.work_folder) / kTempDictionaryName;
    // A negative result skips loading, and the annotation goes on without corrections.
    if (prepare_correction_dictionary(folder, temp_dictionary) >= 0) {
        load_correction_dictionary(temp_dictionary.string());
    }
}

// The walk over the document and its outputs: the annotated document and, for a UTF-8 document,
// the list of its replaced characters. False after a message.
bool annotate_document(const std::string& read_path, const std::string& output_path, AnnotationRun& run) {
    std::string document;
    try {
        document = platform::readFile(read_path);
    } catch (const platform::FileError& e) {
        platform::showMessage("Error", e.what());
        return false;
    }
    // The walk calls this for each paragraph segment, and process_markup_line rewrites the segment
    // in place with the run's flags and mode.
    DocumentWalk out(run, [&run](std::string& segment) {
        process_markup_line(segment, run.word_flag, run.mode, run.original_ruby_level0, run, nullptr);
    });
    bool utf8_document = false;
    std::string stop_message;
    if (!paragraph_walk(document, out, utf8_document, stop_message)) {
        platform::showMessage("Error", stop_message);
        return false;
    }
    // The declaration is settled only after the walk, on the finished text that is written as
    // CP932.
    declare_cp932_output(out.text);
    // The last progress line shows the total for both counts, since the walk has finished every
    // line.
    std::printf(u8c(u8"%d 行目 / %d 行\n"), run.total_lines, run.total_lines);
    std::fflush(stdout);
    try {
        platform::writeFileAtomic(output_path, out.text);
        if (utf8_document) {
            // The list of replaced characters is named after input_path when that is set,
            // otherwise after the file read, with its extension replaced.
            const std::string& named = run.input_path.empty() ? read_path : run.input_path;
            platform::writeFileAtomic(platform::replaceExtension(named, u8c(u8"_UTF8文字リスト.txt")), out.replaced_utf8);
        }
    } catch (const platform::FileError& e) {
        platform::showMessage("Error", e.what());
        return false;
    }
    // The long-run report and the kept-kanji report come only after the outputs were written
    // without error.
    report_long_runs(run);
    if (run.mode == AnnotationMode::HIRAGANA) report_kept_kanji(out.text, run.log_path, stderr);
    return true;
}

}  // namespace

// The order is fixed: line count, speech library, corrections, settings, then the walk. The
// dictionaries are released whether or not the annotation succeeded.
bool ruby_pass(const std::string& read_path, const std::string& output_path, AnnotationRun& run) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(read_path, ec)) {
        platform::showMessage("Error", u8c(u8"ファイルが見つかりません"));
        return false;
    }
    run.total_lines = count_lines(read_path);
    load_speech_library_once(run);
    load_corrections(run, read_path);
    apply_settings_file(run);
    // This reads run.settings, so it must follow apply_settings_file. Original ruby at level 0 is
    // never used in HIRAGANA mode.
    run.original_ruby_level0 = run.mode != AnnotationMode::HIRAGANA && run.settings.original_ruby_level0;
    const bool ok = annotate_document(read_path, output_path, run);
    release_dictionaries();
    return ok;
}

}  // namespace yomi

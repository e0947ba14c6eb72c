// The silent-space and split passes: a line frame shared by the split and delete passes (progress,
// the UTF-8 question, "<layer" lines passed unchanged, blank lines dropped), their line rewrites,
// the reading table of the split marks, and the silent-flag pass over the paragraph walk.
#include "annotator/app/cleanup_passes.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "annotator/app/annotation_run.h"
#include "annotator/app/paragraph_walk.h"
#include "annotator/app/ruby_pass.h"
#include "annotator/app/text_helpers.h"
#include "annotator/reading/char_classes.h"
#include "annotator/reading/yomi_data.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/output_naming.h"

namespace yomi {
using platform::u8c;
namespace fs = std::filesystem;
namespace {

bool holds(std::string_view s, std::string_view pattern) { return s.find(pattern) != std::string_view::npos; }

constexpr std::string_view kSpace = "　";

// Replaces every pattern by replacement, scanning from the start and resuming after each change.
void replace_all(std::string& line, std::string_view pattern, std::string_view replacement) {
    // The search resumes after the inserted text, so a replacement that holds the pattern is not
    // rescanned; matches that would start inside a double-byte character are skipped by
    // find_on_boundary.
    std::size_t p = 0;
    while ((p = find_on_boundary(line, pattern, p)) != std::string::npos) {
        line.replace(p, pattern.size(), replacement);
        p += replacement.size();
    }
}

bool read_input(const std::string& input_path, std::string& text) {
    try {
        text = platform::readFile(input_path);
        return true;
    } catch (const platform::FileError& e) {
        platform::showMessage("Error", e.what());
        return false;
    }
}

std::string utf8_list_path(const std::string& input_path) {
    return platform::replaceExtension(input_path, u8c(u8"_UTF8文字リスト.txt"));
}

// The line frame of the split and delete passes.
bool line_pass(const std::string& input_path, const std::string& output_path, bool delete_pass,
               void (*rewrite)(std::string&)) {
    if (input_missing(input_path)) return false;
    // With the output path equal to the input, write_pass_output shows its message and returns
    // false before anything is read.
    if (platform::samePath(input_path, output_path)) return write_pass_output(input_path, output_path, "");
    // The line count is only the total shown by the progress lines.
    const int total = count_lines(input_path);
    std::string document;
    if (!read_input(input_path, document)) return false;

    std::string text;
    bool convert = false;
    std::string stop_message;
    // open_document_text decides whether the document is UTF-8 and must be converted line by line;
    // the question asked differs between the split and the delete pass.
    if (!open_document_text(document, utf8_question(delete_pass), text, convert, stop_message)) {
        platform::showMessage("Error", stop_message);
        return false;
    }
    std::string out;
    std::string utf8_list;
    int n = 0;
    for (std::string& line : platform::splitLines(text)) {
        // Blank lines are dropped from the output and not counted for progress.
        if (line.empty()) continue;
        ++n;
        if (progress_due(n)) print_progress(n, total);
        if (convert) line = utf8_line_to_sjis(line, &utf8_list);
        // Lines holding "<layer" are copied through unchanged, after any UTF-8 conversion.
        if (!holds(line, "<layer")) rewrite(line);
        out += line;
        out += "\r\n";
    }
    declare_cp932_output(out);
    print_progress(n, total);
    if (!write_pass_output(input_path, output_path, out)) return false;
    // The UTF-8 character list is written only for a converted document, after the main output; a
    // failure here still leaves that output written.
    if (convert) return write_pass_output(input_path, utf8_list_path(input_path), utf8_list);
    return true;
}

// The reading table of the split marks: each phrase after a silent space with mark, and its reading.
struct SplitReading {
    std::string phrase;
    std::string_view reading;
};

// Built once: the 21 particles after a plain "中", the same 21 after a ruby-marked "中", then five
// more phrases, 47 entries in all.
const std::vector<SplitReading>& split_readings() {
    static const std::vector<SplitReading> table = [] {
        static constexpr std::array<std::array<std::string_view, 2>, 21> kTails{{
            {"から", "ナ’カカラ"}, {"が", "ナ’カガ"},   {"で", "ナ’カデ"},     {"での", "ナ’カデノ"},
            {"では", "ナ’カデワ"}, {"でも", "ナ’カデモ"}, {"と", "ナ’カト"},     {"とは", "ナ’カトワ"},
            {"とも", "ナ’カトモ"}, {"など", "ナ’カナド"}, {"なら", "ナ’カナラ"}, {"に", "ナ’カニ"},
            {"には", "ナ’カニワ"}, {"との", "ナ’カトノ"}, {"にも", "ナ’カニモ"}, {"の", "ナ’カノ"},
            {"まで", "ナ’カマデ"}, {"は", "ナ’カワ"},   {"や", "ナ’カヤ"},     {"を", "ナ’カオ"},
            {"をも", "ナ’カオモ"},
        }};
        std::vector<SplitReading> t;
        // The order matters to mark_split_readings: "中で" comes before "中では", but for "中では" the
        // shorter entry is refused because "は" does not end a phrase, so the longer entry is the
        // one that matches.
        for (const auto& [tail, reading] : kTails) t.push_back({"中" + std::string(tail), reading});
        for (const auto& [tail, reading] : kTails) {
            t.push_back({"<ruby><rb>中</rb><rt>なか</rt></ruby>" + std::string(tail), reading});
        }
        t.push_back({"ことに", "コト’ニ"});
        t.push_back({"したら", "シタ’ラ"});
        t.push_back({"<ruby><rb>人</rb><rt>ひと</rt></ruby>を", "ヒト’オ"});
        t.push_back({"ことは", "コト’ワ"});
        t.push_back({"ことを", "コト’オ"});
        return t;
    }();
    return table;
}

// What may follow a phrase of the table for its reading to be given.
bool ends_phrase(std::string_view rest) {
    for (std::string_view end : {kSpace, kSilentSpaceWithMark, std::string_view("、"), std::string_view("，"),
                                 std::string_view("</p>")}) {
        if (rest.starts_with(end)) return true;
    }
    return false;
}

bool is_word_letter(std::string_view ch) {
    const int cls = sjis_char_class(ch);
    return cls == kClassKanji || cls == kClassHiragana || cls == kClassKatakana;
}

}  // namespace

// Returns npos for an empty pattern; from must itself start a character.
std::size_t find_on_boundary(std::string_view text, std::string_view pattern, std::size_t from) {
    if (pattern.empty()) return std::string_view::npos;
    std::size_t p = from;
    while (p < text.size()) {
        const std::size_t hit = text.find(pattern, p);
        if (hit == std::string_view::npos) return hit;
        // Walk up to the hit by whole characters; a hit on the second byte of a character does not
        // count, and the search goes on after that character.
        while (p < hit) p += sjis_char_len(text, p);
        if (p == hit) return hit;
    }
    return std::string_view::npos;
}

// An output with the same path as its input is refused with a message and nothing is written;
// otherwise the whole output is replaced in one write.
bool write_pass_output(const std::string& input_path, const std::string& output_path, std::string_view data) {
    if (platform::samePath(input_path, output_path)) {
        platform::showMessage("Error", std::string(u8c(u8"出力ファイルが入力ファイルと同じです： ")) + output_path);
        return false;
    }
    try {
        platform::writeFileAtomic(output_path, data);
        return true;
    } catch (const platform::FileError& e) {
        platform::showMessage("Error", e.what());
        return false;
    }
}

bool input_missing(const std::string& input_path) {
    std::error_code ec;
    // The error_code overload does not throw: an unreadable path also counts as missing, and the
    // message is shown here.
    if (fs::is_regular_file(input_path, ec)) return false;
    platform::showMessage("Error", u8c(u8"ファイルが見つかりません"));
    return true;
}

bool read_input_lines(const std::string& input_path, std::vector<std::string>& lines) {
    try {
        // A UTF-8 byte order mark is removed before the split.
        lines = platform::splitLines(platform::stripUtf8Bom(platform::readFile(input_path)));
        return true;
    } catch (const platform::FileError& e) {
        platform::showMessage("Error", e.what());
        return false;
    }
}

// Every 100 lines below 1000, then every 1000: 100, 200 … 900, 1000, 2000, but not 1100.
bool progress_due(int n) { return n > 0 && (n % 1000 == 0 || (n < 1000 && n % 100 == 0)); }

void print_progress(int n, int total) {
    std::printf(u8c(u8"%d 行目 / %d 行\n"), n, total);
    std::fflush(stdout);
}

void add_split_marks(std::string& line) {
    // Bold spaces become plain full-width spaces first, so that only silent spaces get a mark.
    replace_all(line, kBoldSpace, kSpace);
    // A silent space gets the mark unless the mark already stands right after or right before it.
    std::size_t p = 0;
    // Checking both sides keeps the pass from adding a second mark when it is run again on its own
    // output.
    while ((p = find_on_boundary(line, kSilentSpace, p)) != std::string::npos) {
        const std::size_t after = p + kSilentSpace.size();
        const bool marked_after = std::string_view(line).substr(after).starts_with(kPhraseSplitMark);
        const bool marked_before =
            p >= kPhraseSplitMark.size() &&
            std::string_view(line).substr(p - kPhraseSplitMark.size(), kPhraseSplitMark.size()) == kPhraseSplitMark;
        if (!marked_after && !marked_before) {
            line.insert(after, kPhraseSplitMark);
            p = after + kPhraseSplitMark.size();
        } else {
            p = after;
        }
    }
    // A mark next to a plain full-width space is removed, on either side, leaving just the space.
    replace_all(line, std::string(kPhraseSplitMark) + std::string(kSpace), kSpace);
    replace_all(line, std::string(kSpace) + std::string(kPhraseSplitMark), kSpace);
    // The readings come last, as they match silent spaces that now carry their mark.
    mark_split_readings(line);
}

void delete_silent_flags_in_line(std::string& line) {
    // The bold spaces, the silent spaces and the marks beside spaces all become plain full-width
    // spaces, reversing the split pass.
    replace_all(line, kBoldSpace, kSpace);
    replace_all(line, kSilentSpace, kSpace);
    replace_all(line, std::string(kPhraseSplitMark) + std::string(kSpace), kSpace);
    replace_all(line, std::string(kSpace) + std::string(kPhraseSplitMark), kSpace);
}

// Returns whether any phrase was wrapped.
bool mark_split_readings(std::string& line) {
    bool replaced = false;
    for (const SplitReading& entry : split_readings()) {
        const std::string pattern = std::string(kSilentSpaceWithMark) + entry.phrase;
        std::size_t p = 0;
        while ((p = find_on_boundary(line, pattern, p)) != std::string::npos) {
            const std::size_t end = p + pattern.size();
            // A phrase that runs on into a longer word (e.g. "中に" inside "中には…") is left alone and
            // the search moves past it.
            if (!ends_phrase(std::string_view(line).substr(end))) {
                p = end;
                continue;
            }
            const std::string span = "<span yomi=\"" + std::string(entry.reading) + "\">" + entry.phrase + "</span>";
            // Only the phrase is wrapped in the span; the silent space and mark before it stay,
            // and the search resumes after the span, so the same place is not matched again.
            line.replace(p + kSilentSpaceWithMark.size(), entry.phrase.size(), span);
            p += kSilentSpaceWithMark.size() + span.size();
            replaced = true;
        }
    }
    return replaced;
}

// The run holds double-byte characters only, so every step is two bytes; the new length is
// returned because a silent space may be longer than the space it replaces.
int flag_spaces_in_run(std::string& run) {
    std::size_t q = 0;
    while (q + 2 <= run.size()) {
        if (std::string_view(run).substr(q, 2) != kSpace) {
            q += sjis_char_len(run, q);
            continue;
        }
        const bool edge = q == 0 || q + 2 >= run.size();
        const bool between = !edge && is_word_letter(std::string_view(run).substr(q - 2, 2)) &&
                             is_word_letter(std::string_view(run).substr(q + 2, 2));
        if (edge || between) {
            run.replace(q, 2, kSilentSpace);
            q += kSilentSpace.size();
        } else {
            q += 2;
        }
    }
    return static_cast<int>(run.size());
}

namespace {

// Where the silent-flag pass goes on after the "<span" at p: past a start tag with a reading, into
// the content of a span before a nested one, past the reading of a later yomi attribute, or one byte.
std::size_t past_span_start(const std::string& segment, std::size_t p) {
    // Cases in order: a yomi attribute inside this start tag resumes at the tag's closing quote; a
    // nested "<span" before a yomi that comes before the close resumes just after the tag name; a
    // yomi before the close resumes after the `">` that follows it when that is before the close;
    // otherwise one byte on.
    constexpr std::size_t npos = std::string::npos;
    const auto find_from = [&segment](std::string_view pattern, std::size_t from) { return segment.find(pattern, from); };
    const std::size_t name_end = p + 5;
    const std::size_t t = std::min(find_from("\">", name_end), find_from("\"/>", name_end));
    const std::size_t y = find_from("yomi=", name_end);
    const std::size_t c = find_from("</span>", name_end);
    const std::size_t s = find_from("<span", name_end);
    if (t != npos && y < t) return t;
    if (s < y && y < c) return name_end;
    if (c != npos && y < c) {
        const std::size_t u = std::min(find_from("\">", y), find_from("\"/>", name_end));
        return u < c ? u + 2 : p + 1;
    }
    return p + 1;
}

// After the element that opens at p with open and closes at the next close; npos when none opens
// there or it does not close.
std::size_t past_element(const std::string& text, std::size_t p, std::string_view open, std::string_view close) {
    // The element is passed over whole, with the full-width spaces inside it left unflagged.
    if (!std::string_view(text).substr(p).starts_with(open)) return std::string::npos;
    const std::size_t c = text.find(close, p + open.size());
    return c == std::string::npos ? c : c + close.size();
}

}  // namespace

void flag_silent_spaces(std::string& segment) {
    // Layer lines and page-number paragraphs are returned unchanged.
    if (holds(segment, "<layer") || holds(segment, "style=\"ページ番号\"")) return;
    const std::string_view seg0(segment);
    std::size_t p = 0;
    // Leading bold spaces and full-width spaces are skipped, so an indent stays plain.
    if (seg0.starts_with(kBoldSpace)) {
        p = kBoldSpace.size();
    } else if (seg0.starts_with(kBoldDoubleSpace)) {
        p = kBoldDoubleSpace.size();
    }
    while (std::string_view(segment).substr(p).starts_with(kSpace)) p += 2;

    constexpr std::size_t npos = std::string::npos;
    while (p < segment.size()) {
        const std::string_view rest = std::string_view(segment).substr(p);
        if (sjis_char_len(segment, p) == 2) {
            if ((rest == kSpace) || rest == "　　") break;
            std::size_t e = p;
            while (e < segment.size() && sjis_char_len(segment, e) == 2) e += 2;
            // The run ends at the first single-byte character, such as the "<" of a tag, so spaces
            // are judged only against their neighbours inside it.
            std::string run = segment.substr(p, e - p);
            const int length = flag_spaces_in_run(run);
            segment.replace(p, e - p, run);
            p += static_cast<std::size_t>(length);
            continue;
        }
        // A silent space already there is passed over whole, so that the pass can run again.
        if (rest.starts_with(kSilentSpace)) {
            p += kSilentSpace.size();
            continue;
        }
        if (const std::size_t after = past_element(segment, p, "<ruby", "</ruby>"); after != npos) {
            p = after;
            continue;
        }
        if (const std::size_t after = past_element(segment, p, "<mblock>", "</mblock>"); after != npos) {
            p = after;
            continue;
        }
        if (rest.starts_with("<span")) {
            p = past_span_start(segment, p);
            continue;
        }
        // Any other single byte, including a stray one, is passed over alone.
        p += 1;
    }
}

bool split_pass(const std::string& input_path, const std::string& output_path) {
    // The split pass asks the non-delete UTF-8 question and rewrites lines with add_split_marks.
    return line_pass(input_path, output_path, false, add_split_marks);
}

bool delete_silent_flag_pass(const std::string& input_path, const std::string& output_path) {
    return line_pass(input_path, output_path, true, delete_silent_flags_in_line);
}

bool add_silent_flag_pass(const std::string& input_path, const std::string& output_path) {
    if (input_missing(input_path)) return false;
    if (platform::samePath(input_path, output_path)) return write_pass_output(input_path, output_path, "");
    std::string document;
    if (!read_input(input_path, document)) return false;

    // The ruby pass's walk, without a log (page-number lines are only passed on).
    AnnotationRun run;
    run.total_lines = count_lines(input_path);
    // flag_silent_spaces is applied to each paragraph segment the walk hands over, and the results
    // are gathered in out.text.
    DocumentWalk out(run, flag_silent_spaces);
    bool utf8_document = false;
    std::string stop_message;
    if (!paragraph_walk(document, out, utf8_document, stop_message)) {
        platform::showMessage("Error", stop_message);
        return false;
    }
    declare_cp932_output(out.text);
    print_progress(run.total_lines, run.total_lines);
    if (!write_pass_output(input_path, output_path, out.text)) return false;
    // out.replaced_utf8 collects the UTF-8 characters the walk replaced, and is written only when
    // the document was UTF-8.
    if (utf8_document) return write_pass_output(input_path, utf8_list_path(input_path), out.replaced_utf8);
    return true;
}

}  // namespace yomi

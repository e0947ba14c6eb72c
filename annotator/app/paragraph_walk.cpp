// The paragraph walk: the document's lines read one by one, a paragraph that goes on over several
// lines joined into one, images passed on as they stand, and the text of every paragraph handed to
// the pass as segments. The pass decides what is asked, kept, printed and logged.
#include "annotator/app/paragraph_walk.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "annotator/app/cleanup_passes.h"
#include "annotator/app/ruby_pass.h"
#include "annotator/app/side_modes.h"
#include "annotator/app/text_helpers.h"
#include "annotator/reading/yomi_data.h"
#include "platform/encoding.h"
#include "platform/files.h"

namespace yomi {
namespace {

constexpr std::string_view kParagraphEnd = "</p>";
constexpr std::string_view kImageStart = "<img";
constexpr std::string_view kImageEnd = "</img>";

bool holds(std::string_view s, std::string_view pattern) { return s.find(pattern) != std::string_view::npos; }

// Offset of the first pattern at or after from; the line's length when there is none.
std::size_t find(std::string_view line, std::size_t from, std::string_view pattern) {
    return static_cast<std::size_t>(find_or_end(line, from, pattern));
}

// Whether the line ends with the start tag of a paragraph, whose text then begins on the next line.
bool opens_paragraph_at_end(std::string_view line, std::size_t from) {
    if (line.size() >= from + 3 && line.ends_with("<p>")) return true;
    if (!line.ends_with(">") || line.ends_with("/>")) return false;
    const std::size_t p = line.rfind("<p ");
    if (p == std::string_view::npos || p < from) return false;
    std::size_t i = p + 3;
    while (i < line.size() && line[i] != '>') i += sjis_char_len(line, i);
    return i == line.size() - 1;
}

// The last character of the text, when it is a single ASCII byte other than a blank; 0 otherwise.
char last_ascii_char(std::string_view text) {
    char last = 0;
    for (std::size_t p = 0; p < text.size();) {
        const std::size_t len = sjis_char_len(text, p);
        last = len == 1 ? text[p] : 0;
        p += len;
    }
    return last;
}

bool is_ascii_graphic(char c) { return c > 0x20 && c < 0x7F; }

// One walk over the lines of a document.
class Walker {
public:
    Walker(std::vector<std::string> lines, WalkPass& pass, bool utf8)
        : lines_(std::move(lines)), pass_(pass), utf8_(utf8) {}

    void walk() {
        std::string line;
        while (read_line(line, true)) walk_line(line);
    }

private:
    // The next non-empty line, counted, converted from UTF-8 and with its recognised characters
    // unwrapped; announced to the pass when it starts a step. False at the end of the input.
    bool read_line(std::string& line, bool announce) {
        while (next_ < lines_.size()) {
            line = std::move(lines_[next_++]);
            if (line.empty()) continue;
            ++counted_;
            if (announce) pass_.line_read(counted_);
            if (utf8_) line = utf8_line_to_sjis(line, pass_.utf8_list());
            unwrap_ocr_chars(line);
            return true;
        }
        return false;
    }

    void pass_whole(std::string_view line) {
        pass_.pass_on(line);
        pass_.end_line();
    }

    void walk_line(std::string& line) {
        if (holds(line, "<layer")) return pass_whole(line);
        if (std::string page_text; page_paragraph(line, page_text)) {
            pass_whole(line);
            pass_.page_number(page_text);
            return;
        }
        const std::size_t start = in_paragraph_ ? 0 : static_cast<std::size_t>(paragraph_text_start(line, 0));
        if (start >= line.size()) {
            pass_whole(line);
            // A paragraph whose start tag ends the line reads its text from the next lines.
            in_paragraph_ = opens_paragraph_at_end(line, 0);
            return;
        }
        pass_.pass_on(std::string_view(line).substr(0, start));
        in_paragraph_ = true;
        walk_paragraph_text(line, start);
        pass_.end_line();
    }

    // The paragraphs of the line from start, the first one already open.
    void walk_paragraph_text(std::string& line, std::size_t start) {
        while (start < line.size()) {
            start = pass_images(line, start);
            if (start >= line.size()) break;
            std::size_t e = find(line, start, kParagraphEnd);
            if (e == line.size()) {
                join_following_lines(line, start);
                e = find(line, start, kParagraphEnd);
                const std::size_t i = find(line, start, kImageStart);
                if (i < e) {
                    process_and_pass(line, start, i);
                    in_image_ = true;
                    start = i;
                    continue;
                }
            }
            process_and_pass(line, start, e);
            if (e == line.size()) break;
            start = close_paragraph(line, e);
        }
    }

    // The images of the paragraph from start (one opened on an earlier line goes on at start) are
    // passed on as they stand, the text before each processed. Returns where the text after them
    // begins.
    std::size_t pass_images(const std::string& line, std::size_t start) {
        std::size_t e = find(line, start, kParagraphEnd);
        std::size_t i = in_image_ ? start : find(line, start, kImageStart);
        while (i < e) {
            in_image_ = true;
            if (i > start) {
                process_and_pass(line, start, i);
                start = i;
            }
            std::size_t j = find(line, start, kImageEnd);
            if (j < line.size()) {
                in_image_ = false;
                j += kImageEnd.size();
            }
            pass_.pass_on(std::string_view(line).substr(i, j - i));
            start = j;
            e = find(line, start, kParagraphEnd);
            i = find(line, start, kImageStart);
        }
        return start;
    }

    // The paragraph goes on: the following lines are joined to this one, up to one that closes it or
    // opens an image. The line end between two ASCII characters becomes a blank, so that words stay
    // apart.
    void join_following_lines(std::string& line, std::size_t start) {
        char last = last_ascii_char(std::string_view(line).substr(start));
        std::string more;
        while (read_line(more, false)) {
            if (is_ascii_graphic(last) && is_ascii_graphic(more[0]) && !(last == '>' && more[0] == '<')) {
                line += ' ';
            }
            line += more;
            last = last_ascii_char(more);
            if (holds(more, kParagraphEnd) || holds(more, kImageStart)) break;
        }
    }

    void process_and_pass(const std::string& line, std::size_t from, std::size_t to) {
        std::string segment = line.substr(from, to - from);
        pass_.process(segment);
        pass_.pass_on(segment);
    }

    // Passes on the "</p>" at e and what stands before the next paragraph's text; returns where
    // that text begins.
    std::size_t close_paragraph(const std::string& line, std::size_t e) {
        pass_.pass_on(kParagraphEnd);
        const std::size_t start = e + kParagraphEnd.size();
        const std::size_t t = static_cast<std::size_t>(paragraph_text_start(line, start));
        pass_.pass_on(std::string_view(line).substr(start, t - start));
        in_paragraph_ = t < line.size() || opens_paragraph_at_end(line, start);
        return t;
    }

    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    WalkPass& pass_;
    bool utf8_;
    int counted_ = 0;
    bool in_paragraph_ = false;
    bool in_image_ = false;
};

}  // namespace

void unwrap_ocr_chars(std::string& line) {
    if (!holds(line, "<char")) return;
    static constexpr std::string_view kOpen = "<char ocrparam=";
    static constexpr std::string_view kClose = "</char>";
    std::string result;
    std::size_t p = 0;
    for (;;) {
        const std::size_t c = line.find(kOpen, p);
        if (c == std::string::npos) {
            result.append(line, p, std::string::npos);
            break;
        }
        const std::size_t g = line.find('>', c);
        if (g == std::string::npos || g + 1 >= line.size()) return;
        const std::size_t e = line.find(kClose, g + 1);
        if (e == std::string::npos) return;
        const std::size_t len = e - (g + 1);
        const bool one_char =
            len == 1 || (len == 2 && platform::isCp932LeadByte(static_cast<unsigned char>(line[g + 1])));
        if (one_char) {
            result.append(line, p, c - p);
            result.append(line, g + 1, len);
        } else {
            result.append(line, p, e + kClose.size() - p);
        }
        p = e + kClose.size();
        if (p >= line.size()) break;
    }
    line = std::move(result);
}

std::string DocumentWalk::utf8_question() const { return yomi::utf8_question(); }

void DocumentWalk::line_read(int n) {
    if (progress_due(n)) print_progress(n, run_.total_lines);
}

void DocumentWalk::page_number(const std::string& page_text) {
    if (!run_.log_path.empty()) append_to_log(run_, "\nPage " + page_text + "\n");
}

void PhrasesWalk::line_read(int n) {
    if (n % 1000 == 0) std::fputs(".", stdout);
}

bool paragraph_walk(std::string_view document, WalkPass& pass, bool& utf8_document, std::string& stop_message) {
    stop_message.clear();
    std::string text;
    if (!open_document_text(document, pass.utf8_question(), text, utf8_document, stop_message)) return false;
    Walker(platform::splitLines(text), pass, utf8_document).walk();
    return true;
}

}  // namespace yomi

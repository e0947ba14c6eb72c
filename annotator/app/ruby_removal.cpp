// Ruby removal (-deleteRuby): the ruby elements of each line replaced by their bases, the document's
// own level-0 rubies kept.
#include "annotator/app/ruby_removal.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "annotator/app/cleanup_passes.h"
#include "annotator/app/markup_line.h"
#include "annotator/app/text_helpers.h"
#include "platform/files.h"
#include "platform/messages.h"

namespace yomi {
using platform::u8c;
namespace fs = std::filesystem;
// Scans from p to the line's end, removing or keeping one ruby element per step; after each step p
// lies past what was written or kept, so an inserted base is never scanned again.
bool delete_rubies_in_line(std::string& line, std::size_t& error_offset) {
    std::size_t p = 0;
    for (;;) {
        const std::size_t r = find_on_boundary(line, "<ruby", p);
        if (r == std::string::npos) return true;
        if (r + 5 >= line.size() || (line[r + 5] != '>' && line[r + 5] != ' ')) return true;
        std::size_t close = line.find("</ruby>", r + 6);
        if (close == std::string::npos) {
            error_offset = r;
            return false;
        }
        // The element ends at its own "</ruby>", nested rubies counted.
        RubyElement ruby;
        const bool read = read_ruby_element(line, r, ruby);
        // ruby.end lies just past the element's "</ruby>"; subtracting that tag's 7 bytes puts
        // close on the tag itself, as find gave it.
        if (read) close = ruby.end - 7;
        const std::string_view element = std::string_view(line).substr(r, close - r);
        // A level-0 ruby stays whole, and the scan resumes after its closing tag.
        if (element.find("ruby_level_0") != std::string_view::npos) {
            p = close + 7;
            continue;
        }
        if (read && ruby.understood && element.find("<rb>") != std::string_view::npos) {
            // Every base stays, without the readings and the parentheses around them.
            std::string bases;
            for (const RubyElement::Pair& pair : ruby.pairs) bases += pair.base;
            line.replace(r, close + 7 - r, bases);
            p = r + bases.size();
            continue;
        }
        // Fallback: the text of the first <rb>…</rb> replaces the element, but only when that text
        // is non-empty and holds no nested "<ruby".
        const std::size_t rb = element.find("<rb>");
        const std::size_t rb_end = rb == std::string_view::npos ? rb : element.find("</rb>", rb + 4);
        if (rb_end != std::string_view::npos && rb_end > rb + 4 &&
            element.substr(rb, rb_end - rb).find("<ruby") == std::string_view::npos) {
            const std::string base(element.substr(rb + 4, rb_end - rb - 4));
            line.replace(r, close + 7 - r, base);
            p = r + base.size();
        } else {
            // The element stays as written; the scan resumes one byte past "<ruby" and its
            // following character.
            p = r + 6;
        }
    }
}

bool delete_ruby_pass(const std::string& input_path, const std::string& output_path) {
    if (input_missing(input_path)) return false;
    if (platform::samePath(input_path, output_path)) return write_pass_output(input_path, output_path, "");
    const int total = count_lines(input_path);
    std::vector<std::string> lines;
    if (!read_input_lines(input_path, lines)) return false;

    std::string out;
    int n = 0;
    for (std::string& line : lines) {
        // Empty lines are dropped from the output and are not counted in n.
        if (line.empty()) continue;
        ++n;
        if (progress_due(n)) print_progress(n, total);
        if (line.find("<layer") == std::string::npos) {
            // Kept for the log, because a failed scan leaves line partly rewritten.
            const std::string original = line;
            std::size_t offset = 0;
            if (!delete_rubies_in_line(line, offset)) {
                char detail[64];
                // The byte after "<ruby" in the changed line, printed in hex, or 0 at the line's
                // end; a "<ruby>" at offset 12 gives "n1=12, line[n1+5]=3e".
                const unsigned next = offset + 5 < line.size() ? static_cast<unsigned char>(line[offset + 5]) : 0u;
                std::snprintf(detail, sizeof detail, "n1=%zu, line[n1+5]=%x\n", offset, next);
                const fs::path log = fs::path(input_path).parent_path() / "log.txt";
                // A log that cannot be appended is passed over.
                try {
                    platform::appendFile(log, "orgline:\n" + original + "\nline:\n" + line + "\n" + detail);
                } catch (const platform::FileError&) {
                    // The message below still stops the pass.
                }
                platform::showMessage("Error", u8c(u8"rubyタグを正しく取得できませんでした\n処理を中止します。\n"
                                                   u8"ログファイル(log.txt）に前後のテキストが記入されています。"));
                return false;
            }
        }
        out += line;
        out += "\r\n";
    }
    // Prints the final count once more after the loop.
    print_progress(n, total);
    return write_pass_output(input_path, output_path, out);
}

}  // namespace yomi

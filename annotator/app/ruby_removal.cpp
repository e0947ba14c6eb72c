// Ruby removal (-deleteRuby) and the plain-text ruby mode (".tmp" files), with the reading request
// that other programs send through such a file.
#include "annotator/app/ruby_removal.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "annotator/app/cleanup_passes.h"
#include "annotator/app/document_preparation.h"
#include "annotator/app/markup_line.h"
#include "annotator/app/mecab_driver.h"
#include "annotator/app/run_annotation.h"
#include "annotator/app/text_helpers.h"
#include "platform/files.h"
#include "platform/messages.h"

namespace yomi {
using platform::u8c;
namespace fs = std::filesystem;
namespace {

bool missing_input(const std::string& input_path) {
    std::error_code ec;
    if (fs::is_regular_file(input_path, ec)) return false;
    platform::showMessage("Error", u8c(u8"ファイルが見つかりません"));
    return true;
}

bool read_lines(const std::string& path, std::vector<std::string>& lines) {
    try {
        lines = platform::splitLines(platform::stripUtf8Bom(platform::readFile(path)));
        return true;
    } catch (const platform::FileError& e) {
        platform::showMessage("Error", e.what());
        return false;
    }
}

// The reading request of a text file's first line: true with start and length when it asks for a
// reading of at least two bytes.
bool reading_request(std::string_view line, std::size_t& start, std::size_t& length) {
    constexpr std::string_view kRequest = "TARGET:FROM ";
    if (!line.starts_with(kRequest)) return false;
    std::size_t pos = kRequest.size();
    std::string token;
    long from = -1;
    long count = 0;
    if (next_token(line, pos, token, 10) && !token.empty() && token[0] >= '0' && token[0] <= '9') {
        from = std::strtol(token.c_str(), nullptr, 10);
    }
    if (next_token(line, pos, token, 10) && token == "LEN" && next_token(line, pos, token, 10)) {
        count = std::strtol(token.c_str(), nullptr, 10);
    }
    if (from < 0 || count < 2) return false;
    start = static_cast<std::size_t>(from);
    length = static_cast<std::size_t>(count);
    return true;
}

}  // namespace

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
        if (read) close = ruby.end - 7;
        const std::string_view element = std::string_view(line).substr(r, close - r);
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
        const std::size_t rb = element.find("<rb>");
        const std::size_t rb_end = rb == std::string_view::npos ? rb : element.find("</rb>", rb + 4);
        if (rb_end != std::string_view::npos && rb_end > rb + 4 &&
            element.substr(rb, rb_end - rb).find("<ruby") == std::string_view::npos) {
            const std::string base(element.substr(rb + 4, rb_end - rb - 4));
            line.replace(r, close + 7 - r, base);
            p = r + base.size();
        } else {
            p = r + 6;
        }
    }
}

bool delete_ruby_pass(const std::string& input_path, const std::string& output_path) {
    if (missing_input(input_path)) return false;
    if (platform::samePath(input_path, output_path)) return write_pass_output(input_path, output_path, "");
    const int total = count_lines(input_path);
    std::vector<std::string> lines;
    if (!read_lines(input_path, lines)) return false;

    std::string out;
    int n = 0;
    for (std::string& line : lines) {
        if (line.empty()) continue;
        ++n;
        if (progress_due(n)) print_progress(n, total);
        if (line.find("<layer") == std::string::npos) {
            const std::string original = line;
            std::size_t offset = 0;
            if (!delete_rubies_in_line(line, offset)) {
                char detail[64];
                const unsigned next = offset + 5 < line.size() ? static_cast<unsigned char>(line[offset + 5]) : 0u;
                std::snprintf(detail, sizeof detail, "n1=%zu, line[n1+5]=%x\n", offset, next);
                const fs::path log = fs::path(input_path).parent_path() / "log.txt";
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
    print_progress(n, total);
    return write_pass_output(input_path, output_path, out);
}

bool text_ruby_pass(const std::string& input_path, const std::string& output_path, AnnotationRun& run) {
    if (missing_input(input_path)) return false;
    if (platform::samePath(input_path, output_path)) return write_pass_output(input_path, output_path, "");
    std::printf("Load Dictionary\n");
    std::fflush(stdout);
    if (!init_resources(run)) {
        platform::showMessage("Error", u8c(u8"読み辞書を読み込めません。"));
        return false;
    }
    const int total = count_lines(input_path);
    print_progress(1, total);
    std::vector<std::string> lines;
    if (!read_lines(input_path, lines)) return false;

    // A reading request is answered alone.
    std::size_t first = 0;
    while (first < lines.size() && lines[first].empty()) ++first;
    std::size_t start = 0;
    std::size_t length = 0;
    if (first < lines.size() && reading_request(lines[first], start, length)) {
        if (first + 1 >= lines.size() || lines[first + 1].empty()) {
            platform::showMessage("Error", u8c(u8"読みを求める文字列がありません"));
            return false;
        }
        std::string reading;
        reading_of_span(run, lines[first + 1], start, length, reading);
        return write_pass_output(input_path, output_path, reading + "\r\n");
    }

    run.mode = AnnotationMode::RUBY;
    run.word_flag = true;
    // MeCab analyses the runs of all lines in one go, as on the document road: each run takes the
    // next block of its results.
    std::optional<WorkFolder> work;
    if (!run.mecab_path.empty()) {
        std::string phrases;
        for (const std::string& line : lines) {
            if (line.empty()) continue;
            std::string copy = line;
            annotate_run(copy, "", "", 0, true, AnnotationMode::RUBY, run, &phrases);
        }
        try {
            work.emplace();
            const fs::path phrases_path = work->path() / "text_Phrases.txt";
            const fs::path results_path = work->path() / "text_mecab_results.txt";
            platform::writeFileAtomic(phrases_path, phrases);
            analyse_phrases(run, phrases_path, results_path);
        } catch (const platform::FileError&) {
            // Without MeCab's results the lines are read from the dictionaries alone.
        }
    }

    std::string out;
    int n = 1;
    for (std::string& line : lines) {
        if (line.empty()) continue;
        if (progress_due(n)) print_progress(n, total);
        annotate_run(line, "", "", 0, true, AnnotationMode::RUBY, run, nullptr);
        out += line;
        out += "\r\n";
        ++n;
    }
    run.mecab.clear();
    return write_pass_output(input_path, output_path, out);
}

}  // namespace yomi

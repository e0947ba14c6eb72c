// The plain-text ruby mode (".tmp" files): every non-empty line annotated as one run, or the reading
// request that other programs send through such a file answered with the reading of a span.
#include "annotator/app/text_ruby_pass.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "annotator/app/cleanup_passes.h"
#include "annotator/app/document_preparation.h"
#include "annotator/app/mecab_driver.h"
#include "annotator/app/run_annotation.h"
#include "annotator/app/text_helpers.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/work_folder.h"

namespace yomi {
using platform::u8c;
namespace fs = std::filesystem;
namespace {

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

// MeCab analyses the runs of all lines in one go, as on the document road: each run then takes the
// next block of its results. Without them the lines are read from the dictionaries alone.
void analyse_lines(const std::vector<std::string>& lines, AnnotationRun& run, std::optional<platform::WorkFolder>& work) {
    std::string phrases;
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        std::string copy = line;
        annotate_run(copy, "", "", 0, true, AnnotationMode::RUBY, run, &phrases);
    }
    try {
        work.emplace("yomikit");
        const fs::path phrases_path = work->path() / "text_Phrases.txt";
        const fs::path results_path = work->path() / "text_mecab_results.txt";
        platform::writeFileAtomic(phrases_path, phrases);
        analyse_phrases(run, phrases_path, results_path);
    } catch (const platform::FileError& e) {
        platform::showMessage("Error", std::string(u8c(u8"日本語解析エンジン（MeCab）の作業ファイルを書けないため、MeCab なしで読みます： ")) + e.what());
    }
}

// Every non-empty line annotated as one run (ruby mode, word flag on), each ended by CR LF.
std::string annotate_lines(std::vector<std::string>& lines, int total, AnnotationRun& run) {
    run.mode = AnnotationMode::RUBY;
    run.word_flag = true;
    std::optional<platform::WorkFolder> work;
    if (!run.mecab_path.empty()) analyse_lines(lines, run, work);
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
    return out;
}

}  // namespace

bool text_ruby_pass(const std::string& input_path, const std::string& output_path, AnnotationRun& run) {
    if (input_missing(input_path)) return false;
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
    if (!read_input_lines(input_path, lines)) return false;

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
    return write_pass_output(input_path, output_path, annotate_lines(lines, total, run));
}

}  // namespace yomi

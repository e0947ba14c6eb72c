// Text for the reading benchmarks: the words of the MeCab ipadic sources (EUC-JP) as CP932 surfaces,
// and MeCab's records for a text as the annotator hands them to the reading engine.
#pragma once

#include <iconv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "annotator/reading/dictionaries.h"
#include "annotator/reading/yomi_data.h"

namespace benchtext {

inline const std::filesystem::path kIpadicDir = "/usr/share/mecab/dic/ipadic";

// The text in another encoding; empty when it cannot be converted.
inline std::string convert(const std::string& text, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string out(text.size() * 2 + 4, '\0');
    char* in_ptr = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* out_ptr = out.data();
    std::size_t out_left = out.size();
    const std::size_t rc = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1)) return {};
    out.resize(out.size() - out_left);
    return out;
}

inline std::vector<std::string> split(const std::string& line, char sep) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, sep)) fields.push_back(field);
    return fields;
}

struct Words {
    std::vector<std::string> nouns, verbs, verb_stems, adjectives, adverbs;
    bool complete() const {
        return !nouns.empty() && !verbs.empty() && !verb_stems.empty() && !adjectives.empty() &&
               !adverbs.empty();
    }
};

// The surfaces of every step-th line of an ipadic source that passes keep, in CP932; every step-th
// line, so that the word lists stay varied but small.
template <typename Keep>
void read_words(const std::filesystem::path& csv, std::vector<std::string>& out, int step, Keep keep) {
    std::ifstream in(csv);
    std::string line;
    for (int n = 0; std::getline(in, line); ++n) {
        if (n % step != 0) continue;
        const auto f = split(convert(line, "CP932", "EUC-JP"), ',');
        if (f.size() >= 10 && keep(f)) out.push_back(f[0]);
    }
}

// The morpheme kind of a MeCab feature line, after the annotator's table in its main rows.
inline int morpheme_kind(const std::vector<std::string>& f) {
    const std::string& pos = f[0];
    const std::string sub = f.size() > 1 ? f[1] : "";
    if (pos == "名詞") {
        if (sub == "固有名詞") return 4;
        if (sub == "サ変接続") return 5;
        if (sub == "数") return 7;
        if (sub == "接尾") return 8;
        if (sub == "副詞可能") return 10;
        if (sub == "非自立") return 11;
        return 1;
    }
    if (pos == "動詞") {
        if (f.size() > 4 && f[4].starts_with("サ変")) return 14;
        if (sub == "接尾") return 24;
        if (sub == "非自立") return 15;
        return 13;
    }
    if (pos == "助動詞") return 22;
    if (pos == "助詞") return sub == "連語" ? 26 : 23;
    if (pos == "形容詞") return 16;
    if (pos == "副詞") return 17;
    if (pos == "接続詞") return 18;
    if (pos == "連体詞") return 19;
    if (pos == "感動詞") return 20;
    if (pos == "接頭詞") return 21;
    return 1;
}

// Runs mecab over the paragraphs (one a line) and turns its output into one record per character,
// as the annotator does: the first character of a morpheme with its kind, the others continuations,
// each with its part of the morpheme's reading. A paragraph whose records do not line up with its
// characters gets none. Empty when mecab cannot be run. Its files go to a scratch folder of that name
// (and the process id) in the temporary folder.
inline std::vector<yomi::YomiArray> mecab_records(const std::vector<std::string>& paragraphs,
                                                  const std::string& scratch_name) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / (scratch_name + "_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path input = dir / "in.txt";
    const fs::path output = dir / "out.txt";
    {
        std::ofstream in(input, std::ios::binary);
        for (const auto& p : paragraphs) in << convert(p, "EUC-JP", "CP932") << "\n";
    }
    std::vector<yomi::YomiArray> out;
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("mecab", "mecab", "-o", output.c_str(), input.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        std::ifstream result(output, std::ios::binary);
        std::string line;
        yomi::YomiArray records;
        yomi::YomiArray work;
        while (std::getline(result, line)) {
            if (line == "EOS") {
                const std::size_t index = out.size();
                std::size_t chars = 0;
                if (index < paragraphs.size()) {
                    const std::string& p = paragraphs[index];
                    for (std::size_t i = 0; i < p.size(); i += yomi::sjis_char_len(p, i)) ++chars;
                }
                if (records.size() != chars) records.clear();
                out.push_back(std::move(records));
                records.clear();
                continue;
            }
            const std::string cp932 = convert(line, "CP932", "EUC-JP");
            const std::size_t tab = cp932.find('\t');
            if (tab == std::string::npos) continue;
            const std::string surface = cp932.substr(0, tab);
            const auto f = split(cp932.substr(tab + 1), ',');
            std::string reading = f.size() > 7 ? f[7] : surface;
            yomi::katakana_to_hiragana(reading);
            const int kind = morpheme_kind(f);
            const int n = yomi::align_reading(reading, surface, work);
            for (int k = 0; k < n; ++k) {
                records.push_back(work[static_cast<std::size_t>(k)]);
                records.back().kind = k == 0 ? kind : 25;
            }
        }
    }
    fs::remove_all(dir);
    if (out.size() != paragraphs.size()) out.clear();
    return out;
}

}  // namespace benchtext

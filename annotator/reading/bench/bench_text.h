// Text for the reading benchmarks: the words of the MeCab ipadic sources (EUC-JP) as CP932 surfaces.
#pragma once

#include <iconv.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

}  // namespace benchtext

// A compact notation for reading records in tests: records separated by blanks, "_" for a word
// boundary, "surface/reading" for a record that may still be replaced and "surface/reading!" for a
// fixed one. Texts are CP932 like the engine's.
#pragma once

#include <sstream>
#include <string>
#include <string_view>

#include "annotator/reading/yomi_data.h"

namespace yomi::testing {

inline YomiArray records_from(std::string_view notation) {
    YomiArray out;
    std::istringstream in{std::string(notation)};
    std::string token;
    while (in >> token) {
        if (token == "_") {
            out.push_back(boundary_record());
            continue;
        }
        YomiData d;
        // The surface is one character: "/" after it separates the reading, so "/" itself can be a
        // surface ("//x").
        const std::size_t slash = token.find('/', sjis_char_len(token, 0));
        d.surface = token.substr(0, slash);
        std::string reading = slash == std::string::npos ? "" : token.substr(slash + 1);
        d.reading_source = 0;
        if (!reading.empty() && reading.back() == '!') {
            reading.pop_back();
            d.reading_source = 1;
        }
        d.reading = reading;
        out.push_back(d);
    }
    return out;
}

inline std::string notation_of(const YomiArray& records) {
    std::string out;
    for (const auto& r : records) {
        if (!out.empty()) out += ' ';
        if (r.surface.empty() && r.reading == " ") {
            out += '_';
            continue;
        }
        out += r.surface + "/" + r.reading + (r.reading_source == 1 ? "!" : "");
    }
    return out;
}

// The kana text of a run: the readings in order, a boundary written as its blank.
inline std::string kana_of(const YomiArray& records) {
    std::string out;
    for (const auto& r : records) out += r.reading;
    return out;
}

}  // namespace yomi::testing

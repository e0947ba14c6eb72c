// Test support for the whole reading road: the built Yomikit reads kanji only with MeCab, MeCab's
// Shift_JIS dictionary and the reading dictionaries generated at set-up beside it.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// The first part of the road that is not there (a path, or "mecab"), empty when all are.
inline std::string missing_reading_tools() {
    const std::filesystem::path plugin = NDM_PLUGIN_DIR;
    for (const std::filesystem::path& p : {plugin / "Yomikit", plugin / "MeCab" / "dic" / "ipadic" / "sys.dic",
                                           plugin / "dictionary.txt", plugin / "unit_table.txt"}) {
        if (!std::filesystem::exists(p)) return p.string();
    }
    if (!std::filesystem::exists("/usr/bin/mecab") && !std::filesystem::exists("/usr/local/bin/mecab")) return "mecab";
    return {};
}

}  // namespace testing_support

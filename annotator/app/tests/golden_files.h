// Test support: golden files of the clean-up passes and of whole Yomikit runs. An output is compared
// byte for byte with the expected file beside its input; YOMIKIT_UPDATE_GOLDEN=1 writes the expected
// file instead (to be reviewed before it is committed).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"

namespace testing_support {

inline std::filesystem::path golden_dir() { return std::filesystem::path(TEST_SOURCE_DIR) / "golden"; }

inline void expect_golden(const std::filesystem::path& produced, const std::filesystem::path& expected) {
    const std::string actual = platform::readFile(produced);
    if (const char* update = std::getenv("YOMIKIT_UPDATE_GOLDEN"); update != nullptr && *update == '1') {
        std::ofstream(expected, std::ios::binary) << actual;
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(expected)) << expected;
    EXPECT_EQ(actual, platform::readFile(expected)) << "differs from " << expected;
}

// The reading side is complete only with the program, MeCab's Shift_JIS dictionary and the reading
// dictionaries generated at set-up: the first of them missing, or empty when all are there.
inline std::string missing_yomikit_tools() {
    const std::filesystem::path plugin = NDM_PLUGIN_DIR;
    for (const std::filesystem::path& p : {plugin / "Yomikit", plugin / "MeCab" / "dic" / "ipadic" / "sys.dic",
                                           plugin / "dictionary.txt", plugin / "unit_table.txt"}) {
        if (!std::filesystem::exists(p)) return p.string();
    }
    if (!std::filesystem::exists("/usr/bin/mecab") && !std::filesystem::exists("/usr/local/bin/mecab")) return "mecab";
    return {};
}

}  // namespace testing_support

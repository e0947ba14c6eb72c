// Loads the dictionaries that the build generated into the installation folder, for the tests that
// read real text with them. False when they have not been generated.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "annotator/reading/dictionaries.h"

namespace yomi::testing {

inline bool load_generated_dictionaries(const std::string& error_file_name) {
    namespace fs = std::filesystem;
    const fs::path dir = NDM_PLUGIN_DIR;
    for (const char* name : {"dictionary.txt", "unit_table.txt", "gobi.txt", "onyomi.txt", "kunyomi.txt",
                             "bunmyakuizon.txt"}) {
        if (!fs::exists(dir / name)) return false;
    }
    ::testing::internal::CaptureStdout();  // index rebuilds print their entry counts
    const bool ok = load_dictionaries(dir / "dictionary.txt", dir / "gobi.txt", dir / "onyomi.txt",
                                      dir / "kunyomi.txt", dir / "bunmyakuizon.txt", dir / "unit_table.txt",
                                      fs::path(::testing::TempDir()) / error_file_name);
    ::testing::internal::GetCapturedStdout();
    return ok;
}

}  // namespace yomi::testing

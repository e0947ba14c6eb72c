// Whole conversions against golden documents. Each folder under golden/ holds input.ndm or
// input.ndmx, the expected document of the other form, and optionally an NDMX.ini for the run.
// When the folder also holds an expected document of the input's form, that one is the conversion
// of the first output back again (a round trip). NDMX_UPDATE_GOLDEN=1 rewrites the expected files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ndmx_command_line.h"
#include "platform/files.h"
#include "platform/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(TEST_SOURCE_DIR) / "golden";

std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kGolden)) {
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class GoldenTest : public ::testing::TestWithParam<std::string> {
protected:
    // Converts `from` into the file `to`, expecting success, and compares it with `expected`.
    void convertAndCompare(const ndmx::Settings& settings, const fs::path& from, const fs::path& to,
                           const fs::path& expected) {
        std::ostringstream err;
        ASSERT_EQ(ndmx::runNdmx({"-i", from.string(), "-o", to.string()}, settings, err), 0) << err.str();
        EXPECT_EQ(err.str(), "");
        const std::string produced = platform::readFile(to);
        const char* update = std::getenv("NDMX_UPDATE_GOLDEN");
        if (update != nullptr && std::string(update) == "1") platform::writeFileAtomic(expected, produced);
        ASSERT_TRUE(fs::exists(expected)) << expected;
        EXPECT_EQ(produced, platform::readFile(expected)) << "differs from " << expected;
    }

    testing_support::ScratchFolder scratch_{"ndmx_golden"};
    const fs::path& work_ = scratch_.path();
};

TEST_P(GoldenTest, ConvertsToTheExpectedDocument) {
    const fs::path dir = kGolden / GetParam();
    const bool fromNdm = fs::exists(dir / "input.ndm");
    const std::string inExt = fromNdm ? ".ndm" : ".ndmx";
    const std::string outExt = fromNdm ? ".ndmx" : ".ndm";
    const ndmx::Settings settings = ndmx::Settings::load(dir / "NDMX.ini");

    fs::copy_file(dir / ("input" + inExt), work_ / ("input" + inExt));
    convertAndCompare(settings, work_ / ("input" + inExt), work_ / ("output" + outExt), dir / ("expected" + outExt));
    if (fs::exists(dir / ("expected" + inExt))) {
        convertAndCompare(settings, work_ / ("output" + outExt), work_ / ("back" + inExt), dir / ("expected" + inExt));
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, GoldenTest, ::testing::ValuesIn(caseNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

}  // namespace

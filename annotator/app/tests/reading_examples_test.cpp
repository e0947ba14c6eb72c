// Golden documents of examples/reading: each X.ndm (CP932, as the editor writes it) is run through
// the built Yomikit with MeCab and the generated dictionaries, and its kana document must equal
// X.hira.ndm byte for byte; X.hira.ndm in turn must give the braille X.hira.tvx and X.hira.bse.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(NDM_SOURCE_DIR) / "examples" / "reading";
const fs::path kPlugIn = NDM_PLUGIN_DIR;

std::vector<fs::path> example_inputs() {
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(kExamples)) {
        const fs::path& p = entry.path();
        if (p.extension() == ".ndm" && p.stem().extension() != ".hira") inputs.push_back(p);
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

// The reading side is complete only with the program, MeCab's Shift_JIS dictionary and the reading
// dictionaries generated at set-up.
std::string missing_tools() {
    for (const fs::path& p : {kPlugIn / "Yomikit", kPlugIn / "MeCab" / "dic" / "ipadic" / "sys.dic",
                              kPlugIn / "dictionary.txt", kPlugIn / "unit_table.txt"}) {
        if (!fs::exists(p)) return p.string();
    }
    if (!fs::exists("/usr/bin/mecab") && !fs::exists("/usr/local/bin/mecab")) return "mecab";
    return {};
}

class ReadingExamples : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = missing_tools();
        if (!missing.empty()) GTEST_SKIP() << "not built: " << missing;
        work_ = fs::temp_directory_path() / ("reading_examples_" + std::to_string(::getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_);
        // A missing MeCab must fail the run, not wait for an answer.
        ::setenv("YOMIKIT_ANSWER_MECAB", "no", 1);
        ::setenv("YOMIKIT_ANSWER_UTF8", "no", 1);
    }
    void TearDown() override {
        if (!work_.empty()) fs::remove_all(work_);
    }
    fs::path work_;
};

TEST_F(ReadingExamples, KanaDocumentsMatchByteForByte) {
    const auto inputs = example_inputs();
    ASSERT_FALSE(inputs.empty());
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        const fs::path copy = work_ / input.filename();
        fs::copy_file(input, copy);
        const int status = platform::runAndWait(kPlugIn / "Yomikit", {"-i", copy.string(), "-makeHiraNDM"}, work_);
        ASSERT_EQ(status, 0);
        const fs::path kana = fs::path(copy).replace_extension(".hira.ndm");
        const fs::path expected = fs::path(input).replace_extension(".hira.ndm");
        ASSERT_TRUE(fs::exists(kana));
        EXPECT_EQ(platform::readFile(kana), platform::readFile(expected));
        // The input is never changed.
        EXPECT_EQ(platform::readFile(copy), platform::readFile(input));
    }
}

TEST_F(ReadingExamples, BrailleOfTheKanaDocuments) {
    if (!fs::exists(kPlugIn / "NDMtoBraille")) GTEST_SKIP() << "not built: NDMtoBraille";
    for (const fs::path& input : example_inputs()) {
        SCOPED_TRACE(input.filename().string());
        const fs::path kana = fs::path(input).replace_extension(".hira.ndm");
        const fs::path copy = work_ / kana.filename();
        fs::copy_file(kana, copy);
        const fs::path tvx = fs::path(copy).replace_extension(".tvx");
        const int status = platform::runAndWait(kPlugIn / "NDMtoBraille",
                                                {copy.string(), tvx.string(), "-bseFile"}, kPlugIn);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(platform::readFile(tvx), platform::readFile(fs::path(kana).replace_extension(".tvx")));
        EXPECT_EQ(platform::readFile(fs::path(tvx).replace_extension(".bse")),
                  platform::readFile(fs::path(kana).replace_extension(".bse")));
    }
}

}  // namespace

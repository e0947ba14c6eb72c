// Golden whole runs: each X.ndm of golden/run (CP932, as the editor writes it) goes through the built
// Yomikit with MeCab in the kana mode and in the ruby mode, and everything the run writes must equal
// the expected file beside the input byte for byte: the kana document X.hira.ndm and its run log
// X.kana_log.txt, the ruby document X_ruby.ndm and its run log X.ruby_log.txt. The logs name no path
// and no date, so they are compared as written. YOMIKIT_UPDATE_GOLDEN=1 writes the expected files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "annotator/app/tests/golden_files.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> run_inputs() {
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(testing_support::golden_dir() / "run")) {
        const fs::path& p = entry.path();
        if (p.extension() == ".ndm" && p.stem().extension() != ".hira" && !p.stem().string().ends_with("_ruby")) {
            inputs.push_back(p);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

class RunOutputs : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = testing_support::missing_yomikit_tools();
        if (!missing.empty()) GTEST_SKIP() << "not built: " << missing;
        work_ = fs::temp_directory_path() / ("run_outputs_" + std::to_string(::getpid()));
        fs::remove_all(work_);
        ::setenv("YOMIKIT_ANSWER_MECAB", "no", 1);
        ::setenv("YOMIKIT_ANSWER_UTF8", "no", 1);
    }
    void TearDown() override {
        if (!work_.empty()) fs::remove_all(work_);
    }
    fs::path work_;
};

TEST_F(RunOutputs, KanaAndRubyDocumentsAndLogsMatchByteForByte) {
    struct Mode {
        const char* name;
        std::vector<std::string> options;
        const char* document_suffix;  // of the output beside the input's copy
    };
    const Mode modes[] = {{"kana", {"-makeHiraNDM"}, ".hira.ndm"}, {"ruby", {}, "_ruby.ndm"}};
    const auto inputs = run_inputs();
    ASSERT_FALSE(inputs.empty());
    for (const fs::path& input : inputs) {
        const std::string stem = input.stem().string();
        for (const Mode& mode : modes) {
            SCOPED_TRACE(stem + " " + mode.name);
            const fs::path dir = work_ / mode.name;
            fs::create_directories(dir);
            const fs::path copy = dir / input.filename();
            fs::copy_file(input, copy);
            std::vector<std::string> args = {"-i", copy.string()};
            args.insert(args.end(), mode.options.begin(), mode.options.end());
            ASSERT_EQ(platform::runAndWait(fs::path(NDM_PLUGIN_DIR) / "Yomikit", args, dir), 0);
            testing_support::expect_golden(dir / (stem + mode.document_suffix), input.parent_path() / (stem + mode.document_suffix));
            testing_support::expect_golden(dir / (stem + "_log.txt"),
                                           input.parent_path() / (stem + "." + mode.name + "_log.txt"));
            EXPECT_EQ(platform::readFile(copy), platform::readFile(input));  // the input is never changed
        }
    }
}

}  // namespace

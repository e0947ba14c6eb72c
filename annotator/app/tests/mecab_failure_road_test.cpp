// A MeCab whose result cannot be used takes the road of a missing MeCab: Yomikit says what was wrong
// and asks whether to go on without it. Yomikit runs as a process in a scratch program folder with
// small stand-in dictionaries and the stand-in MeCab; the results it returns are given per case.
// Plain literals are CP932 bytes, u8 literals the UTF-8 of the messages.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/tests/run_program.h"
#include "platform/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

std::string u8s(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class MecabFailureRoad : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(program_dir() / "MeCab" / "dic" / "ipadic");
        std::ofstream(program_dir() / "MeCab" / "dic" / "ipadic" / "sys.dic") << "";
        std::ofstream(program_dir() / "MeCab" / "dic" / "ipadic" / "dicrc") << "";
        fs::create_directories(docs());
        fs::copy_file(fs::path(NDM_PLUGIN_DIR) / "Yomikit", program_dir() / "Yomikit");
        for (const char* name :
             {"dictionary.txt", "gobi.txt", "onyomi.txt", "kunyomi.txt", "bunmyakuizon.txt", "unit_table.txt"}) {
            std::ofstream(program_dir() / name, std::ios::binary) << "字\tじ\n";
        }
        ::setenv("YOMIKIT_MECAB", (fs::path(TEST_SOURCE_DIR) / "fake_mecab.sh").c_str(), 1);
        ::setenv("YOMIKIT_MECAB_TIME_LIMIT", "1", 1);
        ::setenv("FAKE_MECAB_OUTPUT", results().c_str(), 1);
    }
    void TearDown() override {
        for (const char* name : {"YOMIKIT_MECAB", "YOMIKIT_MECAB_TIME_LIMIT", "YOMIKIT_ANSWER_MECAB",
                                 "FAKE_MECAB_OUTPUT", "FAKE_MECAB_HANG"}) {
            ::unsetenv(name);
        }
    }
    fs::path program_dir() const { return scratch_.path() / "PlugIn"; }
    fs::path docs() const { return scratch_.path() / "docs"; }
    fs::path results() const { return scratch_.path() / "results.txt"; }

    testing_support::ScratchFolder scratch_{"mecab_failure_road"};
};

TEST_F(MecabFailureRoad, AResultThatDoesNotSpellThePhrasesIsAFailingMecab) {
    // Two paragraphs, two phrases: 字です and 字.
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<NolixDocument version=\"2.5\">\n<body>\n<p>字です</p>\n"
        "<p>字</p>\n</body>\n</NolixDocument>\n";
    const std::string noun = "\t名詞,一般,*,*,*,*,*\n";
    const std::string good = "字" + noun + "です" + noun + "EOS\n字" + noun + "EOS\n";
    struct Case {
        const char* what;
        std::string results;
        bool hang;
        std::string message;  // empty: MeCab's result is used and no question is asked
    } cases[] = {
        {"usable", good, false, ""},
        {"empty", "", false, u8s(u8"入力 2 行に対して結果が 0 文です。")},
        {"EOS only", "EOS\nEOS\n", false, u8s(u8"1 行目 「字です」 に対して結果の文字は 「」 です。")},
        {"garbage", "garbage\n", false, u8s(u8"入力 2 行に対して結果が 1 文です。")},
        {"shifted by one", "EOS\n字" + noun + "です" + noun + "EOS\n", false,
         u8s(u8"1 行目 「字です」 に対して結果の文字は 「」 です。")},
        {"never ends", good, true, u8s(u8"日本語解析エンジン（MeCab）が 1 秒たっても終わらないため、止めました。")},
    };
    const std::string stopped = u8s(u8"Error: 日本語解析エンジン（MeCab）が使えないため、処理を中止しました。");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(results(), std::ios::binary | std::ios::trunc) << c.results;
        if (c.hang) ::setenv("FAKE_MECAB_HANG", "1", 1);
        const fs::path input = docs() / "a.ndm";
        std::ofstream(input, std::ios::binary | std::ios::trunc) << document;
        const fs::path kana = docs() / "a.hira.ndm";
        for (const char* answer : {"no", "yes"}) {
            fs::remove(kana);
            ::setenv("YOMIKIT_ANSWER_MECAB", answer, 1);
            const auto r = testing_support::runProgram(program_dir() / "Yomikit", {"-i", input.string(), "-makeHiraNDM"},
                                                       docs());
            EXPECT_EQ(platform::readFile(input), document);
            if (c.message.empty()) {
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(r.err.find(u8s(u8"日本語解析エンジン（MeCab）")), std::string::npos) << r.err;
                EXPECT_TRUE(fs::exists(kana));
                continue;
            }
            EXPECT_NE(r.err.find(u8s(u8"Error: 日本語解析エンジン（MeCab）")), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            // The answer to the question: no stops the run with nothing written, yes reads the text
            // without MeCab.
            const bool go_on = std::string(answer) == "yes";
            EXPECT_EQ(r.status, go_on ? 0 : 255) << r.err;
            EXPECT_EQ(r.err.find(stopped) != std::string::npos, !go_on) << r.err;
            EXPECT_EQ(fs::exists(kana), go_on);
        }
        ::unsetenv("FAKE_MECAB_HANG");
    }
}

}  // namespace

// The counter-reading conversion of -temporaryWork and the setting of its table. Literals are CP932.
#include "annotator/app/counter_readings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// The table is a header line and one row: the counter, its plain reading, then fourteen numeral
// readings from いっぽん to なんぼん.
TEST(CounterReadings, DictionaryLinesOfEachNumeralAndTheTablePath) {
    testing_support::ScratchFolder scratch_{"counter_readings"};
    const auto write = [](const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    };
    std::string line = "本,ほん";
    for (const char* r : {"いっぽん", "にほん", "さんぼん", "よんほん", "ごほん", "ろっぽん", "ななほん", "はっぽん",
                          "きゅうほん", "じゅっぽん", "ひゃっぽん", "せんぼん", "まんぼん", "なんぼん"}) {
        line += std::string(",") + r;
    }
    const std::string table = write(scratch_.path() / "counters.csv", "counter,reading\n" + line + "\n");
    ASSERT_TRUE(yomi::convert_counter_readings(table));
    // The output goes beside the table as counters.txt. Each line is a surface and its reading
    // separated by a tab, with "_" between the numeral's part and the counter's part.
    const std::string out = platform::readFile(scratch_.path() / "counters.txt");
    EXPECT_TRUE(out.starts_with("ＮＵＭ本\tＮＵＭほん\n一本\tいっ_ぽん\n二本\tに_ほん\n")) << out;
    EXPECT_TRUE(out.ends_with("何本\tなん_ぼん\n")) << out;
    // One ＮＵＭ line plus one line for each of the fourteen numeral readings gives 15; the header
    // line yields none.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 15);

    EXPECT_FALSE(yomi::convert_counter_readings(scratch_.path() / "missing.csv"));
    const std::string txt = write(scratch_.path() / "same.txt", "h\n" + line + "\n");
    EXPECT_FALSE(yomi::convert_counter_readings(txt));  // the output would replace the table

    // The environment variable overrides the folder passed in; when it is unset, the table is
    // CounterReadings.csv in that folder.
    setenv("YOMIKIT_COUNTER_TABLE", "/x/t.csv", 1);
    EXPECT_EQ(yomi::counter_table_path("/p"), fs::path("/x/t.csv"));
    unsetenv("YOMIKIT_COUNTER_TABLE");
    EXPECT_EQ(yomi::counter_table_path("/p"), fs::path("/p/CounterReadings.csv"));
}

}  // namespace

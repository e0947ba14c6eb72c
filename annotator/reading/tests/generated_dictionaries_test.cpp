// The six reading dictionaries as the build generates them from Debian's packages. Skipped where
// they have not been generated.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "annotator/reading/char_classes.h"
#include "annotator/reading/dictionaries.h"
#include "annotator/reading/numerals.h"
#include "platform/files.h"

namespace yomi {
namespace {

namespace fs = std::filesystem;

// Loads the generated dictionaries once per suite into the shared dictionaries() object, which
// every test then reads. Tests must not reset that object, or later tests in the suite would find
// it empty.
class GeneratedDictionaries : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const fs::path dir = NDM_PLUGIN_DIR;
        // The same index file decides the skip in SetUp. Without it, loaded_ stays false and each
        // test is skipped rather than failed.
        if (!fs::exists(dir / "dictionary.txt.index")) return;
        auto& d = dictionaries();
        d.reset();
        // The error report goes under the temporary directory rather than beside the generated
        // dictionaries.
        loaded_ = load_dictionaries(dir / "dictionary.txt", dir / "gobi.txt", dir / "onyomi.txt", dir / "kunyomi.txt",
                                    dir / "bunmyakuizon.txt", dir / "unit_table.txt",
                                    fs::temp_directory_path() / "yomi_generated_errorFile.txt");
        // Kept in a static so that each test's assertion can show why the suite-level load failed.
        error_ = d.load_error;
    }
    // Clears the shared dictionaries so that later suites in the same binary start from an empty
    // state.
    static void TearDownTestSuite() { dictionaries().reset(); }
    void SetUp() override {
        if (!fs::exists(fs::path(NDM_PLUGIN_DIR) / "dictionary.txt.index")) {
            GTEST_SKIP() << "no generated dictionaries in " NDM_PLUGIN_DIR;
        }
        // The index exists but the load failed: every test fails here with the stored error
        // instead of being skipped.
        ASSERT_TRUE(loaded_) << error_;
    }
    // "(none)" marks a missing key, because an empty string is a real value (a key with an empty
    // value is still an entry). A missing key therefore shows up as a readable mismatch.
    static std::string value(const DictIndex& index, std::string_view key) {
        const auto v = index.find(key);
        return v ? std::string(*v) : "(none)";
    }
    static inline bool loaded_ = false;
    static inline std::string error_;
};

TEST_F(GeneratedDictionaries, WordsReadAsATranscriberWrites) {
    struct Case { const char* word; const char* reading; };
    const Case cases[] = {
        {"学校", "がっ_こう"}, {"東京", "とう_きょう"}, {"日本語", "に_ほん_ご"}, {"今日", "きょう_"},
        {"日本", "に_ほん"},   {"明日", "あした_"},    {"大人", "おとな_"},    {"中国", "ちゅう_ごく"},
        {"一日", "いち_にち"}, {"送る", "おく_る"},    {"先生", "せん_せい"},  {"勉強", "べん_きょう"},
        {"後", "あと"},
    };
    const auto& d = dictionaries();
    for (const auto& c : cases) EXPECT_EQ(value(d.dictionary_index, c.word), c.reading) << c.word;
}

TEST_F(GeneratedDictionaries, NumeralRulesOverTheRealCounters) {
    const auto& d = dictionaries();
    struct Case { const char* text; const char* reading; };
    const Case cases[] = {
        {"一本", "いっ_ぽん"}, {"三本", "さん_ぼん"}, {"六本", "ろっ_ぽん"}, {"二十日", "は_つ_か"},
    };
    for (const auto& c : cases) {
        std::string reading;
        // A positive return means a counter reading was produced from the real dictionary_index.
        // The expected sound changes are checked here, such as 一本 becoming いっ_ぽん.
        EXPECT_GT(numeral_counter_reading(c.text, reading, d.dictionary_index), 0) << c.text;
        EXPECT_EQ(reading, c.reading) << c.text;
    }
}

TEST_F(GeneratedDictionaries, KanjiReadingsAndUnits) {
    const auto& d = dictionaries();
    EXPECT_EQ(value(d.onyomi_index, "日"), "にち");
    EXPECT_EQ(value(d.kunyomi_index, "日"), "ひ");
    EXPECT_EQ(value(d.kunyomi_index, "生"), "い");  // い.きる: the kanji's own part
    EXPECT_EQ(value(d.onyomi_index, "生"), "せい");
    // has_pair is used because one key has several entries, while find returns only one of them.
    for (const char* r : {"しょう", "なま", "う"}) EXPECT_TRUE(d.bunmyakuizon_index.has_pair("生", r)) << r;
    struct Case { const char* key; const char* reading; };
    const Case units[] = {
        {"％", "ぱーせんと"}, {"℃", "ど"}, {"㎝", "せんちめーとる"}, {"㎏", "きろぐらむ"}, {"．", "."},
        {"〇", "れい"},       {"■", "■"}, {"あ", "あ"}, {"ア", "ア"}, {"ー", "ー"}, {"Ａ", "Ａ"},
        {"A", "A"},           {"、", "、"}, {"山", "やま"},
    };
    for (const auto& c : units) EXPECT_EQ(value(d.unit_table_index, c.key), c.reading) << c.key;
    for (const char* e : {"ます", "た", "ない", "られる", "から", "く"}) {
        EXPECT_EQ(value(d.gobi_index, e), e) << e;
    }
}

TEST_F(GeneratedDictionaries, AlignmentAndCorrectionsOnTheRealReadings) {
    YomiArray out;
    // The return is the number of segments: がっこう over 学校 aligns one segment per kanji, がっ and こう.
    ASSERT_EQ(align_reading("がっこう", "学校", out), 2);
    EXPECT_EQ(out[0].reading, "がっ");
    EXPECT_EQ(out[1].reading, "こう");
    ASSERT_EQ(align_reading("たべました", "食べました", out), 5);
    EXPECT_EQ(out[0].reading, "た");
    std::string line = "送る\tおくる";
    bool changed = false;
    // The bare reading おくる gains a '_' between the kanji's part and the kana that follows it.
    EXPECT_TRUE(normalize_correction_entry(line, changed));
    EXPECT_EQ(line, "送る\tおく_る");
}

// Every value splits back into its reading, one segment per character: a kanji without a segment
// of its own stands only inside a run read as a whole (今日 きょう).
TEST_F(GeneratedDictionaries, EveryWordSplitsIntoItsCharacters) {
    const auto lines = platform::readLines(fs::path(NDM_PLUGIN_DIR) / "dictionary.txt");
    ASSERT_GT(lines.size(), 300000u);
    int bad = 0;
    for (const auto& line : lines) {
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string_view word = std::string_view(line).substr(0, tab);
        const std::string_view reading = std::string_view(line).substr(tab + 1);
        YomiArray records;
        const int n = split_word_reading(word, reading, records, 1, 0);
        std::size_t chars = 0;
        // Counts characters by stepping with sjis_char_len, so a two-byte kanji counts once.
        for (std::size_t i = 0; i < word.size(); i += sjis_char_len(word, i)) ++chars;
        std::string joined;
        bool previous_kanji = false;
        // Exactly one record per character is required before the segments are examined.
        bool ok = n == static_cast<int>(chars);
        for (int k = 0; ok && k < n; ++k) {
            const auto& r = records[static_cast<std::size_t>(k)];
            const bool kanji = sjis_char_class(r.surface) == kClassKanji;
            // A kanji may have an empty segment only right after another kanji, inside a run read
            // as a whole, or when it is 〇.
            if (kanji && r.reading.empty() && !previous_kanji && r.surface != "〇") ok = false;
            if (r.reading.size() > kMaxReadingBytes) ok = false;
            previous_kanji = kanji;
            joined += r.reading;
        }
        std::string plain;
        for (std::size_t i = 0; i < reading.size(); i += sjis_char_len(reading, i)) {
            // Drops the '_' separators so that the joined segments compare with the bare reading;
            // for example, がっ_こう becomes がっこう.
            if (reading[i] != '_' || sjis_char_len(reading, i) != 1) plain.append(reading.substr(i, sjis_char_len(reading, i)));
        }
        if (!ok || joined != plain) {
            // Only the first ten bad lines are reported, which keeps the output short across
            // hundreds of thousands of lines.
            if (++bad <= 10) ADD_FAILURE() << line;
        }
    }
    EXPECT_EQ(bad, 0);
}

}  // namespace
}  // namespace yomi

namespace yomi {
namespace {

TEST_F(GeneratedDictionaries, WholeWordLookups) {
    struct Case { const char* word; const char* reading; };
    const Case cases[] = {
        {"東京", "とう_きょう"}, {"書いた", "か_いた"}, {"食べました", "た_べました"},
        {"三本", "さん_ぼん"},   {"二十日", "は_つ_か"}, {"学校", "がっ_こう"},
    };
    for (const auto& c : cases) {
        std::string reading;
        const int n = lookup_word_reading(c.word, reading);
        // The return value is the byte length of the reading written, so it must equal
        // reading.size().
        EXPECT_EQ(n, static_cast<int>(reading.size())) << c.word;
        EXPECT_EQ(reading, c.reading) << c.word;
    }
}

}  // namespace
}  // namespace yomi

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "annotator/reading/dictionaries.h"
#include "platform/files.h"

namespace yomi {
namespace {

namespace fs = std::filesystem;

class DictFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("yomi_dict_test_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    fs::path write(const std::string& name, const std::string& text) {
        const auto p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    static fs::path suffixed(const fs::path& p, const char* s) {
        fs::path q = p;
        q += s;
        return q;
    }
    // Makes the text look older than its index so that only a real change can trigger a rebuild.
    static void age(const fs::path& p) {
        fs::last_write_time(p, fs::last_write_time(p) - std::chrono::hours(1));
    }
    fs::path dir_;
};

TEST(DictIndex, EntriesOfATextInMemory) {
    DictIndex d;
    // Unsorted lines, CR LF, an extra number column, an empty line, a line without TAB, a key without
    // a value followed by more lines, and a last line without LF.
    const int n = d.load_text("東京\tとう_きょう\t12\r\nあ\tあ\n\nnotab\nkeyonly\t\nzz\tlast");
    EXPECT_EQ(n, 6);
    EXPECT_EQ(d.find("東京").value(), "とう_きょう");
    EXPECT_EQ(d.find("あ").value(), "あ");
    EXPECT_EQ(d.find("zz").value(), "last");
    ASSERT_TRUE(d.find("notab").has_value());
    EXPECT_EQ(d.find("notab").value(), "");  // not the next line's key
    EXPECT_EQ(d.find("keyonly").value(), "");
    EXPECT_EQ(d.find("").value(), "");        // the empty line is an entry too
    EXPECT_FALSE(d.find("東").has_value());    // a prefix of a key is not the key
    EXPECT_FALSE(d.find("東京都").has_value());
}

TEST(DictIndex, LineCountsAtTheEnd) {
    struct Case { std::string text; int entries; };
    const Case cases[] = {
        {"", 0}, {"a\tb", 1}, {"a\tb\n", 1}, {"a\tb\n\n", 2}, {"a\tb\r", 1}, {"a\tb\nc\td\t", 2},
    };
    for (const auto& c : cases) {
        DictIndex d;
        EXPECT_EQ(d.load_text(c.text), c.entries) << c.text;
    }
}

TEST(DictIndex, EmptyIndexFindsNothing) {
    DictIndex d;
    EXPECT_FALSE(d.find("a").has_value());
    EXPECT_FALSE(d.has_pair("a", "b"));
    d.load_text("");
    EXPECT_FALSE(d.find("").has_value());
}

TEST(DictIndex, HasPairOnAnyOfSeveralEntriesOfOneKey) {
    DictIndex d;
    d.load_text("生\tせい\n生\tしょう\n生\tなま\n生\tいき\n生\tき\n上\tじょう\n下\tか\n");
    for (const char* v : {"せい", "しょう", "なま", "いき", "き"}) EXPECT_TRUE(d.has_pair("生", v)) << v;
    EXPECT_FALSE(d.has_pair("生", "じょう"));
    EXPECT_FALSE(d.has_pair("中", "なか"));
    EXPECT_TRUE(d.find("生").has_value());
}

TEST(DictIndex, PrefixCharsOfKeysAndTheirCharacters) {
    DictIndex d;
    d.load_text("東京都\tとう_きょう_と\n東北\tとう_ほく\nあ\tあ\n第ＮＵＭ回\tだいＮＵＭかい\n");
    struct Case { const char* text; int max_chars; const char* head; int chars; };
    const Case cases[] = {
        {"東京駅", 10, "", 2}, {"東京都庁", 10, "", 3}, {"東京都", 2, "", 2}, {"西", 10, "", 0},
        {"", 10, "", 0},       {"京都", 10, "東", 2},   {"北", 10, "東", 1},  {"京", 10, "西", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(d.prefix_chars(c.text, c.max_chars, c.head), c.chars) << c.text;
    EXPECT_EQ(d.max_key_chars(), 5);  // 第ＮＵＭ回
    EXPECT_TRUE(d.key_has_char("都"));
    EXPECT_TRUE(d.key_has_char("Ｎ"));
    EXPECT_FALSE(d.key_has_char("駅"));
    EXPECT_TRUE(d.has_digit_mark_key());

    DictIndex plain;
    plain.load_text("東京\tとう_きょう\n");
    EXPECT_FALSE(plain.has_digit_mark_key());
    DictIndex empty;
    EXPECT_EQ(empty.prefix_chars("東", 10), 0);
    EXPECT_FALSE(empty.key_has_char("東"));
}

TEST(DictIndex, SingleCharacterKeys) {
    // One-character lookups are answered from their own table: two-byte characters, single bytes,
    // a lead byte alone, and characters that only begin longer keys.
    DictIndex d;
    d.load_text("東\tひがし\nあ\tあ\na\tえい\n\x82\tlead\n東京\tとう_きょう\nいい\tいい\n");
    struct Case { std::string key; const char* value; };
    const Case cases[] = {
        {"東", "ひがし"}, {"あ", "あ"}, {"a", "えい"}, {"\x82", "lead"}, {"東京", "とう_きょう"},
        {"い", nullptr}, {"京", nullptr}, {"b", nullptr}, {"\x83", nullptr}, {"\x82\x9F", nullptr},
    };
    for (const auto& c : cases) {
        const auto v = d.find(c.key);
        if (c.value == nullptr) {
            EXPECT_FALSE(v.has_value()) << c.key;
        } else {
            ASSERT_TRUE(v.has_value()) << c.key;
            EXPECT_EQ(*v, c.value) << c.key;
        }
    }
}

TEST(DictIndex, FindOnManyKeysWithSharedPrefixesAndRepeats) {
    // Keys that are prefixes of one another, and repeated keys: find gives each key's own value
    // and nothing for a prefix that is not a key.
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        const std::string k = "k" + std::to_string(i);
        text += k + "\t" + k + "v\n";
        if (i % 7 == 0) text += k + "\t" + k + "v\n";  // the same line again
    }
    DictIndex d;
    d.load_text(text);
    for (int i = 0; i < 3000; ++i) {
        const std::string k = "k" + std::to_string(i);
        ASSERT_TRUE(d.find(k).has_value()) << k;
        EXPECT_EQ(*d.find(k), k + "v");
    }
    EXPECT_FALSE(d.find("k").has_value());
    EXPECT_FALSE(d.find("k30000").has_value());

    // Two-character keys whose second characters differ only in their second byte: each is a
    // prefix of its own, and every one is found.
    std::string kanji_text;
    std::vector<std::string> keys;
    for (unsigned lead = 0x89; lead <= 0x8F; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            const std::string key = std::string("\x88\xEA") + static_cast<char>(lead) + static_cast<char>(trail);
            keys.push_back(key);
            kanji_text += key + "\tv\n";
        }
    }
    DictIndex k;
    k.load_text(kanji_text);
    for (const auto& key : keys) EXPECT_TRUE(k.find(key).has_value());
    EXPECT_EQ(k.prefix_chars(keys.front(), 5), 2);
}

TEST(DictIndex, MillionsOfKeyPrefixes) {
    // More than four million distinct prefixes: every key is found and the prefixes stay exact.
    std::string text;
    char number[8];
    for (int i = 0; i < 110000; ++i) {
        std::snprintf(number, sizeof number, "%06d", i);
        text += std::string(number) + std::string(40, 'x') + "\tv" + std::to_string(i) + "\n";
    }
    DictIndex d;
    ASSERT_EQ(d.load_text(text), 110000);
    EXPECT_EQ(*d.find("000007" + std::string(40, 'x')), "v7");
    EXPECT_EQ(*d.find("109999" + std::string(40, 'x')), "v109999");
    EXPECT_FALSE(d.find("000007").has_value());
    EXPECT_EQ(d.prefix_chars("zzz", 10), 0);
    EXPECT_EQ(d.prefix_chars("000007xxy", 20), 8);
    EXPECT_TRUE(d.key_has_char("x"));
    EXPECT_FALSE(d.key_has_char("z"));
}

TEST(DictIndex, KeysCompareAsUnsignedBytes) {
    // CP932 lead bytes are above 0x7F and must sort after ASCII for the binary search to find both.
    DictIndex d;
    d.load_text("漢\tかん\nb\tbee\na\tay\n\x81\x40\tspace\n~\ttilde\n");
    EXPECT_EQ(d.find("a").value(), "ay");
    EXPECT_EQ(d.find("~").value(), "tilde");
    EXPECT_EQ(d.find("\x81\x40").value(), "space");
    EXPECT_EQ(d.find("漢").value(), "かん");
}

TEST(DictIndex, SortedAndReversedInputOfManyEntries) {
    for (const bool reversed : {false, true}) {
        std::string text;
        const int n = 300000;
        for (int k = 0; k < n; ++k) {
            char key[16];
            std::snprintf(key, sizeof key, "%07d", reversed ? n - 1 - k : k);
            text += key;
            text += '\t';
            text += std::to_string(k);
            text += '\n';
        }
        DictIndex d;
        ASSERT_EQ(d.load_text(std::move(text)), n);
        EXPECT_TRUE(d.find("0000000").has_value());
        EXPECT_TRUE(d.find("0150000").has_value());
        EXPECT_TRUE(d.find("0299999").has_value());
        EXPECT_FALSE(d.find("0300000").has_value());
    }
}

TEST(DictIndex, TooManyEntriesAreRefused) {
    std::string text(static_cast<std::size_t>(kMaxDictionaryEntries) + 1, '\n');
    text += "x";
    DictIndex d;
    EXPECT_EQ(d.load_text(std::move(text)), 0);
    EXPECT_FALSE(d.ready());
    EXPECT_NE(d.error().find("1500000"), std::string::npos);
}

TEST_F(DictFiles, BuildWritesIndexFilesThatLoadBack) {
    const auto p = write("gobi.txt", "る\tる\nた\tた\nない\tない");
    DictIndex built;
    ASSERT_TRUE(built.build(p));
    EXPECT_EQ(fs::file_size(suffixed(p, ".index")), 12u);
    EXPECT_EQ(fs::file_size(suffixed(p, ".text")), fs::file_size(p));
    DictIndex loaded;
    EXPECT_EQ(loaded.load(p), 3);
    EXPECT_EQ(loaded.find("ない").value(), "ない");
    EXPECT_EQ(loaded.find("る").value(), "る");
    // The index files alone are enough once built.
    fs::remove(p);
    DictIndex alone;
    EXPECT_EQ(alone.load(p), 3);
}

TEST_F(DictFiles, DamagedIndexFilesAreRefusedAndRebuilt) {
    const auto p = write("kunyomi.txt", "山\tやま\n川\tかわ\n");
    DictIndex d;
    ASSERT_TRUE(d.build(p));
    const std::string good_index = platform::readFile(suffixed(p, ".index"));

    struct Case { const char* what; std::string index; };
    std::string outside = good_index;
    outside[0] = '\x7F';  // an offset far past the text
    std::string mid_line = good_index;
    mid_line[0] = '\x02';  // an offset inside a line
    std::string unsorted = good_index.substr(4, 4) + good_index.substr(0, 4);
    const Case cases[] = {
        {"size not a multiple of 4", good_index.substr(0, 6)},
        {"offset outside the text", outside},
        {"offset inside a line", mid_line},
        {"keys out of order", unsorted},
        {"empty while the text is not", ""},
        {"an offset twice", good_index.substr(0, 4) + good_index.substr(0, 4)},
        {"the first line missing", good_index.substr(4, 4)},
    };
    for (const auto& c : cases) {
        std::ofstream(suffixed(p, ".index"), std::ios::binary | std::ios::trunc) << c.index;
        DictIndex bad;
        EXPECT_EQ(bad.load(p), 0) << c.what;
        EXPECT_FALSE(bad.error().empty()) << c.what;
        // open_dictionary rebuilds from the text instead.
        DictIndex reopened;
        EXPECT_EQ(open_dictionary(p, reopened, nullptr), 2) << c.what;
        EXPECT_EQ(reopened.find("川").value(), "かわ") << c.what;
        EXPECT_EQ(platform::readFile(suffixed(p, ".index")), good_index) << c.what;
    }
    // Without the text a damaged index cannot be repaired: the load fails.
    std::ofstream(suffixed(p, ".index"), std::ios::binary | std::ios::trunc) << "abc";
    fs::remove(p);
    DictIndex gone;
    EXPECT_EQ(open_dictionary(p, gone, nullptr), 0);
    EXPECT_FALSE(gone.ready());
}

TEST_F(DictFiles, IndexRebuiltWhenTheTextChanges) {
    const auto p = write("gobi.txt", "る\tる\n");
    DictIndex d;
    EXPECT_EQ(open_dictionary(p, d, nullptr), 1);
    // A newer text of the same size.
    write("gobi.txt", "た\tた\n");
    fs::last_write_time(p, fs::last_write_time(suffixed(p, ".index")) + std::chrono::seconds(2));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(open_dictionary(p, d, nullptr), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "1\n");  // a rebuild prints the entry count
    EXPECT_TRUE(d.find("た").has_value());
    // An older text of another size (copied in with its old time).
    write("gobi.txt", "る\tる\nた\tた\nう\tう\n");
    age(p);
    EXPECT_EQ(open_dictionary(p, d, nullptr), 3);
    // Unchanged: loaded from the index files, which stay as they are.
    age(p);
    const auto index_time = fs::last_write_time(suffixed(p, ".index"));
    EXPECT_EQ(open_dictionary(p, d, nullptr), 3);
    EXPECT_EQ(fs::last_write_time(suffixed(p, ".index")), index_time);
}

TEST_F(DictFiles, CorrectionDictionaryRebuiltOnEveryLoad) {
    const auto p = write("tempDictionary.txt", "東京\tとう_きょう\n");
    DictIndex d;
    EXPECT_EQ(open_dictionary(p, d, nullptr), 1);
    // The index now looks newer than a changed text of the same size: it is rebuilt all the same.
    write("tempDictionary.txt", "大阪\tおお_さか\n");
    age(p);
    EXPECT_EQ(open_dictionary(p, d, nullptr), 1);
    EXPECT_TRUE(d.find("大阪").has_value());
    EXPECT_FALSE(d.find("東京").has_value());
}

TEST_F(DictFiles, ReadOnlyFolderIndexesInMemory) {
    if (::geteuid() == 0) GTEST_SKIP() << "root can write into a read-only folder";
    const auto p = write("onyomi.txt", "山\tさん\n");
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    DictIndex d;
    EXPECT_EQ(open_dictionary(p, d, nullptr), 1);
    EXPECT_EQ(d.find("山").value(), "さん");
    EXPECT_FALSE(fs::exists(suffixed(p, ".index")));
}

TEST_F(DictFiles, UnwritableIndexFilesStillIndexInMemory) {
    // A folder in place of the index file cannot be replaced, whoever runs the test.
    const auto p = write("onyomi.txt", "山\tさん\n");
    fs::create_directories(suffixed(p, ".text"));
    DictIndex d;
    EXPECT_EQ(open_dictionary(p, d, nullptr), 1);
    EXPECT_TRUE(d.ready());
    EXPECT_EQ(d.find("山").value(), "さん");
}

TEST_F(DictFiles, CheckReportsBadLinesAndIndexesThemAnyway) {
    const std::string long_key(100, 'k');
    const auto p = write("dictionary.txt", "東京\tとう_きょう\nnotab\n\tnokey\nnovalue\t\n" + long_key +
                                               "\tv\nx\n\n学校\tがっ_こう\r\n");
    std::ostringstream errors;
    EXPECT_EQ(check_dictionary_file(p, &errors), 2);
    EXPECT_EQ(errors.str(), "notab\n\tnokey\nnovalue\t\n" + long_key + "\tv\n");
    DictIndex d;
    EXPECT_EQ(open_dictionary(p, d, nullptr), 8);
    EXPECT_EQ(d.find("学校").value(), "がっ_こう");
    // Over the limit: indexed, but not used.
    EXPECT_FALSE(d.find(long_key).has_value());
    DictIndex long_value;
    long_value.load_text("k\t" + std::string(100, 'v') + "\nk2\t" + std::string(99, 'v') + "\n");
    EXPECT_FALSE(long_value.find("k").has_value());
    EXPECT_FALSE(long_value.has_pair("k", std::string(100, 'v')));
    EXPECT_TRUE(long_value.has_pair("k2", std::string(99, 'v')));
}

TEST_F(DictFiles, LoadDictionariesNeedsTheFiveTextsAndTheMainIndex) {
    const auto dict = write("dictionary.txt", "東京\tとう_きょう\n");
    const auto gobi = write("gobi.txt", "る\tる\n");
    const auto on = write("onyomi.txt", "東\tとう\n");
    const auto kun = write("kunyomi.txt", "東\tひがし\n");
    const auto bun = write("bunmyakuizon.txt", "東\tあずま\n");
    const auto unit = write("unit_table.txt", "％\tぱーせんと\n");
    const auto err = dir_ / "errorFile.txt";
    std::ofstream(err) << "old report\n";

    auto& d = dictionaries();
    d.reset();
    ASSERT_TRUE(load_dictionaries(dict, gobi, on, kun, bun, unit, err)) << d.load_error;
    EXPECT_TRUE(d.dictionaries_loaded);
    EXPECT_EQ(d.dictionary_index.find("東京").value(), "とう_きょう");
    EXPECT_TRUE(d.bunmyakuizon_index.has_pair("東", "あずま"));
    EXPECT_EQ(fs::file_size(err), 0u);  // created anew each run

    // dictionary.txt may be missing while its index files exist.
    fs::remove(dict);
    d.reset();
    EXPECT_TRUE(load_dictionaries(dict, gobi, on, kun, bun, unit, err)) << d.load_error;
    EXPECT_EQ(d.dictionary_index.count(), 1);

    // Missing with its index files, or another text missing: the load fails and says which file.
    fs::remove(suffixed(dict, ".index"));
    d.reset();
    EXPECT_FALSE(load_dictionaries(dict, gobi, on, kun, bun, unit, err));
    EXPECT_NE(d.load_error.find("dictionary.txt"), std::string::npos);

    write("dictionary.txt", "東京\tとう_きょう\n");
    fs::remove(kun);
    d.reset();
    EXPECT_FALSE(load_dictionaries(dict, gobi, on, kun, bun, unit, err));
    EXPECT_NE(d.load_error.find("kunyomi.txt"), std::string::npos);
    EXPECT_EQ(d.gobi_index.count(), 1);  // loaded before it stays loaded
    d.reset();
}

TEST_F(DictFiles, CorrectionLookups) {
    auto& d = dictionaries();
    d.reset();
    std::string value = "stale";
    EXPECT_EQ(lookup_correction_reading("東京", value), 0);
    EXPECT_EQ(value, "");
    const auto p = write("tempDictionary.txt", "東京\tとう_きょう\n");
    EXPECT_EQ(load_correction_dictionary(p), 1);
    EXPECT_EQ(correction_entry_count(), 1);
    EXPECT_EQ(lookup_correction_reading("東京", value), 11);
    EXPECT_EQ(value, "とう_きょう");
    EXPECT_EQ(lookup_correction_reading("大阪", value), 0);
    EXPECT_EQ(value, "");
    EXPECT_TRUE(release_dictionaries());
    d.reset();
}

}  // namespace
}  // namespace yomi

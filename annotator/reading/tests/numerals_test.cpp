/*
 * Tests the numeral reading rules: which characters and readings count as numerals, readings of
 * numerals in positional and digit notation with their values, readings of days and dates,
 * readings of numerals before counters, readings that change with the text around a word, length
 * limits, and words that begin with a digit. A reading uses "_" to split it into one segment per
 * character, and a 〇 digit gets an empty segment. For example, "二〇一九" reads "にせん__じゅう_きゅう", whose
 * four segments are にせん, empty, じゅう and きゅう. Most counter tests use a dictionary built once from a
 * table in the source tree. The last test uses a generated dictionary and is skipped when that
 * file is absent.
 */
#include "annotator/reading/numerals.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "annotator/reading/word_matcher.h"
#include "platform/encoding.h"
#include "platform/files.h"

namespace yomi {
namespace {

// The hand-written counter table (UTF-8 rows) as a CP932 dictionary, with a few ordinary words.
const DictIndex& counters() {
    // A function-local static, so the file is read and indexed on the first call only and the same
    // index serves every test; blank lines and lines starting with '#' are left out.
    static const DictIndex index = [] {
        std::string text;
        const auto path = std::filesystem::path(NDM_SOURCE_DIR) / "data/reading/numerals/counters.tsv";
        for (const auto& line : platform::readLines(path)) {
            if (line.empty() || line[0] == '#') continue;
            text += platform::utf8ToCp932(line) + "\n";
        }
        // Hand-added words: 次元 is a plain word for the digit-prefix test, and 十分 and 万人 are
        // dictionary words whose text could also be read as a numeral and a counter.
        text += "次元\tじ_げん\n";
        text += "十分\tじゅう_ぶん\n";
        text += "万人\tばん_にん\n";  // words of their own where a counter row would stand
        text += "一に\tいつ_に\n";
        // The reading ごのへ_ has two segments for two characters, the second one empty.
        text += "五戸\tごのへ_\n";  // places: the reading leaves 戸 without a segment of its own
        text += "八戸\tはちのへ_\n";
        DictIndex d;
        d.load_text(text);
        return d;
    }();
    return index;
}

TEST(Numerals, KanjiNumeralCharacters) {
    // Only the start of the string is checked, so "兆円" passes because it begins with 兆, while the
    // empty string, a full-width digit and 々 do not.
    for (const char* c : {"〇", "一", "九", "十", "百", "千", "万", "億", "兆", "兆円"}) EXPECT_TRUE(is_kanji_numeral(c)) << c;
    for (const char* c : {"本", "１", "1", "", "々"}) EXPECT_FALSE(is_kanji_numeral(c)) << c;

    struct Case {
        std::string character, reading;
        bool expected;
    };
    // Each case pairs one character with a reading and the expected answer; full-width digits are
    // accepted like kanji digits, while an empty or doubled reading fails.
    const Case cases[] = {
        {"十", "つ", true},      {"十", "とお", false},  {"一", "とお", true},     {"１", "いち", true},
        {"９", "ここの", true},  {"八", "はっぴゃく", true}, {"八", "はっ", true},   {"本", "ほん", false},
        {"二", "", false},       {"二", "にに", false},   {"〇", "れい", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_numeral_reading(c.character, c.reading), c.expected) << c.character << c.reading;
}

TEST(Numerals, PositionalNotation) {
    struct Case {
        std::string numeral, reading;
        int value;
    };
    // Each reading has one segment per character, and 十〇 gives its 〇 an empty segment, "じゅう_".
    const Case cases[] = {
        {"六百", "ろっ_ぴゃく", 100},  {"八百", "はっ_ぴゃく", 100}, {"三百", "さん_びゃく", 100},
        {"三千", "さん_ぜん", 1000},   {"八千", "はっ_せん", 1000},  {"一千", "いっ_せん", 1000},
        {"二十三", "に_じゅう_さん", 23}, {"十二", "じゅう_に", 12},  {"十", "じゅう", 10},
        {"一万", "いち_まん", 10000},  {"十〇", "じゅう_", 10},
    };
    for (const auto& c : cases) {
        std::string reading;
        // Starting at -1 shows that the function wrote the value.
        int value = -1;
        kanji_numeral_reading(c.numeral, reading, value);
        EXPECT_EQ(reading, c.reading) << c.numeral;
        EXPECT_EQ(value, c.value) << c.numeral;
    }
}

TEST(Numerals, DigitNotationAndFollowingText) {
    struct Case {
        std::string numeral, following;
        bool ok;
        std::string reading;
        int value;
    };
    // The following text picks the reading: 九 reads く before 時, 四 reads よ before 年, ねん, 時 or 次 and
    // し before 月, and with nothing after them they read きゅう and よん. More than five digits, a
    // leading 〇, or an empty numeral makes the rule fail.
    const Case cases[] = {
        {"〇", "", true, "ぜろ", 0},
        {"二〇一九", "", true, "にせん__じゅう_きゅう", 2019},  // an inner 〇 silences its place
        {"二〇一九", "年", true, "にせん__じゅう_きゅう", 2019},
        {"九", "", true, "きゅう", 9},
        {"九", "時", true, "く", 9},
        {"一九", "日", true, "じゅう_く", 19},
        {"四", "年", true, "よ", 4},
        {"四", "ねん", true, "よ", 4},
        {"四", "時", true, "よ", 4},
        {"四", "次", true, "よ", 4},
        {"四", "月", true, "し", 4},
        {"一四", "月", true, "じゅう_よん", 14},
        {"四", "", true, "よん", 4},
        {"三〇〇", "", true, "さんびゃく__", 300},
        {"六〇〇", "", true, "ろっぴゃく__", 600},
        {"八〇〇〇", "", true, "はっせん___", 8000},
        {"一〇〇", "", true, "ひゃく__", 100},
        {"一〇〇〇〇", "", true, "いちまん____", 10000},
        {"七七", "", true, "ななじゅう_なな", 77},
        {"二十", "", true, "に_じゅう", 20},  // with a unit kanji: positional notation
        {"十四", "年", true, "じゅう_よ", 14},
        {"十四", "", true, "じゅう_よん", 14},
        {"二十九", "日", true, "に_じゅう_く", 29},
        {"二十九", "本", true, "に_じゅう_きゅう", 29},
        {"一二三四五六", "", false, "", 0},   // more than five digits
        {"〇一", "", false, "", 0},
        {"", "", false, "", 0},
    };
    for (const auto& c : cases) {
        // Preset to "old" and compared only on success, since nothing is checked about the reading
        // when the rule fails.
        std::string reading = "old";
        int value = -1;
        EXPECT_EQ(numeral_reading(c.numeral, reading, value, c.following), c.ok) << c.numeral << c.following;
        if (c.ok) {
            EXPECT_EQ(reading, c.reading) << c.numeral << c.following;
            EXPECT_EQ(value, c.value) << c.numeral << c.following;
        }
    }
}

TEST(Numerals, Days) {
    struct Case {
        std::string numeral;
        int month_flag;
        bool ok;
        std::string reading;
    };
    // The reading includes a segment for the 日 that follows, so 四 gives "よっ_か" over 四日. A
    // month_flag of 1 turns 一 into ついたち, while 百, a non-numeral and 〇〇 fail and leave the reading
    // empty.
    const Case cases[] = {
        {"一", 1, true, "つい_たち"},        {"一", 0, true, "いち_にち"},        {"二", 0, true, "ふつ_か"},
        {"三", 0, true, "みっ_か"},          {"四", 0, true, "よっ_か"},          {"五", 0, true, "いつ_か"},
        {"六", 0, true, "むい_か"},          {"七", 0, true, "なの_か"},
        {"八", 0, true, "よう_か"},          {"九", 0, true, "ここの_か"},        {"十", 0, true, "とお_か"},
        {"〇", 0, true, "ぜろ_にち"},        {"一〇", 0, true, "と_お_か"},       {"二十", 0, true, "は_つ_か"},
        {"二〇", 1, true, "は_つ_か"},       {"一四", 0, true, "じゅう_よっ_か"}, {"二四", 0, true, "にじゅう_よっ_か"},
        {"十四", 0, true, "じゅう_よっ_か"}, {"二十四", 0, true, "に_じゅう_よっ_か"},
        {"三十四", 0, true, "さん_じゅう_よん_にち"}, {"十九", 0, true, "じゅう_く_にち"},
        {"一九", 0, true, "じゅう_く_にち"}, {"三十一", 1, true, "さん_じゅう_いち_にち"},
        {"百", 0, false, ""},                {"本", 0, false, ""},                {"〇〇", 0, false, ""},
    };
    for (const auto& c : cases) {
        std::string reading;
        EXPECT_EQ(day_reading(c.numeral, reading, c.month_flag), c.ok) << c.numeral;
        EXPECT_EQ(reading, c.reading) << c.numeral;
    }
}

TEST(Numerals, Dates) {
    struct Case {
        std::string word;
        bool ok;
        std::string reading;
    };
    // The year, month and day parts are joined by blanks, each part keeping its segments. Each
    // unit may appear once, in the order 年, 月, 日, with 日 at the end, and a numeral above twelve
    // before 月 is read as a count with つき.
    const Case cases[] = {
        {"二〇一九年三月一日", true, "にせん__じゅう_きゅう_ねん さん_がつ つい_たち"},
        {"三月一日", true, "さん_がつ つい_たち"},
        {"一日", true, "いち_にち"},
        {"二十日", true, "は_つ_か"},
        {"十四日", true, "じゅう_よっ_か"},
        {"四年", true, "よ_ねん"},
        {"十四年", true, "じゅう_よ_ねん"},
        {"七月", true, "しち_がつ"},
        {"四月", true, "し_がつ"},
        {"九月", true, "く_がつ"},
        {"十二月", true, "じゅう_に_がつ"},
        {"一〇月", true, "じゅう__がつ"},
        {"十三月", true, "じゅう_さん_つき"},  // thirteen months: a count, not a month
        {"二十月", true, "に_じっ_つき"},
        {"二〇月", true, "にじっ__つき"},
        {"４月１日", true, "し_がつ つい_たち"},  // full-width digits read as kanji digits
        {"１日", true, "いち_にち"},
        {"８日", true, "よう_か"},
        {"２０２４年", true, "にせん__にじゅう_よ_ねん"},
        {"月年", false, ""},
        {"年", false, ""},
        {"三月二年", false, ""},      // 年 after 月
        {"三月四月", false, ""},      // two 月
        {"三年月", false, ""},        // a unit right after a unit
        {"三日四", false, ""},        // 日 must end the word
        {"三", false, ""},            // no unit
        {"三本", false, ""},
        {"一二三四五六年", false, ""},  // a part without a reading is no date
    };
    for (const auto& c : cases) {
        std::string reading;
        EXPECT_EQ(date_reading(c.word, reading), c.ok) << c.word;
        EXPECT_EQ(reading, c.reading) << c.word;
    }
}

TEST(Numerals, Counters) {
    struct Case {
        std::string text, reading;  // an empty reading: the rule fails
    };
    // An empty expected reading means the rule fails; the return value is the byte length of the
    // reading, so 0 on failure.
    const Case cases[] = {
        {"一本", "いっ_ぽん"},
        {"三本", "さん_ぼん"},
        {"六本", "ろっ_ぽん"},
        {"十本", "じゅっ_ぽん"},
        {"三十本", "さん_じゅっ_ぽん"},
        {"二十三本", "に_じゅう_さん_ぼん"},
        {"三百本", "さん_びゃっ_ぽん"},  // the numeral's voicing stays
        {"六百匹", "ろっ_ぴゃっ_ぴき"},
        {"三千本", "さん_ぜん_ぼん"},
        {"八千本", "はっ_せん_ぼん"},
        {"四時", "よ_じ"},
        {"十九時", "じゅう_く_じ"},
        {"十四人", "じゅう_よ_にん"},
        {"二人", "ふた_り"},
        {"十一人", "じゅう_いち_にん"},     // not ひと_り after another numeral
        {"二十一人", "に_じゅう_いち_にん"},
        {"三か月", "さん_か_げつ"},
        {"二十日", "は_つ_か"},
        {"二〇日", "は_つ_か"},
        {"一〇日", "と_お_か"},
        {"二十一日", "に_じゅう_いち_にち"},
        {"十四日", "じゅう_よっ_か"},
        {"一〇本", "じゅっ__ぽん"},
        {"二〇本", "にじゅっ__ぽん"},
        {"二〇〇本", "にひゃっ___ぽん"},
        {"三〇〇本", "さんびゃっ___ぽん"},
        {"二〇〇〇本", "にせん____ぼん"},
        {"三〇〇〇〇本", "さんまん_____ぼん"},
        {"二〇月", "にじっ__つき"},
        {"二十月", "に_じっ_つき"},
        {"二十三", "に_じゅう_さん"},
        {"十分", "じゅう_ぶん"},  // an ordinary word of the dictionary
        {"三十分", "さん_じゅっ_ぷん"},  // but minutes after a longer numeral
        {"三〇分", "さんじゅっ__ぷん"},
        {"二十五分", "に_じゅう_ご_ふん"},
        // A word of the dictionary that is not a counter row: the counter reads as after 五.
        {"百万人", "ひゃく_まん_にん"},
        {"千四百万人", "せん_よん_ひゃく_まん_にん"},
        {"万人", "ばん_にん"},  // alone it is the word
        {"万一に", ""},        // に is no counter
        {"一億人", "いち_おく_にん"},  // no row 億人
        // A row that gives the counter no reading of its own is a word, not a counter row: the
        // numeral takes the counter as after a plain numeral, and alone the word is left to the
        // dictionary.
        {"九百万戸", "きゅう_ひゃく_まん_こ"},
        {"二十八戸", "に_じゅう_はち_こ"},
        {"八戸", ""},
        {"十戸", "じゅっ_こ"},
        {"二十八基", "に_じゅう_はっ_き"},
        {"三千店", "さん_ぜん_てん"},
        {"次元", ""},             // no numeral
        {"〇本", ""},
        {"三月です", ""},
        {"二十日です", ""},
        {"三冊目", ""},
        {"一二三四五六", ""},
        {"一二三四五六本", ""},
    };
    for (const auto& c : cases) {
        // Preset to "old" so that a failing rule is seen to clear the reading;
        // numeral_word_reading must succeed exactly when the counter rule does.
        std::string reading = "old";
        const int n = numeral_counter_reading(c.text, reading, counters());
        EXPECT_EQ(reading, c.reading) << c.text;
        EXPECT_EQ(n, static_cast<int>(c.reading.size())) << c.text;
        std::string word_reading;
        EXPECT_EQ(numeral_word_reading(c.text, word_reading, counters()), !c.reading.empty()) << c.text;
    }
    // Full-width digits before a counter read like kanji digits; digits alone are left alone.
    const Case digits[] = {
        {"３本", "さん_ぼん"},     {"１本", "いっ_ぽん"},     {"６本", "ろっ_ぽん"},
        {"１０本", "じゅっ__ぽん"}, {"３人", "さん_にん"},     {"１人", "ひと_り"},
        {"２人", "ふた_り"},       {"１分", "いっ_ぷん"},     {"２０日", "は_つ_か"},
        {"１４日", "じゅう_よっ_か"}, {"３５人", "さんじゅう_ご_にん"}, {"１２", ""},
        {"３", ""},
    };
    for (const auto& c : digits) {
        std::string reading;
        EXPECT_EQ(numeral_word_reading(c.text, reading, counters()), !c.reading.empty()) << c.text;
        EXPECT_EQ(reading, c.reading) << c.text;
    }
}

TEST(Numerals, WholeWordsThatBeginWithANumeral) {
    struct Case {
        std::string text, reading;
    };
    // A whole-word reading can sit in the first segment, with empty segments for the rest: 二十歳
    // gives はたち plus two empty segments, one per remaining character.
    const Case cases[] = {
        {"二十歳", "はたち__"},
        {"七五三", "しち_ご_さん"},
        {"二十一歳", "に_じゅう_いっ_さい"},  // a number of years is counted
        {"２０歳", "にじゅっ__さい"},
    };
    for (const auto& c : cases) {
        std::string reading;
        EXPECT_TRUE(numeral_word_reading(c.text, reading, counters())) << c.text;
        EXPECT_EQ(reading, c.reading) << c.text;
    }
}

TEST(Numerals, OrdinaryWordsReadAsACountByTheTextAfterThem) {
    struct Case {
        std::string text, reading, expected, before = "";
    };
    // The function returns true only when it changes the reading. A time before the word, or おき,
    // かかる or 後 after it, turns じゅう_ぶん into じゅっ_ぷん, and a reading without "_" is left as it is.
    const Case cases[] = {
        {"十分に", "じゅう_ぶん", "じゅっ_ぷん", "三時"},  // a time before it
        {"十分に", "じゅう_ぶん", "じゅう_ぶん", "時間が"},
        {"十分おきに", "じゅう_ぶん", "じゅっ_ぷん"},
        {"十分かかる", "じゅう_ぶん", "じゅっ_ぷん"},
        {"十分後に", "じゅう_ぶん_ご", "じゅっ_ぷん_ご"},  // the word may hold the text after it
        {"十分に", "じゅう_ぶん", "じゅう_ぶん"},
        {"十分な", "じゅう_ぶん", "じゅう_ぶん"},
        {"十分", "じゅう_ぶん", "じゅう_ぶん"},
        {"三十分かかる", "さん_じゅっ_ぷん", "さん_じゅっ_ぷん"},
        {"十分おき", "じゅうぶん", "じゅうぶん"},  // another segmentation is not touched
    };
    for (const auto& c : cases) {
        std::string reading = c.reading;
        EXPECT_EQ(take_counted_reading(c.before, c.text, reading), c.reading != c.expected) << c.text;
        EXPECT_EQ(reading, c.expected) << c.text;
    }
}

TEST(Numerals, OverlongReadingsFailTheRule) {
    std::string numeral;
    // Forty 十 characters: every rule must refuse them, and the counter rule must leave the reading
    // empty.
    for (int i = 0; i < 40; ++i) numeral += "十";
    std::string reading;
    int value = 0;
    EXPECT_FALSE(numeral_reading(numeral, reading, value, ""));
    EXPECT_EQ(numeral_counter_reading(numeral, reading, counters()), 0);
    EXPECT_TRUE(reading.empty());
    EXPECT_FALSE(date_reading(numeral + "年", reading));
    EXPECT_FALSE(day_reading(numeral, reading, 0));
}

TEST(Numerals, DigitPrefixedWords) {
    const DictIndex none;
    int context = -1, tail = -1;
    std::string reading;
    // The five empty indexes are the other dictionaries the call takes. The full-width digit comes
    // back as an ASCII "3" in front of the word's reading, and context and tail are set to 0.
    ASSERT_TRUE(digit_prefixed_word_reading("３次元", reading, counters(), none, none, none, none, none, context, tail));
    EXPECT_EQ(reading, "3じ_げん");
    EXPECT_EQ(context, 0);
    EXPECT_EQ(tail, 0);
    ASSERT_TRUE(digit_prefixed_word_reading("次元", reading, counters(), none, none, none, none, none, context, tail));
    EXPECT_EQ(reading, "じ_げん");
    // A digit with no word after it fails and clears the reading.
    EXPECT_FALSE(digit_prefixed_word_reading("３", reading, counters(), none, none, none, none, none, context, tail));
    EXPECT_TRUE(reading.empty());

    // Returns the byte position of the first "_", or -1 when there is none.
    EXPECT_EQ(first_underscore_index("ab_c_"), 2);
    EXPECT_EQ(first_underscore_index("abc"), -1);
}

// On the dictionaries generated at set-up (skipped where they have not been generated).
TEST(Numerals, GeneratedDictionary) {
    const auto path = std::filesystem::path(NDM_PLUGIN_DIR) / "dictionary.txt";
    // The dictionary is produced at set-up time in the plugin directory; without it the test is
    // skipped rather than failed.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no generated dictionary at " << path;
    DictIndex dictionary;
    // load returns the number of entries, so 0 means the file gave no entries, and error()
    // explains why.
    ASSERT_GT(dictionary.load(path), 0) << dictionary.error();
    struct Case {
        std::string text, reading;
    };
    const Case cases[] = {
        {"一本", "いっ_ぽん"},          {"三本", "さん_ぼん"},  {"二十日", "は_つ_か"},
        {"六百", "ろっ_ぴゃく"},        {"十分", "じゅう_ぶん"}, {"三十分", "さん_じゅっ_ぷん"},
        {"二十一人", "に_じゅう_いち_にん"}, {"三階", "さん_がい"},
    };
    for (const auto& c : cases) {
        std::string reading;
        EXPECT_TRUE(numeral_word_reading(c.text, reading, dictionary)) << c.text;
        EXPECT_EQ(reading, c.reading) << c.text;
    }
}

}  // namespace
}  // namespace yomi

/*
 * Checks the Shift_JIS character helpers against tables of inputs with expected answers. The
 * tables cover class numbers for one character, ASCII and half-width kinds, word predicates, blank
 * records, counting and searching by whole characters, widening half-width kana, byte replacement,
 * the cost of matching a reading character to a text character, and splitting a word and its
 * segmented reading into one record per character. Each table row is checked on its own with its
 * input streamed into the failure message, so one wrong answer names its input and the other rows
 * still run. render turns a record array into one string, so a whole split is compared in one
 * expectation.
 */
#include "annotator/reading/char_classes.h"

#include <gtest/gtest.h>

namespace yomi {
namespace {

// sjis_char_class gives a class number for the character at the start of text. The empty string
// and single one-byte characters give 0, and pairs of two-byte codes one trail byte apart flip
// between 1 and 0. That pins the exact edges of the kanji ranges, so a range change shows up here.
TEST(CharClasses, SjisCharClass) {
    struct Case {
        std::string text;
        int expected;
    };
    const Case cases[] = {
        {"", 0},
        {"a", 0},
        {std::string("a") + "あ", 0},  // two bytes are looked at, and 0x61 leads no class
        {"\xB1", 0},                  // half-width katakana
        {"漢", 1},
        {"\x88\x9F", 1},  // first kanji of level 1
        {"\x88\x9E", 0},
        {"〇", 1},
        {"々", 1},
        {"ゝ", 1},
        {"〆", 1},
        {"あ", 2},
        {"ん", 2},
        {"ア", 3},
        {"ヶ", 3},
        {"ヽ", 4},
        {"〃", 4},
        {"\x87\x90", 4},  // ≒ of the NEC row
        {"α", 4},
        {"─", 4},
        {"\x81\xAD", 0},
        {"　", 5},
        {"０", 6},
        {"Ｚ", 6},
        {"ｚ", 6},
        {"\x87\x40", 7},  // ①
        {"\xEE\xEF", 7},
        {"\xFA\x40", 7},
        {"\xFA\x5C", 1},
        {"\xEA\xA4", 1},
        {"\xEA\xA5", 0},
        {"\xFC\x4B", 1},
        {"\xFC\x4C", 0},
        {"ー", 8},
    };
    // The text is streamed after the check so a failing row prints the character it was given.
    for (const auto& c : cases) EXPECT_EQ(sjis_char_class(c.text), c.expected) << c.text;
}

// Three classifiers run over the same inputs. char_class_with_ascii gives 9 to ASCII punctuation
// and to one-byte kana but 0 to a blank. alnum_char_kind answers only for a character standing
// alone or followed by a blank ("A " gives 2, "AB" gives 0). halfwidth_kana_class is nonzero both
// for one-byte kana and for two-byte kana and kanji, which give 2.
TEST(CharClasses, AsciiAlnumAndHalfWidthKinds) {
    struct Case {
        std::string text;
        int with_ascii, alnum, halfwidth;
    };
    const Case cases[] = {
        {"", 0, 0, 0},
        {" ", 0, 0, 0},
        {"A", 6, 2, 0},
        {"7", 6, 1, 0},
        {"-", 9, 0, 0},
        {")", 9, 1, 0},
        {"A ", 6, 2, 0},
        {"AB", 6, 0, 0},
        {"\xB1", 9, 0, 1},  // ｱ
        {"\xA1", 9, 0, 3},  // ｡
        {"\xDE", 9, 0, 3},  // ﾞ
        {"\xDD", 9, 0, 1},  // ﾝ
        {"あ", 2, 0, 2},
        {"漢", 1, 0, 2},
        {"カ", 3, 0, 2},
        {"１", 6, 1, 0},
        {"１ ", 6, 1, 0},
        {"１２", 6, 0, 0},
        {"ａ", 6, 2, 0},
        {"」", 4, 1, 0},
        {"「", 4, 0, 0},
    };
    // Each row is checked by all three functions, so one row fixes all three answers for one
    // input.
    for (const auto& c : cases) {
        EXPECT_EQ(char_class_with_ascii(c.text), c.with_ascii) << c.text;
        EXPECT_EQ(alnum_char_kind(c.text), c.alnum) << c.text;
        EXPECT_EQ(halfwidth_kana_class(c.text), c.halfwidth) << c.text;
    }
}

// is_all_kanji is false on the empty string while is_all_katakana is true on it, so the two differ
// on empty input. The prolonged mark ー passes is_katakana_or_prolonged but spoils is_all_katakana.
TEST(CharClasses, Predicates) {
    EXPECT_TRUE(is_all_kanji("漢字"));
    EXPECT_FALSE(is_all_kanji(""));
    EXPECT_FALSE(is_all_kanji("漢字か"));
    EXPECT_FALSE(is_all_kanji(std::string("漢") + "a"));

    EXPECT_TRUE(is_all_katakana(""));
    EXPECT_TRUE(is_all_katakana("カタカナ"));
    EXPECT_FALSE(is_all_katakana("カナー"));
    EXPECT_FALSE(is_all_katakana(std::string("カ") + "a"));

    EXPECT_TRUE(is_katakana_or_prolonged("ー"));
    EXPECT_TRUE(is_katakana_or_prolonged("ア"));
    EXPECT_FALSE(is_katakana_or_prolonged(" ア"));
    EXPECT_FALSE(is_katakana_or_prolonged("あ"));

    // Small hiragana pass; ゎ, full-size つ, small katakana ッ ャ and the empty string do not.
    for (const char* small : {"っ", "ぁ", "ぉ", "ゃ", "ょ"}) EXPECT_TRUE(is_small_kana(small)) << small;
    for (const char* other : {"ゎ", "つ", "ッ", "ャ", ""}) EXPECT_FALSE(is_small_kana(other)) << other;

    // The prefix and suffix checks look at the start of a word. 話す and むけに pass, while 向 alone and
    // むか do not, so a suffix such as 向け is only recognised once its second character is there.
    EXPECT_TRUE(is_prefix_kanji_start("第一"));
    EXPECT_TRUE(is_prefix_kanji_start("図"));
    EXPECT_FALSE(is_prefix_kanji_start("化"));
    EXPECT_TRUE(is_suffix_kanji_start("化"));
    EXPECT_TRUE(is_suffix_kanji_start("話す"));
    EXPECT_TRUE(is_suffix_kanji_start("向け"));
    EXPECT_TRUE(is_suffix_kanji_start("むけに"));
    EXPECT_FALSE(is_suffix_kanji_start("向"));
    EXPECT_FALSE(is_suffix_kanji_start("むか"));
    EXPECT_FALSE(is_suffix_kanji_start(""));

    // prefix_equals compares the first n bytes. It is false when n is zero or exceeds either
    // string, so a zero-length prefix never counts as equal.
    EXPECT_TRUE(starts_with("漢字", "漢"));
    EXPECT_FALSE(starts_with("漢", "漢字"));
    EXPECT_TRUE(prefix_equals("abc", "abd", 2));
    EXPECT_FALSE(prefix_equals("abc", "abd", 3));
    EXPECT_FALSE(prefix_equals("abc", "abc", 0));
    EXPECT_FALSE(prefix_equals("ab", "abc", 3));
    EXPECT_FALSE(prefix_equals(std::string_view(), "a", 1));

    // A single byte with no second byte is not a full-width digit.
    EXPECT_TRUE(is_fullwidth_digit("９"));
    EXPECT_FALSE(is_fullwidth_digit("Ａ"));
    EXPECT_FALSE(is_fullwidth_digit("\x82"));
}

// A record counts as blank when it is a boundary, a space, or has no reading. An index one past
// the end (4 of 4 records) gives false instead of failing.
TEST(CharClasses, BlankRecords) {
    YomiArray records(4);
    records[0] = boundary_record();
    records[1].surface = " ";
    records[1].reading = " ";
    records[2].surface = "漢";
    records[2].reading = "かん";
    records[3].surface = "字";
    EXPECT_TRUE(is_blank_record(records, 0));
    EXPECT_TRUE(is_blank_record(records, 1));
    EXPECT_FALSE(is_blank_record(records, 2));
    EXPECT_TRUE(is_blank_record(records, 3));  // no reading
    EXPECT_FALSE(is_blank_record(records, 4));
}

// leading_kanji_count counts the repeat mark 々 as a kanji, matching its class 1 in the first
// table.
TEST(CharClasses, CountingAndSearchingWalkWholeCharacters) {
    EXPECT_EQ(leading_kanji_count("漢字かな"), 2);
    EXPECT_EQ(leading_kanji_count("人々"), 2);
    EXPECT_EQ(leading_kanji_count("かな漢字"), 0);
    EXPECT_EQ(leading_kanji_count(""), 0);

    // find_fullwidth_digit takes a byte offset to start from and returns the digit's byte offset
    // or -1. 1 * 2 starts at the second two-byte character, and a start past the end gives -1.
    EXPECT_EQ(find_fullwidth_digit("abc", 0), -1);
    EXPECT_EQ(find_fullwidth_digit("あ１", 0), 2);
    EXPECT_EQ(find_fullwidth_digit("１あ１", 1 * 2), 4);
    EXPECT_EQ(find_fullwidth_digit("１", 5), -1);
    // モ is 0x83 0x82 and O is 0x4F: the bytes 0x82 0x4F across the two characters are no ０.
    EXPECT_EQ(find_fullwidth_digit("モO", 0), -1);
}

// widen_halfwidth_kana rewrites the string in place and steps by whole characters. That is why the
// trail bytes of a two-byte character are never taken for one-byte kana.
TEST(CharClasses, WidenHalfwidthKana) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"\xB6\xDE\xB7", "カ゛キ"},             // ｶﾞｷ: the sound mark stands alone
        {"a\xB1あ", "aアあ"},                   // ｱ between ASCII and hiragana
        {"\xA4\xB0", "、ー"},                   // ､ｰ
        {"漢字", "漢字"},                       // trail bytes 0xBF and 0x9A are not half-width kana
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string t = c.in;
        widen_halfwidth_kana(t);
        EXPECT_EQ(t, c.out);
    }
}

// replace_bytes clamps both the offset and the length to the string, so offset 9 appends and
// length 9 cuts to the end.
TEST(CharClasses, ReplaceBytes) {
    EXPECT_EQ(replace_bytes("abcdef", 2, 2, "XYZ"), "abXYZef");
    EXPECT_EQ(replace_bytes("abc", 3, 0, "d"), "abcd");
    EXPECT_EQ(replace_bytes("abc", 9, 9, "d"), "abcd");
    EXPECT_EQ(replace_bytes("abc", 1, 9, ""), "a");
}

// kana_text_char_cost gives 0 for a match or an accepted equivalence. Those are わ read for は, え
// for へ and お for を (one direction only), ー for う or い, hiragana for the same katakana, and ASCII
// for its full-width form. It gives 1 when the text is a kanji or a symbol the reading may stand
// for, and 2 otherwise. A katakana reading against a kanji also costs 2.
TEST(CharClasses, KanaTextCharCost) {
    struct Case {
        std::string r;
        int rc;
        std::string t;
        int tc, expected;
    };
    const Case cases[] = {
        {"あ", 2, "あ", 2, 0},
        {"わ", 2, "は", 2, 0},
        {"え", 2, "へ", 2, 0},
        {"お", 2, "を", 2, 0},
        {"は", 2, "わ", 2, 2},
        {"ー", 8, "う", 2, 0},
        {"ー", 8, "い", 2, 0},
        {"ー", 8, "あ", 2, 2},
        {"あ", 2, "漢", 1, 1},
        {"ー", 8, "漢", 1, 1},
        {"1", 0, "漢", 1, 1},
        {"ア", 3, "漢", 1, 2},
        {"あ", 2, "ア", 3, 0},
        {"む", 2, "ム", 3, 0},
        {"ん", 2, "ン", 3, 0},
        {"か", 2, "ア", 3, 2},
        {"ー", 8, "ウ", 3, 0},
        {"A", 0, "Ａ", 6, 0},
        {"0", 0, "０", 6, 0},
        {"a", 0, "ａ", 6, 0},
        {"a", 0, "Ａ", 6, 2},
        {"B", 0, "Ａ", 6, 2},  // no equivalence between a letter and its neighbour
        {"え", 2, "Ａ", 6, 2},
        {" ", 0, "　", 5, 0},
        {"、", 4, ",", 0, 1},
        {"x", 0, "x", 0, 0},
        {"1", 0, "\x87\x40", 7, 1},
        {"-", 0, "＋", 4, 1},
        {"ー", 8, "ー", 8, 0},
        {"あ", 2, "ー", 8, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kana_text_char_cost(c.r, c.rc, c.t, c.tc), c.expected) << c.r << " / " << c.t;
    }
}

// Records as "surface:reading" joined by "|", a boundary as "#".
std::string render(const YomiArray& records) {
    std::string out;
    for (const auto& r : records) {
        if (!out.empty()) out += '|';
        // A boundary whose reading is anything but one blank shows as #?, so a test notices a
        // boundary that carries something else.
        out += r.is_boundary() ? std::string(r.reading == " " ? "#" : "#?") : r.surface + ":" + r.reading;
    }
    return out;
}

// split_word_reading makes one record per character and hands each the part of the reading up to
// the next _. A blank in the reading becomes a boundary record. A reading with no separators goes
// whole to the first character, with empty readings after it. The return value is the number of
// records written.
TEST(SplitWordReading, Cases) {
    struct Case {
        std::string word, reading, expected;
    };
    const Case cases[] = {
        {"", " ", "#"},
        {"", "x", ""},
        {"", "", ""},
        {"東京", "とう_きょう", "東:とう|京:きょう"},
        {"東京", "とう きょう", "東:とう|#|京:きょう"},
        {"日本語", "に_ほん_ご", "日:に|本:ほん|語:ご"},
        {"大人", "おとな_", "大:おとな|人:"},           // read together with its neighbour
        {"今日", "きょう", "今:きょう|日:"},
        {"送る", "おく_る", "送:おく|る:る"},
        {"漢", "かんじ_です", "漢:かんじです"},        // the rest goes to the last record
        {"きょう", "きょう", "き:き|ょ:ょ|う:う"},
        {"アメリカ人", "アメリカ_じん", "ア:ア|メ:メ|リ:リ|カ:カ|人:じん"},
        // A "_" after a character that is no kanji closes its reading; the kanji after it keeps its own.
        {"省エネ性能", "しょう_エネ_せい_のう", "省:しょう|エ:エ|ネ:ネ|性:せい|能:のう"},
        {"十ヵ月間", "じゅっ_か_げつ_かん", "十:じゅっ|ヵ:か|月:げつ|間:かん"},
        {"３梨の", "みつ_なし_の", "３:３|梨:なし|の:の"},
        // The silent kanji of a word read as a whole comes before the blank after the word.
        {"甲斐甲斐", "かい_ かい_", "甲:かい|斐:|#|甲:かい|斐:"},
        {"２本", "にほん", "２:２|本:ほん"},           // ２ takes its one kana に
        {"３本", "さんぼん", "３:３|本:ぼん"},         // ３ takes two kana
        {"３本", "さ_ぼん", "３:３|本:ん"},            // two kana, never half a character
        // Digits that the numeral rules read keep their own segments.
        {"３人", "さん_にん", "３:さん|人:にん"},
        {"１０本", "じゅっ__ぽん", "１:じゅっ|０:|本:ぽん"},
        {"１４日", "じゅう_よっ_か", "１:じゅう|４:よっ|日:か"},
        {"２０日", "は_つ_か", "２:は|０:つ|日:か"},
        {"４月１日", "し_がつ つい_たち", "４:し|月:がつ|#|１:つい|日:たち"},
        {"４年で", "よんねん_で", "４:４|年:ねん|で:で"},  // no digit's segment: as before
        {"Ａ", "えー", "Ａ:Ａ"},                       // a full-width letter reads as itself
        {"2次", "2じ", "2:2|次:じ"},
        {"\x85\x40", "x", "\x85\x40:x"},               // an unclassified two-byte character is one record
    };
    // The last two arguments are 1 and 0 throughout this table; the next test shows what they set.
    for (const auto& c : cases) {
        YomiArray records;
        const int n = split_word_reading(c.word, c.reading, records, 1, 0);
        EXPECT_EQ(n, static_cast<int>(records.size()));
        EXPECT_EQ(render(records), c.expected) << c.word << " / " << c.reading;
    }
}

TEST(SplitWordReading, SourceTailAndReplacedContents) {
    YomiArray records(7);  // old contents are replaced
    // Records already in the array are dropped. The last argument marks that many trailing records
    // as tail (2 of 5 here), and a fourth argument of 1 gives reading_source 0.
    ASSERT_EQ(split_word_reading("書きました", "か_きました", records, 1, 2), 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(records[static_cast<std::size_t>(k)].is_tail, k >= 3 ? 1 : 0) << k;
        EXPECT_EQ(records[static_cast<std::size_t>(k)].reading_source, 0);
    }
    ASSERT_EQ(split_word_reading("東 京", "とう きょう", records, 0, 0), 4);
    // A blank in the word becomes a record reading a blank, apart from the boundary made by the
    // blank in the reading. A fourth argument of 0 gives reading_source 1.
    EXPECT_EQ(render(records), "東:とう| : |#|京:きょう");
    for (const auto& r : records) EXPECT_EQ(r.reading_source, 1);
}

// Every suffix in the list must have at least one non-empty reading made only of hiragana. A kanji
// outside the table has no readings.
TEST(SuffixKanji, EveryRowOfTheTableIsASuffixWithAKanaReading) {
    for (const char* suffix : {"中", "的", "内", "下", "力", "化", "名", "性", "所", "者", "家", "式",
                               "型", "上", "後", "前", "人", "向け"}) {
        const auto readings = suffix_readings(suffix);
        ASSERT_FALSE(readings.empty()) << suffix;
        EXPECT_TRUE(is_suffix_kanji_start(suffix)) << suffix;
        for (const std::string& r : readings) {
            ASSERT_FALSE(r.empty()) << suffix;
            // The reading is stepped two bytes at a time because each hiragana is a two-byte
            // character.
            for (std::size_t p = 0; p < r.size(); p += 2) {
                EXPECT_EQ(sjis_char_class(r.substr(p)), kClassHiragana) << suffix;
            }
        }
    }
    EXPECT_TRUE(suffix_readings("雨").empty());
    // The first reading of 中 is ちゅう, so the order of the readings is part of what is checked.
    EXPECT_EQ(suffix_readings("中").front(), "ちゅう");
}

}  // namespace
}  // namespace yomi

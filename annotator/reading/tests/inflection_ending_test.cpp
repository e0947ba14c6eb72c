#include "annotator/reading/inflection_ending.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace yomi {
namespace {

// A gobi dictionary in which each text is its own entry, so that only the scan decides.
DictIndex self_entries(std::initializer_list<const char*> texts) {
    std::string lines;
    for (const char* t : texts) lines += std::string(t) + "\t" + t + "\n";
    DictIndex index;
    index.load_text(lines);
    return index;
}

TEST(InflectionEnding, ScanDecidesWhatMayBeAnEnding) {
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"はね", true},       // particle at the last examined position, allowed follower
        {"やな", true},
        {"やだ", false},      // や followed by a character not allowed
        {"がこ", false},
        {"がある", false},    // が before the last examined position
        {"なんだ", true},     // なん at the first position
        {"のなんて", false},  // なん after the first position
        {"かね", false},      // か must match the list whole
        {"かな", true},
        {"だから", true},     // だ, then the rest から
        {"でもでも", false},  // a second で
        {"だだだよ", false},  // a third だ
        {"ことだ", false},    // rejected beginning
        {"ならば", true},
        {"ながく", false},
        {"んのなぁ", true},   // a second ん/の only before a closing なぁ
        {"のだのに", false},
        {"ました", true},
    };
    DictIndex gobi;
    {
        std::string lines;
        for (const Case& c : cases) lines += std::string(c.text) + "\t" + c.text + "\n";
        gobi.load_text(lines);
    }
    for (const Case& c : cases) {
        std::string reading;
        EXPECT_EQ(check_inflection_ending(c.text, reading, gobi), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(reading, c.text);
        }
    }
}

TEST(InflectionEnding, DictionaryStage) {
    DictIndex gobi;
    gobi.load_text(
        "た\tた1\n"
        "たら\tたら\n"
        "らば\tらば\n"
        "ば\tば\n"
        "ぬ\t\n"
        "て\tて\n"
        "っ\t\n"
        "てる\tてる\n"
        "ます\tます\n"
        "から\tから\n");
    struct Case {
        const char* text;
        bool accepted;
        const char* reading;
    };
    const Case cases[] = {
        {"た", true, "た1"},             // one character held with a reading
        {"ぬ", false, ""},               // held, but with an empty reading
        {"ず", false, ""},               // not held
        {"てた", false, ""},             // two characters: whole only, no split
        {"たらば", true, "た1らば"},     // the shortest leading entry wins
        {"ってる", true, "てる"},        // a leading entry with an empty value
        {"ますから", true, "ますから"},  // split into two entries
        {"ますかね", false, ""},         // かね is not an ending of the か list
    };
    for (const Case& c : cases) {
        std::string reading;
        EXPECT_EQ(check_inflection_ending(c.text, reading, gobi), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(reading, c.reading) << c.text;
        }
    }
    std::string reading = "stale";
    EXPECT_FALSE(check_inflection_ending("", reading, gobi));
    EXPECT_FALSE(check_inflection_ending(std::string("た") + "a", reading, gobi));  // not two-byte
}

TEST(InflectionEnding, StripCutsTheLastBytes) {
    const DictIndex gobi = self_entries({"た", "ました", "ませんでした"});
    std::string stem = "keep", reading = "keep";
    // n equal to the word's length, n above 16 and n of 0 touch nothing.
    EXPECT_FALSE(strip_inflection_ending("ました", stem, reading, 6, gobi));
    EXPECT_FALSE(strip_inflection_ending("書きませんでしたました", stem, reading, 18, gobi));
    EXPECT_FALSE(strip_inflection_ending("書いた", stem, reading, 0, gobi));
    EXPECT_EQ(stem, "keep");
    EXPECT_EQ(reading, "keep");

    EXPECT_TRUE(strip_inflection_ending("書きました", stem, reading, 6, gobi));
    EXPECT_EQ(stem, "書き");
    EXPECT_EQ(reading, "ました");
    // n = 16 looks at the last eight characters.
    const DictIndex long_gobi = self_entries({"きませんでした", "書きませんでした"});
    EXPECT_TRUE(strip_inflection_ending("行書きませんでした", stem, reading, 16, long_gobi));
    EXPECT_EQ(stem, "行");
    // An ending that would start inside a character is not cut.
    EXPECT_FALSE(strip_inflection_ending("a" + std::string("書いた"), stem, reading, 3, gobi));
}

// The check as it was first written (every rejected beginning compared at every position, no
// skipping of known failures), kept to hold the faster one to the same answers.
namespace reference {

constexpr std::string_view kRejected[] = {
    "あ", "いい", "いこ", "えや", "かけ", "がが", "がけ", "がし", "がで", "がな", "がに", "がの", "がは", "がを",
    "こと", "すんだ", "すんで", "とし", "とっ", "とって", "とと", "ともが", "ともに", "ともの", "ともは", "ともを",
    "なか", "なかった", "なし", "なった", "なって", "なな", "なに", "なは", "なや", "なを",
    "のこぎり", "のし", "のち", "のって", "のの", "はし", "はって", "はに", "はの", "はは", "はも", "はや", "はを",
    "もし", "もつ", "もって", "もとか", "もとが", "もとだ", "もとで", "もとと", "もとに", "もとの",
    "もとは", "もとへ", "もとや", "もの", "もは", "もも", "もら", "やって", "やま", "よって", "らい", "わって",
    "をが", "をし", "をに", "をの", "をは", "をより",
};
constexpr std::string_view kKa[] = {
    "かで", "かと", "かな", "かなぁ", "かに", "かの", "かは", "かや",
    "から", "からか", "からな", "からね", "からや", "からよ", "かを",
};

bool one_of(std::string_view ch, std::string_view set) {
    for (std::size_t i = 0; i + 1 < set.size(); i += 2)
        if (set.substr(i, 2) == ch) return true;
    return false;
}

bool passes_scan(std::string_view text) {
    if (text.size() < 4) return true;
    const std::size_t last = text.size() - 4;
    int no = 0, da = 0, de = 0, mo = 0;
    for (std::size_t i = 0; i <= last; i += 2) {
        const std::string_view rest = text.substr(i);
        const std::string_view next = rest.substr(2, 2);
        if (rest.starts_with("の") || rest.starts_with("ん")) {
            if (++no >= 2 && rest.substr(2) != "なぁ" && rest.substr(2) != "なあ" && rest.substr(2) != "なっ")
                return false;
        } else if (rest.starts_with("だ")) {
            if (++da >= 3) return false;
        } else if (rest.starts_with("で")) {
            if (++de >= 2) return false;
        } else if (rest.starts_with("も")) {
            if (++mo >= 2) return false;
        }
        for (std::string_view r : kRejected)
            if (rest.starts_with(r)) return false;
        if (rest.starts_with("なが") && !rest.starts_with("ながら")) return false;
        if (i > 0 && rest.starts_with("なん")) return false;
        if (rest.starts_with("か")) {
            for (std::string_view k : kKa)
                if (rest == k) return true;
            return false;
        }
        if (rest.starts_with("や") && (i < last || !one_of(next, "となねん"))) return false;
        if ((rest.starts_with("が") || rest.starts_with("は") || rest.starts_with("を")) &&
            (i < last || !one_of(next, "となにねの")))
            return false;
    }
    return true;
}

bool check(std::string_view text, std::string& reading, const DictIndex& gobi) {
    reading.clear();
    if (!passes_scan(text)) return false;
    if (const auto whole = gobi.find(text); whole && !whole->empty()) {
        reading.assign(*whole);
        return true;
    }
    if (text.size() <= 4) return false;
    std::string rest;
    for (std::size_t a = 2; a < text.size(); a += 2) {
        const auto head = gobi.find(text.substr(0, a));
        if (head && check(text.substr(a), rest, gobi)) {
            reading.assign(*head);
            reading += rest;
            return true;
        }
    }
    return false;
}

}  // namespace reference

// Random kana texts over the characters the scan and the dictionary stage care about, against
// a gobi of short endings (some with empty values): the check, its memo, and the checks of every
// suffix of a text that share their failed remainders, answer as the reference does.
TEST(InflectionEnding, SameAnswersAsTheReferenceOnGeneratedTexts) {
    const std::vector<std::string_view> kana = {
        "の", "ん", "だ", "で", "も", "か", "や", "が", "は", "を", "な", "ら", "と", "た", "て",
        "し", "ま", "す", "い", "っ", "こ", "あ", "る", "れ", "よ", "ね", "ぁ", "く", "り", "え",
    };
    DictIndex gobi;
    gobi.load_text(
        "の\tの\nん\tん\nだ\tだ\nで\tで\nも\tも\nか\tか\nな\tな\nら\tら\nと\tと\nた\tた\nて\tて\n"
        "し\tし\nま\t\nす\tす\nい\tい\nっ\tっ\nる\tる\nれ\tれ\nよ\tよ\nね\tね\nく\tく\nり\tり\n"
        "ます\tます\nました\tました\nので\tので\nから\tから\nかな\tかな\nている\tている\nたり\tたり\n"
        "なぁ\tなぁ\nなあ\tなあ\nのだ\tのだ\nんだ\tんだ\nでも\tでも\nだけ\t\nられ\tられ\nはね\tわね\n");
    InflectionEndingMemo memo(gobi);
    std::mt19937 rng(12);
    std::uniform_int_distribution<std::size_t> pick(0, kana.size() - 1);
    std::uniform_int_distribution<int> length(1, 10);
    int accepted = 0;
    for (int n = 0; n < 30000; ++n) {
        std::string text;
        for (int k = length(rng); k > 0; --k) text += kana[pick(rng)];
        std::string expected, reading, memo_reading;
        const bool want = reference::check(text, expected, gobi);
        ASSERT_EQ(check_inflection_ending(text, reading, gobi), want) << text;
        ASSERT_EQ(memo.check(text, memo_reading), want) << text;
        if (want) {
            ASSERT_EQ(reading, expected) << text;
            ASSERT_EQ(memo_reading, expected) << text;
            ++accepted;
        }
        // Every suffix, shortest first, with the failed remainders shared between them.
        std::vector<unsigned char> failed(text.size() / 2 + 1, 0);
        for (std::size_t bytes = 2; bytes <= text.size(); bytes += 2) {
            const std::string suffix = text.substr(text.size() - bytes);
            std::string suffix_expected, suffix_reading;
            const bool suffix_want = reference::check(suffix, suffix_expected, gobi);
            ASSERT_EQ(check_inflection_ending_suffix(text, bytes, suffix_reading, gobi, failed), suffix_want) << suffix;
            if (suffix_want) {
                ASSERT_EQ(suffix_reading, suffix_expected) << suffix;
            }
        }
    }
    EXPECT_GT(accepted, 1000);  // the inputs reach the dictionary stage, not only the scan
}

}  // namespace
}  // namespace yomi

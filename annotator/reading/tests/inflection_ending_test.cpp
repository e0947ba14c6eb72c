#include "annotator/reading/inflection_ending.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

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

}  // namespace
}  // namespace yomi

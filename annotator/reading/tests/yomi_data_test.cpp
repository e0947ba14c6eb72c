/*
 * Checks that a default YomiData is empty with reading_source -1, and that a boundary record keeps
 * its blank reading and a set source through copy assignment. It also checks that
 * katakana_to_hiragana changes カ, ン and ヲ but leaves ヱ, ヴ, ー, kanji and single-byte text as they
 * were.
 */
#include "annotator/reading/yomi_data.h"

#include <gtest/gtest.h>

namespace yomi {
namespace {

TEST(YomiData, NewRecordIsEmptyAndUnsourced) {
    YomiData d;
    EXPECT_EQ(d.reading_source, -1);
    EXPECT_TRUE(d.surface.empty());
    EXPECT_TRUE(d.reading.empty());
    YomiData boundary = boundary_record();
    // Setting a non-default source before the copy shows that assignment carries it over instead
    // of resetting it.
    boundary.reading_source = 1;
    YomiData copy;
    copy = boundary;
    EXPECT_TRUE(copy.is_boundary());
    EXPECT_EQ(copy.reading, " ");
    EXPECT_EQ(copy.reading_source, 1);
}

TEST(YomiData, KatakanaToHiragana) {
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"カタカナ", "かたかな"},
        {"ヱヴー", "ヱヴー"},
        {"ン", "ん"},
        {"ヲ", "を"},
        {"漢字", "漢字"},
        {"a", "a"},
        {std::string("カ") + "x", std::string("か") + "x"},
        {std::string("x") + "カ", std::string("x") + "か"},
        // The trail byte of ｃ (0x83) and the lead byte of 、 (0x81) are no ム.
        {std::string("a") + "ｃ、", std::string("a") + "ｃ、"},
    };
    for (const auto& c : cases) {
        std::string t = c.in;
        katakana_to_hiragana(t);
        EXPECT_EQ(t, c.out);
    }
}

}  // namespace
}  // namespace yomi

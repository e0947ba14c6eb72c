// The tables of numerals read in kana, checked row by row.
#include "annotator/reading/numeral_words.h"

#include <gtest/gtest.h>

#include <string>

#include "annotator/reading/numerals.h"
#include "annotator/reading/yomi_data.h"

namespace yomi {
namespace {

// Every row reads its word with one segment per character ("_" or a blank between them), and holds
// a kanji numeral; no word stands in the table twice with one reading.
TEST(NumeralWords, RowsHaveOneSegmentPerCharacter) {
    for (const NumeralWord& row : numeral_words()) {
        std::size_t chars = 0;
        bool numeral = false;
        for (std::size_t p = 0; p < row.word.size(); p += sjis_char_len(row.word, p)) {
            ++chars;
            numeral = numeral || is_kanji_numeral(row.word.substr(p));
        }
        std::size_t segments = 1;
        for (char c : row.reading) segments += (c == '_' || c == ' ') ? 1 : 0;
        EXPECT_EQ(segments, chars) << row.word;
        EXPECT_TRUE(numeral) << row.word;
        for (const NumeralWord& other : numeral_words()) {
            if (&other != &row) {
                EXPECT_FALSE(other.word == row.word && other.reading == row.reading) << row.word;
            }
        }
    }
}

TEST(NumeralWords, NativeReadings) {
    ASSERT_NE(find_native_numeral_reading("一", "ひと"), nullptr);
    EXPECT_EQ(find_native_numeral_reading("一", "ひと")->counts, NativeCount::BEFORE_TSU);
    EXPECT_EQ(find_native_numeral_reading("四", "よ")->counts, NativeCount::BEFORE_ON_COUNTER);
    EXPECT_EQ(find_native_numeral_reading("十", "とお")->counts, NativeCount::WITHOUT_KANJI_AFTER);
    // Sino-Japanese readings are not in the table.
    EXPECT_EQ(find_native_numeral_reading("一", "いち"), nullptr);
    EXPECT_EQ(find_native_numeral_reading("四", "よん"), nullptr);
}

}  // namespace
}  // namespace yomi

// Numerals that the kana document keeps in kana: the native readings of the numerals (ひと, ふた,
// み …), which stay kana except where they count, and words whose numerals are no number of their
// own (百人一首, 九十九里浜, 十分 read じゅうぶん), some of which always take the reading given here
// (二十歳 はたち). The native readings are a table of numeral_words.cpp; the words are the rows of
// data/reading/numerals/numeral_words.tsv.
#pragma once

#include <span>
#include <string_view>

namespace yomi {

// Where a numeral read natively still stands for a number, so that the kana document writes it as
// digits. Before つ it always does (1つ, 7つ, 4つかど).
enum class NativeCount {
    BEFORE_TSU,           // only before つ: ひとり, ふたえ, ひとばん
    BEFORE_ON_COUNTER,    // also before a counter read in its Sino-Japanese reading: 4にん, 7じ
    WITHOUT_KANJI_AFTER,  // also when no kanji follows: 十 read とお (10)
};

struct NativeNumeralReading {
    std::string_view numeral;
    std::string_view reading;
    NativeCount counts;
};

// The row for a numeral read so, or nullptr when the reading is not a native one.
const NativeNumeralReading* find_native_numeral_reading(std::string_view numeral, std::string_view reading);

struct NumeralWord {
    std::string_view word;
    std::string_view reading;  // segmented: "_" between the characters, a blank between words
    bool fixed;                // the word always takes this reading (post-processing imposes it)
    // The word's numerals count wherever it is read so (もう一度 もう 1ど, a word MeCab holds whole).
    bool counts = false;
    // Where the word's numerals still count although the word reads so: after 第, before a word of
    // kanji or katakana (一番線, 一面記事) when counts_before_word, and before a text that starts
    // with one of the blank-separated texts of counts_before (一時に 1じに, 一時から). Rows with
    // neither stay in kana wherever they are read so.
    bool counts_before_word = false;
    std::string_view counts_before = {};
};

// Words whose numerals stay in kana when the word is read as its row says.
std::span<const NumeralWord> numeral_words();

}  // namespace yomi

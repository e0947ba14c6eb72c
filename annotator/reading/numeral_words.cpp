// The tables of numerals read in kana: native numeral readings and words holding numerals that
// count nothing.
#include "annotator/reading/numeral_words.h"

#include <array>
#include <string>
#include <vector>

#include "annotator/reading/char_classes.h"
#include "annotator/reading/reading_tables.h"

namespace yomi {
namespace {

constexpr auto TSU = NativeCount::BEFORE_TSU;
constexpr auto ON = NativeCount::BEFORE_ON_COUNTER;
constexpr auto ALONE = NativeCount::WITHOUT_KANJI_AFTER;

// The native (kun) readings of the numerals. よ and なな also count before a counter read in its
// Sino-Japanese reading (四人 よにん, 七時 ななじ); the others form words (一人 ひとり, 二重 ふたえ,
// 一晩 ひとばん, 八重 やえ), except before つ, where every one counts (一つ 1つ, 九つ 9つ).
constexpr std::array kNativeReadings{
    NativeNumeralReading{"一", "ひと", TSU},    NativeNumeralReading{"二", "ふた", TSU},
    NativeNumeralReading{"三", "み", TSU},      NativeNumeralReading{"三", "みっ", TSU},
    NativeNumeralReading{"四", "よ", ON},       NativeNumeralReading{"四", "よっ", TSU},
    NativeNumeralReading{"五", "いつ", TSU},    NativeNumeralReading{"六", "む", TSU},
    NativeNumeralReading{"六", "むっ", TSU},    NativeNumeralReading{"六", "むい", TSU},
    NativeNumeralReading{"七", "なな", ON},     NativeNumeralReading{"七", "なの", TSU},
    NativeNumeralReading{"八", "や", TSU},      NativeNumeralReading{"八", "やっ", TSU},
    NativeNumeralReading{"八", "よう", TSU},    NativeNumeralReading{"八", "よー", TSU},
    NativeNumeralReading{"九", "ここの", TSU},  NativeNumeralReading{"十", "とお", ALONE},
    NativeNumeralReading{"十", "とー", ALONE},  NativeNumeralReading{"二", "はた", TSU},
    NativeNumeralReading{"二", "はつ", TSU},
};

// The rows of data/reading/numerals/numeral_words.tsv, whose views point into the strings kept here.
struct NumeralWordTable {
    std::vector<std::vector<std::string>> fields;
    std::vector<NumeralWord> rows;
};

const NumeralWordTable& numeral_word_table() {
    static const NumeralWordTable table = [] {
        NumeralWordTable t;
        t.fields = table_rows(k_numerals_numeral_words_table);
        for (std::vector<std::string>& f : t.fields) f.resize(5);
        t.rows.reserve(t.fields.size());
        for (const std::vector<std::string>& f : t.fields) {
            if (f[0].empty() || f[1].empty()) continue;
            NumeralWord row{f[0], f[1], f[2] == "fixed"};
            row.counts = f[2] == "count";
            row.counts_before_word = f[3] == "word";
            row.counts_before = f[4];
            t.rows.push_back(row);
        }
        return t;
    }();
    return table;
}

}  // namespace

const NativeNumeralReading* find_native_numeral_reading(std::string_view numeral, std::string_view reading) {
    for (const NativeNumeralReading& row : kNativeReadings) {
        if (row.numeral == numeral && row.reading == reading) return &row;
    }
    return nullptr;
}

std::span<const NumeralWord> numeral_words() { return numeral_word_table().rows; }

}  // namespace yomi

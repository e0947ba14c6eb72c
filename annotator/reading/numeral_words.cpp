// The tables of numerals read in kana: native numeral readings and words holding numerals that
// count nothing.
#include "annotator/reading/numeral_words.h"

#include <array>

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

// Set phrases and names whose numerals are read as part of the word. A fixed row's reading wins over
// the numeral rules (二十歳 is はたち, not にじゅっさい); the other rows apply only where the word is
// read so (十分 じゅうぶん "enough" stays kana, 十分 じっぷん "ten minutes" is 10ぷん).
constexpr std::array kNumeralWords{
    NumeralWord{"二十歳", "はたち__", true},
    NumeralWord{"百人一首", "ひゃく_にん いっ_しゅ", true},
    NumeralWord{"七五三", "しち_ご_さん", true},
    NumeralWord{"九十九里", "く_じゅう_く_り", false},
    NumeralWord{"九十九", "つ_く_も", false},
    NumeralWord{"十分", "じゅう_ぶん", false},
    NumeralWord{"一人前", "いち_にん_まえ", false},
    NumeralWord{"十人十色", "じゅう_にん_と_いろ", false},
    NumeralWord{"一か八か", "いち_か_ばち_か", false},
    NumeralWord{"二人三脚", "に_にん_さん_きゃく", false},
    NumeralWord{"四六時中", "し_ろく_じ_ちゅう", false},
    NumeralWord{"十中八九", "じっ_ちゅう_はっ_く", false},
    NumeralWord{"十中八九", "じゅっ_ちゅう_はっ_く", false},
    NumeralWord{"一石二鳥", "いっ_せき_に_ちょう", false},
    NumeralWord{"一長一短", "いっ_ちょう_いっ_たん", false},
    NumeralWord{"三寒四温", "さん_かん_し_おん", false},
    NumeralWord{"七転八倒", "しち_てん_はっ_とう", false},
    NumeralWord{"四苦八苦", "し_く_はっ_く", false},
    NumeralWord{"二束三文", "に_そく_さん_もん", false},
    NumeralWord{"千差万別", "せん_さ_ばん_べつ", false},
    NumeralWord{"百発百中", "ひゃっ_ぱつ_ひゃく_ちゅう", false},
    NumeralWord{"一期一会", "いち_ご_いち_え", false},
    NumeralWord{"一喜一憂", "いっ_き_いち_ゆう", false},
    NumeralWord{"一進一退", "いっ_しん_いっ_たい", false},
    NumeralWord{"三々五々", "さん_さん_ご_ご", false},
    NumeralWord{"八方美人", "はっ_ぽう_び_じん", false},
    NumeralWord{"一部始終", "いち_ぶ_し_じゅう", false},
    NumeralWord{"九九", "く_く", true},
    NumeralWord{"二重", "に_じゅう", false},
    NumeralWord{"四字熟語", "よ_じ_じゅく_ご", false},
    // Words that count only in some places: 一面の雪, 一面真っ白 いちめん but 一面記事 (the front page),
    // 今年一番の いちばん but 一番線 and 一番目, 一時中断 いちじ but 一時間, 一時に and 一時過ぎ (the hour).
    NumeralWord{"一面", "いち_めん", false, false, "記事 トップ 広告"},
    NumeralWord{"一番", "いち_ばん", false, true},
    NumeralWord{"一時", "いち_じ", false, false, "間 限 に から まで 過 すぎ 半 頃 ごろ 前 ちょうど 台 以"},
    // Words with つ that count nothing.
    NumeralWord{"四つ角", "よ_つ_かど", false},
    NumeralWord{"四つ葉", "よ_つ_ば", false},
    NumeralWord{"三つ子", "み_つ_ご", false},
    NumeralWord{"三つ編み", "み_つ_あ_み", false},
    NumeralWord{"三つ指", "み_つ_ゆび", false},
    NumeralWord{"八つ当たり", "や_つ_あ_た_り", false},
    NumeralWord{"四つ割り", "よ_つ_わ_り", true},
};

}  // namespace

const NativeNumeralReading* find_native_numeral_reading(std::string_view numeral, std::string_view reading) {
    for (const NativeNumeralReading& row : kNativeReadings) {
        if (row.numeral == numeral && row.reading == reading) return &row;
    }
    return nullptr;
}

std::span<const NumeralWord> numeral_words() { return kNumeralWords; }

}  // namespace yomi

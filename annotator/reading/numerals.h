// Readings of numbers written in kanji, of days and dates, and of a numeral followed by a counter,
// with their sound changes (六百 ろっ_ぴゃく, 三本 さん_ぼん, 二十日 は_つ_か). Every reading is
// segmented: one segment per character of the word, "_" between segments, a space between the
// separately read parts of a date.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "annotator/reading/dictionaries.h"

namespace yomi {

// A reading that the word matcher takes from these rules holds at most this many bytes; a rule
// whose reading would be longer fails.
inline constexpr std::size_t kMaxWordReadingBytes = 99;

// The first character is one of 〇 一 二 三 四 五 六 七 八 九 十 百 千 万 億 兆.
bool is_kanji_numeral(std::string_view text);
// The kanji that a numeral before a counter is made of (〇 一 … 十 百 千 万 億), one after the other;
// the first character of a counter's row in the dictionary is one of them (一本, 十分).
std::string_view numeral_run_chars();
// ch may stand in the numeral of a counter word: one of numeral_run_chars.
bool is_numeral_run_char(std::string_view ch);
// ch may stand in a date word: 年 月 日 or a numeral from 〇 to 十.
bool is_date_word_char(std::string_view ch);
// character (one kanji numeral or full-width digit) may be read as reading inside a numeral.
bool is_numeral_reading(std::string_view character, std::string_view reading);

// Reading and value of a numeral in positional notation (with 十 百 千 万 or 億); always succeeds.
void kanji_numeral_reading(std::string_view numeral, std::string& reading, int& value);
// Reading and value of a run of numeral characters; following is the text after the run in the
// word (the counter), which decides 四 よ/し. Digit notation (二〇一九) of more than five
// characters, or beginning with 〇 when longer than one character, fails.
bool numeral_reading(std::string_view numeral, std::string& reading, int& value,
                     std::string_view following);
// Reading of numeral followed by 日 (the reading covers the 日); month_flag > 0 when the date has a
// month, so that 一日 is つい_たち.
bool day_reading(std::string_view numeral, std::string& reading, int month_flag);
// Reading of a date word made of numerals and 年 月 日 (二〇一九年三月一日, ４月１日), or false;
// full-width digits read as the kanji digits of the same value.
bool date_reading(std::string_view word, std::string& reading);
// Reading of a kanji numeral followed by a counter (三本 さん_ぼん); the counter's sound changes
// come from dictionary. Greater than 0 on success.
int numeral_counter_reading(std::string_view text, std::string& reading, const DictIndex& dictionary);
// numeral_counter_reading; a text that starts with full-width digits is read with them as kanji
// digits (３人 さん_にん, １０本 じゅっ__ぽん), and digits alone are not read.
bool numeral_word_reading(std::string_view text, std::string& reading, const DictIndex& dictionary);
// Reading of the word after a prefix kanji: leading digits (written out as ASCII digits) and the
// word matcher's reading of the rest. context_flag and tail_count are the matcher's.
bool digit_prefixed_word_reading(std::string_view word, std::string& reading,
                                 const DictIndex& dictionary, const DictIndex& gobi,
                                 const DictIndex& onyomi, const DictIndex& kunyomi,
                                 const DictIndex& bunmyakuizon, const DictIndex& correction,
                                 int& context_flag, int& tail_count);

// The segmented reading of a count of an unknown number that opens text, up to its counter of the
// counter table: 何 counts as 三 does (何本 なん_ぼん, 何分 なん_ぷん, 何杯 なん_ばい), 数 as a plain
// numeral does (数人 すう_にん, 数本 すう_ほん), and 数 before a numeral as that numeral does (数十人
// すう_じゅう_にん, 数百本 すう_ひゃっ_ぽん; 数十 alone すう_じゅう). Empty where text begins no such
// count, and for the counters that make words of their own there (数日 すうじつ, 何通り なんとおり).
std::string unknown_count_reading(std::string_view text, const DictIndex& dictionary);

// Byte length of the counter of the counter table (data/reading/numerals/counters.tsv: 本, 日, 大,
// 年間) that text begins with, the longest one; 0 when it begins with none.
std::size_t table_counter_length(std::string_view text);

// A counter of the counter-word table (data/reading/numerals/counter_words.tsv) begins rest, whose
// first record reads first_reading: the numerals before it count (一つ, 一月, 一周, 五割, 三期目). 分
// counts only as minutes, 文字 only as characters.
bool is_counter_start(std::string_view rest, std::string_view first_reading);

// Byte index of the first "_" in text, or -1.
int first_underscore_index(std::string_view text);

// A word that is a numeral with a counter and also an ordinary word (十分) is read as a count when
// the text around it says so (十分おき, 十分後, 三時十分): before is the run's text before the word,
// text the word's characters and what follows them in the run, reading the word's reading, changed
// in place. True when it was changed.
bool take_counted_reading(std::string_view before, std::string_view text, std::string& reading);

}  // namespace yomi

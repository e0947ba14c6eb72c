// Alignment of a kana reading with a kanji-and-kana text: a dynamic-programming match that gives
// each character of the text its part of the reading, checking kanji readings against the on, kun,
// context and unit dictionaries.
#pragma once

#include <string>
#include <string_view>

#include "annotator/reading/dictionaries.h"
#include "annotator/reading/yomi_data.h"

namespace yomi {

// Longest kana or text that is aligned, in bytes.
inline constexpr std::size_t kMaxAlignmentBytes = 1999;

// Aligns kana with text; out receives the records in text order (a kanji record carries its part
// of the reading, a kana left over becomes a record with an empty surface). Returns the number of
// records, 0 when either string is empty or too long or no alignment covers both. With word_shares
// each character's share is judged as a part of a word: is_known_share_reading, and no share that
// begins with a small kana, ー or ん (MeCab's readings of its morphemes: 尾久 お|ぎゅう, not おぎ|ゅう).
int align_kana_to_text(std::string_view kana, std::string_view text, YomiArray& out, const DictIndex& onyomi,
                       const DictIndex& kunyomi, const DictIndex& bunmyakuizon, const DictIndex& unit_table,
                       bool word_shares = false);

// True when kana is a reading of the one character kanji found in the dictionaries, also after
// undoing a long-vowel mark (ー as う or い) or one voiced or geminate sound change. normalized
// receives the kana with its ー replaced as found (大 with おー gives おお).
bool is_known_kanji_reading(std::string_view kanji, std::string_view kana, std::string& normalized,
                            const DictIndex& onyomi, const DictIndex& kunyomi, const DictIndex& bunmyakuizon,
                            const DictIndex& unit_table);

// is_known_kanji_reading, also with the further sound changes of a kanji inside a word: the k row
// voiced (声 ごえ) and a final geminate of く, ち or き (学校 がっ, 一緒 いっ). The alignment judges the
// share of each character by it.
bool is_known_share_reading(std::string_view kanji, std::string_view kana, std::string& normalized,
                            const DictIndex& onyomi, const DictIndex& kunyomi, const DictIndex& bunmyakuizon,
                            const DictIndex& unit_table);

// has_pair in onyomi, kunyomi, bunmyakuizon and unit_table, then the numeral-reading check.
bool reading_in_dictionaries(std::string_view kanji, std::string_view kana, const DictIndex& onyomi,
                             const DictIndex& kunyomi, const DictIndex& bunmyakuizon, const DictIndex& unit_table);

}  // namespace yomi

// Reading records and the katakana-to-hiragana conversion of readings.
#include "annotator/reading/yomi_data.h"

namespace yomi {

void katakana_to_hiragana(std::string& text) {
    // Whole characters: a trail byte and the next lead byte never form a unit, so a text with a
    // single-byte character in it is not corrupted.
    for (std::size_t i = 0; i + 1 < text.size(); i += sjis_char_len(text, i)) {
        if (sjis_char_len(text, i) != 2) continue;
        const unsigned code = static_cast<unsigned char>(text[i]) * 256u + static_cast<unsigned char>(text[i + 1]);
        unsigned to = code;
        if (code >= 0x8340 && code <= 0x837E) {
            to = code - 0xA1;  // ァ..ミ -> ぁ..み
        } else if ((code >= 0x8380 && code <= 0x8390) || code == 0x8392 || code == 0x8393) {
            to = code - 0xA2;  // ム..ヰ, ヲ, ン -> む..ゐ, を, ん
        }
        text[i] = static_cast<char>(to >> 8);
        text[i + 1] = static_cast<char>(to & 0xFF);
    }
}

}  // namespace yomi

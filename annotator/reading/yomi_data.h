// The reading record: one character of a text run with its reading, and the array conventions that
// the matcher and the annotator share. All texts are CP932 byte strings.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace yomi {

// A reading holds at most this many bytes (nine two-byte kana, or the one 19-byte special reading).
inline constexpr std::size_t kMaxReadingBytes = 19;

// Where a record's reading was settled past the dictionaries' own choice. Later steps (MeCab's
// readings in context, the reference reading, the other rules) never replace a settled reading, and
// nothing replaces the user's correction.
enum class ReadingOrigin {
    DICTIONARIES,  // the matcher's choice from the dictionaries
    CORRECTION,    // a word of the user's correction dictionary
    RULE,          // a rule that looked at the neighbours (ジャガイモ畑 ばたけ, 三年前 まえ, 人々)
};

struct YomiData {
    std::string surface;    // one character, 1 or 2 bytes; empty marks a word boundary
    std::string reading;    // hiragana; " " in a boundary record; "|?|" when there is no reading
    std::string aux_text;   // carried along by copies, otherwise unused
    int reading_source = -1;  // 0: from the dictionaries, replaceable; 1: fixed
    int is_tail = 0;          // 1 when the character is in its word's okurigana or ending
    int kind = 0;             // MeCab morpheme kind code (25 = continuation), 0 when none
    std::array<int, 5> extra_values{};
    ReadingOrigin origin = ReadingOrigin::DICTIONARIES;

    bool is_boundary() const { return surface.empty(); }
};

using YomiArray = std::vector<YomiData>;

// The morpheme kind codes that MeCab's records carry in `kind` and that the matcher tests.
inline constexpr int kKindPersonName = 2;         // 名詞,固有名詞,人名
inline constexpr int kKindPlaceName = 3;          // 名詞,固有名詞,地域
inline constexpr int kKindProperNoun = 4;         // 名詞,固有名詞, neither (組織, 一般)
inline constexpr int kKindSuruNoun = 5;           // 名詞,サ変接続
inline constexpr int kKindNumeral = 7;            // 名詞,数: the last of the noun kinds
inline constexpr int kKindNounSuffix = 8;         // 名詞,接尾 standing first
inline constexpr int kKindVerb = 13;
inline constexpr int kKindAdverbialNoun = 10;     // 名詞,副詞可能
inline constexpr int kKindSuruVerb = 14;          // a verb of the サ変 conjugation
inline constexpr int kKindDependentVerb = 15;     // 動詞,非自立
inline constexpr int kKindAdjective = 16;
inline constexpr int kKindAdverb = 17;
inline constexpr int kKindPreNoun = 19;
inline constexpr int kKindPrefix = 21;
inline constexpr int kKindAuxiliary = 22;         // 助動詞; the kinds from here on join the word before
inline constexpr int kKindParticle = 23;
inline constexpr int kKindContinuation = 25;      // every record after the first of a morpheme
inline constexpr int kKindCompoundParticle = 26;

// A word-boundary record: empty surface, reading " ", fixed.
inline YomiData boundary_record() {
    YomiData d;
    d.reading = " ";
    d.reading_source = 1;
    return d;
}

// Length of the CP932 character at s[i]: 2 for a lead byte (0x81-0x9F, 0xE0-0xFC) followed by a
// byte that is not NUL, else 1. Never steps past the end of s.
inline std::size_t sjis_char_len(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    return (lead && i + 1 < s.size() && s[i + 1] != '\0') ? 2 : 1;
}

// Converts the katakana of a reading to hiragana in place (ヱ ヴ ヵ ヶ ー stay), character by character.
void katakana_to_hiragana(std::string& text);

// An internal failure of a matching step. what() is the line the program prints before it ends
// with status 1, such as "Error in before_check_word (1)". Only Yomikit's main catches it.
class MatchingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace yomi

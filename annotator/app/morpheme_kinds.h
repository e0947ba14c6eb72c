// The morpheme kind codes that MeCab's records carry into the reading engine: a table of rules over
// the part of speech, its sub-classes, the conjugation type, the surface and the previous kind.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "annotator/reading/yomi_data.h"

namespace yomi {

// Kind of every record after the first of a morpheme (and of 名詞,接尾 after another morpheme).
inline constexpr int kContinuationKind = kKindContinuation;
// The slot of extra_values in which MeCab's records hold 1 on the first character of every
// morpheme, also where the kind joins the morpheme to the one before (名詞,接尾: なり|そう).
inline constexpr std::size_t kMorphemeStartValue = 0;
// The slot of extra_values in which the first record of a morpheme holds what the word breaks read
// of MeCab's features beside the kind: the flags below.
inline constexpr std::size_t kMorphemeDetailsValue = 1;
inline constexpr int kPronounDetail = 1;   // 名詞,代名詞: これ, みんな
inline constexpr int kIrrealisDetail = 2;  // a 未然 form, which an auxiliary must follow: そろ (未然ウ接続)
inline constexpr int kFillerDetail = 4;    // フィラー: あ, えーと
// A classical auxiliary after a 連用 form (文語・キ き/し, 文語・ナリ たり): in modern text MeCab's
// guess for a kana of a word it does not know (は|き|ゃっきゃっと, ふせぐ|し|くみ).
inline constexpr int kClassicalDetail = 8;
inline constexpr int kContinuativeDetail = 16;  // a 連用 form: よみ, よん (連用タ接続)
// A 連用タ接続 form, which only た, て and their kin follow: ぼっ (ぼる)
inline constexpr int kJoiningFormDetail = 32;
// A word that MeCab's dictionary does not list (no reading: its kana stand for themselves).
inline constexpr int kUnlistedDetail = 64;
// An auxiliary (助動詞) that the kinds take for a verb after a particle or a noun: ない, ある
// (おとも なく), a word of its own but no verb's stem that another verb joins.
inline constexpr int kAuxiliaryVerbDetail = 128;
// A suffix of place names (名詞,接尾,地域: 山 さん, 町, 島 とう), which follows a name.
inline constexpr int kPlaceSuffixDetail = 256;
// A suffix of a ナ-adjective's stem (名詞,接尾,形容動詞語幹: 好き of 本好き, 的, がち).
inline constexpr int kAdjectiveStemSuffixDetail = 512;
// A given name (名詞,固有名詞,人名,名: 龍之介), which no の inside divides from a family name.
inline constexpr int kGivenNameDetail = 1024;
// Each detail is a bit of its own.
static_assert((kPronounDetail | kIrrealisDetail | kFillerDetail | kClassicalDetail | kContinuativeDetail |
               kJoiningFormDetail | kUnlistedDetail | kAuxiliaryVerbDetail | kPlaceSuffixDetail |
               kAdjectiveStemSuffixDetail | kGivenNameDetail) ==
              kPronounDetail + kIrrealisDetail + kFillerDetail + kClassicalDetail + kContinuativeDetail +
                  kJoiningFormDetail + kUnlistedDetail + kAuxiliaryVerbDetail + kPlaceSuffixDetail +
                  kAdjectiveStemSuffixDetail + kGivenNameDetail);
// Kind of a verb of the サ変 conjugation; also given to the し of an unlisted word ending in しながら.
inline constexpr int kSuruVerbKind = kKindSuruVerb;

// A 五段・ラ行 verb that MeCab reads in its form before ん (体言接続特殊２) but that ends in a kanji:
// the noun of its 連用 form written without its り, as compounds write it (竹取物語 たけとり, 売物
// うりもの, 陣取合戦 じんどり).
bool is_continuative_without_okurigana(const std::vector<std::string_view>& fields, std::string_view surface);

// Groups of kinds as the reading adjustments and the word breaks ask for them.
// MeCab's verbs: independent, サ変, dependent (てもらう) and suffix verbs.
inline bool is_verb_kind(int k) { return k == kKindVerb || k == kKindSuruVerb || k == kKindDependentVerb || k == 24; }
// Words that stand on their own: nouns, verbs, adjectives, adverbs, pre-nouns, interjections, prefixes.
inline bool is_independent_kind(int k) {
    return (k >= 1 && k <= 5) || k == 7 || k == 9 || k == 10 || k == 11 || k == 13 || k == 16 ||
           k == 17 || k == 19 || k == 20 || k == 21;
}
// Words after which the next independent word begins a phrase of its own.
inline bool ends_phrase_kind(int k) {
    return (k >= 13 && k <= 20) || k == 22 || k == 23 || k == 24 || k == 26;
}
inline bool is_noun_kind(int k) { return k >= 1 && k <= 5; }
// Verbs, adjectives and auxiliaries: words with an inflected ending.
inline bool is_inflecting_kind(int k) { return is_verb_kind(k) || k == kKindAdjective || k == kKindAuxiliary; }

// The kind of a morpheme from its feature fields (0 part of speech, 1-3 sub-classes, 4 conjugation
// type, ...) and surface, given the running kind after the previous line. A part of speech that no
// rule names keeps the previous kind.
int morpheme_kind(const std::vector<std::string_view>& fields, std::string_view surface,
                  int previous_kind);

// The rules tell the previous kinds apart only by these classes: a morpheme's kind is the same after
// every previous kind of one class, or is the previous kind itself when no rule holds.
inline constexpr int kPreviousKindClasses = 5;
int previous_kind_class(int previous_kind);
// The kind that the rules give after a previous kind of class c, or -1 when no rule holds (the
// morpheme keeps the previous kind).
int morpheme_kind_after(const std::vector<std::string_view>& fields, std::string_view surface, int c);

// The detail flags of a morpheme from its feature fields.
int morpheme_details(const std::vector<std::string_view>& fields);

}  // namespace yomi

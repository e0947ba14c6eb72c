// Word breaks as a transcriber writes them, from MeCab's morphemes: the morphemes of a segment
// with what the rules ask of them, the divisions of compound nouns and names, and the rules that
// decide, where a morpheme begins, whether a word break stands before it.
#include "annotator/app/word_breaks.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "annotator/app/morpheme_kinds.h"
#include "annotator/app/reading_adjustments.h"
#include "annotator/reading/char_classes.h"
#include "annotator/reading/dictionaries.h"
#include "annotator/reading/kana_alignment.h"
#include "annotator/reading/matching_entry.h"
#include "annotator/reading/numerals.h"

namespace yomi {
namespace {

constexpr int kKindNaiStemNoun = 9;  // 名詞,ナイ形容詞語幹: 問題, 仕方
constexpr int kKindConjunction = 18;  // 接続詞

struct Morpheme {
    int kind = 0;
    int chars = 0;
    bool kanji = false;     // holds a kanji
    bool katakana = true;   // only katakana and ー
    bool prolonged = true;  // only ー: MeCab cut the lengthening of a kana word off it (にゃ|ー)
    bool kana = true;       // only kana and ー
    bool kanji_only = true;
    int own_chars = 0;      // its characters before a suffix that MeCab joined to it (客|向け: 1)
    bool own_kana = true;   // its own characters only kana and ー (ちの|小)
    bool own_kanji_only = true;  // its own characters only kanji (地方銀行|どうし)
    int details = 0;        // kMorphemeDetailsValue of its first record
    // Views into the texts of the segment's SegmentMorphemes: the texts of consecutive morphemes
    // stand one after the other there.
    std::string_view text;
    std::string_view reading;  // MeCab's reading, in hiragana
    // The particle を or が stands before it: a verb after it is a predicate (ほんを よみ, おそれが あり).
    bool after_object_or_subject = false;
};

// Morpheme m is a verb's stem after the honorific prefix お or ご (お|よみ, お|あずかり), also with a
// verb's suffix (お|待た|せ): the two are one noun-like word, which ください stands apart from and
// する joins.
bool honorific_stem(const std::vector<Morpheme>& morphemes, int m) {
    while (m > 0 && morphemes[static_cast<std::size_t>(m)].kind == 24) --m;
    return m > 0 && morphemes[static_cast<std::size_t>(m)].kind == kKindVerb &&
           morphemes[static_cast<std::size_t>(m) - 1].kind == kKindPrefix;
}

// The kana of morphemes [first, last) hold a part of two to four kana said twice across the boundary
// before morpheme at (ご|とんご|とんと: ごとんごとん), as MeCab cuts a mimetic word it does not know.
// at_start: the part said twice begins at that boundary instead (は|か|ぷかぷ: a word begins).
bool said_twice_across(const std::vector<Morpheme>& morphemes, int at, bool at_start = false) {
    int first = at;
    while (first > 0 && morphemes[static_cast<std::size_t>(first) - 1].own_kana) --first;
    int last = at;
    while (last < static_cast<int>(morphemes.size()) && morphemes[static_cast<std::size_t>(last)].own_kana) ++last;
    if (first == at || last == at) return false;
    // The own kana of morphemes first.. up to a suffix: one stretch of the morphemes' texts.
    const char* const begin = morphemes[static_cast<std::size_t>(first)].text.data();
    std::size_t length = 0;
    std::size_t boundary = 0;
    for (int m = first; m < last; ++m) {
        if (m == at) boundary = length;
        const Morpheme& mm = morphemes[static_cast<std::size_t>(m)];
        length += std::min(mm.text.size(), 2 * static_cast<std::size_t>(mm.own_chars));
        if (mm.own_chars != mm.chars) {
            if (m < at) return false;  // a suffix in between ends the run
            break;
        }
    }
    const std::string_view run(begin, length);
    // The text is of two-byte kana only, so a part of k kana is 2k bytes.
    for (std::size_t unit = 4; unit <= 8; unit += 2) {
        for (std::size_t b = 0; b + 2 * unit <= run.size(); b += 2) {
            const bool covers = at_start ? b == boundary : b < boundary && boundary < b + 2 * unit;
            if (covers && run.compare(b, unit, run, b + unit, unit) == 0) return true;
        }
    }
    return false;
}

// Morpheme k is a vowel kana, perhaps with っ, that MeCab takes for an interjection, after a kana of
// the same vowel: it lengthens the word before (わ|あっ, すいた|あ, うわ|あ).
bool lengthening_vowel(const Morpheme& p, const Morpheme& k) {
    if (k.kind != 20 || !p.own_kana || p.text.size() < 2) return false;
    std::string_view vowel = k.text;
    if (vowel.ends_with("っ")) vowel.remove_suffix(2);
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kRows{{
        {"あ", "あかさたなはまやらわがざだばぱぁゃゎ"}, {"い", "いきしちにひみりぎじぢびぴぃ"},
        {"う", "うくすつぬふむゆるぐずづぶぷぅゅ"}, {"え", "えけせてねへめれげぜでべぺぇ"},
        {"お", "おこそとのほもよろをごぞどぼぽぉょ"}}};
    const std::string_view last = std::string_view(p.text).substr(p.text.size() - 2);
    for (const auto& [v, row] : kRows) {
        if (vowel == v) return is_char_of(last, row);
    }
    return false;
}

// An adverb of the mimetic shapes, in kana: a part said twice (じめじめ, きらきら) or a word of four
// kana with っ or ん and a closing り (ゆっくり, はっきり, のんびり). Unlike an adverb such as よく or
// もっと, it makes one verb with する, as a noun does.
bool mimetic_adverb(const Morpheme& m) {
    if (m.kind != kKindAdverb || !m.kana || m.text.size() < 8) return false;
    const std::string_view text = m.text;
    const std::size_t half = text.size() / 2;
    if (text.size() % 4 == 0 && text.substr(0, half) == text.substr(half)) return true;
    return text.size() == 8 && (text.substr(2, 2) == "っ" || text.substr(2, 2) == "ン" || text.substr(2, 2) == "ん" ||
                                text.substr(2, 2) == "ッ") &&
           (text.substr(6, 2) == "り" || text.substr(6, 2) == "リ");
}

// Morpheme m holds kanji and ends in hiragana: a noun made of a verb, with its okurigana (送り,
// 目覚まし, 一回り).
bool ends_in_okurigana(const Morpheme& m) {
    return m.kanji && m.text.size() >= 2 && is_hiragana_char(std::string_view(m.text).substr(m.text.size() - 2));
}

// Morpheme m is an amount: a numeral with its counter (3回), or a numeral with つ (一つ, 名詞 for
// MeCab).
bool counted_amount(const Morpheme& m) {
    if (m.kind == kKindNumeral) return true;
    if (m.text.size() < 4 || !m.text.ends_with("つ")) return false;
    for (std::size_t p = 0; p + 2 < m.text.size(); p += 2) {
        if (!is_kanji_numeral(std::string_view(m.text).substr(p, 2))) return false;
    }
    return true;
}

}  // namespace

// Prefixes of an amount that stand apart from the numeral after them.
constexpr std::array<std::string_view, 2> kAmountPrefixes{"約", "およそ"};
bool is_amount_prefix(std::string_view text) {
    return std::find(kAmountPrefixes.begin(), kAmountPrefixes.end(), text) != kAmountPrefixes.end();
}

namespace {

// Titles that follow a person's name, longest first, which MeCab may hold in one name with it.
constexpr std::array<std::string_view, 13> kTitlesAfterNames{
    "内親王", "天皇", "上皇", "法皇", "皇后", "皇子", "皇女", "親王", "太子", "大師", "上人", "禅師", "法師"};

// Compounds that MeCab holds as one word and that stay one word although their parts are words of
// the dictionary.
constexpr std::array<std::string_view, 1> kUndividedCompounds{"都道府県"};

// MeCab's word (one line of its output) that record j belongs to: its first record, the record after
// its last, and its text.
struct MecabWord {
    int first = 0;
    int end = 0;
    std::string text;
};
// The first record of MeCab's word that record j belongs to.
int mecab_word_first(const YomiArray& mecab, int j) {
    while (j > 0 && mecab[j].extra_values[kMorphemeStartValue] != 1) --j;
    return j;
}
// Its first record and the record after its last only.
MecabWord mecab_word_span(const YomiArray& mecab, int mecab_count, int j) {
    MecabWord word{mecab_word_first(mecab, j), j, {}};
    for (word.end = word.first;
         word.end < mecab_count && (word.end == word.first || mecab[word.end].extra_values[kMorphemeStartValue] != 1);
         ++word.end) {
    }
    return word;
}
MecabWord mecab_word_at(const YomiArray& mecab, int mecab_count, int j) {
    MecabWord word = mecab_word_span(mecab, mecab_count, j);
    for (int k = word.first; k < word.end; ++k) word.text += mecab[k].surface;
    return word;
}

// Set phrases that MeCab holds as one word and that braille writes as several, with a blank where
// each word begins. A word of MeCab's that begins with a phrase, in any of its inflected forms
// (気がつい, 気がつか, なくなっ), divides at the blanks.
constexpr std::array<std::string_view, 13> kDividedWords{
    "その まま", "もう 少し", "もう 一度", "もう 一回", "ごめん ください", "もう すこし", "もう いちど",
    "あっと いう 間", "あっと いう ま", "気が つ", "気が 付", "気に 入", "なく な"};

// MeCab record j opens a later word of one of these phrases.
bool opens_divided_word(const YomiArray& mecab, int mecab_count, int j) {
    if (mecab[j].extra_values[kMorphemeStartValue] == 1) return false;
    const MecabWord word = mecab_word_span(mecab, mecab_count, j);  // its records; the text is not needed
    for (const std::string_view phrase : kDividedWords) {
        // Walk the phrase and the word's records together: every character of the phrase is one
        // record, and a blank stands before a record that opens a word.
        int c = word.first;
        bool opens = false;
        std::size_t p = 0;
        for (; p < phrase.size() && c < word.end; ++c) {
            const bool blank = phrase[p] == ' ';
            if (blank) ++p;
            const std::size_t len = sjis_char_len(phrase, p);
            if (phrase.substr(p, len) != mecab[c].surface) break;
            if (c == j) opens = blank;
            p += len;
        }
        if (p == phrase.size() && c > j) return opens;
    }
    return false;
}

// The character offsets where one of MeCab's compound nouns (生年月日, 二酸化炭素, 取扱説明書)
// divides into words of the dictionary of two characters or more each, the middle tried first.
// Voiced kana with their plain forms: the second part of a compound may begin voiced (かぶしき
// がいしゃ for 会社 かいしゃ).
constexpr std::array<std::pair<std::string_view, std::string_view>, 25> kVoicedKana{{
    {"が", "か"}, {"ぎ", "き"}, {"ぐ", "く"}, {"げ", "け"}, {"ご", "こ"}, {"ざ", "さ"}, {"じ", "し"},
    {"ず", "す"}, {"ぜ", "せ"}, {"ぞ", "そ"}, {"だ", "た"}, {"ぢ", "ち"}, {"づ", "つ"}, {"で", "て"},
    {"ど", "と"}, {"ば", "は"}, {"び", "ひ"}, {"ぶ", "ふ"}, {"べ", "へ"}, {"ぼ", "ほ"}, {"ぱ", "は"},
    {"ぴ", "ひ"}, {"ぷ", "ふ"}, {"ぺ", "へ"}, {"ぽ", "ほ"}}};

// Nouns written in hiragana that begin with a voiced kana of their own, not voiced as the second
// part of a compound.
constexpr std::array<std::string_view, 4> kVoicedKanaNouns{"ごみ", "ごま", "だし", "ぶどう"};

// The reading begins with kana, or with its voiced form.
bool begins_with_kana(std::string_view reading, std::string_view kana) {
    if (kana.empty() || reading.size() < kana.size()) return false;
    const std::string_view first = reading.substr(0, sjis_char_len(reading, 0));
    if (first == kana) return true;
    for (const auto& [voiced, plain] : kVoicedKana) {
        if (first == voiced) return plain == kana;
    }
    return false;
}

// The reading begins with the voiced form of the first kana of kana, which begins with the plain
// one: a compound's second part voiced as such (がな for かな, ざかや for さかや).
bool voiced_reading(std::string_view reading, std::string_view kana) {
    if (kana.size() < 2 || reading.size() < 2 || reading.substr(0, 2) == kana.substr(0, 2)) return false;
    return begins_with_kana(reading, kana.substr(0, 2));
}

// The kana of a dictionary value, without its separators.
std::string plain_reading(std::string_view value) {
    std::string plain;
    for (std::size_t p = 0; p < value.size(); p += sjis_char_len(value, p)) {
        if (value[p] != '_' && value[p] != ' ') plain.append(value.substr(p, sjis_char_len(value, p)));
    }
    return plain;
}

// The reading with its ー written う, as the dictionaries write it (きょーかい → きょうかい).
std::string with_u_for_prolonged(std::string reading) {
    for (std::size_t p = 0; p + 1 < reading.size(); p += sjis_char_len(reading, p)) {
        if (reading.compare(p, 2, "ー") == 0) reading.replace(p, 2, "う");
    }
    return reading;
}

// The morae of a reading in kana: every kana but the small ゃ, ゅ, ょ and ぁ-ぉ, which share one with
// the kana before them.
int morae(std::string_view reading) {
    int count = 0;
    for (std::size_t p = 0; p < reading.size(); p += sjis_char_len(reading, p)) {
        const std::string_view c = reading.substr(p, sjis_char_len(reading, p));
        if (c == " " || c == "_") continue;
        if (!is_char_of(c, "ゃゅょぁぃぅぇぉゎャュョァィゥェォヮ")) ++count;
    }
    return count;
}

// The kanji, read so, is a native noun of three morae or more (南 みなみ, 紫 むらさき: the word the
// kanji is alone, or its native reading, not a Sino-Japanese one).
bool native_part(std::string_view kanji, std::string_view reading) {
    const std::string plain = with_u_for_prolonged(std::string(reading));
    const auto& d = dictionaries();
    if (morae(plain) < 3 || d.onyomi_index.has_pair(kanji, plain)) return false;
    const auto alone = d.dictionary_index.find(kanji);
    return (alone && plain_reading(*alone) == plain) || d.kunyomi_index.has_pair(kanji, plain);
}

// The kanji, read so, is a native noun voiced as the second part of a compound (畑 ばたけ, 柱
// ばしら): with the word before it, it makes one word.
bool voiced_native_part(std::string_view kanji, std::string_view reading) {
    if (reading.size() < 4) return false;
    const auto voiced = std::find_if(kVoicedKana.begin(), kVoicedKana.end(),
                                     [&](const auto& pair) { return reading.starts_with(pair.first); });
    if (voiced == kVoicedKana.end()) return false;
    return native_part(kanji, std::string(voiced->second) + std::string(reading.substr(2)));
}

// The parts of compound nouns: where one of MeCab's compound nouns (生年月日, 二酸化炭素,
// 取扱説明書), or a run of its kanji nouns (日|清|戦争, 禅|智内|供), divides into words of the
// dictionary of two characters or more each, the middle tried first. A division stands where the
// records' readings agree with the parts' dictionary readings; where the matcher spread the reading of
// the whole word over its characters otherwise (源氏物語 げん|じも|のが|たり), the readings are spread
// again part by part.
// Suffixes that join a word of three kanji or more over the word of two they make with its last
// kanji (物理学|賞, 販売店|名, 映画館|前, 消費税|率, 消費税|額).
constexpr std::string_view kSuffixesAfterLongerWords = "賞名前率額";

class CompoundDivision {
public:
    // pos: the out record of each MeCab record, or -1.
    // joins: the records before which a break of MeCab's words stands in no compound's part.
    CompoundDivision(YomiArray& out, const YomiArray& mecab, const std::vector<int>& pos, std::vector<bool>& breaks,
                     std::vector<bool>& joins)
        : out_(out), mecab_(mecab), pos_(pos), breaks_(breaks), joins_(joins) {}

    // Divides the MeCab records [from, to) of one compound: MeCab's own word boundaries first, the
    // start of a suffix only where none divides (東京都|庁舎 before 東京|都庁舎; 禅智|内供, where MeCab
    // took 内 for a suffix of 智).
    void divide(int from, int to) {
        if (to - from == 3) divide_native(from, to);
        if (to - from < 4) return;
        std::string whole;
        for (int c = from; c < to; ++c) whole += mecab_[c].surface;
        if (std::find(kUndividedCompounds.begin(), kUndividedCompounds.end(), whole) != kUndividedCompounds.end()) return;
        if (divide_after_place_suffix(from, to) || divide_after_suffix_read_otherwise(from, to) ||
            join_suffix_to_longer_word(from, to)) {
            return;
        }
        if (!divide_once(from, to, false) && !divide_once(from, to, true)) divide_in_halves(from, to);
    }

    // Divides the MeCab records [from, to) of one of MeCab's nouns of kanji and kana (粗大ごみ,
    // 種子島宇宙センター): a run of two kana or more at its end or its start, all hiragana or all
    // katakana, is a part of its own beside two kanji or more, whose run then divides as a compound
    // of kanji does. Kanji with okurigana (ぬか漬け, 消しゴム, 木枯らし) are no such run.
    void divide_mixed(int from, int to) {
        const auto script = [&](int c) {
            const int cls = sjis_char_class(mecab_[c].surface);
            return cls == kClassProlonged ? kClassKatakana : cls;
        };
        const auto kanji_run = [&](int a, int b) {
            if (b - a < 2) return false;
            for (int c = a; c < b; ++c) {
                if (script(c) != kClassKanji || pos_[c] < 0) return false;
            }
            return true;
        };
        const auto kana_run = [&](int a, int b) {
            if (b - a < 2 || (script(a) != kClassHiragana && script(a) != kClassKatakana)) return false;
            for (int c = a; c < b; ++c) {
                if (script(c) != script(a) || pos_[c] < 0 || out_[pos_[c]].origin == ReadingOrigin::CORRECTION) return false;
            }
            return true;
        };
        // Hiragana after kanji may be their okurigana (木枯らし, 木枯 こがらし): the kanji are a word of
        // the dictionary read as the records read them. Hiragana that begin voiced are the second
        // part of the word, voiced as such parts are (ななくさがゆ), but for the nouns written in
        // hiragana that begin so (そだい ごみ).
        const auto word_before_hiragana = [&](int a, int b) {
            if (script(b) != kClassHiragana) return true;
            std::string kana;
            for (int c = b; c < to; ++c) kana += mecab_[c].surface;
            const std::string_view first = std::string_view(kana).substr(0, 2);
            const bool voiced = std::any_of(kVoicedKana.begin(), kVoicedKana.end(),
                                            [&](const auto& pair) { return pair.first == first; });
            if (voiced && std::find(kVoicedKanaNouns.begin(), kVoicedKanaNouns.end(), kana) == kVoicedKanaNouns.end()) {
                return false;
            }
            std::string text;
            for (int c = a; c < b; ++c) text += mecab_[c].surface;
            const auto value = dictionaries().dictionary_index.find(text);
            return value && plain_reading(*value) == with_u_for_prolonged(readings(a, b));
        };
        int at = to;
        while (at > from && script(at - 1) == script(to - 1)) --at;
        if (kana_run(at, to) && kanji_run(from, at) && word_before_hiragana(from, at) && !said_again(from, at, to)) {
            breaks_[static_cast<std::size_t>(pos_[at])] = true;
            divide(from, at);
            return;
        }
        at = from;
        while (at < to && script(at) == script(from)) ++at;
        if (kana_run(from, at) && kanji_run(at, to)) {
            breaks_[static_cast<std::size_t>(pos_[at])] = true;
            divide(at, to);
            return;
        }
        divide(from, to);
    }

    // The kana [at, to) spell the reading of the kanji [from, at) again: a word said twice, which is
    // one word (一人ひとり ひとりひとり, 一つひとつ).
    bool said_again(int from, int at, int to) const {
        std::string kana;
        for (int c = at; c < to; ++c) kana += mecab_[c].surface;
        return readings(from, at) == kana;
    }

    // Divides the MeCab records [from, to) of a person's name read with の between the family name
    // and the given name (源頼朝 みなもとのよりとも, 平清盛 たいらのきよもり): the の ends the family
    // name and the given name stands apart. The division is taken where both names' readings align
    // with their kanji, at MeCab's boundary between two names first, and only where one の of the
    // reading divides so (not in 中大兄皇子 なかのおおえのおうじ).
    void divide_name(int from, int to) {
        if (to - from < 2) return;
        if (divide_name_as_mecab_reads(from, to)) return;
        const std::string reading = readings(from, to);
        // Where MeCab gives the names apart (芥川|龍之介), or a given name alone (金之助), a の inside
        // one of its words is the given name's own (りゅーのすけ) and divides nothing: only one at
        // MeCab's boundary does.
        bool names_apart = (mecab_[from].extra_values[kMorphemeDetailsValue] & kGivenNameDetail) != 0;
        for (int c = from + 1; c < to; ++c) names_apart = names_apart || mecab_[c].extra_values[kMorphemeStartValue] == 1;
        int found_at = 0;
        std::size_t found_p = 0;
        YomiArray family;
        YomiArray given;
        for (std::size_t p = 2; p + 2 < reading.size(); p += 2) {
            if (reading.compare(p, 2, "の") != 0) continue;
            // A の that a long vowel or a small kana follows is inside a name (伊能 いのー), not
            // between two: no reading begins with either.
            const std::string_view next = std::string_view(reading).substr(p + 2, 2);
            if (next == "ー" || is_small_kana(next)) continue;
            for (int pass = 0; pass < (names_apart ? 1 : 2); ++pass) {
                int at = from + 1;
                YomiArray left;
                YomiArray right;
                for (; at < to; ++at) {
                    if ((mecab_[at].extra_values[kMorphemeStartValue] == 1) == (pass == 0) &&
                        aligned(from, at, std::string_view(reading).substr(0, p), left) &&
                        aligned(at, to, std::string_view(reading).substr(p + 2), right)) {
                        break;
                    }
                }
                if (at == to) continue;
                if (found_at > 0 && found_p != p) return;
                found_at = at;
                found_p = p;
                family = std::move(left);
                given = std::move(right);
                break;
            }
        }
        if (found_at == 0) return;
        for (int c = from; c < to; ++c) {
            out_[pos_[c]].reading = c < found_at ? family[static_cast<std::size_t>(c - from)].reading
                                                 : given[static_cast<std::size_t>(c - found_at)].reading;
        }
        out_[pos_[found_at - 1]].reading += "の";
        // The の decides where the name divides, whatever the dictionary's words said before.
        for (int c = from + 1; c < to; ++c) breaks_[static_cast<std::size_t>(pos_[c])] = c == found_at;
    }

    // Divides the MeCab records [from, to) of names where the given name's reading begins with の
    // (織田|信長 おだ のぶなが) and MeCab's readings spell the reading of the whole: the names read as
    // MeCab reads them, and divide where MeCab divides them.
    bool divide_name_as_mecab_reads(int from, int to) {
        std::string theirs;
        bool begins_with_no = false;
        for (int c = from; c < to; ++c) {
            if (pos_[c] < 0 || out_[pos_[c]].origin == ReadingOrigin::CORRECTION || mecab_[c].reading.empty()) return false;
            if (c > from && mecab_[c].extra_values[kMorphemeStartValue] == 1 && mecab_[c].reading.starts_with("の")) {
                begins_with_no = true;
            }
            theirs += mecab_[c].reading;
        }
        const std::string ours = readings(from, to);
        if (!begins_with_no || with_u_for_prolonged(ours) != theirs) return false;
        std::size_t p = 0;
        for (int c = from; c < to; ++c) {
            out_[pos_[c]].reading = ours.substr(p, mecab_[c].reading.size());
            p += mecab_[c].reading.size();
            if (c > from) breaks_[static_cast<std::size_t>(pos_[c])] = mecab_[c].extra_values[kMorphemeStartValue] == 1;
        }
        return true;
    }

    // Divides the MeCab records [from, to) of a person's name that ends in a title (聖武天皇 しょーむ
    // てんのー, 護良親王 もりよし しんのー): the title stands apart, read as the dictionary reads it,
    // and the name before it keeps the rest of the reading.
    // The MeCab records [from, to) spell one of the titles that stand apart after a name (天皇).
    bool title_after_name(int from, int to) const {
        std::string text;
        for (int c = from; c < to; ++c) text += mecab_[c].surface;
        return std::find(kTitlesAfterNames.begin(), kTitlesAfterNames.end(), text) != kTitlesAfterNames.end();
    }

    void divide_title(int from, int to) {
        std::string text;
        for (int c = from; c < to; ++c) {
            if (pos_[c] < 0 || out_[pos_[c]].origin == ReadingOrigin::CORRECTION) return;
            text += mecab_[c].surface;
        }
        for (const std::string_view title : kTitlesAfterNames) {
            if (text.size() <= title.size() || !text.ends_with(title)) continue;
            const int at = to - static_cast<int>(title.size() / 2);
            const auto value = dictionaries().dictionary_index.find(title);
            if (!value || breaks_[static_cast<std::size_t>(pos_[at])]) return;
            const std::string kana = plain_reading(*value);
            const std::string ours = readings(from, to);
            const std::string theirs = with_u_for_prolonged(ours);
            if (theirs.size() <= kana.size() || !theirs.ends_with(kana)) return;
            const std::size_t cut = theirs.size() - kana.size();
            if (with_u_for_prolonged(readings(at, to)) != kana) {
                const std::string name = ours.substr(0, cut);
                spread(from, at, name, name);
                spread(at, to, *value, std::string_view(ours).substr(cut));
            }
            breaks_[static_cast<std::size_t>(pos_[at])] = true;
            return;
        }
    }

private:
    // The reading kana of the records [from, to), one part per character, when it aligns with their
    // kanji.
    bool aligned(int from, int to, std::string_view kana, YomiArray& parts) const {
        std::string text;
        for (int c = from; c < to; ++c) {
            if (pos_[c] < 0 || out_[pos_[c]].origin == ReadingOrigin::CORRECTION) return false;
            text += mecab_[c].surface;
        }
        if (align_reading(kana, text, parts) != to - from) return false;
        for (const YomiData& part : parts) {
            if (part.surface.empty() || part.reading.empty()) return false;
        }
        return true;
    }

    // The first division of [from, to) into two dictionary words, MeCab's boundaries before the places
    // inside its words (公立|小中学校, not 公立小|中学校) and the middle tried first, and the divisions
    // of both parts; false when there is none.
    bool divide_once(int from, int to, bool before_suffix) {
        const int middle = (from + to) / 2;
        for (int pass = 0; pass < 2; ++pass)
        for (int step = 0; step <= (to - from) / 2; ++step) {
            for (int at : {middle - step, middle + step}) {
                if (at - from < 2 || to - at < 2 || !may_divide_at(at, before_suffix)) continue;
                if ((mecab_[at].extra_values[kMorphemeStartValue] == 1) != (pass == 0)) continue;
                // No part begins with a small kana or ー (ひとり|っこ).
                if (cannot_begin_word(mecab_[at].surface)) continue;
                // Suffixes alone are no part of their own: 展示室内 is てんじしつ with ない, not
                // てんじ with 室内.
                if (before_suffix && only_suffixes(at, to)) continue;
                bool numeral = true;  // a numeral is no part of its own (50おんず)
                for (int c = from; c < at; ++c) numeral = numeral && is_kanji_numeral(mecab_[c].surface);
                if (numeral) continue;
                if (suffix_after_longer_word(from, at, to)) continue;
                const auto left_value = part_value(from, at);
                const auto right_value = part_value(at, to);
                if (!left_value || !right_value || !readings_agree(from, at, to, *left_value, *right_value)) continue;
                if (voiced_after_verb_noun(from, at, *right_value)) continue;
                // A noun made of a verb of one or two morae stays with the rest (やきそば), as it does
                // across MeCab's words (くびふり); and two nouns made of verbs that MeCab holds as one
                // word are one (係り結び かかりむすび, 移り変わり うつりかわり).
                if (!long_enough(from, at) || !long_enough(at, to)) continue;
                if (pass == 1 && made_of_verb(from, at) && made_of_verb(at, to)) continue;
                divide(from, at);
                breaks_[static_cast<std::size_t>(pos_[at])] = true;
                divide(at, to);
                return true;
            }
        }
        return false;
    }

    // The part [at, to) is two kanji, the first of which ends a word of the dictionary of three
    // characters or more begun at from and read as the dictionary reads it, and the second is one
    // of the suffixes that name a thing of the word before (its prize, its name, the place before
    // it, its rate or its amount: 消費税|率 しょーひぜいりつ, 寄付金|額 きふきんがく; others, such as 類, 金 and 業, make common words with the kanji before: 確認|書類,
    // 宿泊|料金): the word and its suffix make the compound (物理学|賞 ぶつりがくしょー, 販売店|名
    // はんばいてんめい, 映画館|前), not the word before it and a word of the two kanji (物理 学賞). A
    // word read otherwise keeps MeCab's division (小学|校長 しょーがく こーちょー).
    bool suffix_after_longer_word(int from, int at, int to) const {
        if (to - at != 2 || at - from < 2 || !kanji_read_alone(from, to) ||
            !is_char_of(mecab_[to - 1].surface, kSuffixesAfterLongerWords)) {
            return false;
        }
        std::string text;
        for (int c = from; c <= at; ++c) text += mecab_[c].surface;
        const auto value = dictionaries().dictionary_index.find(text);
        return value && with_u_for_prolonged(readings(from, at + 1)) == plain_reading(*value);
    }

    // The compound [from, to) ends in one of MeCab's words of two kanji that is a suffix after a
    // longer word (物理|学賞, 販売|店名): the suffix joins it, and the part before the word divides.
    bool join_suffix_to_longer_word(int from, int to) {
        const int at = to - 2;
        if (at - from < 2 || mecab_[at].extra_values[kMorphemeStartValue] != 1 || mecab_[at].kind == kContinuationKind ||
            mecab_[at + 1].extra_values[kMorphemeStartValue] == 1 || pos_[at] < 0) {
            return false;
        }
        int word = at - 1;
        while (word > from && mecab_[word].extra_values[kMorphemeStartValue] != 1) --word;
        if (!suffix_after_longer_word(word, at, to)) return false;
        joins_[static_cast<std::size_t>(pos_[at])] = true;
        if (word > from) divide(from, at);
        return true;
    }

    // Divides one of MeCab's nouns of four kanji into two words of two where one half is a word of
    // the dictionary and the other is not, or where both halves begin with the same kanji, each kanji
    // read on its own (一石二鳥 いっせき にちょー, 被子植物 ひし しょくぶつ, 半信半疑 はんしん はんぎ):
    // a word of two kanji with another pair, not a word of three with a
    // suffix or prefix (不可能性), nor, but for such a pair, a noun of an action, which is one word
    // with する (四捨五入). Names divide by their readings (divide_name).
    void divide_in_halves(int from, int to) {
        if (to - from != 4 || mecab_[from].kind == kKindPersonName || !kanji_read_alone(from, to)) return;
        for (int c = from + 1; c < to; ++c) {
            if (mecab_[c].extra_values[kMorphemeStartValue] == 1) return;  // one of MeCab's words
        }
        const auto word = [&](int a, int b) {
            std::string text;
            for (int c = a; c < b; ++c) text += mecab_[c].surface;
            return dictionaries().dictionary_index.find(text).has_value();
        };
        // Two halves that begin alike pair as two words (一長一短, 半信半疑), and so do two that begin
        // with a numeral before a kanji that is none (一汁三菜, 七転八倒), but for a noun of an action.
        const auto numeral = [&](int c) { return is_kanji_numeral(mecab_[c].surface); };
        const bool pair = mecab_[from].surface == mecab_[from + 2].surface ||
                          (numeral(from) && !numeral(from + 1) && numeral(from + 2) && !numeral(from + 3) &&
                           mecab_[from].kind != kKindSuruNoun);
        if (!pair && (word(from, from + 2) == word(from + 2, to) || mecab_[from].kind == kKindSuruNoun)) return;
        if (word(from, from + 3) || word(from + 1, to)) return;
        breaks_[static_cast<std::size_t>(pos_[from + 2])] = true;
    }

    // Divides a compound of three kanji into a native noun of one kanji and a word of two, where
    // each has three morae or more, as every part of a compound that long stands apart: the noun
    // first (南半球 みなみ はんきゅー, 東海岸 ひがし かいがん) or last (婚姻届 こんいん とどけ, 祇園祭
    // ぎおん まつり). A kanji of one or two morae joins the word beside it (北半球 きたはんきゅー,
    // 観光客 かんこーきゃく), a native second part voiced as such makes one word with the first
    // (柱時計 はしらどけい, 大黒柱 だいこくばしら), and a Sino-Japanese kanji is never a noun of its own
    // here (研究所 けんきゅーじょ).
    void divide_native(int from, int to) {
        if (!kanji_read_alone(from, to)) return;
        if (native_part(mecab_[from].surface, out_[pos_[from]].reading) && word_read_so(from + 1, to)) {
            breaks_[static_cast<std::size_t>(pos_[from + 1])] = true;
        } else if (native_part(mecab_[to - 1].surface, out_[pos_[to - 1]].reading) && word_read_so(from, to - 1)) {
            breaks_[static_cast<std::size_t>(pos_[to - 1])] = true;
        }
    }

    // The records [from, to) spell a word of the dictionary of three morae or more, read as the
    // dictionary reads it: not voiced as a compound's second part (時計 どけい), which makes one
    // word with the part before.
    bool word_read_so(int from, int to) const {
        std::string text;
        for (int c = from; c < to; ++c) text += mecab_[c].surface;
        const auto value = dictionaries().dictionary_index.find(text);
        if (!value) return false;
        const std::string kana = plain_reading(*value);
        const std::string ours = with_u_for_prolonged(readings(from, to));
        return morae(kana) >= 3 && ours == kana;
    }

    // Divides [from, to) where one of MeCab's words after a place name begins with the suffix of
    // the place and goes on with a word of two kanji or more (東京|都知事: とーきょーと ちじ, 大阪|府議会:
    // おおさかふ ぎかい): the suffix joins the place, and the word after it stands apart.
    bool divide_after_place_suffix(int from, int to) {
        for (int w = from + 1; w + 2 < to; ++w) {
            if (mecab_[w].extra_values[kMorphemeStartValue] != 1 || mecab_[w].kind == kContinuationKind ||
                !is_char_of(mecab_[w].surface, "都道府県") || pos_[w] < 0 || pos_[w + 1] < 0) {
                continue;
            }
            int place = w - 1;
            while (place > from && mecab_[place].extra_values[kMorphemeStartValue] != 1) --place;
            int end = w + 1;
            while (end < to && mecab_[end].extra_values[kMorphemeStartValue] != 1) ++end;
            if (mecab_[place].kind != kKindPlaceName || end - (w + 1) < 2) continue;
            const auto rest = part_value(w + 1, end);
            if (!rest || with_u_for_prolonged(readings(w + 1, end)) != plain_reading(*rest)) continue;
            joins_[static_cast<std::size_t>(pos_[w])] = true;
            breaks_[static_cast<std::size_t>(pos_[w + 1])] = true;
            if (end < to) divide(end, to);
            return true;
        }
        return false;
    }

    // Divides [from, to) where one of MeCab's words of three kanji or more begins with a kanji that
    // makes a word of the dictionary with MeCab's word before it, read there otherwise than MeCab's
    // word reads it, and goes on with a word of two kanji or more (運転|手不足: 運転手 うんてんしゅ,
    // not て of 手不足): the kanji joins the word before in that reading, and the word after it stands
    // apart (うんてんしゅ ぶそく). Where the kanji reads alike in both, MeCab's division stands
    // (農業|用水路 のーぎょー よーすいろ).
    bool divide_after_suffix_read_otherwise(int from, int to) {
        const auto& index = dictionaries().dictionary_index;
        for (int w = from + 1; w + 2 < to; ++w) {
            if (mecab_[w].extra_values[kMorphemeStartValue] != 1 || mecab_[w].kind == kContinuationKind) continue;
            int before = w - 1;
            while (before > from && mecab_[before].extra_values[kMorphemeStartValue] != 1) --before;
            int end = w + 1;
            while (end < to && mecab_[end].extra_values[kMorphemeStartValue] != 1) ++end;
            if (end - w < 3 || w - before < 2 || !kanji_read_alone(before, end)) continue;
            std::string word;
            for (int c = before; c <= w; ++c) word += mecab_[c].surface;
            const auto joined = index.find(word);
            const std::string head = with_u_for_prolonged(readings(before, w));
            if (!joined) continue;
            const std::string joined_kana = plain_reading(*joined);
            if (joined_kana.size() <= head.size() || !joined_kana.starts_with(head)) continue;
            const std::string kanji_kana = joined_kana.substr(head.size());
            if (kanji_kana == with_u_for_prolonged(out_[pos_[w]].reading)) continue;
            const auto rest = part_value(w + 1, end);
            if (!rest) continue;
            const std::string rest_kana = plain_reading(*rest);
            const std::string ours = with_u_for_prolonged(readings(w + 1, end));
            if (rest_kana.size() != ours.size() || !begins_with_kana(ours, rest_kana.substr(0, 2)) ||
                ours.compare(2, std::string::npos, rest_kana, 2) != 0) {
                continue;
            }
            out_[pos_[w]].reading = kanji_kana;
            joins_[static_cast<std::size_t>(pos_[w])] = true;
            breaks_[static_cast<std::size_t>(pos_[w + 1])] = true;
            if (end < to) divide(end, to);
            return true;
        }
        return false;
    }

    // The MeCab records [from, to) are kanji, each with a reading of its own that no correction set.
    bool kanji_read_alone(int from, int to) const {
        for (int c = from; c < to; ++c) {
            if (sjis_char_class(mecab_[c].surface) != kClassKanji || pos_[c] < 0 || out_[pos_[c]].reading.empty() ||
                out_[pos_[c]].origin == ReadingOrigin::CORRECTION) {
                return false;
            }
        }
        return true;
    }

    // MeCab record at lies inside one of MeCab's place names (名詞,固有名詞,地域), not at its start.
    bool inside_place_name(int at) const {
        if (mecab_[at].extra_values[kMorphemeStartValue] == 1) return false;
        int first = at;
        while (first > 0 && mecab_[first].extra_values[kMorphemeStartValue] != 1) --first;
        return mecab_[first].kind == kKindPlaceName;
    }

    // The MeCab records [from, to) are suffixes of MeCab's, each beginning a morpheme of its own.
    bool only_suffixes(int from, int to) const {
        for (int c = from; c < to; ++c) {
            if (mecab_[c].extra_values[kMorphemeStartValue] == 1 && mecab_[c].kind != kContinuationKind) return false;
        }
        return mecab_[from].extra_values[kMorphemeStartValue] == 1;
    }

    // The part [from, to) is a noun made of a verb, kanji with okurigana (焼き, 結び).
    bool made_of_verb(int from, int to) const {
        return sjis_char_class(mecab_[from].surface) == kClassKanji && is_hiragana_char(mecab_[to - 1].surface);
    }

    // Not a noun made of a verb of one or two morae (焼き in 焼きそば).
    bool long_enough(int from, int to) const { return !made_of_verb(from, to) || morae(readings(from, to)) >= 3; }

    // The dictionary value of the part [from, to): its word, or the word of all but its last kanji
    // with the reading of that kanji (報知|器, 水産|省), a suffix that the word takes.
    std::optional<std::string> part_value(int from, int to) const {
        std::string text;
        for (int c = from; c < to; ++c) text += mecab_[c].surface;
        const auto& index = dictionaries().dictionary_index;
        if (const auto value = index.find(text)) return std::string(*value);
        if (to - from < 3 || pos_[to - 1] < 0 || sjis_char_class(mecab_[to - 1].surface) != kClassKanji) return std::nullopt;
        const auto head = index.find(std::string_view(text).substr(0, text.size() - mecab_[to - 1].surface.size()));
        if (!head || out_[pos_[to - 1]].reading.empty()) return std::nullopt;
        return std::string(*head) + "_" + out_[pos_[to - 1]].reading;
    }

    // A division falls between two of MeCab's morphemes (before a suffix only when asked), or inside
    // one of its compound nouns of four kanji or more (生年|月日), but never inside a shorter word of
    // MeCab's (日本海|側, not 日本|海側), but for a name cut before its suffix, nor after a prefix.
    bool may_divide_at(int at, bool before_suffix) const {
        if (mecab_[at].extra_values[kMorphemeStartValue] == 1) {
            int before = at - 1;
            while (before > 0 && mecab_[before].extra_values[kMorphemeStartValue] != 1) --before;
            return (before_suffix || mecab_[at].kind != kContinuationKind) && mecab_[before].kind != kKindPrefix;
        }
        if (before_suffix) return false;
        int first = at;
        while (first > 0 && mecab_[first].extra_values[kMorphemeStartValue] != 1) --first;
        int last = at + 1;
        while (last < static_cast<int>(mecab_.size()) && mecab_[last].extra_values[kMorphemeStartValue] != 1) ++last;
        const int kind = mecab_[first].kind;
        // Nor inside a compound that stays one word, in a longer compound too (都道府県|庁).
        std::string word;
        for (int c = first; c < last; ++c) word += mecab_[c].surface;
        if (std::find(kUndividedCompounds.begin(), kUndividedCompounds.end(), word) != kUndividedCompounds.end()) {
            return false;
        }
        // Before the last kanji of a name of MeCab's that makes a word with the suffix after it
        // (京都大|学: きょーと だいがく).
        if (kind == 4 && at == last - 1 && last - first >= 3 && last < static_cast<int>(mecab_.size()) &&
            mecab_[last].kind == kContinuationKind && sjis_char_class(mecab_[last].surface) == kClassKanji) {
            return true;
        }
        return last - first >= 4 &&
               (kind == 1 || kind == kKindPersonName || kind == 3 || kind == 4 || kind == kKindSuruNoun || kind == kKindAdverbialNoun);
    }

    std::string readings(int from, int to) const {
        std::string text;
        for (int c = from; c < to; ++c) text += out_[pos_[c]].reading;
        return text;
    }

    // The records of [from, at) and [at, to) read as the two parts do in the dictionary; true also
    // when their readings are spread again so that they do.
    bool readings_agree(int from, int at, int to, std::string_view left_value, std::string_view right_value) {
        for (int c = from; c < to; ++c) {
            if (pos_[c] < 0 || out_[pos_[c]].origin == ReadingOrigin::CORRECTION) return false;
        }
        const std::string left_kana = plain_reading(left_value);
        const std::string right_kana = plain_reading(right_value);
        if (right_kana.empty()) return false;
        // The right part begins with its own first kana, or with its voiced form (かぶしき がいしゃ).
        if (begins_with_kana(out_[pos_[at]].reading, right_kana.substr(0, 2))) return true;
        // The left part reads as the dictionary's word (せいねん|がっぴ, where 月日 is つきひ there);
        // not so in one of MeCab's place names, whose parts read otherwise are no words of their own
        // (瀬戸内海 せとないかい, not せと with 内海 うちうみ).
        if (with_u_for_prolonged(readings(from, at)) == left_kana && !inside_place_name(at)) return true;
        const std::string ours = readings(from, to);
        const std::string theirs = with_u_for_prolonged(ours);
        if (theirs.size() != left_kana.size() + right_kana.size() || !theirs.starts_with(left_kana) ||
            !begins_with_kana(std::string_view(theirs).substr(left_kana.size()), right_kana.substr(0, 2)) ||
            std::string_view(theirs).substr(left_kana.size() + 2) != std::string_view(right_kana).substr(2)) {
            return false;
        }
        spread(from, at, left_value, std::string_view(ours).substr(0, left_kana.size()));
        spread(at, to, right_value, std::string_view(ours).substr(left_kana.size()));
        return true;
    }

    // The part at `at`, whose dictionary value is right_value, is read voiced as a compound's second
    // part after a part [from, at) made of a verb, which ends in its okurigana (造り|酒屋 つくりざかや):
    // the two make one word.
    bool voiced_after_verb_noun(int from, int at, std::string_view right_value) const {
        if (!is_hiragana_char(mecab_[at - 1].surface) || sjis_char_class(mecab_[from].surface) != kClassKanji) return false;
        return voiced_reading(out_[pos_[at]].reading, plain_reading(right_value));
    }

    // Gives the records [from, to) the reading kana, cut where the dictionary value cuts it between
    // its characters; a value that does not cut it once per character leaves it whole on the first.
    void spread(int from, int to, std::string_view value, std::string_view kana) {
        std::vector<std::size_t> sizes;
        std::size_t size = 0;
        for (std::size_t p = 0; p < value.size(); p += sjis_char_len(value, p)) {
            if (value[p] == ' ') return;
            if (value[p] == '_') {
                sizes.push_back(size);
                size = 0;
            } else {
                size += sjis_char_len(value, p);
            }
        }
        sizes.push_back(size);
        if (sizes.size() != static_cast<std::size_t>(to - from)) sizes.assign(1, kana.size());
        std::size_t p = 0;
        for (int c = from; c < to; ++c) {
            const std::size_t k = static_cast<std::size_t>(c - from);
            const std::size_t length = k < sizes.size() ? sizes[k] : 0;
            out_[pos_[c]].reading = std::string(kana.substr(p, length));
            p += length;
        }
    }

    YomiArray& out_;
    const YomiArray& mecab_;
    const std::vector<int>& pos_;
    std::vector<bool>& breaks_;
    std::vector<bool>& joins_;
};

// MeCab record j begins a suffix (名詞,接尾 after a word: 保険|証, 東京|都, 150円|台, 客|向け) that
// the matcher reads as MeCab does: it joins the word before it, as every suffix does. A suffix read
// otherwise may be a noun that MeCab took for one (一日中|雨, MeCab う), and keeps the matcher's break.
bool agreed_suffix(const YomiArray& out, const std::vector<int>& pos, const YomiArray& mecab, int mecab_count, int j) {
    if (mecab[j].kind != kContinuationKind || mecab[j].extra_values[kMorphemeStartValue] != 1) return false;
    for (int k = j; k < mecab_count && (k == j || mecab[k].extra_values[kMorphemeStartValue] != 1); ++k) {
        if (pos[static_cast<std::size_t>(k)] < 0 || mecab[k].reading.empty()) return false;
        const std::string& ours = out[pos[static_cast<std::size_t>(k)]].reading;
        if (ours != mecab[k].reading && with_u_for_prolonged(ours) != mecab[k].reading) return false;
    }
    return true;
}

// The length in characters of MeCab's word (one line of its output) that record j belongs to.
int mecab_word_chars(const YomiArray& mecab, int mecab_count, int j) {
    const MecabWord word = mecab_word_span(mecab, mecab_count, j);
    return word.end - word.first;
}

// MeCab record j begins a suffix of kanji (名詞,接尾) that is a noun of its own: after a particle,
// where no suffix stands (前と|後, MeCab ご), or after a noun, read by the matcher as the word the
// kanji is alone and not as MeCab's suffix, where the two make no word of the dictionary (一日中|雨
// あめ, MeCab う; but せんたくもの, a word, and 2ばんせん, the suffix voiced).
// word_kind: the kind of the word the suffix follows.
bool noun_taken_for_suffix(const YomiArray& out, const std::vector<int>& pos, const YomiArray& mecab, int mecab_count,
                           int j, int word_kind) {
    if (j == 0 || mecab[j].kind != kContinuationKind || mecab[j].extra_values[kMorphemeStartValue] != 1) return false;
    int before = j - 1;
    while (before > 0 && mecab[before].extra_values[kMorphemeStartValue] != 1) --before;
    if (word_kind == kKindParticle && mecab[before].kind == kKindParticle) return true;  // also in kana: が|くんくんと
    // Nor after an adjective's ending in kana (ちからづよく|拍|動).
    if (word_kind == kKindAdjective && mecab[before].kind == kKindAdjective && is_hiragana_char(mecab[j - 1].surface) &&
        sjis_char_class(mecab[j].surface) == kClassKanji) {
        return true;
    }
    if (sjis_char_class(mecab[j].surface) != kClassKanji) return false;
    // After a verb's stem it is the second part of a compound (しらべもの, やきいろ).
    if (!is_noun_kind(word_kind) && word_kind != kKindAdverbialNoun) return false;
    std::string suffix;
    std::string ours;
    int end = j;
    for (; end < mecab_count && (end == j || mecab[end].extra_values[kMorphemeStartValue] != 1); ++end) {
        const int at = pos[static_cast<std::size_t>(end)];
        if (at < 0 || out[at].origin == ReadingOrigin::CORRECTION) return false;
        suffix += mecab[end].surface;
        ours += out[at].reading;
    }
    std::string theirs;
    for (int k = j; k < end; ++k) theirs += mecab[k].reading;
    if (ours.size() < 2 || theirs.size() < 2 || begins_with_kana(ours, theirs.substr(0, 2)) ||
        begins_with_kana(theirs, ours.substr(0, 2))) {
        return false;
    }
    const auto& index = dictionaries().dictionary_index;
    const auto alone = index.find(suffix);
    if (!alone || plain_reading(*alone) != with_u_for_prolonged(ours)) return false;
    int first = j - 1;
    while (first > 0 && mecab[first].extra_values[kMorphemeStartValue] != 1) --first;
    std::string joined;
    for (int k = first; k < end; ++k) joined += mecab[k].surface;
    return !index.find(joined).has_value();
}

// Nouns that stand after の as words of their own, with their reading there, where MeCab holds the
// phrase as one noun (柿の木 かきの き, 木の下 きの した).
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kNounsAfterNo{{
    {"木", "き"}, {"下", "した"}, {"上", "うえ"}, {"中", "なか"}, {"前", "まえ"}, {"横", "よこ"}, {"外", "そと"},
    {"奥", "おく"}}};

// MeCab record j, inside one of MeCab's nouns, follows an の of it that joins two words, which
// stand apart after the の: after a count (七つの海 7つの うみ), before a noun of the table above
// read as it reads there, and before kanji in a title, a holiday or a set phrase held as one noun
// (荒城の月 こーじょーの つき, 成人の日 せいじんの ひ, 海の日 うみの ひ, 三途の川 さんずの かわ): in a
// proper noun that names no place or person, or after two kanji or more; but not where the kanji
// before the の begins a word with it (油絵の具: えのぐ, 初日の出: ひので). pos: the out record of
// each MeCab record.
bool opens_word_after_no(const YomiArray& out, const std::vector<int>& pos, const YomiArray& mecab, int mecab_count,
                         int j, const Morpheme& m) {
    if (!is_noun_kind(m.kind) || j < 2 || mecab[j - 1].surface != "の") return false;
    const MecabWord word = mecab_word_at(mecab, mecab_count, j);
    if (j - 1 == word.first) return false;
    std::string before;
    for (int c = word.first; c < j - 1; ++c) before += mecab[c].surface;
    if (m.kind != kKindPersonName && m.kind != kKindPlaceName && is_all_kanji(before) &&
        sjis_char_class(mecab[j].surface) == kClassKanji && (m.kind == 4 || before.size() >= 4)) {
        std::string from_last_kanji(before.substr(before.size() - 2));
        for (int c = j - 1; c < word.end; ++c) from_last_kanji += mecab[c].surface;
        if (before.size() == 2 || !dictionaries().dictionary_index.find(from_last_kanji)) return true;
    }
    if (before.size() >= 4 && before.ends_with("つ")) {
        bool numeral = true;
        for (std::size_t p = 0; p + 2 < before.size(); p += 2) {
            numeral = numeral && is_kanji_numeral(std::string_view(before).substr(p, 2));
        }
        if (numeral) return true;
    }
    std::string after;
    std::string reading;
    for (int c = j; c < word.end; ++c) {
        if (pos[static_cast<std::size_t>(c)] < 0) return false;
        after += mecab[c].surface;
        reading += out[pos[static_cast<std::size_t>(c)]].reading;
    }
    if (std::any_of(kNounsAfterNo.begin(), kNounsAfterNo.end(),
                    [&](const auto& noun) { return noun.first == after && noun.second == reading; })) {
        return true;
    }
    // After one kanji, a word of the dictionary of two kanji or more read as it reads it (桃の節句
    // ももの せっく, 賽の河原 さいの かわら; not 身の代金 みのしろきん).
    if (before.size() != 2 || after.size() < 4 || !is_all_kanji(before) || !is_all_kanji(after)) return false;
    const auto value = dictionaries().dictionary_index.find(after);
    return value && plain_reading(*value) == with_u_for_prolonged(reading);
}

// MeCab record j begins a suffix of a ナ-adjective's stem after a noun usable as an adverb, word_kind:
// no suffix of it (本好き ほんずき) but the adjective of its own (一番好き いちばん すき, ただ どうぜん),
// a word of the dictionary of two characters or more read as MeCab reads it. A suffix of one
// character is only a suffix and joins the word (いちじてき, しょーらいてき).
bool adjective_taken_for_suffix(const YomiArray& mecab, int mecab_count, int j, int word_kind) {
    if (word_kind != kKindAdverbialNoun || mecab[j].kind != kContinuationKind ||
        mecab[j].extra_values[kMorphemeStartValue] != 1 ||
        (mecab[j].extra_values[kMorphemeDetailsValue] & kAdjectiveStemSuffixDetail) == 0) {
        return false;
    }
    const MecabWord suffix = mecab_word_at(mecab, mecab_count, j);
    if (suffix.end - suffix.first < 2) return false;
    std::string reading;
    for (int k = suffix.first; k < suffix.end; ++k) reading += mecab[k].reading;
    const auto alone = dictionaries().dictionary_index.find(suffix.text);
    return alone && plain_reading(*alone) == reading;
}

// MeCab record j, inside the verb m that begins with お or ご, begins the humble いたす after the
// verb's stem (おかけ|いたします, one verb for MeCab): it stands apart, as it does after お with a
// stem that MeCab gives apart (おとどけ いたします).
bool humble_verb_inside(const YomiArray& mecab, int mecab_count, int j, const Morpheme& m) {
    if (m.kind != kKindVerb || m.text.size() < 8 || (!m.text.starts_with("お") && !m.text.starts_with("ご"))) return false;
    if (j < 2 || mecab[j].surface != "い" || j + 2 >= mecab_count || mecab[j + 1].surface != "た" ||
        mecab[j].extra_values[kMorphemeStartValue] == 1) {
        return false;
    }
    const std::string& after = mecab[j + 2].surface;
    return after == "し" || after == "す" || after == "さ" || after == "せ" || after == "そ";
}

// MeCab record j, inside the verb m, is the verb of coming or going after its て (やって|来る,
// ついて|行く, one verb for MeCab): くる and いく after て stand apart, as they do after any verb's て.
bool verb_after_te(const YomiArray& mecab, int mecab_count, int j, const Morpheme& m) {
    // The て ends a verb's stem within the same morpheme (not the で of でき).
    if (m.kind != kKindVerb || j < 2 || (mecab[j - 1].surface != "て" && mecab[j - 1].surface != "で") ||
        mecab[j - 1].kind != kContinuationKind || mecab[j - 1].extra_values[kMorphemeStartValue] == 1) {
        return false;
    }
    if (mecab[j].surface == "来" || mecab[j].surface == "行") return true;
    std::string rest;
    for (int k = j; k < mecab_count && mecab[k].kind == kContinuationKind &&
                    mecab[k].extra_values[kMorphemeStartValue] != 1;
         ++k) {
        rest += mecab[k].reading;
    }
    // The stems and forms of くる and いく (ゆく) as MeCab cuts them.
    static constexpr std::string_view kForms[] = {"く", "くる", "くれ", "こ", "こい", "こよ", "き",
                                                  "い", "いく", "いけ", "いか", "いき", "いこ", "いっ",
                                                  "ゆく", "ゆけ", "ゆか", "ゆき", "ゆこ"};
    return std::find(std::begin(kForms), std::end(kForms), rest) != std::end(kForms);
}

// MeCab begins a word at the kanji r, inside a run of kanji, or after a particle p of its, that the
// matcher read as one word, and reads r otherwise than the matcher (予熱 よねつ, MeCab 予|熱し あつし;
// 一か八か いちかばちか, MeCab 八 はち): its boundary comes with a reading the matcher did not take and
// decides nothing.
bool misread_boundary(const YomiArray& result, const YomiData& r, const YomiData& m, const Morpheme& p) {
    const int before = result.empty() ? kClassOther : sjis_char_class(result.back().surface);
    if ((before != kClassKanji && !(before == kClassHiragana && p.kind == kKindParticle)) ||
        sjis_char_class(r.surface) != kClassKanji || r.reading.empty() || m.reading.empty()) {
        return false;
    }
    return with_u_for_prolonged(r.reading) != m.reading;
}

// MeCab record j is inside one of MeCab's words (not at its start, nor at a suffix of it) that the
// main dictionary holds whole.
bool in_dictionary_word(const YomiArray& mecab, int mecab_count, int j) {
    if (mecab[j].extra_values[kMorphemeStartValue] == 1) return false;
    const std::string word = mecab_word_at(mecab, mecab_count, j).text;
    return word.size() >= 6 && dictionaries().dictionary_index.find(word).has_value();
}

// Morpheme m begins ます or です lengthened inside (ま|ー|す, で|ー|す), which MeCab does not know: the
// ending of the word before.
bool lengthened_polite_ending(const std::vector<Morpheme>& morphemes, int m) {
    const std::size_t k = static_cast<std::size_t>(m);
    if (k + 2 >= morphemes.size() || (morphemes[k].text != "ま" && morphemes[k].text != "で")) return false;
    return morphemes[k + 1].prolonged && morphemes[k + 2].text.starts_with("す");
}

// A verb in a 未然 or 連用タ接続 form that no auxiliary follows, as MeCab cuts a kana word it does
// not know (そろ|ばん, ぶら|こ, ひとり|ぼっ|ちの, する's さ in さ|しみ): after such a form only an
// auxiliary or a particle goes on.
bool stray_irrealis(const Morpheme& m, const Morpheme* next) {
    if ((m.kind != kKindVerb && m.kind != kKindDependentVerb && m.kind != kKindSuruVerb) ||
        (m.details & (kIrrealisDetail | kJoiningFormDetail)) == 0) {
        return false;
    }
    return next != nullptr && next->kind != kKindAuxiliary && next->kind != kKindParticle &&
           next->kind != kKindCompoundParticle && next->kind != 24;
}

// An adverb of one kana (MeCab's さ) before kana is the first kana of a word it did not know
// (さ|なぎ, さ|しみ, さ|ざなみ): said on its own, it stands before a comma.
bool kana_adverb_fragment(const Morpheme& m) { return m.kind == kKindAdverb && m.chars == 1 && m.kana && !m.katakana; }

// MeCab's boundary between the kana morphemes p and k (next after k) is no word boundary but a cut
// it made in a kana word it did not know: after a stray 未然 form (そろ|ばん), an adverb or a filler
// of one kana, or between a short noun in hiragana, not a pronoun, and a noun in hiragana (さい|ころ) or a
// stray 未然 form (どん|ぶら) with no particle between, which written text does not leave out there.
bool misparsed_kana(const Morpheme& p, const Morpheme& k, const Morpheme* next) {
    if (!p.kana || p.katakana || !k.own_kana || k.katakana) return false;
    if (stray_irrealis(p, &k)) return true;
    if (kana_adverb_fragment(p)) return true;
    // A filler of one kana glued to the kana after it (あ|ご|ひも, え|いや|っと): a filler said
    // on its own stands before a comma. (The と that quotes, opening a segment after 」, is no
    // filler, whatever MeCab says: 」と みんなで.)
    if ((p.details & kFillerDetail) != 0 && p.chars == 1 && p.text != "と") return true;
    if ((p.details & kPronounDetail) != 0) return false;
    // A noun or an adverb in kana before such a form (ひとり|ぼっ, どん|ぶら).
    if ((p.kind == 1 || p.kind == kKindAdverb) && stray_irrealis(k, next)) return true;
    return (p.kind == 1 || p.kind == kKindSuruNoun) && p.chars <= 2 && (is_noun_kind(k.kind) || k.kind == 11);
}

// A morpheme that a compound noun's run of kanji goes on over: a noun of kanji, or a prefix or
// suffix of kanji, but no numeral.
// A suffix in kana that MeCab joined to it ends the run (ちほー ぎんこー|どーし).
bool compound_member(const Morpheme& m);
// A noun of MeCab's of four characters or more, of kanji and kana (粗大ごみ, 種子島宇宙センター).
bool mixed_noun(const Morpheme& m) {
    if (m.kind != 1 && m.kind != 3 && m.kind != 4) return false;
    if (m.own_chars < 4 || m.own_kanji_only || !m.kanji) return false;
    for (std::size_t p = 0; p < 2 * static_cast<std::size_t>(m.own_chars); p += 2) {
        const int cls = sjis_char_class(std::string_view(m.text).substr(p, 2));
        if (cls != kClassKanji && cls != kClassHiragana && cls != kClassKatakana && cls != kClassProlonged) return false;
    }
    return true;
}
bool compound_member(const Morpheme& m) {
    return m.own_kanji_only && ((m.kind >= 1 && m.kind <= 5) || m.kind == 8 || m.kind == kKindNaiStemNoun ||
                                m.kind == kKindAdverbialNoun || m.kind == kKindPrefix);
}

// Morpheme m is MeCab's one particle of a case particle and a verb form (について, という,
// を通して), written as two words.
bool particle_with_verb(const Morpheme& m, std::string_view first) {
    return m.kind == kKindCompoundParticle && m.chars >= 3 && (first == "に" || first == "と" || first == "を");
}

// A word of a compound noun that a transcriber writes apart: two characters or more, with a kanji
// or in katakana. own: the word's own characters count, without the suffix MeCab joined to it (a
// one-kanji word with its suffix, 客|向け, joins the word before it).
bool compound_part(const Morpheme& m, bool own = false) {
    return (own ? m.own_chars : m.chars) >= 2 && (m.kanji || m.katakana);
}

// Morpheme m is a noun of one kanji read in its native reading and not in a Sino-Japanese one
// (顔 かお, 汗 あせ; not 損 そん): with する it is a noun and a verb, the を between them left out.
// result: the records up to m's, m's the last with a surface.
bool native_noun(const Morpheme& m, const YomiArray& result) {
    if (m.kind != 1 || m.chars != 1 || !m.kanji_only || (m.details & kPronounDetail) != 0) return false;
    auto r = result.rbegin();
    while (r != result.rend() && r->surface.empty()) ++r;
    if (r == result.rend() || r->surface != m.text || r->reading.empty()) return false;
    const std::string reading = with_u_for_prolonged(r->reading);
    const auto& d = dictionaries();
    return d.kunyomi_index.has_pair(m.text, reading) && !d.onyomi_index.has_pair(m.text, reading);
}

// MeCab record j is the one after the 大 that opens morpheme m, a prefix or a noun of three
// characters or more (三|大都市), after a numeral without a counter: 大 joins the numeral as its
// suffix (3だい, the three great ...), and the word after it stands apart (3だい としけん).
bool after_numeral_dai(const std::vector<Morpheme>& morphemes, int m, const YomiArray& mecab, int j) {
    if (m < 1 || j < 1 || mecab[j - 1].surface != "大" || mecab[j - 1].extra_values[kMorphemeStartValue] != 1) return false;
    const Morpheme& word = morphemes[static_cast<std::size_t>(m)];
    const Morpheme& numeral = morphemes[static_cast<std::size_t>(m) - 1];
    if (numeral.kind != kKindNumeral || numeral.own_chars != numeral.chars || !numeral.kanji_only) return false;
    return word.kind == kKindPrefix ? word.chars == 1 : (is_noun_kind(word.kind) && word.own_chars >= 3);
}

// Record i lies in the hiragana that open a word of the main dictionary of hiragana and then
// kanji (うがい薬, ぬか漬け), which the matcher read whole, as the dictionary reads it: no word break
// of the matcher's stands between the word's records, and the word opens the matcher's run.
// at_kanji: record i may be the word's first kanji too (くり|返す).
bool in_matched_word(const YomiArray& out, int n, int i, bool at_kanji = false) {
    int a = i;
    while (a > 0 && !out[a - 1].surface.empty()) --a;
    int f = a;  // the first kanji
    while (f < n && is_hiragana_char(out[f].surface)) ++f;
    if ((at_kanji ? f < i || i == a : f <= i) || f - a < 2 || f >= n || sjis_char_class(out[f].surface) != kClassKanji) {
        return false;
    }
    std::string text;
    std::string reading;
    for (int e = a; e < n && !out[e].surface.empty() && e - a < 8; ++e) {
        text += out[e].surface;
        reading += out[e].reading;
        if (e < f) continue;
        const auto value = dictionaries().dictionary_index.find(text);
        if (value && plain_reading(*value) == with_u_for_prolonged(reading)) return true;
    }
    return false;
}

// Morpheme m, an amount, ends in a unit written in katakana (2センチ, 5キロ): a noun of one kanji
// after it is its suffix (2センチはば, 5キロさき).
bool unit_in_katakana(const Morpheme& m) {
    if (m.text.size() < 4) return false;
    const int last = sjis_char_class(std::string_view(m.text).substr(m.text.size() - 2));
    return last == kClassKatakana || last == kClassProlonged;
}

// A verb's 連用 form that a case particle or する follows is a noun (けし|わすれと, ずぶ|ぬれの,
// した|ゆで|する), and so is one of two characters and one or two morae before a noun of kanji or of
// two kana or more, the first part of a compound (ゆで|たまご, なき|べそ), unless it takes an object
// (ほんを よみ かんそーぶんを) or a subject (おそれが あり きけん).
bool nominal_verb(const Morpheme& m, const Morpheme* next) {
    if (m.kind != kKindVerb || (m.details & kContinuativeDetail) == 0 ||
        (m.details & (kJoiningFormDetail | kAuxiliaryVerbDetail)) != 0 || next == nullptr) {
        return false;
    }
    if (m.chars >= 2 && !m.after_object_or_subject && (next->kind == 1 || next->kind == kKindSuruNoun) &&
        (next->details & kPronounDetail) == 0 &&
        (next->kanji || next->chars >= 2) && morae(m.reading) <= 2) {
        return true;
    }
    if (next->kind == kKindSuruVerb) return true;
    return next->kind == kKindParticle &&
           (next->text == "が" || next->text == "を" || next->text == "に" || next->text == "の" || next->text == "と" ||
            next->text == "で" || next->text == "は" || next->text == "も" || next->text == "へ" || next->text == "や");
}

// A morpheme that can be a part of a compound noun for the count of morae: a common or proper noun
// (not a person's name, nor a time word that merely stands beside another: らいねん はる), a noun of
// the サ変 or ナイ kind, or such a verb's form.
bool mora_compound_part(const Morpheme& m, const Morpheme* next) {
    if ((m.details & kPronounDetail) != 0) return false;
    return m.kind == 1 || m.kind == 3 || m.kind == 4 || m.kind == kKindSuruNoun || m.kind == kKindNaiStemNoun ||
           nominal_verb(m, next);
}

// A noun made of a verb: a 連用 form that a particle follows, or a noun of kanji with okurigana
// (振り, 空き, 茅葺き).
bool verb_noun(const Morpheme& m, const Morpheme* next) {
    if (nominal_verb(m, next)) return true;
    if (m.kind != 1 || !m.kanji || m.own_chars < 2) return false;
    const std::string_view own = std::string_view(m.text).substr(0, 2 * static_cast<std::size_t>(m.own_chars));
    return sjis_char_class(own.substr(0, 2)) == kClassKanji && is_hiragana_char(own.substr(own.size() - 2));
}

}  // namespace

namespace {

// The morpheme of chars MeCab records from j, the last chars records with a surface in result,
// holds the okurigana that next_surface writes after it.
bool okurigana_of(const YomiArray& result, const YomiArray& mecab, int j, int chars, std::string_view next_surface) {
    if (j < 0 || chars <= 0) return false;
    // Only a word that ends in a kanji before kana can be short of its okurigana.
    if (sjis_char_class(mecab[j + chars - 1].surface) != kClassKanji || !is_hiragana_char(next_surface)) return false;
    // The result's records of the word, found from its end, then both readings read forward.
    static thread_local std::vector<int> at;
    at.assign(static_cast<std::size_t>(chars), 0);
    int k = static_cast<int>(result.size());
    for (int c = chars - 1; c >= 0; --c) {
        do --k;
        while (k >= 0 && result[static_cast<std::size_t>(k)].surface.empty());
        if (k < 0 || result[static_cast<std::size_t>(k)].surface != mecab[j + c].surface) return false;
        at[static_cast<std::size_t>(c)] = k;
    }
    static thread_local std::string ours;
    static thread_local std::string theirs;
    ours.clear();
    theirs.clear();
    for (int c = 0; c < chars; ++c) {
        ours += result[static_cast<std::size_t>(at[static_cast<std::size_t>(c)])].reading;
        theirs += mecab[j + c].reading;
    }
    return short_of_written_okurigana(ours, theirs, mecab[j + chars - 1].surface, next_surface);
}

// MeCab's morphemes of a segment, with the morpheme of each MeCab record. The morphemes' texts and
// readings are views into texts and readings, which stay in place while the morphemes are read.
struct SegmentMorphemes {
    std::vector<Morpheme> list;
    std::vector<int> of_record;  // the morpheme of each MeCab record
    std::string texts;
    std::string readings;
    std::vector<std::pair<std::size_t, std::size_t>> starts;  // of each morpheme's text and reading

    SegmentMorphemes() = default;
    SegmentMorphemes(const SegmentMorphemes&) = delete;
    SegmentMorphemes& operator=(const SegmentMorphemes&) = delete;

    const Morpheme& at_record(int j) const { return list[static_cast<std::size_t>(of_record[static_cast<std::size_t>(j)])]; }
    const Morpheme* after(int m) const {
        return static_cast<std::size_t>(m) + 1 < list.size() ? &list[static_cast<std::size_t>(m) + 1] : nullptr;
    }
};

// The morpheme of each MeCab record: its first record's kind, its length in characters, what its
// characters are. ms is refilled; its buffers are kept from segment to segment.
void collect_morphemes(const YomiArray& mecab, int mecab_count, SegmentMorphemes& ms) {
    ms.list.clear();
    ms.of_record.assign(static_cast<std::size_t>(mecab_count), 0);
    ms.texts.clear();
    ms.readings.clear();
    // Views are taken once the buffers are complete.
    std::vector<std::pair<std::size_t, std::size_t>>& starts = ms.starts;
    starts.clear();
    for (int j = 0; j < mecab_count; ++j) {
        if (j == 0 || mecab[j].kind != kContinuationKind) {
            ms.list.push_back({mecab[j].kind, 0, false, true, true, true, true, 0, true, true,
                               mecab[j].extra_values[kMorphemeDetailsValue], {}, {},
                               !starts.empty() && (std::string_view(ms.texts).substr(starts.back().first) == "を" ||
                                                   std::string_view(ms.texts).substr(starts.back().first) == "が")});
            starts.push_back({ms.texts.size(), ms.readings.size()});
        }
        Morpheme& m = ms.list.back();
        ++m.chars;
        const int cls = sjis_char_class(mecab[j].surface);
        m.kanji = m.kanji || cls == kClassKanji;
        m.katakana = m.katakana && (cls == kClassKatakana || cls == kClassProlonged);
        m.prolonged = m.prolonged && cls == kClassProlonged;
        m.kana = m.kana && (cls == kClassHiragana || cls == kClassKatakana || cls == kClassProlonged);
        m.kanji_only = m.kanji_only && cls == kClassKanji;
        if (m.own_chars == m.chars - 1 && (m.chars == 1 || mecab[j].extra_values[kMorphemeStartValue] != 1)) {
            ++m.own_chars;
            m.own_kana = m.own_kana && (cls == kClassHiragana || cls == kClassKatakana || cls == kClassProlonged);
            m.own_kanji_only = m.own_kanji_only && cls == kClassKanji;
        }
        ms.texts += mecab[j].surface;
        ms.readings += mecab[j].reading;
        ms.of_record[static_cast<std::size_t>(j)] = static_cast<int>(ms.list.size()) - 1;
    }
    const std::string_view texts = ms.texts;
    const std::string_view readings = ms.readings;
    for (std::size_t m = 0; m < ms.list.size(); ++m) {
        const std::size_t text_end = m + 1 < starts.size() ? starts[m + 1].first : texts.size();
        const std::size_t reading_end = m + 1 < starts.size() ? starts[m + 1].second : readings.size();
        ms.list[m].text = texts.substr(starts[m].first, text_end - starts[m].first);
        ms.list[m].reading = readings.substr(starts[m].second, reading_end - starts[m].second);
    }
}

// Pieces of a kana word that MeCab did not know, for the breaks a noun: a classical auxiliary in
// kana after no 連用 form of an inflected word (ふせぐ|し|くみ), one kana before a morpheme that
// begins with a small kana, which no word does (が|に|ゃんにゃん, は|き|ゃっきゃっと), and the
// volitional う after no 未然 form.
void take_kana_fragments_for_nouns(std::vector<Morpheme>& morphemes) {
    for (std::size_t m = 0; m < morphemes.size(); ++m) {
        Morpheme& k = morphemes[m];
        if (!k.kana || k.katakana) continue;
        // The classical copula after a noun is no fragment either (いだいなる, しずかなる, ははなる).
        const bool classical = (k.details & kClassicalDetail) != 0 &&
                               !(m > 0 && is_inflecting_kind(morphemes[m - 1].kind) &&
                                 (morphemes[m - 1].details & kContinuativeDetail) != 0) &&
                               !(m > 0 && k.kind == kKindAuxiliary && (is_noun_kind(morphemes[m - 1].kind) ||
                                                                       morphemes[m - 1].kind == kKindAdverbialNoun));
        const bool cut_late = k.chars == 1 && m + 1 < morphemes.size() && morphemes[m + 1].kana &&
                              cannot_begin_word(morphemes[m + 1].text) && !morphemes[m + 1].text.starts_with("ー") &&
                              !morphemes[m + 1].text.starts_with("々");
        // The volitional う after no 未然 form (水で|う|がい, 毎朝|う|がい) is the first kana of a kana
        // word that MeCab did not know.
        const bool stray_volitional = k.text == "う" && k.kind == kKindAuxiliary &&
                                      !(m > 0 && (morphemes[m - 1].details & kIrrealisDetail) != 0);
        if (classical || cut_late || stray_volitional) k.kind = 1;
    }
}

// MeCab's verbs whose first kanji the matcher read in a Sino-Japanese reading, which no verb's stem
// takes, for the breaks nouns: MeCab's verb came with a reading the matcher did not take (来庁
// らいちょー, MeCab 来 き with the suffix 庁; 誤飲 ごいん, MeCab 誤 あやま), and the word is the
// matcher's. A verb read with another native reading stays a verb (割る わる, MeCab われる).
void take_misread_verbs_for_nouns(SegmentMorphemes& ms, const YomiArray& out, const YomiArray& mecab, int mecab_count,
                                  const std::vector<int>& pos) {
    for (int j = 0; j < mecab_count;) {
        Morpheme& verb = ms.list[static_cast<std::size_t>(ms.of_record[static_cast<std::size_t>(j)])];
        const int chars = verb.chars;
        if (is_verb_kind(verb.kind) && verb.kanji && sjis_char_class(mecab[j].surface) == kClassKanji) {
            std::string ours;
            std::string theirs;
            bool paired = true;
            for (int c = j; c < j + chars && c < mecab_count; ++c) {
                if (sjis_char_class(mecab[c].surface) != kClassKanji) break;
                paired = paired && pos[static_cast<std::size_t>(c)] >= 0;
                if (!paired) break;
                ours += out[pos[static_cast<std::size_t>(c)]].reading;
                theirs += mecab[c].reading;
            }
            if (paired && !ours.empty() && !theirs.empty() && with_u_for_prolonged(ours) != with_u_for_prolonged(theirs) &&
                dictionaries().onyomi_index.has_pair(mecab[j].surface,
                                                     with_u_for_prolonged(out[pos[static_cast<std::size_t>(j)]].reading))) {
                verb.kind = 1;
            }
        }
        j += chars;
    }
}

// Word breaks that a mimetic word with its と decides, whatever MeCab made of the kana around it
// (風鈴|がち|りん|と, 床|にごろ|ん|と, が|ぱたぱたとはためいている, a word it could not read): after
// a particle that follows a word of kanji or katakana, a word said twice (ぱたぱた, ちゅんちゅん,
// きゅっきゅっ) or one of one or two morae with ん or っ (ちりん, ごろん, ぎいっ), and then と, is a
// word of its own, joined to nothing before it and followed by a word (but for する: ほっと した is the
// suru rules'); so is a word said twice with と that opens the segment (、みゃあみゃあと). Per out
// record: 1 a break before it, -1 none, 0 the rules decide.
// decided is filled; at is a buffer for the records with a surface.
void mimetic_word_breaks(const YomiArray& out, int n, std::vector<int>& decided, std::vector<int>& at) {
    decided.assign(static_cast<std::size_t>(n), 0);
    at.clear();
    for (int i = 0; i < n; ++i) {
        if (!out[i].surface.empty()) at.push_back(i);
    }
    const int m = static_cast<int>(at.size());
    const auto text = [&](int c) -> std::string_view { return c < m ? std::string_view(out[at[c]].surface) : ""; };
    const auto kana = [&](int c) { return is_hiragana_char(text(c)) || text(c) == "ー"; };
    // The length of the mora at c: a kana that can begin a word, with a small kana after it.
    const auto mora = [&](int c) {
        if (!is_hiragana_char(text(c)) || cannot_begin_word(text(c)) || text(c) == "ん") return 0;
        return is_small_kana(text(c + 1)) && text(c + 1) != "っ" ? 2 : 1;
    };
    const auto same = [&](int a, int b, int length) {
        for (int d = 0; d < length; ++d) {
            if (text(a + d) != text(b + d)) return false;
        }
        return true;
    };
    // The kana after と begin a form of する: し, する, すれ, させ, され, せず.
    const auto suru_form = [&](int c) {
        const std::string_view next = text(c + 1);
        return text(c) == "し" || (text(c) == "す" && (next == "る" || next == "れ")) ||
               (text(c) == "さ" && (next == "せ" || next == "れ")) || (text(c) == "せ" && next == "ず");
    };
    // The と that ends a mimetic word from start, or -1. Opening the segment, it is only a word said
    // twice: なんとも, なんとか and もっとも are words of their own.
    const auto mimetic_end = [&](int start, bool opens) {
        if (const int a = mora(start); a > 0 && kana(start + a)) {
            const int half = a + 1;
            if (same(start, start + half, half) && text(start + 2 * half) == "と") return start + 2 * half;
        }
        if (opens) return -1;
        for (int c = start, morae_seen = 0; morae_seen < 2 && mora(c) > 0;) {
            c += mora(c);
            ++morae_seen;
            // Not っと or んと that goes on as a word of its own (しっとり, うっとり).
            if ((text(c) == "ん" || text(c) == "っ") && text(c + 1) == "と" && text(c + 2) != "り") return c + 1;
        }
        return -1;
    };
    const auto word = [&](int start, int to) {
        decided[static_cast<std::size_t>(at[start])] = 1;
        for (int c = start + 1; c <= to; ++c) decided[static_cast<std::size_t>(at[c])] = -1;
        if (to + 1 < m && !suru_form(to + 1)) decided[static_cast<std::size_t>(at[to + 1])] = 1;
    };
    if (const int to = mimetic_end(0, true); to > 0) word(0, to);
    for (int t = 1; t + 3 < m; ++t) {
        // A particle after a word of kanji or katakana.
        const int before = sjis_char_class(text(t - 1));
        if ((before != kClassKanji && before != kClassKatakana) || !is_char_of(text(t), "がにをではもへのや")) continue;
        const int to = mimetic_end(t + 1, false);
        if (to < 0) continue;
        decided[static_cast<std::size_t>(at[t])] = -1;
        word(t + 1, to);
        t = to;
    }
}

// Words in hiragana that MeCab cuts into pieces of its own (ただ|いま, さ|か|さま, よう|す, だ|あれ,
// いっしょう|けんめい, おたま|じゃ|くし, だ|ん|ご, いの|しし), which braille writes whole, and greetings
// that it cuts wrongly once they are drawn out (いっ|てらっ|しゃ|ー|い), which braille writes as their
// words, divided at the blank (いって らっしゃーい, いって きまーす).
constexpr std::array<std::string_view, 10> kUndividedKanaWords{
    "ただいま", "さかさま", "ようす", "だあれ", "いっしょうけんめい", "おたまじゃくし", "だんご", "いのしし",
    "いって らっしゃ", "いって きま"};
// The first bytes of those words: a record whose surface begins otherwise begins none of them.
constexpr std::array<bool, 256> kUndividedKanaFirstBytes = [] {
    std::array<bool, 256> first{};
    for (const std::string_view word : kUndividedKanaWords) first[static_cast<unsigned char>(word[0])] = true;
    return first;
}();

// No break inside one of the words above where the text holds it from the start of one of MeCab's
// morphemes to the end of another, and one before it after a particle (のわ だあれ) or after a word
// of two kanji, a part of its own (つきみ だんご). opens: the out records where a morpheme of MeCab's
// begins.
void undivided_kana_words(const YomiArray& out, int n, const std::vector<bool>& opens, std::vector<int>& decided) {
    for (int i = 0; i < n; ++i) {
        if (!opens[static_cast<std::size_t>(i)]) continue;
        if (!out[i].surface.empty() && !kUndividedKanaFirstBytes[static_cast<unsigned char>(out[i].surface[0])]) continue;
        for (const std::string_view word : kUndividedKanaWords) {
            if (!out[i].surface.empty() && !word.starts_with(out[i].surface)) continue;
            std::size_t matched = 0;
            int e = i;
            int divided = -1;  // the record after the phrase's blank
            for (; e < n && matched < word.size(); ++e) {
                if (out[e].surface.empty()) continue;
                if (word[matched] == ' ') {
                    divided = e;
                    ++matched;
                }
                if (word.substr(matched, out[e].surface.size()) != out[e].surface) break;
                matched += out[e].surface.size();
            }
            if (matched != word.size() || (e < n && !opens[static_cast<std::size_t>(e)] && !out[e].surface.empty())) {
                continue;
            }
            for (int c = i + 1; c < e; ++c) decided[static_cast<std::size_t>(c)] = c == divided ? 1 : -1;
            int before = i - 1;
            while (before >= 0 && out[before].surface.empty()) --before;
            const bool after_kanji_word = before >= 1 && sjis_char_class(out[before].surface) == kClassKanji &&
                                          sjis_char_class(out[before - 1].surface) == kClassKanji;
            if (before >= 0 && (is_char_of(out[before].surface, "はがをにのへとでもや") || after_kanji_word)) {
                decided[static_cast<std::size_t>(i)] = 1;
            }
        }
    }
}

// The out record of each MeCab record, or -1: they pair in order, as for the particles.
void pair_records(const YomiArray& out, int n, const YomiArray& mecab, int mecab_count, std::vector<int>& pos) {
    pos.assign(static_cast<std::size_t>(mecab_count), -1);
    for (int i = 0, j = 0; i < n && j < mecab_count; ++i) {
        if (out[i].surface.empty()) continue;
        if (out[i].surface == mecab[j].surface) pos[static_cast<std::size_t>(j)] = i;
        ++j;
    }
}

// The compounds of MeCab's morphemes: one of its nouns of four kanji or more, or a run of its kanji
// nouns, prefixes and suffixes that holds more than one word, divided where their parts begin.
void divide_compounds(CompoundDivision& division, const SegmentMorphemes& ms, int mecab_count) {
    for (int j0 = 0; j0 < mecab_count;) {
        int j1 = j0;
        int words = 0;
        int next = j0;  // where the next run may begin
        bool single_noun = false;
        while (j1 < mecab_count) {
            const Morpheme& m = ms.at_record(j1);
            // One of MeCab's nouns of kanji and kana is a compound of its own (粗大ごみ, 種子島宇宙センター).
            if (words == 0 && mixed_noun(m)) {
                single_noun = true;
                ++words;
                next = j1 + m.chars;
                j1 += m.own_chars;
                break;
            }
            if (!compound_member(m)) break;
            single_noun = words == 0 && (m.kind == 1 || m.kind == kKindPersonName || m.kind == 3 || m.kind == 4 ||
                                         m.kind == kKindSuruNoun || m.kind == kKindAdverbialNoun);
            ++words;
            next = j1 + m.chars;
            if (!m.kanji_only) {
                j1 += m.own_chars;
                break;
            }
            j1 += m.chars;
        }
        if (words == 1 && single_noun && mixed_noun(ms.at_record(j0))) {
            division.divide_mixed(j0, j1);
        } else if (words > 1 || (words == 1 && single_noun)) {
            division.divide(j0, j1);
        }
        j0 = next > j0 ? next : j0 + ms.at_record(j0).chars;
    }
}

// A run of MeCab's names of kanji (a family name and a given name), divided where the dictionary's
// words are.
void divide_names(CompoundDivision& division, const SegmentMorphemes& ms, int mecab_count) {
    for (int j0 = 0; j0 < mecab_count;) {
        int j1 = j0;
        int next = j0;
        while (j1 < mecab_count) {
            const Morpheme& m = ms.at_record(j1);
            if (m.kind != kKindPersonName || !m.kanji_only) break;
            next = j1 + m.chars;
            // A suffix that MeCab joined to a name is no name of its own (信濃|路 しなのじ, not しな の じ).
            if (m.own_chars < m.chars && !division.title_after_name(j1 + m.own_chars, next)) {
                j1 += m.own_chars;
                break;
            }
            j1 = next;
        }
        if (j1 > j0) {
            division.divide_title(j0, j1);
            division.divide_name(j0, j1);
        }
        j0 = next > j0 ? next : j0 + ms.at_record(j0).chars;
    }
}

// Record r's reading goes on after a small っ that ends the last reading of result: the first half
// of a doubled consonant, which no word ends in (せいろっかっけい, いってらっしゃい), before a kana of
// the か, さ, た or ぱ rows.
bool after_doubling_tsu(const YomiArray& result, const YomiData& r) {
    const auto last = std::find_if(result.rbegin(), result.rend(), [](const YomiData& d) { return !d.surface.empty(); });
    if (last == result.rend() || !last->reading.ends_with("っ") || r.reading.size() < 2) return false;
    return is_char_of(std::string_view(r.reading).substr(0, 2),
                      "かきくけこさしすせそたちつてとぱぴぷぺぽカキクケコサシスセソタチツテトパピプペポ");
}

// What a rule between two morphemes decides: a word break before the morpheme, none, or the
// matcher's choice.
enum class Break { BREAK, JOIN, AS_MATCHED };

// The place where morpheme k begins after morpheme p, as the rules between morphemes see it.
struct BreakSite {
    const YomiArray& out;
    int n;
    const YomiArray& mecab;
    int mecab_count;
    const SegmentMorphemes& ms;
    const std::vector<int>& pos;
    const std::vector<bool>& compound_break;
    const std::vector<bool>& compound_join;
    const YomiArray& result;  // the records before r, with the breaks so far
    int i;                    // r's index in out
    int mj;                   // r's MeCab record
    const YomiData& r;
    int morpheme;             // k's index
    int previous_morpheme;    // p's index
    const Morpheme& p;
    const Morpheme& k;
    const Morpheme* next;     // the morpheme after k, if any
    std::string_view previous_surface;
    bool opens_phrase;        // no word stands before the segment

    // A word break ends the result.
    bool has_break_before() const {
        return !result.empty() && result.back().surface.empty() && result.back().reading == " ";
    }
    // The morpheme after k is a ー that MeCab cut off a kana word (にゃ|ー).
    bool lengthened() const { return next != nullptr && next->prolonged; }
    // The word before ー is an inflected word, whose ending goes on after the ー: すご|ー|い.
    bool lengthened_inflection() const {
        return p.prolonged && previous_morpheme > 0 && k.kana && !k.katakana &&
               is_inflecting_kind(ms.list[static_cast<std::size_t>(previous_morpheme) - 1].kind);
    }
    // The morpheme before p, if any.
    const Morpheme* before_p() const {
        return previous_morpheme > 0 ? &ms.list[static_cast<std::size_t>(previous_morpheme) - 1] : nullptr;
    }
    // The morae of the compound's part before k: the records since the break before it that belong
    // to such parts (the result's records with a surface pair with MeCab's mj - 1, mj - 2, ...).
    int part_morae_before() const {
        int count = 0;
        int jj = mj - 1;
        for (std::size_t t = result.size(); t-- > 0 && jj >= 0;) {
            if (result[t].surface.empty()) {
                if (result[t].reading == " " && count > 0) break;  // not the break before k
                continue;
            }
            const int m = ms.of_record[static_cast<std::size_t>(jj)];
            if (!mora_compound_part(ms.list[static_cast<std::size_t>(m)], ms.after(m))) break;
            count += morae(result[t].reading);
            --jj;
        }
        return count;
    }
    // The characters of the part before k: the records with a surface since the break before it.
    int part_chars_before() const {
        int count = 0;
        for (std::size_t t = result.size(); t-- > 0;) {
            if (result[t].surface.empty()) {
                if (result[t].reading == " " && count > 0) break;  // not the break before k
                continue;
            }
            ++count;
        }
        return count;
    }
    // The reading of k, with the suffix MeCab joined to it; own: without it.
    std::string k_reading(bool own = false) const {
        std::string reading;
        for (int c = mj; c < mj + (own ? k.own_chars : k.chars) && c < mecab_count; ++c) {
            if (pos[static_cast<std::size_t>(c)] >= 0) reading += out[pos[static_cast<std::size_t>(c)]].reading;
        }
        return reading;
    }
};

using BreakRule = std::optional<Break> (*)(const BreakSite&);

// ---- The rules between morphemes, in the order they are tried: the first that speaks decides. ----

// The okurigana of the word before: てあらい, not てあら い.
std::optional<Break> okurigana_of_word_before(const BreakSite& s) {
    if (okurigana_of(s.result, s.mecab, s.mj - s.p.chars, s.p.chars, s.r.surface)) return Break::JOIN;
    return std::nullopt;
}

// The noun in hiragana p and the verb k after it make a verb of the dictionary written in kana and
// kanji, in k's form or its dictionary form (ふり|返っ: ふり返る, ほり|起こし): MeCab took the verb's
// first part for a noun.
bool compound_verb_in_kana_and_kanji(const Morpheme& p, const Morpheme& k) {
    if ((p.kind != 1 && p.kind != kKindSuruNoun) || !p.kana || p.katakana || p.chars > 3 ||
        (p.details & kPronounDetail) != 0 || k.kind != kKindVerb || k.text.size() < 2 ||
        sjis_char_class(k.text.substr(0, 2)) != kClassKanji) {
        return false;
    }
    const auto& index = dictionaries().dictionary_index;
    const std::string head = std::string(p.text) + std::string(k.text);
    if (index.find(head) || index.find(head + "る")) return true;
    if (k.text.size() < 4 || !is_hiragana_char(k.text.substr(k.text.size() - 2))) return false;
    const std::string stem = head.substr(0, head.size() - 2);
    for (const std::string_view ending : {"う", "く", "ぐ", "す", "つ", "ぬ", "ぶ", "む", "る"}) {
        if (index.find(stem + std::string(ending))) return true;
    }
    return false;
}

// MeCab cut kana of one character out of a word of kana and kanji that the matcher read whole
// (う|が|い|薬 for うがい薬), or the kana off a verb's kanji: the matcher's word stands.
std::optional<Break> kana_of_matched_word(const BreakSite& s) {
    if (s.p.kana && s.k.own_kana && (s.p.chars == 1 || s.k.own_chars == 1) && in_matched_word(s.out, s.n, s.i)) {
        return Break::AS_MATCHED;
    }
    // Nor a verb of kana and kanji whose kana MeCab took for a noun (くり|返す: くりかえす), also in
    // another form than the dictionary's (ふり|返っ|た: ふりかえった).
    if (is_noun_kind(s.p.kind) && s.p.kana && !s.p.katakana && is_verb_kind(s.k.kind) &&
        in_matched_word(s.out, s.n, s.i, true)) {
        return Break::AS_MATCHED;
    }
    if (compound_verb_in_kana_and_kanji(s.p, s.k)) return Break::JOIN;
    return std::nullopt;
}

// A kana particle of MeCab's of one or two characters that opens the segment, after punctuation or
// an opening bracket, has no word before it to join: it begins the kana word that goes on after it
// (、ほどよく, 「をかし」). なんて and its kin are words of their own (、なんて きれいな).
std::optional<Break> no_particle_at_segment_start(const BreakSite& s) {
    if (s.previous_morpheme == 0 && s.opens_phrase && s.p.kind == kKindParticle && s.p.kana && s.p.chars <= 2 &&
        s.k.own_kana && !s.k.katakana) {
        return Break::JOIN;
    }
    return std::nullopt;
}

// No word begins after the っ of a doubled consonant (いってらっ|しゃーい), but after an interjection,
// whose っ is a stop of its own (あっ かわいい).
std::optional<Break> doubled_consonant(const BreakSite& s) {
    if (s.p.kind != 20 && after_doubling_tsu(s.result, s.r)) return Break::JOIN;
    return std::nullopt;
}

// A kana that MeCab takes for a particle that ends a sentence (な, よ, ね) after another particle, and
// before kana that go on with no particle between, is the first kana of a word in kana it did not
// know (に|な|ま|はげ: よるに なまはげ, に|よ|もぎ: にわに よもぎ): a break before it, and none
// after it.
bool stray_final_particle(const Morpheme* before, const Morpheme& m, const Morpheme* after) {
    if (before == nullptr || after == nullptr || before->kind != kKindParticle || m.kind != kKindParticle ||
        m.chars != 1 || !is_char_of(m.text, "なよねさぞぜ")) {
        return false;
    }
    return after->own_kana && !after->katakana && !after->prolonged && after->kind != kKindParticle &&
           after->kind != kKindCompoundParticle && after->kind != kKindAuxiliary && after->kind != kContinuationKind &&
           !cannot_begin_word(after->text);
}
std::optional<Break> word_from_stray_particle(const BreakSite& s) {
    if (stray_final_particle(&s.p, s.k, s.next)) return Break::BREAK;
    if (stray_final_particle(s.before_p(), s.p, &s.k)) return Break::JOIN;
    return std::nullopt;
}

// No particle after the particle は: a kana word begins (彼わ へへっと).
std::optional<Break> no_particle_after_wa(const BreakSite& s) {
    if (s.k.kind == kKindParticle && (s.r.surface == "は" || s.r.surface == "へ") && s.r.reading == s.r.surface &&
        after_particle_wa(s.out, s.i)) {
        return Break::BREAK;
    }
    return std::nullopt;
}

// Inside a kana word: ちょっと, にゃー, きゃーきゃー, わーわー, すごーく; and the ending of an
// inflected word lengthened inside, however MeCab cut it (すご|ー|いと, いただき|ま|ー|す).
std::optional<Break> inside_kana_word(const BreakSite& s) {
    const Morpheme& p = s.p;
    const Morpheme& k = s.k;
    if (cannot_begin_word(s.r.surface) || k.prolonged || (k.kana && p.kana && k.text == p.text) ||
        said_twice_across(s.ms.list, s.morpheme) || lengthening_vowel(p, k) ||
        (p.prolonged && k.kana && (k.chars == 1 || s.lengthened() || s.lengthened_inflection())) ||
        lengthened_polite_ending(s.ms.list, s.morpheme)) {
        return Break::JOIN;
    }
    return std::nullopt;
}

// A mimetic word that MeCab cut begins after a particle: わ かぷかぷ.
std::optional<Break> mimetic_word_after_particle(const BreakSite& s) {
    if (s.p.kind == kKindParticle && s.k.own_kana && said_twice_across(s.ms.list, s.morpheme, true)) return Break::BREAK;
    return std::nullopt;
}

// 大 after a numeral joins it, and the word after stands apart: 4だい ぶんめい.
std::optional<Break> word_after_numeral_dai(const BreakSite& s) {
    if (s.p.kind == kKindPrefix && after_numeral_dai(s.ms.list, s.previous_morpheme, s.mecab, s.mj)) return Break::BREAK;
    return std::nullopt;
}

// A prefix after a noun or an amount with its counter begins the next part: じどー おそーじ, にほん
// しんきろく, 1ねんかん ごりよー (a bare numeral takes 大 as its suffix: 3だい).
std::optional<Break> prefix_after_noun(const BreakSite& s) {
    const bool amount = s.p.kind == kKindNumeral && s.p.own_chars < s.p.chars;
    if (s.k.kind == kKindPrefix && (is_noun_kind(s.p.kind) || s.p.kind == kKindAdverbialNoun || amount)) {
        return Break::BREAK;
    }
    return std::nullopt;
}

// A prefix joins the word after it (おばあちゃん, ごきにゅー, だい1), but for the prefixes of an
// amount, which stand apart from it (やく 1かげつ, やく はんぶん).
std::optional<Break> word_after_prefix(const BreakSite& s) {
    if (s.p.kind == kKindPrefix) return is_amount_prefix(s.p.text) ? Break::BREAK : Break::JOIN;
    return std::nullopt;
}

// 対 of a score and 当たり of a rate join the amount: 2たい1, 1リットルあたり.
std::optional<Break> score_and_rate(const BreakSite& s) {
    if (s.p.kind == kKindNumeral && (s.k.text == "対" || s.k.text == "当たり" || s.k.text == "あたり")) {
        return Break::JOIN;
    }
    if (s.k.kind == kKindNumeral && s.p.text == "対" && s.before_p() != nullptr && s.before_p()->kind == kKindNumeral) {
        return Break::JOIN;
    }
    return std::nullopt;
}

// A numeral in kana, or one of kanji read ひと or ふた, joins the noun it counts with: ひとさじ, ふたくち,
// ひとやすみ (一|休み|する).
std::optional<Break> noun_counted_in_kana(const BreakSite& s) {
    if (s.p.kind != kKindNumeral || !(is_noun_kind(s.k.kind) || nominal_verb(s.k, s.next))) return std::nullopt;
    if (s.p.kana && !s.p.katakana) return Break::JOIN;
    const int last = s.mj - 1;
    if (s.p.chars == 1 && last >= 0 && s.pos[static_cast<std::size_t>(last)] >= 0) {
        const std::string_view reading = s.out[s.pos[static_cast<std::size_t>(last)]].reading;
        if (reading == "ひと" || reading == "ふた") return Break::JOIN;
    }
    return std::nullopt;
}

// A bare numeral of one kanji after a given name of one kanji ends the name (虔|十 けんじゅー).
std::optional<Break> numeral_in_given_name(const BreakSite& s) {
    if (s.k.kind == kKindNumeral && s.k.chars == 1 && s.k.kanji && s.p.kind == kKindPersonName && s.p.chars == 1 &&
        (s.p.details & kGivenNameDetail) != 0) {
        return Break::JOIN;
    }
    return std::nullopt;
}

// A numeral after an amount with its counter begins an amount of its own: 1にち 2かい, みっか みばん,
// いちじゅー さんさい; but an amount said twice is one word (ひとりひとり, ひとつひとつ).
std::optional<Break> numeral_after_amount(const BreakSite& s) {
    if (s.k.kind == kKindNumeral && s.p.kind == kKindNumeral && s.p.own_chars < s.p.chars && s.k.text != s.p.text) {
        return Break::BREAK;
    }
    return std::nullopt;
}

// A noun after an ordinal without a counter: だい4 すいよーび, だい3 セクター (a numeral MeCab leaves bare before
// a noun is often its counter: 3れんきゅー, 21せいき).
std::optional<Break> noun_after_ordinal(const BreakSite& s) {
    const Morpheme& p = s.p;
    const Morpheme& k = s.k;
    if (p.kind == kKindNumeral && p.own_chars == p.chars && s.before_p() != nullptr && s.before_p()->text == "第" &&
        (k.kanji || k.katakana) && k.own_chars >= 2 && (is_noun_kind(k.kind) || k.kind == kKindAdverbialNoun)) {
        return Break::BREAK;
    }
    return std::nullopt;
}

// Counters that make one verb with する: 2ばいする, 1ぱくする, 1しゅーする.
constexpr std::array<std::string_view, 3> kSuruCounters{"倍", "泊", "周"};

// する after an amount is a word: 1つ する, 3かい する; but for the counters above, which it joins.
std::optional<Break> suru_after_amount(const BreakSite& s) {
    if (s.k.kind != kKindSuruVerb || !counted_amount(s.p)) return std::nullopt;
    const bool verb = std::any_of(kSuruCounters.begin(), kSuruCounters.end(),
                                  [&](std::string_view counter) { return s.p.text.ends_with(counter); });
    return verb ? Break::JOIN : Break::BREAK;
}

// A part of a compound noun begins: にっしん せんそー, にほん しんきろく.
std::optional<Break> compound_part_begins(const BreakSite& s) {
    if (s.compound_break[static_cast<std::size_t>(s.i)]) return Break::BREAK;
    if (s.compound_join[static_cast<std::size_t>(s.i)]) return Break::JOIN;
    return std::nullopt;
}

// A suffix of kanji that MeCab put after a particle or an adjective is a noun (noun_taken_for_suffix),
// and with a noun of kanji after it that makes a word of the dictionary, read as the records read it,
// it is that word: に|拍|動 きそくてきに はくどー, ちからづよく はくどー.
std::optional<Break> word_begun_by_suffix_after_particle(const BreakSite& s) {
    if ((s.p.kind != kKindParticle && s.p.kind != kKindAdjective) || s.p.own_chars >= s.p.chars || !s.k.kanji ||
        !is_noun_kind(s.k.kind)) {
        return std::nullopt;
    }
    const std::size_t own = 2 * static_cast<std::size_t>(s.p.own_chars);
    if (s.p.text.size() <= own || !is_all_kanji(s.p.text.substr(own))) return std::nullopt;
    const std::string word = std::string(s.p.text.substr(own)) + std::string(s.k.text);
    const auto value = dictionaries().dictionary_index.find(word);
    if (!value) return std::nullopt;
    std::string ours;
    for (int c = s.mj - (s.p.chars - s.p.own_chars); c < s.mj + s.k.chars && c < s.mecab_count; ++c) {
        if (s.pos[static_cast<std::size_t>(c)] < 0) return std::nullopt;
        ours += s.out[s.pos[static_cast<std::size_t>(c)]].reading;
    }
    if (plain_reading(*value) != with_u_for_prolonged(ours)) return std::nullopt;
    return Break::JOIN;
}

// MeCab cut a word of the matcher's that it read otherwise: 予熱|し, MeCab 予|熱し.
std::optional<Break> word_misread_by_mecab(const BreakSite& s) {
    if (!s.has_break_before() && misread_boundary(s.result, s.r, s.mecab[s.mj], s.p)) return Break::AS_MATCHED;
    return std::nullopt;
}

// A kana word that MeCab cut into fragments: さい|ころ, そろ|ばん, どん|ぶら|こ; and ば after a 連用
// form, which no ば follows, before such a fragment (たち|ば|さ|み: たちばさみ).
std::optional<Break> kana_word_in_fragments(const BreakSite& s) {
    if (misparsed_kana(s.p, s.k, s.next)) return Break::JOIN;
    const Morpheme* before = s.before_p();
    if (s.p.kind == kKindParticle && s.p.text == "ば" && before != nullptr && is_verb_kind(before->kind) &&
        (before->details & kContinuativeDetail) != 0 && s.next != nullptr && misparsed_kana(s.k, *s.next, nullptr)) {
        return Break::JOIN;
    }
    return std::nullopt;
}

// A noun read voiced as a compound's second part joins a first part made of a verb, a 連用 form or a
// noun in its okurigana: おくりがな (送り|仮名, かな alone), たのまれごと, ねがいごと. Nouns in hiragana
// that begin voiced of their own (ごみ, ごま) are no such part.
std::optional<Break> voiced_part_after_verb_noun(const BreakSite& s) {
    const Morpheme& p = s.p;
    const Morpheme& k = s.k;
    const bool verb_form = is_verb_kind(p.kind) && (p.details & kContinuativeDetail) != 0 &&
                           (p.details & kJoiningFormDetail) == 0;
    const bool verb_noun = p.kind == 1 && ends_in_okurigana(p);
    if (!(verb_form || verb_noun) || !(is_noun_kind(k.kind) || k.kind == 11) || k.katakana) return std::nullopt;
    const std::string_view own = std::string_view(k.text).substr(0, 2 * static_cast<std::size_t>(k.own_chars));
    if (k.own_kana) {
        const bool voiced = std::any_of(kVoicedKana.begin(), kVoicedKana.end(),
                                        [&](const auto& pair) { return own.starts_with(pair.first); });
        const bool own_noun = std::find(kVoicedKanaNouns.begin(), kVoicedKanaNouns.end(), own) != kVoicedKanaNouns.end();
        return voiced && !own_noun ? std::optional<Break>(Break::JOIN) : std::nullopt;
    }
    if (sjis_char_class(own) != kClassKanji) return std::nullopt;
    const auto alone = dictionaries().dictionary_index.find(own);
    if (alone && voiced_reading(s.k_reading(true), plain_reading(*alone))) return Break::JOIN;
    return std::nullopt;
}

// A kana word with ー (わーわー, にゃー, すごーい) stands apart from the particle or word before it,
// however MeCab cut it; but an auxiliary or a particle after an inflected word joins it (やったー,
// まってー), and a kana that opens the text is no particle (な|がーい).
std::optional<Break> lengthened_kana_word(const BreakSite& s) {
    const Morpheme& p = s.p;
    const Morpheme& k = s.k;
    if (s.lengthened() && !k.kanji && !p.prolonged &&
        !((k.kind == kKindAuxiliary || k.kind == kKindParticle) && is_inflecting_kind(p.kind)) &&
        !(p.kana && p.chars == 1 && s.previous_morpheme == 0)) {
        return Break::BREAK;
    }
    return std::nullopt;
}

// する after a noun of one kanji in its native reading, を left out: かお して. After another noun,
// or a mimetic word, する joins it: べんきょーして, まるあらいしたり, おあずかりして, じめじめした,
// ゆっくりする. After a particle, an adjective, an adverb or a noun used as one it is a word: てに する,
// たいせつに する, と させて, はやく しないと, よく する, まいにち する, ひとつ しない (but
// ひとまわりする, an action).
std::optional<Break> suru_verb(const BreakSite& s) {
    const Morpheme& p = s.p;
    if (s.k.kind != kKindSuruVerb) return std::nullopt;
    if (native_noun(p, s.result)) return Break::BREAK;
    // する after する: the first is the okurigana of a noun that MeCab read without it (長押|し|する,
    // ながおしする); after a verb's 連用 form, a noun made of the verb (立ち読み|する).
    if (p.kind == kKindSuruVerb ||
        (p.kind == kKindVerb && (p.details & kContinuativeDetail) != 0 &&
         (p.details & (kJoiningFormDetail | kAuxiliaryVerbDetail)) == 0)) {
        return Break::JOIN;
    }
    // A noun used as an adverb that is made of a verb names an action: ひとまわりする, ひとやすみする.
    const bool action = p.kind == kKindAdverbialNoun && ends_in_okurigana(p);
    if (is_noun_kind(p.kind) || action || honorific_stem(s.ms.list, s.previous_morpheme) || mimetic_adverb(p)) {
        return Break::JOIN;
    }
    if (p.kind == kKindParticle || p.kind == kKindCompoundParticle || p.kind == kKindAdjective || p.kind == kKindAdverb ||
        p.kind == kKindAdverbialNoun) {
        return Break::BREAK;
    }
    return std::nullopt;
}

// The stems of adjectives in ない that are no nouns of their own: the two make one word (そっけない,
// だらしない, とんでもない, に ちがいない).
constexpr std::array<std::string_view, 19> kFusedNaiStems{
    "あじけ", "味け", "味気", "おとなげ", "大人げ", "大人気", "ぎこち", "ぎごち", "さりげ", "さり気",
    "そっけ", "素っ気", "たあい", "他愛", "たわい", "だらし", "とんでも", "ちがい", "違い"};

// ない after a noun that MeCab takes for the stem of an adjective in ない is the adjective of its own:
// しかた ない, もんだい なく, しょーが ない; but for the stems above.
std::optional<Break> nai_after_noun(const BreakSite& s) {
    if (s.p.kind != kKindNaiStemNoun || !s.k.text.starts_with("な") || !is_inflecting_kind(s.k.kind)) return std::nullopt;
    const bool fused = std::find(kFusedNaiStems.begin(), kFusedNaiStems.end(), s.p.text) != kFusedNaiStems.end();
    return fused ? Break::JOIN : Break::BREAK;
}

// で before ない that MeCab takes for a dependent verb (おもち|で|ない) is the copula: it joins the
// word before, and ない stands apart (おもちで ない).
std::optional<Break> copula_de_before_nai(const BreakSite& s) {
    const Morpheme& p = s.p;
    const Morpheme& k = s.k;
    if (k.kind == kKindDependentVerb && k.text == "で" && s.next != nullptr && s.next->text.starts_with("な")) {
        return Break::JOIN;
    }
    if (p.kind == kKindDependentVerb && p.text == "で" && k.text.starts_with("な") &&
        (k.kind == kKindAuxiliary || k.kind == kKindVerb)) {
        return Break::BREAK;
    }
    return std::nullopt;
}

// では and でも after a noun, which MeCab may take for a conjunction, are で with a particle: they join
// the noun (ハードルそーでわ).
std::optional<Break> de_particles_after_noun(const BreakSite& s) {
    if (s.k.kind == kKindConjunction && (s.k.text == "では" || s.k.text == "でも") && is_noun_kind(s.p.kind)) {
        return Break::JOIN;
    }
    return std::nullopt;
}

// なさい after a verb's stem that MeCab takes for a noun: ならべかえなさい.
std::optional<Break> nasai_after_verb_noun(const BreakSite& s) {
    const Morpheme& k = s.k;
    if (k.text.starts_with("なさ") && (k.kind == kKindVerb || k.kind == kKindDependentVerb) && verb_noun(s.p, &k)) {
        return Break::JOIN;
    }
    return std::nullopt;
}

// A dependent verb. すぎる joins the stem before it: むずかしすぎる, しずかすぎる, たべすぎた. Another
// stands apart after て (よんで いる, して ください), after お with a verb's stem (およみ ください) and
// after a noun (ごらん ください); after a verb's stem it joins it (もとめなさい, させなさい), also after
// a dependent verb's stem (おいて おきなさい).
std::optional<Break> dependent_verb(const BreakSite& s) {
    const Morpheme& p = s.p;
    const Morpheme& k = s.k;
    if (k.kind != kKindDependentVerb) return std::nullopt;
    const bool after_te = s.previous_surface == "て" || s.previous_surface == "で";
    if ((k.text.starts_with("すぎ") || k.text.starts_with("過ぎ")) && !after_te) return Break::JOIN;
    if (after_te || honorific_stem(s.ms.list, s.previous_morpheme) || is_noun_kind(p.kind) ||
        p.kind == kKindAdverbialNoun) {
        return Break::BREAK;
    }
    if (p.kind == kKindVerb || p.kind == kKindSuruVerb || p.kind == 24 || p.kind == kKindDependentVerb) return Break::JOIN;
    return Break::AS_MATCHED;
}

// A compound verb, or ない after する: よみおえる, しなければ. After お with a verb's stem, a noun-like
// word, a verb stands apart (おもち いただければ, おまち いただく), and after ない or ある of their
// own, no verb's stem (おとも なく ふって).
std::optional<Break> compound_verb(const BreakSite& s) {
    if (s.k.kind != kKindVerb) return std::nullopt;
    if (honorific_stem(s.ms.list, s.previous_morpheme)) return Break::BREAK;
    if ((s.p.kind == kKindVerb && (s.p.details & kAuxiliaryVerbDetail) == 0) || s.p.kind == kKindSuruVerb) {
        return Break::JOIN;
    }
    return std::nullopt;
}

// ござる stands apart, as the verb it is: ありがとー ございます, こちらで ございます.
std::optional<Break> gozaru(const BreakSite& s) {
    if ((s.k.kind == kKindAuxiliary || s.k.kind == kKindVerb) && s.k.text.starts_with("ござ")) return Break::BREAK;
    return std::nullopt;
}

// An auxiliary joins the inflected word before it, however the matcher cut them: こみあって, よみます,
// たかいです (ござる, a verb of its own, stands apart above); so does ない after a verb, which MeCab may
// take for the adjective (いえ|ない).
std::optional<Break> auxiliary_after_inflected_word(const BreakSite& s) {
    if (s.k.kind == kKindAuxiliary && is_inflecting_kind(s.p.kind)) return Break::JOIN;
    const std::string_view k = s.k.text;
    if (s.k.kind == kKindAdjective && (s.p.kind == kKindVerb || s.p.kind == kKindDependentVerb) &&
        (k == "ない" || k == "なく" || k == "なかっ" || k == "なけれ")) {
        return Break::JOIN;
    }
    return std::nullopt;
}

// Nouns of MeCab's that are particles in braille's grammar, as ほど and きり are.
constexpr std::array<std::string_view, 5> kParticleNouns{"程", "ほど", "きり", "っきり", "ぎり"};

// ほど and きり, nouns for MeCab or its particles, join the word before them as the particles they
// are: すきとおるほど, おどろくほど, 2じかんほど, それきり, でかけたきり (but ものにわ ほどが ある,
// after a particle).
std::optional<Break> particle_hodo(const BreakSite& s) {
    // MeCab may take the kana for a common noun after an adverb (一度|きり 1どきり).
    if ((s.k.kind == 11 || s.k.kind == kKindAdverbialNoun || s.k.kind == kKindParticle || (s.k.kind == 1 && s.k.kana)) &&
        std::find(kParticleNouns.begin(), kParticleNouns.end(), s.k.text) != kParticleNouns.end() &&
        s.p.kind != kKindParticle && s.p.kind != kKindCompoundParticle) {
        return Break::JOIN;
    }
    return std::nullopt;
}

// The noun よう stands apart: かける よーに, ゆめの よーな, この よーに.
std::optional<Break> noun_you(const BreakSite& s) {
    if (s.k.kind == kKindParticle && s.k.text == "よう") return Break::BREAK;
    return std::nullopt;
}

// Suffixes after a noun that MeCab takes for a verb's 連用 form.
constexpr std::array<std::string_view, 3> kSuffixesTakenForVerbs{"まじり", "交じり", "混じり"};

// Such a suffix joins the noun before it: はなうたまじり, ゆきまじり.
std::optional<Break> suffix_taken_for_verb(const BreakSite& s) {
    if (s.k.kind == kKindVerb && is_noun_kind(s.p.kind) &&
        std::find(kSuffixesTakenForVerbs.begin(), kSuffixesTakenForVerbs.end(), s.k.text) != kSuffixesTakenForVerbs.end()) {
        return Break::JOIN;
    }
    return std::nullopt;
}

// In a compound with a noun made of a verb, a part of one or two morae joins the part beside it:
// くびふり, あきてんぽ, かやぶきやね, けしわすれ (but つかいすて しょっき).
std::optional<Break> short_part_with_verb_noun(const BreakSite& s) {
    const Morpheme& p = s.p;
    const Morpheme& k = s.k;
    if (mora_compound_part(p, &k) && mora_compound_part(k, s.next) && (verb_noun(p, &k) || verb_noun(k, s.next)) &&
        (s.part_morae_before() <= 2 || morae(s.k_reading()) <= 2)) {
        return Break::JOIN;
    }
    return std::nullopt;
}

// A verb, an adjective or an adverb after a noun: よる おそく, さんせい できない, げんき よく.
std::optional<Break> inflected_word_after_noun(const BreakSite& s) {
    const Morpheme& p = s.p;
    if ((s.k.kind == kKindVerb || s.k.kind == kKindAdjective || s.k.kind == kKindAdverb) &&
        (is_noun_kind(p.kind) || p.kind == kKindNumeral || p.kind == kKindAdverbialNoun)) {
        return Break::BREAK;
    }
    return std::nullopt;
}

// A word after a particle, an inflected word or an adverb.
std::optional<Break> word_after_phrase_end(const BreakSite& s) {
    if (is_independent_kind(s.k.kind) && ends_phrase_kind(s.p.kind)) return Break::BREAK;
    return std::nullopt;
}

// A family name and a given name, however short: みなもとの よりとも.
std::optional<Break> given_name(const BreakSite& s) {
    if (s.k.kind == kKindPersonName && s.p.kind == kKindPersonName) return Break::BREAK;
    return std::nullopt;
}

// The parts of a compound noun: こくさい かいぎ. Words in katakana make one word, also with a suffix
// of kanji after them (マルチコピーき).
std::optional<Break> compound_noun_parts(const BreakSite& s) {
    const Morpheme& p = s.p;
    const Morpheme& k = s.k;
    if ((is_noun_kind(k.kind) || k.kind == kKindNaiStemNoun || k.kind == kKindAdverbialNoun) &&
        (is_noun_kind(p.kind) || p.kind == kKindNumeral || p.kind == kKindAdverbialNoun) && compound_part(p) &&
        compound_part(k, true) && (p.kanji || !k.own_kana)) {
        return Break::BREAK;
    }
    return std::nullopt;
}

// A noun of one kanji beside another part of a compound: a part of one or two morae joins the
// part beside it (のうさぎ, ぶたひきにく, しおこしょー, えんそーば, しあいまえ, かんこーきゃく), and two
// parts of three morae or more stand apart (はたけ しごと, おとこ ともだち), but for a noun voiced as
// the second part, which joins (ジャガイモばたけ). A noun of one kanji after an amount in katakana
// units is its suffix (5キロさき), an amount counted with ひと or ふた stands apart from the noun
// before it (しお ひとつまみ), and a time word beside another is no part (らいねん はる).
std::optional<Break> one_kanji_part(const BreakSite& s) {
    const Morpheme& p = s.p;
    const Morpheme& k = s.k;
    const auto by_morae = [](int before, int after) { return before >= 3 && after >= 3 ? Break::BREAK : Break::JOIN; };
    if ((k.kind == 1 || k.kind == kKindAdverbialNoun) && k.kanji && k.own_chars == 1) {
        if (p.kind == kKindNumeral && unit_in_katakana(p)) return Break::JOIN;
        const std::string reading = s.k_reading(true);
        // A noun of one or two morae that opens a compound with a noun made of a verb or a noun in
        // hiragana after it belongs to that compound, which stands apart from a word of two kanji or
        // more before it (はんぷく よことび, でんとー ぎょーじ まめまき), unless the two make a word
        // (地方|税: ちほーぜい).
        if (s.next != nullptr && compound_part(p) && p.own_kanji_only && k.own_chars == k.chars && morae(reading) <= 2 &&
            (verb_noun(*s.next, s.ms.after(s.morpheme + 1)) ||
             (s.next->kind == 1 && s.next->own_kana && !s.next->katakana && s.next->own_chars >= 2 &&
              (s.next->details & (kPronounDetail | kUnlistedDetail)) == 0)) &&
            !dictionaries().dictionary_index.find(std::string(p.text) + std::string(k.text))) {
            return Break::BREAK;
        }
        // Kana that MeCab could not read and took for a noun are no part (ざぶんと かわに).
        if (is_noun_kind(p.kind) && (p.details & kUnlistedDetail) == 0) {
            return voiced_native_part(k.text.substr(0, 2), reading) ? Break::JOIN
                                                                     : by_morae(s.part_morae_before(), morae(reading));
        }
    }
    if (p.kind == 1 && p.kanji && p.chars == 1 && (p.details & kPronounDetail) == 0 && s.part_chars_before() == 1 &&
        ((is_noun_kind(k.kind) && k.kind != kKindPersonName) || k.kind == kKindNaiStemNoun)) {
        const bool amount = k.chars >= 4 && (k.text.starts_with("ひと") || k.text.starts_with("ふた"));
        if (amount) return Break::AS_MATCHED;
        const auto r = std::find_if(s.result.rbegin(), s.result.rend(), [](const YomiData& d) { return !d.surface.empty(); });
        return by_morae(r == s.result.rend() ? 0 : morae(r->reading), morae(s.k_reading(true)));
    }
    return std::nullopt;
}

// A noun in hiragana after a noun of kanji is a part of its own (おーふく はがき), and before one
// (ふるさと のーぜい).
std::optional<Break> kana_noun_beside_kanji_noun(const BreakSite& s) {
    const Morpheme& p = s.p;
    const Morpheme& k = s.k;
    if ((p.kind == 1 || p.kind == kKindSuruNoun) && p.own_kanji_only && p.own_chars >= 2 && p.own_chars == p.chars &&
        k.kind == 1 && k.own_kana && !k.katakana && k.own_chars >= 2 && (k.details & kPronounDetail) == 0) {
        return Break::BREAK;
    }
    if (p.kind == 1 && p.own_kana && !p.katakana && p.chars >= 2 && (p.details & kPronounDetail) == 0 &&
        (k.kind == 1 || k.kind == kKindSuruNoun) && k.own_kanji_only && k.own_chars >= 2) {
        return Break::BREAK;
    }
    return std::nullopt;
}

constexpr BreakRule kBreakRules[] = {
    okurigana_of_word_before,
    kana_of_matched_word,
    doubled_consonant,
    no_particle_at_segment_start,
    no_particle_after_wa,
    word_from_stray_particle,
    inside_kana_word,
    mimetic_word_after_particle,
    word_after_numeral_dai,
    prefix_after_noun,
    word_after_prefix,
    score_and_rate,
    noun_counted_in_kana,
    numeral_in_given_name,
    numeral_after_amount,
    noun_after_ordinal,
    suru_after_amount,
    compound_part_begins,
    word_begun_by_suffix_after_particle,
    word_misread_by_mecab,
    kana_word_in_fragments,
    voiced_part_after_verb_noun,
    lengthened_kana_word,
    suru_verb,
    nai_after_noun,
    copula_de_before_nai,
    de_particles_after_noun,
    nasai_after_verb_noun,
    dependent_verb,
    compound_verb,
    gozaru,
    auxiliary_after_inflected_word,
    particle_hodo,
    noun_you,
    suffix_taken_for_verb,
    short_part_with_verb_noun,
    inflected_word_after_noun,
    word_after_phrase_end,
    given_name,
    compound_noun_parts,
    one_kanji_part,
    kana_noun_beside_kanji_noun,
};

Break decide_break(const BreakSite& site) {
    for (const BreakRule rule : kBreakRules) {
        if (const auto decided = rule(site)) return *decided;
    }
    return Break::AS_MATCHED;
}

// What the steps of mark_word_breaks fill for a segment, kept from segment to segment.
struct WordBreakBuffers {
    SegmentMorphemes morphemes;
    std::vector<int> pos;  // the out record of each MeCab record (pair_records)
    std::vector<bool> compound_break;
    std::vector<bool> compound_join;
    std::vector<int> kana_words;
    std::vector<int> with_surface;
    std::vector<bool> opens;
    YomiArray result;
};

// The walk over the matcher's records that puts and removes word breaks: inside MeCab's
// morphemes, after a particle glued to the word before, and between morphemes by the rules above.
class WordBreakWalk {
public:
    WordBreakWalk(const YomiArray& out, int n, const YomiArray& mecab, int mecab_count, WordBreakBuffers& buffers,
                  bool opens_phrase)
        : out_(out), n_(n), mecab_(mecab), mecab_count_(mecab_count), ms_(buffers.morphemes), pos_(buffers.pos),
          compound_break_(buffers.compound_break), compound_join_(buffers.compound_join), opens_phrase_(opens_phrase),
          kana_words_(buffers.kana_words), result_(buffers.result) {
        mimetic_word_breaks(out, n, kana_words_, buffers.with_surface);
        std::vector<bool>& opens = buffers.opens;
        opens.assign(static_cast<std::size_t>(n), false);
        for (int j = 0; j < mecab_count; ++j) {
            if (pos_[static_cast<std::size_t>(j)] >= 0 && (j == 0 || mecab[j].kind != kContinuationKind)) {
                opens[static_cast<std::size_t>(pos_[static_cast<std::size_t>(j)])] = true;
            }
        }
        undivided_kana_words(out, n, opens, kana_words_);
        result_.clear();
        result_.reserve(static_cast<std::size_t>(n) + 8);
    }

    // The records with the word breaks go to the buffers' result.
    void run() {
        for (int i = 0; i < n_; ++i) step(i);
        join_prolonged_kana();
    }

private:
    bool has_break() const {
        return !result_.empty() && result_.back().surface.empty() && result_.back().reading == " ";
    }
    void drop_breaks() {
        while (has_break()) result_.pop_back();
    }

    void step(int i) {
        const YomiData& r = out_[i];
        if (r.surface.empty()) {
            // One word space where a break this step put meets the matcher's (に| |たいして).
            if (!(r.reading == " " && has_break())) result_.push_back(r);
            return;
        }
        int morpheme = -1;
        bool opens = false;
        bool glued = false;
        // Records pair with MeCab's in order, as for the particles; one whose surface differs
        // takes no part.
        if (j_ < mecab_count_) {
            if (mecab_[j_].surface == r.surface) {
                morpheme = ms_.of_record[static_cast<std::size_t>(j_)];
                opens = j_ == 0 || mecab_[j_].kind != kContinuationKind;
                glued = glued_particle(mecab_, mecab_count_, j_, out_, i);
                if (!opens) breaks_inside_morpheme(i, morpheme);
            }
            ++j_;
        }
        // The word spaces inside a word of the user's corrections are the user's.
        const bool in_correction = r.origin == ReadingOrigin::CORRECTION && i > 0 &&
                                   (out_[i - 1].origin == ReadingOrigin::CORRECTION ||
                                    (out_[i - 1].surface.empty() && i > 1 && out_[i - 2].origin == ReadingOrigin::CORRECTION));
        // A particle that joins the word before it and has a word begin after it: the は or へ that
        // MeCab glued to a kana word (弟わ ぎゃー), and に, と or を with a verb form, one particle
        // for MeCab (に ついて, と いう, を とおして; also at a segment's start: 」と いう).
        if (glued || (opens && !in_correction && particle_with_verb(ms_.list[static_cast<std::size_t>(morpheme)], r.surface))) {
            drop_breaks();
            result_.push_back(r);
            result_.push_back(boundary_record());
            own_break_ = true;
            previous_morpheme_ = morpheme;
            previous_surface_ = r.surface;
            return;
        }
        if (opens && previous_morpheme_ >= 0 && !in_correction) break_between_morphemes(i, morpheme);
        if (!in_correction) kana_word_break(i);
        result_.push_back(r);
        own_break_ = false;
        if (morpheme >= 0) previous_morpheme_ = morpheme;
        previous_surface_ = r.surface;
    }

    // The break before record i that a kana word decides, if any.
    void kana_word_break(int i) {
        const int decided = kana_words_[static_cast<std::size_t>(i)];
        if (decided > 0 && !result_.empty() && !has_break()) {
            result_.push_back(boundary_record());
        } else if (decided < 0) {
            drop_breaks();
        }
    }

    // Record i continues morpheme m, MeCab's record j_.
    void breaks_inside_morpheme(int i, int m) {
        const YomiData& r = out_[i];
        const int j = j_;
        const Morpheme& word = ms_.list[static_cast<std::size_t>(m)];
        // A break inside one of MeCab's words of two characters, alone or with its suffix, is no
        // word break (しゅーまつ, おーふく, むらびとたち, ひとり): a part of a compound has two or
        // more. A longer one may hold a noun MeCab took for a suffix (1にちじゅー あめ), where the
        // matcher's break stays.
        const bool in_short_word = word.chars == 2 || mecab_word_chars(mecab_, mecab_count_, j) == 2;
        // Nor is one before the okurigana of a kanji in one of MeCab's words (うらがえ|し).
        const bool okurigana =
            is_hiragana_char(r.surface) && j > 0 && sjis_char_class(mecab_[j - 1].surface) == kClassKanji;
        // Nor one inside a word of MeCab's that the dictionary holds (段ボール).
        // Nor one after the っ of a doubled consonant (せいろっ|かっけい).
        const bool doubled = after_doubling_tsu(result_, r);
        if ((in_short_word || okurigana || doubled || in_dictionary_word(mecab_, mecab_count_, j) ||
             agreed_suffix(out_, pos_, mecab_, mecab_count_, j)) &&
            r.origin != ReadingOrigin::CORRECTION && !own_break_) {
            drop_breaks();
        }
        if (doubled) return;
        // A compound's parts stand apart where each part has its own reading (かわせ そーば, not a
        // reading the matcher gave the whole word on its first kanji); and a dependent verb after て
        // stands apart inside kana that MeCab could not read (はためいて いる).
        if (!has_break() && (dependent_verb_in_unlisted_kana(i, word) || word_after_said_twice_in_unlisted_kana(i, word) ||
            (compound_break_[static_cast<std::size_t>(i)] || verb_after_te(mecab_, mecab_count_, j, word) ||
             humble_verb_inside(mecab_, mecab_count_, j, word) || opens_divided_word(mecab_, mecab_count_, j) ||
             after_numeral_dai(ms_.list, m, mecab_, j) ||
             noun_taken_for_suffix(out_, pos_, mecab_, mecab_count_, j, word.kind) ||
             adjective_taken_for_suffix(mecab_, mecab_count_, j, word.kind) ||
             opens_word_after_no(out_, pos_, mecab_, mecab_count_, j, word)))) {
            result_.push_back(boundary_record());
        }
    }

    // Record i follows a mimetic word said twice (ぷかぷか, two kana twice) inside kana that MeCab
    // does not list, and begins no particle, auxiliary or form of する: the mimetic word stands apart
    // from the word after it (かぷかぷ わらった).
    bool word_after_said_twice_in_unlisted_kana(int i, const Morpheme& word) const {
        if ((word.details & kUnlistedDetail) == 0 || !word.kana || word.katakana) return false;
        const std::string_view first = out_[i].surface;
        if (!is_hiragana_char(first) || cannot_begin_word(first) || is_char_of(first, "とにのがをはもでやだなしすよねかさせ")) {
            return false;
        }
        std::array<std::string_view, 4> kana;  // the four records with a surface before i
        for (int c = i - 1, k = 4; k > 0; --c) {
            if (c < 0) return false;
            if (out_[c].surface.empty()) continue;
            if (!is_hiragana_char(out_[c].surface) || cannot_begin_word(out_[c].surface)) return false;
            kana[static_cast<std::size_t>(--k)] = out_[c].surface;
        }
        return kana[0] == kana[2] && kana[1] == kana[3] && kana[0] != kana[1];
    }

    // Record i begins いる, いく, くる, おく or みる after て inside a word in kana that MeCab does not
    // list (ぱたぱたとはためいている): the dependent verb stands apart, as it does after any て.
    bool dependent_verb_in_unlisted_kana(int i, const Morpheme& word) const {
        if ((word.details & kUnlistedDetail) == 0 || !word.kana || word.katakana || i < 2 || i + 1 >= n_ ||
            (out_[i - 1].surface != "て" && out_[i - 1].surface != "で")) {
            return false;
        }
        const std::string_view first = out_[i].surface;
        const std::string_view next = out_[i + 1].surface;
        return (first == "い" && is_char_of(next, "るたまなてけく")) || (first == "く" && is_char_of(next, "るれ")) ||
               (first == "お" && is_char_of(next, "くきいけこ")) || (first == "み" && is_char_of(next, "るたまよ"));
    }

    // Record i opens morpheme m after another morpheme: the rules decide.
    void break_between_morphemes(int i, int m) {
        const YomiData& r = out_[i];
        const BreakSite site{out_, n_, mecab_, mecab_count_, ms_, pos_, compound_break_, compound_join_, result_, i, j_ - 1, r, m,
                             previous_morpheme_, ms_.list[static_cast<std::size_t>(previous_morpheme_)],
                             ms_.list[static_cast<std::size_t>(m)], ms_.after(m), previous_surface_, opens_phrase_};
        Break want = decide_break(site);
        // A kanji with no reading of its own belongs to the reading of the kanji before it (源頼朝
        // read みなもとのよりとも on 源): no break can stand before it.
        if (want == Break::BREAK && r.reading.empty() && sjis_char_class(r.surface) == kClassKanji) {
            want = Break::AS_MATCHED;
        }
        if (want == Break::BREAK && !has_break()) {
            result_.push_back(boundary_record());
        } else if (want == Break::JOIN) {
            drop_breaks();
        }
    }

    // A kana read ー draws out the vowel before it and begins no word (もーっ, not も ーっ).
    void join_prolonged_kana() {
        for (std::size_t k = 1; k < result_.size(); ++k) {
            if (result_[k].surface.empty() && result_[k].reading == " " && k + 1 < result_.size() &&
                is_hiragana_char(result_[k + 1].surface) && result_[k + 1].reading.starts_with("ー")) {
                result_.erase(result_.begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
    }

    const YomiArray& out_;
    const int n_;
    const YomiArray& mecab_;
    const int mecab_count_;
    const SegmentMorphemes& ms_;
    const std::vector<int>& pos_;
    const std::vector<bool>& compound_break_;
    const std::vector<bool>& compound_join_;
    const bool opens_phrase_;
    // The breaks that kana words decide: mimetic_word_breaks, undivided_kana_words.
    std::vector<int>& kana_words_;
    YomiArray& result_;
    int j_ = 0;                   // the MeCab record that the next record with a surface pairs with
    int previous_morpheme_ = -1;  // morpheme of the last record with a surface
    bool own_break_ = false;      // the last break is one this step put inside a morpheme
    std::string_view previous_surface_;  // in out_, which stays as it is during the walk
};

}  // namespace

int mark_word_breaks(YomiArray& out, int n, const YomiArray& mecab, int mecab_count, bool opens_phrase) {
    if (mecab_count <= 0) return n;
    // Kept from segment to segment, so that the buffers are not made anew for every one.
    static thread_local WordBreakBuffers buffers;
    SegmentMorphemes& morphemes = buffers.morphemes;
    collect_morphemes(mecab, mecab_count, morphemes);
    take_kana_fragments_for_nouns(morphemes.list);
    pair_records(out, n, mecab, mecab_count, buffers.pos);
    take_misread_verbs_for_nouns(morphemes, out, mecab, mecab_count, buffers.pos);
    // The records where a part of a compound noun or of a name begins, and where one goes on over a
    // boundary of MeCab's.
    buffers.compound_break.assign(static_cast<std::size_t>(n), false);
    buffers.compound_join.assign(static_cast<std::size_t>(n), false);
    CompoundDivision division(out, mecab, buffers.pos, buffers.compound_break, buffers.compound_join);
    divide_compounds(division, morphemes, mecab_count);
    divide_names(division, morphemes, mecab_count);
    WordBreakWalk(out, n, mecab, mecab_count, buffers, opens_phrase).run();
    // The records before the walk stay in the buffers until the next segment.
    out.swap(buffers.result);
    return static_cast<int>(out.size());
}

}  // namespace yomi

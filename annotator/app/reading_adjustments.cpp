// Reading adjustments of the matcher's records from MeCab's morphemes: readings in context taken
// from MeCab (verbs, adjectives, lone nouns, a word read whole), the suffix after a Latin word, the
// particles は and へ read わ and え, and a lengthening う written ー.
#include "annotator/app/reading_adjustments.h"

#include <algorithm>
#include <array>
#include <vector>

#include "annotator/app/morpheme_kinds.h"
#include "annotator/reading/char_classes.h"
#include "annotator/reading/dictionaries.h"
#include "annotator/reading/kana_alignment.h"
#include "annotator/reading/matching_entry.h"
#include "annotator/reading/numerals.h"

namespace yomi {
namespace {

constexpr int kParticleKind = kKindParticle;
constexpr int kConjunctionKind = 18;
constexpr int kInterjectionKind = 20;

// Kana after which a う lengthens the vowel (u and o rows, with their small forms).
bool lengthens_u(std::string_view kana) {
    static constexpr std::string_view kRows = "うくぐすずつづぬふぶぷむゆるぅゅおこごそぞとどのほぼぽもよろょ";
    if (kana.size() != 2) return false;
    for (std::size_t p = 0; p + 1 < kRows.size(); p += 2) {
        if (kRows.substr(p, 2) == kana) return true;
    }
    return false;
}

// Kanji whose one reading is made of two words, the second beginning with う: that う begins a
// word and lengthens nothing (湖 みず|うみ), as in the words written with two kanji (子牛 こ_うし).
struct TwoPartReading {
    std::string_view kanji;
    std::string_view first;
    std::string_view second;
};
constexpr TwoPartReading kTwoPartReadings[] = {
    {"湖", "みず", "うみ"},
    {"犢", "こ", "うし"},
    {"鯢", "さんしょう", "うお"},
};

// The byte offset in r's reading where its second word begins, or npos.
std::size_t second_part_start(const YomiData& r) {
    for (const TwoPartReading& t : kTwoPartReadings) {
        if (r.surface == t.kanji && r.reading.size() == t.first.size() + t.second.size() &&
            r.reading.starts_with(t.first) && r.reading.ends_with(t.second)) {
            return t.first.size();
        }
    }
    return std::string::npos;
}

// う is a reading of the kanji itself (売 う, 雨 う), so that a reading of its own begins there.
bool reads_u_itself(std::string_view kanji) {
    const auto& d = dictionaries();
    return d.kunyomi_index.has_pair(kanji, "う") || d.onyomi_index.has_pair(kanji, "う") ||
           d.unit_table_index.has_pair(kanji, "う");
}

int kana_count(std::string_view reading) {
    int count = 0;
    for (std::size_t p = 0; p + 1 < reading.size(); p += 2) {
        const int c = sjis_char_class(reading.substr(p, 2));
        if (c == kClassHiragana || c == kClassKatakana || c == kClassProlonged) ++count;
    }
    return count;
}
}  // namespace

namespace {

// True when reading is word with its first kana voiced (ばたけ for はたけ, ぱち for はち).
bool is_voiced_form(std::string_view reading, std::string_view word) {
    static constexpr std::string_view kVoicing[][3] = {
        {"か", "が", ""}, {"き", "ぎ", ""}, {"く", "ぐ", ""}, {"け", "げ", ""}, {"こ", "ご", ""},
        {"さ", "ざ", ""}, {"し", "じ", ""}, {"す", "ず", ""}, {"せ", "ぜ", ""}, {"そ", "ぞ", ""},
        {"た", "だ", ""}, {"ち", "ぢ", ""}, {"つ", "づ", ""}, {"て", "で", ""}, {"と", "ど", ""},
        {"は", "ば", "ぱ"}, {"ひ", "び", "ぴ"}, {"ふ", "ぶ", "ぷ"}, {"へ", "べ", "ぺ"}, {"ほ", "ぼ", "ぽ"},
    };
    if (reading.size() < 2 || reading.size() != word.size() || reading.substr(2) != word.substr(2)) return false;
    for (const auto& row : kVoicing) {
        if (word.substr(0, 2) != row[0]) continue;
        return reading.substr(0, 2) == row[1] || (!row[2].empty() && reading.substr(0, 2) == row[2]);
    }
    return false;
}

bool begins_mecab_morpheme(const YomiData& m) {
    return m.kind != kContinuationKind || m.extra_values[kMorphemeStartValue] == 1;
}

// MeCab's reading of the all-kanji morpheme that starts at record j when the dictionary holds the
// word with that same reading (問題 もんだい, 村人 むらびと): the matcher then only missed the word.
// A suffix that MeCab joined to the noun (村人|たち) is a morpheme of its own here.
bool dictionary_agrees(const YomiArray& mecab, int mecab_count, int j) {
    std::string word;
    std::string reading;
    for (int k = j; k < mecab_count && (k == j || !begins_mecab_morpheme(mecab[k])); ++k) {
        if (sjis_char_class(mecab[k].surface) != kClassKanji || is_kanji_numeral(mecab[k].surface)) return false;
        word += mecab[k].surface;
        reading += mecab[k].reading;
    }
    if (word.size() < 4) return false;
    const auto value = dictionaries().dictionary_index.find(word);
    if (!value) return false;
    std::string plain;
    for (std::size_t p = 0; p < value->size(); p += sjis_char_len(*value, p)) {
        if ((*value)[p] != '_') plain.append(value->substr(p, sjis_char_len(*value, p)));
    }
    return plain == reading;
}

// Out record i opens MeCab's word at record j right after a kanji numeral of the matcher's word,
// which the matcher read otherwise than MeCab: the matcher read a count through the start of MeCab's
// word (三|日程: みっか ほど, not さん にってい), and the word does not stand.
bool count_read_across(const YomiArray& out, int i, const YomiArray& mecab, int j) {
    if (i < 1 || j < 1 || out[i - 1].surface.empty() || !is_kanji_numeral(out[i - 1].surface)) return false;
    const YomiData& numeral = mecab[j - 1];
    return numeral.surface == out[i - 1].surface && !numeral.reading.empty() &&
           out[i - 1].reading != numeral.reading;
}

// The dictionary's reading of the first kanji of MeCab's morpheme from record j, a form with its
// okurigana read whole as the dictionary holds it (甘かっ あま_かっ: あま), or empty. A stem alone
// (熱 of 熱すぎ) is no such form: the dictionary holds it as a noun.
std::string dictionary_reading_of_form(const YomiArray& mecab, int mecab_count, int j) {
    std::string word;
    int k = j;
    for (; k < mecab_count && (k == j || !begins_mecab_morpheme(mecab[k])); ++k) word += mecab[k].surface;
    if (k - j < 2 || !is_hiragana_char(mecab[k - 1].surface)) return {};
    const auto value = dictionaries().dictionary_index.find(word);
    return value ? std::string(first_segment(*value)) : std::string();
}

}  // namespace

// MeCab read a word written without its okurigana with a reading that holds it (手洗 てあらい,
// 借越 かりこし, 繰出 くりだし), and the text writes the okurigana after it (手洗い, 借越し, 繰出す):
// the matcher's readings of the word's kanji (ours) are MeCab's (theirs) short of that one kana.
// MeCab's readings would read the okurigana a second time, and a break before it would tear the
// word apart.
bool short_of_written_okurigana(std::string_view ours, std::string_view theirs, std::string_view last_surface,
                                std::string_view next_surface) {
    return sjis_char_class(last_surface) == kClassKanji && is_hiragana_char(next_surface) && !ours.empty() &&
           theirs.size() == ours.size() + 2 && theirs.starts_with(ours) &&
           is_hiragana_char(theirs.substr(ours.size()));
}

// MeCab's record j is ぜ or ぞ, a sentence-final particle of its own: these follow a predicate, never
// a particle, so the は or へ before it is a kana of a word MeCab misread (ぱちぱちと|は|ぜ of はぜ,
// a verb, where MeCab saw the segment end at the 、 after it).
bool before_predicate_ending(const YomiArray& mecab, int mecab_count, int j) {
    if (j >= mecab_count || mecab[j].kind != kParticleKind || !begins_mecab_morpheme(mecab[j])) return false;
    if (mecab[j].surface != "ぜ" && mecab[j].surface != "ぞ") return false;
    return j + 1 == mecab_count || begins_mecab_morpheme(mecab[j + 1]);
}

// The kana of record i cannot be the particle は or へ: a small kana or ー follows it (へへっ,
// へー, はっと), which no word begins with.
bool particle_cannot_stand(const YomiArray& out, int n, int i) {
    for (int k = i + 1; k < n; ++k) {
        if (!out[k].surface.empty()) return cannot_begin_word(out[k].surface);
    }
    return false;
}

// The record before i (word breaks skipped) is the particle は, read わ: no は or へ follows it as a
// particle of its own (彼は|へへっと).
bool after_particle_wa(const YomiArray& out, int i) {
    for (int k = i - 1; k >= 0; --k) {
        if (!out[k].surface.empty()) return out[k].surface == "は" && out[k].reading == "わ";
    }
    return false;
}

// MeCab record j is a は or へ that MeCab glued to a kana word lengthened by ー (弟|はぎゃ|ー, 車|はぶ|ー)
// after a noun: it is the particle, and the kana word begins after it.
bool glued_particle(const YomiArray& mecab, int mecab_count, int j, const YomiArray& out, int i) {
    if (j >= mecab_count || mecab[j].kind == kContinuationKind || mecab[j].kind == kKindParticle) return false;
    if (mecab[j].surface != "は" && mecab[j].surface != "へ") return false;
    int b = i - 1;
    while (b >= 0 && out[b].surface.empty()) --b;
    if (b < 0) return false;
    const YomiData& before = out[b];
    const int cls = sjis_char_class(before.surface);
    if (cls != kClassKanji && cls != kClassKatakana) return false;
    int k = j + 1;
    while (k < mecab_count && mecab[k].kind == kContinuationKind) {
        if (!is_hiragana_char(mecab[k].surface)) return false;
        ++k;
    }
    return k - j >= 2 && k < mecab_count && mecab[k].surface == "ー" &&
           (k + 1 == mecab_count || mecab[k + 1].kind != kContinuationKind);
}

namespace {

// short_of_written_okurigana for MeCab's morpheme from record j, whose first character is out
// record i.
bool holds_written_okurigana(const YomiArray& out, int n, int i, const YomiArray& mecab, int mecab_count, int j) {
    // Only a morpheme that ends in a kanji can be short of its okurigana: most are done here.
    int end = j + 1;
    while (end < mecab_count && mecab[end].kind == kContinuationKind) ++end;
    if (j >= mecab_count || sjis_char_class(mecab[end - 1].surface) != kClassKanji) return false;
    std::string ours;
    std::string theirs;
    int k = j;
    for (; k < mecab_count && (k == j || mecab[k].kind == kContinuationKind); ++k, ++i) {
        while (i < n && out[i].surface.empty()) ++i;
        if (i >= n || out[i].surface != mecab[k].surface) return false;
        ours += out[i].reading;
        theirs += mecab[k].reading;
    }
    while (i < n && out[i].surface.empty()) ++i;
    return i < n && short_of_written_okurigana(ours, theirs, mecab[k - 1].surface, out[i].surface);
}

// The reading without the matcher's segment marks.
std::string unsegmented(std::string_view reading) {
    std::string plain;
    for (std::size_t p = 0; p < reading.size(); p += sjis_char_len(reading, p)) {
        if (reading[p] != '_' && reading[p] != ' ') plain.append(reading.substr(p, sjis_char_len(reading, p)));
    }
    return plain;
}

// The number of records from out[a] (MeCab record j) that form a compound of kanji which the
// dictionary holds with the readings the matcher gave them, and which MeCab cut into two or more
// whole morphemes (人手|不足 of 人手不足 ひとでぶそく, 梅雨|前線 of 梅雨前線 ばいうぜんせん): the
// compound's own reading, with the sound changes of its parts, stands against MeCab's readings of
// the parts out of the compound. 0 when there is none.
int dictionary_compound_length(const YomiArray& out, int a, int b, const YomiArray& mecab, int mecab_count, int j) {
    int kanji = 0;
    while (a + kanji < b && j + kanji < mecab_count && sjis_char_class(out[a + kanji].surface) == kClassKanji &&
           out[a + kanji].surface == mecab[j + kanji].surface) {
        ++kanji;
    }
    if (j >= mecab_count || !begins_mecab_morpheme(mecab[j])) return 0;
    if (kanji < 2) return 0;
    // Every length tried spells a prefix of the kanji's text and readings: both are put together once,
    // with where each record's part ends.
    std::string word;
    std::string reading;
    static thread_local std::vector<std::pair<std::size_t, std::size_t>> ends;
    ends.clear();
    for (int k = 0; k < kanji; ++k) {
        word += out[a + k].surface;
        reading += out[a + k].reading;
        ends.emplace_back(word.size(), reading.size());
    }
    const auto& index = dictionaries().dictionary_index;
    for (int length = kanji; length >= 2; --length) {
        if (j + length < mecab_count && !begins_mecab_morpheme(mecab[j + length])) continue;
        int morphemes = 0;
        for (int k = 0; k < length; ++k) {
            if (begins_mecab_morpheme(mecab[j + k])) ++morphemes;
        }
        if (morphemes < 2) continue;
        const auto [word_end, reading_end] = ends[static_cast<std::size_t>(length) - 1];
        const auto value = index.find(std::string_view(word).substr(0, word_end));
        if (value && unsegmented(*value) == std::string_view(reading).substr(0, reading_end)) return length;
    }
    return 0;
}

// Records out[a..b) form a word of kanji and its kana ending that the dictionary holds whole with the
// readings the matcher gave them, where MeCab took the kanji for a word of their own and the kana
// for the next word (長押し ながおし under 長押 なげし|し): the dictionary's longer word stands.
bool dictionary_word_past_morpheme(const YomiArray& out, int a, int b, const YomiArray& mecab, int mecab_count, int j) {
    if (b - a < 2 || j >= mecab_count || !begins_mecab_morpheme(mecab[j])) return false;
    int kanji = 1;
    while (j + kanji < mecab_count && !begins_mecab_morpheme(mecab[j + kanji])) ++kanji;
    if (kanji < 2 || kanji >= b - a) return false;
    // A particle after MeCab's word (刻々|と) makes no longer word: the phrase of the dictionary
    // (刻々と こくこくと) reads as MeCab's word and the particle.
    if (j + kanji < mecab_count && mecab[j + kanji].kind == kKindParticle && b - a == kanji + 1) return false;
    std::string word;
    std::string reading;
    for (int k = a; k < b; ++k) {
        const int cls = sjis_char_class(out[k].surface);
        if (k - a < kanji ? cls != kClassKanji || out[k].surface != mecab[j + (k - a)].surface : cls != kClassHiragana) {
            return false;
        }
        word += out[k].surface;
        reading += out[k].reading;
    }
    const auto value = dictionaries().dictionary_index.find(word);
    return value && unsegmented(*value) == reading;
}

// The number of records from out[a] (MeCab record j) that spell a word of the dictionary with a
// kanji, read as the matcher read them, which MeCab holds as two or more words, none of them a
// particle or an auxiliary, and which ends where one of them ends (上手|投げ うわてなげ, 決まり|手
// きまりて, 綿|あめ わたあめ): the dictionary's word stands against MeCab's readings of its parts
// out of it (じょうず, しゅ, めん). 0 when there is none.
int dictionary_word_over_morphemes(const YomiArray& out, int a, int b, const YomiArray& mecab, int mecab_count, int j) {
    if (j >= mecab_count || !begins_mecab_morpheme(mecab[j])) return 0;
    const auto& index = dictionaries().dictionary_index;
    int longest = 0;
    int morphemes = 0;
    bool kanji = false;
    std::string word;
    std::string reading;
    for (int k = 0; a + k < b && j + k < mecab_count; ++k) {
        const YomiData& m = mecab[j + k];
        if (out[a + k].surface != m.surface) break;
        if (begins_mecab_morpheme(m)) {
            if (m.kind >= kKindAuxiliary && m.kind != kContinuationKind) break;
            ++morphemes;
        }
        word += m.surface;
        reading += out[a + k].reading;
        kanji = kanji || sjis_char_class(m.surface) == kClassKanji;
        const bool ends_morpheme = j + k + 1 == mecab_count || begins_mecab_morpheme(mecab[j + k + 1]);
        if (morphemes >= 2 && kanji && ends_morpheme) {
            const auto value = index.find(word);
            if (value && unsegmented(*value) == reading) longest = k + 1;
        }
    }
    return longest;
}

constexpr int kPersonNameKind = 2;  // 名詞,固有名詞,人名

// MeCab's morpheme from record j is made of kanji only, each with a reading of its own, and reads
// as a name: the dictionary holds no word of those kanji in another reading (金星 きんせい, which
// MeCab may take for the surname かなぼし), or another name stands beside it (渋沢栄一 えいいち).
bool name_of_kanji(const YomiArray& mecab, int mecab_count, int j, int previous_kind) {
    std::string word;
    std::string reading;
    int k = j;
    for (; k < mecab_count && (k == j || !begins_mecab_morpheme(mecab[k])); ++k) {
        if (sjis_char_class(mecab[k].surface) != kClassKanji ||
            mecab[k].reading.empty() || !is_hiragana_char(mecab[k].reading)) {
            return false;
        }
        word += mecab[k].surface;
        reading += mecab[k].reading;
    }
    if (previous_kind == kPersonNameKind || (k < mecab_count && mecab[k].kind == kPersonNameKind)) return true;
    const auto value = dictionaries().dictionary_index.find(word);
    return !value || unsegmented(*value) == reading;
}

// MeCab's readings of records out[a..a+count) (MeCab records from j on). With keep_whole, a run of
// kanji of one morpheme whose reading does not divide into readings of its kanji (大人 おと|な, 今日
// きょ|う: the alignment's cut, not the kanji's readings) keeps the morpheme's reading whole on its
// first kanji, as the dictionary holds a word read as a whole; its ruby then spans the run. The word
// breaks need the spread: they divide a compound where each part has readings of its own.
void take_mecab_spread(YomiArray& out, int a, int count, const YomiArray& mecab, int j, bool keep_whole) {
    const auto& d = dictionaries();
    std::string normalized;
    for (int k = 0; k < count;) {
        int e = k + 1;
        if (sjis_char_class(out[a + k].surface) == kClassKanji) {
            while (e < count && sjis_char_class(out[a + e].surface) == kClassKanji && !begins_mecab_morpheme(mecab[j + e])) ++e;
        }
        bool divides = true;
        for (int c = k; c < e && divides && keep_whole && e - k > 1; ++c) {
            const std::string& share = mecab[j + c].reading;
            divides = !share.empty() && is_known_share_reading(out[a + c].surface, share, normalized, d.onyomi_index,
                                                               d.kunyomi_index, d.bunmyakuizon_index, d.unit_table_index);
        }
        std::string whole;
        for (int c = k; c < e; ++c) {
            out[a + c].reading = divides ? mecab[j + c].reading : std::string();
            whole += mecab[j + c].reading;
        }
        if (!divides) out[a + k].reading = whole;
        // A share that begins with the う lengthening the share before it (枕草子 まくら|のそ|うし)
        // gives that う to the share before, where the long-vowel step sees it: no reading of the
        // kanji begins there.
        for (int c = k + 1; c < e && divides; ++c) {
            std::string& share = out[a + c].reading;
            std::string& previous = out[a + c - 1].reading;
            if (share.size() > 2 && share.starts_with("う") && previous.size() >= 2 &&
                lengthens_u(std::string_view(previous).substr(previous.size() - 2)) &&
                !is_known_share_reading(out[a + c].surface, share, normalized, d.onyomi_index, d.kunyomi_index,
                                        d.bunmyakuizon_index, d.unit_table_index)) {
                previous += "う";
                share.erase(0, 2);
            }
        }
        k = e;
    }
}

// The records that the matcher read as part of a word read as a whole: a word of the dictionary
// that MeCab holds in pieces (dictionary_compound_length), and a word whose reading stands on one
// kanji with the others empty (為替相場 かわせそうば___). The second takes MeCab's readings of its
// characters together, and only when they spell the same reading (かわせ_そう_ば), so that the word
// breaks find its parts; else they would repeat a part of it (源頼朝 みなもとのよりとも, MeCab
// みなもと より とも).
std::vector<bool> words_read_whole(YomiArray& out, int n, const YomiArray& mecab, int mecab_count,
                                   bool whole_where_undivided) {
    std::vector<bool> read_as_whole(static_cast<std::size_t>(std::max(n, 0)), false);
    for (int a = 0, first_mecab = 0; a < n;) {
        int b = a;
        bool whole = false;
        for (; b < n && !out[b].surface.empty(); ++b) {
            whole = whole || (out[b].reading.empty() && sjis_char_class(out[b].surface) == kClassKanji);
        }
        const int count = b - a;
        int compound = dictionary_word_past_morpheme(out, a, b, mecab, mecab_count, first_mecab)
                           ? count
                           : dictionary_compound_length(out, a, b, mecab, mecab_count, first_mecab);
        if (compound == 0) compound = dictionary_word_over_morphemes(out, a, b, mecab, mecab_count, first_mecab);
        for (int k = a; k < a + compound; ++k) read_as_whole[k] = true;
        if (whole) {
            bool same = first_mecab + count <= mecab_count;
            std::string ours;
            std::string theirs;
            for (int k = 0; same && k < count; ++k) {
                same = out[a + k].surface == mecab[first_mecab + k].surface;
                ours += out[a + k].reading;
                theirs += mecab[first_mecab + k].reading;
            }
            if (same && ours == theirs) take_mecab_spread(out, a, count, mecab, first_mecab, whole_where_undivided);
            for (int k = a; k < b; ++k) read_as_whole[k] = true;
        }
        first_mecab += count;
        a = b + 1;
    }
    return read_as_whole;
}

// What the walk of take_mecab_readings knows of the MeCab morpheme that the current record
// belongs to.
struct MecabMorphemeState {
    int kind = 0;           // the morpheme's kind
    int previous_kind = 0;  // the kind of the morpheme before it
    bool suffix = false;    // a suffix that MeCab cut off the word before
    bool single = false;    // a morpheme of one character
    bool agreed = false;    // the dictionary holds the morpheme with MeCab's reading (dictionary_agrees)
    std::string form_reading;  // of an adjective: the dictionary's reading of its first kanji in it
    bool okurigana_held = false;  // MeCab's reading holds the okurigana that the text writes after it
    // agreed and okurigana_held are worked out when a record of the morpheme first asks for them
    // (settle_agreed, holds_okurigana), from its first records: most records never do. Nothing of
    // the morpheme has changed by then: no record before that point took a reading.
    bool agreed_due = false;
    bool okurigana_due = false;
    int first_record = 0;  // the morpheme's first out record and MeCab record
    int first_mecab = 0;
    bool person_name_continues = false;
    bool agreed_taken = false;      // a record of MeCab's word took MeCab's reading by the dictionary's word
    bool after_taken_word = false;  // the record begins a suffix after such a word

    // Moves on to MeCab's record j, the one that out record i pairs with.
    void enter(int i, const YomiArray& mecab, int mecab_count, int j) {
        const YomiData& m = mecab[j];
        const bool continues = m.kind == kContinuationKind;
        // MeCab's word before this suffix took MeCab's reading over a word of the matcher's that
        // reaches into the suffix (沿|岸部 そ きしべ under 沿岸|部): the suffix takes MeCab's too.
        after_taken_word = agreed_taken && continues && begins_mecab_morpheme(m);
        if (!continues || begins_mecab_morpheme(m)) agreed_taken = false;
        if (!continues) {
            suffix = false;
        } else if (begins_mecab_morpheme(m)) {
            suffix = true;
        }
        if (!continues) {
            previous_kind = kind;
            kind = m.kind;
            single = j + 1 == mecab_count || mecab[j + 1].kind != kContinuationKind;
            first_record = i;
            first_mecab = j;
            okurigana_due = true;
            if (kind == kKindAdjective) {
                form_reading = dictionary_reading_of_form(mecab, mecab_count, j);
            } else {
                form_reading.clear();
            }
        }
        // A suffix that MeCab joined to the word before it (村人|たち, 五|日間) agrees on nothing.
        if (!continues) {
            agreed_due = true;
        } else if (begins_mecab_morpheme(m)) {
            agreed_due = false;
            agreed = false;
        }
    }

    bool holds_okurigana(const YomiArray& out, int n, const YomiArray& mecab, int mecab_count) {
        if (okurigana_due) {
            okurigana_held = holds_written_okurigana(out, n, first_record, mecab, mecab_count, first_mecab);
            okurigana_due = false;
        }
        return okurigana_held;
    }

    void settle_agreed(const YomiArray& out, const YomiArray& mecab, int mecab_count) {
        if (!agreed_due) return;
        agreed = dictionary_agrees(mecab, mecab_count, first_mecab) && !count_read_across(out, first_record, mecab, first_mecab);
        agreed_due = false;
    }

    // MeCab reads a person's name of two kanji or more as one name in context (栄一 えいいち); the
    // dictionary's reading of the same characters is one of the name's readings out of it. Called
    // once for each record that reaches the readings' choice.
    bool person_name(const YomiArray& mecab, int mecab_count, int j) {
        const bool person = kind == kPersonNameKind && !single && mecab[j].kind != kContinuationKind
                                ? name_of_kanji(mecab, mecab_count, j, previous_kind)
                                : person_name_continues;
        person_name_continues = person && !(j + 1 == mecab_count || begins_mecab_morpheme(mecab[j + 1]));
        return person;
    }
};

// Record i is a kanji that MeCab's record m may give another reading: they pair, it is no numeral,
// its reading is the dictionaries' own, and MeCab's is another, in hiragana. A reading that the
// user's corrections or a rule over the neighbours settled stays, and so do a kanji repeated by 々
// and the 々 itself, which read as one word (来々週, 先々週), unless MeCab's word is that word as
// the dictionary reads it (刻々 こっこく, where the matcher read the phrase 刻々と こくこくと).
bool may_take_mecab_reading(const YomiArray& out, int n, int i, const YomiData& m, bool agreed) {
    const YomiData& r = out[i];
    if (r.surface != m.surface || sjis_char_class(r.surface) != kClassKanji || is_kanji_numeral(r.surface)) {
        return false;
    }
    if (r.origin != ReadingOrigin::DICTIONARIES || r.reading.empty() ||
        (!agreed && (r.surface == "々" || (i + 1 < n && out[i + 1].surface == "々")))) {
        return false;
    }
    return !m.reading.empty() && is_hiragana_char(m.reading) && r.reading != m.reading;
}

// The readings of a suffix of MeCab's that stand whatever the kind of the word.
bool suffix_takes_mecab_reading(const YomiArray& out, int i, const YomiArray& mecab, int j, const MecabMorphemeState& s) {
    const YomiData& r = out[i];
    const YomiData& m = mecab[j];
    int before = i - 1;
    while (before >= 0 && out[before].surface.empty()) --before;
    // A suffix that MeCab reads voiced after a word in kana (いちょう|切り ぎり, みじん|切り) is the
    // second part of a compound that no dictionary holds: its sound change stands. After a kanji
    // the dictionary's compound decides (爪切り つめきり); where the matcher found none and set the
    // suffix apart, MeCab's compound stands too (入学式|帰り がえり). The word before must be one
    // that MeCab knows (a reading of its own: not the kana it could not read, ゅんちゅんとさえずる|声)
    // and no count (二つ|袋: a number of bags, no compound), but a span of time counted makes one
    // (三日|付 みっかづけ, 三年|越し ごし).
    const int class_before = before >= 0 ? sjis_char_class(out[before].surface) : 0;
    const bool set_apart = class_before == kClassKanji && i > 0 && out[i - 1].surface.empty();
    int numeral = before - 1;
    while (numeral >= 0 && out[numeral].surface.empty()) --numeral;
    const bool time_counted = numeral >= 0 && is_kanji_numeral(out[numeral].surface) &&
                              (out[before].surface == "日" || out[before].surface == "月" || out[before].surface == "年");
    if (s.suffix && begins_mecab_morpheme(m) && is_voiced_form(m.reading, r.reading) &&
        (class_before == kClassHiragana || class_before == kClassKatakana || class_before == kClassProlonged ||
         set_apart || time_counted)) {
        int word = j - 1;
        while (word > 0 && !begins_mecab_morpheme(mecab[word])) --word;
        while (word > 0 && mecab[word].kind == kContinuationKind) --word;
        const bool known = word >= 0 && !mecab[word].reading.empty() &&
                           (mecab[word].extra_values[kMorphemeDetailsValue] & kUnlistedDetail) == 0;
        const bool count = out[before].surface == "つ" || is_kanji_numeral(out[before].surface) ||
                           (word >= 0 && mecab[word].kind == kKindNumeral);
        return known && (!count || time_counted);
    }
    if (s.after_taken_word && before == i - 1 && dictionaries().onyomi_index.has_pair(r.surface, m.reading)) {
        return true;
    }
    // A suffix kanji that MeCab joins to the word before it and reads as a suffix (お受け取り|後 ご),
    // where the matcher set it apart and read it as the noun alone (後 あと): the suffix's reading
    // stands.
    if (s.suffix && begins_mecab_morpheme(m) && before >= 0 && before < i - 1 && class_before != 0) {
        const auto readings = suffix_readings(r.surface);
        const auto alone_reading = dictionaries().dictionary_index.find(r.surface);
        if (alone_reading && *alone_reading == r.reading &&
            std::find(readings.begin(), readings.end(), m.reading) != readings.end()) {
            return true;
        }
    }
    // A counter after a numeral that no counter row holds, which the matcher read as the noun alone
    // (七|戦 いくさ), reads as MeCab reads the counter (せん); the numeral rules' readings stand
    // (三本 ぼん, 二〇日 か).
    const auto alone = dictionaries().dictionary_index.find(r.surface);
    return s.suffix && begins_mecab_morpheme(m) && s.kind == kKindNumeral && before >= 0 &&
           is_kanji_numeral(out[before].surface) && alone && *alone == r.reading &&
           !dictionaries().dictionary_index.find(out[before].surface + r.surface) &&
           dictionaries().onyomi_index.has_pair(r.surface, m.reading);
}

// Record i follows a kanji, katakana or alphanumeric word part, word breaks skipped: the matcher may
// have read it as the last part of a compound (メートル|走 そう).
bool follows_compound_part(const YomiArray& out, int i) {
    int before = i - 1;
    while (before >= 0 && out[before].surface.empty()) --before;
    const int before_class = before >= 0 ? sjis_char_class(out[before].surface) : 0;
    return before_class == kClassKanji || before_class == kClassKatakana || before_class == kClassProlonged ||
           before_class == kClassFullwidthAlnum;
}

// MeCab reads a verb or an adjective from its context (行った いった, not おこなった; 降って ふって).
// A suffix after a verb (読み|方 かた) takes MeCab's reading, unless the matcher read it as the
// voiced second part of a dictionary's compound (うがい薬 ぐすり, which MeCab cuts う|が|い|薬).
// MeCab's verb form gives the kanji a reading the dictionaries know for it, or none (割る われる, a
// form of 割れる: 割 is never われ).
// A verb of one kanji without okurigana that the matcher read by its on-reading as the end of a
// compound (ハードル走 そう, which MeCab takes for a form of 走る) is no verb.
bool inflected_word_reading(const YomiArray& out, int i, const YomiData& m, const MecabMorphemeState& s) {
    const YomiData& r = out[i];
    if (s.single && follows_compound_part(out, i) && dictionaries().onyomi_index.has_pair(r.surface, r.reading)) {
        return false;
    }
    const auto alone = dictionaries().dictionary_index.find(r.surface);
    const bool voiced_part = s.suffix && alone && is_voiced_form(r.reading, *alone);
    bool inflecting = !voiced_part && (s.kind == kKindVerb || s.kind == kKindSuruVerb || s.kind == kKindDependentVerb ||
                                       s.kind == kKindAdjective || s.kind == 24);
    if (inflecting && !s.agreed) {
        const auto& d = dictionaries();
        std::string normalized;
        const bool kanji_known = d.onyomi_index.find(r.surface) || d.kunyomi_index.find(r.surface);
        inflecting = !kanji_known || is_known_kanji_reading(r.surface, m.reading, normalized, d.onyomi_index,
                                                            d.kunyomi_index, d.bunmyakuizon_index, d.unit_table_index);
    }
    return inflecting;
}

// A noun of one kanji standing alone (雪 ゆき, 彼 かれ) reads as MeCab reads it in context, where the
// dictionaries know only the word out of context; but it keeps the dictionary's own reading of its
// kanji (辺 へん, where MeCab says あたり), and takes MeCab's only where a longer match gave the kanji
// another (彼の あの). A kanji that the matcher read as the last part of a compound (色相環 かん,
// メートル走 そう, ing形 けい after the digits that stand for the word) is no lone noun, whatever
// MeCab made of it, also where the word breaks set it apart (ハードル|走 そう).
bool lone_noun_reading(const YomiArray& out, int i, const YomiData& m, const MecabMorphemeState& s) {
    const YomiData& r = out[i];
    if (!s.single || (s.kind != 1 && s.kind != kKindAdverbialNoun) || m.kind == kContinuationKind ||
        follows_compound_part(out, i)) {
        return false;
    }
    const auto own = dictionaries().dictionary_index.find(r.surface);
    // The voiced form of MeCab's reading is the sound change of a compound that MeCab cut apart
    // (ブドウ|畑 ばたけ, ミカン|箱 ばこ): the matcher's reading stays.
    return (!own || *own != r.reading) && !is_voiced_form(r.reading, m.reading);
}

// MeCab record j is the suffix 路 after a name (木曾|路, 信濃|路): the road to a region, じ, as in
// the dictionary's words of it (旅路, 家路), not the ろ of a way (通学路).
bool road_after_name(const YomiArray& mecab, int j) {
    if (j < 1 || mecab[j].surface != "路" || mecab[j].kind != kContinuationKind || !begins_mecab_morpheme(mecab[j])) {
        return false;
    }
    int word = j - 1;
    while (word > 0 && !begins_mecab_morpheme(mecab[word])) --word;
    return mecab[word].kind >= kKindPersonName && mecab[word].kind <= kKindProperNoun;
}

}  // namespace

void take_mecab_readings(YomiArray& out, int n, const YomiArray& mecab, int mecab_count, bool whole_where_undivided) {
    const std::vector<bool> read_as_whole = words_read_whole(out, n, mecab, mecab_count, whole_where_undivided);
    MecabMorphemeState state;
    int j = 0;
    for (int i = 0; i < n && j < mecab_count; ++i) {
        YomiData& r = out[i];
        if (r.surface.empty()) continue;
        const int mj = j++;
        const YomiData& m = mecab[mj];
        state.enter(i, mecab, mecab_count, mj);
        // An adjective that the matcher read as the dictionary holds the form MeCab found: MeCab chose
        // between two adjectives spelt alike (甘かっ あまかっ, うまかっ) by what its dictionary gives
        // that form alone, not by the context, and the dictionary's choice by the word stands.
        if (!state.form_reading.empty() && m.kind != kContinuationKind && r.reading == state.form_reading) continue;
        if (read_as_whole[i] || state.holds_okurigana(out, n, mecab, mecab_count)) continue;
        if (r.origin != ReadingOrigin::CORRECTION && road_after_name(mecab, mj)) {
            r.reading = "じ";
            continue;
        }
        state.settle_agreed(out, mecab, mecab_count);
        if (!may_take_mecab_reading(out, n, i, m, state.agreed)) continue;
        if (suffix_takes_mecab_reading(out, i, mecab, mj, state)) {
            r.reading = m.reading;
            continue;
        }
        const bool person = state.person_name(mecab, mecab_count, mj);
        if (inflected_word_reading(out, i, m, state) || lone_noun_reading(out, i, m, state) || state.agreed || person) {
            r.reading = m.reading;
        }
        state.agreed_taken = state.agreed_taken || state.agreed;
    }
}

void read_suffix_after_latin_word(YomiArray& out, int n) {
    // A suffix kanji that opens the segment right after a Latin word and stands alone is that
    // word's suffix (ing形 けい, Ａ君 くん), not the noun the dictionary reads it as alone.
    if (n < 1 || out[0].surface.empty() || sjis_char_class(out[0].surface) != kClassKanji ||
        out[0].origin != ReadingOrigin::DICTIONARIES) {
        return;
    }
    if (n > 1 && sjis_char_class(out[1].surface) == kClassKanji) return;
    const auto readings = suffix_readings(out[0].surface);
    if (!readings.empty()) out[0].reading = readings.front();
}

namespace {

// Record i, a kana of a word in kana, begins the second half of a part of two to four kana said
// twice (うと|うと, うよ|うよ): its う begins the part again and lengthens nothing.
bool begins_repeated_part(const YomiArray& out, int n, int i) {
    const auto kana = [&](int k) { return k >= 0 && k < n && is_hiragana_char(out[k].surface) && out[k].surface.size() == 2; };
    for (int k = 2; k <= 4; ++k) {
        bool same = true;
        for (int c = 0; c < k && same; ++c) same = kana(i - k + c) && kana(i + c) && out[i - k + c].surface == out[i + c].surface;
        if (same) return true;
    }
    return false;
}

// What the reading adjustments know of the MeCab morpheme that a record belongs to.
struct RecordMorpheme {
    bool begins = false;     // a morpheme of MeCab begins with the record
    bool ends_verb = false;  // the record is the last character of a verb of MeCab
    int kind = 0;            // the kind of the morpheme
    bool paired = false;     // a record of MeCab's pairs with the record
};

// Without MeCab's words: record i, a kana う, follows the particle の after a kanji or the の of この,
// その, あの, どの (記入の|うえ, その|うち): it begins the next word and lengthens nothing.
bool after_particle_no(const YomiArray& out, int i) {
    if (i < 2 || out[i - 1].surface != "の" || out[i - 1].reading != "の") return false;
    const std::string& before = out[i - 2].surface;
    if (sjis_char_class(before) == kClassKanji) return true;
    return is_char_of(before, "こそあど") && (i == 2 || !is_hiragana_char(out[i - 3].surface));
}

// A う that opens the reading of record i (p = 0) continues the previous record's vowel (とう in
// ありがとう), but not a verb's ending after a reading of several kana (思う おもう, 通う かよう),
// nor a う that begins a character's own reading: the ending after a kanji (食う くう, 問う とう) or
// a kanji read う (小売り こうり); a kanji whose share of a word read whole is う (今日 きょ_う)
// still lengthens.
void lengthen_opening_u(YomiArray& out, int n, int i, const RecordMorpheme& morpheme) {
    YomiData& r = out[i];
    if (i == 0) return;
    // A kanji's share that begins with the う lengthening the share before it in the same word,
    // where no reading of the kanji begins so (皇子 の|おう|じ of 中大兄皇子, split のお|うじ): the
    // alignment of a name's reading put the long vowel's う on the next kanji.
    if (r.reading.size() > 2 && sjis_char_class(r.surface) == kClassKanji && !out[i - 1].surface.empty() &&
        sjis_char_class(out[i - 1].surface) == kClassKanji && out[i - 1].reading.size() >= 2 &&
        lengthens_u(std::string_view(out[i - 1].reading).substr(out[i - 1].reading.size() - 2))) {
        const auto& d = dictionaries();
        std::string normalized;
        if (!is_known_share_reading(r.surface, r.reading, normalized, d.onyomi_index, d.kunyomi_index,
                                    d.bunmyakuizon_index, d.unit_table_index) &&
            is_known_share_reading(r.surface, r.reading.substr(2), normalized, d.onyomi_index, d.kunyomi_index,
                                   d.bunmyakuizon_index, d.unit_table_index)) {
            r.reading.replace(0, 2, "ー");
        }
        return;
    }
    if (r.reading.size() != 2) return;
    if (begins_repeated_part(out, n, i)) return;
    const int own_class = sjis_char_class(r.surface);
    if (own_class == kClassHiragana && sjis_char_class(out[i - 1].surface) == kClassKanji) return;
    // A kana う that begins a word (の|うち) or ends a verb (おも|う, ぬ|う, おお|う) is a kana of its
    // own; only the volitional ending lengthens across a morpheme (もどろ|う). An exclamation drawn
    // out before its っ (もうっ) is one word that MeCab cuts into も and the verb うっ: a verb needs
    // what follows it, so one before a mark or the end is none.
    int after = i + 1;
    while (after < n && out[after].surface.empty()) ++after;
    int next = after + 1;
    while (next < n && out[next].surface.empty()) ++next;
    const int next_class = next < n ? sjis_char_class(out[next].surface) : 0;
    int kana_before = i - 1;
    while (kana_before > 0 && out[kana_before].surface.empty()) --kana_before;
    const bool drawn_out = own_class == kClassHiragana && is_hiragana_char(out[kana_before].surface) &&
                           out[kana_before].reading.size() == 2 && lengthens_u(out[kana_before].reading) &&
                           after < n && out[after].surface == "っ" && next_class != kClassKanji &&
                           next_class != kClassHiragana && next_class != kClassKatakana;
    if (drawn_out) {
        for (int b = kana_before + 1; b < i; ++b) out[b].reading.clear();  // no break inside the word
        r.reading = "ー";
        return;
    }
    // おう alone between marks (「おう、」) is an exclamation drawn out, not the verb 追う or 負う
    // standing alone, which text writes with its kanji, whatever MeCab took it for; a verb of other
    // kana stays one (ぬう).
    const bool exclamation = own_class == kClassHiragana && i == 1 && n == 2 && out[0].surface == "お";
    if (own_class == kClassHiragana && !exclamation &&
        ((morpheme.begins && morpheme.kind != kKindAuxiliary) || morpheme.ends_verb)) {
        return;
    }
    if (own_class == kClassKanji && reads_u_itself(r.surface)) return;
    if (own_class == kClassHiragana && !morpheme.paired && after_particle_no(out, i)) return;
    const std::string& before = out[i - 1].reading;
    const int kana = kana_count(before);
    if (kana < 1 || before.size() < 2) return;
    if (kana > 1 && is_hiragana_char(r.surface)) return;
    if (lengthens_u(std::string_view(before).substr(before.size() - 2))) r.reading = "ー";
}

// Every う of record i's reading that lengthens the kana before it becomes ー.
void lengthen_u(YomiArray& out, int n, int i, const RecordMorpheme& morpheme) {
    YomiData& r = out[i];
    if (r.reading.starts_with("う")) lengthen_opening_u(out, n, i, morpheme);
    for (std::size_t p = 2; p + 1 < r.reading.size(); p += 2) {
        if (r.reading.compare(p, 2, "う") == 0 && p != second_part_start(r) &&
            lengthens_u(std::string_view(r.reading).substr(p - 2, 2))) {
            r.reading.replace(p, 2, "ー");
        }
    }
}

}  // namespace

void adjust_readings(YomiArray& out, int n, const YomiArray& mecab, int mecab_count, bool follows_word) {
    int j = 0;
    RecordMorpheme morpheme;          // of record j
    bool verb_morpheme = false;       // record j belongs to a verb of MeCab
    bool word_before = follows_word;  // a word ends before record i
    for (int i = 0; i < n; ++i) {
        YomiData& r = out[i];
        // Whether a particle can stand at i, asked only of a は or へ.
        const bool word_before_i = word_before;
        const auto particle_place = [&] {
            return word_before_i && !particle_cannot_stand(out, n, i) && !after_particle_wa(out, i);
        };
        if (!r.surface.empty()) word_before = true;
        morpheme.begins = false;
        morpheme.ends_verb = false;
        morpheme.paired = !r.surface.empty() && j < mecab_count;
        if (!r.surface.empty() && j < mecab_count) {
            const YomiData& m = mecab[j++];
            morpheme.begins = m.kind != kContinuationKind || m.extra_values[kMorphemeStartValue] == 1;
            if (m.kind != kContinuationKind) morpheme.kind = m.kind;
            if (m.extra_values[kMorphemeStartValue] == 1) verb_morpheme = is_verb_kind(m.kind);
            morpheme.ends_verb = verb_morpheme && (j == mecab_count || mecab[j].extra_values[kMorphemeStartValue] == 1);
            // The particle は that ends a conjunction or a greeting (または, では, こんにちは) is
            // read わ too.
            const bool ends_word_with_particle =
                m.kind == kContinuationKind && (morpheme.kind == kConjunctionKind || morpheme.kind == kInterjectionKind) &&
                (j == mecab_count || mecab[j].kind != kContinuationKind) && r.reading == "は";
            if ((r.reading == "は" || r.reading == "へ") && r.surface == m.surface &&
                (m.kind == kParticleKind || ends_word_with_particle || glued_particle(mecab, mecab_count, j - 1, out, i)) &&
                particle_place() && r.origin != ReadingOrigin::CORRECTION && !before_predicate_ending(mecab, mecab_count, j)) {
                if (r.reading == "は") r.reading = "わ";
                else if (r.reading == "へ") r.reading = "え";
            }
        }
        lengthen_u(out, n, i, morpheme);
    }
}

}  // namespace yomi

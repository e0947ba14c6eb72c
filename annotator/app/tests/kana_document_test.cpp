#include "annotator/app/kana_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annotator/app/annotation_run.h"
#include "annotator/app/morpheme_kinds.h"
#include "annotator/app/reading_adjustments.h"
#include "annotator/app/run_annotation.h"

namespace yomi {
namespace {

// Records written "surface/reading" separated by blanks; "|" is a word boundary. Kinds, when given,
// are MeCab's records for the same characters (one per record with a surface).
YomiArray records(const std::string& spec) {
    YomiArray out;
    std::size_t p = 0;
    while (p < spec.size()) {
        std::size_t e = spec.find(' ', p);
        if (e == std::string::npos) e = spec.size();
        const std::string item = spec.substr(p, e - p);
        p = e + 1;
        if (item.empty()) continue;
        if (item == "|") {
            out.push_back(boundary_record());
            continue;
        }
        YomiData d;
        const std::size_t slash = item.find('/');
        d.surface = item.substr(0, slash);
        d.reading = slash == std::string::npos ? d.surface : item.substr(slash + 1);
        d.reading_source = 0;
        out.push_back(d);
    }
    return out;
}

// In the kinds of MeCab's records: a morpheme that MeCab's kind joins to the one before (名詞,接尾).
constexpr int kJoinedMorpheme = -1;

YomiArray mecab_for(const YomiArray& out, const std::vector<int>& kinds) {
    YomiArray mecab;
    std::size_t k = 0;
    for (const YomiData& r : out) {
        if (r.surface.empty()) continue;
        YomiData m = r;
        m.kind = k < kinds.size() ? kinds[k] : 0;
        m.extra_values[kMorphemeStartValue] = m.kind != kContinuationKind ? 1 : 0;
        if (m.kind == kJoinedMorpheme) m.kind = kContinuationKind;
        ++k;
        mecab.push_back(m);
    }
    return mecab;
}

// The kana text of a segment's records, as the run annotation writes it in the kana mode.
std::string kana_text(const std::string& spec, const std::vector<int>& kinds = {}) {
    YomiArray out = records(spec);
    const int n = static_cast<int>(out.size());
    YomiArray mecab = kinds.empty() ? YomiArray{} : mecab_for(out, kinds);
    const int count = static_cast<int>(mecab.size());
    adjust_readings(out, n, mecab, count);
    mark_counting_numerals(out, n, mecab, count);
    std::string text = write_records(out, n, 0, false, AnnotationMode::HIRAGANA);
    make_hiragana_line(text);
    return text;
}

struct NumeralCase {
    const char* records;
    std::vector<int> kinds;  // MeCab's kinds; empty: no MeCab records
    const char* kana;
};

TEST(KanaNumerals, NumbersAsDigitsAndDaysInKana) {
    const NumeralCase cases[] = {
        {"二/に 十/じゅう 五/ご", {}, "25"},
        {"十/じゅう 五/ご", {}, "15"},
        {"二/に 十/じゅう", {}, "20"},
        {"十/じゅう", {}, "10"},
        {"三/さん 十/じゅう 日/にち", {}, "30にち"},
        {"十/じゅっ 本/ぽん", {}, "10ぽん"},
        {"三/さん 百/びゃく 五/ご 十/じゅう", {}, "350"},
        {"二/に 〇/ 二/に 四/よん 年/ねん", {}, "2024ねん"},
        {"一/いち 万/まん 二/に 千/せん 円/えん", {}, "1まん2000えん"},
        {"３ つ", {}, "3つ"},
        // Days read in kana stay kana, with a 十 before them.
        {"三/み 日/っか", {}, "みっか"},
        {"二/は 十/つ 日/か", {}, "はつか"},
        {"一/と 〇/お 日/か", {}, "とおか"},
        {"十/じゅう 四/よっ 日/か", {}, "じゅーよっか"},
        {"二/に 十/じゅう 四/よっ 日/か", {}, "にじゅーよっか"},
        {"十/とお 日/か", {}, "とおか"},
        // Digits: the counter takes its sound change, a day read in kana is written in kana.
        {"３/さん 人/にん", {}, "3にん"},
        {"１/ひと 人/り", {}, "1り"},
        {"１/じゅっ ０/ 本/ぽん", {}, "10ぽん"},
        {"４/し 月/がつ | １/つい 日/たち", {}, "4がつ ついたち"},
        {"１/いち 日/にち", {}, "1にち"},
        {"２/ふつ 日/か", {}, "ふつか"},
        {"２/は ０/つ 日/か", {}, "はつか"},
        {"１/じゅう ４/よっ 日/か", {}, "じゅーよっか"},
        {"２/に ５/ご 日/にち", {}, "25にち"},
        // A reading that is no numeral reading keeps the word in kana.
        {"二/は 十/た 歳/ち", {}, "はたち"},
    };
    for (const NumeralCase& c : cases) {
        EXPECT_EQ(kana_text(c.records, c.kinds), c.kana) << c.records;
    }
}

TEST(KanaNumerals, NumeralsCountOnlyWhereTheyStandForANumber) {
    // MeCab's kinds: 1 名詞,一般, 5 サ変接続, 7 名詞,数, 10 副詞可能, 17 副詞, 21 接頭詞, 25 continuation.
    const NumeralCase cases[] = {
        {"一/ひと つ/つ", {1, 25}, "1つ"},
        {"三/さん 本/ぼん", {7, 25}, "3ぼん"},
        {"二/に 十/じゅう 五/ご", {7, 7, 7}, "25"},
        {"第/だい 一/いち", {21, 7}, "だい1"},
        {"一/いち 月/がつ", {10, 25}, "1がつ"},
        // A numeral read natively is part of a word, except before つ and, for よ and なな, before
        // a counter; the words of the numeral-word table keep their numerals in kana.
        {"一/ひと 人/り", {1, 25}, "ひとり"},
        {"二/ふた 人/り | き り", {1, 25}, "ふたり きり"},
        {"二/ふた 重/え", {1, 25}, "ふたえ"},
        {"一/ひと 晩/ばん", {1, 25}, "ひとばん"},
        {"七/なな つ", {1, 25}, "7つ"},
        {"四/よ 人/にん", {7, 25}, "4にん"},
        {"十/とお", {7}, "10"},
        {"百/ひゃく 人/にん | 一/いっ 首/しゅ", {7, 25, 7, 25}, "ひゃくにん いっしゅ"},
        {"九/く 十/じゅう 九/く 里/り 浜/はま", {4, 25, 25, 25, 25}, "くじゅーくりはま"},
        {"一/いっ 緒/しょ", {5, 25}, "いっしょ"},
        {"一/いっ 般/ぱん", {1, 25}, "いっぱん"},
        {"統/とう 一/いつ", {5, 25}, "とーいつ"},
        {"唯/ゆい 一/いつ", {1, 25}, "ゆいいつ"},
        {"一/いち 応/おう", {17, 25}, "いちおー"},
        {"三/しゃ 味/み 線/せん", {1, 25, 25}, "しゃみせん"},
        {"一/いち 番/ばん", {10, 25}, "いちばん"},
        {"万/まん 一/いち", {17, 25}, "まんいち"},
        {"五/ご 十/じゅう 音/おん", {1, 25, 25}, "50おん"},
        {"十/じゅう 分/ぶん", {1, 25}, "じゅーぶん"},
        {"十/じっ 分/ぷん", {7, 25}, "10ぷん"},
        // なな counts before kana and marks; it forms a word only before a kanji read natively.
        {"五/ご ・ 七/なな ・ 五/ご", {7, 1, 7, 1, 7}, "5・7・5"},
        {"七/なな ま で", {7, 23, 25}, "7まで"},
        {"七/なな 色/いろ", {1, 25}, "なないろ"},
        // Names that MeCab knows keep their numerals in kana (2 人名, 3 地域).
        {"六/ろっ 本/ぽん 木/ぎ", {3, 25, 25}, "ろっぽんぎ"},
        {"五/ご 十/じゅう 六/ろく", {2, 25, 25}, "ごじゅーろく"},
        // Kanji digits written positionally with 〇 are the number, whatever their readings.
        {"一/せん 六/ろっ 〇/ぴゃく 三/さん 年/ねん", {7, 7, 7, 7, 8}, "1603ねん"},
        {"三/さん 〇/びゃく 五/ご 号/ごう", {7, 7, 7, 8}, "305ごー"},
        // Without MeCab's records the word that the matcher found decides.
        {"一/いっ 緒/しょ | に", {}, "いっしょ に"},
        {"統/とう 一/いつ", {}, "とーいつ"},
        {"三/さん 本/ぼん", {}, "3ぼん"},
        {"一/ひと つ", {}, "1つ"},
        {"第/だい 一/いち", {}, "だい1"},
        {"十/じゅう 分/ぶん", {}, "じゅーぶん"},
        {"一/ひと 人/り", {}, "ひとり"},
        {"二/に 十/じゅう 歳/さい", {}, "20さい"},
        {"一/せん 六/ろっ 〇/ぴゃく 三/さん 年/ねん", {}, "1603ねん"},
        {"五/ご | ・ | 七/なな | ・ | 五/ご", {}, "5 ・ 7 ・ 5"},
    };
    for (const NumeralCase& c : cases) {
        EXPECT_EQ(kana_text(c.records, c.kinds), c.kana) << c.records;
    }
}

TEST(KanaNumerals, HiraganaParticlesAndLongVowels) {
    EXPECT_EQ(kana_text("あ り が と う"), "ありがとー");
    // The particle は after a noun, paired with MeCab's particle (kind 23).
    EXPECT_EQ(kana_text("私/わたし | は | 東/とう 京/きょう", {2, 23, 3, 25}), "わたし わ とーきょー");
    EXPECT_EQ(kana_text("思/おも う", {13, 25}), "おもう");
    // A う that begins a character's reading lengthens nothing: the ending after a kanji, the
    // second word of a kanji's reading; a う inside one character's reading does.
    EXPECT_EQ(kana_text("食/く う", {13, 25}), "くう");
    EXPECT_EQ(kana_text("問/と う", {13, 25}), "とう");
    EXPECT_EQ(kana_text("湖/みずうみ"), "みずうみ");
    EXPECT_EQ(kana_text("子/こ 牛/うし"), "こうし");
    EXPECT_EQ(kana_text("妹/いもうと"), "いもーと");
    EXPECT_EQ(kana_text("学/がっ 校/こう"), "がっこー");
    EXPECT_EQ(kana_text("そ う"), "そー");
}

TEST(KanaNumerals, LongVowelsStopAtWordsAndVerbEndings) {
    // MeCab's kinds: 1 名詞,一般, 2 人名, 13 動詞, 15 動詞,非自立, 17 副詞, 20 感動詞, 22 助動詞,
    // 23 助詞, 25 continuation.
    const NumeralCase cases[] = {
        // A う that begins a word lengthens nothing before it.
        {"い ち ろ う の う ち", {2, 25, 25, 25, 23, 1, 25}, "いちろーのうち"},
        {"の う み", {23, 1, 25}, "のうみ"},
        // A verb's own う stays; the volitional ending lengthens.
        {"お も う", {13, 25, 25}, "おもう"},
        {"お お う", {13, 25, 25}, "おおう"},
        {"ぬ う", {13, 25}, "ぬう"},
        {"て も ら う", {23, 15, 25, 25}, "てもらう"},
        {"お も う と", {13, 25, 25, 23}, "おもうと"},
        {"も ど ろ う", {13, 25, 25, 22}, "もどろー"},
        // A suffix that MeCab's kind joins to the verb ends no verb (ふり|そう).
        {"ふ り そ う", {13, 25, kJoinedMorpheme, 25}, "ふりそー"},
        // Long vowels inside a word.
        {"あ り が と う", {20, 25, 25, 25, 25}, "ありがとー"},
        {"そ う", {17, 25}, "そー"},
    };
    for (const NumeralCase& c : cases) {
        EXPECT_EQ(kana_text(c.records, c.kinds), c.kana) << c.records;
    }
}

TEST(KanaNumerals, StepRules) {
    // Rule 1 hands a numeral before a day read in kana on unchanged.
    YomiArray out = records("三/み 日/っか");
    int i = 0;
    std::string result;
    EXPECT_EQ(kana_numeral_step(out, 2, i, result), NumeralStep::HANDED_ON);
    EXPECT_EQ(out[0].surface, "三");
    // A full-width digit becomes its ASCII digit with an empty reading.
    out = records("７/なな");
    EXPECT_EQ(kana_numeral_step(out, 1, i, result), NumeralStep::HANDED_ON);
    EXPECT_EQ(out[0].surface, "7");
    EXPECT_TRUE(out[0].reading.empty());
    // はつか is written for three records, and the walk moves past them.
    out = records("二/は 十/つ 日/か 目/め");
    i = 0;
    result.clear();
    EXPECT_EQ(kana_numeral_step(out, 4, i, result), NumeralStep::WRITTEN);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(result, "はつか");
}

TEST(MakeHiraganaLine, SeparatorsRubiesAndFormulas) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"<ruby><rb>漢字</rb><rt>かんじ</rt></ruby>" + std::string(kSilentSeparator) + "です", "かんじ です"},
        {"あ" + std::string(kSilentSeparatorAscii) + "い", "あ い"},
        {"<mblock><munit>x</munit></mblock>の", "<mblock><munit>x</munit></mblock> の"},
        {"<mblock><munit>x</munit></mblock> の", "<mblock><munit>x</munit></mblock> の"},
        {"は<mblock><munit>x</munit></mblock>", "は<mblock><munit>x</munit></mblock>"},
        {"<ruby class=\"ruby_level_0\"><rb>駅</rb><rt>えき</rt></ruby>",
         "<ruby class=\"ruby_level_0\"><rb>駅</rb><rt>えき</rt></ruby>"},
        {"<ruby><rb>駅</rb><rt>えき</rt></ruby>前<ruby><rb>x", "えき前<ruby><rb>x"},
        // Markup inside a ruby keeps it; the rubies and separators around it still go.
        {"<ruby><rb>駅</rb><rt>えき</rt></ruby><ruby><rb>a<b>b</b></rb><rt>x</rt></ruby>" +
             std::string(kSilentSeparator) + std::string(kSilentSeparator) +
             "<ruby><rb>前</rb><rt>ま<i>え</i></rt></ruby><ruby><rb>後</rb><rt>あと</rt></ruby>",
         "えき<ruby><rb>a<b>b</b></rb><rt>x</rt></ruby>  <ruby><rb>前</rb><rt>ま<i>え</i></rt></ruby>あと"},
        {"</mblock></mblock>x</mblock>", "</mblock> </mblock> x</mblock>"},
        // A blank that replaced a separator completes an ASCII separator, which goes too.
        {"<span silent=\"1\">" + std::string(kSilentSeparator) + "</span>あ", " あ"},
        {"<span" + std::string(kSilentSeparator) + "silent=\"1\"> </span>あ", " あ"},
        // A ruby without its end tag ends the rubies' walk; one with markup in its base is kept.
        {"<ruby><rb>a<b/></rb><rt>x</rt></ruby><ruby><rb>駅</rb><rt>えき", "<ruby><rb>a<b/></rb><rt>x</rt></ruby><ruby><rb>駅</rb><rt>えき"},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        make_hiragana_line(s);
        EXPECT_EQ(s, c.out);
    }
}

}  // namespace
}  // namespace yomi

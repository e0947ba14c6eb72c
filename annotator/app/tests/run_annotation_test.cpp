#include "annotator/app/run_annotation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "annotator/app/annotation_run.h"
#include "annotator/app/markup_line.h"
#include "annotator/app/reading_adjustments.h"
#include "annotator/app/morpheme_kinds.h"
#include "annotator/app/word_breaks.h"
#include "annotator/reading/dictionaries.h"

namespace yomi {
namespace {

YomiData rec(const std::string& surface, const std::string& reading, int kind = 0) {
    YomiData d;
    d.surface = surface;
    d.reading = reading;
    d.kind = kind;
    d.reading_source = 0;
    return d;
}

std::string ruby(const std::string& base, const std::string& reading) {
    return "<ruby><rb>" + base + "</rb><rt>" + reading + "</rt></ruby>";
}

TEST(AdjustReadings, ParticlesPairedWithMecab) {
    YomiArray out = {rec("私", "わたし"), rec("は", "は"), boundary_record(), rec("町", "まち"), rec("へ", "へ")};
    const YomiArray mecab = {rec("私", "わたし", 2), rec("は", "は", 23), rec("町", "まち", 1), rec("へ", "へ", 23)};
    adjust_readings(out, 5, mecab, 4);
    EXPECT_EQ(out[1].reading, "わ");
    EXPECT_EQ(out[4].reading, "え");

    // A は whose MeCab record is no particle keeps its reading, and without MeCab nothing pairs.
    YomiArray other = {rec("は", "は")};
    adjust_readings(other, 1, {rec("は", "は", 1)}, 1);
    EXPECT_EQ(other[0].reading, "は");
    adjust_readings(other, 1, {}, 0);
    EXPECT_EQ(other[0].reading, "は");

    // The は that ends a conjunction or a greeting is the particle too; one inside a word is not.
    YomiArray greeting = {rec("ま", "ま"), rec("た", "た"), rec("は", "は"), rec("こ", "こ"), rec("ん", "ん"),
                          rec("に", "に"), rec("ち", "ち"), rec("は", "は"), rec("は", "は"), rec("し", "し")};
    const YomiArray kinds = {rec("ま", "ま", 18), rec("た", "た", 25), rec("は", "は", 25), rec("こ", "こ", 20),
                             rec("ん", "ん", 25), rec("に", "に", 25), rec("ち", "ち", 25), rec("は", "は", 25),
                             rec("は", "は", 18), rec("し", "し", 25)};
    adjust_readings(greeting, 10, kinds, 10);
    EXPECT_EQ(greeting[2].reading, "わ");
    EXPECT_EQ(greeting[7].reading, "わ");
    EXPECT_EQ(greeting[8].reading, "は");
}

TEST(TakeMecabReadings, VerbsAndLoneNouns) {
    // Verbs and adjectives take MeCab's reading of their kanji; a noun inside a longer MeCab word
    // and a numeral keep the matcher's.
    YomiArray out = {rec("行", "おこな"), rec("っ", "っ"), rec("た", "た"), rec("勉", "べん"), rec("強", "きょう"),
                     rec("三", "さん")};
    const YomiArray mecab = {rec("行", "い", 13), rec("っ", "っ", 25), rec("た", "た", 22), rec("勉", "つとむ", 5),
                             rec("強", "", 25), rec("三", "み", 7)};
    take_mecab_readings(out, 6, mecab, 6);
    EXPECT_EQ(out[0].reading, "い");
    EXPECT_EQ(out[3].reading, "べん");
    EXPECT_EQ(out[4].reading, "きょう");
    EXPECT_EQ(out[5].reading, "さん");
    // A lone one-kanji noun takes MeCab's reading where the matcher gave it another than its own
    // (彼の read as the word あの); without MeCab nothing changes.
    YomiArray he = {rec("彼", "あ"), rec("の", "の")};
    take_mecab_readings(he, 2, {rec("彼", "かれ", 1), rec("の", "の", 23)}, 2);
    EXPECT_EQ(he[0].reading, "かれ");
    YomiArray alone = {rec("行", "おこな")};
    take_mecab_readings(alone, 1, {}, 0);
    EXPECT_EQ(alone[0].reading, "おこな");
}

TEST(TakeMecabReadings, SettledReadingsStay) {
    // Readings of the user's corrections and of rules over the neighbours, the voiced form of a
    // compound that MeCab cut apart, and a kanji with 々 keep the matcher's reading; a word read
    // whole by its first kanji stays whole unless MeCab's readings spell the same.
    const YomiData space = boundary_record();
    YomiArray out = {rec("明", "あ"), rec("日", "す"), space, rec("ブ", "ブ"), rec("ド", "ド"), rec("ウ", "ウ"),
                     rec("畑", "ばたけ"), space, rec("来", "らい"), rec("々", "らい"), space, rec("代", "よよぎ"),
                     rec("々", ""), rec("木", ""), space, rec("行", "ゆくえ"), rec("方", "")};
    out[0].origin = ReadingOrigin::CORRECTION;
    out[1].origin = ReadingOrigin::CORRECTION;
    const YomiArray mecab = {rec("明", "あ", 13), rec("日", "した", 25), rec("ブ", "ぶ", 1), rec("ド", "ど", 25),
                             rec("ウ", "う", 25), rec("畑", "はたけ", 1), rec("来", "き", 13), rec("々", "々", 1),
                             rec("代", "よ", 1), rec("々", "よ", 25), rec("木", "き", 25), rec("行", "ゆく", 1),
                             rec("方", "え", 25)};
    YomiArray expected = out;
    expected[15].reading = "ゆく";
    expected[16].reading = "え";
    take_mecab_readings(out, static_cast<int>(out.size()), mecab, 13);
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].reading, expected[i].reading) << i;
}

// Records of a text whose MeCab morphemes are given as (text, kind), with the details of each
// morpheme where given; the result written with "|" for every word break.
std::string breaks_of(const std::vector<std::pair<std::string, int>>& morphemes,
                      const std::vector<int>& matcher_breaks = {}, const std::vector<int>& details = {}) {
    YomiArray out;
    YomiArray mecab;
    int chars = 0;
    for (std::size_t m = 0; m < morphemes.size(); ++m) {
        const auto& [text, kind] = morphemes[m];
        for (std::size_t p = 0; p < text.size(); p += 2) {
            if (std::find(matcher_breaks.begin(), matcher_breaks.end(), chars) != matcher_breaks.end()) {
                out.push_back(boundary_record());
            }
            out.push_back(rec(text.substr(p, 2), text.substr(p, 2)));
            mecab.push_back(rec(text.substr(p, 2), text.substr(p, 2), p == 0 ? kind : 25));
            if (p == 0 && m < details.size()) mecab.back().extra_values[kMorphemeDetailsValue] = details[m];
            ++chars;
        }
    }
    const int n = mark_word_breaks(out, static_cast<int>(out.size()), mecab, static_cast<int>(mecab.size()), false);
    std::string text;
    for (int i = 0; i < n; ++i) text += out[i].surface.empty() ? "|" : out[i].surface;
    return text;
}

TEST(MarkWordBreaks, AsATranscriberWrites) {
    // A word after a particle, a dependent verb after て, the parts of a compound noun.
    EXPECT_EQ(breaks_of({{"写真", 1}, {"を", 23}, {"撮る", 13}}), "写真を|撮る");
    EXPECT_EQ(breaks_of({{"読ん", 13}, {"で", 23}, {"いる", 15}}), "読んで|いる");
    EXPECT_EQ(breaks_of({{"国際", 1}, {"会議", 5}}), "国際|会議");
    EXPECT_EQ(breaks_of({{"利用", 5}, {"時間", 10}}), "利用|時間");
    EXPECT_EQ(breaks_of({{"環境", 1}, {"問題", 9}}), "環境|問題");
    EXPECT_EQ(breaks_of({{"二時間", 7}, {"走る", 13}}), "二時間|走る");
    EXPECT_EQ(breaks_of({{"森", 2}, {"鴎外", 2}}), "森|鴎外");
    EXPECT_EQ(breaks_of({{"この", 19}, {"道", 1}}), "この|道");
    EXPECT_EQ(breaks_of({{"夜", 1}, {"遅く", 16}}), "夜|遅く");
    EXPECT_EQ(breaks_of({{"将来", 1}, {"について", 26}, {"考え", 13}}), "将来に|ついて|考え");
    EXPECT_EQ(breaks_of({{"書ける", 13}, {"よう", 23}, {"に", 23}}), "書ける|ように");
    EXPECT_EQ(breaks_of({{"」", 1}, {"という", 26}, {"字", 1}}), "」と|いう|字");
    EXPECT_EQ(breaks_of({{"年", 1}, {"を通して", 26}, {"雨", 1}}, {1}), "年を|通して|雨");
    EXPECT_EQ(breaks_of({{"という", 26}, {"字", 1}}), "と|いう|字");
    // No break inside a noun with する, a compound verb, a stem with なさい, or a one-kanji part.
    EXPECT_EQ(breaks_of({{"勉強", 5}, {"し", 14}, {"て", 23}}, {2}), "勉強して");
    EXPECT_EQ(breaks_of({{"読み", 13}, {"終え", 13}, {"た", 22}}, {2}), "読み終えた");
    EXPECT_EQ(breaks_of({{"求め", 13}, {"なさい", 15}}, {2}), "求めなさい");
    EXPECT_EQ(breaks_of({{"し", 14}, {"なけれ", 13}, {"ば", 23}}, {1}), "しなければ");
    EXPECT_EQ(breaks_of({{"水洗い", 1}, {"し", 14}, {"た", 22}}, {3}), "水洗いした");
    EXPECT_EQ(breaks_of({{"お", 21}, {"預かり", 13}, {"し", 14}, {"て", 23}}, {4}), "お預かりして");
    EXPECT_EQ(breaks_of({{"さ", 14}, {"せ", 24}, {"なさい", 15}}, {2}), "させなさい");
    // する after a particle and ください after お with a verb's stem stand apart.
    EXPECT_EQ(breaks_of({{"手", 1}, {"に", 23}, {"する", 14}}), "手に|する");
    EXPECT_EQ(breaks_of({{"お", 21}, {"読み", 13}, {"ください", 15}}), "お読み|ください");
    EXPECT_EQ(breaks_of({{"試合", 5}, {"前", 10}, {"に", 23}}, {2}), "試合前に");
    EXPECT_EQ(breaks_of({{"来年", 10}, {"春", 1}}, {2}), "来年|春");
    EXPECT_EQ(breaks_of({{"お", 21}, {"ばあちゃん", 1}}, {1}), "おばあちゃん");
    EXPECT_EQ(breaks_of({{"約", 21}, {"一", 7}}), "約|一");
    EXPECT_EQ(breaks_of({{"郵便", 1}, {"局", 1}}), "郵便局");
    EXPECT_EQ(breaks_of({{"ひな", 1}, {"祭り", 1}}), "ひな祭り");
    // A break the matcher made inside one of MeCab's words of two characters goes; in a longer
    // one, where MeCab may have taken a noun for a suffix, it stays.
    EXPECT_EQ(breaks_of({{"週末", 10}, {"に", 23}}, {1}), "週末に");
    EXPECT_EQ(breaks_of({{"往復", 5}, {"する", 14}}, {1}), "往復する");
    EXPECT_EQ(breaks_of({{"交通事故", 1}}, {2}), "交通|事故");
    EXPECT_EQ(breaks_of({{"夕方風", 10}}, {2}), "夕方|風");
    // Kana that MeCab could not read: a mimetic word with と ends a word, and a dependent verb after
    // て stands apart; in a word MeCab lists, the dependent verb is its own morpheme.
    EXPECT_EQ(breaks_of({{"ぱたぱたとはためいている", 1}}, {}, {kUnlistedDetail}), "ぱたぱたと|はためいて|いる");
    EXPECT_EQ(breaks_of({{"はためいている", 1}}), "はためいている");
    // A break the matcher made stays single; without MeCab nothing changes.
    EXPECT_EQ(breaks_of({{"写真", 1}, {"を", 23}, {"撮る", 13}}, {3}), "写真を|撮る");
    YomiArray alone = {rec("写", "しゃ"), rec("真", "しん")};
    EXPECT_EQ(mark_word_breaks(alone, 2, {}, 0, false), 2);
}

TEST(AdjustReadings, LongVowels) {
    YomiArray out = {rec("東", "とう"), rec("京", "きょう"), rec("あ", "あ"), rec("り", "り"),
                     rec("が", "が"), rec("と", "と"), rec("う", "う"), rec("思", "おも"), rec("う", "う"),
                     rec("言", "い"), rec("う", "う")};
    adjust_readings(out, static_cast<int>(out.size()), {}, 0);
    EXPECT_EQ(out[0].reading, "とー");
    EXPECT_EQ(out[1].reading, "きょー");
    EXPECT_EQ(out[6].reading, "ー");   // ありがとう: the う continues と
    EXPECT_EQ(out[8].reading, "う");   // 思う: a verb's ending after a reading of two kana
    EXPECT_EQ(out[10].reading, "う");  // 言う: い is no u- or o-row kana
}

TEST(WriteRecords, RubiesAndGroups) {
    YomiArray out = {rec("漢", "かん"), rec("字", "じ")};
    EXPECT_EQ(write_records(out, 2, 0, true, AnnotationMode::RUBY), ruby("漢字", "かんじ"));
    EXPECT_EQ(write_records(out, 2, 0, false, AnnotationMode::RUBY), ruby("漢", "かん") + ruby("字", "じ"));

    // More than four records, or numerals only, are written one ruby each.
    YomiArray five = {rec("日", "に"), rec("本", "ほん"), rec("国", "こく"), rec("憲", "けん"), rec("法", "ぽう")};
    EXPECT_EQ(write_records(five, 5, 0, true, AnnotationMode::RUBY),
              ruby("日", "に") + ruby("本", "ほん") + ruby("国", "こく") + ruby("憲", "けん") + ruby("法", "ぽう"));
    YomiArray numerals = {rec("一", "いち"), rec("二", "に")};
    EXPECT_EQ(write_records(numerals, 2, 0, true, AnnotationMode::RUBY), ruby("一", "いち") + ruby("二", "に"));

    // A reading lengthened with ー is written with う in a ruby, but kept in the kana document.
    YomiArray tou = {rec("島", "とー")};
    EXPECT_EQ(write_records(tou, 1, 0, false, AnnotationMode::RUBY), ruby("島", "とう"));
    EXPECT_EQ(write_records(tou, 1, 0, false, AnnotationMode::HIRAGANA), ruby("島", "とー"));
    YomiArray yesterday = {rec("昨", "きの"), rec("日", "ー")};
    EXPECT_EQ(write_records(yesterday, 2, 0, false, AnnotationMode::RUBY), ruby("昨", "きの") + ruby("日", "う"));

    // The silent kanji of a word read as a whole share its ruby, with or without groups.
    YomiArray tomorrow = {rec("明", "あした"), rec("日", ""), rec("の", "の")};
    EXPECT_EQ(write_records(tomorrow, 3, 0, false, AnnotationMode::HIRAGANA), ruby("明日", "あした") + "の");
    YomiArray shamisen = {rec("三", "しゃみせん"), rec("味", ""), rec("線", "")};
    EXPECT_EQ(write_records(shamisen, 3, 0, true, AnnotationMode::RUBY), ruby("三味線", "しゃみせん"));
    // The digits of a day read in kana share the ruby of the 日; a day read にち keeps its digits.
    YomiArray day = {rec("１", "じゅう"), rec("４", "よっ"), rec("日", "か"), rec("は", "は")};
    EXPECT_EQ(write_records(day, 4, 0, false, AnnotationMode::RUBY), ruby("１４日", "じゅうよっか") + "は");
    YomiArray ordinal = {rec("２", "２"), rec("１", "１"), rec("日", "にち")};
    EXPECT_EQ(write_records(ordinal, 3, 0, false, AnnotationMode::RUBY), "２１" + ruby("日", "にち"));
    // Boundaries become silent separators outside mode 0; hiragana records write their readings
    // in the kana document; the first records (the ２３ prefix) are not written.
    YomiArray words = {rec("２", "２"), rec("３", "３"), rec("は", "わ"), boundary_record(), rec("カ", "か")};
    EXPECT_EQ(write_records(words, 5, 2, false, AnnotationMode::HIRAGANA), "わ" + std::string(kSilentSeparator) + "カ");
    EXPECT_EQ(write_records(words, 5, 2, false, AnnotationMode::RUBY), "はカ");
}

TEST(FixedKanjiRuby, BracketedSingleKanji) {
    std::string s = "月";
    EXPECT_TRUE(fixed_kanji_ruby(s, "（", "）"));
    EXPECT_EQ(s, ruby("月", "げつ"));
    s = "土";
    EXPECT_TRUE(fixed_kanji_ruby(s, "(", ")"));
    EXPECT_EQ(s, ruby("土", "ど"));
    s = "犬";  // not in the table: left to the matcher
    EXPECT_FALSE(fixed_kanji_ruby(s, "（", "）"));
    EXPECT_EQ(s, "犬");
    s = "問";
    EXPECT_TRUE(fixed_kanji_ruby(s, "", "１"));
    EXPECT_EQ(s, ruby("問", "とい"));
    s = "月";
    EXPECT_FALSE(fixed_kanji_ruby(s, "", ""));
    s = "月曜";
    EXPECT_FALSE(fixed_kanji_ruby(s, "（", "）"));
}

TEST(MergeNumeralRubies, JoinsNumeralsAndZeros) {
    std::string s = ruby("二", "に") + "〇" + ruby("一", "いち") + "年";
    merge_numeral_rubies(s);
    EXPECT_EQ(s, ruby("二〇一", "にいち") + "年");

    std::string east = ruby("東", "ひがし") + ruby("二", "に");
    merge_numeral_rubies(east);
    EXPECT_EQ(east, ruby("東", "ひがし") + ruby("二", "に"));

    std::string classed = "<ruby class=\"ruby_level_0\"><rb>一</rb><rt>いち</rt></ruby>" + ruby("二", "に");
    const std::string before = classed;
    merge_numeral_rubies(classed);
    EXPECT_EQ(classed, before);
}

// Runs read by the matcher over a few in-memory dictionary entries.
class AnnotateWithDictionaries : public ::testing::Test {
protected:
    void SetUp() override {
        auto& d = dictionaries();
        d.reset();
        d.dictionary_index.load_text("漢字\tかん_じ\n");
        d.gobi_index.load_text("です\tです\n");
        d.onyomi_index.load_text("漢\tかん\n字\tじ\n");
        d.kunyomi_index.load_text("犬\tいぬ\n");
        d.bunmyakuizon_index.load_text("月\tげつ\n");
        d.unit_table_index.load_text("あ\tあ\n");
        d.dictionaries_loaded = true;
    }
    void TearDown() override { dictionaries().reset(); }

    std::string line(const std::string& segment, AnnotationMode mode) {
        std::string s = segment;
        process_markup_line(s, false, mode, false, run_, nullptr);
        return s;
    }
    AnnotationRun run_;
};

TEST_F(AnnotateWithDictionaries, MecabReadingsWhereTheDictionaryAgreesOrKnowsNoOther) {
    // 漢字 matched as two kanji of other readings takes MeCab's reading, which the dictionary
    // holds for the word; a word the dictionary reads otherwise keeps the matcher's reading.
    dictionaries().dictionary_index.load_text("漢字\tかん_じ\n日本\tに_ほん\n辺\tへん\n");
    YomiArray out = {rec("漢", "から"), rec("字", "あざ")};
    take_mecab_readings(out, 2, {rec("漢", "かん", 1), rec("字", "じ", 25)}, 2);
    EXPECT_EQ(out[0].reading, "かん");
    EXPECT_EQ(out[1].reading, "じ");
    YomiArray other = {rec("日", "に"), rec("本", "ほん")};
    take_mecab_readings(other, 2, {rec("日", "にっ", 3), rec("本", "ぽん", 25)}, 2);
    EXPECT_EQ(other[0].reading, "に");
    // A lone noun keeps the dictionary's own reading of its kanji; another reading gives way.
    YomiArray side = {rec("辺", "へん")};
    take_mecab_readings(side, 1, {rec("辺", "あたり", 1)}, 1);
    EXPECT_EQ(side[0].reading, "へん");
    // A word read as a whole keeps its one reading where MeCab's readings of its parts would repeat
    // it (源頼朝); MeCab's readings that spell the whole reading are spread over its characters. For
    // the ruby document, only as far as they divide into readings of the kanji (今日 きょ|う does not).
    dictionaries().onyomi_index.load_text("相\tそう\n");
    dictionaries().kunyomi_index.load_text("場\tば\n");
    struct WholeCase {
        YomiArray out;
        YomiArray mecab;
        std::vector<std::string> expected;
        bool ruby_document = false;
    };
    const WholeCase whole_cases[] = {
        {{rec("源", "みなもとのよりとも"), rec("頼", ""), rec("朝", ""), rec("が", "が")},
         {rec("源", "みなもと", 1), rec("頼", "より", 1), rec("朝", "とも", 25), rec("が", "が", 23)},
         {"みなもとのよりとも", "", "", "が"}},
        {{rec("為", "かわせそうば"), rec("替", ""), rec("相", ""), rec("場", "")},
         {rec("為", "かわせ", 1), rec("替", "", 25), rec("相", "そう", 1), rec("場", "ば", 25)},
         {"かわせ", "", "そう", "ば"}},
        {{rec("今", "きょうそうば"), rec("日", ""), rec("相", ""), rec("場", "")},
         {rec("今", "きょ", 1), rec("日", "う", 25), rec("相", "そう", 1), rec("場", "ば", 25)},
         {"きょう", "", "そう", "ば"},
         true},
        {{rec("今", "きょうそうば"), rec("日", ""), rec("相", ""), rec("場", "")},
         {rec("今", "きょ", 1), rec("日", "う", 25), rec("相", "そう", 1), rec("場", "ば", 25)},
         {"きょ", "う", "そう", "ば"}},
    };
    for (WholeCase c : whole_cases) {
        take_mecab_readings(c.out, 4, c.mecab, 4, c.ruby_document);
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(c.out[i].reading, c.expected[i]) << i;
    }
}

TEST_F(AnnotateWithDictionaries, AWordReadAsAWholeKeepsItsReadingWhereMecabCutsItOtherwise) {
    // 仕事一途 read しごといちず on its first kanji: MeCab's 仕事 (agreeing with the dictionary)
    // would replace it by し and drop いちず; no word break falls inside it either.
    dictionaries().dictionary_index.load_text("仕事\tし_ごと\n");
    const YomiArray mecab = {rec("仕", "し", 5), rec("事", "ごと", 25), rec("一", "いっ", 1), rec("途", "と", 25)};
    YomiArray out = {rec("仕", "しごといちず"), rec("事", ""), rec("一", ""), rec("途", "")};
    take_mecab_readings(out, 4, mecab, 4);
    EXPECT_EQ(out[0].reading, "しごといちず");
    EXPECT_EQ(out[1].reading, "");
    EXPECT_EQ(mark_word_breaks(out, 4, mecab, 4, false), 4);
    // Where MeCab's morpheme is the word, its reading is taken as before.
    YomiArray whole = {rec("仕", "しごと"), rec("事", "")};
    take_mecab_readings(whole, 2, {rec("仕", "し", 5), rec("事", "ごと", 25)}, 2);
    EXPECT_EQ(whole[0].reading, "し");
}

TEST_F(AnnotateWithDictionaries, WordBreaksBetweenSegments) {
    const std::string sep(kSilentSeparator);
    // "＝" after a word takes the split mark, "・" a separator on both sides; none before "、",
    // a closing tag or the end.
    EXPECT_EQ(line("かな＝カナ", AnnotationMode::WORD_SEGMENTATION), "かな" + std::string(kHighlightSplit) + "＝カナ");
    EXPECT_EQ(line("あ・いう", AnnotationMode::WORD_SEGMENTATION), "あ" + sep + "・" + sep + "いう");
    EXPECT_EQ(line("かな、カナ", AnnotationMode::WORD_SEGMENTATION), "かな、カナ");
    EXPECT_EQ(line("かな<b>カナ</b>です", AnnotationMode::WORD_SEGMENTATION), "かな" + sep + "<b>カナ</b>です");
    // Mode 0 writes no separators; the kana document turns them into blanks.
    EXPECT_EQ(line("かな<b>カナ</b>", AnnotationMode::RUBY), "かな<b>カナ</b>");
    EXPECT_EQ(line("かな<b>カナ</b>", AnnotationMode::HIRAGANA), "かな <b>カナ</b>");
    // The kana document joins the words beside "・" without blanks, as braille writes them.
    EXPECT_EQ(line("あ・いう", AnnotationMode::HIRAGANA), "あ・いう");
}

TEST_F(AnnotateWithDictionaries, FixedRubiesAndKanaDocument) {
    EXPECT_EQ(line("（月）", AnnotationMode::RUBY), "（" + ruby("月", "げつ") + "）");
    EXPECT_EQ(line("（犬）", AnnotationMode::RUBY), "（" + ruby("犬", "いぬ") + "）");
    EXPECT_EQ(line("漢字です", AnnotationMode::RUBY), ruby("漢", "かん") + ruby("字", "じ") + "です");
    // An ASCII digit run read with the text comes back as it stood.
    EXPECT_EQ(line("3つ", AnnotationMode::RUBY), "3つ");
    EXPECT_EQ(line("漢字3つ", AnnotationMode::HIRAGANA), "かんじ 3つ");
}

TEST(AnnotateRun, PhrasesPassCutsSegments) {
    AnnotationRun run;
    std::string phrases;
    std::string text = "漢字かな、カタカナ";
    EXPECT_FALSE(annotate_run(text, "", "", 0, false, AnnotationMode::HIRAGANA, run, &phrases));
    EXPECT_EQ(text, "漢字かな、カタカナ");
    EXPECT_EQ(phrases, "漢字かな\nカタカナ\n");

    // A segment over the limit still takes its line, empty, so that MeCab gives it a block.
    phrases.clear();
    std::string big;
    for (int i = 0; i < 2951; ++i) big += "あ";
    std::string exact = big.substr(0, 5900);
    EXPECT_FALSE(annotate_segment(big, "", "", 0, false, AnnotationMode::RUBY, run, &phrases));
    EXPECT_FALSE(annotate_segment(exact, "", "", 0, false, AnnotationMode::RUBY, run, &phrases));
    EXPECT_EQ(phrases, "\n" + exact + "\n");
}

}  // namespace
}  // namespace yomi

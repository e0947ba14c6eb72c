#include "annotator/reading/word_pass.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "annotator/reading/tests/reading_fixture.h"
#include "annotator/reading/tests/record_notation.h"

namespace yomi {
namespace {

using testing::Fixture;
using testing::FixtureTexts;
using testing::kana_of;
using testing::mecab_records;
using testing::notation_of;

struct RunCase {
    const char* what;
    const char* text;
    const char* mecab;  // morphemes "surface/reading/kind", or "" for none
    const char* kana;   // the readings in order, a word boundary written as its blank
};

void expect_runs(const Fixture& f, const RunCase* begin, const RunCase* end) {
    for (const RunCase* c = begin; c != end; ++c) {
        YomiArray out;
        const int n = f.read(c->text, out, mecab_records(c->mecab));
        EXPECT_EQ(n, static_cast<int>(out.size())) << c->what;
        EXPECT_EQ(kana_of(out), c->kana) << c->what << "\n  records: " << notation_of(out);
    }
}

TEST(WordPass, PunctuationSpacing) {
    const RunCase cases[] = {
        {"sentence end", "私は本を読む。", "", "わたしは ほんを よむ。"},
        {"one blank after 、", "私は、本を読む。", "", "わたしは、 ほんを よむ。"},
        {"two blanks after 。", "本を読む。私は行く。", "", "ほんを よむ。  わたしは いく。"},
        {"no blank after an opening bracket", "「本」を読む。", "", "「ほん」を よむ。"},
        {"full-width brackets", "（東京）へ行く", "", "（とうきょう）へ いく"},
        {"no blank after a digit", "3本", "", "3ほん"},
        {"decimal point", "3.5", "", "3.5"},
        {"full-width decimal point", "３．５", "", "３.５"},
        {"a blank of the text stays", "本 本", "", "ほん ほん"},
        {"tab and line feed are their own records", "本\t本\n本", "", "ほん\tほん\nほん"},
        {"blanks at the end are dropped", "本 ", "", "ほん"},
    };
    expect_runs(Fixture(), std::begin(cases), std::end(cases));
}

TEST(WordPass, CharactersReadAlone) {
    const RunCase cases[] = {
        {"unknown character", "猫", "", "|?|"},
        {"全 and 前 read alone", "前", "", "ぜん"},
        {"■ ending the run after a blank", "本 ■", "", "ほん (しょーめい おわり)"},
        {"■ elsewhere reads from the unit table", "■本", "", "しかく ほん"},
        {"half-width katakana are widened", "ｶﾒﾗ", "", "カメラ"},
        {"letters read alone stay one word", "USBとＮＨＫ", "", "USBと ＮＨＫ"},
    };
    expect_runs(Fixture(), std::begin(cases), std::end(cases));
    // Letters that are words of their own still spell one word.
    FixtureTexts letters;
    letters.dictionary += "U\tU\nS\tS\nB\tB\n";
    const RunCase words[] = {{"letters read as words", "USBと本", "", "USBと ほん"}};
    expect_runs(Fixture(letters), std::begin(words), std::end(words));

    // Reading 前 alone does not change the unit table.
    Fixture f;
    YomiArray out;
    f.read("前", out);
    EXPECT_EQ(f.dicts.unit_table_index.find("前").value_or(""), "まえ");
}

TEST(WordPass, MecabReadsWordsTheDictionariesLack) {
    const RunCase cases[] = {
        {"no MeCab records", "猫が", "", "|?|が"},
        {"one record per character", "猫が", "猫/ねこ/1 が/が/23", "ねこが"},
        {"records that do not line up are not used", "猫が", "猫/ねこ/1 が/が/23 よ/よ/23", "|?|が"},
    };
    expect_runs(Fixture(), std::begin(cases), std::end(cases));
}

TEST(WordPass, InflectionEndingsAreRereadAndJoined) {
    Fixture f;
    YomiArray out;
    // で is read alone after 日 and joins it as a fixed ending.
    f.read("日で", out);
    EXPECT_EQ(notation_of(out), "日/にち で/で!");
    EXPECT_EQ(out[1].is_tail, 1);

    // では from the context dictionary is replaceable; the ending dictionary reads it whole and
    // fixes it as an ending.
    f.read("では", out);
    EXPECT_EQ(notation_of(out), "で/で! は/は!");
    EXPECT_EQ(out[0].is_tail + out[1].is_tail, 2);

    // When the ending's reading holds a blank it would give more records than characters: the run is
    // left as the word search read it.
    FixtureTexts split;
    const std::string whole = "では\tでは\n";
    split.gobi.erase(split.gobi.find(whole), whole.size());
    split.gobi += "では\tで は\n";
    Fixture g(split);
    g.read("では", out);
    EXPECT_EQ(notation_of(out), "で/で は/は");
}

TEST(WordPass, PostProcessingRunsLast) {
    const RunCase cases[] = {
        {"final し after two kanji", "勉強し", "", "べんきょう し"},
        {"前 after a year", "三年前", "", "さんねんまえ"},
    };
    expect_runs(Fixture(), std::begin(cases), std::end(cases));
}

TEST(WordPass, AMissingDictionaryIsSaidOncePerRun) {
    FixtureTexts no_gobi;
    no_gobi.gobi.clear();
    const Fixture f(no_gobi);
    YomiArray out;
    ::testing::internal::CaptureStderr();
    f.read("本を読む", out);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "\xe7\xa2\xba\xe8\xaa\x8d: dictionary error\n");  // 確認 in UTF-8
    EXPECT_FALSE(out.empty());
}

TEST(WordPass, EmptyTextGivesNoRecordsAndNoLog) {
    const auto log = std::filesystem::path(::testing::TempDir()) / ("word_pass_empty_log_" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(log);
    Fixture f;
    YomiArray out(3);
    EXPECT_EQ(f.read("", out, {}, log.string()), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(std::filesystem::exists(log));
}

TEST(WordPass, LongRunsAreReadWhole) {
    // Far more than 2000 records: the output grows as needed.
    std::string text;
    for (int i = 0; i < 800; ++i) text += "本を読む。";
    Fixture f;
    YomiArray out;
    const int n = f.read(text, out);
    std::string expected;
    for (int i = 0; i < 800; ++i) expected += i == 0 ? "ほんを よむ。" : "  ほんを よむ。";
    EXPECT_GT(n, 2000);
    EXPECT_EQ(kana_of(out), expected);
}

}  // namespace
}  // namespace yomi

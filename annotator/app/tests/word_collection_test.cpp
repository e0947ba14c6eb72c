/*
 * Checks the word list and the reference words that the run annotation gathers from a segment of
 * reading records. The helper segment turns a compact notation into reading records, with a
 * boundary record for each "|", plus a parallel MeCab array. collect then feeds one segment to
 * collect_word_list on a fresh AnnotationRun and returns both line buffers. Reference words only
 * gather between start_reference_words and release_reference_words. Several tests load the global
 * dictionaries() and must reset them afterwards, because a word the dictionary index already reads
 * stays off WordList.txt in later tests.
 */
#include "annotator/app/word_collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "annotator/app/annotation_run.h"
#include "annotator/app/reading_adjustments.h"
#include "annotator/app/run_annotation.h"
#include "annotator/reading/dictionaries.h"
#include "annotator/reading/matching_entry.h"

namespace yomi {
namespace {

// Kind given to the MeCab copy of every token marked "*"; other MeCab copies get kind 1.
constexpr int kParticle = 23;

// A reading record with a reading_source of 0; its kind is left at the YomiData default.
YomiData rec(const std::string& surface, const std::string& reading) {
    YomiData d;
    d.surface = surface;
    d.reading = reading;
    d.reading_source = 0;
    return d;
}

// Records written as "漢/かん 字/じ が/が | 一/ひと つ/つ": characters with their readings, "|" a word
// boundary. The MeCab records pair one to one with the characters; those marked "*" are particles.
struct Segment {
    // Includes one boundary_record per "|", so after the first boundary its indices run ahead of
    // those in mecab.
    YomiArray records;
    // One entry per character token and none for boundaries; this is the only array whose kinds
    // segment sets.
    YomiArray mecab;
};

Segment segment(const std::string& notation) {
    Segment s;
    std::size_t i = 0;
    while (i < notation.size()) {
        std::size_t end = notation.find(' ', i);
        if (end == std::string::npos) end = notation.size();
        std::string token = notation.substr(i, end - i);
        // Skips the single separating space; after the last token, end equals the size and i
        // passes it, which ends the loop.
        i = end + 1;
        if (token == "|") {
            s.records.push_back(boundary_record());
            continue;
        }
        const bool particle = token.back() == '*';
        if (particle) token.pop_back();
        const std::size_t slash = token.find('/');
        s.records.push_back(rec(token.substr(0, slash), token.substr(slash + 1)));
        // The MeCab entry copies the record before its kind is set, so the record keeps the
        // default kind.
        YomiData m = s.records.back();
        m.kind = particle ? kParticle : 1;
        s.mecab.push_back(m);
    }
    return s;
}

struct WordLists {
    std::string all;
    std::string list;
};

// A fresh run on each call keeps the line buffers of one case from adding to the next. The word
// list path must be set, or nothing is collected.
WordLists collect(const std::string& notation) {
    AnnotationRun run;
    run.word_list_path = "WordList.txt";
    Segment s = segment(notation);
    // Both counts are the full array sizes, boundaries included in the record count.
    collect_word_list(run, s.records, static_cast<int>(s.records.size()), s.mecab, static_cast<int>(s.mecab.size()));
    return {run.all_words_lines, run.word_list_lines};
}

TEST(WordList, LinesOfASegment) {
    struct Case {
        const char* what;
        std::string records;
        std::string all;   // WordList_All.txt
        std::string list;  // WordList.txt
    };
    // Each expected line has five tab-separated fields: the joined reading, the surface without
    // its particle, the segmented reading with the particle, then the text of the whole segment
    // and the segmented readings of all its words separated by spaces. For example, 雨 が | 降 る
    // gives あめ, 雨, あめ_が, 雨が降る and あめ_が ふ_る.
    const std::vector<Case> cases = {
        {"a word with its particle", "漢/かん 字/じ が/が*", "かんじ\t漢字\tかん_じ_が\t漢字が\tかん_じ_が\n",
         "かんじ\t漢字\tかん_じ_が\t漢字が\tかん_じ_が\n"},
        {"ー in a kanji reading is written う", "方/ほー 法/ほう", "ほうほう\t方法\tほう_ほう\t方法\tほう_ほう\n",
         "ほうほう\t方法\tほう_ほう\t方法\tほう_ほう\n"},
        {"neighbours give the context fields", "雨/あめ が/が* | 降/ふ る/る",
         "あめ\t雨\tあめ_が\t雨が降る\tあめ_が ふ_る\nふる\t降る\tふ_る\t雨が降る\tあめ_が ふ_る\n",
         "あめ\t雨\tあめ_が\t雨が降る\tあめ_が ふ_る\nふる\t降る\tふ_る\t雨が降る\tあめ_が ふ_る\n"},
        {"a numeral word goes to the list of all words only", "一/ひと つ/つ", "ひとつ\t一つ\tひと_つ\t一つ\tひと_つ\n", ""},
        {"a word opening with a particle has no stem", "が/が* 漢/かん", "", ""},
        {"a first word of one hiragana goes to all words only", "ね/ね | 山/やま",
         "ね\tね\tね\tね山\tね やま\nやま\t山\tやま\tね山\tね やま\n", "やま\t山\tやま\tね山\tね やま\n"},
        {"full-width letters and symbols start no word", "Ａ/えー | 「/「 | ア/あ", "あ\tア\tあ\tア\tあ\n",
         "あ\tア\tあ\tア\tあ\n"},
        {"a particle alone is no word; a digit reading starts none", "は/わ* | 二/２ | 花/はな", "はな\t花\tはな\t花\tはな\n", "はな\t花\tはな\t花\tはな\n"},
    };
    // Each case runs alone; the what text names the case that failed.
    for (const Case& c : cases) {
        const WordLists got = collect(c.records);
        EXPECT_EQ(got.all, c.all) << c.what;
        EXPECT_EQ(got.list, c.list) << c.what;
    }
}

// Collection also rewrites the records themselves. ー becomes う (とー to とう, きょー to きょう), the
// particle reading わ goes back to は, and the particle record takes its kind from MeCab while the
// kanji keep 0.
TEST(WordList, ChangesTheRecordsForTheOutput) {
    AnnotationRun run;
    run.word_list_path = "WordList.txt";
    Segment s = segment("東/とー 京/きょー は/わ*");
    collect_word_list(run, s.records, 3, s.mecab, 3);
    EXPECT_EQ(s.records[0].reading, "とう");
    EXPECT_EQ(s.records[1].reading, "きょう");
    EXPECT_EQ(s.records[2].reading, "は");
    EXPECT_EQ(s.records[2].kind, kParticle);
    EXPECT_EQ(s.records[0].kind, 0);
}

// Two conditions each stop collection: an empty word list path, and a record count of 1 while the
// path is set.
TEST(WordList, OnlyInTheExtractionModeAndForTwoRecords) {
    AnnotationRun run;
    Segment s = segment("漢/かん 字/じ");
    collect_word_list(run, s.records, 2, s.mecab, 2);
    EXPECT_EQ(run.all_words_lines, "");
    run.word_list_path = "WordList.txt";
    collect_word_list(run, s.records, 1, s.mecab, 2);
    EXPECT_EQ(run.all_words_lines, "");
}

TEST(WordList, LimitsOfWordsAndTexts) {
    // 50 words: the first 49 are recorded.
    std::string fifty;
    // 50 one-word segments separated by boundaries, but only 49 lines are written.
    for (int i = 0; i < 50; ++i) fifty += std::string(i ? " | " : "") + "山/やま";
    const WordLists many = collect(fifty);
    EXPECT_EQ(std::count(many.all.begin(), many.all.end(), '\n'), 49);

    // A word of 50 kanji (100 bytes of text) is skipped whole; its neighbours meet.
    std::string long_word;
    // 50 two-byte kanji make 100 bytes of text; that word is dropped, and the context fields join
    // its neighbours as 山川.
    for (int i = 0; i < 50; ++i) long_word += std::string(i ? " " : "") + "漢/か";
    const WordLists around = collect("山/やま | " + long_word + " | 川/かわ");
    EXPECT_EQ(around.all, "やま\t山\tやま\t山川\tやま かわ\nかわ\t川\tかわ\t山川\tやま かわ\n");
}

// Only a segmented reading that equals the dictionary's entry keeps a word off WordList.txt. The
// list of all words still gets it, and かん_し, which differs, is listed.
TEST(WordList, WordsTheDictionariesAlreadyReadSoStayOffTheList) {
    dictionaries().reset();
    dictionaries().dictionary_index.load_text("漢字\tかん_じ\n");
    const WordLists known = collect("漢/かん 字/じ");
    const WordLists other = collect("漢/かん 字/し");
    dictionaries().reset();
    EXPECT_EQ(known.all, "かんじ\t漢字\tかん_じ\t漢字\tかん_じ\n");
    EXPECT_EQ(known.list, "");
    EXPECT_EQ(other.list, "かんし\t漢字\tかん_し\t漢字\tかん_し\n");
}

TEST(ReferenceWords, CollectedOverSegmentsAndGrowing) {
    AnnotationRun run;
    Segment s = segment("漢/かん 字/じ | が/が");
    // Called before start_reference_words, so nothing is gathered and the run stays inactive.
    collect_reference_words(run, s.records, 3);
    EXPECT_FALSE(run.reference_active);  // no reference words loaded
    EXPECT_EQ(run.word_count, 0u);

    run.reference_words = {"かんじが"};
    start_reference_words(run);
    EXPECT_TRUE(run.reference_active);
    // Starting sets aside 102 word slots, which the later part of the test outgrows.
    EXPECT_EQ(run.word_surfaces.size(), 102u);
    // The segment 漢字 | が yields two words; the reading kept is the joined one, かんじ.
    collect_reference_words(run, s.records, static_cast<int>(s.records.size()));
    // Boundaries at the start, doubled and at the end add no empty words.
    Segment t = segment("| 山/やま | | 川/かわ |");
    // Only 山 and 川 are added, which brings the count from 2 to 4.
    collect_reference_words(run, t.records, static_cast<int>(t.records.size()));
    ASSERT_EQ(run.word_count, 4u);
    EXPECT_EQ(std::vector<std::string>(run.word_surfaces.begin(), run.word_surfaces.begin() + 4),
              (std::vector<std::string>{"漢字", "が", "山", "川"}));
    EXPECT_EQ(std::vector<std::string>(run.word_readings.begin(), run.word_readings.begin() + 4),
              (std::vector<std::string>{"かんじ", "が", "やま", "かわ"}));

    // A long document outgrows the starting size; a word too long to count is skipped.
    std::string long_word;
    for (int i = 0; i < 25; ++i) long_word += std::string(i ? " " : "") + "漢/か";
    // 27 records: the 25-kanji word, its boundary and 空; only 空 is counted.
    collect_reference_words(run, segment(long_word + " | 空/そら").records, 27);
    for (int i = 0; i < 200; ++i) collect_reference_words(run, segment("木/き").records, 1);
    // 4 + 1 + 200 = 205 words, past the 102 slots set aside at the start.
    EXPECT_EQ(run.word_count, 205u);
    EXPECT_EQ(run.word_surfaces[4], "空");
    EXPECT_EQ(run.word_surfaces[204], "木");
    // The slot after the last word is an empty string, so the storage grew beyond the count.
    EXPECT_EQ(run.word_surfaces[205], "");

    release_reference_words(run);
    EXPECT_FALSE(run.reference_active);
    EXPECT_TRUE(run.word_surfaces.empty());
}

// Small dictionaries for 漢字の練習, and a run whose reference words are those of a braille file.
AnnotationRun run_with_reference_words() {
    // Reset first so that entries loaded by earlier tests are gone; each caller resets again once
    // it is done.
    dictionaries().reset();
    ReadingDictionaries& d = dictionaries();
    d.dictionary_index.load_text("漢字\tかん_じ\n練習\tれん_しゅう\n");
    d.onyomi_index.load_text("漢\tかん\n字\tじ\n練\tれん\n習\tしゅう\n");
    d.kunyomi_index.load_text("習\tなら\n");
    d.gobi_index.load_text("る\tる\n");
    d.bunmyakuizon_index.load_text("方\tかた\n");
    d.unit_table_index.load_text("本\tほん\n");

    AnnotationRun run;
    run.word_list_path = "WordList.txt";
    // Reference readings are written in kana; れんしゅー carries ー where the word list reading has う.
    run.reference_words = {"かんじの", "れんしゅー"};
    start_reference_words(run);
    return run;
}

// A segment read by the matcher, then collected as the run annotation does it: reference words
// right after the matching, the word list after the reading adjustments.
TEST(WordCollection, ThroughTheMatcher) {
    AnnotationRun run = run_with_reference_words();
    YomiArray mecab = segment("漢/かん 字/じ の/の* 練/れん 習/しゅう").mecab;
    // MeCab's kinds: 漢字 a noun, の a particle, 練習 a サ変 noun; later characters continue.
    for (const auto& [index, kind] : {std::pair{1, 25}, std::pair{3, 5}, std::pair{4, 25}}) mecab[index].kind = kind;
    YomiArray out;
    // n is the number of records the matcher wrote into out; only those are passed on below.
    const int n = kana_kanji_dp_matching("漢字の練習", "", mecab, out, "");
    // The order is fixed: reference words are taken from the readings the matcher gave, and the
    // word list is taken after adjust_readings has changed them.
    collect_reference_words(run, out, n);
    adjust_readings(out, n, mecab, static_cast<int>(mecab.size()));
    collect_word_list(run, out, n, mecab, static_cast<int>(mecab.size()));
    dictionaries().reset();

    ASSERT_EQ(run.word_count, 2u);
    EXPECT_EQ(run.word_surfaces[0] + "|" + run.word_surfaces[1], "漢字の|練習");
    // Each reference word holds its particle: the surface is 漢字の and the reading is かんじの.
    EXPECT_EQ(run.word_readings[0] + "|" + run.word_readings[1], "かんじの|れんしゅう");
    EXPECT_EQ(run.all_words_lines,
              "かんじ\t漢字\tかん_じ_の\t漢字の練習\tかん_じ_の れん_しゅう\n"
              "れんしゅう\t練習\tれん_しゅう\t漢字の練習\tかん_じ_の れん_しゅう\n");
}

}  // namespace
}  // namespace yomi

namespace yomi {
namespace {

// A text run annotated with MeCab's block: the run annotation collects as it goes.
TEST(WordCollection, ThroughTheRunAnnotation) {
    AnnotationRun run = run_with_reference_words();
    // The MeCab output is given as text, one morpheme per line with its surface, a tab and
    // comma-separated features, and EOS closes the sentence.
    run.mecab.load_text(
        "漢字\t名詞,一般,*,*,*,*,漢字,カンジ,カンジ\n"
        "の\t助詞,連体化,*,*,*,*,の,ノ,ノ\n"
        "練習\t名詞,サ変接続,*,*,*,*,練習,レンシュウ,レンシュー\nEOS\n");
    std::string text = "漢字の練習";
    // In word segmentation mode, annotate_run collects reference words and word-list lines itself,
    // with no direct call to either collector.
    annotate_run(text, "", "", 0, false, AnnotationMode::WORD_SEGMENTATION, run, nullptr);
    dictionaries().reset();

    ASSERT_EQ(run.word_count, 2u);
    EXPECT_EQ(run.word_surfaces[0] + "|" + run.word_surfaces[1], "漢字の|練習");
    EXPECT_EQ(run.all_words_lines,
              "かんじ\t漢字\tかん_じ_の\t漢字の練習\tかん_じ_の れん_しゅう\n"
              "れんしゅう\t練習\tれん_しゅう\t漢字の練習\tかん_じ_の れん_しゅう\n");
    // 練習 as the dictionaries read it is no new word.
    EXPECT_EQ(run.word_list_lines, "かんじ\t漢字\tかん_じ_の\t漢字の練習\tかん_じ_の れん_しゅう\n");
}

}  // namespace
}  // namespace yomi

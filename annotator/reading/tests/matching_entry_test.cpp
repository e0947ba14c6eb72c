/*
 * Tests three pieces of the reading annotator: aligning a kana reading onto text, correcting the
 * readings of replaceable kanji from a reference reading with kana_kanji_dp_matching, and writing
 * the per-word reading log. Each test builds a Fixture, either from the default dictionary texts
 * or from a FixtureTexts with some texts changed, then runs the function under test. Records are
 * compared in a compact notation: "surface/reading" items separated by blanks, with "_" as a
 * boundary. The log tests write to files in the gtest temporary directory and then search the text
 * read back.
 */
#include "annotator/reading/matching_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "annotator/reading/kana_alignment.h"
#include "annotator/reading/tests/reading_fixture.h"
#include "annotator/reading/tests/record_notation.h"

namespace yomi {
namespace {

using testing::Fixture;
using testing::FixtureTexts;
using testing::kana_of;
using testing::notation_of;
using testing::records_from;

// Removes any file left at the path first, so a check can only see what this run wrote; a missing
// file is not an error for remove.
std::filesystem::path fresh_log(const char* name) {
    const auto path = std::filesystem::path(::testing::TempDir()) / name;
    std::filesystem::remove(path);
    return path;
}

// Returns the whole file as one string; if the file cannot be opened, nothing is read and the
// result is empty.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the alignment with the fixture's four kanji indexes, checks that the returned count matches
// the records produced, and returns the records in notation form, so a failed alignment shows as
// "".
std::string aligned(std::string_view kana, std::string_view text, const ReadingDictionaries& d) {
    YomiArray out;
    const int n = align_kana_to_text(kana, text, out, d.onyomi_index, d.kunyomi_index, d.bunmyakuizon_index,
                                     d.unit_table_index);
    EXPECT_EQ(n, static_cast<int>(out.size()));
    return notation_of(out);
}

TEST(KanaAlignment, Examples) {
    const Fixture f;
    // The best path leaves the leading あ unmatched, which is no alignment.
    EXPECT_EQ(aligned("あか", "か", f.dicts), "");
    EXPECT_EQ(aligned("ひらがな", "ひらがな", f.dicts), "ひ/ひ ら/ら が/が な/な");
    EXPECT_EQ(aligned("とうきょう", "東京", f.dicts), "東/とう 京/きょう");
    // Without the kanji dictionaries two splits cost the same and the first in choice order wins.
    FixtureTexts no_kanji;
    // All four kanji dictionary texts are emptied, so no split of the kana is preferred and the
    // order of choices alone decides, as in "東/とうき 京/ょう".
    no_kanji.onyomi = no_kanji.kunyomi = no_kanji.bunmyakuizon = no_kanji.unit_table = "";
    const Fixture bare(no_kanji);
    EXPECT_EQ(aligned("とうきょう", "東京", bare.dicts), "東/とうき 京/ょう");
}

TEST(MatchingEntry, ReferenceCorrectsReplaceableKanji) {
    struct Case {
        const char* what;
        FixtureTexts dicts;
        const char* text;
        const char* reference;
        const char* kana;
    };
    // Adding 方 with かた to the main dictionary gives the kanji a fixed reading, so the reference ほう
    // no longer replaces it.
    FixtureTexts fixed;
    fixed.dictionary += "方\tかた\n";
    const Case cases[] = {
        {"a kanji from the context dictionary takes the reference", {}, "方", "ほう", "ほう"},
        {"no reference", {}, "方", "", "かた"},
        {"a fixed reading stays", fixed, "方", "ほう", "かた"},
        {"a lone kanji numeral stays replaceable but keeps its reading", {}, "本 五 本", "ほん いつ ほん",
         "ほん ご ほん"},
        {"after a symbol", {}, "、方", "、ほう", "、 ほう"},
        {"a number run is never aligned", {}, "ＮＵＭ、方", "ＮＵＭ、ほう", "ＮＵＭ、 かた"},
        {"a formula run is never aligned", {}, "ＭＡＴＨ、方", "ＭＡＴＨ、ほう", "ＭＡＴＨ、 かた"},
        {"a reference that does not align changes nothing", {}, "方", "あいうえおかき", "かた"},
    };
    for (const auto& c : cases) {
        const Fixture f(c.dicts);
        YomiArray mecab;
        YomiArray out;
        // The MeCab record array starts empty and the empty log path means nothing is logged; only
        // the text, the reference and the dictionaries decide the output.
        const int n = kana_kanji_dp_matching(c.text, c.reference, mecab, out, "", f.dicts);
        EXPECT_EQ(n, static_cast<int>(out.size())) << c.what;
        EXPECT_EQ(kana_of(out), c.kana) << c.what << "\n  records: " << notation_of(out);
    }
}

TEST(MatchingEntry, LogsTheRunAndTheDifferingWords) {
    const auto log = fresh_log("matching_entry_log.txt");
    const Fixture f;
    YomiArray mecab;
    YomiArray out;
    // With a log path and a reference, the log gets the post-processing dump of the records and a
    // line for 方, whose record reading かた differs from the reference ほう.
    kana_kanji_dp_matching("方", "ほう", mecab, out, log.string(), f.dicts);
    const std::string text = read_file(log);
    EXPECT_NE(text.find("\nAfter PostProccessing\nx=方\nsumi=\"方\"\twaka=\"かた\"\tflag=0\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("方\tかた;\tyomi=ほう\n"), std::string::npos) << text;

    // Without a reference only the word pass writes to the log.
    const auto plain = fresh_log("matching_entry_plain_log.txt");
    kana_kanji_dp_matching("方", "", mecab, out, plain.string(), f.dicts);
    EXPECT_EQ(read_file(plain).find("yomi="), std::string::npos);
}

// records holds the annotator's words, aligned holds the records from aligning the reference, and
// lines is the whole expected log text.
struct LogCase {
    const char* what;
    const char* records;
    const char* aligned;
    const char* lines;
};

TEST(LogWordReadings, Lines) {
    // One line per word, surface then tab then reading; a differing reading adds ";\tyomi=" and
    // the aligned reading, or NOT_FOUND when the alignment has no word there.
    const LogCase cases[] = {
        {"same readings", "東/とう 京/きょう", "東/とう 京/きょう", "東京\tとうきょう\n"},
        {"う against ー is not logged", "東/とう 京/きょう", "東/とー 京/きょー", ""},
        {"ー against a vowel is not logged", "大/おお", "大/おー", ""},
        {"a different reading", "方/かた", "方/ほう", "方\tかた;\tyomi=ほう\n"},
        {"digits are not compared", "三/さん", "三/み", ""},
        {"じっ and じゅっ", "十/じっ", "十/じゅっ", ""},
        {"katakana reference", "本/ほん", "本/ホン", ""},
        {"the alignment runs out", "本/ほん _ 方/かた", "本/ほん", "本\tほん\n方\tかた;\tyomi=NOT_FOUND\n"},
        {"surfaces part", "本/ほん", "方/ほう", "本\tほん;\tyomi=NOT_FOUND\n"},
        {"two boundaries make an empty word", "本/ほん _ _ 本/ほん", "本/ほん 本/ほん",
         "本\tほん\n\t\n本\tほん\n"},
    };
    for (const auto& c : cases) {
        // A fresh file for each case, so the comparison covers only the lines this case wrote.
        const auto log = fresh_log("log_word_readings.txt");
        log_word_readings(records_from(c.records), records_from(c.aligned), log.string());
        EXPECT_EQ(read_file(log), c.lines) << c.what;
    }
    // No log path, or a log that cannot be opened: nothing happens.
    EXPECT_NO_THROW(log_word_readings(records_from("本/ほん"), records_from("本/ほん"), ""));
    // The log path lies under a directory that does not exist, so the file cannot be opened.
    EXPECT_NO_THROW(log_word_readings(records_from("本/ほん"), records_from("本/ほん"),
                                      (fresh_log("no/such/dir") / "log.txt").string()));
}

}  // namespace
}  // namespace yomi

/*
 * Tests post_processing by writing records in the compact notation, letting it rewrite them in
 * place, and comparing the notation it leaves. records_from builds the input and notation_of
 * renders the result, where "!" marks a reading post_processing made final. The cases cover
 * readings chosen by neighbouring records (前 and 後 after units, counters after digits, 々 and 畑),
 * which "_" boundaries are dropped or added, readings that become final, and the log that
 * post_processing appends to. The first argument is the source text, which shows up only in the
 * log; the third is the log path.
 */
#include "annotator/reading/post_processing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "annotator/reading/dictionaries.h"
#include "annotator/reading/tests/record_notation.h"

namespace yomi {
namespace {

using testing::notation_of;
using testing::records_from;

// Passes an empty text and an empty log path, so nothing is logged and the result depends on the
// records alone.
std::string post_processed(std::string_view notation) {
    YomiArray records = records_from(notation);
    post_processing("", records, "");
    return notation_of(records);
}

// `what` names the case in a failure message; `in` and `out` are notations, e.g. in "３/３ 年/ねん _
// 前/ぜん" the boundary is dropped and 前 becomes a fixed まえ.
struct Case {
    const char* what;
    const char* in;
    const char* out;
};

TEST(PostProcessing, ReadingsThatDependOnNeighbours) {
    const Case cases[] = {
        {"前 after a year", "３/３ 年/ねん 前/ぜん", "３/３ 年/ねん 前/まえ!"},
        {"前 after a boundary and a year joins it", "３/３ 年/ねん _ 前/ぜん", "３/３ 年/ねん 前/まえ!"},
        {"後 after a boundary and a day joins it", "３/３ 日/か _ 後/あと _ に/に", "３/３ 日/か 後/ご! に/に"},
        {"後 after a year", "３/３ 年/ねん 後/あと", "３/３ 年/ねん 後/ご!"},
        {"後 after seconds", "５/５ 秒/びょう 後/あと", "５/５ 秒/びょう 後/ご!"},
        {"後 after 時間", "２/２ 時/じ 間/かん 後/あと", "２/２ 時/じ 間/かん 後/ご!"},
        {"a kanji after 前", "３/３ 年/ねん 前/ぜん 期/き", "３/３ 年/ねん 前/ぜん 期/き"},
        {"the unit opens the run", "年/ねん _ 前/ぜん", "年/ねん _ 前/ぜん"},
        {"々 joins 人 and repeats its reading", "人/ひと _ 々/|?|", "人/ひと 々/ひと"},
        {"々 read by the dictionary stays", "人/ひと 々/びと", "人/ひと 々/びと"},
        {"a silent 々 of a word read whole stays silent", "代/よよぎ 々/ 木/", "代/よよぎ 々/! 木/!"},
        {"１人", "１/１ 人/にん", "１/ひと! 人/り!"},
        {"２人", "２/２ 人/にん", "２/ふた! 人/り!"},
        {"１２人 is a number", "１/１ ２/２ 人/にん", "１/１ ２/２ 人/にん"},
        {"１人 and 分 join", "１/１ 人/にん _ 分/ぶん", "１/ひと! 人/り! 分/ぶん"},
        {"１本", "１/１ 本/ほん", "１/１ 本/ぽん"},
        {"６分", "６/６ 分/ふん", "６/６ 分/ぷん"},
        {"〇杯", "〇/じゅっ 杯/はい", "〇/じゅっ 杯/ぱい"},
        {"３泊", "３/３ 泊/はく", "３/３ 泊/ぱく"},
        {"３本 is voiced", "３/３ 本/ほん", "３/３ 本/ぼん"},
        {"３杯 is voiced", "３/３ 杯/はい", "３/３ 杯/ばい"},
        {"２本 keeps ほん", "２/２ 本/ほん", "２/２ 本/ほん"},
        {"１０本", "１/１ ０/０ 本/ほん", "１/１ ０/０ 本/ぽん"},
        {"２００分", "２/２ ０/０ ０/０ 分/ふん", "２/２ ０/０ ０/０ 分/ぷん"},
        {"１０００本 takes no p-sound", "１/１ ０/０ ０/０ ０/０ 本/ほん", "１/１ ０/０ ０/０ ０/０ 本/ほん"},
        {"０本 alone", "０/０ 本/ほん", "０/０ 本/ほん"},
        {"畑 after a katakana word", "メ/メ ロ/ロ ン/ン _ 畑/はたけ", "メ/メ ロ/ロ ン/ン 畑/ばたけ"},
        {"畑 after one katakana", "メ/メ _ 畑/はたけ _ あ/あ _ い/い", "メ/メ _ 畑/はたけ あ/あ い/い"},
    };
    // The case name is streamed into the failure, so one failing case does not hide which entry of
    // the table broke.
    for (const auto& c : cases) EXPECT_EQ(post_processed(c.in), c.out) << c.what;
}

TEST(PostProcessing, RepetitionMarkReadAsInTheWordOfTwoKanji) {
    // Dictionary lines are "key TAB reading", with "_" splitting the reading between the two
    // kanji. With 去年 as きょ_ねん, 去々年 takes きょ for both 去 and 々 and ねん for 年.
    DictIndex dictionary;
    dictionary.load_text("去年\tきょ_ねん\n度々\tたび_たび\n度会\tわた_らい\n来年\tらい_ねん\n");
    const Case cases[] = {
        {"去々年 as 去年", "去/さ 々/|?| _ 年/とし", "去/きょ 々/きょ 年/ねん"},
        {"来々年 as 来年", "来/らい 々/|?| 年/ねん", "来/らい 々/らい 年/ねん"},
        {"a word with 々 of its own keeps its reading", "度/たび 々/|?| _ 会/あ う/う", "度/たび 々/たび _ 会/あ う/う"},
        {"no word of the two kanji", "人/ひと 々/|?| _ 中/なか", "人/ひと 々/ひと _ 中/なか"},
    };
    for (const auto& c : cases) {
        YomiArray records = records_from(c.in);
        // The dictionary is passed as the optional fourth argument, which the other tests leave
        // out.
        post_processing("", records, "", &dictionary);
        EXPECT_EQ(notation_of(records), c.out) << c.what;
    }
}

TEST(PostProcessing, WordSpaces) {
    const Case cases[] = {
        {"numeral and counter", "三/さん _ 冊/さつ", "三/さん 冊/さつ"},
        {"full-width digit and unit", "５/５ _ 円/えん", "５/５ 円/えん"},
        {"♯M and what follows", "♯/♯! Ｍ/M _ 次/じ", "♯/♯! Ｍ/M! 次/じ"},
        {"no numeral", "本/ほん _ 屋/や", "本/ほん _ 屋/や"},
        {"no space before ー", "す/す ご/ご _ ー/ー い/い", "す/す ご/ご ー/ー い/い"},
        {"no space before a small kana", "ち/ち _ ょ/ょ っ/っ と/と", "ち/ち ょ/ょ っ/っ と/と"},
        {"a space before ー after punctuation stays", "。/。 _ ー/ー", "。/。 _ ー/ー"},
        {"lone particle before a word", "本/ほん _ を/を _ 読/よ", "本/ほん を/を _ 読/よ"},
        {"lone particle at the end", "本/ほん _ は/は", "本/ほん は/は"},
        {"lone particle before 。", "本/ほん _ だ/だ 。/。", "本/ほん だ/だ 。/。"},
        {"し keeps its space", "本/ほん _ し/し _ 読/よ", "本/ほん _ し/し _ 読/よ"},
        {"two kana stay a word", "本/ほん _ が/が く/く", "本/ほん _ が/が く/く"},
        {"decimal point before a kanji digit", "３/３ ./. 五/5", "３/３ ./. _ 五/5!"},
        {"sentence-final ねぇ", "そ/そ う/う _ ね/ね ぇ/ぇ", "そ/そ う/う ね/ね ぇ/ぇ"},
        {"sentence-final なぁ", "い/い い/い _ な/な ぁ/ぁ", "い/い い/い な/な ぁ/ぁ"},
        {"final し after two kanji", "勉/べん 強/きょう し/し", "勉/べん 強/きょう _ し/し!"},
        {"final し after one kanji", "あ/あ 愛/あい し/し", "あ/あ 愛/あい し/し"},
        {"trailing blanks", "本/ほん _ _", "本/ほん"},
        {"a kanji read with the one before it ends the run", "今/きょう 日/", "今/きょう 日/!"},
        {"and stays before trailing blanks", "部/へや 屋/ _", "部/へや 屋/!"},
        {"only blanks", "_ _", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(post_processed(c.in), c.out) << c.what;
}

TEST(PostProcessing, FinalReadingsAreFixed) {
    // A hiragana without a reading reads itself; a reading of one byte or none is final.
    EXPECT_EQ(post_processed("の/ x/ 本/ほん Ａ/A"), "の/の x/! 本/ほん Ａ/A!");
}

TEST(PostProcessing, AppendsTheRecordsToTheLog) {
    // The process id in the name keeps concurrent runs of the test binary from sharing one log
    // file, and the remove drops any file a failed run left behind.
    const auto log = std::filesystem::path(::testing::TempDir()) / ("post_processing_log_" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(log);
    {
        // The inner block closes the stream before post_processing opens the file. The "before"
        // text then shows the records are appended after existing content rather than written over
        // it.
        std::ofstream(log) << "before";
    }
    YomiArray records = records_from("本/ほん _ を/を");
    post_processing("本を", records, log.string());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    // The log holds one line per record left after processing. The boundary between 本 and the lone
    // particle を has already been removed, so only two record lines appear.
    EXPECT_EQ(text.str(),
              "before\nAfter PostProccessing\nx=本を\n"
              "sumi=\"本\"\twaka=\"ほん\"\tflag=0\n"
              "sumi=\"を\"\twaka=\"を\"\tflag=0\n");
    std::filesystem::remove(log);

    // An empty log path writes nothing, and a log that cannot be opened is skipped.
    YomiArray again = records_from("本/ほん");
    // The path lies inside a directory that does not exist, so opening the log fails;
    // post_processing must still return and leave the single record as it was.
    post_processing("本", again, (std::filesystem::path(::testing::TempDir()) / "no/such/dir/log.txt").string());
    EXPECT_EQ(notation_of(again), "本/ほん");
}

}  // namespace
}  // namespace yomi

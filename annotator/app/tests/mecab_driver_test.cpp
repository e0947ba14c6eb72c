// MeCab driving: morpheme kinds from fixture blocks and from the real MeCab with the Shift_JIS
// dictionary, the block check, the search for MeCab, a stand-in MeCab for the failure paths, the
// daily warning and the clean-up of matched records. Literals are CP932 bytes.
#include "annotator/app/mecab_driver.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "annotator/app/morpheme_kinds.h"
#include "annotator/reading/dictionaries.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/tests/scratch_folder.h"

namespace yomi {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
public:
    // Saves the variable's current value, if there is one, before changing it, so that the
    // destructor can put back exactly what was there. A nullopt value unsets the variable for the
    // object's lifetime.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Locals are destroyed in reverse order, so several ScopedEnv objects on one variable unwind
    // correctly. TheTimeGrowsWithTheInput relies on this: it restores 2 after x, then the unset
    // state.
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // Copying is deleted so that the one saved value is restored exactly once.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char* name_;
    // Stays empty when the variable did not exist, which makes the destructor unset it rather than
    // set it to an empty string.
    std::optional<std::string> old_;
};

// Small reading dictionaries for the tests that read texts through the matcher.
class TinyDictionaries {
public:
    // Replaces the process-wide dictionaries with a few tab-separated surface and reading entries.
    // Readings in these tests therefore come from this known set.
    TinyDictionaries() {
        auto& d = dictionaries();
        d.reset();
        d.dictionary_index.load_text("東京\tとう_きょう\nかな\tか_な\n行く\tい_く\n");
        d.gobi_index.load_text("る\tる\n");
        d.onyomi_index.load_text("東\tとう\n京\tきょう\n都\tと\n");
        d.kunyomi_index.load_text("行\tい\n");
        d.bunmyakuizon_index.load_text("都\tと\n");
        d.unit_table_index.load_text("％\tぱーせんと\n");
        // Set only after every index holds its entries.
        d.dictionaries_loaded = true;
    }
    // Resets the shared dictionaries on the way out, so no later test sees these entries.
    ~TinyDictionaries() { dictionaries().reset(); }
    TinyDictionaries(const TinyDictionaries&) = delete;
    TinyDictionaries& operator=(const TinyDictionaries&) = delete;
};

// Lists each record's kind in order, for comparison with the expected vectors.
std::vector<int> kinds_of(const YomiArray& records) {
    std::vector<int> kinds;
    for (const auto& r : records) kinds.push_back(r.kind);
    return kinds;
}

// Puts a '/' after every reading, so an empty reading still shows as an empty slot. For example,
// と, an empty reading and を give "と//を/".
std::string readings_of(const YomiArray& records) {
    std::string readings;
    for (const auto& r : records) readings += r.reading + "/";
    return readings;
}

// Uses a fresh MecabResults for each call, so the fixture's first block is the one parsed. A
// shared MecabResults moves on to its next block with every call instead.
bool parse_block(std::string block, std::string_view text, YomiArray& records, int& count) {
    MecabResults results;
    results.load_text(std::move(block));
    return parse_mecab_results(results, text, records, count);
}

// Copies every line of every block into plain strings so that whole parsed results can be compared
// with EXPECT_EQ in one step.
TEST(MecabBlocks, OutputCutIntoLinesAndBlocks) {
    using Blocks = std::vector<std::vector<std::string>>;
    const auto blocks_of = [](std::string text) {
        MecabResults results;
        results.load_text(std::move(text));
        Blocks out;
        for (std::size_t i = 0; i < results.block_count(); ++i) {
            out.emplace_back();
            for (const std::string_view line : results.block(i)) out.back().emplace_back(line);
        }
        return out;
    };
    // The cases fix the cutting rules. LF, CR and CR LF all end a line. Only a line that is
    // exactly EOS ends a block, so EOSX and a space before EOS are ordinary lines. A final EOS
    // needs no line end. Lines left after the last EOS still form a block. Empty input gives no
    // block, and a 100000-byte line is not cut.
    struct Case {
        std::string text;
        Blocks blocks;
    } cases[] = {
        {"a\nb\nEOS\nc\nEOS\n", {{"a", "b"}, {"c"}}},
        {"a\r\nb\rEOS\r\n", {{"a", "b"}}},
        {"a\r\r\nEOS", {{"a", ""}}},            // CR, then an empty line ended by CR LF
        {"EOS\nEOS\n", {{}, {}}},                // blocks of no line
        {"a\nEOS\nb\nc", {{"a"}, {"b", "c"}}},  // lines after the last EOS form a block
        {"a\nEOS\n\n", {{"a"}, {""}}},
        {"EOSX\n EOS\nEOS\n", {{"EOSX", " EOS"}}},
        {"", {}},
        {"a\r", {{"a"}}},
        {"\r\n\r\nEOS\r\n", {{"", ""}}},
        {std::string(100000, 'x') + "\r\nEOS\ny", {{std::string(100000, 'x')}, {"y"}}},  // a very long line
    };
    // Only the first 40 characters of each input go into the failure message, which keeps the
    // 100000-byte case readable.
    for (const Case& c : cases) EXPECT_EQ(blocks_of(c.text), c.blocks) << c.text.substr(0, 40);
}

// --- The kind table, as MeCab blocks -------------------------------------------------------------

TEST(MecabBlocks, KindsOfTheTableEdgeCases) {
    // One expected kind per character of the text. In these cases the characters after a
    // morpheme's first show 25. さん alone starts with 8, but after the noun 田中 it starts with 25,
    // giving 2, 25, 25, 25. The two-field line adds no characters, and よ keeps 20 from あ.
    struct Case {
        const char* name;
        std::string block;
        std::string text;
        std::vector<int> kinds;
    } cases[] = {
        {"suffix first", "さん\t名詞,接尾,人名,*,*,*,さん,サン,サン\nEOS\n", "さん", {8, 25}},
        {"suffix after a noun",
         "田中\t名詞,固有名詞,人名,姓,*,*,田中,タナカ,タナカ\n"
         "さん\t名詞,接尾,人名,*,*,*,さん,サン,サン\nEOS\n",
         "田中さん", {2, 25, 25, 25}},
        {"言い かけ た",
         "言い\t動詞,自立,*,*,五段・ワ行促音便,連用形,言う,イイ,イイ\n"
         "かけ\t動詞,非自立,*,*,一段,連用形,かける,カケ,カケ\n"
         "た\t助動詞,*,*,*,特殊・タ,基本形,た,タ,タ\nEOS\n",
         "言いかけた", {13, 25, 22, 25, 22}},
        {"a particle before かけ",
         "言い\t動詞,自立,*,*,五段・ワ行促音便,連用形,言う,イイ,イイ\n"
         "を\t助詞,格助詞,一般,*,*,*,を,ヲ,ヲ\n"
         "かけ\t動詞,非自立,*,*,一段,連用形,かける,カケ,カケ\nEOS\n",
         "言いをかけ", {13, 25, 23, 15, 25}},
        {"ない after a verb",
         "行か\t動詞,自立,*,*,五段・カ行促音便,未然形,行く,イカ,イカ\n"
         "ない\t助動詞,*,*,*,特殊・ナイ,基本形,ない,ナイ,ナイ\nEOS\n",
         "行かない", {13, 25, 22, 25}},
        {"ない after a noun",
         "本\t名詞,一般,*,*,*,*,本,ホン,ホン\n"
         "ない\t助動詞,*,*,*,特殊・ナイ,基本形,ない,ナイ,ナイ\nEOS\n",
         "本ない", {1, 13, 25}},
        {"unlisted katakana", "ヨミキト\t名詞,一般,*,*,*,*,*\nEOS\n", "ヨミキト", {1, 25, 25, 25}},
        {"unlisted しながら", "ほげしながら\t名詞,一般,*,*,*,*,*\nEOS\n", "ほげしながら",
         {1, 25, 14, 25, 25, 25}},
        {"サ変 verbs and a long particle",
         "勉強\t名詞,サ変接続,*,*,*,*,勉強,ベンキョウ,ベンキョー\n"
         "し\t動詞,自立,*,*,サ変・スル,連用形,する,シ,シ\n"
         "について\t助詞,格助詞,連語,*,*,*,について,ニツイテ,ニツイテ\n"
         "で\t助詞,格助詞,一般,*,*,*,で,デ,デ\nEOS\n",
         "勉強しについてで", {5, 25, 14, 26, 25, 25, 25, 23}},
        {"an unnamed part of speech keeps the previous kind",
         "あ\t感動詞,*,*,*,*,*,あ,ア,ア\n"
         "short\tline\n"
         "よ\tその他,間投,*,*,*,*,よ,ヨ,ヨ\nEOS\n",
         "あよ", {20, 20}},
    };
    for (const auto& c : cases) {
        YomiArray records;
        // Starts at -1 so that a successful parse is seen to set the count, which must equal the
        // number of characters in the text.
        int count = -1;
        EXPECT_TRUE(parse_block(c.block, c.text, records, count)) << c.name;
        EXPECT_EQ(count, static_cast<int>(c.kinds.size())) << c.name;
        EXPECT_EQ(kinds_of(records), c.kinds) << c.name;
    }
}

// An unlisted katakana word, whose line has only seven fields, is read character by character in
// hiragana. The ー keeps its own surface.
TEST(MecabBlocks, UnlistedKanaAreReadAsHiragana) {
    YomiArray records;
    int count = 0;
    ASSERT_TRUE(parse_block("ヨミキー\t名詞,一般,*,*,*,*,*\nEOS\n", "ヨミキー", records, count));
    EXPECT_EQ(readings_of(records), "よ/み/き/ー/");
    EXPECT_EQ(records[3].surface, "ー");
    // MeCab cuts the ー of a hiragana word off as a morpheme of its own: the block still covers the
    // text, so that the particle before the word keeps its kind.
    ASSERT_TRUE(parse_block("猫\t名詞,一般,*,*,*,*,猫,ネコ,ネコ\nは\t助詞,係助詞,*,*,*,*,は,ハ,ワ\n"
                            "にゃ\t助詞,特殊,*,*,*,*,にゃ,ニャ,ニャ\nー\t名詞,一般,*,*,*,*,*\nEOS\n",
                            "猫はにゃー", records, count));
    // The records vector is reused and the second parse replaces its contents, so only five
    // readings appear. 猫 is one character read ねこ, and にゃ splits into に and ゃ.
    EXPECT_EQ(readings_of(records), "ねこ/は/に/ゃ/ー/");
    // records[1] is は, whose kind survives because the separate ー line completes the coverage of
    // the text.
    EXPECT_EQ(records[1].kind, 23);
}

TEST(MecabBlocks, KnownWordsAreReadByTheReadingFieldNotThePronunciation) {
    // Field 7 is the reading as written in kana, field 8 the pronunciation; the kana document
    // writes the reading (つづいて, not つずいて; おおい, not おーい).
    struct Case {
        std::string block, text, readings;
    } cases[] = {
        {"続い\t動詞,自立,*,*,五段・カ行イ音便,連用タ接続,続く,ツヅイ,ツズイ\n"
         "て\t助詞,接続助詞,*,*,*,*,て,テ,テ\nEOS\n",
         "続いて", "つづ/い/て/"},
        {"多い\t形容詞,自立,*,*,形容詞・アウオ段,基本形,多い,オオイ,オーイ\nEOS\n", "多い", "おお/い/"},
    };
    // Traced: ツヅイ covers 続い, so 続 takes つづ and い takes い. The pronunciation ツズイ plays no part in
    // the result.
    for (const auto& c : cases) {
        YomiArray records;
        int count = 0;
        ASSERT_TRUE(parse_block(c.block, c.text, records, count)) << c.text;
        EXPECT_EQ(readings_of(records), c.readings) << c.text;
    }
}

TEST(MecabBlocks, BlocksThatDoNotCoverTheTextGiveNoRecords) {
    // The cases cover several failures: kanji mixed with kana in an unlisted word, and a block
    // spelling fewer characters than the text. Others are another text of the same character count
    // and single-byte letters. The rest are a word starting with ー, a 50-byte surface even though
    // the later line fits, and a 100-byte reading field.
    struct Case {
        const char* name;
        std::string block;
        std::string text;
    } cases[] = {
        {"unlisted mixed word", "漢かな\t名詞,一般,*,*,*,*,*\nEOS\n", "漢かな"},
        {"count differs", "東京\t名詞,固有名詞,地域,一般,*,*,東京,トウキョウ,トーキョー\nEOS\n", "東京都"},
        {"another text of the same length", "大阪\t名詞,固有名詞,地域,一般,*,*,大阪,オオサカ,オーサカ\nEOS\n", "東京"},
        {"single-byte surface", "ab\t名詞,一般,*,*,*,*,*\nEOS\n", "ab"},
        {"ー first", "ーア\t名詞,一般,*,*,*,*,*\nEOS\n", "ーア"},
        {"surface of 50 bytes",
         std::string(50, 'x') + "\t名詞,一般,*,*,*,*,*\nア\t名詞,一般,*,*,*,*,*\nEOS\n", "ア"},
        {"reading of 100 bytes",
         "ア\t名詞,一般,*,*,*,*,ア," + std::string(100, 'x') + ",ア\nEOS\n", "ア"},
    };
    for (const auto& c : cases) {
        YomiArray records;
        // Starts at -1 so that the test sees each failing parse reset the count to 0 and leave the
        // records empty.
        int count = -1;
        EXPECT_FALSE(parse_block(c.block, c.text, records, count)) << c.name;
        EXPECT_EQ(count, 0) << c.name;
        EXPECT_TRUE(records.empty()) << c.name;
    }
}

// Beside the kind, a morpheme's first record says whether it is a pronoun, a 未然 or 連用 form, a
// filler, an auxiliary or a classical one (but not べし, which modern text keeps).
TEST(MecabBlocks, PronounsAndIrrealisFormsAreMarked) {
    YomiArray records;
    int count = 0;
    // Twelve characters give twelve records. Only each morpheme's first record carries a details
    // value, and the others hold 0.
    ASSERT_TRUE(parse_block("これ\t名詞,代名詞,一般,*,*,*,これ,コレ,コレ\nそろ\t動詞,自立,*,*,五段・ラ行,未然ウ接続,そる,ソロ,ソロ\n"
                            "ばん\t名詞,一般,*,*,*,*,ばん,バン,バン\nあ\tフィラー,*,*,*,*,*,あ,ア,ア\n"
                            "し\t助動詞,*,*,*,文語・キ,体言接続,き,シ,シ\nぼっ\t動詞,自立,*,*,五段・ラ行,連用タ接続,ぼる,ボッ,ボッ\n"
                            "べき\t助動詞,*,*,*,文語・ベシ,体言接続,べし,ベキ,ベキ\nEOS\n",
                            "これそろばんあしぼっべき", records, count));
    std::vector<int> details;
    for (const auto& r : records) details.push_back(r.extra_values[kMorphemeDetailsValue]);
    // べき from the 文語・ベシ line gets the auxiliary flag alone, while し from 文語・キ also gets the
    // classical one. ぼっ in 連用タ接続 carries two flags at once.
    EXPECT_EQ(details, (std::vector<int>{kPronounDetail, 0, kIrrealisDetail, 0, 0, 0, kFillerDetail,
                                         kClassicalDetail | kAuxiliaryVerbDetail, kContinuativeDetail | kJoiningFormDetail,
                                         0, kAuxiliaryVerbDetail, 0}));
}

// The steps after the matcher still get MeCab's words where the readings do not line up with the
// characters: the reading whole on a word's first character (one kana cannot be shared by two
// kanji), none for an unlisted word of kanji.
TEST(MecabBlocks, WordsOfABlockWhoseReadingsDoNotAlign) {
    // The first block gives 取扱 the one-kana reading ト and 予熱 no reading at all, so it cannot match
    // the text. The second block is left for the second call.
    const std::string block = "取扱\t名詞,一般,*,*,*,*,取扱,ト,ト\nを\t助詞,格助詞,一般,*,*,*,を,ヲ,オ\n"
                              "予熱\t名詞,サ変接続,*,*,*,*,*\nし\t動詞,自立,*,*,サ変・スル,連用形,する,シ,シ\nEOS\n";
    MecabResults results;
    results.load_text(block + "東京\t名詞,固有名詞,地域,一般,*,*,東京,トウキョウ,トーキョー\nEOS\n");
    YomiArray records;
    YomiArray words;
    int count = -1;
    // Parsing fails, yet the optional words vector still receives one entry per character.
    EXPECT_FALSE(parse_mecab_results(results, "取扱を予熱し", records, count, &words));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(records.empty());
    ASSERT_EQ(words.size(), 6u);
    // Traced: 取 gets と and 扱 nothing. を takes ヲ from the reading field, not the オ of the
    // pronunciation. 予 and 熱 get nothing, and し gets し.
    EXPECT_EQ(readings_of(words), "と//を///し/");
    EXPECT_EQ(kinds_of(words), (std::vector<int>{1, 25, 23, 5, 25, 14}));
    // The start value marks 予 as the first character of its morpheme and 熱 as a following one.
    EXPECT_EQ(words[3].extra_values[kMorphemeStartValue], 1);
    EXPECT_EQ(words[4].extra_values[kMorphemeStartValue], 0);
    // A block that does not spell its text gives no words either.
    EXPECT_FALSE(parse_mecab_results(results, "東京都", records, count, &words));
    // The second call reads the next block, 東京, against a three-character text, and the words from
    // the first call are cleared.
    EXPECT_TRUE(words.empty());
}

TEST(MecabResultsCheck, EveryPhraseHasItsBlockSpellingIt) {
    // Each word becomes one unlisted noun line, so a block spells exactly the words put into it.
    const std::string noun = "\t名詞,一般,*,*,*,*,*\n";
    // Two phrase lines, so the results must hold exactly two blocks, spelling 私は and then 東京.
    const std::string phrases = "私は\n東京\n";
    struct Case {
        const char* name;
        std::string results;
        const char* problem;  // part of the message; empty: the result fits
    } cases[] = {
        {"fits", "私" + noun + "は" + noun + "EOS\n東京" + noun + "EOS\n", ""},
        {"CR LF lines", "私" + noun + "は" + noun + "EOS\r\n東京" + noun + "EOS\r\n", ""},
        {"empty", "", "入力 2 行に対して結果が 0 文です。"},
        {"EOS only", "EOS\nEOS\n", "1 行目 「私は」 に対して結果の文字は 「」 です。"},
        {"garbage", "garbage\n", "入力 2 行に対して結果が 1 文です。"},
        {"a morpheme left out", "私" + noun + "EOS\n東京" + noun + "EOS\n", "1 行目 「私は」 に対して結果の文字は 「私」 です。"},
        {"shifted by one", "東京" + noun + "EOS\n私" + noun + "は" + noun + "EOS\n", "1 行目"},
        {"lines after the last EOS", "私は" + noun + "EOS\n東京" + noun + "EOS\n東" + noun, "結果が 3 文です。"},
        {"one block too few", "私は" + noun + "EOS\n", "入力 2 行に対して結果が 1 文です。"},
    };
    for (const auto& c : cases) {
        MecabResults results;
        results.load_text(c.results);
        const std::string problem = mecab_results_problem(phrases, results);
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "") << c.name;
        } else {
            EXPECT_NE(problem.find(platform::cp932ToUtf8(c.problem)), std::string::npos) << c.name << ": " << problem;
        }
    }
    // No phrases, no blocks.
    EXPECT_EQ(mecab_results_problem("", MecabResults{}), "");
}

TEST(MecabResultsCheck, TheTimeGrowsWithTheInput) {
    // Unset first so the defaults are measured whatever environment the tests run in.
    ScopedEnv unset("YOMIKIT_MECAB_TIME_LIMIT", std::nullopt);
    EXPECT_EQ(mecab_time_limit_ms(0), 10000);
    // Traced: the 10000 ms base plus 1000000 / 100000 = 10 more seconds gives 20000.
    EXPECT_EQ(mecab_time_limit_ms(1000000), 20000);  // 1 s per 100 KB
    // A value in seconds replaces the base: 2 gives 2000 ms at size 0.
    ScopedEnv base("YOMIKIT_MECAB_TIME_LIMIT", "2");
    EXPECT_EQ(mecab_time_limit_ms(0), 2000);
    // A value that is not a number falls back to the 10000 ms default, not to the 2 s set just
    // before.
    ScopedEnv bad("YOMIKIT_MECAB_TIME_LIMIT", "x");
    EXPECT_EQ(mecab_time_limit_ms(0), 10000);
}

TEST(MecabBlocks, LongLinesAndLimitsAreRules) {
    // A 48-byte surface is still a morpheme; a failed block consumes exactly its own lines.
    std::string katakana;
    // 24 katakana of two bytes each make a 48-byte surface.
    for (int i = 0; i < 24; ++i) katakana += "ア";
    // Both blocks live in one MecabResults, which each parse call advances by one block, whether
    // it passes or fails.
    MecabResults results;
    results.load_text(std::string(60, 'y') + "\t名詞,一般,*,*,*,*,*\nEOS\n" + katakana +
                      "\t名詞,一般,*,*,*,*," + std::string(5000, 'z') + "\nEOS\n");
    YomiArray records;
    int count = 0;
    // The block with the 60-byte surface fails against ア but is still used up, so the next call
    // meets the katakana block.
    EXPECT_FALSE(parse_mecab_results(results, "ア", records, count));
    // The 5000-byte seventh field does not stop the word, which is read as one record per
    // character, 24 in all.
    EXPECT_TRUE(parse_mecab_results(results, katakana, records, count));
    EXPECT_EQ(count, 24);
    EXPECT_FALSE(parse_mecab_results(results, katakana, records, count));  // no block left
}

TEST(MecabBlocks, TheKindTableByItself) {
    const auto kind = [](std::vector<std::string_view> fields, std::string_view surface, int previous) {
        return morpheme_kind(fields, surface, previous);
    };
    // Each check passes only as many fields as the rule needs, plus a previous kind of its own
    // choosing.
    EXPECT_EQ(kind({"名詞", "固有名詞", "組織"}, "国連", 0), 4);
    EXPECT_EQ(kind({"名詞", "代名詞", "一般"}, "これ", 0), 1);
    EXPECT_EQ(kind({"名詞", "非自立", "一般"}, "の", 0), 23);
    EXPECT_EQ(kind({"名詞", "非自立", "一般"}, "こと", 0), 11);
    EXPECT_EQ(kind({"名詞", "特殊", "助動詞語幹"}, "そう", 0), 23);
    EXPECT_EQ(kind({"名詞", "特殊", "助動詞語幹"}, "よう", 0), 1);
    EXPECT_EQ(kind({"動詞", "非自立", "*", "*", "サ変・－スル"}, "する", 0), 14);
    EXPECT_EQ(kind({"動詞", "接尾"}, "られる", 13), 24);
    // The same ない gives 22 after 24 but 13 after 25.
    EXPECT_EQ(kind({"助動詞"}, "ない", 24), 22);
    EXPECT_EQ(kind({"助動詞"}, "ない", 25), 13);
    // やすい gives 22 after 13 but 16 after 1, so the previous kind decides between them.
    EXPECT_EQ(kind({"形容詞", "非自立"}, "やすい", 13), 22);
    EXPECT_EQ(kind({"形容詞", "非自立"}, "やすい", 1), 16);
    EXPECT_EQ(kind({"形容詞", "非自立"}, "にくかっ", 13), 22);
    EXPECT_EQ(kind({"名詞", "接尾", "一般"}, "未満", 25), 1);
    EXPECT_EQ(kind({"フィラー"}, "えーと", 3), 20);
    EXPECT_EQ(kind({"接頭詞", "名詞接続"}, "お", 3), 21);
    // A line of その他 takes the previous kind, here 17.
    EXPECT_EQ(kind({"その他"}, "よ", 17), 17);
}

// The kind of a line depends on the previous kind only through its class: every previous kind of a
// class gives what the class gives, and no rule keeps the previous kind.
TEST(MecabBlocks, KindsByTheClassOfThePreviousKind) {
    // Each line exercises a rule that reads the previous kind, and every previous kind from 0 to
    // 26 is tried against it.
    const std::vector<std::pair<std::vector<std::string_view>, std::string_view>> lines = {
        {{"名詞", "接尾", "人名"}, "さん"},
        {{"名詞", "接尾", "一般"}, "未満"},
        {{"動詞", "非自立", "*", "*", "一段"}, "かけ"},
        {{"動詞", "非自立", "*", "*", "一段"}, "いる"},
        {{"助動詞", "*", "*", "*", "特殊・ナイ"}, "ない"},
        {{"助動詞", "*", "*", "*", "特殊・タ"}, "た"},
        {{"形容詞", "非自立", "*", "*", "形容詞・アウオ段"}, "やすい"},
        {{"助詞", "格助詞", "連語"}, "について"},
        {{"その他", "間投"}, "よ"},
    };
    for (const auto& [fields, surface] : lines) {
        for (int previous = 0; previous <= 26; ++previous) {
            // A negative result from morpheme_kind_after means the line keeps the previous kind
            // itself. The expectation substitutes that kind before comparing.
            const int after = morpheme_kind_after(fields, surface, previous_kind_class(previous));
            EXPECT_EQ(morpheme_kind(fields, surface, previous), after < 0 ? previous : after)
                << surface << " after " << previous;
        }
    }
}

// A line read once for the run gives its own kind again in a later block, after another previous kind.
TEST(MecabBlocks, ALineSeenBeforeTakesTheKindOfItsOwnBlock) {
    // The identical かけ line ends all three blocks, so each block must give it the kind its own
    // previous morpheme calls for.
    const std::string kake = "かけ\t動詞,非自立,*,*,一段,連用形,かける,カケ,カケ\n";
    MecabResults results;
    results.load_text("言い\t動詞,自立,*,*,五段・ワ行促音便,連用形,言う,イイ,イイ\n" + kake + "EOS\n" +
                      "を\t助詞,格助詞,一般,*,*,*,を,ヲ,ヲ\n" + kake + "EOS\n" + kake + "EOS\n");
    // Each call takes the next block of the shared results, so the calls must stay in block order.
    const auto kinds_of_next = [&](std::string_view text) {
        YomiArray records;
        int count = 0;
        EXPECT_TRUE(parse_mecab_results(results, text, records, count)) << text;
        std::vector<int> kinds;
        for (const YomiData& r : records) kinds.push_back(r.kind);
        return kinds;
    };
    // かけ gives 22 after the verb 言い, 15 after the particle を and 15 again as a block's first word.
    EXPECT_EQ(kinds_of_next("言いかけ"), (std::vector<int>{13, 25, 22, 25}));
    EXPECT_EQ(kinds_of_next("をかけ"), (std::vector<int>{23, 15, 25}));
    EXPECT_EQ(kinds_of_next("かけ"), (std::vector<int>{15, 25}));
}

// --- The real MeCab with the Shift_JIS dictionary ------------------------------------------------

class RealMecab : public ::testing::Test {
protected:
    void SetUp() override {
        // The program folder comes from the build. Without sys.dic in its Shift_JIS dictionary
        // folder the tests are skipped; with it, a MeCab that cannot be found is a failure.
        run_.program_dir = NDM_PLUGIN_DIR;
        if (!fs::exists(mecab_dictionary_dir(run_.program_dir) / "sys.dic")) {
            GTEST_SKIP() << "the Shift_JIS MeCab dictionary has not been built";
        }
        ASSERT_TRUE(find_mecab(run_)) << "MeCab is installed but was not found";
    }
    // Unset so that find_mecab runs its own search instead of taking a path from the environment.
    ScopedEnv search_{"YOMIKIT_MECAB", std::nullopt};
    testing_support::ScratchFolder tmp_{"mecab_real"};
    // Declared after tmp_ because it is built from tmp_'s path. Members are built in declaration
    // order and destroyed in reverse, so TMPDIR is restored before the scratch folder goes.
    ScopedEnv tmpdir_{"TMPDIR", tmp_.path().string()};
    TinyDictionaries dictionaries_;
    // Filled in by SetUp, first with the program folder and then with the MeCab and dictionary
    // paths found.
    AnnotationRun run_;
};

TEST_F(RealMecab, KindsOfASentence) {
    YomiArray records;
    int count = 0;
    ASSERT_TRUE(mecab_records_for_text(run_, "東京都に行きました。", records, count));
    // Ten characters give ten records: 東京都 shows 3, 25, 25, and the final 。 gets 1.
    EXPECT_EQ(kinds_of(records), (std::vector<int>{3, 25, 25, 23, 13, 25, 22, 25, 22, 1}));
    EXPECT_EQ(records[0].surface, "東");
    EXPECT_EQ(records[3].reading, "に");
    EXPECT_EQ(records[9].surface, "。");
    // The work folder of the analysis is gone again.
    EXPECT_TRUE(fs::is_empty(tmp_.path()));
}

TEST_F(RealMecab, SuruVerbsOfBothConjugationTypes) {
    YomiArray records;
    int count = 0;
    ASSERT_TRUE(mecab_records_for_text(run_, "勉強する", records, count));
    // 勉強する starts a new morpheme at す with 14, while 愛する gives 14 on 愛 and 25 on the rest.
    EXPECT_EQ(kinds_of(records), (std::vector<int>{5, 25, 14, 25}));
    ASSERT_TRUE(mecab_records_for_text(run_, "愛する", records, count));
    EXPECT_EQ(kinds_of(records), (std::vector<int>{14, 25, 25}));
}

TEST_F(RealMecab, TextsUpToTheLimitAreAnalysed) {
    std::string text;
    while (text.size() < kMaxAnalysedBytes) text += "東京都に行きました。";
    // Each repeat of the ten-character sentence adds 20 CP932 bytes, so 295 repeats reach 5900,
    // the size that must still be analysed.
    ASSERT_EQ(text.size(), 5900u);
    YomiArray records;
    int count = 0;
    ASSERT_TRUE(mecab_records_for_text(run_, text, records, count));
    // 2950 is 295 repeats times 10 characters, one record each.
    EXPECT_EQ(count, 2950);

    // Reset so that the count below comes from this call alone.
    count = 0;
    run_mecab_on_text(run_, text, records, count);
    EXPECT_EQ(count, 2950);  // one record per character once the word boundaries are gone

    // A value no call would produce, which shows that the refused text leaves the count untouched.
    count = -7;
    run_mecab_on_text(run_, text + "a", records, count);
    EXPECT_EQ(count, -7);  // 5901 bytes are refused and the count is left alone
}

TEST_F(RealMecab, ALongLineStaysOneSentence) {
    // MeCab would cut a line longer than its input buffer into two sentences, and every later
    // block would belong to the phrase before it.
    const fs::path input = tmp_.path() / "phrases.txt";
    const fs::path output = tmp_.path() / "results.txt";
    std::string text;
    // 3000 repeats of 漢字 make one 12000-byte line.
    for (int i = 0; i < 3000; ++i) text += "漢字";
    const std::string phrases = text + "\nかな\n";
    platform::writeFileAtomic(input, phrases);
    // run_mecab is called directly on the files, so that the result file can be counted by blocks.
    ASSERT_TRUE(run_mecab(run_, input, output));
    MecabResults results;
    ASSERT_TRUE(results.load(output));
    // Two phrase lines must give exactly two blocks, one per line.
    EXPECT_EQ(results.block_count(), 2u);
    EXPECT_EQ(mecab_results_problem(phrases, results), "");
}

TEST_F(RealMecab, ReadingOfASpan) {
    // Six characters in seven bytes: a, b, a space and two kana of two bytes each.
    const std::string line = "ab かな";
    std::string result;
    // The whole line returns 7, the bytes covered, and the reading equals the line itself.
    EXPECT_EQ(reading_of_span(run_, line, 0, line.size(), result), 7);
    EXPECT_EQ(result, "ab かな");
    // Start 3 and length 2 cover only か.
    EXPECT_EQ(reading_of_span(run_, line, 3, 2, result), 2);
    EXPECT_EQ(result, "か");
    // A start past the end returns 0 and empties the result.
    EXPECT_EQ(reading_of_span(run_, line, 20, 2, result), 0);
    EXPECT_EQ(result, "");
}

// --- Finding MeCab, and a stand-in MeCab for the failure paths -----------------------------------

class StandInMecab : public ::testing::Test {
protected:
    void SetUp() override {
        // A program folder with a (dummy) Shift_JIS dictionary beside it.
        const fs::path dictionary = mecab_dictionary_dir(program_dir());
        fs::create_directories(dictionary);
        std::ofstream(dictionary / "sys.dic") << "";
        std::ofstream(dictionary / "dicrc") << "";
        // TMPDIR points here, so this folder must exist before any analysis puts its work folder
        // into it.
        fs::create_directories(tmp());
        run_.program_dir = program_dir();
    }
    fs::path program_dir() const { return folder_.path() / "PlugIn"; }
    fs::path tmp() const { return folder_.path() / "tmp"; }
    fs::path stand_in() const { return fs::path(TEST_SOURCE_DIR) / "fake_mecab.sh"; }
    std::vector<std::string> recorded() const {
        return platform::readLines(folder_.path() / "record.txt");
    }

    // Declared first because the two variables below are built from its path.
    testing_support::ScratchFolder folder_{"mecab_stand_in"};
    ScopedEnv tmpdir_{"TMPDIR", (folder_.path() / "tmp").string()};
    ScopedEnv record_{"FAKE_MECAB_RECORD", (folder_.path() / "record.txt").string()};
    AnnotationRun run_;
};

TEST_F(StandInMecab, SearchOrderAndAbsence) {
    {
        // A path in YOMIKIT_MECAB is taken as given, while the dictionary folder still comes from
        // the program folder.
        ScopedEnv chosen("YOMIKIT_MECAB", stand_in().string());
        ASSERT_TRUE(find_mecab(run_));
        EXPECT_EQ(run_.mecab_path, stand_in().string());
        EXPECT_EQ(run_.mecab_dictionary_dir, mecab_dictionary_dir(program_dir()).string());
    }
    const auto absent = [&](const std::string& why) {
        // Seeds a leftover results path, so each failure case also proves that find_mecab clears
        // it along with both other paths.
        run_.mecab_results_path = "old";
        EXPECT_FALSE(find_mecab(run_)) << why;
        EXPECT_EQ(run_.mecab_path, "") << why;
        EXPECT_EQ(run_.mecab_dictionary_dir, "") << why;
        EXPECT_EQ(run_.mecab_results_path, "") << why;
    };
    {
        ScopedEnv chosen("YOMIKIT_MECAB", "");
        absent("set but empty");
    }
    {
        ScopedEnv chosen("YOMIKIT_MECAB", (folder_.path() / "none").string());
        absent("a program that does not exist");
    }
    {
        ScopedEnv chosen("YOMIKIT_MECAB", stand_in().string());
        // The file is removed for good; this case comes last so that the earlier cases still had
        // the dictionary.
        fs::remove(mecab_dictionary_dir(program_dir()) / "sys.dic");
        absent("no Shift_JIS dictionary");
    }
}

TEST_F(StandInMecab, SystemFoldersComeBeforeTheProgramFolder) {
    // With no variable set, the search runs. The copy in the program folder's MeCab/bin is
    // expected only when neither system path holds a mecab, so the expectation follows the
    // machine.
    ScopedEnv search("YOMIKIT_MECAB", std::nullopt);
    const fs::path local = program_dir() / "MeCab" / "bin" / "mecab";
    fs::create_directories(local.parent_path());
    fs::copy_file(stand_in(), local);
    ASSERT_TRUE(find_mecab(run_));
    if (fs::exists("/usr/bin/mecab")) {
        EXPECT_EQ(run_.mecab_path, "/usr/bin/mecab");
    } else if (fs::exists("/usr/local/bin/mecab")) {
        EXPECT_EQ(run_.mecab_path, "/usr/local/bin/mecab");
    } else {
        EXPECT_EQ(run_.mecab_path, local.string());
    }
}

TEST_F(StandInMecab, RunsWithTheDictionaryAndAbsolutePathsInItsOwnFolder) {
    ScopedEnv chosen("YOMIKIT_MECAB", stand_in().string());
    ASSERT_TRUE(find_mecab(run_));
    const fs::path block = folder_.path() / "block.txt";
    std::ofstream(block) << "ア\t名詞,一般,*,*,*,*,*\nEOS\n";
    ScopedEnv output("FAKE_MECAB_OUTPUT", block.string());

    YomiArray records;
    int count = 0;
    ASSERT_TRUE(mecab_records_for_text(run_, "ア", records, count));
    EXPECT_EQ(count, 1);
    const auto args = recorded();
    // Six lines: the working folder, -d with the dictionary folder, the input file, -o and the
    // output file.
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[0], fs::path(TEST_SOURCE_DIR).string());
    EXPECT_EQ(args[1], "-d");
    EXPECT_EQ(args[2], mecab_dictionary_dir(program_dir()).string());
    EXPECT_TRUE(fs::path(args[3]).is_absolute());
    // The input lies in a work folder one level below TMPDIR, and the output shares that folder.
    EXPECT_EQ(fs::path(args[3]).parent_path().parent_path(), tmp());
    EXPECT_EQ(args[4], "-o");
    EXPECT_EQ(fs::path(args[5]).parent_path(), fs::path(args[3]).parent_path());
    EXPECT_TRUE(fs::is_empty(tmp()));  // work files removed after use
}

TEST_F(StandInMecab, AFailingStartGivesNoRecords) {
    const fs::path not_executable = folder_.path() / "mecab";
    fs::copy_file(stand_in(), not_executable);
    // Read and write rights only: find_mecab accepts the file, but starting it must fail.
    fs::permissions(not_executable, fs::perms::owner_read | fs::perms::owner_write);
    ScopedEnv chosen("YOMIKIT_MECAB", not_executable.string());
    ASSERT_TRUE(find_mecab(run_));
    YomiArray records;
    int count = -1;
    EXPECT_FALSE(mecab_records_for_text(run_, "ア", records, count));
    // The failed start still resets the count to 0 and removes the work folder.
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(fs::is_empty(tmp()));
}

TEST_F(StandInMecab, AStaleOrPartialResultIsNeverRead) {
    ScopedEnv chosen("YOMIKIT_MECAB", stand_in().string());
    ASSERT_TRUE(find_mecab(run_));
    const fs::path input = folder_.path() / "phrases.txt";
    const fs::path output = folder_.path() / "results.txt";
    std::ofstream(input) << "ア\n";

    // A MeCab that writes nothing: the old results file does not pass for new ones.
    std::ofstream(output) << "ア\t名詞,一般,*,*,*,*,*\nEOS\n";
    EXPECT_FALSE(run_mecab(run_, input, output));
    EXPECT_FALSE(fs::exists(output));

    // A MeCab that fails after writing part of its output leaves nothing behind.
    const fs::path partial = folder_.path() / "partial.txt";
    std::ofstream(partial) << "ア\t名詞,";
    ScopedEnv copy("FAKE_MECAB_OUTPUT", partial.string());
    {
        // Status 1 makes the run fail after the partial copy, and no output file may remain.
        ScopedEnv status("FAKE_MECAB_STATUS", "1");
        EXPECT_FALSE(run_mecab(run_, input, output));
        EXPECT_FALSE(fs::exists(output));
    }
    // Once the status variable is unset again, the same partial contents are accepted, so
    // run_mecab does not judge the content of the block.
    EXPECT_TRUE(run_mecab(run_, input, output));
    EXPECT_TRUE(fs::exists(output));

    // The output never replaces the input.
    EXPECT_FALSE(run_mecab(run_, input, input));
    EXPECT_EQ(platform::readFile(input), "ア\n");
}

TEST_F(StandInMecab, AFailingMecabLeavesTheResultsClosedAndSaysWhy) {
    ScopedEnv chosen("YOMIKIT_MECAB", stand_in().string());
    // A one-second limit keeps the hanging case short.
    ScopedEnv limit("YOMIKIT_MECAB_TIME_LIMIT", "1");
    ASSERT_TRUE(find_mecab(run_));
    const fs::path phrases = folder_.path() / "a_Phrases.txt";
    const fs::path results = folder_.path() / "a_mecab_results.txt";
    std::ofstream(phrases) << "ア\n";
    const fs::path good = folder_.path() / "good.txt";
    std::ofstream(good) << "ア\t名詞,一般,*,*,*,*,*\nEOS\n";
    const fs::path eos = folder_.path() / "eos.txt";
    std::ofstream(eos) << "EOS\n";
    struct Case {
        const char* name;
        std::optional<std::string> output, status, hang;
        const char* message;  // empty: the results are taken
    } cases[] = {
        {"good", good.string(), std::nullopt, std::nullopt, ""},
        {"EOS only", eos.string(), std::nullopt, std::nullopt, "1 行目 「ア」 に対して結果の文字は 「」 です。"},
        {"nothing written", std::nullopt, std::nullopt, std::nullopt, "が解析結果を書きませんでした。"},
        {"failure status", good.string(), "3", std::nullopt, "が終了コード 3 で終わりました。"},
        {"never ends", good.string(), std::nullopt, "1", "が 1 秒たっても終わらないため、止めました。"},
    };
    for (const auto& c : cases) {
        // A nullopt field unsets its variable, so nothing carries over from the case before.
        ScopedEnv output("FAKE_MECAB_OUTPUT", c.output);
        ScopedEnv status("FAKE_MECAB_STATUS", c.status);
        ScopedEnv hang("FAKE_MECAB_HANG", c.hang);
        ::testing::internal::CaptureStderr();
        // Runs MeCab over the phrase file and checks the result against the phrases. An EOS-only
        // output fails that check although the run itself ended normally.
        const bool taken = analyse_phrases(run_, phrases, results);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(taken, *c.message == '\0') << c.name;
        // The results stay open only when they are taken, and then they hold the one block for the
        // single phrase.
        EXPECT_EQ(run_.mecab.is_open(), taken) << c.name;
        if (taken) {
            EXPECT_EQ(run_.mecab.block_count(), 1u) << c.name;
            EXPECT_EQ(err, "") << c.name;
        } else {
            // Every failure message starts with the same Error: heading naming the engine,
            // followed by the case's own reason.
            EXPECT_NE(err.find("Error: " + platform::cp932ToUtf8("日本語解析エンジン（MeCab）")), std::string::npos) << c.name;
            EXPECT_NE(err.find(platform::cp932ToUtf8(c.message)), std::string::npos) << c.name << ": " << err;
        }
    }
}

TEST_F(StandInMecab, AMecabThatFailsOnOneTextIsNotRunForTheNext) {
    ScopedEnv chosen("YOMIKIT_MECAB", stand_in().string());
    ScopedEnv limit("YOMIKIT_MECAB_TIME_LIMIT", "1");
    // The hang, together with the one-second limit, makes the first call stop MeCab.
    ScopedEnv hang("FAKE_MECAB_HANG", "1");
    TinyDictionaries dictionaries;
    ASSERT_TRUE(find_mecab(run_));
    YomiArray records;
    int count = 0;
    ::testing::internal::CaptureStderr();
    run_mecab_on_text(run_, "かな", records, count);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(platform::cp932ToUtf8("が 1 秒たっても終わらないため、止めました。")), std::string::npos) << err;
    EXPECT_EQ(count, 2);  // read from the dictionaries
    // The failure clears mecab_path, which is what keeps the second call from starting MeCab.
    EXPECT_EQ(run_.mecab_path, "");
    // Deleted so that its absence afterwards proves no new start happened.
    fs::remove(folder_.path() / "record.txt");
    run_mecab_on_text(run_, "かな", records, count);
    EXPECT_FALSE(fs::exists(folder_.path() / "record.txt"));  // MeCab was not started again
}

TEST_F(StandInMecab, ALineLongerThanMecabsBufferGetsABufferThatHoldsIt) {
    ScopedEnv chosen("YOMIKIT_MECAB", stand_in().string());
    ASSERT_TRUE(find_mecab(run_));
    const fs::path input = folder_.path() / "phrases.txt";
    const fs::path output = folder_.path() / "results.txt";
    const struct {
        std::size_t line_bytes;
        std::vector<std::string> buffer_arguments;
    } cases[] = {{8190, {}}, {9000, {"-b", "9002"}}};
    for (const auto& c : cases) {
        // The short line comes first, so the option has to follow a line other than the first.
        std::ofstream(input, std::ios::trunc) << "ア\n" << std::string(c.line_bytes, 'x') << "\n";
        // The return value is ignored, because only the recorded arguments matter here.
        run_mecab(run_, input, output);
        const auto args = recorded();
        ASSERT_GE(args.size(), 3u);
        // Recorded lines run: working folder, -d and its folder, any buffer options, input, -o,
        // output. The buffer options are therefore whatever lies between the first three and the
        // last three lines.
        const std::vector<std::string> buffer(args.begin() + 3, args.end() - 3);
        EXPECT_EQ(buffer, c.buffer_arguments) << c.line_bytes;
    }
}

// --- The daily warning ---------------------------------------------------------------------------

class DailyWarning : public ::testing::Test {
protected:
    testing_support::ScratchFolder tmp_{"mecab_warning"};
    ScopedEnv tmpdir_{"TMPDIR", tmp_.path().string()};
    // The log of warning dates lives in TMPDIR, which points at the scratch folder, so each test
    // starts without a log.
    fs::path log() const { return tmp_.path() / "MecabErrorMessage.log"; }
};

TEST_F(DailyWarning, ShownOnceADay) {
    const MecabMessageSettings settings{"https://install.example/", "https://mecab.example/"};
    ::testing::internal::CaptureStderr();
    // The first call shows the warning and returns true; a second call on the same day shows
    // nothing and returns false.
    EXPECT_TRUE(show_missing_mecab_warning(settings, "/opt/PlugIn"));
    EXPECT_FALSE(show_missing_mecab_warning(settings, "/opt/PlugIn"));
    const std::string shown = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown.find(platform::cp932ToUtf8("Error: 日本語解析エンジン（MeCab）")), 0u) << shown;
    // The install page stands on a line of its own.
    EXPECT_NE(shown.find("\nhttps://install.example/\n"), std::string::npos);
    // A Linux user is told the Debian packages and where Yomikit looks for MeCab and its dictionary.
    EXPECT_NE(shown.find("apt-get install mecab mecab-ipadic"), std::string::npos) << shown;
    // The hints name the MeCab program and dictionary folders under the program folder passed in,
    // and no Windows drive path appears.
    EXPECT_NE(shown.find("/opt/PlugIn/MeCab/bin/mecab"), std::string::npos);
    EXPECT_NE(shown.find("/opt/PlugIn/MeCab/dic/ipadic"), std::string::npos);
    EXPECT_EQ(shown.find("C:\\"), std::string::npos);
    EXPECT_EQ(shown.find("Error:", 1), std::string::npos);  // once only

    const auto lines = platform::readLines(log());
    ASSERT_FALSE(lines.empty());
    // The log's first line is the date of the warning, ten characters with slashes.
    EXPECT_EQ(lines[0].size(), 10u);  // YYYY/MM/DD
    EXPECT_EQ(lines[0][4], '/');

    // Another day's date in the file brings the warning back.
    std::ofstream(log()) << "2001/01/01\n";
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(show_missing_mecab_warning(settings, "/opt/PlugIn"));
    ::testing::internal::GetCapturedStderr();
}

TEST_F(DailyWarning, TheLogIsNeverFollowedThroughALink) {
    const fs::path victim = tmp_.path() / "victim.txt";
    std::ofstream(victim) << "keep";
    // The log's name is made a symbolic link to another file.
    fs::create_symlink(victim, log());
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(show_missing_mecab_warning(mecab_message_settings(), "/opt/PlugIn"));
    EXPECT_TRUE(show_missing_mecab_warning(mecab_message_settings(), "/opt/PlugIn"));  // no bookkeeping possible
    ::testing::internal::GetCapturedStderr();
    // The linked file keeps its contents, so nothing was written through the link.
    EXPECT_EQ(platform::readFile(victim), "keep");
}

TEST_F(DailyWarning, AddressesAreSettings) {
    {
        ScopedEnv install("YOMIKIT_INSTALL_URL", std::nullopt);
        ScopedEnv mecab("YOMIKIT_MECAB_URL", std::nullopt);
        const auto defaults = mecab_message_settings();
        // With both variables unset, the install page is empty while the download page keeps a
        // built-in value.
        EXPECT_TRUE(defaults.install_page.empty());  // no page is known: the message leaves it out
        EXPECT_FALSE(defaults.mecab_download_page.empty());
        // With the third argument true, the message ends in the question of whether to go on.
        const std::string message = missing_mecab_message(defaults, "/p", true);
        EXPECT_EQ(message.find(platform::cp932ToUtf8("Yomikit の最新版")), std::string::npos) << message;
        EXPECT_TRUE(message.ends_with(platform::cp932ToUtf8("処理を継続しますか？"))) << message;
    }
    // A value in YOMIKIT_INSTALL_URL becomes the install page as given, printed after a line
    // break.
    ScopedEnv install("YOMIKIT_INSTALL_URL", "https://mirror.example/yomikit");
    EXPECT_EQ(mecab_message_settings().install_page, "https://mirror.example/yomikit");
    EXPECT_NE(missing_mecab_message(mecab_message_settings(), "/p", false).find("\nhttps://mirror.example/yomikit"),
              std::string::npos);
}

TEST_F(DailyWarning, OnlyTextsWithJapaneseLettersWarnWithoutMecab) {
    // An empty YOMIKIT_MECAB, together with a program folder without a dictionary, leaves MeCab
    // absent.
    ScopedEnv chosen("YOMIKIT_MECAB", "");
    const TinyDictionaries dictionaries;
    AnnotationRun run;
    run.program_dir = tmp_.path();
    ASSERT_FALSE(find_mecab(run));
    YomiArray records;
    int count = 0;
    ::testing::internal::CaptureStderr();
    // Full-width digits and a plus sign give no warning and no log, and the four characters still
    // give four records.
    run_mecab_on_text(run, "１２３＋", records, count);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fs::exists(log()));
    EXPECT_EQ(count, 4);

    ::testing::internal::CaptureStderr();
    // Two kana bring the warning, and the dictionaries still give two records.
    run_mecab_on_text(run, "かな", records, count);
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(count, 2);
}

// --- Clean-up of the matcher's records -----------------------------------------------------------

TEST(MatchedRecords, BoundariesGoAndKanjiReadProlongedMarksAsU) {
    // Builds a record with nothing but a surface and a reading.
    const auto record = [](std::string surface, std::string reading) {
        YomiData d;
        d.surface = std::move(surface);
        d.reading = std::move(reading);
        return d;
    };
    // Only the first six records count, and three of them are boundaries.
    YomiArray records = {boundary_record(), boundary_record(), record("東", "とー"),
                         boundary_record(), record("カ", "かー"), record("京", "きょー"),
                         record("x", "x")};
    int count = 6;  // the last record lies past the count
    // Traced: the three boundaries go, leaving 東, カ and 京. The kanji readings とー and きょー become とう
    // and きょう, katakana カ keeps かー, and the record past the count is dropped too.
    clean_up_matched_records(records, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(readings_of(records), "とう/かー/きょう/");
}

}  // namespace
}  // namespace yomi

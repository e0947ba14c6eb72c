#include "annotator/reading/word_matcher.h"

#include "annotator/reading/inflection_ending.h"
#include "annotator/reading/readable_spans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace yomi {
namespace {

struct Case {
    const char* word;
    const char* reading;  // "" when the word is not found
    int context_flag = 0;
    int tail_count = 0;
    int mode = kSearchWord;
    bool particle = false;
    int preceding_class = 0;
};

class WordMatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        dictionary.load_text(
            "東京\tとう_きょう\n"
            "東京駅\tとう_きょう_えき\n"
            "書\tか\n"
            "行\tい\n"
            "行く\tい_く\n"
            "書きます\tか_きます\n"
            "未知\tみ_ち\n"
            "何人\tなん_にん\n"
            "食べない\tた_べない\n"
            "書いて\tか_いて\n"
            "寝る\tね_る\n"
            "話す\tはな_す\n"
            "しますので\tしますので\n"
            "言って\tい_って\n"
            "見て\tみ_て\n"
            "去年\tきょ_ねん\n"
            "行った\tい_った\n"
            "非\tひ\n"
            "常識\tじょう_しき\n"
            "近代\tきん_だい\n"
            "化\tか\n"
            "子供\tこ_ども\n"
            "向け\tむ_け\n"
            "人\tひと\n"
            "中\tなか\n"
            "的\tまと\n"
            "内\tうち\n"
            "下\tした\n"
            "会議\tかい_ぎ\n"
            "商業\tしょう_ぎょう\n"
            "時間\tじ_かん\n"
            "冷凍\tれい_とう\n"
            "営業中\tえい_ぎょう_ちゅう\n"
            "テスト\tテスト\n"
            "性能\tせい_のう\n"
            "省エネ\tしょう_エネ\n"
            "その\tその\n"
            "くもの\tくもの\n"
            "三月\tみつき\n"
            "手洗\tてあ_らい\n"  // written without its okurigana, which the reading holds
            "手洗い\tて_あら_い\n"
            "第ＮＵＭ号\tだい_ＮＵＭ_ごう\n");
        gobi.load_text(
            "た\tた\n"
            "い\tい\n"
            "いた\tいた\n"
            "いと\tいと\n"
            "く\tく\n"
            "は\tわ\n"
            "のだ\tのだ\n"
            "ので\tので\n"
            "のでは\tのでは\n"
            "ました\tました\n");
        onyomi.load_text("次\tじ\n生\tせい\n");
        kunyomi.load_text("次\tつぎ\n生\tなま\n");
        bunmyakuizon.load_text("生\tき\n方\tかた\n");
        correction.load_text(
            "東京\tとーきょー\n"
            "第ＮＵＭ回\tだい_ＮＵＭ_かい\n"
            "ＮＵＭ対ＮＵＭ\tＮＵＭ_たい_ＮＵＭ\n"
            "第ＮＵＭ回ＮＵＭ\tだい_ＮＵＭ_かい\n"
            "ＮＵＭ階\tＮＵＭ_ＮＵＭ_かい\n");
    }
    void TearDown() override { dictionaries().correction_entries = 0; }

    WordReading search(std::string_view word, int mode = kSearchWord, bool particle = false,
                       int preceding_class = 0) const {
        return jword_search(word, dictionary, gobi, onyomi, kunyomi, bunmyakuizon, correction,
                            preceding_class, mode, particle);
    }

    void expect_cases(std::initializer_list<Case> cases) const {
        for (const Case& c : cases) {
            const WordReading r = search(c.word, c.mode, c.particle, c.preceding_class);
            EXPECT_EQ(r.reading, c.reading) << c.word;
            EXPECT_EQ(r.length(), static_cast<int>(std::string(c.reading).size())) << c.word;
            if (r.found()) {
                EXPECT_EQ(r.context_flag, c.context_flag) << c.word;
                EXPECT_EQ(r.tail_count, c.tail_count) << c.word;
            }
        }
    }

    DictIndex dictionary, gobi, onyomi, kunyomi, bunmyakuizon, correction;
};

#define EXPECT_CASES(...) expect_cases({__VA_ARGS__})

TEST_F(WordMatcherTest, CorrectionsComeFirstOnlyWhenTheyHoldEntries) {
    // The correction index is loaded, but its entry count is 0: rules 1 and 2 are skipped.
    EXPECT_CASES({"東京", "とう_きょう"},
                 {"第１２回", ""},
                 {"第１２号", "だい_１２_ごう"});  // the main dictionary's masked digits
    dictionaries().correction_entries = correction.count();
    EXPECT_CASES({"東京", "とーきょー"},
                 {"第１２回", "だい_１２_かい"},
                 {"１対２０", "１_たい_２０"},
                 {"第１回２", ""},   // a run left without a mark
                 {"１階", ""});      // a mark left without a run
}

TEST_F(WordMatcherTest, RuleOrder) {
    EXPECT_CASES(
        // Numerals and dates come before the dictionary.
        {"三月", "さん_がつ"},
        // Kunyomi with the context flag when bunmyakuizon also holds the word; bunmyakuizon alone.
        {"生", "なま", 1},
        {"方", "かた", 1},
        // After a kanji, katakana or alphanumeric the on-reading is taken.
        {"生", "せい", 0, 0, kSearchWord, false, 1},
        {"次", "じ", 0, 0, kSearchWord, false, 1},
        {"次", "つぎ"},
        // 次 after a number prefix reads on, with the digits kept.
        {"2次", "2じ"},
        {"12次", "12じ"},
        {"♯Ｍ次", "♯Ｍじ"},
        // Katakana words keep their katakana; an inner ・ is written as "-".
        {"アメリカ人", "アメリカじん"},
        {"ジョン・スミス", "ジョン-スミス"},
        {"・スミス", ""},
        {"スミス・", ""},
        // Suffix and prefix kanji.
        {"近代化", "きん_だい_か"},
        {"未知数率", ""},  // the noun before the suffix is unknown: the rule gives nothing
        {"子供向け", "こ_ども_む_け"},
        {"非常識", "ひ_じょう_しき"},
        // The ending dictionary alone only in mode 2.
        {"ました", "ました", 0, 3, kSearchEnding},
        {"ました", ""});
}

TEST_F(WordMatcherTest, SuffixKanjiAfterANounTakeTheirReadingAsASuffix) {
    // The dictionary holds each suffix kanji as a noun of its own (中 なか, 的 まと); after a noun
    // it is read as a suffix, and a word of the dictionary keeps its own reading.
    EXPECT_CASES({"会議中", "かい_ぎ_ちゅう"},
                 {"商業的", "しょう_ぎょう_てき"},
                 {"時間内", "じ_かん_ない"},
                 {"冷凍下", "れい_とう_か"},
                 {"近代化", "きん_だい_か"},
                 // "_" ends a kanji's reading only: after katakana the suffix's reading follows at once,
                 // so that the word pass gives each kanji its own (省エネ性能 しょう_エネせい_のう).
                 {"テスト中", "テストちゅう"},
                 {"テスト性能", "テストせい_のう"},
                 {"省エネ性能", "しょう_エネせい_のう"},
                 {"営業中", "えい_ぎょう_ちゅう"},
                 {"中", "なか"},
                 {"京都中", ""},
                 // Alone after a kanji, katakana or alphanumeric the suffix kanji is the suffix.
                 {"中", "ちゅう", 0, 0, kSearchWord, false, 1},
                 {"的", "てき", 0, 0, kSearchWord, false, 3},
                 {"下", "か", 0, 0, kSearchWord, false, 6},
                 {"下", "した", 0, 0, kSearchWord, false, 2});
}

TEST_F(WordMatcherTest, CandidatesLongerThan99BytesAreNotWords) {
    const std::string longest(99, 'a');
    const std::string too_long(100, 'a');
    DictIndex dict;
    dict.load_text(longest + "\tx\n" + too_long + "\ty\n");
    const DictIndex empty;
    EXPECT_EQ(jword_search(longest, dict, empty, empty, empty, empty, empty, 0, kSearchWord, false).reading,
              "x");
    EXPECT_FALSE(jword_search(too_long, dict, empty, empty, empty, empty, empty, 0, kSearchWord, false).found());
    EXPECT_FALSE(jword_search("", dict, empty, empty, empty, empty, empty, 0, kSearchWord, false).found());
}

TEST_F(WordMatcherTest, EndingRulesHitAndJustMiss) {
    const int plain = kSearchPlain, word = kSearchWord;
    EXPECT_CASES(
        {"未知数", "み_ち_すー"},
        {"ミチ数", ""},  // not all kanji
        {"何人か", "なん_にん_か"},
        {"何人が", ""},
        {"書きつつ", "か_きつつ"},
        {"書きつ", ""},
        {"食べなくなる", "た_べなく なる"},
        {"食べなくなった", "た_べなく なった"},
        {"書かなくなる", ""},
        // Sentence particles need the particle flag.
        {"東京か", "とう_きょう_か", 0, 1, word, true},
        {"東京か", "", 0, 0, word, false},
        {"そのか", "", 0, 0, word, true},
        {"東京ねえ", "とう_きょう_ねえ", 0, 1, word, true},
        {"書いてます", "か_いてます", 0, 2, word, true},
        {"書いてますか", "か_いてますか", 0, 3, word, true},
        // Colloquial verb endings, modes 1 and 2 only.
        {"寝るんだ", "ね_るんだ", 0, 1},
        {"寝るんだ", "", 0, 0, plain},
        {"行くんだ", "い_くんだ", 0, 2},
        {"話すんだ", ""},  // す before ん is not the の form
        {"しますんで", "しますんで", 0, 2},
        {"行くんだよ", "い_くんだよ", 0, 2},
        {"言ってた", "い_ってた", 0, 2},
        {"待ってた", ""},
        {"行くんじゃ", "い_くんじゃ", 0, 2},
        {"見てる", "み_てる"},
        {"見てる", "", 0, 0, plain},
        // A kanji and one okurigana kana; after an alphanumeric the ending rule reads it instead.
        {"書く", "か_く"},
        {"書く", "か_く", 0, 1, word, false, 6},
        // Mode 1: し, もの after a unit of time, endings from the ending dictionary, a final particle.
        {"行くし", "い_くし", 0, 1},
        {"行けし", ""},
        {"去年もの", "きょ_ねん_もの", 0, 2},
        {"子供もの", ""},
        {"書いた", "か_いた", 0, 2},
        {"書いた", "", 0, 0, plain},
        {"そのた", ""},  // その + ending does not count
        {"くものは", ""},  // くもの + particle is never a verb ending
        {"東京駅な", "とう_きょう_えき_な", 0, 1, word, true},
        {"東京な", "", 0, 0, word, true},
        {"行ったり", "い_ったり", 0, 1, word, true},
        {"行ったり", "", 0, 0, word, false},
        // A stem whose reading holds the okurigana that begins the tail would read it twice.
        {"手洗いと", ""},  // not 手洗 + いと
        {"手洗いた", "て_あら_いた", 0, 1},
        {"手洗た", "てあ_らい_た", 0, 1});
}

// Words cut anywhere, with stray lead bytes and single bytes among kana and kanji: every rule stays
// inside the word (the sanitizer builds check the reads) and no reading outgrows its area.
TEST_F(WordMatcherTest, ArbitraryBytesStayInsideTheWord) {
    const std::string pieces[] = {"書", "い", "た", "ん", "だ", "の", "で", "は", "ー", "ア", "・", "人",
                                  "１", "2", " ", "a", "\x82", "\xB6", "数", "何", "か", "次", "♯Ｍ", "くもの"};
    unsigned seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 3000; ++round) {
        std::string word;
        const unsigned n = next() % 40;
        for (unsigned k = 0; k < n; ++k) word += pieces[next() % std::size(pieces)];
        for (int mode : {kSearchPlain, kSearchWord, kSearchEnding}) {
            const WordReading r = search(word, mode, next() % 2 == 0, static_cast<int>(next() % 10));
            EXPECT_LE(r.reading.size(), kMaxWordBytes) << round;
        }
        std::string reading, stem;
        check_inflection_ending(word, reading, gobi);
        strip_inflection_ending(word, stem, reading, static_cast<int>(next() % 18), gobi);
        std::string masked;
        std::vector<std::string> runs;
        mask_digit_runs(word, masked, runs);
        digits_to_ascii(word, reading);
        split_number_prefix(word, reading);
        punctuation_class(word);
        std::string widened = word;
        for (std::size_t p = 0; p <= widened.size(); ++p) widen_halfwidth_char(widened, p);
    }
}

// One memo kept over many searches, as a text run keeps it: every answer is the one the search
// gives without it, for words built from the fixture's stems, endings and particles, in every mode,
// with and without the particle flag (the answer with the flag made from the one without it, and
// the other way round) and the user's corrections.
TEST_F(WordMatcherTest, TheMemoChangesNoAnswer) {
    const std::string pieces[] = {"東京", "駅", "書", "行", "き", "ま", "し", "た", "い", "て", "る", "の",
                                  "だ", "ん", "で", "か", "よ", "ね", "え", "人", "次", "生", "化", "非",
                                  "常識", "近代", "子供", "向け", "もの", "２", "ア", "メ", "ー", "・",
                                  "くもの", "が", "は", "何", "数", "年", "未知", "食べ", "な", "く", "り"};
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> count(1, 6);
    for (const int corrections : {0, correction.count()}) {
        dictionaries().correction_entries = corrections;
        SearchMemo memo(dictionary, gobi, onyomi, kunyomi, bunmyakuizon, correction);
        for (int round = 0; round < 4000; ++round) {
            std::string word;
            for (int k = count(rng); k > 0; --k) word += pieces[pick(rng)];
            for (const int mode : {kSearchPlain, kSearchWord, kSearchEnding}) {
                for (const bool particle : {false, true}) {
                    for (const int preceding : {0, 1, 2, 3, 6}) {
                        const WordReading plain = search(word, mode, particle, preceding);
                        const WordReading kept = jword_search(word, dictionary, gobi, onyomi, kunyomi,
                                                              bunmyakuizon, correction, preceding, mode,
                                                              particle, &memo);
                        ASSERT_EQ(kept.reading, plain.reading) << word << " " << mode << particle << preceding;
                        ASSERT_EQ(kept.context_flag, plain.context_flag) << word;
                        ASSERT_EQ(kept.tail_count, plain.tail_count) << word;
                    }
                }
            }
        }
    }
    // Words cut from a text the memo knows, with the readable-span test of that text: the memo
    // answers them by their place and turns away the lookups and stems it can tell are none.
    dictionaries().correction_entries = 0;
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int k = 12; k > 0; --k) text += pieces[pick(rng)];
        std::vector<int> lat;
        for (std::size_t p = 0; p < text.size(); p += sjis_char_len(text, p)) lat.push_back(static_cast<int>(p));
        lat.push_back(static_cast<int>(text.size()));
        const ReadableSpans readable(text, lat, dictionary, gobi, onyomi, kunyomi, bunmyakuizon, correction);
        SearchMemo memo(dictionary, gobi, onyomi, kunyomi, bunmyakuizon, correction, text, &readable);
        const int n = static_cast<int>(lat.size()) - 1;
        for (int from = 0; from < n; ++from) {
            for (int to = from + 1; to <= n && to - from <= 10; ++to) {
                const std::string_view word = std::string_view(text).substr(
                    static_cast<std::size_t>(lat[static_cast<std::size_t>(from)]),
                    static_cast<std::size_t>(lat[static_cast<std::size_t>(to)] - lat[static_cast<std::size_t>(from)]));
                // The word search asks for a word with and without the particle flag, in either order.
                const bool flag_first = (from + to) % 2 == 0;
                for (const int mode : {kSearchPlain, kSearchWord, kSearchEnding}) {
                    for (const int preceding : {0, 1}) {
                        for (const bool particle : {flag_first, !flag_first}) {
                            const WordReading plain = search(word, mode, particle, preceding);
                            const WordReading kept = jword_search(word, dictionary, gobi, onyomi, kunyomi,
                                                                  bunmyakuizon, correction, preceding, mode,
                                                                  particle, &memo);
                            ASSERT_EQ(kept.reading, plain.reading) << word << " " << mode << particle << preceding;
                            ASSERT_EQ(kept.context_flag, plain.context_flag) << word;
                            ASSERT_EQ(kept.tail_count, plain.tail_count) << word;
                        }
                    }
                }
            }
        }
    }
    // A memo filled with other dictionaries is not used with these.
    dictionaries().correction_entries = 0;
    DictIndex other;
    other.load_text("東京\tひがし_きょう\n");
    SearchMemo foreign(other, gobi, onyomi, kunyomi, bunmyakuizon, correction);
    const auto read = [&](const DictIndex& main) {
        return jword_search("東京ました", main, gobi, onyomi, kunyomi, bunmyakuizon, correction, 0,
                            kSearchWord, false, &foreign)
            .reading;
    };
    EXPECT_EQ(read(other), "ひがし_きょう_ました");
    EXPECT_EQ(read(dictionary), "とう_きょう_ました");
}

// The answers that the memos of the process share between runs: a later run's memo answers as the
// search does, also after more words than two generations of the table hold (the oldest go, the
// words asked again stay), after a dictionary was loaded anew in the same object, and after the
// corrections were loaded.
TEST_F(WordMatcherTest, TheSharedAnswersChangeNoAnswer) {
    forget_shared_search_answers();
    const std::string pieces[] = {"東京", "駅", "書", "行", "き", "ま", "し", "た", "い", "て", "る", "の",
                                  "だ", "ん", "で", "か", "よ", "ね", "人", "次", "生", "化", "非", "常識",
                                  "近代", "子供", "向け", "もの", "ア", "ー", "が", "は", "何", "数", "年"};
    std::mt19937 rng(11);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> count(2, 6);
    std::vector<std::string> words;
    const auto expect_same = [&](const std::string& word, SearchMemo& memo) {
        for (const bool particle : {false, true}) {
            const WordReading plain = search(word, kSearchWord, particle, 1);
            const WordReading kept = jword_search(word, dictionary, gobi, onyomi, kunyomi, bunmyakuizon, correction,
                                                  1, kSearchWord, particle, &memo);
            ASSERT_EQ(kept.reading, plain.reading) << word;
            ASSERT_EQ(kept.context_flag, plain.context_flag) << word;
            ASSERT_EQ(kept.tail_count, plain.tail_count) << word;
        }
    };
    // Runs of fifty words each: new words, and some of the words before, early and recent ones.
    const auto read_runs = [&](std::size_t new_words) {
        for (std::size_t run = 0; run < new_words / 50; ++run) {
            SearchMemo memo(dictionary, gobi, onyomi, kunyomi, bunmyakuizon, correction);
            for (int k = 0; k < 50; ++k) {
                std::string word;
                for (int c = count(rng); c > 0; --c) word += pieces[pick(rng)];
                words.push_back(word);
                expect_same(word, memo);
                if (k % 5 == 0) {
                    expect_same(words[rng() % words.size()], memo);
                    expect_same(words[words.size() - 1 - rng() % std::min<std::size_t>(words.size(), 300)], memo);
                }
            }
        }
    };
    read_runs(3 * SearchMemo::kSharedAnswersPerGeneration / 2);

    // A memo made after a change reads 東京 so, and the other words as a search without a memo.
    const auto read_again = [&](const std::string& tokyo) {
        SearchMemo memo(dictionary, gobi, onyomi, kunyomi, bunmyakuizon, correction);
        EXPECT_EQ(jword_search("東京", dictionary, gobi, onyomi, kunyomi, bunmyakuizon, correction, 1, kSearchWord,
                               false, &memo)
                      .reading,
                  tokyo);
        for (std::size_t k = 0; k < words.size(); k += 97) expect_same(words[k], memo);
    };
    // A dictionary loaded anew, in the same object.
    dictionary.load_text("東京\tひがし_きょう\n書\tしょ\n");
    read_again("ひがし_きょう");
    // The corrections loaded: their words read from them.
    dictionaries().correction_entries = correction.count();
    read_again("とーきょー");
}

TEST(PlacedTable, ValuesStayInPlaceWhileTheTableGrows) {
    PlacedTable<std::string> table;
    EXPECT_EQ(table.find(7), nullptr);
    std::vector<std::string*> kept;
    for (std::uint64_t key = 1; key <= 5000; ++key) {
        const auto [value, added] = table.try_emplace(key * 0x10001);
        ASSERT_TRUE(added);
        *value = std::to_string(key);
        kept.push_back(value);
    }
    for (std::uint64_t key = 1; key <= 5000; ++key) {
        const auto [value, added] = table.try_emplace(key * 0x10001);
        EXPECT_FALSE(added);
        ASSERT_EQ(value, kept[key - 1]);
        EXPECT_EQ(*value, std::to_string(key));
    }
    EXPECT_EQ(table.find(2), nullptr);
}

// MeCab records: surface, reading, kind.
YomiArray records(std::initializer_list<std::tuple<const char*, const char*, int>> list) {
    YomiArray out;
    for (const auto& [surface, reading, kind] : list) {
        YomiData d;
        d.surface = surface;
        d.reading = reading;
        d.kind = kind;
        out.push_back(d);
    }
    return out;
}

TEST(MecabWordReading, SpanRules) {
    struct SpanCase {
        const char* name;
        YomiArray recs;
        int first, end;
        const char* reading;  // "" when rejected
    };
    const SpanCase cases[] = {
        {"noun and particle", records({{"東", "とう", 1}, {"京", "きょう", 25}, {"は", "は", 23}}), 0, 3,
         "とう_きょう_は"},
        {"と い う at the end", records({{"私", "わたし", 1}, {"と", "と", 23}, {"い", "い", 25}, {"う", "う", 25}}),
         0, 4, ""},
        {"と な る at the end", records({{"私", "わたし", 1}, {"と", "と", 23}, {"な", "な", 13}, {"る", "る", 25}}),
         0, 4, ""},
        {"と い う inside", records({{"私", "わたし", 1}, {"と", "と", 23}, {"い", "い", 25}, {"う", "う", 25},
                                     {"の", "の", 23}}),
         0, 5, "わたし_と いうの"},
        {"starts with っ", records({{"っ", "っ", 1}, {"た", "た", 22}}), 0, 2, ""},
        {"starts inside a morpheme", records({{"京", "きょう", 25}, {"は", "は", 23}}), 0, 2, ""},
        {"ends inside a morpheme", records({{"東", "とう", 1}, {"京", "きょう", 25}}), 0, 1, ""},
        {"two nouns", records({{"東", "とう", 1}, {"京", "きょう", 25}, {"都", "と", 1}}), 0, 3, ""},
        {"noun suffix with its reading", records({{"千", "ち", 3}, {"葉", "ば", 25}, {"県", "けん", 8}}), 0, 3,
         "ち_ば_けん"},
        {"noun suffix with another reading", records({{"千", "ち", 3}, {"葉", "ば", 25}, {"県", "あがた", 8}}), 0,
         3, ""},
        {"学 read がく", records({{"経", "けい", 1}, {"済", "ざい", 25}, {"学", "がく", 8}}), 0, 3,
         "けい_ざい_がく"},
        {"サ変 verb after a noun", records({{"勉", "べん", 5}, {"強", "きょう", 25}, {"す", "す", 14}, {"る", "る", 25}}),
         0, 4, "べん_きょう する"},
        {"サ変 verb followed by a noun",
         records({{"勉", "べん", 5}, {"強", "きょう", 25}, {"す", "す", 14}, {"本", "ほん", 1}}), 0, 4, ""},
        {"この and a particle", records({{"こ", "こ", 19}, {"の", "の", 25}, {"は", "は", 23}}), 0, 3, ""},
        {"compound particle", records({{"私", "わたし", 1}, {"にと", "にと", 26}}), 0, 2, ""},
        {"ten records without a particle",
         records({{"東", "とう", 1}, {"京", "きょう", 25}, {"あ", "あ", 25}, {"い", "い", 25}, {"う", "う", 25},
                  {"え", "え", 25}, {"お", "お", 25}, {"か", "か", 25}, {"き", "き", 25}, {"く", "く", 25}}),
         0, 10, ""},
        {"ten records with a particle",
         records({{"東", "とう", 1}, {"京", "きょう", 25}, {"あ", "あ", 25}, {"い", "い", 25}, {"う", "う", 25},
                  {"え", "え", 25}, {"お", "お", 25}, {"か", "か", 25}, {"き", "き", 25}, {"を", "を", 23}}),
         0, 10, "とう_きょう_あいうえおかきを"},
        {"span past the records", records({{"東", "とう", 1}, {"は", "は", 23}}), 0, 3, ""},
        {"negative start", records({{"東", "とう", 1}, {"は", "は", 23}}), -1, 2, ""},
        {"empty span", records({{"東", "とう", 1}, {"は", "は", 23}}), 1, 1, ""},
    };
    for (const SpanCase& c : cases) {
        YomiArray recs = c.recs;
        std::string reading = "stale";
        const int n = mecab_word_reading(c.first, c.end, reading, recs, static_cast<int>(recs.size()));
        EXPECT_EQ(reading, c.reading) << c.name;
        EXPECT_EQ(n, static_cast<int>(std::string(c.reading).size())) << c.name;
    }
}

TEST(MecabWordReading, PrefixMergesIntoTheNextMorpheme) {
    YomiArray recs = records({{"お", "お", 21}, {"茶", "ちゃ", 1}, {"を", "を", 23}});
    std::string reading;
    EXPECT_GT(mecab_word_reading(0, 3, reading, recs, 3), 0);
    EXPECT_EQ(reading, "おちゃ_を");
    EXPECT_EQ(recs[0].kind, 1);
    EXPECT_EQ(recs[1].kind, 25);
    // A count larger than the array never reads past it.
    YomiArray two = records({{"東", "とう", 1}, {"は", "は", 23}});
    EXPECT_EQ(mecab_word_reading(0, 3, reading, two, 5), 0);
    EXPECT_EQ(mecab_word_reading(0, 2, reading, two, 5), static_cast<int>(std::string("とう_は").size()));
}

TEST(MecabWordReading, ArbitrarySpansReadNoRecordOutsideTheArray) {
    const char* surfaces[] = {"と", "い", "う", "な", "る", "こ", "の", "っ", "県", "学", "す", "東", ""};
    unsigned seed = 99;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 3000; ++round) {
        YomiArray recs(next() % 14);
        for (YomiData& d : recs) {
            d.surface = surfaces[next() % std::size(surfaces)];
            d.reading = d.surface;
            d.kind = static_cast<int>(next() % 28);
        }
        const int size = static_cast<int>(recs.size());
        const int first = static_cast<int>(next() % (size + 4)) - 2;
        const int end = static_cast<int>(next() % (size + 4)) - 2;
        const int count = static_cast<int>(next() % (size + 4));
        std::string reading;
        const int n = mecab_word_reading(first, end, reading, recs, count);
        EXPECT_EQ(n, static_cast<int>(reading.size()));
        if (n > 0) {
            EXPECT_GE(first, 0);
            EXPECT_LE(end, std::min(count, size));
        }
    }
}

TEST(CharacterHelpers, PunctuationClass) {
    struct PCase {
        const char* text;
        int cls;
    };
    const PCase cases[] = {
        {"？", 2}, {"?", 2}, {"。", 2}, {"、", 1}, {"・", 1}, {"…", 1}, {",", 1}, {":", 1},
        {"「", 3}, {"（", 3}, {"(", 3}, {"`", 3}, {"」", 4}, {"）", 4}, {"'", 4}, {"≫", 4},
        {"７", 5}, {"7", 5}, {"あ", 0}, {"a", 0}, {"", 0},
    };
    for (const PCase& c : cases) EXPECT_EQ(punctuation_class(c.text), c.cls) << c.text;
    EXPECT_TRUE(is_trailing_punctuation("」"));
    EXPECT_TRUE(is_trailing_punctuation("、"));
    EXPECT_FALSE(is_trailing_punctuation("「"));
    EXPECT_FALSE(is_trailing_punctuation("５"));
}

TEST(CharacterHelpers, DigitsAndNumberPrefixes) {
    std::string digits;
    EXPECT_TRUE(digits_to_ascii("１2３回", digits));
    EXPECT_EQ(digits, "123");
    EXPECT_FALSE(digits_to_ascii("回１", digits));

    struct NCase {
        std::string word;
        int result;
        const char* prefix;
    };
    const NCase cases[] = {
        {"2次", 1, "2"},       {"123次", 3, "123"}, {"♯Ｍ次", 4, "♯Ｍ"}, {" 次", 1, ""},
        {"次", 0, ""},         {"2次元", -1, ""},   {"2", -1, ""},       {"a次", -1, ""},
        {std::string(300, '1') + "次", -1, ""},
    };
    for (const NCase& c : cases) {
        std::string prefix = "stale";
        EXPECT_EQ(split_number_prefix(c.word, prefix), c.result) << c.word;
        if (c.result >= 0) {
            EXPECT_EQ(prefix, c.prefix) << c.word;
        }
    }

    std::string masked;
    std::vector<std::string> runs;
    EXPECT_TRUE(mask_digit_runs("第１２回a３", masked, runs));
    EXPECT_EQ(masked, "第ＮＵＭ回aＮＵＭ");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], "１２");
    EXPECT_EQ(runs[1], "３");
    EXPECT_TRUE(mask_digit_runs("１a２a３a４a５", masked, runs));
    EXPECT_FALSE(mask_digit_runs("１a２a３a４a５a６", masked, runs));
}

TEST(CharacterHelpers, WidenHalfwidthChar) {
    struct WCase {
        std::string text;
        std::size_t pos;
        bool widened;
        std::string result;
    };
    const WCase cases[] = {
        {"\xB6", 0, true, "カ"},
        {"\xB6\xDE", 0, true, "カ\xDE"},  // the sound mark is widened on its own
        {"\xDE", 0, true, "゛"},
        {"\xA1", 0, true, "。"},
        {"\xB0", 0, true, "ー"},
        {"\xDD", 0, true, "ン"},
        {"a\xA6", 1, true, "aヲ"},
        {"カ", 0, false, "カ"},
        {"a", 0, false, "a"},
        {"", 0, false, ""},
    };
    for (const WCase& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(widen_halfwidth_char(text, c.pos), c.widened) << c.result;
        EXPECT_EQ(text, c.result);
    }
}

}  // namespace
}  // namespace yomi

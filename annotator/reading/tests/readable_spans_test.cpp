// The readable-span test of the word search: on small dictionaries, which spans each of its
// reaches lets through; on the generated dictionaries, that no span it turns away is one the word
// matcher reads (in any mode, and in the plain mode for the plain test) and that no key of the main
// dictionary is taken for a non-key, over every span of the evaluation sentences and of sentences
// that exercise the matcher's own rules.
#include "annotator/reading/readable_spans.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "annotator/reading/char_classes.h"
#include "annotator/reading/dictionaries.h"
#include "annotator/reading/tests/generated_dictionaries.h"
#include "annotator/reading/word_matcher.h"
#include "platform/encoding.h"
#include "platform/files.h"

namespace yomi {
namespace {

namespace fs = std::filesystem;

std::vector<int> char_offsets(std::string_view text) {
    std::vector<int> lat;
    for (std::size_t p = 0; p < text.size(); p += sjis_char_len(text, p)) lat.push_back(static_cast<int>(p));
    lat.push_back(static_cast<int>(text.size()));
    return lat;
}

struct Fixture {
    DictIndex dictionary, gobi, onyomi, kunyomi, bunmyakuizon, correction;
    Fixture(const char* dictionary_text, const char* gobi_text) {
        dictionary.load_text(dictionary_text);
        gobi.load_text(gobi_text);
        onyomi.load_text("東\tとう\n");
        kunyomi.load_text("東\tひがし\n");
        bunmyakuizon.load_text("");
        correction.load_text("");
    }
    bool may_read(std::string_view text, int from, int to, bool ending_dictionary = true) const {
        const std::vector<int> lat = char_offsets(text);
        const ReadableSpans spans(text, lat, dictionary, gobi, onyomi, kunyomi, bunmyakuizon, correction);
        return spans.may_read(from, to, ending_dictionary);
    }
};

TEST(ReadableSpans, EachReachOfAStart) {
    const Fixture f("学校\tがっ_こう\n一個\tいっ_こ\n漢字\tかん_じ\n化\tか\n非\tひ\n", "です\tです\nッス\tっす\n");
    struct Case { const char* text; int from, to; bool readable; };
    const Case cases[] = {
        {"学校です", 0, 4, true},     // a key prefix, then kana of an ending
        {"学校東京", 0, 3, false},    // a kanji that no ending holds
        {"学校ッス", 0, 4, true},     // a character of the ending dictionary
        {"学校です", 1, 4, false},    // no key begins with 校, and no ending holds it
        {"東です", 0, 3, true},       // a single kanji of the on or kun readings
        {"アメリカ東", 0, 4, true},   // a katakana word, whatever the dictionary holds
        {"アメリカ東", 0, 5, false},
        {"アメリカ人だ", 0, 6, true}, // the kanji after a katakana word
        {"非学校東", 0, 3, true},     // a prefix kanji read apart from the word after it
        {"非学校東", 0, 4, false},
        {"非３学校", 0, 4, true},     // digits after a prefix kanji too
        {"三個東", 0, 2, true},       // a counter that a numeral kanji begins a key with
        {"三個東", 0, 3, false},
        {"３個１", 0, 3, true},       // a counter reaching a digit, read as a numeral
        {"３個東１", 0, 4, false},    // one that stops before it
        {"二〇一九年三月一日東", 0, 9, true},  // a date
        {"二〇一九年三月一日東", 0, 10, false},
        {"12次東", 0, 3, true},       // 次 after a number
        {"12次東", 0, 4, false},
        {"漢字化東", 0, 4, true},     // the second character of a two-character suffix
        {"漢字化東東", 0, 5, false},
        {"東京", 1, 1, true},         // an empty or outside span is left to the matcher
        {"東京", 0, 3, true},
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        EXPECT_EQ(f.may_read(text, c.from, c.to), c.readable)
            << platform::cp932ToUtf8(text) << " " << c.from << ".." << c.to;
    }
}

// In the word mode a reading rests on a key that ends inside the word, not on a key prefix alone,
// unless the matcher replaces the ending it reads (書きけり through 書きます) or reads a suffix alone.
TEST(ReadableSpans, WordModeWantsAKeyEnd) {
    const Fixture f("学校\tがっ_こう\n書きます\tか_きます\n", "です\tです\n");
    struct Case { const char* text; int from, to; bool word_mode, ending_mode; };
    const Case cases[] = {
        {"学校です", 0, 4, true, true},    // a key, then kana of an ending
        {"学校です", 0, 1, false, false},  // a key prefix only
        {"学校です", 2, 4, false, true},   // a word of the ending dictionary, read whole in the ending mode
        {"書きけり", 0, 4, true, true},    // けり read through ます
        {"書きたい", 0, 4, false, false},  // no key ends before たい
        {"東書", 1, 2, true, true},        // a suffix kanji read alone
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        const std::string shown = platform::cp932ToUtf8(text) + " " + std::to_string(c.from) + ".." + std::to_string(c.to);
        EXPECT_EQ(f.may_read(text, c.from, c.to, false), c.word_mode) << shown;
        EXPECT_EQ(f.may_read(text, c.from, c.to, true), c.ending_mode) << shown;
    }
}

TEST(ReadableSpans, DigitMarkKeysLetDigitsThrough) {
    const Fixture marks("第ＮＵＭ回\tだいＮＵＭかい\n", "です\tです\n");
    const Fixture plain("第一\tだい_いち\n", "です\tです\n");
    const std::string text = "東京１２回";
    EXPECT_TRUE(marks.may_read(text, 0, 5));
    EXPECT_FALSE(plain.may_read(text, 0, 5));
}

TEST(ReadableSpans, NoSpanTurnedAwayHasAReading) {
    if (!testing::load_generated_dictionaries("readable_spans_errorFile.txt"))
        GTEST_SKIP() << "the generated dictionaries are not in " NDM_PLUGIN_DIR;
    std::vector<std::string> sentences = {
        // The matcher's own rules: prefix kanji, digits, counters and dates, katakana words and
        // their suffixes, suffix kanji, colloquial and particle endings, and the endings of verbs.
        "非アメリカ人だし、第３回目の会議は再検討された。", "ボボボボ人だった。", "３本目と二十日と十二か月。",
        "二〇一九年三月一日に１２次の♯Ｍ次を見た。", "何人かいるかね。食べなくなった。", "漢字化した国際化向けの資料。",
        "書いてますよ。行くんだよ。見てる。言ってた。そうなんじゃ。", "三年ものの酒だし、高いし。",
        "ジョン・スミス氏はロンドン店の店長。", "１０ｋｍ走った。ＵＳＢ２本。",
        "昔ありけり、歌いつつ書きける。学生数と子供むけの本。見なくなる。",
    };
    for (const auto& line : platform::readLines(fs::path(NDM_SOURCE_DIR) / "data/reading_eval/sentences.tsv")) {
        if (!line.empty() && line[0] != '#') sentences.push_back(line.substr(0, line.find('\t')));
    }
    const ReadingDictionaries& d = dictionaries();
    long spans = 0;
    long turned_away = 0;
    long plain_turned_away = 0;
    for (const auto& sentence : sentences) {
        const std::string text = platform::utf8ToCp932(sentence);
        const std::vector<int> lat = char_offsets(text);
        const int n = static_cast<int>(lat.size()) - 1;
        const ReadableSpans readable(text, lat, d.dictionary_index, d.gobi_index, d.onyomi_index,
                                     d.kunyomi_index, d.bunmyakuizon_index, d.temp_dictionary_index);
        for (int from = 0; from < n; ++from) {
            for (int to = from + 1; to <= n && to - from <= 50; ++to) {
                ++spans;
                const auto offset = static_cast<std::size_t>(lat[static_cast<std::size_t>(from)]);
                const std::string_view key = std::string_view(text).substr(
                    offset, static_cast<std::size_t>(lat[static_cast<std::size_t>(to)]) - offset);
                // A key of the main dictionary is never turned away.
                if (d.dictionary_index.find(key)) {
                    ASSERT_TRUE(readable.may_be_key(0, offset, key.size())) << platform::cp932ToUtf8(std::string(key));
                }
                if (!readable.may_read_plain(from, to)) {
                    ++plain_turned_away;
                    for (const int preceding : {0, kClassKanji}) {
                        const WordReading r = jword_search(key, d.dictionary_index, d.gobi_index, d.onyomi_index,
                                                           d.kunyomi_index, d.bunmyakuizon_index,
                                                           d.temp_dictionary_index, preceding, kSearchPlain, false);
                        ASSERT_FALSE(r.found()) << platform::cp932ToUtf8(std::string(key)) << " in " << sentence
                                                << " reads " << platform::cp932ToUtf8(r.reading) << " in the plain search";
                    }
                }
                // The ending mode reads more than the word mode: whole words of the ending dictionary.
                const bool word_mode = readable.may_read(from, to, false);
                const bool ending_mode = readable.may_read(from, to, true);
                ASSERT_TRUE(ending_mode || !word_mode) << platform::cp932ToUtf8(std::string(key));
                if (word_mode) continue;
                ++turned_away;
                // The particle flag only adds rules; the preceding class chooses on or kun readings.
                for (const int mode : {kSearchWord, kSearchEnding}) {
                    if (mode == kSearchEnding && ending_mode) continue;
                    for (const int preceding : {0, kClassKanji}) {
                        const WordReading r = jword_search(key, d.dictionary_index, d.gobi_index, d.onyomi_index,
                                                           d.kunyomi_index, d.bunmyakuizon_index,
                                                           d.temp_dictionary_index, preceding, mode, true);
                        ASSERT_FALSE(r.found()) << platform::cp932ToUtf8(std::string(key)) << " in " << sentence
                                                << " reads " << platform::cp932ToUtf8(r.reading);
                    }
                }
            }
        }
    }
    // The test is worth its time only while it turns most spans away.
    EXPECT_GT(turned_away * 2, spans);
    EXPECT_GT(plain_turned_away, turned_away);
}

}  // namespace
}  // namespace yomi

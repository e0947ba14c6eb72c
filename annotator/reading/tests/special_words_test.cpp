#include "annotator/reading/special_words.h"

#include <gtest/gtest.h>

#include "platform/encoding.h"

namespace yomi {
namespace {

// Each row: the word before the tie, the candidate one character longer than the best word, and
// the three answers (1 true, 0 false).
struct Case {
    const char* previous;
    const char* candidate;
    int ha_word_start;
    int splits_first;
    int splits_particle;
};

TEST(SpecialWords, RulesOverPreviousWordAndCandidate) {
    DictIndex dictionary;
    dictionary.load_text("本\tほん\n電車\tでん_しゃ\n");
    DictIndex kunyomi;
    kunyomi.load_text("彼\tかれ\n穴\tあな\n");

    const Case cases[] = {
        // か stays with 何 before する.
        {"何", "かする", 0, 1, 1},
        {"なに", "かすれば", 0, 1, 1},
        {"あいつと", "かする", 0, 1, 1},
        {"何に", "かする", 0, 0, 0},
        // で after a vehicle, a tool or a place is the particle.
        {"車", "できます", 0, 1, 1},
        {"電車", "できます", 0, 1, 1},
        {"飛行機", "できまして", 0, 1, 1},
        {"タクシー", "できます", 0, 1, 1},
        {"地下", "できます", 0, 0, 0},
        {"着手", "できる", 0, 0, 0},
        {"位置", "できる", 0, 1, 1},
        {"包丁", "できる", 0, 1, 1},
        {"手", "できれば", 0, 1, 1},
        {"ここ", "できる", 0, 1, 1},
        {"それ", "できると", 0, 1, 1},
        {"それ", "できる", 0, 0, 0},
        // Words that never lose their first character.
        {"本", "ところ", 0, 0, 0},
        {"本", "とき", 0, 0, 0},
        {"何", "できない", 0, 0, 0},
        // はまる: after に or が the は starts the verb; after a one-character word it does not.
        {"ゲームに", "はまった", 1, 0, 0},
        {"に", "はまった", 1, 1, 1},
        {"穴", "はまる", 0, 1, 1},
        {"人生", "はまり", 0, 1, 1},
        // は that starts はなす, はなし, はなれる, はずす ...
        {"彼", "はなしが", 1, 0, 1},
        {"彼", "はなし", 0, 0, 0},
        {"彼", "はなす", 1, 0, 0},
        {"彼", "はなれて", 1, 0, 0},
        {"彼", "はなれに", 0, 0, 1},
        {"彼", "はなさない", 1, 0, 0},
        {"彼", "はずして", 1, 0, 0},
        {"考え", "はずして", 1, 0, 0},
        // The particle rule: a complete word before が だ で と に の は keeps the particle off.
        {"本", "のため", 0, 0, 1},
        {"本", "では", 0, 0, 1},
        {"穴", "がある", 0, 0, 1},
        {"テスト", "のため", 0, 0, 1},
        {"私など", "のため", 0, 0, 1},
        {"考えかた", "のため", 0, 0, 0},
        {"本", "をみる", 0, 0, 0},
        // A one-byte previous word decides nothing.
        {"a", "かする", 0, 0, 0},
        {"a", "のため", 0, 0, 0},
        // Word ends are whole characters: the bytes of ｎﾔ end in those of 車, the text does not.
        {"ｎﾔ", "できます", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::cp932ToUtf8(c.previous) + " + " + platform::cp932ToUtf8(c.candidate));
        EXPECT_EQ(is_ha_word_start(c.previous, c.candidate), c.ha_word_start == 1);
        EXPECT_EQ(splits_off_first_char(c.previous, c.candidate), c.splits_first == 1);
        EXPECT_EQ(splits_off_particle(c.previous, c.candidate, dictionary, kunyomi),
                  c.splits_particle == 1);
    }
}

}  // namespace
}  // namespace yomi

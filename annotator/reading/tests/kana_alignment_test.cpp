#include "annotator/reading/kana_alignment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace yomi {
namespace {

class KanaAlignment : public ::testing::Test {
protected:
    void SetUp() override {
        onyomi_.load_text("東\tとう\n京\tきょう\n学\tがく\n校\tこう\n所\tしょ\n駅\tえき\n大\tだい\n発\tはつ\n表\tひょう\n"
                          "分\tふん\n片\tへん\n歩\tほ\n中\tちゅう\n千\tせん\n");
        kunyomi_.load_text("東\tひがし\n所\tところ\n大\tおお\n送\tおく\n書\tか\n箱\tはこ\n人\tひと\n匹\tひき\n船\tふね\n"
                           "辺\tへ\n星\tほし\n酒\tさけ\n島\tしま\n墨\tすみ\n空\tそら\n棚\tたな\n血\tち\n月\tつき\n手\tて\n");
        bunmyakuizon_.load_text("京\tけい\n大\tたい\n");
        unit_table_.load_text("〇\tれい\n東\tとう\n");
    }
    int align(std::string_view kana, std::string_view text, YomiArray& out) const {
        return align_kana_to_text(kana, text, out, onyomi_, kunyomi_, bunmyakuizon_, unit_table_);
    }
    bool known(std::string_view kanji, std::string_view kana, std::string& normalized) const {
        return is_known_kanji_reading(kanji, kana, normalized, onyomi_, kunyomi_, bunmyakuizon_, unit_table_);
    }
    // The records as "surface/reading" items, a boundary as "/reading".
    static std::vector<std::string> show(const YomiArray& records) {
        std::vector<std::string> items;
        for (const auto& r : records) items.push_back(r.surface + "/" + r.reading);
        return items;
    }
    DictIndex onyomi_, kunyomi_, bunmyakuizon_, unit_table_;
};

TEST_F(KanaAlignment, SplitsAReadingOverTheCharacters) {
    struct Case {
        std::string kana, text;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"とうきょう", "東京", {"東/とう", "京/きょう"}},
        {"がっこう", "学校", {"学/がっ", "校/こう"}},
        {"おくる", "送る", {"送/おく", "る/る"}},
        {"かきました", "書きました", {"書/か", "き/き", "ま/ま", "し/し", "た/た"}},
        // Sound changes of a known reading: the voiced and geminate kana stay as read.
        {"はっぴょう", "発表", {"発/はっ", "表/ぴょう"}},
        {"だいどころ", "大所", {"大/だい", "所/どころ"}},
        // A long vowel written ー is taken as the dictionary's う.
        {"とーきょー", "東京", {"東/とう", "京/きょう"}},
        // A blank between words stays as its own record.
        {"とうきょう えき", "東京駅", {"東/とう", "京/きょう", "/ ", "駅/えき"}},
        // Kana that read as themselves, katakana included.
        {"かな", "かな", {"か/か", "な/な"}},
        {"かな", "カナ", {"カ/か", "ナ/な"}},
        // は read わ is the particle.
        {"わたしわ", "私は", {"私/わたし", "は/わ"}},
        // An ideographic space read as a blank.
        {"とう きょう", "東　京", {"東/とう", "　/ ", "京/きょう"}},
    };
    for (const auto& c : cases) {
        YomiArray out;
        const int n = align(c.kana, c.text, out);
        EXPECT_EQ(n, static_cast<int>(out.size())) << c.text;
        EXPECT_EQ(show(out), c.records) << c.text;
        for (const auto& r : out) EXPECT_EQ(r.reading_source, 0);
    }
}

TEST_F(KanaAlignment, NoAlignment) {
    struct Case { std::string kana, text; };
    const std::string too_long(kMaxAlignmentBytes + 1, 'a');
    const Case cases[] = {
        {"", "東京"},
        {"とうきょう", ""},
        {too_long, "東京"},
        {"とうきょう", too_long},
        // The best path leaves the leading あ unmatched: no records.
        {"あか", "か"},
    };
    for (const auto& c : cases) {
        YomiArray out(3);
        EXPECT_EQ(align(c.kana, c.text, out), 0) << c.text.substr(0, 20);
        EXPECT_TRUE(out.empty());
    }
    // The longest kana that is still aligned: its trailing blanks are skipped one record each.
    YomiArray out;
    EXPECT_EQ(align("a" + std::string(kMaxAlignmentBytes - 1, ' '), "a", out), static_cast<int>(kMaxAlignmentBytes));
}

TEST_F(KanaAlignment, SilentZeroOfANumeral) {
    // 〇 may take no kana at all: the numeral reading goes to its neighbours.
    YomiArray out;
    ASSERT_GT(align("にせんじゅう", "二〇一〇", out), 0);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1].surface, "〇");
    EXPECT_EQ(out[1].reading, "");
    EXPECT_EQ(out[3].reading, "");
}

TEST_F(KanaAlignment, KnownKanjiReadings) {
    struct Case {
        std::string kanji, kana;
        bool known;
        std::string normalized;
    };
    const Case cases[] = {
        {"東", "とう", true, "とう"},
        {"東", "ひがし", true, "ひがし"},
        {"京", "けい", true, "けい"},        // from bunmyakuizon
        {"東", "とー", true, "とう"},        // ー as う
        {"大", "おー", true, "おお"},        // the one ー that is お
        // Voiced, semi-voiced and geminate kana are looked up by their base kana, and stay as read.
        {"発", "はっ", true, "はっ"},        {"箱", "ばこ", true, "ばこ"},      {"発", "ぱつ", true, "ぱつ"},
        {"人", "びと", true, "びと"},        {"匹", "ぴき", true, "ぴき"},      {"船", "ぶね", true, "ぶね"},
        {"分", "ぷん", true, "ぷん"},        {"辺", "べ", true, "べ"},          {"片", "ぺん", true, "ぺん"},
        {"星", "ぼし", true, "ぼし"},        {"歩", "ぽ", true, "ぽ"},          {"酒", "ざけ", true, "ざけ"},
        {"島", "じま", true, "じま"},        {"中", "じゅう", true, "じゅう"},  // じ from し, then from ち
        {"墨", "ずみ", true, "ずみ"},        {"千", "ぜん", true, "ぜん"},      {"空", "ぞら", true, "ぞら"},
        {"棚", "だな", true, "だな"},        {"血", "ぢ", true, "ぢ"},          {"月", "づき", true, "づき"},
        {"手", "で", true, "で"},            {"所", "どころ", true, "どころ"},
        {"学", "がっ", false, "がっ"},       // がく does not end in つ
        {"三", "みっ", true, "みっ"},        // a numeral reading
        {"十", "じっ", true, "じっ"},
        {"〇", "れー", true, "れい"},        // ー as い
        {"〇", "まる", false, "まる"},
        {"東", "にし", false, "にし"},
    };
    for (const auto& c : cases) {
        std::string normalized = "stale";
        EXPECT_EQ(known(c.kanji, c.kana, normalized), c.known) << c.kanji << " " << c.kana;
        EXPECT_EQ(normalized, c.normalized) << c.kanji << " " << c.kana;
    }
    EXPECT_TRUE(reading_in_dictionaries("東", "とう", onyomi_, kunyomi_, bunmyakuizon_, unit_table_));
    EXPECT_TRUE(reading_in_dictionaries("四", "よん", onyomi_, kunyomi_, bunmyakuizon_, unit_table_));
    EXPECT_FALSE(reading_in_dictionaries("東", "とー", onyomi_, kunyomi_, bunmyakuizon_, unit_table_));
}

}  // namespace
}  // namespace yomi

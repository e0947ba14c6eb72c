// Lines of the user's correction dictionary rewritten into the segmented reading form.
#include <gtest/gtest.h>

#include <string>

#include "annotator/reading/dictionaries.h"

namespace yomi {
namespace {

class CorrectionEntry : public ::testing::Test {
protected:
    void SetUp() override {
        auto& d = dictionaries();
        d.reset();
        d.onyomi_index.load_text("東\tとう\n京\tきょう\n駅\tえき\n学\tがく\n校\tこう\n");
        d.kunyomi_index.load_text("送\tおく\n取\tと\n扱\tあつか\n");
        d.bunmyakuizon_index.load_text("");
        d.unit_table_index.load_text("");
    }
    void TearDown() override { dictionaries().reset(); }
};

TEST_F(CorrectionEntry, Lines) {
    struct Case {
        std::string line;
        bool used;
        std::string result;  // the line afterwards, when used
        bool changed;
    };
    const std::string long_key(202, 'k');
    const Case cases[] = {
        // Okurigana gets its separator.
        {"送る\tおくる\n", true, "送る\tおく_る", true},
        {"取り扱い\tとりあつかい", true, "取り扱い\tと_りあつか_い", true},
        // Separators that already match the kanji stay as they are.
        {"東京\tとう_きょう", true, "東京\tとう_きょう", false},
        {"送る\tおく_る", true, "送る\tおく_る", false},
        // Missing separators are found by the alignment.
        {"東京\tとうきょう", true, "東京\tとう_きょう", true},
        {"東京駅\tとうきょうえき", true, "東京駅\tとう_きょう_えき", true},
        // Trailing blanks and underscores are cut; CR LF line ends go too.
        {"東京  \tとう_きょう  _\r\n", true, "東京\tとう_きょう", true},
        // A full-width space in the reading becomes a blank that separates words.
        {"東京駅\tとうきょう　えき", true, "東京駅\tとう_きょう えき", true},
        {"東京駅\tとう_きょう_ えき", true, "東京駅\tとう_きょう えき", true},
        // Keys without a two-byte character are used as they stand.
        {"ABC\tえーびーしー", true, "ABC\tえーびーしー", false},
        // Quotation marks and runs of blanks are the user's typing: taken out, made one blank.
        {"東京\tとう  きょう", true, "東京\tとう きょう", true},
        {"東京駅\tとうきょう　　えき", true, "東京駅\tとう_きょう えき", true},
        {"東京\t\"とうきょう\"", true, "東京\tとう_きょう", true},
        {"\"東京\"\t'とうきょう'", true, "東京\tとう_きょう", true},
        {"東京\t“とう_きょう”", true, "東京\tとう_きょう", true},
        {"東京駅\t とう_きょう _えき", true, "東京駅\tとう_きょう えき", true},
        // Lines that are not used.
        {"東京\t\"\"", false, "", false},
        {"東京\t  ", false, "", false},
        {"東京\ttokyo", false, "", false},
        {"東京\tとう京", false, "", false},
        {"", false, "", false},
        {"x\n", false, "", false},
        {"東京\t", false, "", false},
        {"東京", false, "", false},
        {"東 京\tとう_きょう_えき", false, "", false},
        {long_key + "東\tとう", false, "", false},
        {"東京\tあいうえおかきくけこ" + std::string(200, 'a'), false, "", false},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        bool changed = !c.changed;
        EXPECT_EQ(normalize_correction_entry(line, changed), c.used) << c.line;
        if (!c.used) continue;
        EXPECT_EQ(line, c.result) << c.line;
        EXPECT_EQ(changed, c.changed) << c.line;
    }
}

}  // namespace
}  // namespace yomi

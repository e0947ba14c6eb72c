// The annotator's text helpers over CP932 strings (literals here are CP932 bytes).
#include "annotator/app/text_helpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "annotator/app/run_annotation.h"
#include "platform/encoding.h"
#include "platform/tests/scratch_folder.h"

namespace yomi {
namespace {

TEST(CharacterScan, CountsKanjiAndKanaOnly) {
    struct Case {
        std::string text;
        int expected;
    } cases[] = {
        {"漢字かなカナ１２ABC", 6},
        {"", 0},
        {"ー々、", 1},            // ー and 、 are not letters; 々 counts as kanji
        {"A漢\x88", 1},           // a lead byte at the very end is a single byte
    };
    for (const auto& c : cases) EXPECT_EQ(count_japanese_letters(c.text), c.expected) << c.text;
}

TEST(CharacterScan, RubyCharClassTakesSmallKeAsKanji) {
    EXPECT_EQ(ruby_char_class("ヶ"), 1);
    EXPECT_EQ(ruby_char_class("ヵ"), 1);
    EXPECT_EQ(ruby_char_class("カ"), 3);
    EXPECT_EQ(ruby_char_class("漢"), 1);
}

TEST(CharacterScan, KanjiNumeralAtNeedsTwoBytes) {
    EXPECT_TRUE(is_kanji_numeral_at("a一", 1));
    EXPECT_FALSE(is_kanji_numeral_at("a一", 2));
    EXPECT_FALSE(is_kanji_numeral_at("a一", 9));
    EXPECT_FALSE(is_kanji_numeral_at("a本", 1));
}

TEST(CharacterScan, DefinedCharactersFollowTheCodePageTable) {
    struct Case {
        std::string text;
        bool expected;
    } cases[] = {
        {"\x81\x40", true},  {"\x81\xAC", false}, {"\x81\xF7", true},  {"\x81\xFC", false},
        {"\x88\x9E", false}, {"\x88\x9F", true},  {"\x98\x73", false}, {"\x98\x9F", true},
        {"\xEA\xA4", true},  {"\xEA\xA5", false}, {"\xFA\x57", false}, {"\xFA\x58", true},
        {"\x85\x40", false}, {"\xF0\x40", false}, {"\x81", false},     {"AB", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_defined_sjis_char(c.text, 0), c.expected)
            << std::hex << int(static_cast<unsigned char>(c.text[0]));
    }
}

TEST(CharacterScan, PrecedingContext) {
    struct Case {
        std::string line;
        std::size_t position;
        int expected;
    } cases[] = {
        {"ABC漢字", 3, 3},
        {"12漢字", 2, 2},
        {"1a", 2, 4},
        {"x</mblock> ", 11, 1},
        {"</mblock>", 9, 1},
        {"abc", 0, 0},
        {"漢字", 4, 4},       // nothing single-byte since the last character
        {"a1 23", 5, 2},      // a blank clears what came before
        {"漢ab", 4, 3},       // so does a double-byte character
        {"a-", 2, 4},
        // the silent separator that an annotated run left is a word space, not symbols
        {"の<span silent=\"1\">　</span>ing", 31, 3},
        {"の<span silent=\"1\"> </span>12", 29, 2},
        // so does the end of a ruby, as its kanji would
        {"<ruby><rb>旧</rb><rt>きゅー</rt></ruby>URL", 42, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(PrecedingContextScan().at(c.line, c.position), c.expected) << c.line;
}

TEST(CharacterScan, PrecedingContextScanAnswersAsAWholeReading) {
    // Lines of digits, letters, symbols, blanks, two-byte characters, lone lead bytes and silent
    // separators, asked at growing positions (also inside a separator) while the line changes
    // behind the last one, as the annotation walk does.
    const std::string pieces[] = {"1",         "a", "-",  " ", "漢", "\x81", "</mblock>", "Z9", "　",
                                  std::string(kSilentSeparator), std::string(kSilentSeparatorAscii),
                                  "<span silent=\"1\">"};
    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        std::string line;
        for (int k = 0; k < 30; ++k) line += pieces[rng() % std::size(pieces)];
        PrecedingContextScan scan;
        std::size_t position = 0;
        while (position <= line.size()) {
            ASSERT_EQ(scan.at(line, position), PrecedingContextScan().at(line, position))
                << line << " at " << position;
            // The walk rewrites what lies after the position it asked about.
            if (rng() % 4 == 0) line.replace(position, std::min<std::size_t>(3, line.size() - position), pieces[rng() % std::size(pieces)]);
            position += 1 + rng() % 6;
        }
    }
}

// The run annotation answers without the scan right after a two-byte character: the context there
// is "other" (4), whatever came before, unless a formula ends there.
TEST(CharacterScan, PrecedingContextAfterATwoByteCharacterIsOther) {
    const std::string pieces[] = {"1", "a", "-", " ", "漢", "</mblock>", "Z9", "　", "ア",
                                  std::string(kSilentSeparator), std::string(kSilentSeparatorAscii)};
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        std::string line;
        for (int k = 0; k < 20; ++k) {
            const std::string& piece = pieces[rng() % std::size(pieces)];
            line += piece;
            if (piece == "漢" || piece == "　" || piece == "ア") {
                EXPECT_EQ(PrecedingContextScan().at(line, line.size()), 4) << line;
            }
        }
    }
}

TEST(Search, FindOrEnd) {
    EXPECT_EQ(find_or_end("a<p>b<p>", 0, "<p>"), 1);
    EXPECT_EQ(find_or_end("a<p>b<p>", 2, "<p>"), 5);
    EXPECT_EQ(find_or_end("a<p>b", 2, "<p>"), 5);
    EXPECT_EQ(find_or_end("a<p>b", 9, "<p>"), 5);
}

TEST(Search, ParagraphTextStart) {
    struct Case {
        std::string line;
        std::string text_after;  // what stands at the result
    } cases[] = {
        {"<p style=\"a\"/><p>text</p>", "text</p>"},
        {"<p><table><tr><td><p>cell</p>", "cell</p>"},
        {"<p class=\"漢字\">text</p>", "text</p>"},
        {"<p>text<p class=\"x\">", "text<p class=\"x\">"},
        {"<p class=\"open", ""},  // no ">": the line's end
        {"no paragraph", ""},
        {"<p/><p/>", ""},  // "<p/" is neither form: nothing to find
    };
    for (const auto& c : cases) {
        const int at = paragraph_text_start(c.line, 0);
        ASSERT_GE(at, 0);
        EXPECT_EQ(c.line.substr(static_cast<std::size_t>(at)), c.text_after) << c.line;
    }
}

TEST(Replacement, ProlongedMarkOnlyAtEvenOffsets) {
    struct Case {
        std::string reading, expected;
    } cases[] = {
        {"とーきょー", "とうきょう"},
        {"aー", "aー"},  // the mark at an odd offset is not a reading's character
        {"", ""},
    };
    for (auto c : cases) {
        replace_prolonged_mark(c.reading);
        EXPECT_EQ(c.reading, c.expected);
    }
}

TEST(Tokens, NextTokenWalksTheLine) {
    const std::string text = "  12 LEN 34";
    std::size_t position = 0;
    std::string token;
    ASSERT_TRUE(next_token(text, position, token, 10));
    EXPECT_EQ(token, "12");
    EXPECT_EQ(position, 5u);
    ASSERT_TRUE(next_token(text, position, token, 10));
    EXPECT_EQ(token, "LEN");
    ASSERT_TRUE(next_token(text, position, token, 10));
    EXPECT_EQ(token, "34");
    EXPECT_FALSE(next_token(text, position, token, 10));
    EXPECT_EQ(token, "");
}

TEST(Tokens, NextTokenSeparatorsAndLimits) {
    std::size_t position = 0;
    std::string token;
    const std::string text = "漢字,,かな\tx";
    ASSERT_TRUE(next_token(text, position, token, 10));
    EXPECT_EQ(token, "漢字");
    ASSERT_TRUE(next_token(text, position, token, 10));
    EXPECT_EQ(token, "");  // two separators in a row
    ASSERT_TRUE(next_token(text, position, token, 10));
    EXPECT_EQ(token, "かな");
    ASSERT_TRUE(next_token(text, position, token, 10));
    EXPECT_EQ(token, "x");

    position = 0;
    EXPECT_FALSE(next_token("  \n12", position, token, 10));  // a line feed ends the tokens
    position = 0;
    EXPECT_FALSE(next_token("ABCDEFGHIJ", position, token, 10));  // ten bytes do not fit in 9
    EXPECT_EQ(token, "");
    EXPECT_TRUE(next_token("ABCDEFGHI", position, token, 10));
}

TEST(Encodings, Utf8SequenceLength) {
    struct Case {
        std::string text;
        int expected;
    } cases[] = {
        {"\xE3\x81\x82", 3}, {"\xE3\x81" "A", -3}, {"\xE3\x81", -3}, {"\x81", -2},
        {"", -1},            {"A", 1},             {"\xC3\xA9", 2},  {"\xFC\x80", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_sequence_length(c.text), c.expected);
}

TEST(Numerals, DigitsToFullwidth) { EXPECT_EQ(digits_to_fullwidth("2019"), "２０１９"); }

TEST(Files, NonEmptyLines) {
    testing_support::ScratchFolder folder("text_helpers");
    const auto path = folder.path() / "lines.txt";
    std::string text = "a\n\nb\r\nc\rd";
    for (int i = 0; i < 246; ++i) text += "\nline";
    std::ofstream(path, std::ios::binary) << text;

    std::ostringstream out;
    EXPECT_EQ(count_lines(path, out), 250);
    // Progress goes to the console, in UTF-8.
    EXPECT_EQ(out.str(), platform::cp932ToUtf8("\n行数を数えています\n100\n200\n行数 = 250                 \n"));

    std::ostringstream missing;
    EXPECT_EQ(count_lines(folder.path() / "missing", missing), 0);
    EXPECT_EQ(missing.str(), platform::cp932ToUtf8("\n行数 = 0                 \n"));
}

TEST(KanaComparison, VoicingPairs) {
    struct Case {
        std::string a, b;
        bool expected;
    } cases[] = {
        {"か", "が", true}, {"が", "か", true}, {"は", "ぱ", true}, {"ば", "ぱ", true},
        {"ほ", "ぽ", true}, {"か", "か", true}, {"か", "き", false}, {"う", "ヴ", false},
    };
    for (const auto& c : cases) EXPECT_EQ(kana_match_ignoring_voicing(c.a, c.b), c.expected) << c.a << c.b;
}

TEST(KanaComparison, CompareKanaSpan) {
    struct Case {
        std::string text;
        std::size_t text_offset;
        std::string pattern;
        std::size_t pattern_offset;
        int count, expected;
    } cases[] = {
        {"かきくけこ", 0, "がぎぐげご", 0, 10, 0},
        {"あい", 0, "あう", 0, 4, 3},
        {"xあい", 1, "あい", 0, 4, 0},
        {"ab", 0, "ac", 0, 2, 2},
        {"あい", 0, "あい", 0, 0, -1},
        {"あい", 0, "あい", 0, 5, -1},
        {"あい", 2, "あい", 0, 4, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare_kana_span(c.text, c.text_offset, c.pattern, c.pattern_offset, c.count),
                  c.expected)
            << c.text << " " << c.pattern;
    }
}

TEST(KanaComparison, ReadingsMatch) {
    struct Case {
        std::string a, b;
        bool expected;
    } cases[] = {
        {"トウキョウ", "とーきょー", true}, {"は", "わ", true}, {"へ", "え", true},
        {"う", "－", true}, {"は", "ば", false}, {"とう", "と", false},
        {"abc", "abc", true}, {"カナ", "かな", true}, {"カナ", "かに", false},
    };
    for (auto c : cases) EXPECT_EQ(readings_match(c.a, c.b), c.expected) << c.a << " " << c.b;

    std::string katakana = "カナ";
    readings_match(katakana, "かな");
    EXPECT_EQ(katakana, "かな");  // the first reading is turned into hiragana in place
}

}  // namespace
}  // namespace yomi

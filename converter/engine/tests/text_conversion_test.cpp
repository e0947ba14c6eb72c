// Text runs and single characters into braille: kana, numbers, Latin letters, punctuation blanks,
// small-kana joins and characters the tables lack.
#include <gtest/gtest.h>

#include "engine_test_support.h"

using enginetest::convertLines;

namespace {

struct Case {
    const char* name;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
    const char* body;      // markup inside <body>
    const char* expected;  // NABCC of the lines, "|" for a br, lines joined by "\n"
};

// Standard Japanese braille, written in NABCC.
const Case kCases[] = {
    {"plain kana", "<p>あいうえお</p>", "ABCFI|"},
    {"voiced and geminate", "<p>がっこう</p>", "\"*1[C|"},
    {"semi-voiced", "<p>ぱん</p>", ",U0|"},
    {"contracted", "<p>きゃく</p>", "@*%|"},
    {"prolonged sound", "<p>コーヒー</p>", "[3V3|"},
    {"number", "<p>12</p>", "#AB|"},
    {"number then a-row kana", "<p>1あ</p>", "#A-A|"},
    {"number then ra-row kana", "<p>10り</p>", "#AJ-H|"},
    {"number then other kana", "<p>1か</p>", "#A*|"},
    // Katakana of the a- and ra-rows share their cells with the digits too.
    {"number then katakana a-row", "<p>1アンペア</p>", "#A-A0,&A|"},
    {"number then katakana ra-row", "<p>3ロ</p>", "#C-J|"},
    {"number then katakana of another row", "<p>5カ</p>", "#E*|"},
    // A small kana after a character it forms no table key with keeps its own cell.
    {"small kana after a bracket", "<p>「ゃ」</p>", "-/-|"},
    {"small kana after a digit", "<p>2ゃ</p>", "#B/|"},
    {"small kana char after a bracket", "<p><char>「</char><char>ゃ</char></p>", "-/|"},
    {"decimal point", "<p>1.5</p>", "#A1E|"},
    {"digit-group point", "<p>1,000えん</p>", "#A'JJJ-F0|"},
    {"full-width digit-group point", "<p>１２，３４５</p>", "#AB'CDE|"},
    {"commas of a list stay commas", "<p>1,2,3</p>", "#A; #B; #C|"},
    {"four digits after a comma are no group", "<p>1,0000</p>", "#A; #JJJJ|"},
    {"full stop after a number at the end", "<p>15.</p>", "#AE4  |"},
    {"small letters", "<p>abc</p>", ";ABC|"},
    {"capital then small", "<p>Ab</p>", ";,AB|"},
    {"single capital", "<p>A</p>", ";,A|"},
    {"double capital", "<p>ABC</p>", ";,,ABC|"},
    {"letter then kana", "<p>aかな</p>", ";A-*K|"},
    {"hyphenated letters share one mark", "<p>a-b</p>", ";A-B|"},
    {"full stop takes two blanks", "<p>あ。い</p>", "A4  B|"},
    {"comma takes one blank", "<p>あ、い</p>", "A; B|"},
    {"one blank between words", "<p>あ　い</p>", "A B|"},
    {"two blanks stay two", "<p>あ　　い</p>", "A  B|"},
    {"no blank after an opening bracket", "<p>（　あ）</p>", "7A7|"},
    {"comma takes the blank before it away", "<p>あ　、い</p>", "A; B|"},
    {"no blank beyond the full stop's own", "<p>あ。　い</p>", "A4  B|"},
    {"char elements join a small kana", "<p><char>き</char><char>ゃ</char></p>", "@*|"},
    {"separate semi-voicing mark", "<p><char>ひ゜</char><char>ゃ</char></p>", ".U|"},
    {"separate voicing mark on u", "<p><char>ウ゛</char><char>ャ</char></p>", "\"C/|"},
    {"separate voicing mark on hiragana u", "<p><char>う゛</char><char>ゅ</char></p>", "_+|"},
    {"Space char is a blank", "<p>あ<char>Space</char>い</p>", "A B|"},
    {"paragraph indent from one blank", "<p>　あ</p>", "  A|"},
    {"paragraph indent from three blanks", "<p>　　　あ</p>", "   A|"},
    // Loanword sounds and marks as a transcriber writes them.
    {"va is the voiced fa-row", "<p>ヴァイオリン</p>", "4UBIH0|"},
    {"vi ve vo", "<p>ヴィヴェヴォ</p>", "4V4&4!|"},
    {"mye and rye", "<p>ミェリェ</p>", "@=@G|"},
    {"middle dot takes one blank", "<p>パン・ケーキ</p>", ",U0\"1 $3<|"},
    {"leader takes a blank before it, none before the full stop", "<p>ソレデ……。</p>", "WG\"Q 1111114  |"},
    {"leader between words", "<p>アノ……ソレ</p>", "AS 111111 WG|"},
    {"two sentence marks are written together", "<p>エッ！？</p>", "F165 |"},
    {"exclamation marks together", "<p>ア！！イ</p>", "A66 B|"},
    {"closing bracket after a full stop takes its blanks", "<p>「あ。」い</p>", "-A4-  B|"},
    {"closing bracket and the word space give two blanks", "<p>「あ。」　い</p>", "-A4-  B|"},
    {"full stop blanks stay two before a word space", "<p>あ。　　い</p>", "A4  B|"},
    {"full stop after a number in a heading takes no blanks", "<p style=\"大見出し\">1.</p>", "        #A4|"},
    {"two foreign words become one quotation", "<p>ab cd</p>", "8AB CD0|"},
    {"three foreign words share one quotation", "<p>ab cd ef</p>", "8AB CD EF0|"},
    {"one-letter words keep their marks", "<p>a b</p>", ";A ;B|"},
    // The earlier word has no foreign-letter mark of its own (it follows an apostrophe), so there is
    // no quotation to extend: the later word keeps its mark and gets no closing mark.
    {"no closing mark without an open quotation", "<p>'ab cd</p>", "'AB ;CD|"},
    {"quotation stops at the paragraph end", "<p>ab</p><p>cd</p>", ";AB|\n;CD|"},
};

class TextConversion : public ::testing::TestWithParam<Case> {};

TEST_P(TextConversion, GivesStandardBraille) {
    std::string joined;
    for (const std::string& line : convertLines(GetParam().body)) joined += (joined.empty() ? "" : "\n") + line;
    EXPECT_EQ(joined, GetParam().expected);
}

std::string caseName(const ::testing::TestParamInfo<Case>& param) {
    std::string name;
    for (const char* p = param.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, TextConversion, ::testing::ValuesIn(kCases), caseName);

TEST(TextConversionMessages, MissingCharacterBecomesDummyWithMessage) {
    enginetest::TempDir dir;
    auto conv = enginetest::convertDocument(dir, enginetest::ndm("<p>あ\u2603い</p>"));
    const auto lines = enginetest::brailleLines(*conv);
    EXPECT_EQ(lines[0], "A B|");
    ASSERT_EQ(conv->getMsgLists().size(), 1u);
    const MessageList& list = conv->getMsgLists()[0];
    EXPECT_EQ(list.getType(), MessageList::MessageType::UNDIF_LETTER);
    ASSERT_EQ(list.getList().size(), 1u);
    EXPECT_EQ(list.getList()[0].getContent(), "\u2603<text>");
    EXPECT_EQ(list.getList()[0].getLine(), 1);
    // The dummy cell keeps its print text in the TVX document.
    EXPECT_EQ(conv->getTvxBody().front().children[1].text(), "DUMMY");
}

TEST(TextConversionJoins, LoneVoicingMarkConvertsAsItself) {
    // A cell whose print text is the voicing mark alone: nothing is read before it, and the small
    // kana that follows is converted on its own.
    enginetest::loadProjectTables();
    enginetest::ConverterProbe conv;
    conv.appendNewLine();
    conv.addToWord(BrailleChar::createText("゛", "\"", BrailleChar::Type::SYMBOL));
    conv.convertChar("ゃ", 0);
    ASSERT_EQ(conv.word.size(), 2u);
    EXPECT_EQ(asBrailleChar(conv.word[0])->getSumiji(), "゛");
    EXPECT_EQ(asBrailleChar(conv.word[1])->getSumiji(), "ゃ");
}

TEST(RemoveLastConvertedChar, RemovesTheMatchedCellOnAnEarlierLineAndNeverABr) {
    enginetest::loadProjectTables();
    enginetest::ConverterProbe conv;
    conv.appendNewLine();
    conv.appendChar(*BrailleCharFactory::getText("あ"));
    conv.appendChar(*TextBrailleChars::SPACE);
    conv.appendBR();
    conv.appendNewLine();  // empty current line: the match is found on the line before
    EXPECT_EQ(conv.removeLastConvertedChar({"\u3000"}), 1);
    ASSERT_EQ(conv.tvxBody.size(), 2u);
    const auto& first = conv.tvxBody.front().children;
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].text(), "あ");
    EXPECT_TRUE(first[1].isBr());
    EXPECT_EQ(conv.lineLength, 0);
}

TEST(RemoveLastConvertedChar, CountsCellsOfTheCurrentLine) {
    enginetest::loadProjectTables();
    enginetest::ConverterProbe conv;
    conv.appendNewLine();
    conv.appendChar(*BrailleCharFactory::getText("あ"));
    conv.appendChar(*TextBrailleChars::SPACE);
    conv.appendChar(*TextBrailleChars::SPACE);
    EXPECT_EQ(conv.removeLastConvertedChar({"\u3000"}), 2);
    EXPECT_EQ(conv.lineLength, 1);
    EXPECT_EQ(conv.tvxBody.back().children.size(), 1u);
}

}  // namespace

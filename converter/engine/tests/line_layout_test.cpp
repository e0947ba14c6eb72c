// Words onto lines: fitting, moving whole to the next line, forced breaks with their messages,
// blank words, heading continuation indents.
#include <gtest/gtest.h>

#include "engine_test_support.h"

using enginetest::convertDocument;
using enginetest::convertLines;

namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct Case {
    const char* name;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
    std::string body;
    std::vector<std::string> lines;
};

class LineLayout : public ::testing::TestWithParam<Case> {};

TEST_P(LineLayout, PlacesWords) { EXPECT_EQ(convertLines(GetParam().body), GetParam().lines); }

const std::string A = "あ";  // one cell "A"
const std::string B = "い";  // one cell "B"

INSTANTIATE_TEST_SUITE_P(
    Cases, LineLayout,
    ::testing::Values(
        // 26 + blank + 5 = 32: the word stays on the line.
        Case{"fits exactly", "<p>" + repeat(A, 26) + "　" + repeat(B, 5) + "</p>",
             {repeat("A", 26) + " BBBBB|"}},
        // 27 + blank + 5 = 33: the word moves whole; the line it leaves gets no br.
        Case{"moves whole", "<p>" + repeat(A, 27) + "　" + repeat(B, 5) + "</p>",
             {repeat("A", 27) + " ", "BBBBB|"}},
        // A blank never moves to a new line: the line becomes 33 cells long.
        Case{"blank stays", "<p>" + repeat(A, 32) + "　" + B + "</p>", {repeat("A", 32) + " ", "B|"}},
        Case{"word of a full line", "<p>" + repeat(A, 32) + "</p>", {repeat("A", 32) + "|"}},
        // Forced break: 32 cells, a br, the rest on a new line without indent.
        Case{"forced break", "<p>" + repeat(A, 40) + "</p>", {repeat("A", 32) + "|", repeat("A", 8) + "|"}},
        // Heading with indent 8: a wrapped line leaves a br and starts with 10 blanks.
        Case{"heading continuation", "<p style=\"大見出し\">" + repeat(A, 20) + "　" + repeat(B, 10) + "</p>",
             {std::string(8, ' ') + repeat("A", 20) + " |", std::string(10, ' ') + repeat("B", 10) + "|"}},
        // Paragraphs each start their own line.
        Case{"two paragraphs", "<p>あ</p><p>い</p>", {"A|", "B|"}}),
    [](const ::testing::TestParamInfo<Case>& param) {
        std::string name;
        for (const char* p = param.param.name; *p; ++p) name += *p == ' ' ? '_' : *p;
        return name;
    });

TEST(LongWord, ForcedBreakFilesOneMessageWithTheLineCountAndText) {
    enginetest::TempDir dir;
    auto conv = convertDocument(dir, enginetest::ndm("<p>" + repeat(A, 40) + "</p>"));
    ASSERT_EQ(conv->getMsgLists().size(), 1u);
    const MessageList& list = conv->getMsgLists()[0];
    EXPECT_EQ(list.getType(), MessageList::MessageType::LONG_WORD);
    ASSERT_EQ(list.getList().size(), 1u);
    EXPECT_EQ(list.getList()[0].getLine(), 2);
    EXPECT_EQ(list.getList()[0].getContent(), repeat(A, 40));
}

TEST(LongWord, WordThatFitsFilesNothing) {
    enginetest::TempDir dir;
    auto conv = convertDocument(dir, enginetest::ndm("<p>" + repeat(A, 32) + "</p>"));
    EXPECT_TRUE(conv->getMsgLists().empty());
}

TEST(LongWord, HeadingWordLongerThanContinuationLineIsReported) {
    // Indent 8 on the first line, 10 on continuation lines: 23 cells do not fit after 10 blanks.
    enginetest::TempDir dir;
    auto conv = convertDocument(
        dir, enginetest::ndm("<p style=\"大見出し\">" + repeat(A, 20) + "　" + repeat(B, 23) + "</p>"));
    const auto lines = enginetest::brailleLines(*conv);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], std::string(10, ' ') + repeat("B", 22) + "|");
    EXPECT_EQ(lines[2], "B|");
    ASSERT_EQ(conv->getMsgLists().size(), 1u);
    EXPECT_EQ(conv->getMsgLists()[0].getType(), MessageList::MessageType::LONG_WORD);
}

TEST(LongWord, HeadingWordThatFitsItsFirstLineIsNotReported) {
    // The eight indent blanks stand in the first word; 8 + 20 cells fit and nothing is broken.
    enginetest::TempDir dir;
    auto conv = convertDocument(dir, enginetest::ndm("<p style=\"大見出し\">" + repeat(A, 20) + "</p>"));
    EXPECT_EQ(enginetest::brailleLines(*conv), std::vector<std::string>{std::string(8, ' ') + repeat("A", 20) + "|"});
    EXPECT_TRUE(conv->getMsgLists().empty());
}

TEST(LineLayoutWidth, NarrowLinesFollowTheSetting) {
    const auto lines = convertLines("<p>あいう　えお</p>", [](NDMtoBrailleConverter& c) { c.setLineCharNum(5); });
    EXPECT_EQ(lines, (std::vector<std::string>{"ABC ", "FI|"}));
}

// A line of text cells and then a formula word: "x" cells after the math mark.
struct TablesLoaded {
    TablesLoaded() { enginetest::loadProjectTables(); }
};

struct FormulaWord : ::testing::Test, TablesLoaded {
    void SetUp() override { conv.appendNewLine(); }
    void fillLine(int cells, BrailleChar::Mode mode) {
        const auto cell = mode == BrailleChar::Mode::MATH ? SharedBrailleChar(BrailleCharFactory::getMath("x"))
                                                          : BrailleCharFactory::getText("あ");
        for (int i = 0; i < cells; ++i) conv.appendChar(*cell);
    }
    void word(std::initializer_list<SharedBrailleChar> cells) {
        for (const auto& c : cells) conv.addToWord(c);
    }
    std::vector<std::string> lines() const { return enginetest::brailleLines(conv); }
    enginetest::ConverterProbe conv;
    SharedBrailleChar x = BrailleCharFactory::getMath("x");
};

TEST_F(FormulaWord, BreakAfterFormulaCellsLeavesTheConnectMark) {
    fillLine(30, BrailleChar::Mode::MATH);
    word({x, x, x});
    conv.appendWord(0);
    EXPECT_EQ(lines(), (std::vector<std::string>{std::string(30, 'X') + ",|", "XXX"}));
}

TEST_F(FormulaWord, LongWordOfOneRepeatedCellIsBrokenBeforeTheLastColumn) {
    // Only the word's very last entry may take the last column; the equal cells before it break
    // with a continuation mark like any other.
    for (int i = 0; i < 40; ++i) word({x});
    conv.appendWord(0);
    EXPECT_EQ(lines(), (std::vector<std::string>{std::string(31, 'X') + ",|", std::string(9, 'X')}));
}

TEST_F(FormulaWord, TrailingBlanksMayStandBeyondTheLineEnd) {
    for (int i = 0; i < 31; ++i) word({x});
    word({MathBrailleChars::SPACE, MathBrailleChars::SPACE});
    conv.appendWord(0);
    EXPECT_EQ(lines(), std::vector<std::string>{std::string(31, 'X') + "  "});
}

TEST_F(FormulaWord, NoConnectMarkBeforeAMathMark) {
    fillLine(30, BrailleChar::Mode::MATH);
    word({MathBrailleChars::MATH_MARK, x, x});
    conv.appendWord(0);
    EXPECT_EQ(lines(), (std::vector<std::string>{std::string(30, 'X') + "|", ";XX"}));
}

TEST_F(FormulaWord, HighSchoolNotationWordEndingInABlankTakesNoConnectMark) {
    fillLine(30, BrailleChar::Mode::MATH);
    conv.mathConverterType = NDMtoBrailleConverter::HIGH_SCHOOL;
    word({x, x, MathBrailleChars::SPACE});
    conv.appendWord(0);
    EXPECT_EQ(lines(), (std::vector<std::string>{std::string(30, 'X') + "|", "XX "}));
}

TEST_F(FormulaWord, LastWordMayFillTheLineExactly) {
    fillLine(29, BrailleChar::Mode::TEXT);
    word({x, x, x});
    conv.appendWord(0, conv.lastLine(), true);
    EXPECT_EQ(lines(), std::vector<std::string>{std::string(29, 'A') + "XXX"});
}

TEST_F(FormulaWord, WordWithMoreToFollowNeedsOneCellMore) {
    fillLine(29, BrailleChar::Mode::TEXT);
    word({x, x, x});
    conv.appendWord(0, conv.lastLine(), false);
    EXPECT_EQ(lines(), (std::vector<std::string>{std::string(29, 'A'), "XXX"}));
}

TEST_F(FormulaWord, EmptyWordChangesNothing) {
    const LineRef line = conv.lastLine();
    EXPECT_EQ(conv.appendWord(3, line, true), line);
    EXPECT_EQ(lines(), std::vector<std::string>{""});
}

TEST(LineGroups, MarkingNeverReachesPastTheLastLine) {
    // A line group taller than the lines that exist: the br marks and a block's rows stay on real
    // lines (new ones are started for rows below the last).
    enginetest::loadProjectTables();
    enginetest::ConverterProbe conv;
    conv.appendNewLine();
    conv.appendChar(*BrailleCharFactory::getText("あ"));
    conv.lineHeight = 4;
    conv.appendBRForward(conv.groupFirstLine(), conv.lineHeight);
    EXPECT_EQ(conv.tvxBody.size(), 1u);

    BrailleArray block(3, 1, BrailleArray::ExpressionMode::PRINT, BrailleArray::ParType::VERT);
    for (int r = 0; r < 3; ++r) block.getContent(r, 0).push_back(BrailleCharFactory::getMath("x")->clone());
    block.calcLength();
    conv.lineHeight = 2;
    conv.lineLength = 0;
    conv.appendArray(block, 0);
    EXPECT_EQ(conv.tvxBody.size(), 3u);
    EXPECT_EQ(conv.lineHeight, 3);
}

TEST(LineGroups, BlockBesideTextLinesUpItsRows) {
    enginetest::loadProjectTables();
    enginetest::ConverterProbe conv;
    conv.appendNewLine();
    for (int i = 0; i < 6; ++i) conv.appendChar(*BrailleCharFactory::getText("あ"));
    BrailleArray block(3, 1, BrailleArray::ExpressionMode::PRINT, BrailleArray::ParType::VERT);
    for (int r = 0; r < 3; ++r) block.getContent(r, 0).push_back(BrailleCharFactory::getMath("x")->clone());
    block.calcLength();
    conv.appendArray(block, 0);
    EXPECT_EQ(enginetest::brailleLines(conv), (std::vector<std::string>{"AAAAAASX:", "      LX_", "      <X>"}));
    EXPECT_EQ(conv.lineHeight, 3);
}

}  // namespace

TEST(LongWord, FormulaBrokenAfterOpeningBlanksIsNotReportedWhenItFitsALine) {
    // Two opening blanks and a formula word of a line's length (the math mark, 30 cells and its
    // blank): it does not fit after the blanks and is broken by force, but as a word it is no longer
    // than a line, so no message is filed.
    std::string formula;
    for (int i = 0; i < 30; ++i) formula += "<munit>x</munit>";
    enginetest::TempDir dir;
    auto conv = convertDocument(dir, enginetest::ndm("<p>　　<mblock>" + formula + "</mblock></p>"));
    const auto lines = enginetest::brailleLines(*conv);
    EXPECT_EQ(lines, (std::vector<std::string>{"  ;" + repeat("X", 28) + ",|", "XX |"}));
    EXPECT_TRUE(conv->getMsgLists().empty());
}

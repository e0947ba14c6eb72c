// The document walk: headings with their groups and blank lines, page numbers, framed blocks,
// emphasis, formulas and equation numbers, and the walk's errors.
#include <gtest/gtest.h>

#include "engine_exceptions.h"
#include "engine_test_support.h"
#include "platform/xml.h"

using enginetest::convertDocument;
using enginetest::convertLines;
using enginetest::ndm;
using Lines = std::vector<std::string>;

namespace {

// n spaces, used to write the expected indent before a heading.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Returns the text of the ApplicationException the conversion throws, or "(no error)"; exceptions
// of any other type escape and fail the test.
std::string errorOf(const std::string& body, const enginetest::Options& options = {}) {
    try {
        convertLines(body, options);
    } catch (const ApplicationException& e) {
        return e.what();
    }
    return "(no error)";
}

// The page number recorded on each output line, in line order.
std::vector<std::string> orgpages(const NDMtoBrailleConverter& conv) {
    std::vector<std::string> out;
    for (const TvxLine& l : conv.getTvxBody()) out.push_back(l.orgpage);
    return out;
}

TEST(Headings, IndentsAndBlankLines) {
    // No blank line before 大見出し; a 中見出し after text gets one; after an empty line, not a second.
    EXPECT_EQ(convertLines("<p style=\"大見出し\">あ</p>"), Lines{blanks(8) + "A|"});
    // A 中見出し at the very start still gets the blank line before it; only 大見出し goes without.
    EXPECT_EQ(convertLines("<p style=\"中見出し\">あ</p>"), (Lines{"|", blanks(6) + "A|"}));
    EXPECT_EQ(convertLines("<p>い</p><p style=\"小見出し\">あ</p>"), (Lines{"B|", "|", blanks(4) + "A|"}));
    // Two headings in a row each get their own blank line.
    EXPECT_EQ(convertLines("<p>い</p><p style=\"中見出し\">あ</p><p style=\"中見出し\">う</p>"),
              (Lines{"B|", "|", blanks(6) + "A|", "|", blanks(6) + "C|"}));
    EXPECT_EQ(convertLines("<p>い</p><p></p><p style=\"中見出し\">あ</p>"), (Lines{"B|", "|", blanks(6) + "A|"}));
}

TEST(Headings, BeginEndGroupIsOneHeading) {
    // With indent1 set to 4, the begin. paragraph gets 4 blanks, the paragraphs up to and
    // including end. get 6, and the paragraph after the group starts at column 0 again.
    const auto lines = convertLines(
        "<p style=\"begin.大見出し\">あ</p><p>い</p><p style=\"end.大見出し\">う</p><p>え</p>",
        [](NDMtoBrailleConverter& c) { c.setIndent1(4); });
    EXPECT_EQ(lines, (Lines{blanks(4) + "A|", blanks(6) + "B|", blanks(6) + "C|", "F|"}));
}

TEST(Headings, Errors) {
    // An end. without a begin., an unknown heading level, and a begin. without an end. all stop
    // the conversion with an ApplicationException.
    EXPECT_EQ(errorOf("<p style=\"end.大見出し\">あ</p>"), "見出しのスタイルが不正です。");
    EXPECT_EQ(errorOf("<p style=\"特大見出し\">あ</p>"), "見出しのスタイルが不正です。");
    EXPECT_EQ(errorOf("<p style=\"begin.大見出し\">あ</p><p>い</p>"),
              "見出しの「begin.」に対応する「end.」の段落がありません。");
}

TEST(Headings, IndentSettingsOutsideTheLineAreSafe) {
    // The largest int as indent neither overflows (indent + 2) nor fills memory with blanks.
    const auto wide = convertLines("<p style=\"小見出し\">あ</p>",
                                   [](NDMtoBrailleConverter& c) { c.setIndent3(2147483647); });
    // The oversized indent produces the blank line, then one full line of 32 blanks, then the text
    // at column 0 on the next line.
    EXPECT_EQ(wide, (Lines{"|", blanks(32) + "|", "A|"}));
    const auto negative = convertLines("<p style=\"小見出し\">あ</p>",
                                       [](NDMtoBrailleConverter& c) { c.setIndent3(-5); });
    // A negative indent gives no blanks at all.
    EXPECT_EQ(negative, (Lines{"|", "A|"}));
}

TEST(PageNumbers, BackFillAndLaterLines) {
    enginetest::TempDir dir;
    // The page-number paragraph makes no line of its own: lines before it get N - 1 ("11") and
    // lines after it get N ("12").
    auto conv = convertDocument(dir, ndm("<p>あ</p><p>い</p><p style=\"ページ番号\">12</p><p>う</p>"));
    EXPECT_EQ(enginetest::brailleLines(*conv), (Lines{"A|", "B|", "C|"}));
    EXPECT_EQ(orgpages(*conv), (Lines{"11", "11", "12"}));
}

TEST(PageNumbers, TextThatIsNoNumberKeepsEarlierLinesEmpty) {
    struct Case {
        std::string page;
        std::string before;
        std::string after;
    };
    // Full-width digits are read as a number; roman numerals, a value beyond int and text
    // containing a char element are not, so earlier lines stay empty while later lines keep the
    // text as written.
    const Case cases[] = {
        {"iv", "", "iv"},
        {"１２", "11", "１２"},
        {"-2147483648", "-2147483649", "-2147483648"},  // N - 1 is computed without overflow
        {"2147483648", "", "2147483648"},
        {"1<char>Space</char>2", "", "1 2"},
    };
    for (const Case& c : cases) {
        enginetest::TempDir dir;
        auto conv = convertDocument(dir, ndm("<p>あ</p><p style=\"ページ番号\">" + c.page + "</p><p>い</p>"));
        EXPECT_EQ(orgpages(*conv), (Lines{c.before, c.after})) << c.page;
    }
}

TEST(FramedBlocks, TableGetsFullWidthFrameLines) {
    // The table frame is 32 cells wide: "6", then 30 "3" cells, then "4" on top, and "H", 30 "3"
    // cells, "J" below.
    const auto lines = convertLines("<p style=\"表\">あ</p>");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "6" + std::string(30, '3') + "4|");
    EXPECT_EQ(lines[1], "A|");
    EXPECT_EQ(lines[2], "H" + std::string(30, '3') + "J|");
}

TEST(FramedBlocks, BeginAndEndSpanSeveralParagraphs) {
    // At width 10 the frame has 8 fill cells; it opens before the begin. paragraph and closes
    // after the end. paragraph.
    const auto lines = convertLines("<p style=\"begin.命題・囲み強調文\">あ</p><p>い</p><p style=\"end.命題・囲み強調文\">う</p>",
                                    [](NDMtoBrailleConverter& c) { c.setLineCharNum(10); });
    EXPECT_EQ(lines, (Lines{"6333333334|", "A|", "B|", "C|", "H33333333J|"}));
}

TEST(Emphasis, OnlyTheFirstChildIsConverted) {
    // Inside b only the first child is converted, so い and う are dropped; an empty b or i adds
    // nothing, b may not hold an i, and i may not hold a box.
    EXPECT_EQ(convertLines("<p><b>あ<char>い</char>う</b></p>"), Lines{"A|"});
    EXPECT_EQ(convertLines("<p><i><b>か</b></i><b><char>い</char></b></p>"), Lines{"*B|"});
    EXPECT_EQ(convertLines("<p><b></b><i></i>あ</p>"), Lines{"A|"});
    EXPECT_EQ(errorOf("<p><b><i>あ</i></b></p>"), "bタグの中に予想しない要素があります。");
    EXPECT_EQ(errorOf("<p><i><box>あ</box></i></p>"), "iタグの中に予想しない要素があります。");
}

TEST(Paragraphs, CommentsAndInstructionsArePassedOverAndCdataIsText) {
    struct Case {
        std::string body;
        std::string same;  // the paragraph without them
    } cases[] = {
        {"<p>あ<!-- note -->い</p>", "<p>あい</p>"},
        {"<p><?pi x?>あ</p>", "<p>あ</p>"},
        {"<p>あ<![CDATA[い]]>う</p>", "<p>あいう</p>"},
        {"<p><!-- opens the paragraph -->　あ</p>", "<p>　あ</p>"},
        {"<p><!-- c --><mblock><munit>x</munit></mblock></p>", "<p><mblock><munit>x</munit></mblock></p>"},
    };
    // Each case must give the same lines as the bare paragraph; the last two show that a leading
    // comment neither hides the opening full-width blank nor stops a formula from opening the
    // paragraph.
    for (const Case& c : cases) EXPECT_EQ(convertLines(c.body), convertLines(c.same)) << c.body;
}

// The LEFT_OUT messages of a conversion, as "line:content".
std::vector<std::string> leftOut(const NDMtoBrailleConverter& conv) {
    std::vector<std::string> out;
    // Only LEFT_OUT lists are collected; messages of every other type are ignored.
    for (const MessageList& list : conv.getMsgLists())
        if (list.getType() == MessageList::MessageType::LEFT_OUT)
            for (const Message& m : list.getList()) out.push_back(std::to_string(m.getLine()) + ":" + m.getContent());
    return out;
}

TEST(Paragraphs, TextIsConvertedInOrderOrNamedInTheMessages) {
    struct Case {
        std::string body;
        Lines lines;
        std::vector<std::string> messages;
    } cases[] = {
        // Text outside every paragraph has no place in the walk: named where it stands.
        {"<p>あ</p>\nいう\n<p>え</p>", {"A|", "F|"}, {"1:段落の外のテキスト「いう」"}},
        {"かき<p>あ</p>", {"A|"}, {"0:段落の外のテキスト「かき」"}},
        {"<p>あ</p><mblock><munit>x</munit></mblock>", {"A|"}, {"1:段落の外の要素<mblock>「x」"}},
        {"<p>あ</p>\n　\n<br/><p>い</p>", {"A|", "B|"}, {}},
        // An element the walk does not know, inside a paragraph.
        {"<p>あ<u>した</u>い</p>", {"AB|"}, {"1:段落内の要素<u>「した」"}},
        {"<p>あ<span silent=\"1\">　</span>い</p>", {"AB|"}, {}},
        {"<p><box>あ<u>し</u>い</box></p>", {"AB|"}, {"1:box内の要素<u>「し」"}},
        // A paragraph inside a paragraph stands where it is, on lines of its own.
        {"<p>あ<p>い</p>う</p><p>え</p>", {"A|", "B|", "C|", "F|"}, {}},
        {"<p>あ<p>い</p></p>", {"A|", "B|"}, {}},
    };
    for (const Case& c : cases) {
        enginetest::TempDir dir;
        const auto conv = convertDocument(dir, ndm(c.body));
        EXPECT_EQ(enginetest::brailleLines(*conv), c.lines) << c.body;
        EXPECT_EQ(leftOut(*conv), c.messages) << c.body;
    }
}

TEST(Paragraphs, ParagraphStartingWithAnElementWithoutContentHasNoIndent) {
    // With a br first, the full-width blank that follows adds no indent.
    EXPECT_EQ(convertLines("<p><br/>　あ</p>"), Lines{"A|"});
}

TEST(Paragraphs, NodeToStringRendersMarkupWithoutAttributes) {
    auto doc = platform::parseXmlMemory("<p style=\"x\">a<b k=\"v\">c</b><br/></p>");
    // Tag names and text are kept, attributes are dropped, and an empty element is written as an
    // opening and closing pair.
    EXPECT_EQ(NDMtoBrailleConverter::nodeToString(xmlDocGetRootElement(doc.get())), "<p>a<b>c</b><br></br></p>");
}

TEST(Paragraphs, HeadingKeepsLeadingBlanksAsText) {
    // A leading full-width blank in a heading does not deepen the indent: still 8 blanks.
    EXPECT_EQ(convertLines("<p style=\"大見出し\">　あ</p>"), Lines{blanks(8) + "A|"});
}

// One-unit formula pieces that the formula tests combine.
const std::string X = "<munit>x</munit>";
const std::string EQ = "<munit>=</munit>";
const std::string ONE = "<munit>1</munit>";

TEST(Formulas, FormulaOpensItsParagraphWithBlanksAndMathMark) {
    const auto lines = convertLines("<p><mblock>" + X + "</mblock></p>");
    ASSERT_EQ(lines.size(), 1u);
    // A formula at the start of a paragraph opens the line with two blanks and the math mark ";".
    EXPECT_EQ(lines[0].substr(0, 3), "  ;");
}

TEST(Formulas, PiecesSplitByBrMergeIntoOneFormula) {
    // A br between two mblocks joins them into one formula, but text between them keeps them
    // apart.
    const auto merged = convertLines("<p><mblock>" + X + "</mblock><br/><mblock>" + X + "</mblock></p>");
    const auto single = convertLines("<p><mblock>" + X + X + "</mblock></p>");
    EXPECT_EQ(merged, single);
    const auto apart = convertLines("<p><mblock>" + X + "</mblock>あ<mblock>" + X + "</mblock></p>");
    EXPECT_NE(apart, single);
}

TEST(Formulas, BoxWrappingAFormulaMergesAndTheWalkGoesOn) {
    // A box that holds only an mblock merges into the formula before it, and the text after the
    // box is still converted.
    const auto merged = convertLines("<p><mblock>" + X + "</mblock><box><mblock>" + X + "</mblock></box>あ</p>");
    const auto single = convertLines("<p><mblock>" + X + X + "</mblock>あ</p>");
    EXPECT_EQ(merged, single);
}

TEST(EquationNumbers, AfterFillsTheLineWithLeaders) {
    enginetest::TempDir dir;
    auto conv = convertDocument(dir, ndm("<p><mblock>" + X + EQ + ONE + "</mblock><box style=\"eqno\">(1)</box></p>"));
    const auto lines = enginetest::brailleLines(*conv);
    ASSERT_EQ(lines.size(), 1u);
    const std::string& l = lines[0];
    // The number (8#A0) ends in the last column, after a blank, leader cells and a blank.
    ASSERT_EQ(l.size(), 33u);
    EXPECT_EQ(l.substr(28), "8#A0|");
    EXPECT_EQ(l[27], ' ');
    const std::size_t leaders = l.find_last_not_of('1', 26);
    EXPECT_LE(leaders, 23u);
    EXPECT_EQ(l[leaders], ' ');
}

TEST(EquationNumbers, AfterMovesToANewLineWhenTheFormulaIsLong) {
    std::string formula;
    for (int i = 0; i < 22; ++i) formula += X;
    // 22 units leave no room for the number, so it moves to a second line, indented 16 blanks and
    // still ending in the last column.
    const auto lines = convertLines("<p><mblock>" + formula + "</mblock><box style=\"eqno\">(1)</box></p>");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(0, 16), blanks(16));
    EXPECT_EQ(lines[1].substr(lines[1].size() - 5), "8#A0|");
    EXPECT_EQ(lines[1].size(), 33u);
}

TEST(EquationNumbers, UpperStandsAboveTheFormulaLine) {
    const auto lines = convertLines("<p>あ</p><p><mblock>" + X + "</mblock><box style=\"eqno\">(1)</box></p>",
                                    [](NDMtoBrailleConverter& c) { c.setEquationNumPosition(NDMtoBrailleConverter::EqNumPosition::UPPER); });
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "A|");
    // In UPPER placement the number gets its own line above the formula, opened with the same two
    // blanks and math mark.
    EXPECT_EQ(lines[1], "  ;8#A0|");
    EXPECT_EQ(lines[2].substr(0, 3), "  ;");
}

TEST(EquationNumbers, EachFormulaOfTheNumberIsConvertedOnce) {
    // A letter and two formulas: each formula gets its marks once, and nothing before it is redone.
    const std::string sq = "<munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit>";
    const auto number = convertLines(
        "<p><mblock>" + X + "</mblock><box style=\"eqno\">A<mblock>" + sq + "</mblock><mblock>" + ONE +
            "</mblock></box></p>",
        [](NDMtoBrailleConverter& c) { c.setEquationNumPosition(NDMtoBrailleConverter::EqNumPosition::UPPER); });
    // One line for the number and one for the formula.
    ASSERT_EQ(number.size(), 2u);
    // Converted again with the whole list, the capital mark and the superscript would repeat and
    // the last digit would lose its number mark (",,,AX^#B^#BB").
    EXPECT_EQ(number[0], "  ;,AX^#B#A|");
}

TEST(EquationNumbers, WithoutFormulaLineStopsInBothPlacements) {
    for (auto pos : {NDMtoBrailleConverter::EqNumPosition::AFTER, NDMtoBrailleConverter::EqNumPosition::UPPER}) {
        // An equation number with no formula before it fails in both placements, and a b element
        // inside the number fails as well.
        EXPECT_EQ(errorOf("<p>あ<box style=\"eqno\">(1)</box></p>",
                          [pos](NDMtoBrailleConverter& c) { c.setEquationNumPosition(pos); }),
                  "数式番号の前に数式がみつかりません。");
    }
    EXPECT_EQ(errorOf("<p><mblock>" + X + "</mblock><box style=\"eqno\"><b>1</b></box></p>"),
              "数式番号にテキストかchar要素、mblock要素以外の記述があります。");
}

TEST(EquationNumbers, FormulaThatCannotBeConvertedIsADummyAndAMessage) {
    // As in a formula of the text: a block without rows, and a character the tables lack, leave a
    // dummy cell and an UNDIF_MATH message (plus UNDIF_LETTER for the character).
    using T = MessageList::MessageType;
    struct Case {
        std::string formula;
        std::vector<T> types;
    };
    const Case cases[] = {
        {"<marray type=\"parenthesis\"></marray>", {T::UNDIF_MATH}},
        {X + "<munit>\u2603</munit>", {T::UNDIF_LETTER, T::UNDIF_MATH}},
    };
    for (const Case& c : cases) {
        enginetest::TempDir dir;
        auto conv = convertDocument(dir, ndm("<p><mblock>" + X + "</mblock><box style=\"eqno\">(<mblock>" + c.formula +
                                             "</mblock>)</box></p>"));
        std::vector<T> types;
        // Types come in order of first filing, so UNDIF_LETTER comes before UNDIF_MATH for the
        // character the tables lack.
        for (const MessageList& l : conv->getMsgLists()) types.push_back(l.getType());
        EXPECT_EQ(types, c.types) << c.formula;
    }
}

TEST(EquationNumbers, InTextNumberIsFollowedByABlank) {
    const auto lines = convertLines("<p>あ<box style=\"文中数式番号\">(1)</box>い</p>");
    ASSERT_EQ(lines.size(), 1u);
    // An in-text number stays in the line and is followed by a blank before the next text.
    EXPECT_EQ(lines[0].substr(0, 6), "A8#A0 ");
}

}  // namespace

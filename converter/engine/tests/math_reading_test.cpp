// Formula reading: "mblock" markup read into cells, converted, reported and laid out on braille lines.
// Lines are written as the NABCC of their cells, "|" for a br and "^" for a separator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_exceptions.h"
#include "engine_test_support.h"
#include "math_test_support.h"

using namespace mathtest;
using enginetest::Options;

namespace {

using MT = MessageList::MessageType;

// One reported message, flattened to its list's type, its line and its text; the defaulted == lets
// whole vectors of Msg be compared element by element, in order.
struct Msg {
    MT type;
    int line;
    std::string content;
    bool operator==(const Msg&) const = default;
};

// gtest uses this to print a Msg when an expectation fails; the type is printed as its integer
// value.
std::ostream& operator<<(std::ostream& os, const Msg& m) {
    return os << "{" << static_cast<int>(m.type) << ", " << m.line << ", \"" << m.content << "\"}";
}

// The outcome of one document run: the braille lines in the "|"/"^" form and every message of
// every list.
struct Result {
    std::vector<std::string> lines;
    std::vector<Msg> messages;
};

// Wraps the body with ndm, converts it in a fresh temporary directory and collects the lines, then
// flattens the messages list by list, copying each list's type onto each of its messages. The
// order is the order of the lists and then of their messages, and the comparisons depend on it.
Result convertBody(const std::string& body, const Options& options) {
    // Locals are destroyed in reverse order, so conv goes before dir.
    enginetest::TempDir dir;
    auto conv = enginetest::convertDocument(dir, enginetest::ndm(body), options);
    Result r{enginetest::brailleLines(*conv), {}};
    for (const MessageList& list : conv->getMsgLists())
        for (const Message& m : list.getList()) r.messages.push_back({list.getType(), m.getLine(), m.getContent()});
    return r;
}

// Sets math converter type 2, which the cases call high-school notation; both flags are false.
const Options HS = [](NDMtoBrailleConverter& c) { c.setMathConverterType(2, false, false); };
// Sets math converter type 1, which the cases call university notation.
const Options U = [](NDMtoBrailleConverter& c) { c.setMathConverterType(1, false, false); };
// Sets both the line width and the notation, so a case can force line breaks with short formulas;
// the cases use a width of 16 with type 2.
Options withWidth(int width, int notation) {
    return [=](NDMtoBrailleConverter& c) {
        c.setLineCharNum(width);
        c.setMathConverterType(notation, false, false);
    };
}

// Wraps content in one paragraph; the layout cases put text such as "い" around the formula to test
// the blanks next to it.
std::string p(const std::string& content) { return "<p>" + content + "</p>"; }
std::string mblock(const std::string& items) { return "<mblock>" + items + "</mblock>"; }

// One table-driven case; messages defaults to empty, so a case that lists none expects no message
// at all.
struct DocCase {
    const char* what;
    std::string body;
    Options options;
    std::vector<std::string> lines;
    std::vector<Msg> messages = {};
};

}  // namespace

// The tables are loaded once, before the first test of the suite; loadTables itself loads only on
// its first call.
class FormulaLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loadTables(); }
};

// Each case converts a whole document and checks every braille line and that no unexpected message
// appears.
TEST_F(FormulaLayoutTest, FormulasInParagraphs) {
    const std::vector<DocCase> cases = {
        {"at the start of a paragraph: two blanks and the math mark; two blanks after a relation",
         p(mblock(us("a=b"))), HS, {"  ;A33B  |"}},
        {"after text: one blank before, one after", p("い" + mblock(us("x+1")) + "い"), HS, {"B ;X5#A B|"}},
        {"after a blank of the text: no second blank", p("い " + mblock(us("x+1")) + " い"), HS, {"B ;X5#A B|"}},
        {"in brackets: no blank after the opening one nor before the closing one", p("（" + mblock(u("x")) + "）"), HS,
         {"7;X7|"}},
        {"beginning with a number: no math mark in high-school notation", p("い " + mblock(us("12"))), HS,
         {"B #AB |"}},
        {"beginning with a number: math mark in university notation", p("い " + mblock(us("12"))), U, {"B ;#AB |"}},
        {"beginning with cdots: no math mark", p("い " + mblock(u("cdots"))), U, {"B 111 |"}},
        {"ending with a blank: no blank after", p(mblock(u("lim", under(u("x") + u("rightarrow") + u("0")))) + "い"),
         HS, {"  ;LIM;X #J B|"}},
        {"too long for the line: break before the second equals sign", p(mblock(us("a+b+c=d+e+f=g+h"))),
         withWidth(16, 2), {"  ;A5B5C33D5E5F,|", "33G5H  |"}},
        {"too long without equals signs: the next operator goes on after a connect mark",
         p("いいい " + mblock(us("a+b+c+d+e+f+g+h+i"))), withWidth(16, 2), {"BBB ;A5B5C5D5E,|", "5F5G5H5I |"}},
        {"not first in its paragraph: the line may break after the comma's blanks",
         p("いいい " + mblock(us("a=123,b=456"))), withWidth(16, 2), {"BBB ;A33#ABC  ", ";B33#DEF  |"}},
        {"system of equations: a separator line per row",
         p(mblock("<marray type=\"curly\" rightpar=\"empty\"><melem>" + us("x=1") + "</melem><melem>" + us("y=2") +
                  "</melem><melem>" + us("z=3") + "</melem></marray>")),
         HS, {"  ;X33#A|", "^  ;Y33#B|", "^  ;Z33#C  |"}},
        {"matrix: a block over two lines",
         p("い " + mblock(us("A=") + "<marray type=\"parenthesis\"><melem>" + us("1") + u("Tab") + us("2") +
                          "</melem><melem>" + us("3") + u("Tab") + us("4") + "</melem></marray>")),
         HS, {"B ;,A33S#A #B:|", "       <#C #D>  |"}},
        {"two equations longer than 32 cells begin a new line at the comma (university)",
         p(mblock(us("a=1234567890123,b=1234567890123"))), U,
         {"  ;A33#ABCDEFGHIJABC1 |", "^  ;B33#ABCDEFGHIJABC  |"}},
        {"two short equations stay on one line (high school)", p(mblock(us("a=1,b=2"))), HS, {"  ;A33#A  ;B33#B  |"}},
    };
    // SCOPED_TRACE labels any failure with the case's text, and EXPECT rather than ASSERT lets the
    // remaining cases run after a failure.
    for (const DocCase& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = convertBody(c.body, c.options);
        EXPECT_EQ(r.lines, c.lines);
        EXPECT_EQ(r.messages, c.messages);
    }
}

// Each unconvertible part leaves a dummy or nothing in the lines and is reported. For example, two
// missing keys in one rsup give four messages: two UNDIF_LETTER, one per key, then two UNDIF_MATH
// with the same text form.
TEST_F(FormulaLayoutTest, WhatCannotBeConvertedIsReported) {
    // The first row has one entry and the second has two, since a Tab separates entries; the "more
    // entries than the first" case is built on this.
    const std::string rows2 = "<melem>" + us("1") + "</melem><melem>" + us("3") + u("Tab") + us("4") + "</melem>";
    const std::vector<DocCase> cases = {
        {"a key missing from the table", p(mblock(u("x") + u("nosuchkey"))), HS, {"  ;X |"},
         {{MT::UNDIF_LETTER, 1, "nosuchkey<math>"}, {MT::UNDIF_MATH, 1, ""}}},
        {"a script the notation cannot write", p(mblock(u("x", lsub(u("i"))))), HS, {"  ; |"},
         {{MT::UNDIF_MATH, 1, "ｘ(math) lsub=[ｉ(math)]"}}},
        {"two missing keys in one script: both reports carry the same text form of the cell",
         p(mblock(u("x", rsup(u("nokey1") + u("nokey2"))))), HS, {"  ;X^8  0 |"},
         {{MT::UNDIF_LETTER, 1, "nokey1<math>"}, {MT::UNDIF_LETTER, 1, "nokey2<math>"},
          {MT::UNDIF_MATH, 1, "ｘ(math) rsup=[DUMMY(math)DUMMY(math)]"},
          {MT::UNDIF_MATH, 1, "ｘ(math) rsup=[DUMMY(math)DUMMY(math)]"}}},
        {"a unit without text is a missing key", p(mblock(u("x") + "<munit/>")), HS, {"  ;X |"},
         {{MT::UNDIF_LETTER, 1, "<math>"}, {MT::UNDIF_MATH, 1, ""}}},
        {"an empty unit after a kana joins nothing", p(mblock(u("か") + "<munit></munit>")), HS, {"  7*7 |"},
         {{MT::UNDIF_LETTER, 1, "<math>"}, {MT::UNDIF_MATH, 1, ""}}},
        {"a row with more entries than the first: what was read stays, a dummy follows",
         p(mblock(u("x") + "<marray type=\"parenthesis\">" + rows2 + "</marray>" + u("y"))), HS, {"  ;X |"},
         {{MT::UNDIF_MATH, 1, ""}}},
        {"a block without rows", p(mblock(u("x") + "<marray type=\"parenthesis\"></marray>")), HS, {"  ;X |"},
         {{MT::UNDIF_MATH, 1, ""}}},
        {"messages carry the line number", p("い") + p(mblock(u("x", under(u("i"))))), HS, {"B|", "  ; |"},
         {{MT::UNDIF_MATH, 2, "ｘ(math) under=[ｉ(math)]"}}},
    };
    for (const DocCase& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = convertBody(c.body, c.options);
        EXPECT_EQ(r.lines, c.lines);
        EXPECT_EQ(r.messages, c.messages);
    }
    // The expected rsup text forms above contain "DUMMY(math)", so they depend on this print text.
    EXPECT_EQ(MathBrailleChars::DUMMY->getSumiji(), "DUMMY");
}

// Each malformed formula must throw ApplicationException with exactly the given message; if
// nothing is thrown, ADD_FAILURE fails the case.
TEST_F(FormulaLayoutTest, MarkupErrorsStopTheRun) {
    // items goes inside the mblock; message is the exact what() text.
    struct ErrorCase {
        std::string items;
        std::string message;
    };
    const std::vector<ErrorCase> cases = {
        {u("x") + "y", "marray,munit,box要素以外の数式要素があります。タグ名 : #text"},
        {u("x") + "<mi>y</mi>", "marray,munit,box要素以外の数式要素があります。タグ名 : mi"},
        {"<munit>x" + rsup(u("2")) + "y</munit>", "munit内にタグ要素以外(テキストなど)があります。値 : y"},
        {"<munit>x<b/></munit>", "munitにmlink以外の要素があります。タグ名 : b"},
        {u("x", link("over", u("2"))), "予想しないmlinkタイプがあります : over"},
        {"<marray type=\"parenthesis\"><melem>" + u("x") + "</melem>y</marray>",
         "marray,munit,box要素以外の数式要素があります。タグ名 : #text"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.items);
        try {
            // Any other exception type is not caught here and fails the test.
            convertBody(p(mblock(c.items)), HS);
            ADD_FAILURE() << "no error";
        } catch (const ApplicationException& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// The same formula is converted from its compact form and from an indented form, and the two
// results must be identical.
TEST_F(FormulaLayoutTest, PrettyPrintedFormulaReadsAsWrittenOnOneLine) {
    // White space, comments and processing instructions between formula elements are no material.
    const std::string compact = u("x", rsup(u("2"))) + u("=") +
                                "<marray type=\"parenthesis\"><melem>" + u("1") + u("Tab") + u("2") +
                                "</melem></marray>" + "<marray type=\"curly\" rightpar=\"empty\"><melem>" + u("a") +
                                "</melem><melem>" + u("b") + "</melem></marray>";
    // The indented form adds newlines, tabs, a comment, a processing instruction and a closing
    // CRLF between the elements, but no other material.
    const std::string pretty = "\n  <munit>x<mlink type=\"rsup\">\n      " + u("2") +
                               "\n    </mlink>\n  </munit>\n  <!-- relation -->\n  " + u("=") +
                               "\n  <?pi x?>\n  <marray type=\"parenthesis\">\n    <melem>\n      " + u("1") +
                               "\n      " + u("Tab") + "\n\t" + u("2") + "\n    </melem>\n  </marray>\n" +
                               "  <marray type=\"curly\" rightpar=\"empty\">\n    <melem>" + u("a") +
                               "</melem>\n    <melem>" + u("b") + "</melem>\n  </marray>\r\n";
    // The check is repeated in both notations; "しき" puts text before the formula, so in every run
    // the formula follows text.
    for (const Options& notation : {HS, U}) {
        const Result expected = convertBody(p("しき" + mblock(compact)), notation);
        const Result actual = convertBody(p("しき" + mblock(pretty)), notation);
        EXPECT_EQ(actual.lines, expected.lines);
        EXPECT_EQ(actual.messages, expected.messages);
    }
}

// ---- reading the markup into cells ----

class FormulaReadingTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so conv starts in a fresh state every time.
    static void SetUpTestSuite() { loadTables(); }
    FormulaConverter conv;
};

// sumijiOf joins the print texts of the top-level cells with "|" and shows a block as "<block>";
// an expected empty string means read gave an empty list.
TEST_F(FormulaReadingTest, UnitsBoxesAndBlocks) {
    struct ReadCase {
        const char* what;
        std::string markup;
        std::string sumiji;
    };
    const std::vector<ReadCase> cases = {
        {"a kana and a small kana are one key", u("き") + u("ゃ"), "きゃ"},
        {"a unit without text takes no small kana on", "<munit/>" + u("ゃ"), "DUMMY|ゃ"},
        {"a unit box", "<box style=\"単位\">" + u("m") + "</box>", "\xEE\x80\x82\xEE\x80\x97|ｍ|\xEE\x80\x97\xEE\x80\x91"},
        {"an empty box gives nothing, also as a unit box", "<box style=\"単位\"></box><box/>" + u("x"), "ｘ"},
        {"a plain box is its items", "<box>" + us("ab") + "</box>", "ａ|ｂ"},
        {"a blank after a kana stays", u("か") + u("　") + u("x"), "か|　|ｘ"},
        {"a blank elsewhere is dropped", u("x") + u(" ") + u("y"), "ｘ|ｙ"},
        {"a Tab outside a block is a blank", u("x") + u("Tab") + u("y"), "ｘ|　|ｙ"},
        {"an empty marray gives nothing", "<marray type=\"empty\"><melem>" + u("x") + "</melem></marray>", ""},
        {"a brace-only system", "<marray type=\"curly\" rightpar=\"empty\"><melem>" + u("x") + "</melem><melem>" +
                                    u("y") + "</melem></marray>",
         "ｘ|EQSEP|\xEE\x80\x9B|ｙ"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sumijiOf(conv.read(c.markup)), c.sumiji);
    }
}

TEST_F(FormulaReadingTest, AttributesAndScripts) {
    // Gives the type of the first cell read; at(0) throws std::out_of_range if nothing was read.
    auto typeOf = [&](const std::string& markup) {
        return asBrailleChar(conv.read(markup).at(0))->getType();
    };
    EXPECT_EQ(typeOf("<munit style=\"frak\" bold=\"1\">A</munit>"), BrailleChar::Type::FRAKTUR);
    EXPECT_EQ(typeOf("<munit style=\"cal\">A</munit>"), BrailleChar::Type::CALLIGRAPHY);
    EXPECT_EQ(typeOf("<munit bold=\"1\">A</munit>"), BrailleChar::Type::BOLD);
    // With bold="yes" the cell keeps the type of a capital A, so the case shows that only the
    // value "1" sets bold.
    EXPECT_EQ(typeOf("<munit bold=\"yes\">A</munit>"), BrailleChar::Type::CAPITAL_ALPHABET);
    // The scripts of the small kana's unit apply to the joined cell.
    auto joined = asMathBrailleChar(conv.read(u("き") + u("ゃ", rsup(u("2")))).at(0));
    // Only one cell results, and it carries the one rsup of the small kana's unit.
    EXPECT_EQ(joined->getRSupSize(), 1);
    // Several mlinks of one type append to one list, in document order.
    auto x = asMathBrailleChar(conv.read(u("x", rsup(u("2")) + rsub(u("i")) + rsup(u("3")))).at(0));
    // Both rsup links land in one list, in document order, while the rsub between them goes to its
    // own list.
    EXPECT_EQ(MathBrailleChar::toString(x->getRsup()), "[２(math)３(math)]");
    EXPECT_EQ(x->getRSubSize(), 1);
}

TEST_F(FormulaReadingTest, BlockShapeAndKind) {
    // The first row has three entries, split by two Tabs, and the second has one.
    const std::string rows = "<melem>" + us("1") + u("Tab") + us("2") + u("Tab") + us("3") + "</melem><melem>" + us("4") +
                             "</melem>";
    BrailleObjectList list = conv.read("<marray type=\"curly\">" + rows + "</marray>");
    ASSERT_EQ(list.size(), 1u);
    auto block = asBrailleArray(list[0]);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->getRowSize(), 2);
    // The column count is that of the widest row, 3, not that of the last row.
    EXPECT_EQ(block->getColumnSize(), 3);
    EXPECT_EQ(block->getParType(), BrailleArray::ParType::VERT);
    // The short row is padded with empty entries, giving "D//". The entries are printed as read
    // and not converted, so 1 appears as A with no number sign.
    EXPECT_EQ(nabccOf(list), "[A/B/C|D//]");
    auto par = asBrailleArray(conv.read("<marray type=\"parenthesis\"><melem>" + u("x") + "</melem></marray>").at(0));
    EXPECT_EQ(par->getParType(), BrailleArray::ParType::PARENTHESIS);
}

// ---- layout state around a formula ----

class FormulaStateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loadTables(); }

    // line() reads the last line of the body, so a line is opened before any test puts cells; type
    // 2 fixes the notation.
    void SetUp() override {
        conv.setMathConverterType(2, false, false);
        conv.appendNewLine();
    }
    void put(const std::string& nabcc, BrailleChar::Mode mode) {
        // Each character becomes one cell in the given mode; the print text and type are the same
        // for every cell, so only the NABCC and the mode vary.
        for (char ch : nabcc) conv.appendChar(BrailleChar(mode, "ｘ", std::string(1, ch), BrailleChar::Type::SMALL_ALPHABET));
    }
    std::string line() {
        std::string s;
        // Only character nodes count; other nodes of the line are skipped.
        for (const TvxNode& n : conv.getTvxBody().back().children)
            if (n.isChar()) s += n.nabcc();
        return s;
    }
    void convertMBlock(const std::string& items, bool first) {
        // The parsed document is kept in conv.doc so that its nodes stay alive while convertMBlock
        // works on them; first says whether the formula starts its paragraph.
        conv.doc = platform::parseXmlMemory(mblock(items));
        conv.convertMBlock(xmlDocGetRootElement(conv.doc.get()), first, 0);
    }

    FormulaConverter conv;
};

TEST_F(FormulaStateTest, FormulaGoingOnAMathRunGetsNoMarkAndNoBlank) {
    // A cell already in MATH mode means the formula continues a math run.
    put("X", BrailleChar::Mode::MATH);
    convertMBlock(us("y"), false);
    // No math mark and no blank appear between X and Y; the blank at the end is what the formula
    // leaves after itself.
    EXPECT_EQ(line(), "XY ");
    EXPECT_TRUE(conv.isMathLastChar);
}

TEST_F(FormulaStateTest, FullLineGetsNoBlankBeforeTheFormula) {
    // 32 text cells fill the line, which is the width the converter uses in this fixture since no
    // other width is set.
    put(std::string(32, 'A'), BrailleChar::Mode::TEXT);
    convertMBlock(us("y"), false);
    // The formula starts a second line, and that line starts with the math mark rather than a
    // blank.
    EXPECT_EQ(conv.getTvxBody().size(), 2u);
    EXPECT_EQ(line(), ";Y ");
}

TEST_F(FormulaStateTest, EmptyFormulaPlacesNothing) {
    put("A", BrailleChar::Mode::TEXT);
    // An empty box reads as no cells, so nothing is placed.
    convertMBlock("<box/>", false);
    EXPECT_EQ(line(), "A");
    // The flag stays false and boList stays empty, so the next text is not treated as continuing a
    // math run.
    EXPECT_FALSE(conv.isMathLastChar);
    EXPECT_TRUE(conv.boList.empty());
}

// The math notations: formula markup read into cell trees and converted in the university and the
// high-school notation, compared with the braille (NABCC) it must give. The results are those of the
// notation alone; the math mark and the blanks around a formula come from the formula reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_exceptions.h"
#include "math_braille_converter.h"
#include "math_test_support.h"
#include "mb_converter_for_hs.h"
#include "mb_converter_for_u.h"

using namespace mathtest;

namespace {

// A labelled expectation: "what" names the case in the failure trace, "markup" is the formula
// markup, and "nabcc" is the exact braille expected.
struct Case {
    const char* what;
    std::string markup;
    std::string nabcc;
};

// U selects converter type 1, and each HS value selects type 2. The HS variants differ only in the
// two flags passed to setMathConverterType, matching the short-power and lowered-digit tests
// below.
enum class Notation { U, HS, HS_SHORT, HS_LOWERED, HS_BOTH };

class NotationTest : public ::testing::Test {
protected:
    // The tables are loaded once for the whole suite; each test gets its own FormulaConverter.
    static void SetUpTestSuite() { loadTables(); }

    // The type and flags stay set on conv until the next call, so later conversions in the same
    // test keep the notation chosen last.
    void use(Notation n) {
        switch (n) {
        case Notation::U: conv.setMathConverterType(1, false, false); break;
        case Notation::HS: conv.setMathConverterType(2, false, false); break;
        case Notation::HS_SHORT: conv.setMathConverterType(2, true, false); break;
        case Notation::HS_LOWERED: conv.setMathConverterType(2, false, true); break;
        case Notation::HS_BOTH: conv.setMathConverterType(2, true, true); break;
        }
    }

    // Sets the notation, then converts every case, even after a failure, because EXPECT_EQ does
    // not stop the loop. SCOPED_TRACE puts the case label on each failure.
    void check(Notation n, const std::vector<Case>& cases) {
        use(n);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(nabccOf(conv.convertFormula(c.markup)), c.nabcc);
        }
    }

    FormulaConverter conv;
};

const std::string E020 = "\xEE\x80\xA0";

}  // namespace

// ---- shared steps ----

TEST_F(NotationTest, NumbersLettersAndMarks) {
    // "3.14" gives "#C1AD": one number mark leads the number, and the digits after the point carry
    // none of their own.
    check(Notation::U, {
        {"decimal point: no number mark after it", us("3.14"), "#C1AD"},
        {"comma between numbers without digit-group points", us("1,000"), "#A1 ;#JJJ"},
        {"small letter a-j after a number gets the small mark", us("2a"), "#B;A"},
        {"other small letter after a number", us("2x"), "#BX"},
        {"capital after a number: capital mark only", us("2A"), "#B,A"},
        {"degree before a bracket whose cell reads like a digit", u("(") + u("x", rsup(u("circ"))) + u(")"), "8X;D'0"},
        {"degree before a number: the number mark separates them", u("x", rsup(u("circ"))) + u("5"), "X;D#E"},
        {"kana run in Japanese-word brackets", us("あい"), "7AB7"},
        {"kana run across a blank", u("あ") + u("　") + u("い"), "7A B7"},
        {"number before kana: the bracket separates them", us("2あ"), "#B7A7"},
        {"bold capital", "<munit bold=\"1\">A</munit>", "_,A"},
        {"Fraktur capital", "<munit style=\"frak\">A</munit>", "_A"},
        {"Fraktur small", "<munit style=\"frak\">a</munit>", "\"A"},
        {"calligraphic small", "<munit style=\"cal\">x</munit>", ".;X"},
        {"bold with another value is plain", "<munit bold=\"2\">x</munit>", "X"},
        {"function name with its blank", u("sin") + u("x"), "SIN X"},
        {"function name's blank follows its exponent", u("sin", rsup(u("2"))) + u("x"), "SIN^#B X"},
        {"function name's blank follows its base", u("log", rsub(u("2"))) + u("x"), "LOG;#B X"},
    });
}

// The third argument of convertFormula turns digit-group points on. A comma followed by three
// digits becomes a group point under one number mark. With only two digits, "1,00" keeps the comma
// and starts a new number.
TEST_F(NotationTest, DigitGroupPoints) {
    use(Notation::U);
    EXPECT_EQ(nabccOf(conv.convertFormula(us("1,000"), false, true)), "#A'JJJ");
    EXPECT_EQ(nabccOf(conv.convertFormula(us("1,00"), false, true)), "#A1 ;#JJ");
}

// Both digits carry a dot under them, but only the first dotted digit is preceded by the
// repeating-decimal mark. After a letter, the same dot markup is written as an accent following
// its base instead.
TEST_F(NotationTest, RepeatingDecimalMarksOnlyTheFirstDottedDigit) {
    const std::string dotted = u("0") + u(".") + u("dot", under(u("1"))) + u("dot", under(u("4")));
    use(Notation::U);
    BrailleObjectList list = conv.convertFormula(dotted);
    EXPECT_EQ(nabccOf(list), "#J11AD");
    // The second "1" is the repeating-decimal mark (U+E011), the first the decimal point.
    EXPECT_EQ(sumijiOf(list), "\xEE\x80\x83|０|．|\xEE\x80\x91|１|４");
    // After a letter the dot is an accent written after its base.
    EXPECT_EQ(nabccOf(conv.convertFormula(u("x") + u("dot", under(u("1"))))), "X#A@1");
}

// needsPar is false for a lone cell, a plain number, an empty list, null, or one bracket group
// around such content. It is true for a script, a sum, or brackets around a sum; "(12)" and
// "((x))" give false, "(x+1)" gives true.
TEST_F(NotationTest, BracketTests) {
    use(Notation::U);
    MathBrailleConverter& m = *conv.getMathConverter();
    struct ParCase {
        std::string markup;
        bool needsPar;
    };
    const std::vector<ParCase> cases = {
        {u("x"), false},          {u("x", rsub(u("i"))), true}, {us("12"), false},
        {us("x+1"), true},        {us("(12)"), false},          {us("(x+1)"), true},
        {us("((x))"), false},     {"", false},
    };
    for (const ParCase& c : cases) {
        SCOPED_TRACE(c.markup);
        BrailleObjectList list = conv.read(c.markup);
        EXPECT_EQ(m.needsPar(&list), c.needsPar);
    }
    EXPECT_FALSE(m.needsPar(nullptr));

    struct GroupCase {
        std::string text;
        bool single;
    };
    // isSinglePar is true only when a single outer pair encloses the whole list: "((a)(b))"
    // qualifies, while "(a)(b)" has two groups. Unbalanced input gives false.
    for (const GroupCase& g : std::vector<GroupCase>{
             {"(a)", true}, {"((a))", true}, {"((a)(b))", true}, {"(a)(b)", false}, {"(a", false}, {"a)", false}}) {
        SCOPED_TRACE(g.text);
        EXPECT_EQ(MathBrailleConverter::isSinglePar(conv.read(us(g.text)), *MathBrailleChars::LEFT_PAR,
                                                    *MathBrailleChars::RIGHT_PAR),
                  g.single);
    }
}

// Each markup lacks a script list its notation reads: a fraction with only one part, a root with
// only an index, a bar with no under list. Both notations must throw ApplicationException with
// this exact message, and ADD_FAILURE catches a conversion that returns normally.
TEST_F(NotationTest, MissingScriptListStopsTheRun) {
    for (Notation n : {Notation::U, Notation::HS}) {
        use(n);
        for (const std::string& markup :
             {u("frac", upper(u("a"))), u("frac", under(u("a"))), u("sqrt", lsup(u("3"))), u("bar", rsup(u("2")))}) {
            SCOPED_TRACE(markup);
            try {
                conv.convertFormula(markup);
                ADD_FAILURE() << "no error";
            } catch (const ApplicationException& e) {
                EXPECT_STREQ(e.what(), "数式変換対象がnullです。");
            }
        }
    }
}

// Matrix entries are separated by the Tab unit, and each entry is converted on its own. So "1"
// gets its own number mark and "A" its own capital mark, with no mark carried over from the entry
// before.
TEST_F(NotationTest, BlockEntriesAreConvertedOnTheirOwn) {
    use(Notation::U);
    const std::string matrix =
        "<marray type=\"parenthesis\"><melem>" + us("1") + u("Tab") + us("x") + "</melem><melem>" +
        u("x", rsup(u("2"))) + u("Tab") + us("A") + "</melem></marray>";
    EXPECT_EQ(nabccOf(conv.convertFormula(matrix)), "[#A/X|X^#B/,A]");
}

// ---- university notation ----

TEST_F(NotationTest, UniversityScripts) {
    // Expected results for the university notation, one case per script form.
    check(Notation::U, {
        {"star superscript", u("x", rsup(u("*"))), "X^<"},
        {"power and star", u("x", rsup(u("2") + u("*"))), "X^#B^<"},
        {"double prime", u("x", rsup(u("doubleprime"))), "X''"},
        {"triple prime", u("f", rsup(u("tripleprime"))), "F'''"},
        {"degree", u("x", rsup(u("circ"))), "X;D"},
        {"power", u("x", rsup(u("2"))), "X^#B"},
        {"power of a sum in parentheses", u("e", rsup(us("x+1"))), "E^8X5#A0"},
        {"nested power in parentheses", u("e", rsup(u("x", rsup(u("2"))))), "E^8X^#B0"},
        {"subscript and superscript", u("x", rsub(u("i")) + rsup(u("2"))), "X;I^#B"},
        {"left scripts first", u("x", lsub(u("1")) + rsup(u("2"))), "X\";#A^#B"},
        {"fraction", u("frac", upper(u("a")) + under(us("b+1"))), "(A/B5#A)"},
        {"fraction as a power needs no parentheses", u("x", rsup(u("frac", upper(u("1")) + under(u("2"))))),
         "X^(#A/#B)"},
        {"root", u("sqrt", under(u("x"))), "]X"},
        {"root of a sum", u("sqrt", under(us("x+1"))), "]8X5#A0"},
        {"root with an index", u("sqrt", lsup(u("3")) + under(us("x+1"))), "#C]X5#A"},
        {"combination", u("C", lsub(u("n")) + rsub(u("r"))), ",C8N1 R0"},
        {"combination with one argument", u("C", rsub(u("r"))), ",C;R"},
        {"permutation", u("P", lsub(u("n")) + rsub(u("r"))), ",P8N1 R0"},
        {"limit as a subscript in parentheses", u("lim", under(u("x") + u("rightarrow") + u("0"))), "LIM;8X33O#J0"},
        {"sum with limits", u("sum", under(us("k=1")) + upper(u("n"))), ".,S;8K33#A0^N"},
        {"integral with limits", u("int", rsub(u("0")) + rsup(u("1"))), "!;#J^#A"},
        {"accent over a letter with a subscript", u("bar", under(u("x")) + rsub(u("1"))), "X@3;#A"},
        {"vector arrow over two letters", u("vec", under(us("AB"))), "8,A,B0@3O"},
    });
}

// A right subscript together with an under list cannot be written. The result is one cell whose
// sumiji starts with "DUMMY" and whose braille is a single blank. The shared DUMMY keeps its
// sumiji, so the result is a separate cell; right superscript with upper gives the same.
TEST_F(NotationTest, UniversityCannotWriteScriptBesideLimit) {
    use(Notation::U);
    BrailleObjectList list = conv.convertFormula(u("x", rsub(u("i")) + under(u("j"))));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(sumijiOf(list), "DUMMYｘ(math) rsub=[ｉ(math)] under=[ｊ(math)]");
    EXPECT_EQ(nabccOf(list), " ");
    // The shared dummy cell is untouched.
    EXPECT_EQ(MathBrailleChars::DUMMY->getSumiji(), "DUMMY");
    EXPECT_EQ(sumijiOf(conv.convertFormula(u("x", rsup(u("i")) + upper(u("j"))))).substr(0, 5), "DUMMY");
}

// With the second argument true (first in its paragraph), the 12-cell formula gets no separator
// while it fits the notation's line of 12. At width 11 an EQSEP follows the blank after the comma.
// With false, EQSEP2 follows it whatever the width. A comma inside brackets never separates.
TEST_F(NotationTest, UniversityCommasBetweenFormulas) {
    use(Notation::U);
    const std::string twoEquations = us("a=1,b=2");  // 12 cells
    EXPECT_EQ(nabccOf(conv.convertFormula(twoEquations, true)), "A33#A1 ;B33#B");
    EXPECT_EQ(sumijiOf(conv.convertFormula(twoEquations, true)).find("EQSEP"), std::string::npos);
    // Not first in its paragraph: a possible break after the blank.
    EXPECT_NE(sumijiOf(conv.convertFormula(twoEquations, false)).find("，|　|EQSEP2|\xEE\x80\x9B|ｂ"),
              std::string::npos);
    // Longer than the notation's line: a separator line.
    conv.getMathConverter()->setLineCharNum(12);
    EXPECT_EQ(sumijiOf(conv.convertFormula(twoEquations, true)).find("EQSEP"), std::string::npos);
    conv.getMathConverter()->setLineCharNum(11);
    EXPECT_NE(sumijiOf(conv.convertFormula(twoEquations, true)).find("，|　|EQSEP|\xEE\x80\x9B|ｂ"),
              std::string::npos);
    // A comma inside brackets is no separator.
    BrailleObjectList f = conv.convertFormula(us("f(a,b)"));
    EXPECT_EQ(nabccOf(f), "F8A1 B0");
    EXPECT_EQ(sumijiOf(f).find("EQSEP"), std::string::npos);
}

// ---- high-school notation ----

TEST_F(NotationTest, HighSchoolShortPowers) {
    // Only the powers 2, 3 and -1 take a short form. The fourth power is written out, and a power
    // on a cell that also has a subscript stays long. A function name's blank comes after the
    // short power.
    check(Notation::HS_SHORT, {
        {"square", u("x", rsup(u("2"))), "X<"},
        {"cube", u("x", rsup(u("3"))), "X%"},
        {"power -1", u("x", rsup(us("-1"))), "X:"},
        {"fourth power is written out", u("x", rsup(u("4"))), "X^#D"},
        {"not with a subscript", u("x", rsub(u("1")) + rsup(us("-1"))), "X;#A^89#A0"},
        {"function name's blank follows its short power", u("sin", rsup(u("2"))) + u("x"), "SIN< X"},
    });
    // Without the flag, the same square is written as a full power.
    check(Notation::HS, {{"square without the option", u("x", rsup(u("2"))), "X^#B"}});
}

// Only a single-digit subscript is lowered; "12" stays an ordinary subscript under a number mark,
// and a letter subscript is unaffected.
TEST_F(NotationTest, HighSchoolLoweredDigits) {
    check(Notation::HS_LOWERED, {
        {"lowered one", u("x", rsub(u("1"))), "X,1"},
        {"two digits are a subscript", u("x", rsub(us("12"))), "X;#AB"},
        {"lowered digit and a power", u("x", rsub(u("1")) + rsup(u("2"))), "X,1^#B"},
        {"a letter subscript", u("x", rsub(u("n"))), "X;N"},
        {"function name's blank follows its lowered digit", u("log", rsub(u("2"))) + u("x"), "LOG,2 X"},
    });
    use(Notation::HS_LOWERED);
    // The full-width digit "４" is lowered as well, giving three sumiji entries with no subscript
    // mark.
    EXPECT_EQ(sumijiOf(conv.convertFormula(u("x", rsub(u("４"))))), "ｘ|\xEE\x80\x8C|\xEE\x80\x94");
    // With both flags on, the lowered digit applies, and the square beside it stays written out
    // rather than shortened.
    check(Notation::HS_BOTH, {{"both options: a lowered digit keeps its power written out", u("a", rsub(u("1")) + rsup(u("2"))), "A,1^#B"}});
    check(Notation::HS, {{"without the option", u("x", rsub(u("1"))), "X;#A"}});
}

// High-school limits are not bracketed: the limit text follows a subscript mark and ends with a
// blank. "|" between braces is written differently from "|" as an absolute-value bar.
TEST_F(NotationTest, HighSchoolLimitsAndSymbols) {
    check(Notation::HS, {
        {"limit", u("lim", under(u("x") + u("rightarrow") + u("0"))), "LIM;X #J "},
        {"sum", u("sum", under(us("k=1")) + upper(u("n"))), ".,S;K3#A N "},
        {"sum without upper limit", u("sum", under(u("k"))), ".,S;K "},
        {"integral", u("int", rsub(u("0")) + rsup(u("1"))), "!;#J #A "},
        {"combination", u("C", lsub(u("n")) + rsub(u("r"))), ",C8N R0"},
        {"arc", u("arc", under(us("AB"))), "[8,A,B0"},
        {"fraction", u("frac", upper(u("a")) + under(us("b+1"))), "(A/B5#A)"},
        {"root with an index", u("sqrt", lsup(u("3")) + under(u("x"))), "#C]X"},
        {"left and right subscripts: the right one alone", u("x", lsub(u("i")) + rsub(u("j"))), "X;J"},
        {"bar inside braces", us("{x|x>0}"), ",<X_X55#J>'"},
        {"bar outside braces", us("|x|"), "\\X\\"},
    });
}

// A left subscript alone, or an under list on a letter, cannot be written and yields a
// DUMMY-prefixed cell. An integral with only its lower limit throws instead.
TEST_F(NotationTest, HighSchoolCannotWriteLeftScriptsAlone) {
    use(Notation::HS);
    EXPECT_EQ(sumijiOf(conv.convertFormula(u("x", lsub(u("i"))))), "DUMMYｘ(math) lsub=[ｉ(math)]");
    EXPECT_EQ(sumijiOf(conv.convertFormula(u("x", under(u("i"))))), "DUMMYｘ(math) under=[ｉ(math)]");
    // An integral needs both limits.
    EXPECT_THROW(conv.convertFormula(u("int", rsub(u("0")))), ApplicationException);
}

// Two blanks stand between equations where the university notation keeps a comma. Without a
// relation, as in "1,2,3", the commas vanish, each blank is followed by EQSEP2, and numbers get no
// math mark. At width 10 the two blanks are followed by EQSEP.
TEST_F(NotationTest, HighSchoolCommasBetweenFormulas) {
    use(Notation::HS);
    const std::string twoEquations = us("a=1,b=2");
    EXPECT_EQ(nabccOf(conv.convertFormula(twoEquations, true)), "A33#A  ;B33#B");
    // Without a relation the commas vanish, a break may follow each blank, no math mark before numbers.
    BrailleObjectList numbers = conv.convertFormula(us("1,2,3"), true);
    EXPECT_EQ(nabccOf(numbers), "#A #B #C");
    EXPECT_EQ(sumijiOf(numbers), "\xEE\x80\x83|１|　|EQSEP2|\xEE\x80\x83|２|　|EQSEP2|\xEE\x80\x83|３");
    // A letter after the comma gets the math mark.
    EXPECT_EQ(nabccOf(conv.convertFormula(us("1,x"), true)), "#A ;X");
    conv.getMathConverter()->setLineCharNum(10);
    EXPECT_NE(sumijiOf(conv.convertFormula(twoEquations, true)).find("　|　|EQSEP|"), std::string::npos);
}

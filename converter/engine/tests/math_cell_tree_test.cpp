// Formula trees: script lists of math cells, their text forms, and the widths of blocks.
#include <gtest/gtest.h>

#include <stdexcept>

#include "braille_array.h"
#include "braille_char.h"
#include "math_braille_char.h"

using Type = BrailleChar::Type;
using EM = BrailleArray::ExpressionMode;
using PT = BrailleArray::ParType;

namespace {
// Every helper cell is a small-letter math cell. Its NABCC string fixes its width in the block
// tests below: "IJKLM" counts 5 cells.
BrailleObjectPtr cell(const char* sumiji, const char* nabcc) {
    return MathBrailleChar::createMath(sumiji, nabcc, Type::SMALL_ALPHABET);
}
}  // namespace

TEST(MathCellTree, NewCellHasNoScripts) {
    // A cell built directly has MATH mode, no script lists (each getter gives nullptr), all sizes
    // 0, and is single.
    MathBrailleChar x("ｘ", "X", Type::SMALL_ALPHABET);
    EXPECT_EQ(x.getMode(), BrailleChar::Mode::MATH);
    EXPECT_TRUE(x.isSingle());
    EXPECT_EQ(x.getRsup(), nullptr);
    EXPECT_EQ(x.getUnder(), nullptr);
    EXPECT_EQ(x.getRSupSize() + x.getRSubSize() + x.getLSupSize() + x.getLSubSize() + x.getUnderSize() +
                  x.getUpperSize(),
              0);
    EXPECT_EQ(x.toString(), "ｘ(math)");
}

// getUnderExist creates the list on demand and returns a reference to it. While that list is
// empty, the cell still counts as single and shows "under=[]"; pushing one cell makes the size 1
// and the cell no longer single. So isSingle depends on contents, not on whether a list exists.
TEST(MathCellTree, ExistCreatesAnEmptyListThatShowsInTheTextForm) {
    MathBrailleChar x("ｘ", "X", Type::SMALL_ALPHABET);
    BrailleObjectList& under = x.getUnderExist();
    EXPECT_TRUE(under.empty());
    EXPECT_NE(x.getUnder(), nullptr);
    EXPECT_EQ(x.getUnderSize(), 0);
    EXPECT_TRUE(x.isSingle());
    EXPECT_EQ(x.toString(), "ｘ(math) under=[]");
    under.push_back(cell("ａ", "A"));
    EXPECT_EQ(x.getUnderSize(), 1);
    EXPECT_FALSE(x.isSingle());
}

// toString lists scripts as rsup, rsub, lsub, upper whatever the insertion order; here upper was
// added first yet is printed last. Items show only their own sumiji and mode, so the "２" keeps its
// superscript "ｎ" unshown. The static overload prints a null list as "[]".
TEST(MathCellTree, ToStringListsScriptsInFixedOrder) {
    MathBrailleChar x("ｘ", "X", Type::SMALL_ALPHABET);
    x.addUpper(cell("ｕ", "U"));
    x.addRSub(cell("ｉ", "I"));
    auto two = MathBrailleChar::createMath("２", "2", Type::NUMBER);
    two->addRSup(cell("ｎ", "N"));  // scripts of items are not shown
    x.addRSup(two);
    x.addRSup(BrailleChar::createText("あ", "1", Type::KANA));
    x.addLSub(cell("ｌ", "L"));
    EXPECT_EQ(x.toString(), "ｘ(math) rsup=[２(math)あ(text)] rsub=[ｉ(math)] lsub=[ｌ(math)] upper=[ｕ(math)]");
    EXPECT_EQ(MathBrailleChar::toString(nullptr), "[]");
    EXPECT_EQ(x.getRSupSize(), 2);
    EXPECT_FALSE(x.isSingle());
}

// Three ways to duplicate a cell differ in what they keep. copy() drops both the scripts and the
// before/after spacing, yet still compares equal to the original. The constructor from a cell
// drops the scripts but keeps spacing 1 and 2. cloneMath keeps the scripts in an independent list:
// adding "３" to the clone leaves the original's rsup at 1.
TEST(MathCellTree, CopyAndConstructorFromCell) {
    auto x = MathBrailleChar::createMath("ｘ", "X", Type::SMALL_ALPHABET);
    x->addRSup(cell("２", "2"));
    x->setBeforeSpace(1);
    x->setAfterSpace(2);

    auto copied = MathBrailleChar::copy(*x);
    EXPECT_TRUE(copied->isSingle());
    EXPECT_EQ(copied->getBeforeSpace(), 0);
    EXPECT_EQ(copied->getAfterSpace(), 0);
    EXPECT_TRUE(copied->equals(x));

    MathBrailleChar constructed(*x);  // from a math cell, too: scripts stay behind
    EXPECT_TRUE(constructed.isSingle());
    EXPECT_EQ(constructed.getBeforeSpace(), 1);
    EXPECT_EQ(constructed.getAfterSpace(), 2);

    // From a text cell: the mode becomes MATH.
    MathBrailleChar fromText(*BrailleChar::createText("あ", "1", Type::KANA));
    EXPECT_EQ(fromText.getMode(), BrailleChar::Mode::MATH);
    EXPECT_EQ(fromText.getType(), Type::KANA);

    auto cloned = x->cloneMath();
    EXPECT_EQ(cloned->getRSupSize(), 1);
    cloned->addRSup(cell("３", "3"));
    EXPECT_EQ(x->getRSupSize(), 1);
}

// All widths read 0 until calcLength runs. A column's width is that of its widest entry: column 0
// is max(3, 1) = 3 and column 1 is max(4, 5) = 5, since "IJKLM" counts 5. toString brackets each
// row and separates its entries with a blank.
TEST(BrailleArrayBlock, CalcLengthAddsColumnsAndStyle) {
    BrailleArray block(2, 2, EM::PRINT, PT::PARENTHESIS);
    block.getContent(0, 0) = {cell("a", "A"), cell("b", "B"), cell("c", "C")};
    block.getContent(0, 1) = {cell("d", "D"), cell("e", "E"), cell("f", "F"), cell("g", "G")};
    block.getContent(1, 0) = {cell("h", "H")};
    block.getContent(1, 1) = {cell("i", "IJKLM")};
    EXPECT_EQ(block.length(), 0);
    EXPECT_EQ(block.length(1, 1), 0);
    block.calcLength();
    EXPECT_EQ(block.length(0, 0), 3);
    EXPECT_EQ(block.length(0, 1), 4);
    EXPECT_EQ(block.length(1, 1), 5);
    EXPECT_EQ(block.getColumnLength(0), 3);
    EXPECT_EQ(block.getColumnLength(1), 5);
    EXPECT_EQ(block.length(), 3 + 4 + 2 + 1);
    EXPECT_EQ(block.getRowSize(), 2);
    EXPECT_EQ(block.height(), 2);
    EXPECT_EQ(block.getColumnSize(), 2);
    EXPECT_EQ(block.getParType(), PT::PARENTHESIS);
    EXPECT_EQ(block.toString(), "[abc defg][h i]");

    struct Case {
        int rows, columns;
        EM mode;
        int expected;
    };
    // Blocks with no content still get a width from their shape and mode alone. A 1×3 PRINT block
    // and a 2×2 NOTE block are each 4; a 0×0 block is 1.
    for (const Case& c : {Case{1, 3, EM::PRINT, 4}, Case{2, 2, EM::NOTE, 4}, Case{0, 0, EM::PRINT, 1}}) {
        BrailleArray empty(c.rows, c.columns, c.mode, PT::VERT);
        empty.calcLength();
        EXPECT_EQ(empty.length(), c.expected) << c.rows << "x" << c.columns;
    }
}

// An inner block counts with the width it stored at its own last calcLength. Before that it adds
// 0, so the outer entry is 0 + 1 = 1. Afterwards the inner width is 4 (the "AB" cell's 2 plus 2
// more), and the outer entry is 4 + 1 = 5.
TEST(BrailleArrayBlock, NestedBlockCountsWithItsStoredWidth) {
    auto inner = std::make_shared<BrailleArray>(1, 1, EM::PRINT, PT::VERT);
    inner->getContent(0, 0).push_back(cell("a", "AB"));
    BrailleArray outer(1, 1, EM::PRINT, PT::VERT);
    outer.setContent(0, 0, {inner, cell("x", "X")});
    outer.calcLength();
    EXPECT_EQ(outer.length(0, 0), 1);  // inner not measured yet
    inner->calcLength();              // 2 + 1 + 1
    outer.calcLength();
    EXPECT_EQ(outer.length(0, 0), 5);
    EXPECT_EQ(outer.toString(), "[[a]x]");
}

// Row or column indexes past the block throw std::out_of_range. A 0×0 block throws for
// getColumnSize, since it has no first row to count, but returns 0 for getColumnLength(0).
TEST(BrailleArrayBlock, OutsideTheBlockIsARangeError) {
    BrailleArray block(1, 2, EM::PRINT, PT::VERT);
    EXPECT_THROW(block.getContent(1, 0), std::out_of_range);
    EXPECT_THROW(block.getContent(0, 2), std::out_of_range);
    EXPECT_THROW((void)block.length(0, 5), std::out_of_range);
    EXPECT_THROW((void)block.getColumnLength(2), std::out_of_range);
    BrailleArray noRows(0, 0, EM::PRINT, PT::VERT);
    EXPECT_THROW((void)noRows.getColumnSize(), std::out_of_range);
    EXPECT_EQ(noRows.getColumnLength(0), 0);
}

// Cells: text forms, equality, copies, lengths and the engine's exceptions.
#include <gtest/gtest.h>

#include "braille_array.h"
#include "braille_char.h"
#include "engine_exceptions.h"
#include "math_braille_char.h"

using Mode = BrailleChar::Mode;
using Type = BrailleChar::Type;

// Checks the cell types through their public behaviour. toString shows the print text with the
// mode in lower case, and equals compares only print text and NABCC cells, across text and math
// cells. copy resets the blank counts while clone keeps them, and length counts NABCC cells.
// markText turns each cell into one private-use character, and the as-helpers sort an object by
// its kind. The exception types carry a message and an optional cause. Every test builds its own
// cells with createText, createMath or a constructor, so no character tables are loaded.
TEST(BrailleCell, ToStringShowsPrintTextAndLowerCaseMode) {
    EXPECT_EQ(BrailleChar::createText("あ", "1", Type::KANA)->toString(), "あ(text)");
    EXPECT_EQ(BrailleChar(Mode::MATH, "ｘ", "X", Type::SMALL_ALPHABET).toString(), "ｘ(math)");
}

TEST(BrailleCell, EqualityComparesPrintTextAndCellsOnly) {
    BrailleChar a(Mode::TEXT, "。", "4", Type::SYMBOL);
    BrailleChar b(Mode::MATH, "。", "4", Type::MATH);
    // Mode, type and both blank counts now differ from a. Equality still holds in both directions,
    // and also against a MathBrailleChar with the same print text and cells.
    b.setAfterSpace(2);
    b.setBeforeSpace(1);
    EXPECT_TRUE(a.equals(b));
    EXPECT_TRUE(b.equals(a));
    MathBrailleChar m("。", "4", Type::SPECIAL);
    EXPECT_TRUE(a.equals(m));

    EXPECT_FALSE(a.equals(BrailleChar(Mode::TEXT, "。", "44", Type::SYMBOL)));
    EXPECT_FALSE(a.equals(BrailleChar(Mode::TEXT, "．", "4", Type::SYMBOL)));
    // A null object and a block are never equal to a cell.
    EXPECT_FALSE(a.equals(static_cast<const BrailleObject*>(nullptr)));
    BrailleArray block(1, 1, BrailleArray::ExpressionMode::PRINT, BrailleArray::ParType::VERT);
    EXPECT_FALSE(a.equals(block));
}

TEST(BrailleCell, CopyDropsBlankCountsAndStandsAlone) {
    BrailleCharPtr original = BrailleChar::createText("、", ";", Type::SYMBOL);
    original->setAfterSpace(2);
    original->setBeforeSpace(1);
    // copy takes the print text, cells, mode and type but starts both blank counts at 0. The
    // result is a separate object, so the edits below leave original untouched.
    BrailleCharPtr c = BrailleChar::copy(*original);
    EXPECT_EQ(c->getAfterSpace(), 0);
    EXPECT_EQ(c->getBeforeSpace(), 0);
    EXPECT_EQ(c->getMode(), Mode::TEXT);
    EXPECT_EQ(c->getType(), Type::SYMBOL);
    EXPECT_TRUE(c->equals(original));
    c->setSumiji("x");
    c->incrementAfterSpace();
    EXPECT_EQ(original->getSumiji(), "、");
    EXPECT_EQ(original->getAfterSpace(), 2);

    // A math cell copies to a plain cell, keeping its mode.
    MathBrailleChar m("ｘ", "X", Type::SMALL_ALPHABET);
    // The right superscript gives m a script, so the copy is taken from a cell that carries more
    // than its own text.
    m.addRSup(BrailleChar::createText("2", "2", Type::NUMBER));
    BrailleCharPtr plain = BrailleChar::copy(m);
    EXPECT_EQ(plain->kind(), BrailleObject::Kind::Char);
    EXPECT_EQ(plain->getMode(), Mode::MATH);
}

TEST(BrailleCell, CloneKeepsEveryValue) {
    BrailleCharPtr original = BrailleChar::createText("。", "4", Type::SYMBOL);
    original->setAfterSpace(2);
    // Unlike copy, clone keeps the blank counts. For a math cell it keeps the math kind and the
    // scripts too, so m's clone still reports one right subscript.
    BrailleCharPtr c = original->clone();
    EXPECT_NE(c, original);
    EXPECT_EQ(c->getAfterSpace(), 2);
    EXPECT_EQ(c->toString(), "。(text)");

    MathBrailleChar m("ｘ", "X", Type::SMALL_ALPHABET);
    m.addRSub(BrailleChar::createText("1", "1", Type::NUMBER));
    BrailleCharPtr mc = m.clone();
    ASSERT_TRUE(mc->isMathBrailleChar());
    EXPECT_EQ(asMathBrailleChar(BrailleObjectPtr(mc))->getRSubSize(), 1);
}

TEST(BrailleCell, LengthCountsCells) {
    // Two NABCC characters give length 2 whatever the print text; the EQSEP cell, with empty
    // NABCC, has length 0.
    EXPECT_EQ(BrailleChar(Mode::TEXT, "Ａ", ",,", Type::SPECIAL).length(), 2);
    BrailleChar blank(Mode::TEXT, "\u3000", " ", Type::SPECIAL);
    EXPECT_EQ(blank.length(), 1);
    EXPECT_TRUE(blank.isBlank());
    EXPECT_EQ(BrailleChar(Mode::MATH, "EQSEP", "", Type::SPECIAL).length(), 0);
}

TEST(BrailleCell, MarkTextIsPrivateUsePerCell) {
    EXPECT_EQ(BrailleChar::markText(";"), "\uE01B");
    // Each NABCC character becomes exactly one character: two equal cells give the same character
    // twice, and two different cells give two different ones.
    EXPECT_EQ(BrailleChar::markText(",,"), "\uE00C\uE00C");
    EXPECT_EQ(BrailleChar::markText("\"7"), "\uE002\uE017");
    EXPECT_EQ(BrailleChar::markText("_"), "\uE03F");
}

TEST(BrailleCell, KindHelpers) {
    BrailleObjectPtr text = BrailleChar::createText("あ", "1", Type::KANA);
    BrailleObjectPtr math = MathBrailleChar::createMath("ｘ", "X", Type::SMALL_ALPHABET);
    BrailleObjectPtr block =
        std::make_shared<BrailleArray>(1, 1, BrailleArray::ExpressionMode::PRINT, BrailleArray::ParType::VERT);
    // A math cell answers to both asBrailleChar and asMathBrailleChar, because MathBrailleChar is
    // a BrailleChar; a block answers only to asBrailleArray.
    EXPECT_TRUE(asBrailleChar(text) && !asMathBrailleChar(text) && !asBrailleArray(text));
    EXPECT_TRUE(asBrailleChar(math) && asMathBrailleChar(math) && !asBrailleArray(math));
    EXPECT_TRUE(!asBrailleChar(block) && !asMathBrailleChar(block) && asBrailleArray(block));
    EXPECT_EQ(asBrailleChar(BrailleObjectPtr()), nullptr);
}

TEST(EngineExceptions, MessageAndCause) {
    // Default construction gives an empty message and no cause.
    ApplicationException none;
    EXPECT_STREQ(none.what(), "");
    EXPECT_FALSE(none.getCause());

    ApplicationException withCause("変換ファイル読み込み失敗",
                                   std::make_exception_ptr(ApplicationException("kana.txtのデータ形式が不正です")));
    // what returns the exception's own message, and getCauseMessage reads the message of the
    // wrapped exception. Rethrowing the cause yields the original ApplicationException.
    EXPECT_STREQ(withCause.what(), "変換ファイル読み込み失敗");
    EXPECT_EQ(withCause.getCauseMessage(), "kana.txtのデータ形式が不正です");
    try {
        std::rethrow_exception(withCause.getCause());
    } catch (const ApplicationException& e) {
        EXPECT_EQ(e.getMessage(), "kana.txtのデータ形式が不正です");
    }

    // Only a cause: its message is taken over.
    UndefinitedMathException causeOnly(std::make_exception_ptr(std::runtime_error("disk")));
    EXPECT_STREQ(causeOnly.what(), "disk");

    // The derived exceptions are caught as ApplicationException.
    try {
        throw UndefinitedLetterException("leq");
    } catch (const ApplicationException& e) {
        EXPECT_STREQ(e.what(), "leq");
        EXPECT_NE(dynamic_cast<const UndefinitedLetterException*>(&e), nullptr);
    }
}

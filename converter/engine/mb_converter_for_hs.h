// The high-school notation: limits of lim, sums and integrals follow the symbol between blank cells,
// arc becomes the arc sign, the two arguments of P, C and their kin are separated by a blank cell, and
// on request squares, cubes and the power -1 get one short sign and single-digit subscripts a lowered
// digit. Only right scripts are written; a comma between formulas becomes blank cells.
#pragma once

#include <map>
#include <string>

#include "math_braille_converter.h"

class MBConverterForHS : public MathBrailleConverter {
public:
    MBConverterForHS(bool useRyakujiInShisu, bool useSagariNum);

    BrailleObjectList convertToBrailleCharList(const MathBrailleCharPtr& c) override;
    using MathBrailleConverter::convertToBrailleCharList;

    void processAfterConvert(BrailleObjectList& list, bool firstInParagraph) override;

    bool getUseRyakujiInShisu() const { return useRyakujiInShisu; }
    bool getUseSagariNum() const { return useSagariNum; }

    // Lowered-digit cells by full-width digit ("１" -> print text U+E011, NABCC "1"); type SPECIAL.
    static const std::map<std::string, SharedMathBrailleChar>& SAGARI_NUMS();

private:
    // Table cells of this notation, looked up on first use.
    struct HSConstants {
        SharedMathBrailleChar RIGHT_ARROW;  // "rightarrow"
        SharedMathBrailleChar EQUAL;        // "="
        SharedMathBrailleChar VERT;         // "|"
        SharedMathBrailleChar ONE, TWO, THREE;
        SharedMathBrailleChar MINUS;        // "-"
    };
    const HSConstants& hsConstants();

    bool renderShortPower(const MathBrailleCharPtr& c, BrailleObjectList& out);
    bool renderLoweredDigit(const MathBrailleCharPtr& c, BrailleObjectList& out);

    bool useRyakujiInShisu;
    bool useSagariNum;
    std::unique_ptr<HSConstants> hsConstants_;
};

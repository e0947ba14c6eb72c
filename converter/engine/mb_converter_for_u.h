// The university notation: every script keeps its place and its script mark, limits under and over a
// symbol are written as a subscript and a superscript, the arguments of P, C and their kin are
// separated by a comma, and a comma between formulas stays.
#pragma once

#include "math_braille_converter.h"

class MBConverterForU : public MathBrailleConverter {
public:
    MBConverterForU() = default;

    BrailleObjectList convertToBrailleCharList(const MathBrailleCharPtr& c) override;
    using MathBrailleConverter::convertToBrailleCharList;

    void processAfterConvert(BrailleObjectList& list, bool firstInParagraph) override;
};

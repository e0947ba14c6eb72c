// The university notation: how one cell with scripts is written, and the final pass that puts line
// separators and math marks at the commas between formulas.
#include "mb_converter_for_u.h"

#include <cstddef>

#include "character_tables.h"

namespace {

using MC = MathBrailleChars;

// "Ｐ", "Ｃ", U+E00E "Π", "Ｈ": symbols whose two arguments stand left and right below them.
bool isPermutationSymbol(const std::string& s) {
    return s == "\xEF\xBC\xB0" || s == "\xEF\xBC\xA3" || s == "\xEE\x80\x8E\xCE\xA0" || s == "\xEF\xBC\xA8";
}

}  // namespace

BrailleObjectList MBConverterForU::convertToBrailleCharList(const MathBrailleCharPtr& c) {
    BrailleObjectList out;
    if (c->isSingle()) {
        out.push_back(c);
        return out;
    }
    if (renderSuperscriptSigns(c, out) || renderAccent(c, out)) return out;
    if (c->equals(*MC::FRAC)) {
        out.push_back(fresh(MC::FRAC_BEGIN));
        BrailleObjectList& numerator = converted(c->getUpper());
        out.insert(out.end(), numerator.begin(), numerator.end());
        out.push_back(c);
        BrailleObjectList& denominator = converted(c->getUnder());
        out.insert(out.end(), denominator.begin(), denominator.end());
        out.push_back(fresh(MC::FRAC_END));
        return out;
    }
    if (renderRoot(c, out)) return out;
    if (isPermutationSymbol(c->getSumiji()) && c->getLsub() && c->getRsub()) {
        out.push_back(c);
        out.push_back(fresh(MC::LEFT_PAR));
        BrailleObjectList& left = converted(c->getLsub());
        out.insert(out.end(), left.begin(), left.end());
        out.push_back(fresh(MC::COMMA));
        BrailleObjectList& right = converted(c->getRsub());
        out.insert(out.end(), right.begin(), right.end());
        out.push_back(fresh(MC::RIGHT_PAR));
        return out;
    }
    // A superscript beside material over the cell, or a subscript beside material under it, has no
    // place in this notation.
    if ((c->getRsup() && c->getUpperSize() > 0) || (c->getRsub() && c->getUnderSize() > 0)) {
        out.push_back(MathBrailleChar::copy(*MC::DUMMY));
        return out;
    }
    out.push_back(c);
    auto script = [&](BrailleObjectList* list, bool left, const SharedMathBrailleChar& mark) {
        if (!list || list->empty()) return;
        if (left) out.push_back(fresh(MC::LEFT_SCRIPT));
        out.push_back(fresh(mark));
        appendConverted(out, list);
    };
    script(c->getLsub(), true, MC::SUB);
    script(c->getLsup(), true, MC::SUP);
    script(c->getRsub(), false, MC::SUB);
    script(c->getRsup(), false, MC::SUP);
    script(c->getUnder(), false, MC::SUB);
    script(c->getUpper(), false, MC::SUP);
    return out;
}

void MBConverterForU::processAfterConvert(BrailleObjectList& list, bool firstInParagraph) {
    const FormulaMeasure m = measure(list);
    BracketCounts brackets;
    // Built anew: a formula of many commas costs no insertion in the middle of a list.
    BrailleObjectList out;
    out.reserve(list.size() + list.size() / 4);
    std::size_t i = 0;
    while (i < list.size()) {
        brackets.count(list[i]);
        const bool split = is(list[i], MC::COMMA) && brackets.outside();
        out.push_back(list[i++]);
        if (!split) continue;
        if (i < list.size()) {  // the comma's own blank
            brackets.count(list[i]);
            out.push_back(list[i++]);
        }
        const SharedMathBrailleChar* separator = nullptr;
        if (firstInParagraph && m.relSeen) {
            if (m.total > lineCharNum) separator = &MC::EQ_SEPARATOR;
        } else {
            separator = &MC::EQ_SEPARATOR2;
        }
        if (separator) out.push_back(fresh(*separator));
        if (i < list.size()) out.push_back(fresh(MC::MATH_MARK));
    }
    list.swap(out);
}

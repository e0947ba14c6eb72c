// The high-school notation: how one cell with scripts is written (limits after the symbol, short
// powers, lowered digits, right scripts only), and the final pass that turns commas between formulas
// into blank cells and bars inside braces into the bar sign.
#include "mb_converter_for_hs.h"

#include <cstddef>

#include "character_tables.h"

namespace {

using MC = MathBrailleChars;

const std::string ARC_TEXT = "\xEF\xBD\x81\xEF\xBD\x92\xEF\xBD\x83";  // ａｒｃ
const std::string LIM_TEXT = "\xEF\xBD\x8C\xEF\xBD\x89\xEF\xBD\x8D";  // ｌｉｍ
const std::string SUM_TEXT = " \xE2\x88\x91 ";                         // " ∑ "
const std::string INTEGRAL_TEXT = "\xE2\x88\xAB";                      // ∫
const std::string CLOSED_INTEGRAL_TEXT = "\xEF\xBC\xBD\xEE\x80\x87";   // ］ U+E007

// The four symbols whose left and right subscripts are written as two arguments in parentheses.
// The match is on the exact print text, so a cell with any other text, even one that looks alike,
// is not taken.
bool isPermutationSymbol(const std::string& s) {
    return s == "\xEF\xBC\xB0" || s == "\xEF\xBC\xA3" || s == "\xEE\x80\x8E\xCE\xA0" || s == "\xEF\xBC\xA8";
}

// A math cell without scripts (the short-power and lowered-digit rules look at plain cells only).
MathBrailleCharPtr plainMathCell(const BrailleObjectPtr& item) {
    auto mc = asMathBrailleChar(item);
    return mc && mc->isSingle() ? mc : nullptr;
}

void append(BrailleObjectList& out, const BrailleObjectList& items) { out.insert(out.end(), items.begin(), items.end()); }

// Replaces the first item equal to the cell; nothing when there is none.
void replaceFirst(BrailleObjectList& list, const SharedMathBrailleChar& cell, const SharedMathBrailleChar& by) {
    for (auto& item : list) {
        auto c = asBrailleChar(item);
        if (c && c->equals(*cell)) {
            // The replacement is a clone, so the list gets its own cell and not the shared table
            // cell.
            item = by->clone();
            return;
        }
    }
}

}  // namespace

MBConverterForHS::MBConverterForHS(bool useRyakujiInShisu_, bool useSagariNum_)
    : useRyakujiInShisu(useRyakujiInShisu_), useSagariNum(useSagariNum_) {}

const std::map<std::string, SharedMathBrailleChar>& MBConverterForHS::SAGARI_NUMS() {
    // Built once, on the first call, as a function-local static; later calls return the same map.
    // Each of the ten keys is a full-width digit whose NABCC is the matching ASCII digit, so "７"
    // maps to a SPECIAL cell with NABCC "7".
    static const std::map<std::string, SharedMathBrailleChar> nums = [] {
        std::map<std::string, SharedMathBrailleChar> m;
        const char* digits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
        for (int d = 0; d < 10; ++d) {
            const std::string nabcc(1, static_cast<char>('0' + d));
            m.emplace(digits[d], MathBrailleChar::createMath(BrailleChar::markText(nabcc), nabcc,
                                                             BrailleChar::Type::SPECIAL));
        }
        return m;
    }();
    return nums;
}

const MBConverterForHS::HSConstants& MBConverterForHS::hsConstants() {
    // Looked up once for each converter and kept until the converter goes away. The lookups wait
    // until first use, so building a converter needs no table access.
    if (!hsConstants_) {
        auto k = std::make_unique<HSConstants>();
        k->RIGHT_ARROW = BrailleCharFactory::getMath("rightarrow");
        k->EQUAL = BrailleCharFactory::getMath("=");
        k->VERT = BrailleCharFactory::getMath("|");
        k->ONE = BrailleCharFactory::getMath("1");
        k->TWO = BrailleCharFactory::getMath("2");
        k->THREE = BrailleCharFactory::getMath("3");
        k->MINUS = BrailleCharFactory::getMath("-");
        hsConstants_ = std::move(k);
    }
    return *hsConstants_;
}

bool MBConverterForHS::renderShortPower(const MathBrailleCharPtr& c, BrailleObjectList& out) {
    // Applies only with the short-power option on, with no right subscript and with a right
    // superscript present. Returning false writes nothing to out, so the caller can try its next
    // rule.
    if (!useRyakujiInShisu || c->getRSubSize() > 0 || !c->getRsup()) return false;
    const HSConstants& k = hsConstants();
    const BrailleObjectList& rsup = *c->getRsup();
    SharedMathBrailleChar sign;
    // A single NUMBER cell 2 or 3 gives SHORT_SUP_2 or SHORT_SUP_3. The two plain cells "-" and
    // "1" give SHORT_SUP_MINUS1. Any other superscript, such as 4 or -2, gets no sign.
    if (rsup.size() == 1) {
        auto d = plainMathCell(rsup[0]);
        if (d && d->getType() == BrailleChar::Type::NUMBER) {
            if (d->equals(*k.TWO)) sign = MC::SHORT_SUP_2;
            else if (d->equals(*k.THREE)) sign = MC::SHORT_SUP_3;
        }
    } else if (rsup.size() == 2) {
        auto minus = plainMathCell(rsup[0]);
        auto one = plainMathCell(rsup[1]);
        if (minus && one && minus->equals(*k.MINUS) && one->equals(*k.ONE)) sign = MC::SHORT_SUP_MINUS1;
    }
    if (!sign) return false;
    out.push_back(c);
    out.push_back(fresh(sign));
    return true;
}

bool MBConverterForHS::renderLoweredDigit(const MathBrailleCharPtr& c, BrailleObjectList& out) {
    // Needs exactly one right-subscript item, and that item must be a plain NUMBER cell. For a₁²
    // this writes a, SAGARI_MARK, the lowered 1, SUP and then 2. A digit whose text is not in
    // SAGARI_NUMS is written as it stands, without the lowered mark.
    if (!useSagariNum || c->getRSubSize() != 1) return false;
    auto digit = plainMathCell(c->getRsub()->front());
    if (!digit || digit->getType() != BrailleChar::Type::NUMBER) return false;
    out.push_back(c);
    const auto& nums = SAGARI_NUMS();
    auto lowered = nums.find(digit->getSumiji());
    if (lowered != nums.end()) {
        out.push_back(fresh(MC::SAGARI_MARK));
        out.push_back(fresh(lowered->second));
    } else {
        out.push_back(digit);
    }
    if (c->getRSupSize() > 0) {
        out.push_back(fresh(MC::SUP));
        appendConverted(out, c->getRsup());
    }
    return true;
}

BrailleObjectList MBConverterForHS::convertToBrailleCharList(const MathBrailleCharPtr& c) {
    BrailleObjectList out;
    if (c->isSingle()) {
        out.push_back(c);
        return out;
    }
    // The rules are tried in a fixed order, and the first that matches returns. Reordering them
    // changes the result for a cell that fits two rules, such as ∑ with both an under and a right
    // superscript.
    if (renderSuperscriptSigns(c, out) || renderAccent(c, out)) return out;
    const std::string& s = c->getSumiji();
    if (s == ARC_TEXT) {
        out.push_back(fresh(MC::ARC));
        appendConverted(out, c->getUnder());
        return out;
    }
    if (c->equals(*MC::FRAC)) {
        // The fraction cell itself stands between the numerator and the denominator, inside the
        // begin and end marks.
        out.push_back(fresh(MC::FRAC_BEGIN));
        append(out, converted(c->getUpper()));
        out.push_back(c);
        append(out, converted(c->getUnder()));
        out.push_back(fresh(MC::FRAC_END));
        return out;
    }
    if (renderRoot(c, out)) return out;
    // Both arguments must be present. For example, C with a left subscript 5 and a right subscript
    // 2 gives C ( 5 blank 2 ).
    if (isPermutationSymbol(s) && c->getLsub() && c->getRsub()) {
        out.push_back(c);
        out.push_back(fresh(MC::LEFT_PAR));
        append(out, converted(c->getLsub()));
        out.push_back(fresh(MC::SPACE));
        append(out, converted(c->getRsub()));
        out.push_back(fresh(MC::RIGHT_PAR));
        return out;
    }
    if (s == LIM_TEXT) {
        // The first right arrow in the lower limit becomes a blank. "x→0" under lim gives lim SUB
        // x blank 0, followed by a closing blank.
        BrailleObjectList& under = converted(c->getUnder());
        replaceFirst(under, hsConstants().RIGHT_ARROW, MC::SPACE);
        out.push_back(c);
        out.push_back(fresh(MC::SUB));
        append(out, under);
        out.push_back(fresh(MC::SPACE));
        return out;
    }
    if (s == SUM_TEXT) {
        BrailleObjectList& under = converted(c->getUnder());
        // Only the first "=" of the lower limit takes the sum-specific equals sign. The upper
        // limit is optional and gets its own closing blank.
        replaceFirst(under, hsConstants().EQUAL, MC::SUM_UNDER_EQUAL);
        out.push_back(c);
        out.push_back(fresh(MC::SUB));
        append(out, under);
        out.push_back(fresh(MC::SPACE));
        if (c->getUpper()) {
            append(out, converted(c->getUpper()));
            out.push_back(fresh(MC::SPACE));
        }
        return out;
    }
    // The limits of both integrals are read from the right subscript and the right superscript,
    // not from under and upper.
    if (s == INTEGRAL_TEXT || s == CLOSED_INTEGRAL_TEXT) {
        out.push_back(c);
        out.push_back(fresh(MC::SUB));
        append(out, converted(c->getRsub()));
        out.push_back(fresh(MC::SPACE));
        append(out, converted(c->getRsup()));
        out.push_back(fresh(MC::SPACE));
        return out;
    }
    if (renderShortPower(c, out) || renderLoweredDigit(c, out)) return out;
    // Only the right scripts are written; a cell with nothing else to write has no rendering.
    if (c->getRSubSize() == 0 && c->getRSupSize() == 0) {
        out.push_back(MathBrailleChar::copy(*MC::DUMMY));
        return out;
    }
    out.push_back(c);
    if (c->getRSubSize() > 0) {
        out.push_back(fresh(MC::SUB));
        appendConverted(out, c->getRsub());
    }
    if (c->getRSupSize() > 0) {
        out.push_back(fresh(MC::SUP));
        appendConverted(out, c->getRsup());
    }
    return out;
}

void MBConverterForHS::processAfterConvert(BrailleObjectList& list, bool firstInParagraph) {
    // Every decision below uses measure's view of the whole formula. relSeen tells whether a
    // relation appears, and total gives the formula's length for comparison with lineCharNum.
    const FormulaMeasure m = measure(list);
    const HSConstants& k = hsConstants();
    BracketCounts brackets;
    // Built anew: a formula of many commas costs no insertion in the middle of a list.
    BrailleObjectList out;
    out.reserve(list.size() + list.size() / 4);
    std::size_t i = 0;
    while (i < list.size()) {
        brackets.count(list[i]);
        // Only a comma outside all counted brackets separates formulas. A comma inside
        // parentheses, as in f(x, y), is copied unchanged.
        if (is(list[i], MC::COMMA) && brackets.outside()) {
            // The comma becomes a blank after a relation, else it goes.
            if (m.relSeen) out.push_back(fresh(MC::SPACE));
            ++i;
            if (i < list.size()) {  // the comma's own blank
                brackets.count(list[i]);
                out.push_back(list[i++]);
            }
            const SharedMathBrailleChar* separator = nullptr;
            // The first formula of a paragraph that holds a relation gets the line-breaking
            // EQ_SEPARATOR, and only when it is longer than a line. Otherwise it gets no separator
            // at all. Every other formula gets EQ_SEPARATOR2, which only ends the word.
            if (firstInParagraph && m.relSeen) {
                if (m.total > lineCharNum) separator = &MC::EQ_SEPARATOR;
            } else {
                separator = &MC::EQ_SEPARATOR2;
            }
            if (separator) out.push_back(fresh(*separator));
            // A new math mark opens the next formula when its first item needs one or is a Latin
            // letter.
            if (i < list.size()) {
                auto next = asBrailleChar(list[i]);
                if (next && (BrailleCharFactory::contains(BrailleCharFactory::needsMathMarkList(), *next) ||
                             next->getType() == BrailleChar::Type::CAPITAL_ALPHABET ||
                             next->getType() == BrailleChar::Type::SMALL_ALPHABET))
                    out.push_back(fresh(MC::MATH_MARK));
            }
            continue;
        }
        // A vertical bar becomes the bar sign while more middle left brackets than middle right
        // ones have been counted. Elsewhere it is kept as it is.
        if (is(list[i], k.VERT) && brackets.middleLeft > brackets.middleRight)
            out.push_back(fresh(MC::BAR));
        else
            out.push_back(list[i]);
        ++i;
    }
    // The rebuilt list replaces the caller's list in one step.
    list.swap(out);
}

// The order of a formula's conversion and the steps both notations share: the flattening of script
// trees, decimal and digit-group points, the marks before and after cells, and the bracket tests.
#include "math_braille_converter.h"

#include <cstddef>

#include "braille_array.h"
#include "character_tables.h"
#include "engine_exceptions.h"

namespace {

using MC = MathBrailleChars;

// Print text of the dot accent: the accent mark followed by "・".
const std::string DOT_ACCENT = "\xEE\x80\xA0\xE3\x83\xBB";  // U+E020 U+30FB
const std::string ACCENT_PREFIX = "\xEE\x80\xA0";           // U+E020

// The accent marks that follow U+E020 in an accent cell's print text.
const std::string ACCENT_MARKS[] = {
    "\xEF\xBF\xA3",              // ￣
    "\xEE\x80\x93\xEE\x80\xAF",  // U+E013 U+E02F
    "\xEF\xBD\x9E",              // ～
    "\xEF\xBC\xBE",              // ＾
    "\xE3\x83\xBB",              // ・
};

bool isCellOfType(const BrailleObjectPtr& item, BrailleChar::Type type) {
    auto c = asBrailleChar(item);
    return c && c->getType() == type;
}

// A full-width capital letter at the start of a print text (U+FF21 to U+FF3A).
bool beginsWithFullWidthCapital(const std::string& s) {
    return s.size() >= 3 && static_cast<unsigned char>(s[0]) == 0xEF &&
           static_cast<unsigned char>(s[1]) == 0xBC &&
           static_cast<unsigned char>(s[2]) >= 0xA1 && static_cast<unsigned char>(s[2]) <= 0xBA;
}

void append(BrailleObjectList& list, const SharedMathBrailleChar& cell, int count = 1) {
    for (int k = 0; k < count; ++k) list.push_back(cell->clone());
}

}  // namespace

const MathBrailleConverter::Constants& MathBrailleConverter::constants() {
    if (!constants_) {
        auto c = std::make_unique<Constants>();
        c->AST = BrailleCharFactory::getMath("*");
        c->CIRC = BrailleCharFactory::getMath("circ");
        c->PRIME = BrailleCharFactory::getMath("prime");
        c->DOUBLE_PRIME = BrailleCharFactory::getMath("doubleprime");
        c->TRIPLE_PRIME = BrailleCharFactory::getMath("tripleprime");
        constants_ = std::move(c);
    }
    return *constants_;
}

BrailleObjectPtr MathBrailleConverter::fresh(const SharedMathBrailleChar& cell) {
    return cell->clone();
}

bool MathBrailleConverter::is(const BrailleObjectPtr& item, const BrailleChar& cell) {
    return item && item->isBrailleChar() && cell.equals(item.get());
}

void MathBrailleConverter::convert(BrailleObjectList& list, bool firstInParagraph, bool useNumPositionPoint) {
    convertToBrailleCharList(&list);

    // Points in numbers, judged on the list as the shared pass left it.
    const BrailleObjectList snapshot = list;
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        const BrailleObjectPtr& item = snapshot[i];
        const bool nextIsNumber = i + 1 < snapshot.size() && isCellOfType(snapshot[i + 1], BrailleChar::Type::NUMBER);
        if (is(item, MC::PERIOD) && nextIsNumber) {
            list[i] = fresh(MC::DECIMAL_POINT);
        } else if (useNumPositionPoint && is(item, MC::COMMA) && i > 0 &&
                   isCellOfType(snapshot[i - 1], BrailleChar::Type::NUMBER) && i + 3 < snapshot.size() &&
                   isCellOfType(snapshot[i + 1], BrailleChar::Type::NUMBER) &&
                   isCellOfType(snapshot[i + 2], BrailleChar::Type::NUMBER) &&
                   isCellOfType(snapshot[i + 3], BrailleChar::Type::NUMBER)) {
            list[i] = fresh(MC::NUM_POSITION_POINT);
        }
    }

    // Marks before cells, judged on the item before each one as it stood. The list is built anew,
    // here and below, so that a formula of many items costs no insertion in the middle of a list.
    BrailleObjectList marked;
    marked.reserve(list.size() + list.size() / 2);
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto c = asBrailleChar(list[i]);
        if (c) {
            auto prevCell = i > 0 ? asBrailleChar(list[i - 1]) : nullptr;
            const std::string& sumiji = c->getSumiji();
            if (c->getBeforeSpace() > 0) {
                append(marked, MC::SPACE, c->getBeforeSpace());
            } else if (c->getType() == BrailleChar::Type::NUMBER && !c->equals(*MC::NUMBER_MARK) &&
                       (!prevCell || (prevCell->getType() != BrailleChar::Type::NUMBER &&
                                      !prevCell->equals(*MC::NUM_POSITION_POINT)))) {
                append(marked, MC::NUMBER_MARK);
            } else if (c->getType() == BrailleChar::Type::CAPITAL_ALPHABET) {
                append(marked, MC::CAPITAL_MARK);
            } else if (c->getType() == BrailleChar::Type::FRAKTUR) {
                append(marked, beginsWithFullWidthCapital(sumiji) ? MC::CAPITAL_FRAK_MARK : MC::SMALL_FRAK_MARK);
            } else if (c->getType() == BrailleChar::Type::BOLD || c->getType() == BrailleChar::Type::CALLIGRAPHY) {
                append(marked, c->getType() == BrailleChar::Type::BOLD ? MC::BOLD_MARK : MC::CAL_MARK);
                append(marked, beginsWithFullWidthCapital(sumiji) ? MC::CAPITAL_MARK : MC::SMALL_MARK);
            } else if (c->getType() == BrailleChar::Type::KANA &&
                       !(prevCell && (prevCell->getType() == BrailleChar::Type::KANA || prevCell->equals(*MC::SPACE)))) {
                append(marked, MC::JP_PAR);
            }
        }
        marked.push_back(list[i]);
    }

    // Marks after cells, judged on the item after each one as it stood.
    list.clear();
    list.reserve(marked.size() + marked.size() / 2);
    for (std::size_t i = 0; i < marked.size(); ++i) {
        list.push_back(marked[i]);
        auto c = asBrailleChar(marked[i]);
        if (!c) continue;
        auto next = i + 1 < marked.size() ? asBrailleChar(marked[i + 1]) : nullptr;
        if (c->getAfterSpace() > 0) {
            append(list, MC::SPACE, c->getAfterSpace());
        } else if (c->getType() == BrailleChar::Type::NUMBER && next &&
                   next->getType() != BrailleChar::Type::NUMBER && !next->getNABCC().empty() &&
                   next->getNABCC()[0] >= 'A' && next->getNABCC()[0] <= 'J') {
            append(list, MC::SMALL_MARK);
        } else if (c->equals(*MC::DEGREE) && next && !next->getNABCC().empty() &&
                   next->getNABCC()[0] >= '0' && next->getNABCC()[0] <= '9') {
            append(list, MC::PREVET_MISTAKE);
        } else if (c->getType() == BrailleChar::Type::KANA &&
                   !(next && (next->getType() == BrailleChar::Type::KANA || next->equals(*MC::SPACE)))) {
            append(list, MC::JP_PAR);
        }
    }

    processAfterConvert(list, firstInParagraph);
}

void MathBrailleConverter::convertToBrailleCharList(BrailleObjectList* list) {
    if (!list) throw ApplicationException("数式変換対象がnullです。");
    bool allNum = true;     // the list so far holds numbers only
    bool repeating = false;  // the repeating-decimal mark has been written
    // The converted items are collected in a new list that replaces the old one, so that a formula
    // of many items costs no insertion in the middle of a list.
    BrailleObjectList out;
    out.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
        BrailleObjectPtr item = (*list)[i];
        if (auto block = asBrailleArray(item)) {
            for (int r = 0; r < block->getRowSize(); ++r)
                for (int col = 0; col < block->getColumnSize(); ++col)
                    convert(block->getContent(r, col), false, false);
            out.push_back(item);
            continue;
        }
        auto mc = asMathBrailleChar(item);
        if (!mc || mc->isSingle()) {
            auto c = asBrailleChar(item);
            if (!c || !(c->getType() == BrailleChar::Type::NUMBER || c->equals(*MC::PERIOD))) allNum = false;
            out.push_back(item);
            continue;
        }
        const BrailleObjectList* under = mc->getUnder();
        if (allNum && mc->getSumiji() == DOT_ACCENT && under && under->size() == 1 &&
            isCellOfType((*under)[0], BrailleChar::Type::NUMBER)) {
            if (!repeating) {
                out.push_back(fresh(MC::REPEATING_DECIMAL));
                repeating = true;
            }
            out.push_back((*under)[0]);
            continue;
        }
        BrailleObjectList rendered = convertToBrailleCharList(mc);
        // A cell written before its own scripts takes its blanks after the scripts: sin²x reads
        // "sin", the exponent, a blank and x, not "sin", a blank and an exponent running into x.
        const int after = mc->getAfterSpace();
        if (after > 0 && rendered.size() > 1 && rendered.front().get() == mc.get()) {
            mc->setAfterSpace(0);
            for (int k = 0; k < after; ++k) rendered.push_back(fresh(MC::SPACE));
        }
        // The text form is taken once: a dummy from a script list is also an item of the cell, so
        // marking the first dummy would change the form that the next one receives.
        const std::string form = mc->toString();
        for (auto& r : rendered) {
            auto rc = asBrailleChar(r);
            if (rc && rc->equals(*MC::DUMMY)) rc->setSumiji(rc->getSumiji() + form);
        }
        out.insert(out.end(), rendered.begin(), rendered.end());
        allNum = false;
    }
    list->swap(out);
}

bool MathBrailleConverter::needsPar(const BrailleObjectList* list) const {
    if (!list || list->empty()) return false;
    if (list->size() == 1) {
        auto mc = asMathBrailleChar(list->front());
        return mc && !mc->isSingle();
    }
    if (isSinglePar(*list, *MC::FRAC_BEGIN, *MC::FRAC_END) || isSinglePar(*list, *MC::BIG_LEFT_PAR, *MC::BIG_RIGHT_PAR) ||
        isSinglePar(*list, *MC::MIDDLE_LEFT_PAR, *MC::MIDDLE_RIGHT_PAR))
        return false;
    if (isSinglePar(*list, *MC::LEFT_PAR, *MC::RIGHT_PAR)) {
        const BrailleObjectList inner(list->begin() + 1, list->end() - 1);
        return needsPar(&inner);
    }
    for (const auto& item : *list) {
        auto c = asBrailleChar(item);
        if (!c || c->getType() != BrailleChar::Type::NUMBER) return true;
        auto mc = asMathBrailleChar(item);
        if (mc && !mc->isSingle()) return true;
    }
    return false;
}

bool MathBrailleConverter::isSinglePar(const BrailleObjectList& list, const BrailleChar& b, const BrailleChar& e) {
    if (list.empty() || !is(list.front(), b) || !is(list.back(), e)) return false;
    int depth = 0;
    int groups = 0;
    bool inGroup = false;
    for (const auto& item : list) {
        const bool opens = is(item, b);
        const bool closes = !opens && is(item, e);
        if (opens) ++depth;
        else if (closes) --depth;
        if (depth > 1) continue;
        if (inGroup && closes) {
            inGroup = false;
        } else if (!inGroup && opens) {
            ++groups;
            inGroup = true;
        }
    }
    return depth == 0 && groups == 1;
}

BrailleObjectList& MathBrailleConverter::converted(BrailleObjectList* list) {
    convertToBrailleCharList(list);
    return *list;
}

void MathBrailleConverter::appendInParWhenNeeded(BrailleObjectList& out, const BrailleObjectList& list) const {
    const bool par = needsPar(&list);
    if (par) out.push_back(fresh(MC::LEFT_PAR));
    out.insert(out.end(), list.begin(), list.end());
    if (par) out.push_back(fresh(MC::RIGHT_PAR));
}

void MathBrailleConverter::appendConverted(BrailleObjectList& out, BrailleObjectList* list) {
    appendInParWhenNeeded(out, converted(list));
}

bool MathBrailleConverter::removeFirst(BrailleObjectList* list, const BrailleChar& cell) {
    if (!list) return false;
    for (auto it = list->begin(); it != list->end(); ++it) {
        if (is(*it, cell)) {
            list->erase(it);
            return true;
        }
    }
    return false;
}

bool MathBrailleConverter::renderSuperscriptSigns(const MathBrailleCharPtr& c, BrailleObjectList& out) {
    const Constants& k = constants();
    BrailleObjectList* rsup = c->getRsup();
    int primes = 0;
    SharedMathBrailleChar tail1, tail2;
    if (removeFirst(rsup, *k.AST)) {
        tail1 = MC::SUP;
        tail2 = MC::RSUP_AST;
    } else if (removeFirst(rsup, *k.CIRC)) {
        tail1 = MC::DEGREE;
    } else if (removeFirst(rsup, *k.PRIME)) {
        primes = 1;
    } else if (removeFirst(rsup, *k.DOUBLE_PRIME)) {
        primes = 2;
    } else if (removeFirst(rsup, *k.TRIPLE_PRIME)) {
        primes = 3;
    } else {
        return false;
    }
    // The rest of the cell is rendered by the same rules, without the sign just taken out.
    BrailleObjectList rest = convertToBrailleCharList(c);
    out.insert(out.end(), rest.begin(), rest.end());
    if (tail1) out.push_back(fresh(tail1));
    if (tail2) out.push_back(fresh(tail2));
    for (int n = 0; n < primes; ++n) out.push_back(fresh(k.PRIME));
    return true;
}

bool MathBrailleConverter::renderAccent(const MathBrailleCharPtr& c, BrailleObjectList& out) {
    bool accent = false;
    for (const auto& mark : ACCENT_MARKS)
        if (c->getSumiji() == ACCENT_PREFIX + mark) accent = true;
    if (!accent) return false;
    appendConverted(out, c->getUnder());
    out.push_back(c);
    if (c->getLSubSize() > 0) {
        out.push_back(fresh(MC::LEFT_SCRIPT));
        out.push_back(fresh(MC::SUB));
        appendConverted(out, c->getLsub());
    }
    if (c->getLSupSize() > 0) {
        out.push_back(fresh(MC::LEFT_SCRIPT));
        out.push_back(fresh(MC::SUP));
        appendConverted(out, c->getLsup());
    }
    if (c->getRSubSize() > 0) {
        out.push_back(fresh(MC::SUB));
        appendConverted(out, c->getRsub());
    }
    if (c->getRSupSize() > 0) {
        out.push_back(fresh(MC::SUP));
        appendConverted(out, c->getRsup());
    }
    return true;
}

bool MathBrailleConverter::renderRoot(const MathBrailleCharPtr& c, BrailleObjectList& out) {
    if (c->getSumiji() != "\xE2\x88\x9A") return false;  // √
    BrailleObjectList& radicand = converted(c->getUnder());
    if (c->getLsup()) {
        // With an index: the index, the root mark, then the radicand as it stands.
        BrailleObjectList& index = converted(c->getLsup());
        out.insert(out.end(), index.begin(), index.end());
        out.push_back(fresh(MC::ROOT));
        out.insert(out.end(), radicand.begin(), radicand.end());
    } else {
        out.push_back(c);
        appendInParWhenNeeded(out, radicand);
    }
    return true;
}

MathBrailleConverter::FormulaMeasure MathBrailleConverter::measure(BrailleObjectList& list) {
    FormulaMeasure m;
    for (const auto& item : list) {
        if (is(item, MC::COMMA)) {
            m.relSeen = false;
        } else if (!m.relSeen && BrailleCharFactory::contains(BrailleCharFactory::relationalOpList(), item.get())) {
            m.relSeen = true;
        }
        if (auto block = asBrailleArray(item)) block->calcLength();
        if (item) m.total += item->length();
    }
    return m;
}

void MathBrailleConverter::BracketCounts::count(const BrailleObjectPtr& item) {
    if (is(item, MC::LEFT_PAR)) ++left;
    else if (is(item, MC::RIGHT_PAR)) ++right;
    else if (is(item, MC::MIDDLE_LEFT_PAR)) ++middleLeft;
    else if (is(item, MC::MIDDLE_RIGHT_PAR)) ++middleRight;
    else if (is(item, MC::BIG_LEFT_PAR)) ++bigLeft;
    else if (is(item, MC::BIG_RIGHT_PAR)) ++bigRight;
}

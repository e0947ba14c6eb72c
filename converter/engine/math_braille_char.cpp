// Formula cells with their script lists, and the text forms of cells and lists.
#include "math_braille_char.h"

#include "braille_array.h"

MathBrailleChar::MathBrailleChar(std::string sumiji_, std::string nabcc_, Type type_)
    : BrailleChar(Mode::MATH, std::move(sumiji_), std::move(nabcc_), type_) {}

MathBrailleChar::MathBrailleChar(const BrailleChar& c)
    : BrailleChar(Mode::MATH, c.getSumiji(), c.getNABCC(), c.getType()) {
    setBeforeSpace(c.getBeforeSpace());
    setAfterSpace(c.getAfterSpace());
}

MathBrailleCharPtr MathBrailleChar::createMath(std::string sumiji, std::string nabcc, Type type) {
    return std::make_shared<MathBrailleChar>(std::move(sumiji), std::move(nabcc), type);
}

MathBrailleCharPtr MathBrailleChar::copy(const BrailleChar& c) {
    return std::make_shared<MathBrailleChar>(c.getSumiji(), c.getNABCC(), c.getType());
}

BrailleCharPtr MathBrailleChar::clone() const { return cloneMath(); }

MathBrailleCharPtr MathBrailleChar::cloneMath() const {
    // The copy constructor takes over no scripts, so each of the six lists is copied here; the
    // copied lists hold the same item pointers as this cell's.
    auto c = std::make_shared<MathBrailleChar>(*this);
    c->rsup = rsup;
    c->rsub = rsub;
    c->lsup = lsup;
    c->lsub = lsub;
    c->under = under;
    c->upper = upper;
    return c;
}

// existOf first makes an empty list when the list is absent, so any add leaves that list present.
void MathBrailleChar::addLSub(BrailleObjectPtr o) { existOf(lsub).push_back(std::move(o)); }
void MathBrailleChar::addLSup(BrailleObjectPtr o) { existOf(lsup).push_back(std::move(o)); }
void MathBrailleChar::addRSub(BrailleObjectPtr o) { existOf(rsub).push_back(std::move(o)); }
void MathBrailleChar::addRSup(BrailleObjectPtr o) { existOf(rsup).push_back(std::move(o)); }
void MathBrailleChar::addUnder(BrailleObjectPtr o) { existOf(under).push_back(std::move(o)); }
void MathBrailleChar::addUpper(BrailleObjectPtr o) { existOf(upper).push_back(std::move(o)); }

// A list that is present but empty still counts as single here, while toString shows it as "[]".
bool MathBrailleChar::isSingle() const {
    return getRSupSize() == 0 && getRSubSize() == 0 && getLSupSize() == 0 && getLSubSize() == 0 &&
           getUnderSize() == 0 && getUpperSize() == 0;
}

std::string MathBrailleChar::toString() const {
    std::string s = BrailleChar::toString();
    const std::pair<const char*, const Script*> parts[] = {
        {" rsup=", &rsup}, {" rsub=", &rsub}, {" lsup=", &lsup},
        {" lsub=", &lsub}, {" under=", &under}, {" upper=", &upper},
    };
    for (const auto& [label, script] : parts) {
        // Lists that are absent are left out of the text.
        if (!*script) continue;
        s += label;
        // &**script gives the stored list as a pointer for the static overload.
        s += toString(&**script);
    }
    return s;
}

std::string MathBrailleChar::toString(const BrailleObjectList* list) {
    std::string s = "[";
    if (list) {
        for (const auto& item : *list) {
            if (const BrailleChar* c = asBrailleChar(item.get())) {
                // The qualified call gives only the print text and mode, so a math item's own
                // scripts are not shown inside the list.
                s += c->BrailleChar::toString();
            } else if (const BrailleArray* a = asBrailleArray(item.get())) {
                // Items that are neither a cell nor a block add nothing to the text, and neither
                // do null items.
                s += a->toString();
            }
        }
    }
    // A null or empty list gives "[]".
    s += ']';
    return s;
}

// A formula cell: a BrailleChar of mode MATH with six optional script lists, so that a formula is a
// tree. The shared cells of the math table have no scripts; scripts are only added to cells that a
// formula reading made for one position of one formula.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "braille_char.h"

class MathBrailleChar;
using MathBrailleCharPtr = std::shared_ptr<MathBrailleChar>;
// A read-only math cell: the cells of the math table and the named math special cells.
using SharedMathBrailleChar = std::shared_ptr<const MathBrailleChar>;

class MathBrailleChar : public BrailleChar {
public:
    // Mode MATH, blank counts 0, no script lists.
    MathBrailleChar(std::string sumiji, std::string nabcc, Type type);
    // Print text, cells, type and both blank counts of c; mode MATH; no script lists (c's are not
    // taken over).
    explicit MathBrailleChar(const BrailleChar& c);
    // The same for a math cell: its scripts are not taken over (use cloneMath for a full copy).
    MathBrailleChar(const MathBrailleChar& c) : MathBrailleChar(static_cast<const BrailleChar&>(c)) {}
    MathBrailleChar& operator=(const MathBrailleChar&) = delete;

    static MathBrailleCharPtr createMath(std::string sumiji, std::string nabcc, Type type);
    // Print text, cells and type of c; blank counts 0; no scripts.
    static MathBrailleCharPtr copy(const BrailleChar& c);

    // Every value kept, script lists copied (their items shared).
    BrailleCharPtr clone() const override;
    MathBrailleCharPtr cloneMath() const;

    // Append to a script list, creating it first when absent.
    void addLSub(BrailleObjectPtr o);
    void addLSup(BrailleObjectPtr o);
    void addRSub(BrailleObjectPtr o);
    void addRSup(BrailleObjectPtr o);
    void addUnder(BrailleObjectPtr o);
    void addUpper(BrailleObjectPtr o);

    // Number of items; 0 when the list is absent.
    int getLSubSize() const { return sizeOf(lsub); }
    int getLSupSize() const { return sizeOf(lsup); }
    int getRSubSize() const { return sizeOf(rsub); }
    int getRSupSize() const { return sizeOf(rsup); }
    int getUnderSize() const { return sizeOf(under); }
    int getUpperSize() const { return sizeOf(upper); }

    // The list itself, or null when absent. The caller may change it in place.
    BrailleObjectList* getLsub() { return ptrOf(lsub); }
    BrailleObjectList* getLsup() { return ptrOf(lsup); }
    BrailleObjectList* getRsub() { return ptrOf(rsub); }
    BrailleObjectList* getRsup() { return ptrOf(rsup); }
    BrailleObjectList* getUnder() { return ptrOf(under); }
    BrailleObjectList* getUpper() { return ptrOf(upper); }
    const BrailleObjectList* getLsub() const { return ptrOf(lsub); }
    const BrailleObjectList* getLsup() const { return ptrOf(lsup); }
    const BrailleObjectList* getRsub() const { return ptrOf(rsub); }
    const BrailleObjectList* getRsup() const { return ptrOf(rsup); }
    const BrailleObjectList* getUnder() const { return ptrOf(under); }
    const BrailleObjectList* getUpper() const { return ptrOf(upper); }

    // The list, created empty first when absent; the caller fills it in place.
    BrailleObjectList& getLsubExist() { return existOf(lsub); }
    BrailleObjectList& getLsupExist() { return existOf(lsup); }
    BrailleObjectList& getRsubExist() { return existOf(rsub); }
    BrailleObjectList& getRsupExist() { return existOf(rsup); }
    BrailleObjectList& getUnderExist() { return existOf(under); }
    BrailleObjectList& getUpperExist() { return existOf(upper); }

    // True when all six lists have no items (absent or empty).
    bool isSingle() const;

    // "x(math)" followed by " rsup=[...]", " rsub=", " lsup=", " lsub=", " under=", " upper=" for
    // each present list, in that order; a present empty list shows "[]".
    std::string toString() const override;
    // "[" then, per item, print text "(" mode ")" with nothing between items, then "]". A block
    // shows its own text form; a null list gives "[]".
    static std::string toString(const BrailleObjectList* list);
    static std::string toString(const BrailleObjectList& list) { return toString(&list); }

    Kind kind() const override { return Kind::MathChar; }

private:
    using Script = std::optional<BrailleObjectList>;

    static int sizeOf(const Script& s) { return s ? static_cast<int>(s->size()) : 0; }
    static BrailleObjectList* ptrOf(Script& s) { return s ? &*s : nullptr; }
    static const BrailleObjectList* ptrOf(const Script& s) { return s ? &*s : nullptr; }
    static BrailleObjectList& existOf(Script& s) {
        if (!s) s.emplace();
        return *s;
    }

    Script rsup;
    Script rsub;
    Script lsup;
    Script lsub;
    Script under;
    Script upper;
};

inline MathBrailleCharPtr asMathBrailleChar(const BrailleObjectPtr& o) {
    return o && o->isMathBrailleChar() ? std::static_pointer_cast<MathBrailleChar>(o) : nullptr;
}
inline const MathBrailleChar* asMathBrailleChar(const BrailleObject* o) {
    return o && o->isMathBrailleChar() ? static_cast<const MathBrailleChar*>(o) : nullptr;
}

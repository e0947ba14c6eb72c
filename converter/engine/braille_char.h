// One unit of print text together with the braille cells (NABCC, one character per cell) that
// render it. See braille_object.h for who may change a cell.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "braille_object.h"

class BrailleChar;
using BrailleCharPtr = std::shared_ptr<BrailleChar>;
// A read-only cell: the cells of the character tables and the named special cells.
using SharedBrailleChar = std::shared_ptr<const BrailleChar>;

class BrailleChar : public BrailleObject {
public:
    enum class Mode { MATH = 0, TEXT = 1 };

    enum class Type {
        KANA = 0,
        CAPITAL_ALPHABET = 1,
        SMALL_ALPHABET = 2,
        SYMBOL = 3,
        NUMBER = 4,
        TENJI = 5,
        MATH = 6,
        FRAKTUR = 7,
        CALLIGRAPHY = 8,
        BOLD = 9,
        SPECIAL = 10,
    };

    // "math" / "text": the TVX mode attribute and the mode word of messages.
    static std::string_view modeName(Mode mode);
    // The constant's name, e.g. "CAPITAL_ALPHABET".
    static std::string_view typeName(Type type);

    // Print text of a braille-only mark: one private-use character per cell, U+E000 plus the NABCC
    // character's code minus 0x20 (";" gives U+E01B). Characters outside 0x20-0x7F are skipped.
    static std::string markText(std::string_view nabcc);

    BrailleChar(Mode mode, std::string sumiji, std::string nabcc, Type type);

    // A new TEXT unit without blank counts.
    static BrailleCharPtr createText(std::string sumiji, std::string nabcc, Type type);
    // A new plain BrailleChar with c's mode, print text, cells and type; the blank counts are 0 and
    // nothing of a MathBrailleChar's scripts is taken over.
    static BrailleCharPtr copy(const BrailleChar& c);

    // A copy keeping every value, blank counts included (a MathBrailleChar also keeps its script
    // lists, whose items are then shared). This is how a shared cell is put into a list.
    virtual BrailleCharPtr clone() const;

    // True when o is a BrailleChar (or MathBrailleChar) with the same print text and the same cells;
    // mode, type and blank counts take no part. Null gives false.
    bool equals(const BrailleObject* o) const;
    bool equals(const BrailleObject& o) const { return equals(&o); }
    template <class T>
    bool equals(const std::shared_ptr<T>& o) const {
        return equals(static_cast<const BrailleObject*>(o.get()));
    }

    // Print text followed by "(" mode ")": "あ(text)".
    virtual std::string toString() const;

    int getAfterSpace() const { return afterSpace; }
    int getBeforeSpace() const { return beforeSpace; }
    Mode getMode() const { return mode; }
    const std::string& getNABCC() const { return nabcc; }
    const std::string& getSumiji() const { return sumiji; }
    Type getType() const { return type; }
    void incrementAfterSpace() { ++afterSpace; }
    void incrementBeforeSpace() { ++beforeSpace; }
    // Number of cells: the number of characters of the NABCC text (counted when the text is set).
    int length() const override { return cells; }
    void setAfterSpace(int n) { afterSpace = n; }
    void setBeforeSpace(int n) { beforeSpace = n; }
    void setMode(Mode m) { mode = m; }
    void setNABCC(std::string s);
    void setSumiji(std::string s) { sumiji = std::move(s); }
    void setType(Type t) { type = t; }

    // A single blank cell (NABCC " ").
    bool isBlank() const { return nabcc == " "; }

    Kind kind() const override { return Kind::Char; }

private:
    Mode mode;
    std::string sumiji;
    std::string nabcc;
    int cells;
    Type type;
    int beforeSpace = 0;
    int afterSpace = 0;
};

// The item as a BrailleChar (a MathBrailleChar counts as one), or null when it is a block or null.
inline BrailleCharPtr asBrailleChar(const BrailleObjectPtr& o) {
    return o && o->isBrailleChar() ? std::static_pointer_cast<BrailleChar>(o) : nullptr;
}
inline const BrailleChar* asBrailleChar(const BrailleObject* o) {
    return o && o->isBrailleChar() ? static_cast<const BrailleChar*>(o) : nullptr;
}

// The element of the engine's cell lists: a braille cell unit (BrailleChar, MathBrailleChar) or a
// two-dimensional block (BrailleArray).
//
// Ownership scheme
// ----------------
// * Cells and blocks are held through std::shared_ptr.
// * The cells of the character tables and the named special cells (character_tables.h) are shared by
//   the whole process and never change. They are handed out read-only, as SharedBrailleChar /
//   SharedMathBrailleChar (shared_ptr to const), so the compiler refuses any change to them.
// * The items of a list (BrailleObjectList: the word being built, a formula's items, script lists,
//   block entries) are non-const: the formula passes rewrite script lists and block entries in place,
//   and the layout measures blocks. To put a shared cell into a list, take a copy with clone()
//   (keeps every value, blank counts included) or build a new cell; e.g.
//       word.push_back(BrailleCharFactory::getText("あ")->clone());
//   A failed formula therefore rewrites only its own copy of DUMMY, never the shared one.
// * Asking what an item is: kind(), or the helpers asBrailleChar / asMathBrailleChar / asBrailleArray
//   (braille_char.h, math_braille_char.h, braille_array.h), which give null for another kind.
#pragma once

#include <memory>
#include <vector>

class BrailleObject {
public:
    enum class Kind { Char, MathChar, Array };

    virtual ~BrailleObject() = default;

    // Width in braille cells on a line.
    virtual int length() const = 0;

    virtual Kind kind() const = 0;

    // A BrailleChar, a MathBrailleChar counting as one.
    bool isBrailleChar() const { return kind() != Kind::Array; }
    bool isMathBrailleChar() const { return kind() == Kind::MathChar; }
    bool isBrailleArray() const { return kind() == Kind::Array; }

protected:
    BrailleObject() = default;
    BrailleObject(const BrailleObject&) = default;
    BrailleObject& operator=(const BrailleObject&) = default;
};

using BrailleObjectPtr = std::shared_ptr<BrailleObject>;
using BrailleObjectList = std::vector<BrailleObjectPtr>;

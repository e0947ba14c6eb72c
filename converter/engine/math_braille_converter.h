// The math braille notations' common frame: turns the item list of one formula (math cells with script
// trees, and blocks) in place into the flat cell sequence that goes onto the braille lines. It fixes
// the order of the work and does what both notations share (decimal and digit-group points, marks for
// numbers, capitals, letter styles and Japanese words, blanks from the spacing table); a notation
// supplies the rendering of one cell with its scripts and a final pass over the finished list.
#pragma once

#include <memory>

#include "braille_char.h"
#include "braille_object.h"
#include "math_braille_char.h"

class MathBrailleConverter {
public:
    virtual ~MathBrailleConverter() = default;

    // Rewrites the list in place into the braille sequence of the formula. firstInParagraph is true
    // when the formula begins its paragraph; block entries and equation numbers pass false twice.
    virtual void convert(BrailleObjectList& list, bool firstInParagraph, bool useNumPositionPoint);

    // The shared pass: every cell with scripts is replaced by the notation's rendering of it, blocks
    // are converted entry by entry. A null list throws ApplicationException "数式変換対象がnullです。".
    virtual void convertToBrailleCharList(BrailleObjectList* list);
    void convertToBrailleCharList(BrailleObjectList& list) { convertToBrailleCharList(&list); }

    // The notation's flat rendering of one cell with its scripts. A cell of the result equal to DUMMY
    // marks a part that the notation cannot write.
    virtual BrailleObjectList convertToBrailleCharList(const MathBrailleCharPtr& c) = 0;

    // Whether a script list must be put in parentheses after its base cell.
    virtual bool needsPar(const BrailleObjectList* list) const;

    // The notation's final pass over the converted formula.
    virtual void processAfterConvert(BrailleObjectList& list, bool firstInParagraph) = 0;

    virtual void setLineCharNum(int n) { lineCharNum = n; }
    int getLineCharNum() const { return lineCharNum; }

    // True when the list is exactly one bracketed group: it opens with b, closes with the matching e.
    static bool isSinglePar(const BrailleObjectList& list, const BrailleChar& b, const BrailleChar& e);

protected:
    MathBrailleConverter() = default;

    // Table cells that the notations compare against, looked up on first use.
    struct Constants {
        SharedMathBrailleChar AST;           // "*"
        SharedMathBrailleChar CIRC;          // "circ"
        SharedMathBrailleChar PRIME;         // "prime"
        SharedMathBrailleChar DOUBLE_PRIME;  // "doubleprime"
        SharedMathBrailleChar TRIPLE_PRIME;  // "tripleprime"
    };
    const Constants& constants();

    // A fresh list item made from a shared cell (marks, blanks, the dummy).
    static BrailleObjectPtr fresh(const SharedMathBrailleChar& cell);
    // True when the item is a cell equal to the given cell; false for a block or null.
    static bool is(const BrailleObjectPtr& item, const BrailleChar& cell);
    static bool is(const BrailleObjectPtr& item, const SharedMathBrailleChar& cell) { return is(item, *cell); }

    // The shared pass on a script list; returns it for use. Throws as the shared pass does.
    BrailleObjectList& converted(BrailleObjectList* list);
    // Appends the items of an already converted list, in LEFT_PAR / RIGHT_PAR when needsPar says so.
    void appendInParWhenNeeded(BrailleObjectList& out, const BrailleObjectList& list) const;
    // Converts the list and appends it in parentheses when needed.
    void appendConverted(BrailleObjectList& out, BrailleObjectList* list);
    // Removes the first item equal to the cell from the list; true when one was removed.
    static bool removeFirst(BrailleObjectList* list, const BrailleChar& cell);

    // Rules 2 to 6 of both notations: a star, degree or prime in the right superscript is taken out
    // and written after the rest of the cell's rendering. Returns false when none applies.
    bool renderSuperscriptSigns(const MathBrailleCharPtr& c, BrailleObjectList& out);
    // The accent rule of both notations (base under the accent, then the mark, then the scripts).
    // Returns false when c is no accent.
    bool renderAccent(const MathBrailleCharPtr& c, BrailleObjectList& out);
    // The root rule of both notations. Returns false when c is no root sign.
    bool renderRoot(const MathBrailleCharPtr& c, BrailleObjectList& out);

    // The first walk of both final passes: blocks are measured; relSeen tells whether a relation stands
    // after the last comma; total is the formula's length in cells.
    struct FormulaMeasure {
        bool relSeen = false;
        int total = 0;
    };
    static FormulaMeasure measure(BrailleObjectList& list);

    // Bracket counts of the second walk of both final passes.
    struct BracketCounts {
        int left = 0, right = 0, middleLeft = 0, middleRight = 0, bigLeft = 0, bigRight = 0;
        void count(const BrailleObjectPtr& item);
        bool outside() const { return left == right && middleLeft == middleRight && bigLeft == bigRight; }
    };

    int lineCharNum = 32;

private:
    std::unique_ptr<Constants> constants_;
};

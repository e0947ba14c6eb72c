// A two-dimensional block of a formula (matrix, aligned system): rows x columns of cell lists, with
// the widths that the line layout needs. Widths are valid only after calcLength().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "braille_object.h"

class BrailleArray;
using BrailleArrayPtr = std::shared_ptr<BrailleArray>;

class BrailleArray : public BrailleObject {
public:
    enum class ExpressionMode { PRINT = 0, NOTE = 1 };
    // PARENTHESIS: marked up in round brackets; VERT: every other block.
    enum class ParType { PARENTHESIS = 0, VERT = 1 };

    // Every entry an empty list, every width 0.
    BrailleArray(int rows, int columns, ExpressionMode mode, ParType type);

    // Per row "[" + the print texts of its entries' cells, entries separated by " ", + "]".
    std::string toString() const;

    // Entry widths, then the block width: widest row + columns + 1 (PRINT) or + 2 (NOTE). A nested
    // block counts with the width it had when this one is measured.
    void calcLength();

    // Largest entry width in the column over all rows (0 without rows).
    int getColumnLength(int column) const;
    // Number of columns (length of the first row); std::out_of_range for a block without rows.
    int getColumnSize() const;
    // The entry's list, filled in place by the caller. std::out_of_range outside the block.
    BrailleObjectList& getContent(int row, int column);
    const BrailleObjectList& getContent(int row, int column) const;
    ParType getParType() const { return type; }
    ExpressionMode getExpressionMode() const { return mode; }
    int getRowSize() const { return static_cast<int>(content.size()); }
    int height() const { return getRowSize(); }
    // Block width as set by calcLength (0 before).
    int length() const override { return length_; }
    // Entry width as set by calcLength (0 before). std::out_of_range outside the block.
    int length(int row, int column) const;
    void setContent(int row, int column, BrailleObjectList list);

    Kind kind() const override { return Kind::Array; }

private:
    std::vector<std::vector<BrailleObjectList>> content;
    int length_ = 0;
    ExpressionMode mode;
    ParType type;
    std::vector<std::vector<int>> lengthArray;
};

inline BrailleArrayPtr asBrailleArray(const BrailleObjectPtr& o) {
    return o && o->isBrailleArray() ? std::static_pointer_cast<BrailleArray>(o) : nullptr;
}
inline const BrailleArray* asBrailleArray(const BrailleObject* o) {
    return o && o->isBrailleArray() ? static_cast<const BrailleArray*>(o) : nullptr;
}

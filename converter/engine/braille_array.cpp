// Blocks of formulas: entries, widths and the text form.
#include "braille_array.h"

#include <algorithm>

#include "braille_char.h"

namespace {
// A negative count makes an empty dimension rather than a huge allocation.
std::size_t dimension(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }
}  // namespace

// The entry grid and the width grid are built with the same clamped sizes, so every (row, column)
// valid in content is also valid in lengthArray; setContent and getContent only replace entries
// and never resize, which keeps the two grids aligned.
BrailleArray::BrailleArray(int rows, int columns, ExpressionMode mode_, ParType type_)
    : content(dimension(rows), std::vector<BrailleObjectList>(dimension(columns))),
      mode(mode_),
      type(type_),
      lengthArray(dimension(rows), std::vector<int>(dimension(columns), 0)) {}

std::string BrailleArray::toString() const {
    std::string s;
    for (const auto& row : content) {
        s += '[';
        bool first = true;
        for (const auto& entry : row) {
            if (!first) s += ' ';
            first = false;
            for (const auto& item : entry) {
                // A null item gives null from both casts and adds nothing. A MathBrailleChar
                // passes the first cast and adds only its print text. A nested block adds its own
                // bracketed rows, e.g. a 2x2 block of a, b / c, d gives "[a b][c d]".
                if (const BrailleChar* c = asBrailleChar(item.get())) {
                    s += c->getSumiji();
                } else if (const BrailleArray* a = asBrailleArray(item.get())) {
                    s += a->toString();
                }
            }
        }
        s += ']';
    }
    return s;
}

void BrailleArray::calcLength() {
    int widest = 0;
    for (std::size_t r = 0; r < content.size(); ++r) {
        int rowWidth = 0;
        for (std::size_t c = 0; c < content[r].size(); ++c) {
            int width = 0;
            for (const auto& item : content[r][c]) {
                if (item) width += item->length();
            }
            lengthArray[r][c] = width;
            rowWidth += width;
        }
        widest = std::max(widest, rowWidth);
    }
    // The column count is taken from the first row; every row has that count because the
    // constructor sizes them alike and nothing resizes them.
    const int columns = content.empty() ? 0 : static_cast<int>(content.front().size());
    // Example: entry widths 1, 2 in the first row and 3, 1 in the second give row widths 3 and 4,
    // so widest is 4; with 2 columns the block is 4 + 2 + 1 = 7 in PRINT mode and 8 in NOTE mode.
    length_ = widest + columns + (mode == ExpressionMode::PRINT ? 1 : 2);
}

int BrailleArray::getColumnLength(int column) const {
    int widest = 0;
    for (const auto& row : lengthArray) {
        // at() throws std::out_of_range for a column outside the block, but only when the block
        // has at least one row.
        widest = std::max(widest, row.at(static_cast<std::size_t>(column)));
    }
    return widest;
}

int BrailleArray::getColumnSize() const {
    return static_cast<int>(content.at(0).size());
}

BrailleObjectList& BrailleArray::getContent(int row, int column) {
    return content.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
}

const BrailleObjectList& BrailleArray::getContent(int row, int column) const {
    return content.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
}

int BrailleArray::length(int row, int column) const {
    return lengthArray.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
}

void BrailleArray::setContent(int row, int column, BrailleObjectList list) {
    getContent(row, column) = std::move(list);
}

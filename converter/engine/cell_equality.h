// Cell equality as BrailleChar::equals defines it (same print text and same cells), tested cells
// first: the cells are the shorter text and differ more often, so most tests end after one byte.
#pragma once

#include "braille_char.h"

inline bool sameCell(const BrailleChar* a, const BrailleChar& b) {
    if (a == nullptr) return false;
    const std::string& x = a->getNABCC();
    const std::string& y = b.getNABCC();
    if (x.size() != y.size() || (!x.empty() && x[0] != y[0])) return false;
    return x == y && a->getSumiji() == b.getSumiji();
}

inline bool sameCell(const BrailleObjectPtr& item, const BrailleChar& b) { return sameCell(asBrailleChar(item.get()), b); }

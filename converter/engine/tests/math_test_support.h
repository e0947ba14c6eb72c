// Helpers for formula tests: formula markup written compactly, read into cell trees with the
// converter's own reading, and the cells of a result written out as NABCC or print texts.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "braille_array.h"
#include "braille_char.h"
#include "character_tables.h"
#include "ndm_to_braille_converter.h"
#include "platform/encoding.h"
#include "platform/xml.h"

namespace mathtest {

// The shipped tables, loaded once for the test program.
inline void loadTables() {
    static const bool loaded = [] {
        BrailleCharFactory::load(NDM_SOURCE_DIR "/data/tables");
        return true;
    }();
    (void)loaded;
}

// Markup of one unit: its key followed by its scripts.
inline std::string u(const std::string& key, const std::string& scripts = "") {
    return "<munit>" + key + scripts + "</munit>";
}
// One unit per character of the text ("x+1" gives the units x, + and 1).
inline std::string us(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        platform::nextCodePoint(text, i);
        out += u(text.substr(start, i - start));
    }
    return out;
}
inline std::string link(const std::string& type, const std::string& items) {
    return "<mlink type=\"" + type + "\">" + items + "</mlink>";
}
inline std::string rsup(const std::string& items) { return link("rsup", items); }
inline std::string rsub(const std::string& items) { return link("rsub", items); }
inline std::string lsup(const std::string& items) { return link("lsup", items); }
inline std::string lsub(const std::string& items) { return link("lsub", items); }
inline std::string under(const std::string& items) { return link("under", items); }
inline std::string upper(const std::string& items) { return link("upper", items); }

// The cells of a list as one NABCC text; a block shows as "[" rows "|" ... "]" with its entries'
// cells separated by "/".
inline std::string nabccOf(const BrailleObjectList& list) {
    std::string out;
    for (const auto& item : list) {
        if (auto c = asBrailleChar(item)) {
            out += c->getNABCC();
        } else if (auto block = asBrailleArray(item)) {
            out += "[";
            for (int r = 0; r < block->getRowSize(); ++r) {
                if (r > 0) out += "|";
                for (int col = 0; col < block->getColumnSize(); ++col) {
                    if (col > 0) out += "/";
                    out += nabccOf(block->getContent(r, col));
                }
            }
            out += "]";
        }
    }
    return out;
}

// The print texts of the top-level cells, separated by "|".
inline std::string sumijiOf(const BrailleObjectList& list) {
    std::string out;
    for (const auto& item : list) {
        if (!out.empty()) out += "|";
        if (auto c = asBrailleChar(item)) out += c->getSumiji();
        else out += "<block>";
    }
    return out;
}

// A converter that reads formula markup without a document and exposes its working state.
class FormulaConverter : public NDMtoBrailleConverter {
public:
    FormulaConverter() : NDMtoBrailleConverter("formula.ndm", "formula.tvx") {}

    // Reads "<mblock>" markup "</mblock>" into a new list.
    BrailleObjectList read(const std::string& markup) {
        doc = platform::parseXmlMemory("<mblock>" + markup + "</mblock>");
        BrailleObjectList list;
        plusMathCharsToList(list, xmlDocGetRootElement(doc.get()));
        return list;
    }

    // Reads and converts in the current notation.
    BrailleObjectList convertFormula(const std::string& markup, bool firstInParagraph = false,
                                     bool numPositionPoint = false) {
        BrailleObjectList list = read(markup);
        mbConverter->convert(list, firstInParagraph, numPositionPoint);
        return list;
    }

    using NDMtoBrailleConverter::boList;
    using NDMtoBrailleConverter::isMathLastChar;
    using NDMtoBrailleConverter::lineHeight;
    using NDMtoBrailleConverter::lineLength;
    using NDMtoBrailleConverter::msgLists;
    using NDMtoBrailleConverter::word;
    using NDMtoBrailleConverter::wordLength;

    platform::XmlDocPtr doc;
};

}  // namespace mathtest

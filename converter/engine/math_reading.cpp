// Formula reading: an "mblock" element is read into math cells with their script trees and blocks,
// converted by the current math notation, reported where it cannot be converted, given its math mark
// and blanks, and placed on the lines cell by cell, with breaks before equals signs and at separators.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

#include "character_tables.h"
#include "engine_exceptions.h"
#include "ndm_to_braille_converter.h"
#include "platform/encoding.h"
#include "platform/xml.h"

namespace {

using MC = MathBrailleChars;

const std::string TAB_KEY = "Tab";
const std::string DUMMY_TEXT = "DUMMY";

// The value of the node's first child when that child is text (the key of a "munit"); nothing when
// the node has no child or its first child is an element.
std::optional<std::string> firstChildValue(const xmlNode* node) {
    if (!node || !node->children) return std::nullopt;
    const xmlNode* first = node->children;
    if (first->type != XML_TEXT_NODE && first->type != XML_CDATA_SECTION_NODE) return std::nullopt;
    return first->content ? std::string(reinterpret_cast<const char*>(first->content)) : std::string();
}

std::vector<xmlNode*> childNodes(const xmlNode* node) {
    std::vector<xmlNode*> nodes;
    for (xmlNode* c = node ? node->children : nullptr; c; c = c->next) nodes.push_back(c);
    return nodes;
}

// What a pretty-printed formula holds between its elements: white space, comments and processing
// instructions. None of it is formula material.
bool isIgnorable(const xmlNode* node) {
    if (node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE) return true;
    if (node->type != XML_TEXT_NODE) return false;
    const std::string_view text = node->content ? reinterpret_cast<const char*>(node->content) : "";
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The children that carry formula material.
std::vector<xmlNode*> formulaNodes(const xmlNode* node) {
    std::vector<xmlNode*> nodes;
    for (xmlNode* c = node ? node->children : nullptr; c; c = c->next)
        if (!isIgnorable(c)) nodes.push_back(c);
    return nodes;
}

[[noreturn]] void throwUnexpectedNode(const xmlNode* node) {
    throw ApplicationException("marray,munit,box要素以外の数式要素があります。タグ名 : " + platform::domNodeName(node));
}

bool isCell(const BrailleObjectPtr& item, const BrailleChar& cell) {
    auto c = asBrailleChar(item);
    return c && c->equals(cell);
}

// The first character of the text when it is one of the small kana, else nothing.
std::optional<std::string> leadingSmallKana(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::size_t i = 0;
    const char32_t first = platform::nextCodePoint(text, i);
    if (NDMtoBrailleConverter::smallKana.find(first) == std::u32string_view::npos) return std::nullopt;
    return text.substr(0, i);
}

}  // namespace

void NDMtoBrailleConverter::convertMBlock(xmlNode* mblock, bool firstInParagraph, int indent) {
    boList.clear();
    try {
        plusMathCharsToList(boList, mblock);
    } catch (const std::out_of_range&) {
        // An entry outside its block: what was read stays, and a dummy marks the rest.
        boList.push_back(MathBrailleChar::copy(*MC::DUMMY));
    }

    boListOld = boList;
    mbConverter->convert(boList, firstInParagraph, useNumPositionPoint);

    // A dummy carries the text form of the part the notation could not write after its own text.
    for (const auto& item : boList) {
        auto c = asBrailleChar(item);
        if (!c || c->getSumiji().compare(0, DUMMY_TEXT.size(), DUMMY_TEXT) != 0) continue;
        addMessage(MessageList::MessageType::UNDIF_MATH, Message(lineCount(), c->getSumiji().substr(DUMMY_TEXT.size())));
        c->setSumiji(DUMMY_TEXT);
    }

    if (boList.empty()) return;

    // The math mark opens the formula unless it goes on a math run on the same line.
    const bool continuesMath = !firstInParagraph && isMathLastChar && getLastNabcc() != space;
    if (!continuesMath) {
        const BrailleObjectPtr& front = boList.front();
        bool noMark;
        if (mathConverterType != HIGH_SCHOOL) {
            noMark = isCell(front, *MC::CDOTS);
        } else {
            noMark = front->isBrailleArray() || isCell(front, *MC::NUMBER_MARK) || isCell(front, *MC::JP_PAR) ||
                     isCell(front, *MC::CDOTS);
        }
        if (!noMark) boList.insert(boList.begin(), MC::MATH_MARK->clone());
    }

    // Blanks before the formula. Text still waiting in the word counts as being on the line, so a
    // formula after text gets its blank also when that text begins a line.
    if (firstInParagraph) {
        addToWord(TextBrailleChars::SPACE);
        addToWord(TextBrailleChars::SPACE);
    } else if (!isMathLastChar && (lineLength != 0 || wordLength != 0) && getLastNabcc() != space) {
        const std::optional<std::string> last = getLastSumiji(false);
        const bool afterOpening =
            last && BrailleCharFactory::contains(BrailleCharFactory::parBeginSumijiList(), *last);
        if (!afterOpening && wordLength + lineLength != lineCharNum) addToWord(TextBrailleChars::SPACE);
    }
    appendWord(indent);

    for (const auto& item : boList) {
        if (auto block = asBrailleArray(item)) {
            for (int r = 0; r < block->getRowSize(); ++r)
                for (int c = 0; c < block->getColumnSize(); ++c) addDoubleCapitalMark(block->getContent(r, c));
            block->calcLength();
        }
    }

    for (std::size_t i = 0; i < boList.size(); ++i) {
        const BrailleObjectPtr item = boList[i];
        if (auto block = asBrailleArray(item)) {
            appendArray(*block, indent);
        } else if (auto c = asBrailleChar(item)) {
            addMathBrailleChar(c, static_cast<int>(i), indent);
        }
    }

    appendWord(indent, groupFirstLine(), true);

    // Blanks after: two after a formula with a relation at its top level, one after others, none
    // when the formula ends in a blank or the math mark.
    const std::string last = getLastNabcc();
    if (last != space && last != MC::MATH_MARK->getNABCC()) {
        bool relation = false;
        for (const auto& item : boListOld)
            if (BrailleCharFactory::contains(BrailleCharFactory::relationalOpList(), item.get())) relation = true;
        addToWord(TextBrailleChars::SPACE);
        if (relation) addToWord(TextBrailleChars::SPACE);
    }
    appendWord(indent);
    isMathLastChar = true;
}

void NDMtoBrailleConverter::plusMathCharsToList(BrailleObjectList& list, xmlNode* node) {
    const std::vector<xmlNode*> children = formulaNodes(node);
    for (std::size_t n = 0; n < children.size(); ++n) {
        xmlNode* child = children[n];
        if (platform::isElement(child, "marray")) {
            const std::string type = platform::attribute(child, "type");
            const std::string rightpar = platform::attribute(child, "rightpar");
            if (type == "curly" && rightpar == "empty") {
                // A brace on the left only (a system of equations): the rows become lines of the formula.
                const std::vector<xmlNode*> rows = formulaNodes(child);
                for (std::size_t r = 0; r < rows.size(); ++r) {
                    if (rows[r]->type != XML_ELEMENT_NODE) throwUnexpectedNode(rows[r]);
                    if (r > 0) {
                        list.push_back(MC::EQ_SEPARATOR->clone());
                        list.push_back(MC::MATH_MARK->clone());
                    }
                    plusMathCharsToList(list, rows[r]);
                }
            } else if (type == "empty") {
                continue;
            } else {
                insertMelemUnit(child);
                const std::vector<xmlNode*> rows = formulaNodes(child);
                if (rows.empty()) throw std::out_of_range("marray without rows");
                int columns = 0;
                for (xmlNode* e = rows.front()->children; e; e = e->next)
                    if (platform::isElement(e, "melemunit")) ++columns;
                const auto kind = type == "parenthesis" ? BrailleArray::ParType::PARENTHESIS : BrailleArray::ParType::VERT;
                auto block = std::make_shared<BrailleArray>(static_cast<int>(rows.size()), columns, arrayExpMode, kind);
                for (std::size_t r = 0; r < rows.size(); ++r) {
                    const std::vector<xmlNode*> entries = childNodes(rows[r]);
                    for (std::size_t c = 0; c < entries.size(); ++c)
                        plusMathCharsToList(block->getContent(static_cast<int>(r), static_cast<int>(c)), entries[c]);
                }
                list.push_back(block);
            }
        } else if (platform::isElement(child, "munit")) {
            xmlNode* unit = child;
            std::string key = firstChildValue(unit).value_or(std::string());
            // A kana followed by a small kana is looked up as one key, with the second unit's
            // attributes and scripts. A unit without text takes nothing on.
            if (!key.empty() && n + 1 < children.size() && platform::isElement(children[n + 1], "munit")) {
                if (auto small = leadingSmallKana(firstChildValue(children[n + 1]).value_or(std::string()))) {
                    key += *small;
                    unit = children[++n];
                }
            }
            MathBrailleCharPtr cell = getMathBrailleChar(unit, key);
            auto lastCell = list.empty() ? nullptr : asBrailleChar(list.back());
            if (key == TAB_KEY || (lastCell && lastCell->getType() == BrailleChar::Type::KANA) ||
                !cell->equals(*MC::SPACE))
                list.push_back(cell);
        } else if (platform::isElement(child, "box")) {
            if (!child->children) continue;
            const bool unit = platform::attribute(child, "style") == "単位";
            if (unit) list.push_back(MC::UNIT_PAR_BEGIN->clone());
            plusMathCharsToList(list, child);
            if (unit) list.push_back(MC::UNIT_PAR_END->clone());
        } else {
            throwUnexpectedNode(child);
        }
    }
}

MathBrailleCharPtr NDMtoBrailleConverter::getMathBrailleChar(xmlNode* munit, const std::string& key) {
    if (!platform::isElement(munit, "munit")) throw ApplicationException("munitでないものから数式文字をつくろうとしています。");
    const std::string style = platform::attribute(munit, "style");
    const std::string bold = platform::attribute(munit, "bold");

    MathBrailleCharPtr cell;
    try {
        // A unit without text is a key that no table holds.
        if (key.empty()) throw UndefinitedLetterException(key);
        cell = std::make_shared<MathBrailleChar>(*BrailleCharFactory::getMath(key));
        if (style == "frak") cell->setType(BrailleChar::Type::FRAKTUR);
        else if (style == "cal") cell->setType(BrailleChar::Type::CALLIGRAPHY);
        else if (bold == "1") cell->setType(BrailleChar::Type::BOLD);
    } catch (const UndefinitedLetterException& e) {
        cell = MathBrailleChar::copy(*MC::DUMMY);
        addMessage(MessageList::MessageType::UNDIF_LETTER,
                   Message(lineCount(), e.getMessage() + "<" + std::string(BrailleChar::modeName(BrailleChar::Mode::MATH)) + ">"));
    }

    // The scripts follow the key's text; a unit without text has scripts only.
    xmlNode* child = munit->children;
    if (child && (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)) child = child->next;
    for (; child; child = child->next) {
        if (isIgnorable(child)) continue;
        if (child->type != XML_ELEMENT_NODE) {
            const std::string value = child->content ? reinterpret_cast<const char*>(child->content) : "";
            throw ApplicationException("munit内にタグ要素以外(テキストなど)があります。値 : " + value);
        }
        if (!platform::isElement(child, "mlink"))
            throw ApplicationException("munitにmlink以外の要素があります。タグ名 : " + platform::domNodeName(child));
        const std::string type = platform::attribute(child, "type");
        BrailleObjectList* script = nullptr;
        if (type == "rsup") script = &cell->getRsupExist();
        else if (type == "rsub") script = &cell->getRsubExist();
        else if (type == "lsup") script = &cell->getLsupExist();
        else if (type == "lsub") script = &cell->getLsubExist();
        else if (type == "under") script = &cell->getUnderExist();
        else if (type == "upper") script = &cell->getUpperExist();
        else throw ApplicationException("予想しないmlinkタイプがあります : " + type);
        plusMathCharsToList(*script, child);
    }
    return cell;
}

void NDMtoBrailleConverter::insertMelemUnit(xmlNode* marray) {
    for (xmlNode* row : formulaNodes(marray)) {
        if (row->type != XML_ELEMENT_NODE) throwUnexpectedNode(row);
        std::vector<xmlNode*> entries{xmlNewDocNode(marray->doc, nullptr, BAD_CAST "melemunit", nullptr)};
        for (xmlNode* x : childNodes(row)) {
            xmlUnlinkNode(x);
            if (firstChildValue(x) == TAB_KEY) {
                xmlFreeNode(x);
                entries.push_back(xmlNewDocNode(marray->doc, nullptr, BAD_CAST "melemunit", nullptr));
            } else {
                xmlAddChild(entries.back(), x);
            }
        }
        for (xmlNode* e : entries) xmlAddChild(row, e);
    }
}

void NDMtoBrailleConverter::addMathBrailleChar(const BrailleCharPtr& c, int index, int indent) {
    LineRef line = groupFirstLine();

    if (index > 1 && c->equals(*MC::EQUAL)) {
        // An equals sign after the first two items: break before it when the part up to the next
        // equals sign or separator does not fit on the line. The part is read in place, up to its
        // end only, so that a formula of many equals signs is read once.
        if (lineLength != 0 || wordLength != 0) {
            const std::size_t from = std::min(static_cast<std::size_t>(index), boList.size());
            std::size_t end = from;
            for (; end < boList.size(); ++end) {
                if (isCell(boList[end], *MC::EQ_SEPARATOR) || isCell(boList[end], *MC::EQ_SEPARATOR2) ||
                    (end > from && isCell(boList[end], *MC::EQUAL)))
                    break;
            }
            int part = 0;
            for (std::size_t k = from; k < end; ++k) part += boList[k]->length();
            for (std::size_t k = end; k-- > from && isCell(boList[k], *MC::SPACE);) --part;
            int cur = getCharLength(line);
            bool fits = lineCharNum >= cur + wordLength + part;
            if (!fits) {
                line = appendWord(indent, line, false);
                cur = getCharLength(line);
                fits = lineCharNum >= cur + part;
            }
            if (!fits) {
                addToWord(MC::CONNECT_MARK);
                line = appendWord(indent, line);
                appendBRForward(line, lineHeight);
                appendNewLine();
            }
        }
    } else if (BrailleCharFactory::contains(BrailleCharFactory::operatorList(), *c)) {
        // An operator never stays in one word with what precedes it.
        line = appendWord(indent, line);
    }

    if (c->equals(*MC::EQ_SEPARATOR)) {
        line = appendWord(indent, line);
        appendBRForward(line, lineHeight);
        appendNewLine();
        appendSeparator(lastLine());
        addToWord(MC::SPACE);
        addToWord(MC::SPACE);
    } else if (c->equals(*MC::EQ_SEPARATOR2)) {
        appendWord(indent, line);
    } else {
        addToWord(BrailleObjectPtr(c));
    }
}

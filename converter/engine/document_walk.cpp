// The document walk: every paragraph of the body in turn, as a heading (with its indent and the blank
// line before it), a page-number paragraph (which sets the print page number), a framed block or an
// ordinary paragraph whose text, characters, emphasis, formulas and equation numbers are converted in
// order. Text that the walk has no place for (outside the paragraphs, or in an element it does not
// know) is named in a message where it stands, never dropped unseen.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "character_tables.h"
#include "engine_exceptions.h"
#include "ndm_to_braille_converter.h"
#include "platform/encoding.h"
#include "platform/xml.h"

namespace {

using Type = BrailleChar::Type;
using Mode = BrailleChar::Mode;
using TB = TextBrailleChars;
using MB = MathBrailleChars;

const std::string HEADING = "見出し";
const std::string PAGE_NUMBER = "ページ番号";
// Print text of a dummy cell; the notation appends the text form of what it could not write.
const std::string DUMMY_TEXT = "DUMMY";
const std::string BEGIN_MARK = "begin";
const std::vector<std::string> BLOCK_NAMES = {"キャプション付きの図", "命題・囲み強調文", "表"};

// Frame cells of the framed blocks: text marks whose print form is the private-use character of
// their NABCC.
const BrailleChar& frameCell(const char* nabcc) {
    static const BrailleChar topFirst(Mode::TEXT, BrailleChar::markText("6"), "6", Type::SPECIAL);
    static const BrailleChar middle(Mode::TEXT, BrailleChar::markText("3"), "3", Type::SPECIAL);
    static const BrailleChar topLast(Mode::TEXT, BrailleChar::markText("4"), "4", Type::SPECIAL);
    static const BrailleChar bottomFirst(Mode::TEXT, BrailleChar::markText("H"), "H", Type::SPECIAL);
    static const BrailleChar bottomLast(Mode::TEXT, BrailleChar::markText("J"), "J", Type::SPECIAL);
    switch (nabcc[0]) {
        case '6': return topFirst;
        case '4': return topLast;
        case 'H': return bottomFirst;
        case 'J': return bottomLast;
        default: return middle;
    }
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Removes every "begin" followed by any one character (the style's "begin." marks).
std::string removeBeginMarks(const std::string& style) {
    std::string out;
    std::size_t i = 0;
    while (i < style.size()) {
        if (style.compare(i, BEGIN_MARK.size(), BEGIN_MARK) == 0 && i + BEGIN_MARK.size() < style.size()) {
            std::size_t next = i + BEGIN_MARK.size();
            platform::nextCodePoint(style, next);
            i = next;
            continue;
        }
        out += style[i++];
    }
    return out;
}

bool isElement(const xmlNode* n, const char* name) { return n != nullptr && platform::isElement(n, name); }

std::string textValue(const xmlNode* n) {
    return n != nullptr && n->content != nullptr ? reinterpret_cast<const char*>(n->content) : std::string();
}

// The value of an element's first child when that child is text; nothing otherwise.
std::optional<std::string> firstChildText(const xmlNode* element) {
    const xmlNode* first = element ? element->children : nullptr;
    if (first == nullptr || first->type != XML_TEXT_NODE) return std::nullopt;
    return textValue(first);
}

bool hasContent(const xmlNode* n) { return n->children != nullptr; }

// Moves all children of from to the end of to.
void moveChildren(xmlNode* from, xmlNode* to) {
    while (xmlNode* c = from->children) {
        xmlUnlinkNode(c);
        xmlAddChild(to, c);
    }
}

// A decimal integer: optional sign, then ASCII or full-width digits, within the signed 32-bit range.
std::optional<std::int64_t> parsePageNumber(const std::string& text) {
    const std::u32string t = platform::utf8ToU32(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == U'+' || t[i] == U'-')) negative = t[i++] == U'-';
    if (i == t.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; i < t.size(); ++i) {
        int d;
        if (t[i] >= U'0' && t[i] <= U'9')
            d = static_cast<int>(t[i] - U'0');
        else if (t[i] >= U'０' && t[i] <= U'９')
            d = static_cast<int>(t[i] - U'０');
        else
            return std::nullopt;
        value = value * 10 + d;
        if (value > std::int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return value;
}

// Nothing but blanks, ideographic ones included: no text that a reader would miss.
bool holdsNoText(const std::string& s) {
    std::string_view rest = s;
    for (std::size_t pos; (pos = rest.find_first_not_of(" \t\r\n")) != std::string_view::npos;) {
        rest.remove_prefix(pos);
        if (!rest.starts_with("\u3000")) return false;
        rest.remove_prefix(std::string_view("\u3000").size());
    }
    return true;
}

// Comments and processing instructions carry nothing to convert.
bool isSkipped(const xmlNode* n) { return n->type == XML_COMMENT_NODE || n->type == XML_PI_NODE; }

bool isText(const xmlNode* n) { return n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE; }

// The elements a paragraph's walk converts or, like "br", knowingly passes over.
bool isParagraphVocabulary(const xmlNode* n) {
    for (const char* name : {"char", "box", "b", "i", "mblock", "br", "p"})
        if (platform::isElement(n, name)) return true;
    return false;
}

bool hasParagraph(const xmlNode* n) {
    for (const xmlNode* c = n->children; c != nullptr; c = c->next)
        if (platform::isElement(c, "p") || (c->type == XML_ELEMENT_NODE && hasParagraph(c))) return true;
    return false;
}

// One step of the walk in document order: a paragraph to convert, or content outside every
// paragraph (text, or an element without paragraphs) that the walk has no place for.
struct WalkItem {
    xmlNode* node;
    bool paragraph;
};

// The paragraphs below the node at any depth, in document order, with what stands outside them. A
// paragraph that is a direct child of a paragraph is converted in its place by the outer one.
void collectWalk(xmlNode* node, bool insideParagraph, std::vector<WalkItem>& items) {
    for (xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (platform::isElement(c, "p")) {
            if (!platform::isElement(node, "p")) items.push_back({c, true});
            collectWalk(c, true, items);
        } else if (insideParagraph) {
            if (c->type == XML_ELEMENT_NODE) collectWalk(c, true, items);
        } else if (isText(c)) {
            if (!holdsNoText(textValue(c))) items.push_back({c, false});
        } else if (c->type == XML_ELEMENT_NODE) {
            if (hasParagraph(c))
                collectWalk(c, false, items);
            else if (!holdsNoText(platform::textContent(c)))
                items.push_back({c, false});
        }
    }
}

// A short one-line form of a node's text for a message.
std::string excerpt(const xmlNode* node) {
    std::string text = platform::textContent(node);
    for (char& ch : text)
        if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
    const std::size_t from = text.find_first_not_of(' ');
    text.erase(0, from == std::string::npos ? text.size() : from);
    text.erase(text.find_last_not_of(' ') + 1);
    constexpr std::size_t kMaxChars = 40;
    std::size_t pos = 0;
    for (std::size_t n = 0; n < kMaxChars && pos < text.size(); ++n) platform::nextCodePoint(text, pos);
    if (pos < text.size()) text = text.substr(0, pos) + "…";
    return text;
}

int saturatingAdd(int a, int b) {
    const std::int64_t s = std::int64_t{a} + b;
    return static_cast<int>(std::clamp<std::int64_t>(s, INT32_MIN, INT32_MAX));
}

}  // namespace

void NDMtoBrailleConverter::reportLeftOut(const std::string& what, const xmlNode* node) {
    addMessage(MessageList::MessageType::LEFT_OUT, Message(lineCount(), what + "「" + excerpt(node) + "」"));
}

void NDMtoBrailleConverter::convert() {
    if (ndmBody == nullptr) throw ApplicationException("文書に本文（body要素）がありません。");
    // Every body of the document is walked in turn (a second body is no less text), each with what
    // stands outside its paragraphs, which is named in the messages where it stands.
    std::vector<WalkItem> walk;
    for (xmlNode* body : platform::descendantsByName(xmlDocGetRootElement(ndmBody->doc), BODY)) {
        bool nested = false;
        for (const xmlNode* a = body->parent; a != nullptr && !nested; a = a->parent) nested = isElement(a, BODY);
        if (!nested) collectWalk(body, false, walk);
    }
    std::vector<xmlNode*> paragraphs;
    std::vector<std::vector<xmlNode*>> before(1);  // content outside the paragraphs, by the paragraph it precedes
    for (const WalkItem& item : walk) {
        if (item.paragraph) {
            paragraphs.push_back(item.node);
            before.emplace_back();
        } else {
            before.back().push_back(item.node);
        }
    }
    const auto reportBefore = [&](std::size_t index) {
        for (const xmlNode* n : before[index])
            reportLeftOut(n->type == XML_ELEMENT_NODE
                              ? "段落の外の要素<" + platform::domNodeName(n) + ">"
                              : std::string("段落の外のテキスト"),
                          n);
    };
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        reportBefore(i);
        xmlNode* p = paragraphs[i];
        appendNewLine();
        const std::string style = platform::attribute(p, "style");
        if (contains(style, HEADING)) {
            std::vector<xmlNode*> group{p};
            std::string reduced = style;
            if (contains(style, "begin.")) {
                reduced = removeBeginMarks(style);
                if (!contains(style, "end")) {
                    while (true) {
                        if (++i >= paragraphs.size())
                            throw ApplicationException("見出しの「begin.」に対応する「end.」の段落がありません。");
                        reportBefore(i);
                        group.push_back(paragraphs[i]);
                        if (contains(platform::attribute(paragraphs[i], "style"), "end")) break;
                    }
                }
            }
            convertHeadline(reduced, group);
        } else if (style == PAGE_NUMBER) {
            getPageNum(p);
            tvxBody.pop_back();
        } else {
            const auto isBlock = [&](const std::string& prefix) {
                return std::any_of(BLOCK_NAMES.begin(), BLOCK_NAMES.end(),
                                   [&](const std::string& name) { return style == name || style == prefix + name; });
            };
            if (isBlock("begin.")) {
                appendFrameLine(true);
                appendBR();
                appendNewLine();
            }
            convertP(p, 0);
            if (isBlock("end.")) {
                appendNewLine();
                appendFrameLine(false);
                appendBR();
            }
        }
    }
    reportBefore(paragraphs.size());
}

// A frame line fills the line exactly: first cell, lineCharNum - 2 middle cells, last cell.
void NDMtoBrailleConverter::appendFrameLine(bool top) {
    appendChar(frameCell(top ? "6" : "H"));
    for (int i = 2; i < lineCharNum; ++i) appendChar(frameCell("3"));
    appendChar(frameCell(top ? "4" : "J"));
}

void NDMtoBrailleConverter::convertHeadline(const std::string& style, const std::vector<xmlNode*>& paragraphs) {
    if (style != "大見出し") {
        const LineRef before = previousLine(lastLine());
        if (!hasLine(before) || before->charCount() > 0) {
            appendWord(0);
            appendBR();
            appendNewLine();
        }
    }
    int indent;
    if (style == "大見出し")
        indent = indent1;
    else if (style == "中見出し")
        indent = indent2;
    else if (style == "小見出し")
        indent = indent3;
    else
        throw ApplicationException("見出しのスタイルが不正です。");
    // An indent wider than the line leaves no room on any line; more blanks than the line holds
    // would only cost memory.
    indent = std::min(indent, std::max(lineCharNum, 0));
    const int continuation = std::min(saturatingAdd(indent, 2), std::max(lineCharNum, 0));
    for (std::size_t k = 0; k < paragraphs.size(); ++k) {
        if (k > 0) appendNewLine();
        const int blanks = k == 0 ? indent : continuation;
        for (int b = 0; b < blanks; ++b) addCopyToWord(TB::SPACE);
        convertP(paragraphs[k], continuation);
    }
}

void NDMtoBrailleConverter::getPageNum(xmlNode* paragraph) {
    std::string page;
    for (xmlNode* c = paragraph->children; c != nullptr; c = c->next) {
        if (c->type == XML_TEXT_NODE) {
            page += textValue(c);
        } else if (isElement(c, "char")) {
            const std::string t = platform::textContent(c);
            page += t == "Space" ? " " : t;
        }
    }
    if (orgpage.empty()) {
        if (const auto n = parsePageNumber(page)) {
            const std::string previous = std::to_string(*n - 1);
            auto line = std::find_if(tvxBody.begin(), tvxBody.end(),
                                     [](const TvxLine& l) { return !l.hasOrgpage || l.orgpage.empty(); });
            for (; line != tvxBody.end() && !(line->hasOrgpage && !line->orgpage.empty()); ++line) {
                line->hasOrgpage = true;
                line->orgpage = previous;
            }
        }
    }
    orgpage = page;
}

void NDMtoBrailleConverter::convertP(xmlNode* paragraph, int indent) {
    isMathLastChar = false;
    // Comments and processing instructions are passed over, also when they open the paragraph.
    xmlNode* first = paragraph->children;
    while (first != nullptr && isSkipped(first)) first = first->next;
    if (first != nullptr && indent == 0) {
        const int n = getIntentNum(first);
        if (n >= 1)
            for (int b = 0; b < std::max(n, 2); ++b) addCopyToWord(TB::SPACE);
    }
    // After a paragraph nested in this one, the rest of this one goes on on a line of its own.
    bool resume = false;
    for (xmlNode* child = first; child != nullptr;) {
        xmlNode* next = child->next;
        if (isSkipped(child)) {
            child = next;
            continue;
        }
        if (resume) {
            appendNewLine();
            isMathLastChar = false;
            resume = false;
        }
        if (isText(child)) {
            convertText(textValue(child), indent);
        } else if (child->type != XML_ELEMENT_NODE) {
            throw ApplicationException("予想しないノードがあります。NodeType : " +
                                       std::to_string(platform::domNodeType(child)));
        } else if (isElement(child, "p")) {
            // A paragraph inside a paragraph is converted where it stands, as a paragraph of its
            // own: this one's lines end before it.
            appendWord(indent);
            appendBRForward(groupFirstLine(), lineHeight);
            appendNewLine();
            convertP(child, indent);
            resume = true;
        } else if (!isParagraphVocabulary(child)) {
            if (!holdsNoText(platform::textContent(child)))
                reportLeftOut("段落内の要素<" + platform::domNodeName(child) + ">", child);
        } else if (isElement(child, "char")) {
            if (const auto t = firstChildText(child)) convertChar(*t, indent);
        } else if (isElement(child, "box")) {
            const std::string boxStyle = platform::attribute(child, "style");
            if (boxStyle == "eqno")
                convertEqNoBox(child, indent);
            else if (boxStyle == "文中数式番号")
                convertInTextEqNo(child, indent);
            else
                convertBoxChildren(child, child == first, indent);
        } else if (isElement(child, "b")) {
            xmlNode* c = child->children;
            if (c == nullptr) {
            } else if (c->type == XML_TEXT_NODE) {
                convertText(textValue(c), indent);
            } else if (isElement(c, "char")) {
                if (const auto t = firstChildText(c)) convertChar(*t, indent);
            } else {
                throw ApplicationException("bタグの中に予想しない要素があります。");
            }
        } else if (isElement(child, "i")) {
            xmlNode* c = child->children;
            if (c == nullptr) {
            } else if (c->type == XML_TEXT_NODE) {
                convertText(textValue(c), indent);
            } else if (isElement(c, "b")) {
                if (const auto t = firstChildText(c)) convertText(*t, indent);
            } else if (isElement(c, "char")) {
                if (const auto t = firstChildText(c)) convertChar(*t, indent);
            } else {
                throw ApplicationException("iタグの中に予想しない要素があります。");
            }
        } else if (isElement(child, "mblock")) {
            next = mergeAndConvertMBlock(child, child == first, indent);
        }
        child = next;
    }
    if (resume) return;  // the nested paragraph ended the lines
    appendWord(indent);
    appendBRForward(groupFirstLine(), lineHeight);
}

// Merges the formula material that directly follows the mblock into it, converts it and returns the
// node where the paragraph's walk goes on.
xmlNode* NDMtoBrailleConverter::mergeAndConvertMBlock(xmlNode* mblock, bool isFirst, int indent) {
    xmlNode* current = mblock;
    while (true) {
        xmlNode* s = current->next;
        if (s == nullptr || s->type != XML_ELEMENT_NODE) break;
        if (isElement(s, "br")) {
            xmlNode* after = s->next;
            if (!isElement(after, "mblock") || !hasContent(after)) break;
            moveChildren(after, mblock);
            current = after;
        } else if (isElement(s, "mblock")) {
            if (!hasContent(s)) break;
            moveChildren(s, mblock);
            current = s;
        } else if (isElement(s, "box") && isElement(s->children, "mblock")) {
            xmlNode* inner = s->children;
            while (xmlNode* c = inner->children) {
                xmlUnlinkNode(c);
                xmlAddPrevSibling(inner, c);
            }
            xmlUnlinkNode(inner);
            xmlFreeNode(inner);
            xmlNode* after = s->next;
            xmlUnlinkNode(s);
            xmlAddChild(mblock, s);
            if (!isElement(after, "mblock") || !hasContent(after)) break;
            moveChildren(after, mblock);
            current = after;
        } else {
            break;
        }
    }
    convertMBlock(mblock, isFirst, indent);
    return current->next;
}

void NDMtoBrailleConverter::convertBoxChildren(xmlNode* box, bool boxIsFirst, int indent) {
    for (xmlNode* c = box->children; c != nullptr; c = c->next) {
        if (isText(c))
            convertText(textValue(c), indent);
        else if (isElement(c, "char")) {
            if (const auto t = firstChildText(c)) convertChar(*t, indent);
        } else if (isElement(c, "mblock"))
            convertMBlock(c, boxIsFirst && c == box->children, indent);
        else if (c->type == XML_ELEMENT_NODE && !isParagraphVocabulary(c) && !holdsNoText(platform::textContent(c)))
            reportLeftOut("box内の要素<" + platform::domNodeName(c) + ">", c);
    }
}

BrailleObjectList NDMtoBrailleConverter::getEqNum(xmlNode* box) {
    BrailleObjectList list;
    if (eqNumPosition == EqNumPosition::UPPER) list.push_back(MB::MATH_MARK->clone());
    const auto lookUp = [&](const std::string& key) -> SharedBrailleChar {
        if (SharedBrailleChar c = BrailleCharFactory::findMath(key)) return c;
        addMessage(MessageList::MessageType::UNDIF_LETTER,
                   Message(lineCount(), key + "<" + std::string(BrailleChar::modeName(Mode::MATH)) + ">"));
        return MB::DUMMY;
    };
    const auto lastIsNumber = [&] {
        const BrailleChar* last = list.empty() ? nullptr : asBrailleChar(list.back().get());
        return last != nullptr && last->getType() == Type::NUMBER;
    };
    const auto isCell = [](const BrailleObjectPtr& item, const SharedBrailleChar& cell) {
        const BrailleChar* c = asBrailleChar(item.get());
        return c != nullptr && c->equals(cell.get());
    };
    for (xmlNode* child = box->children; child != nullptr; child = child->next) {
        if (child->type == XML_TEXT_NODE) {
            const std::u32string t = platform::utf8ToU32(textValue(child));
            for (char32_t ch : t) {
                SharedBrailleChar c = lookUp(platform::codePointToUtf8(ch));
                if (c->getType() == Type::NUMBER && !lastIsNumber())
                    list.push_back(MB::NUMBER_MARK->clone());
                else if (c->getType() == Type::CAPITAL_ALPHABET)
                    list.push_back(MB::CAPITAL_MARK->clone());
                else if (c->equals(TB::PERIOD.get()) || c->equals(MB::PERIOD.get()))
                    c = MB::SPECIAL_PERIOD;
                list.push_back(c->clone());
            }
        } else if (isElement(child, "char")) {
            const std::string text = platform::textContent(child);
            if (text.empty()) continue;
            SharedBrailleChar c = lookUp(text);
            if (c->getType() == Type::NUMBER && !lastIsNumber())
                list.push_back(MB::NUMBER_MARK->clone());
            else if (c->getType() == Type::CAPITAL_ALPHABET)
                list.push_back(TB::CAPITAL_MARK->clone());
            else if (c->equals(MB::DECIMAL_POINT.get()))
                c = MB::SPECIAL_PERIOD;
            list.push_back(c->clone());
        } else if (isElement(child, "mblock")) {
            // Each formula of the number is converted on its own: converting the whole list again
            // would add its marks a second time to what stands before it.
            BrailleObjectList formula;
            try {
                plusMathCharsToList(formula, child);
            } catch (const std::out_of_range&) {
                // An entry outside its block: what was read stays and a dummy marks the rest, as in
                // a formula of the text.
                formula.push_back(MathBrailleChar::copy(*MB::DUMMY));
            }
            mbConverter->convert(formula, false, false);
            for (BrailleObjectPtr& item : formula) {
                // A part the notation could not write is reported as in a formula of the text, and
                // its dummy keeps the plain print text.
                if (const BrailleCharPtr c = asBrailleChar(item); c && c->getSumiji().starts_with(DUMMY_TEXT)) {
                    addMessage(MessageList::MessageType::UNDIF_MATH,
                               Message(lineCount(), c->getSumiji().substr(DUMMY_TEXT.size())));
                    if (c->getSumiji().size() > DUMMY_TEXT.size()) c->setSumiji(DUMMY_TEXT);
                }
                if (isCell(item, MB::DECIMAL_POINT)) item = MB::SPECIAL_PERIOD->clone();
                list.push_back(std::move(item));
            }
        } else {
            throw ApplicationException("数式番号にテキストかchar要素、mblock要素以外の記述があります。");
        }
    }
    return list;
}

LineRef NDMtoBrailleConverter::searchEq() {
    const auto matches = [](const TvxNode& n, const SharedBrailleChar& cell) {
        return n.text() == cell->getSumiji() && n.nabcc() == cell->getNABCC();
    };
    // A displayed formula starts a line with two blanks and the math mark.
    for (LineRef line = lastLine(); hasLine(line); line = previousLine(line)) {
        const auto& ch = line->children;
        std::vector<std::size_t> chars;
        for (std::size_t i = 0; i < ch.size() && chars.size() < 3; ++i)
            if (ch[i].isChar()) chars.push_back(i);
        if (chars.size() < 3) continue;
        if (chars[0] > 0 && ch[chars[0] - 1].isSeparator()) continue;
        if (matches(ch[chars[0]], TB::SPACE) && matches(ch[chars[1]], TB::SPACE) && matches(ch[chars[2]], MB::MATH_MARK))
            return line;
    }
    // On lines too narrow for those three cells they run over line ends (a formula broken there
    // leaves a connecting mark at the end of the line): the formula's line is the one that holds
    // the last math mark preceded by two blanks.
    int blanks = 0;
    LineRef markLine = tvxBody.end();
    for (LineRef line = lastLine(); hasLine(line); line = previousLine(line)) {
        for (auto n = line->children.rbegin(); n != line->children.rend(); ++n) {
            if (!n->isChar() || matches(*n, MB::CONNECT_MARK)) continue;
            if (hasLine(markLine) && matches(*n, TB::SPACE)) {
                if (++blanks == 2) return markLine;
                continue;
            }
            blanks = 0;
            markLine = matches(*n, MB::MATH_MARK) ? line : tvxBody.end();
        }
    }
    throw ApplicationException("数式番号の前に数式がみつかりません。");
}

void NDMtoBrailleConverter::convertEqNoBox(xmlNode* box, int indent) {
    const BrailleObjectList cells = getEqNum(box);
    const LineRef formulaLine = searchEq();
    if (eqNumPosition == EqNumPosition::AFTER) {
        removeLastConvertedChar({fullSpace, "・・・", "・", "．．．", MB::CONNECT_MARK->getSumiji()});
        std::int64_t eqLen = 0;
        for (const BrailleObjectPtr& c : cells) eqLen += c->length();
        appendWord(indent, lastLine(), true);
        if (std::int64_t{lineCharNum} < std::int64_t{wordLength} + lineLength + eqLen + 5) {
            appendBR();
            appendNewLine();
            for (int b = 0; b < 15; ++b) appendChar(*TB::SPACE);
        }
        const std::int64_t k = std::int64_t{lineCharNum} - lineLength - wordLength - eqLen - 2;
        appendChar(*TB::SPACE);
        for (std::int64_t b = 0; b < k; ++b) appendChar(*TB::LEADLINE_POINT);
        appendChar(*TB::SPACE);
        for (const BrailleObjectPtr& item : cells)
            if (const BrailleChar* c = asBrailleChar(item.get())) appendChar(*c);
    } else {
        TvxLine numberLine;
        numberLine.hasOrgpage = true;
        numberLine.orgpage = formulaLine->orgpage;
        const LineRef line = tvxBody.insert(formulaLine, std::move(numberLine));
        appendCharKeepLineLength(*TB::SPACE, line);
        appendCharKeepLineLength(*TB::SPACE, line);
        for (const BrailleObjectPtr& item : cells)
            if (const BrailleChar* c = asBrailleChar(item.get())) appendCharKeepLineLength(*c, line);
        appendBR(line);
    }
}

void NDMtoBrailleConverter::convertInTextEqNo(xmlNode* box, int indent) {
    for (BrailleObjectPtr& item : getEqNum(box)) addToWord(std::move(item));
    if (wordLength + std::int64_t{lineLength} != lineCharNum) addCopyToWord(TB::SPACE);
    appendWord(indent);
    isMathLastChar = true;
}

std::string NDMtoBrailleConverter::nodeToString(const xmlNode* node) {
    if (node == nullptr) return {};
    if (node->type == XML_TEXT_NODE) return textValue(node);
    if (node->type != XML_ELEMENT_NODE) return {};
    const std::string name = reinterpret_cast<const char*>(node->name);
    std::string out = "<" + name + ">";
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) out += nodeToString(c);
    return out + "</" + name + ">";
}

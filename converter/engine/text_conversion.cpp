// Text conversion: runs of print text and single characters into braille cells in the word being
// built, with the marks that depend on neighbouring cells (number, foreign letter, capitals,
// connecting mark), the blanks around punctuation, and the two word rules that the layout applies
// before placing a word (foreign-word quotation, double capital).
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>

#include "cell_equality.h"
#include "character_tables.h"
#include "engine_exceptions.h"
#include "ndm_to_braille_converter.h"
#include "platform/encoding.h"

namespace {

using Type = BrailleChar::Type;
using Mode = BrailleChar::Mode;
using TB = TextBrailleChars;
using MB = MathBrailleChars;

bool isLetterType(Type t) { return t == Type::CAPITAL_ALPHABET || t == Type::SMALL_ALPHABET; }

bool isCell(const BrailleObjectPtr& item, const SharedBrailleChar& cell) { return sameCell(item, *cell); }
bool isCell(const BrailleChar* c, const SharedBrailleChar& cell) { return sameCell(c, *cell); }

// The small kana as a table over the kana block (U+3040..U+30FF), for a test per character.
constexpr char32_t KANA_BLOCK = 0x3040;
constexpr auto SMALL_KANA_TABLE = [] {
    std::array<bool, 0xC0> table{};
    for (char32_t c : NDMtoBrailleConverter::smallKana) table[c - KANA_BLOCK] = true;
    return table;
}();

bool isSmallKana(char32_t c) {
    return c >= KANA_BLOCK && c - KANA_BLOCK < SMALL_KANA_TABLE.size() && SMALL_KANA_TABLE[c - KANA_BLOCK];
}

}  // namespace

void NDMtoBrailleConverter::addToWord(BrailleObjectPtr item) {
    wordLength += item->length();
    word.push_back(std::move(item));
}

void NDMtoBrailleConverter::addCopyToWord(const SharedBrailleChar& cell) { addToWord(cell->clone()); }

void NDMtoBrailleConverter::addSharedToWord(const SharedBrailleChar& cell) {
    wordLength += cell->length();
    word.push_back(std::const_pointer_cast<BrailleChar>(cell));
}

const SharedBrailleChar& NDMtoBrailleConverter::findTextCell(std::string_view key) {
    ShortKeySlot* slot = nullptr;
    std::uint64_t packed = 0;
    if (!key.empty() && key.size() <= 7) {
        std::memcpy(&packed, key.data(), key.size());
        packed |= std::uint64_t{key.size()} << 56;
        slot = &shortKeyCells[(packed * 0x9E3779B97F4A7C15u) >> 55];
        if (slot->key == packed) return *slot->cell;
    }
    auto it = textCellCache.find(key);
    if (it == textCellCache.end()) it = textCellCache.emplace(std::string(key), BrailleCharFactory::findText(key)).first;
    // Map entries keep their addresses, so the slot may point to one.
    if (slot != nullptr) *slot = {packed, &it->second};
    return it->second;
}

bool NDMtoBrailleConverter::takesNoBlankBefore(const SharedBrailleChar& c) {
    auto it = noBlankBeforeCells.find(c.get());
    if (it == noBlankBeforeCells.end()) {
        const bool flag = BrailleCharFactory::contains(BrailleCharFactory::parEndList(), *c) ||
                          BrailleCharFactory::contains(BrailleCharFactory::noBeforeBlankList(), *c);
        it = noBlankBeforeCells.emplace(c.get(), std::make_pair(c, flag)).first;
    }
    return it->second.second;
}

bool NDMtoBrailleConverter::isClosingBracket(const SharedBrailleChar& c) {
    return BrailleCharFactory::contains(BrailleCharFactory::parEndList(), *c);
}

std::string NDMtoBrailleConverter::lastSumijiBeforeBlanks() {
    for (auto it = word.rbegin(); it != word.rend(); ++it) {
        if (isCell(*it, TB::SPACE)) continue;
        const BrailleChar* c = asBrailleChar(it->get());
        return c ? c->getSumiji() : std::string();
    }
    const LineRef line = lastLine();
    if (!hasLine(line)) return {};
    for (auto n = line->children.rbegin(); n != line->children.rend(); ++n) {
        if (!n->isChar() || n->nabcc() == space) continue;
        return std::string(n->text());
    }
    return {};
}

namespace {

// Marks written together with the mark before them, without the blanks that one takes: a run of
// sentence marks (！？, ？！, ！！), a run of leaders (……), and the full stop after a leader.
struct MarkJoin {
    std::string_view before;
    std::string_view mark;
};
constexpr MarkJoin kMarkJoins[] = {
    {"！", "！"}, {"！", "？"}, {"？", "！"}, {"？", "？"}, {"…", "…"}, {"…", "。"},
};

bool joinsMarkBefore(std::string_view before, std::string_view mark) {
    for (const MarkJoin& j : kMarkJoins)
        if (j.before == before && j.mark == mark) return true;
    return false;
}

}  // namespace

// The cell of a key; a key that no table holds gives the dummy cell and a message.
const SharedBrailleChar& NDMtoBrailleConverter::lookUpText(const std::string& key) {
    // Keys repeat throughout a document: each is looked up in the tables once.
    if (const SharedBrailleChar& cell = findTextCell(key)) return cell;
    addMessage(MessageList::MessageType::UNDIF_LETTER,
               Message(lineCount(), key + "<" + std::string(BrailleChar::modeName(Mode::TEXT)) + ">"));
    return TB::DUMMY;
}

// A small kana that arrives alone joins the cell before it: the last cell of the word leaves the word
// and the two are looked up as one key. A voiced or semi-voiced kana written with a separate mark
// (き゛, ひ゜) is read as the composed kana. A pair that the tables lack (a small kana after a
// bracket or a digit) is no pair: both characters keep their own cells.
std::string NDMtoBrailleConverter::joinSmallKana(const std::string& key) {
    if (word.empty()) return key;
    std::size_t end = 0;
    const char32_t k0 = platform::nextCodePoint(key, end);
    if (end != key.size() || !isSmallKana(k0)) return key;
    const BrailleChar* last = asBrailleChar(word.back().get());
    if (last == nullptr) return key;
    const std::u32string p = platform::utf8ToU32(last->getSumiji());
    if (p.empty()) return key;
    std::string joined;
    const char32_t k = p.back();
    if (k == U'\u309B' || k == U'\u309C') {
        // A voicing mark with no character before it converts as itself.
        if (p.size() < 2) return key;
        const char32_t q = p[p.size() - 2];
        // う and ウ have no voiced form at code + 1: their voiced forms are ゔ and ヴ.
        if (k == U'\u309B')
            joined = platform::codePointToUtf8(q == U'ウ' ? U'ヴ' : q == U'う' ? U'\u3094' : q + 1);
        else
            joined = platform::codePointToUtf8(q + 2);
        joined += key;
    } else {
        joined = last->getSumiji() + key;
    }
    if (!findTextCell(joined)) return key;
    wordLength -= word.back()->length();
    word.pop_back();
    return joined;
}

namespace {

// True when the text starts with exactly three characters that the tables hold as digits, followed
// by anything but a further digit.
bool isDigitGroup(std::string_view rest) {
    std::size_t pos = 0;
    for (int n = 0; n <= 3; ++n) {
        if (pos >= rest.size()) return n == 3;
        const std::size_t start = pos;
        platform::nextCodePoint(rest, pos);
        const SharedBrailleChar c = BrailleCharFactory::findText(rest.substr(start, pos - start));
        const bool digit = c && c->getType() == BrailleChar::Type::NUMBER;
        if (n < 3 && !digit) return false;
        if (n == 3) return !digit;
    }
    return false;
}

}  // namespace

void NDMtoBrailleConverter::convertText(const std::string& text, int indent) {
    const std::string_view t = text;
    // i is the position after c; afterNext the position after next, the character that follows c
    // (0 at the end), decoded once and carried to the next round.
    std::size_t i = 0;
    char32_t next = t.empty() ? 0 : platform::nextCodePoint(t, i);
    std::size_t begin = 0;
    while (begin < t.size()) {
        const char32_t c = next;
        std::size_t afterNext = i;
        next = i < t.size() ? platform::nextCodePoint(t, afterNext) : 0;
        std::string key(t.substr(begin, i - begin));
        const std::string_view nextText = t.substr(i, afterNext - i);
        if (next != 0 && isSmallKana(next) && findTextCell(key + std::string(nextText))) {
            key.append(nextText);
            i = afterNext;
            afterNext = i;
            next = i < t.size() ? platform::nextCodePoint(t, afterNext) : 0;
        } else if (isSmallKana(c)) {
            key = joinSmallKana(key);
        }
        // The cell in hand, by address: table cells and cache entries stay where they are.
        const SharedBrailleChar* cell = nullptr;
        // A full stop between two digits is the decimal point: 1.5 reads as one number.
        if ((c == U'.' || c == U'．') && next != 0 && !word.empty()) {
            const BrailleChar* prev = asBrailleChar(word.back().get());
            const SharedBrailleChar following = BrailleCharFactory::findText(t.substr(i, afterNext - i));
            if (prev != nullptr && prev->getType() == Type::NUMBER && following && following->getType() == Type::NUMBER)
                cell = &TB::DECIMAL_POINT;
        }
        // A comma after a digit and before a group of exactly three digits is the digit-group point:
        // 1,000 reads as one number, while a list such as 1,2,3 keeps its commas.
        if ((c == U',' || c == U'，') && next != 0 && !word.empty()) {
            const BrailleChar* prev = asBrailleChar(word.back().get());
            if (prev != nullptr && prev->getType() == Type::NUMBER && isDigitGroup(t.substr(i)))
                cell = &TB::NUM_POSITION_POINT;
        }
        if (cell == nullptr) cell = &lookUpText(key);
        callAddTextBrailleChar(*cell, indent);
        begin = i;
        i = afterNext;
    }
}

void NDMtoBrailleConverter::convertChar(const std::string& text, int indent) {
    if (text.empty()) return;
    const std::string key = joinSmallKana(text);
    callAddTextBrailleChar(lookUpText(key), indent);
}

int NDMtoBrailleConverter::getIntentNum(xmlNode* node) {
    if (node == nullptr) return 0;
    xmlNode* holder = nullptr;  // the node whose content is the text
    if (node->type == XML_TEXT_NODE) {
        holder = node;
    } else {
        if (node->children == nullptr) return 0;
        holder = node->children;
    }
    if (holder->type != XML_TEXT_NODE && holder->type != XML_CDATA_SECTION_NODE) return 0;
    const std::string value = holder->content ? reinterpret_cast<const char*>(holder->content) : "";
    if (node->type == XML_ELEMENT_NODE && value == "Space") return 1;
    std::size_t pos = 0;
    int count = 0;
    while (pos < value.size()) {
        std::size_t next = pos;
        const char32_t c = platform::nextCodePoint(value, next);
        if (c != spaceChar && c != fullSpaceChar) break;
        pos = next;
        ++count;
    }
    if (count > 0) {
        const std::string rest = value.substr(pos);
        xmlNodeSetContent(holder, reinterpret_cast<const xmlChar*>(rest.c_str()));
    }
    return count;
}

void NDMtoBrailleConverter::callAddTextBrailleChar(const SharedBrailleChar& cell, int indent) {
    const BrailleChar* prev = word.empty() ? nullptr : asBrailleChar(word.back().get());
    const Type type = cell->getType();
    const bool prevNumber = prev != nullptr && prev->getType() == Type::NUMBER;

    if (type == Type::NUMBER && !prevNumber) addSharedToWord(TB::NUMBER_MARK);
    if (isLetterType(type) &&
        (prev == nullptr || (!isLetterType(prev->getType()) && !isCell(prev, HYPHEN) && !isCell(prev, APOSTROPHE) &&
                             !isCell(prev, APOSTROPHE2))))
        addSharedToWord(TB::GAIJI_MARK);
    if (type == Type::CAPITAL_ALPHABET) addSharedToWord(TB::CAPITAL_MARK);
    if (prevNumber && BrailleCharFactory::contains(BrailleCharFactory::kanaARList(), *cell))
        addSharedToWord(TB::FIRST_CONNECT_MARK);
    if (type == Type::KANA && prev != nullptr && isLetterType(prev->getType())) addSharedToWord(TB::FIRST_CONNECT_MARK);
    // The cell placed, by address (no reference count to move): the one given, or the special period.
    const SharedBrailleChar& c =
        indent != 0 && prevNumber && isCell(cell.get(), TB::PERIOD) ? TB::SPECIAL_PERIOD : cell;

    const bool joined = (c->getBeforeSpace() > 0 || c->getAfterSpace() > 0) &&
                        joinsMarkBefore(lastSumijiBeforeBlanks(), c->getSumiji());
    if (joined) {
        removeLastConvertedChar({fullSpace});
    } else if (c->getBeforeSpace() > 0 && !isBeforeSpaced(*c)) {
        for (int i = 0; i < c->getBeforeSpace(); ++i) addTextBrailleChar(TB::SPACE, indent);
    }
    addTextBrailleChar(c, indent);
    for (int i = 0; i < c->getAfterSpace(); ++i) addTextBrailleChar(TB::SPACE, indent);
}

void NDMtoBrailleConverter::addTextBrailleChar(const SharedBrailleChar& c, int indent) {
    if (isCell(c.get(), TB::SPACE)) {
        if (isLineBlank() && isWordBlank()) {
            appendWord(indent);
            return;
        }
        if (isAfterSpaced() || isMathLastChar) {
            appendWord(indent);
            return;
        }
        if (const auto last = getLastSumiji(false);
            last && BrailleCharFactory::contains(BrailleCharFactory::parBeginSumijiList(), *last)) {
            appendWord(indent);
            return;
        }
        appendWord(indent);
        addSharedToWord(c);
        appendWord(indent);
        return;
    }
    int carried = 0;
    if (takesNoBlankBefore(c)) {
        // A closing bracket after a mark that takes blanks (the full stop of 「あ。」) takes them
        // over: they follow the bracket, as after any sentence.
        const int removed = removeLastConvertedChar({fullSpace});
        if (removed > 0 && isClosingBracket(c)) {
            int trailing = 0;
            carried = std::min(removed, afterSpaceOfLastCell(trailing));
        }
    }
    isMathLastChar = false;
    carriedBlanks = 0;
    addSharedToWord(c);
    for (int i = 0; i < carried; ++i) addTextBrailleChar(TB::SPACE, indent);
    carriedBlanks = carried;
}


bool NDMtoBrailleConverter::isBeforeSpaced(const BrailleChar& c) {
    if (c.getBeforeSpace() == 0) return false;
    int count = 0;
    auto it = word.rbegin();
    for (; it != word.rend() && isCell(*it, TB::SPACE); ++it) ++count;
    if (it == word.rend()) {
        const LineRef line = lastLine();
        if (hasLine(line)) {
            for (auto n = line->children.rbegin(); n != line->children.rend(); ++n) {
                if (!n->isChar()) continue;
                if (n->nabcc() != space) break;
                ++count;
            }
        }
    }
    return count == c.getBeforeSpace();
}

bool NDMtoBrailleConverter::isAfterSpaced() {
    // More blanks than any cell takes after it (or than were carried) answer no without looking
    // further back: a long run of blanks is not read again for every blank added to it.
    const int limit = std::max(BrailleCharFactory::maxAfterSpace(), carriedBlanks);
    int count = 0;
    const int after = afterSpaceOfLastCell(count, limit);
    if (count > limit) return false;
    if (carriedBlanks > 0) return count == carriedBlanks;
    return after != 0 && count == after;
}

int NDMtoBrailleConverter::afterSpaceOfLastCell(int& count, int limit) {
    count = 0;
    for (auto it = word.rbegin(); it != word.rend(); ++it) {
        if (isCell(*it, TB::SPACE)) {
            if (++count > limit) return 0;
            continue;
        }
        const BrailleChar* x = asBrailleChar(it->get());
        return x ? x->getAfterSpace() : 0;
    }
    const LineRef line = lastLine();
    if (!hasLine(line)) return 0;
    for (auto n = line->children.rbegin(); n != line->children.rend(); ++n) {
        if (!n->isChar()) continue;
        if (n->nabcc() == space) {
            if (++count > limit) return 0;
            continue;
        }
        if (n->mode() == Mode::TEXT && n->text() == TB::FOREIGN_END->getSumiji()) continue;
        const TvxStrings::Entry& e = *n->entry;
        if (e.afterSpace < 0)
            e.afterSpace = BrailleCharFactory::getAfterSpace(BrailleChar(e.mode, e.text, e.nabcc, Type::SPECIAL));
        return e.afterSpace;
    }
    return 0;
}

bool NDMtoBrailleConverter::isFullLetter(std::string_view s) {
    std::size_t i = 0;
    if (s.empty()) return false;
    const char32_t c = platform::nextCodePoint(s, i);
    if (i != s.size()) return false;
    return (c >= U'\uFF21' && c <= U'\uFF3A') || (c >= U'\uFF41' && c <= U'\uFF5A');
}

void NDMtoBrailleConverter::judgeForeginWord() {
    if (word.size() < 2 || !isCell(word.front(), TB::GAIJI_MARK)) return;
    for (const BrailleObjectPtr& item : word) {
        const BrailleChar* c = asBrailleChar(item.get());
        if (c == nullptr || c->getMode() != Mode::TEXT) return;
        if (isLetterType(c->getType())) continue;
        if (isCell(c, TB::CAPITAL_MARK) || isCell(c, TB::DOUBLE_CAPITAL_MARK) || isCell(c, TB::GAIJI_MARK) ||
            isCell(c, TB::COMMA) || isCell(c, TB::PERIOD) || c->equals(MB::COMMA.get()) || c->equals(MB::PERIOD.get()) ||
            isCell(c, HYPHEN) || isCell(c, APOSTROPHE) || isCell(c, APOSTROPHE2))
            continue;
        return;
    }

    // Collect the Latin cells that stand right before the word, across at most one blank or line
    // start, back to the blank before them.
    struct Found {
        LineRef line;
        std::size_t index;
    };
    std::deque<Found> found;
    const auto isLatinText = [](std::string_view t) {
        return isFullLetter(t) || t == TB::CAPITAL_MARK->getSumiji() || t == TB::DOUBLE_CAPITAL_MARK->getSumiji() ||
               t == TB::GAIJI_MARK->getSumiji() || t == TB::FOREIGN_BEGIN->getSumiji() ||
               t == TB::FOREIGN_END->getSumiji() || t == TB::COMMA->getSumiji() || t == TB::PERIOD->getSumiji() ||
               t == HYPHEN->getSumiji() || t == APOSTROPHE->getSumiji() || t == APOSTROPHE2->getSumiji();
    };
    bool passed = false;
    bool blankLast = false;
    LineRef line = lastLine();
    bool done = !hasLine(line);
    while (!done) {
        for (std::size_t i = line->children.size(); i-- > 0;) {
            const TvxNode& n = line->children[i];
            if (n.isBr()) continue;
            if (!n.isChar()) return;  // a formula's continuation mark: no Latin word here
            if (n.text() == fullSpace) {
                if (passed && !blankLast) {
                    done = true;
                    break;
                }
                passed = blankLast = true;
                continue;
            }
            if (n.mode() == Mode::MATH) return;
            if (!isLatinText(n.text())) return;
            found.push_front({line, i});
            blankLast = false;
        }
        if (done) break;
        if (passed && !blankLast) break;
        if (line == tvxBody.begin()) break;
        --line;
        // A line ended by a br closes its paragraph: a quotation never reaches across it.
        if (!line->children.empty() && line->children.back().isBr()) break;
        passed = true;
    }
    if (found.empty()) return;

    const TvxNode& first = found.front().line->children[found.front().index];
    if (first.text() == TB::GAIJI_MARK->getSumiji()) {
        int before = 0;
        for (const Found& f : found)
            if (before < 2 && isFullLetter(f.line->children[f.index].text())) ++before;
        int here = 0;
        for (const BrailleObjectPtr& item : word) {
            const BrailleChar* c = asBrailleChar(item.get());
            if (here < 2 && c && isFullLetter(c->getSumiji())) ++here;
        }
        if (before < 2 && here < 2) return;
        found.front().line->children[found.front().index] = TvxNode::makeChar(tvxStrings, *TB::FOREIGN_BEGIN);
    } else {
        // The earlier words already stand in a quotation only when they end with its closing mark;
        // anything else is no quotation to extend.
        const Found last = found.back();
        if (last.line->children[last.index].text() != TB::FOREIGN_END->getSumiji()) return;
        const int len = static_cast<int>(last.line->children[last.index].nabcc().size());
        last.line->children.erase(last.line->children.begin() + static_cast<std::ptrdiff_t>(last.index));
        if (last.line == lastLine()) lineLength -= len;
    }
    wordLength -= word.front()->length();
    word.erase(word.begin());
    addSharedToWord(TB::FOREIGN_END);
}

void NDMtoBrailleConverter::addDoubleCapitalMark(BrailleObjectList& list) {
    const auto isCapitalMark = [](const BrailleObjectPtr& item) { return isCell(item, TB::CAPITAL_MARK); };
    const auto typeOf = [](const BrailleObjectPtr& item) -> std::optional<Type> {
        const BrailleChar* c = asBrailleChar(item.get());
        return c ? std::optional<Type>(c->getType()) : std::nullopt;
    };
    std::size_t from = 0;
    while (from < list.size()) {
        const BrailleChar* first = asBrailleChar(list[from].get());
        if (first != nullptr && first->getMode() == Mode::TEXT &&
            std::none_of(list.begin() + static_cast<std::ptrdiff_t>(from), list.end(),
                         [](const BrailleObjectPtr& item) { return isCell(item, TB::GAIJI_MARK); }))
            return;
        std::size_t begin = from;
        for (; begin < list.size(); ++begin) {
            if (isCapitalMark(list[begin]) || typeOf(list[begin]) == Type::SMALL_ALPHABET) break;
        }
        if (begin == list.size()) return;
        std::size_t runLength = list.size() - begin;
        bool continued = false;
        for (std::size_t k = 0; begin + k < list.size(); ++k) {
            const auto t = typeOf(list[begin + k]);
            if (!isCapitalMark(list[begin + k]) && !(t && isLetterType(*t))) {
                runLength = std::min(k, runLength);
                continued = true;
                break;
            }
        }
        std::size_t runEnd = begin + runLength;
        if (runLength % 2 == 0 && runLength >= 4) {
            bool allPairs = true;
            for (std::size_t i = begin; i < runEnd; i += 2) {
                if (!isCapitalMark(list[i]) || typeOf(list[i + 1]) != Type::CAPITAL_ALPHABET) {
                    allPairs = false;
                    break;
                }
            }
            if (allPairs) {
                const auto firstCapital = list.begin() + static_cast<std::ptrdiff_t>(begin);
                const auto newEnd = std::remove_if(firstCapital, list.begin() + static_cast<std::ptrdiff_t>(runEnd),
                                                   isCapitalMark);
                list.erase(newEnd, list.begin() + static_cast<std::ptrdiff_t>(runEnd));
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(begin), TB::DOUBLE_CAPITAL_MARK->clone());
                runEnd = begin + runLength / 2 + 1;
                const BrailleChar* head = asBrailleChar(list[from].get());
                if (head != nullptr && head->getMode() == Mode::MATH && runEnd < list.size()) {
                    const BrailleChar* after = asBrailleChar(list[runEnd].get());
                    if (after != nullptr && after->getType() == Type::MATH && !after->getNABCC().empty() &&
                        std::isalpha(static_cast<unsigned char>(after->getNABCC()[0]))) {
                        list.insert(list.begin() + static_cast<std::ptrdiff_t>(runEnd), MB::PREVET_MISTAKE->clone());
                        ++runEnd;
                    }
                }
            }
        }
        if (!continued) return;
        from = runEnd;
    }
}

int NDMtoBrailleConverter::removeLastConvertedChar(const std::vector<std::string>& targets) {
    const auto isTarget = [&](std::string_view s) { return std::find(targets.begin(), targets.end(), s) != targets.end(); };
    int count = 0;
    while (true) {
        if (!word.empty()) {
            const BrailleChar* c = asBrailleChar(word.back().get());
            if (c == nullptr || !isTarget(c->getSumiji())) return count;
            wordLength -= c->length();
            word.pop_back();
            ++count;
            continue;
        }
        // The cell that getLastSumiji(true) reads: on the last line, or when the last line is empty,
        // on the nearest earlier line that holds cells.
        LineRef line = lastLine();
        if (!hasLine(line)) return count;
        if (lineLength == 0) {
            do {
                if (line == tvxBody.begin()) {
                    line = tvxBody.end();
                    break;
                }
                --line;
            } while (line->charLength() == 0);
            if (!hasLine(line)) return count;
        }
        auto& children = line->children;
        if (children.empty()) return count;
        std::size_t index = children.size() - 1;
        if (children[index].isBr()) {
            if (index == 0) return count;
            --index;
        }
        const TvxNode& n = children[index];
        if (!n.isChar() || !isTarget(n.text())) return count;
        const int len = static_cast<int>(n.nabcc().size());
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(index));
        ++count;
        if (line != lastLine()) continue;
        lineLength -= len;
        if (lineLength <= 0) {
            // A line left without anything goes, so that what follows joins the line before it.
            if (line->children.empty() && tvxBody.size() > 1) tvxBody.erase(line);
            lineLength = getCharLength(lastLine());
        }
    }
}

std::optional<std::string> NDMtoBrailleConverter::getLastSumiji(bool crossLines) {
    if (!word.empty()) {
        const BrailleChar* c = asBrailleChar(word.back().get());
        if (c == nullptr) return std::nullopt;
        return c->getSumiji();
    }
    LineRef line = lastLine();
    if (!hasLine(line)) return std::nullopt;
    if (crossLines && lineLength == 0) {
        do {
            if (line == tvxBody.begin()) return std::nullopt;
            --line;
        } while (line->charLength() == 0);
    }
    const auto& children = line->children;
    if (children.empty()) return std::nullopt;
    std::size_t index = children.size() - 1;
    if (children[index].isBr()) {
        if (index == 0) return std::nullopt;
        --index;
    }
    if (!children[index].isChar()) return std::nullopt;
    return std::string(children[index].text());
}

std::string NDMtoBrailleConverter::getLastNabcc() {
    if (!word.empty()) {
        const BrailleChar* c = asBrailleChar(word.back().get());
        return c ? c->getNABCC() : std::string();
    }
    const LineRef line = lastLine();
    if (!hasLine(line) || line->children.empty()) return {};
    return std::string(line->children.back().nabcc());
}

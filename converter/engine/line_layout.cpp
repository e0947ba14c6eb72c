// Line layout: the finished word goes onto the current line when it fits, else whole onto a new line
// that starts with the continuation indent; a word longer than a line is broken by force and
// reported. Two-dimensional formula blocks are laid out over several lines.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "cell_equality.h"
#include "character_tables.h"
#include "ndm_to_braille_converter.h"

namespace {

using Mode = BrailleChar::Mode;
using TB = TextBrailleChars;
using MB = MathBrailleChars;

bool isCell(const BrailleObjectPtr& item, const SharedBrailleChar& cell) { return sameCell(item, *cell); }

// Mode of a word's item; a block counts as formula material.
Mode modeOf(const BrailleObjectPtr& item) {
    const BrailleChar* c = asBrailleChar(item.get());
    return c ? c->getMode() : Mode::MATH;
}

}  // namespace

LineRef NDMtoBrailleConverter::lastLine() { return tvxBody.empty() ? tvxBody.end() : std::prev(tvxBody.end()); }

LineRef NDMtoBrailleConverter::groupFirstLine() {
    LineRef line = lastLine();
    for (int i = 1; i < lineHeight && hasLine(line) && line != tvxBody.begin(); ++i) --line;
    return line;
}

LineRef NDMtoBrailleConverter::nextLine(LineRef line) {
    if (!hasLine(line)) return tvxBody.end();
    return std::next(line);
}

LineRef NDMtoBrailleConverter::previousLine(LineRef line) {
    if (!hasLine(line) || line == tvxBody.begin()) return tvxBody.end();
    return std::prev(line);
}

void NDMtoBrailleConverter::appendBRForward(LineRef line, int count) {
    for (int i = 0; i < count && hasLine(line); ++i, ++line) appendBR(line);
}

void NDMtoBrailleConverter::appendSeparator(LineRef line) {
    if (hasLine(line)) line->children.push_back(TvxNode::makeSeparator());
}

void NDMtoBrailleConverter::appendNewLine() {
    TvxLine line;
    // Room for a full line of cells and its br, so that the line is not reallocated as it fills.
    line.children.reserve(static_cast<std::size_t>(std::clamp(lineCharNum, 0, 256)) + 2);
    line.hasOrgpage = useOrgPage;
    if (useOrgPage) line.orgpage = orgpage;
    tvxBody.push_back(std::move(line));
    lineLength = 0;
    lineHeight = 1;
}

void NDMtoBrailleConverter::appendChar(const BrailleChar& c, LineRef line) {
    if (!hasLine(line)) {
        // Every caller hands a line of the body; without any line the cell starts one.
        appendNewLine();
        line = lastLine();
    }
    if (line == lastLine()) isMathLastChar = c.getMode() == Mode::MATH;
    line->children.push_back(TvxNode::makeChar(tvxStrings, c));
    // NABCC is ASCII: its length in cells is its size, as the line's own count takes it.
    lineLength += static_cast<int>(c.getNABCC().size());
}

void NDMtoBrailleConverter::appendChar(const BrailleChar& c) {
    appendChar(c, lastLine());
    isMathLastChar = c.getMode() == Mode::MATH;
}

void NDMtoBrailleConverter::appendCharKeepLineLength(const BrailleChar& c, LineRef line) {
    if (hasLine(line)) line->children.push_back(TvxNode::makeChar(tvxStrings, c));
}

void NDMtoBrailleConverter::appendBR(LineRef line) {
    if (hasLine(line)) line->children.push_back(TvxNode::makeBr());
}

void NDMtoBrailleConverter::appendBR() { appendBR(lastLine()); }

bool NDMtoBrailleConverter::isLineBlank() {
    if (lineLength == 0) return true;
    const LineRef line = lastLine();
    if (!hasLine(line)) return true;
    for (const TvxNode& n : line->children) {
        if (n.isSeparator()) continue;
        if (n.isBr()) return false;
        if (n.text() != fullSpace) return false;
    }
    return true;
}

bool NDMtoBrailleConverter::isWordBlank() {
    return std::all_of(word.begin(), word.end(), [](const BrailleObjectPtr& item) { return isCell(item, TB::SPACE); });
}

std::optional<BrailleChar::Mode> NDMtoBrailleConverter::getLastAppendedMode(LineRef line) {
    if (!hasLine(line) || line->children.empty()) return std::nullopt;
    const TvxNode& n = line->children.back();
    if (n.isChar() && (n.mode() == Mode::TEXT || n.nabcc() == space)) return Mode::TEXT;
    return Mode::MATH;
}

int NDMtoBrailleConverter::getCharLength(LineRef line) { return hasLine(line) ? line->charLength() : 0; }

int NDMtoBrailleConverter::getWordLengthWithoutLastBlank() {
    int n = wordLength;
    for (auto it = word.rbegin(); it != word.rend() && isCell(*it, MB::SPACE); ++it) --n;
    return n;
}

LineRef NDMtoBrailleConverter::appendWord(int indent) { return appendWord(indent, lastLine(), false); }

LineRef NDMtoBrailleConverter::appendWord(int indent, LineRef line) { return appendWord(indent, line, false); }

LineRef NDMtoBrailleConverter::appendWord(int indent, LineRef line, bool isLast) {
    if (word.empty()) return line;
    if (!hasLine(line)) {
        appendNewLine();
        line = lastLine();
    }

    if (modeOf(word.front()) == Mode::TEXT || useDoubleCapitalInMath) addDoubleCapitalMark(word);
    judgeForeginWord();
    wordLength = 0;
    for (const BrailleObjectPtr& item : word) wordLength += item->length();

    const bool textWord = modeOf(word.back()) == Mode::TEXT;
    // Sums in 64 bits: indents and widths come from settings and documents.
    std::int64_t need;
    if (textWord || isCell(word.back(), MB::CONNECT_MARK))
        need = std::int64_t{wordLength} + lineLength;
    else
        need = std::int64_t{getWordLengthWithoutLastBlank()} + lineLength + (isLast ? 0 : 1);

    if (need > lineCharNum && !isLineBlank() && !isWordBlank()) {
        if (!textWord && isMathLastChar) {
            const bool startsWithMathMark = isCell(word.front(), MB::MATH_MARK);
            if (!startsWithMathMark && !(mathConverterType == HIGH_SCHOOL && getLastNabcc() == space))
                appendChar(*MB::CONNECT_MARK, line);
        }
        if (indent > 0 || (modeOf(word.front()) == Mode::MATH && getLastAppendedMode(line) == Mode::MATH))
            appendBRForward(line, lineHeight);
        appendNewLine();
        line = lastLine();
        for (int i = 0; i < indent; ++i) appendChar(*TB::SPACE, line);
    }

    const int start = lineLength;
    bool brokenByForce = false;
    // Entries from here on may stand in the last column and beyond it without a continuation mark:
    // the word's last entry itself and the blanks that end the word (step back over them).
    std::size_t exemptFrom = word.size();
    while (exemptFrom > 0 && isCell(word[exemptFrom - 1], MB::SPACE)) --exemptFrom;
    exemptFrom = std::min(exemptFrom, word.size() - 1);
    const bool fillsExactly =
        isLast && std::int64_t{getWordLengthWithoutLastBlank()} + start == std::int64_t{lineCharNum};
    for (std::size_t index = 0; index < word.size(); ++index) {
        const BrailleChar* c = asBrailleChar(word[index].get());
        if (c == nullptr) continue;  // blocks are laid out by appendArray, never inside a word
        const std::int64_t after = std::int64_t{lineLength} + c->length();
        if (textWord) {
            if (after > lineCharNum && !sameCell(c, *TB::SPACE)) {
                appendBR();
                appendNewLine();
                line = lastLine();
                brokenByForce = true;
            }
        } else if (!fillsExactly) {
            if (after > std::int64_t{lineCharNum} - 1 && index < exemptFrom) {
                appendChar(*MB::CONNECT_MARK, line);
                appendBR();
                appendNewLine();
                line = lastLine();
                brokenByForce = true;
            }
        }
        appendChar(*c, line);
    }

    // A word longer than a line with the indent is reported when it had to be broken by force; the
    // indent blanks that open a heading's first line stand in the word but are no part of it.
    if (brokenByForce && std::int64_t{wordLength} + indent > lineCharNum) {
        std::string content;
        for (const BrailleObjectPtr& item : word)
            if (const BrailleChar* c = asBrailleChar(item.get())) content += c->getSumiji();
        addMessage(MessageList::MessageType::LONG_WORD, Message(lineCount(), std::move(content)));
    }
    word.clear();
    wordLength = 0;
    return line;
}

void NDMtoBrailleConverter::appendArray(BrailleArray& block, int indent) {
    LineRef line = lastLine();
    if (block.length() > lineCharNum) {
        appendNewLine();
        line = lastLine();
    } else if (std::int64_t{lineLength} + wordLength + block.length() <= lineCharNum &&
               (lineLength == 0 || lineHeight == 1 || block.height() == lineHeight)) {
        line = groupFirstLine();
    } else {
        const LineRef first = groupFirstLine();
        appendChar(*MB::CONNECT_MARK, first);
        appendBRForward(first, lineHeight);
        appendNewLine();
        line = lastLine();
    }

    line = appendWord(indent, line, false);

    int pad = getCharLength(line);
    if (lineHeight > 1 && hasLine(nextLine(line))) pad -= getCharLength(nextLine(line));

    const int rows = block.getRowSize();
    const int columns = rows > 0 ? block.getColumnSize() : 0;
    for (int r = 0; r < rows; ++r) {
        const bool lastRow = r == rows - 1;
        if (r == 0) {
            appendChar(*MB::ARRAY_PAR_BEGIN1, line);
        } else {
            for (int i = 0; i < pad; ++i) appendChar(*MB::SPACE, line);
            appendChar(lastRow ? *MB::ARRAY_PAR_BEGIN3 : *MB::ARRAY_PAR_BEGIN2, line);
        }
        for (int c = 0; c < columns; ++c) {
            for (const BrailleObjectPtr& item : block.getContent(r, c))
                if (const BrailleChar* cell = asBrailleChar(item.get())) appendChar(*cell, line);
            for (int i = block.length(r, c); i < block.getColumnLength(c); ++i) appendChar(*MB::SPACE, line);
            if (c != columns - 1) appendChar(*MB::SPACE, line);
        }
        if (r == 0)
            appendChar(*MB::ARRAY_PAR_END1, line);
        else
            appendChar(lastRow ? *MB::ARRAY_PAR_END3 : *MB::ARRAY_PAR_END2, line);

        if (lineHeight == 1 && !lastRow) appendNewLine();
        if (lastRow) break;
        line = nextLine(line);
        if (!hasLine(line)) {
            // A block taller than the group it joins goes on below it.
            appendNewLine();
            line = lastLine();
        }
        lineLength = getCharLength(line);
    }
    lineHeight = block.height();
}

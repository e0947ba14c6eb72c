// One conversion of an NDM document into a TVX braille document, an optional BSE file and the list
// of conversion messages. The class is declared here once; its members are defined by stage:
//   conversion_driver.cpp   construction, options, execute, initDoc, messages
//   document_walk.cpp       convert: paragraphs, headings, page numbers, frames, equation numbers
//   text_conversion.cpp     text runs and single characters into cells, the word rules
//   line_layout.cpp         words and blocks onto lines
//   math_reading.cpp        formula elements into cells
//   tvx_writer.cpp          output: the TVX file and the BSE file
#pragma once

#include <libxml/tree.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "braille_array.h"
#include "braille_char.h"
#include "braille_object.h"
#include "conversion_messages.h"
#include "math_braille_char.h"
#include "math_braille_converter.h"
#include "platform/xml.h"
#include "tvx_document.h"

class NDMtoBrailleConverter {
public:
    enum class EqNumPosition { AFTER = 0, UPPER = 1 };

    // Class constants.
    static constexpr std::string_view charSet = "Windows-31J";
    static constexpr std::string_view braille_Extension = "tvx";
    static constexpr std::string_view bse_Extensioin = "bse";
    static constexpr int UNIVERCITY = 1;
    static constexpr int HIGH_SCHOOL = 2;
    static constexpr const char* ROOT = "document";
    static constexpr const char* HEAD = "head";
    static constexpr const char* USE = "use";
    static constexpr const char* ORG_PAGE = "orgpage";
    static constexpr const char* YES = "yes";
    static constexpr const char* NO = "no";
    static constexpr const char* BODY = "body";
    static constexpr const char* LINE = "line";
    static constexpr const char* CHAR = "char";
    static constexpr const char* MODE = "mode";
    static constexpr const char* NABCC = "nabcc";
    static constexpr const char* BR = "br";
    static constexpr const char* SEPARATOR = "separator";
    // The 16 small kana, in ascending code order.
    static constexpr std::u32string_view smallKana = U"ぁぃぅぇぉゃゅょァィゥェォャュョ";

    // Text-table cells of "-", "'" and "’"; looked up by the one-time class initialisation.
    static SharedBrailleChar HYPHEN;
    static SharedBrailleChar APOSTROPHE;
    static SharedBrailleChar APOSTROPHE2;

    // Runs the one-time class initialisation (loads the character tables) unless it has succeeded
    // before; a failed load is tried again on the next construction.
    NDMtoBrailleConverter(std::string inputFileName, std::string outputFileName);
    virtual ~NDMtoBrailleConverter();
    NDMtoBrailleConverter(const NDMtoBrailleConverter&) = delete;
    NDMtoBrailleConverter& operator=(const NDMtoBrailleConverter&) = delete;

    // ---- options (conversion_driver.cpp) ----
    virtual void setBseFileOutput(bool value) { bseFileOutput = value; }
    virtual void setLineCharNum(int value) { lineCharNum = value; }
    // The widths a conversion accepts, in cells per line.
    static constexpr int MIN_LINE_CHAR_NUM = 1;
    static constexpr int MAX_LINE_CHAR_NUM = 1000;
    virtual void setIndent1(int value) { indent1 = value; }
    virtual void setIndent2(int value) { indent2 = value; }
    virtual void setIndent3(int value) { indent3 = value; }
    virtual void setUseNumPositionPoint(bool value) { useNumPositionPoint = value; }
    virtual void setUseDoubleCapitalInMath(bool value) { useDoubleCapitalInMath = value; }
    virtual void setEquationNumPosition(EqNumPosition value) { eqNumPosition = value; }
    // 1: university notation, 2: high-school notation; any other type is recorded but keeps the
    // current notation object.
    virtual void setMathConverterType(int type, bool useRyakujiInShisu, bool useSagariNumber);

    // ---- run (conversion_driver.cpp) ----
    // initDoc, convert and output; returns msgLists.
    virtual const std::vector<MessageList>& execute();
    // Parses the input (in the encoding its declaration names) and creates the empty TVX document.
    virtual void initDoc();
    // The document walk (document_walk.cpp).
    virtual void convert();
    // Writes the TVX file and, with bseFileOutput, the BSE file (tvx_writer.cpp).
    virtual void output();

    // ---- messages (conversion_driver.cpp) ----
    // Appends to the list of that type; a type's list is created when its first message is filed.
    void addMessage(MessageList::MessageType type, Message message);
    const std::vector<MessageList>& getMsgLists() const { return msgLists; }

    // ---- read access for callers and tests ----
    const TvxLines& getTvxBody() const { return tvxBody; }
    int getLineCharNum() const { return lineCharNum; }
    int getMathConverterType() const { return mathConverterType; }
    MathBrailleConverter* getMathConverter() const { return mbConverter.get(); }
    const std::string& getInputFileName() const { return inputFileName; }
    const std::string& getOutputFileName() const { return outputFileName; }
    // The BSE file's path: "tvx" replaced by "bse" within the file name only, or ".bse" appended to
    // a name that holds no "tvx".
    std::string bseFileName() const;
    // The TVX document as XML text (UTF-8, four-space indentation), exactly as output writes it;
    // writeTvx hands the same text to the sink in pieces.
    std::string tvxText() const;
    void writeTvx(const std::function<void(std::string_view)>& sink) const;
    // The BSE file's content as Windows-31J bytes, exactly as output writes it.
    std::string bseText() const;

    // ---- document walk (document_walk.cpp) ----
    virtual void convertP(xmlNode* paragraph, int indent);
    void convertHeadline(const std::string& style, const std::vector<xmlNode*>& paragraphs);
    void getPageNum(xmlNode* paragraph);
    BrailleObjectList getEqNum(xmlNode* box);
    // The line on which the nearest preceding display formula begins.
    LineRef searchEq();
    // A node as markup text without attributes (diagnostics).
    static std::string nodeToString(const xmlNode* node);

    // ---- text conversion (text_conversion.cpp) ----
    virtual void convertText(const std::string& text, int indent);
    virtual void convertChar(const std::string& text, int indent);
    // Removes the blanks (U+0020, U+3000) that begin the node's text and returns their count; an
    // element whose text is "Space" gives 1 and is left alone.
    int getIntentNum(xmlNode* node);
    virtual void callAddTextBrailleChar(const SharedBrailleChar& c, int indent);
    virtual void addTextBrailleChar(const SharedBrailleChar& c, int indent);
    bool isBeforeSpaced(const BrailleChar& c);
    bool isAfterSpaced();
    static bool isFullLetter(std::string_view s);
    // Joins a Latin word to the Latin word before it into one foreign-word quotation.
    void judgeForeginWord();
    // Runs of two or more capitals get one double-capital mark; acts on the list in place (the word,
    // or a block entry).
    void addDoubleCapitalMark(BrailleObjectList& list);
    int removeLastConvertedChar(const std::vector<std::string>& targets);
    // Print text of the last converted cell; nothing when there is none.
    std::optional<std::string> getLastSumiji(bool crossLines);
    std::string getLastNabcc();

    // ---- line layout (line_layout.cpp) ----
    void appendNewLine();
    // Places the word; the forms without a line use the last line. Returns the line on which the
    // word's last cell stands.
    virtual LineRef appendWord(int indent);
    virtual LineRef appendWord(int indent, LineRef line);
    virtual LineRef appendWord(int indent, LineRef line, bool isLast);
    virtual void appendChar(const BrailleChar& c);
    virtual void appendChar(const BrailleChar& c, LineRef line);
    virtual void appendCharKeepLineLength(const BrailleChar& c, LineRef line);
    void appendBR(LineRef line);
    void appendBR();
    virtual void appendArray(BrailleArray& block, int indent);
    bool isLineBlank();
    bool isWordBlank();
    // Nothing for a line without children; TEXT when the last child is a text cell or a blank cell.
    std::optional<BrailleChar::Mode> getLastAppendedMode(LineRef line);
    int getCharLength(LineRef line);
    int getWordLengthWithoutLastBlank();

    // Layout helpers shared by the stages.
    bool hasLine(LineRef line) const { return line != tvxBody.end(); }
    // The last line element, or tvxBody.end() when there is none.
    LineRef lastLine();
    // The first line of the current line group: the last line moved back lineHeight - 1 lines,
    // stopping at the first line.
    LineRef groupFirstLine();
    // The line after / before, or tvxBody.end() when there is none.
    LineRef nextLine(LineRef line);
    LineRef previousLine(LineRef line);
    // A "br" on the line and on each following line, count lines in all (as many as exist).
    void appendBRForward(LineRef line, int count);
    // A "separator" element onto the line.
    void appendSeparator(LineRef line);
    // Number of line elements of the body (a running count, constant time).
    int lineCount() const { return static_cast<int>(tvxBody.size()); }
    // Appends an item to the word and adds its length to wordLength.
    void addToWord(BrailleObjectPtr item);
    // Appends a copy of a shared (read-only) cell to the word.
    void addCopyToWord(const SharedBrailleChar& cell);
    // Appends the shared cell itself. The word's cells are never changed in place (the word rules
    // insert and remove cells, the layout reads them), so a table cell can stand in it uncopied.
    void addSharedToWord(const SharedBrailleChar& cell);
    void addToWord(const SharedBrailleChar& cell) { addCopyToWord(cell); }
    void addToWord(const SharedMathBrailleChar& cell) { addCopyToWord(cell); }
    void addToWord(const BrailleCharPtr& item) { addToWord(BrailleObjectPtr(item)); }
    void addToWord(const MathBrailleCharPtr& item) { addToWord(BrailleObjectPtr(item)); }

    // ---- formula reading (math_reading.cpp) ----
    virtual void convertMBlock(xmlNode* mblock, bool firstInParagraph, int indent);
    void plusMathCharsToList(BrailleObjectList& list, xmlNode* node);
    MathBrailleCharPtr getMathBrailleChar(xmlNode* munit, const std::string& key);
    void insertMelemUnit(xmlNode* marray);
    virtual void addMathBrailleChar(const BrailleCharPtr& c, int index, int indent);

protected:
    // Options.
    std::string inputFileName;
    std::string outputFileName;
    int lineCharNum = 32;
    int indent1 = 8;
    int indent2 = 6;
    int indent3 = 4;
    bool bseFileOutput = false;
    bool useNumPositionPoint = false;
    bool useDoubleCapitalInMath = false;
    bool useRyakujiInShisu = false;
    bool useSagariNumber = false;
    int mathConverterType = HIGH_SCHOOL;
    std::unique_ptr<MathBrailleConverter> mbConverter;
    EqNumPosition eqNumPosition = EqNumPosition::AFTER;
    BrailleArray::ExpressionMode arrayExpMode = BrailleArray::ExpressionMode::PRINT;
    bool useOrgPage = true;

    // Documents and results.
    platform::XmlDocPtr ndmDoc;
    xmlNode* ndmBody = nullptr;
    // The TVX document: created by initDoc; its head is <use orgpage="yes"/> (useOrgPage) and
    // tvxBody holds its line elements.
    bool tvxDocCreated = false;
    TvxStrings tvxStrings;
    TvxLines tvxBody;
    std::vector<MessageList> msgLists;

    // Layout state.
    BrailleObjectList word;
    int wordLength = 0;
    int lineLength = 0;
    int lineHeight = 1;
    std::string orgpage;
    bool isMathLastChar = false;
    // Blanks that a closing bracket took over from the mark before it (the two of a full stop):
    // they stand after the bracket and count as its own, until the next cell.
    int carriedBlanks = 0;

    // Fixed values.
    static constexpr char32_t fullSpaceChar = U'\u3000';
    static constexpr char32_t spaceChar = U' ';
    static inline const std::string fullSpace = "\u3000";
    static inline const std::string space = " ";

    // Working fields of the formula reading.
    BrailleObjectList boList;
    BrailleObjectList boListOld;
    MathBrailleCharPtr bc;
    char32_t nextLetter = 0;
    BrailleArrayPtr bArray;

private:
    // One-time class initialisation: tables and the three looked-up cells.
    static void initClass();

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    // Whether a cell (held here, so that its address stays its own) is a closing bracket or a cell
    // that takes no blank before it; each cell is tested against those lists once.
    std::unordered_map<const BrailleChar*, std::pair<SharedBrailleChar, bool>> noBlankBeforeCells;
    bool takesNoBlankBefore(const SharedBrailleChar& c);
    bool isClosingBracket(const SharedBrailleChar& c);
    // The blanks that the last non-blank cell (in the word or on the last line) takes after it;
    // count receives the number of blanks that follow it now. The search stops (giving 0) once
    // count exceeds the limit.
    int afterSpaceOfLastCell(int& count, int limit = std::numeric_limits<int>::max());
    // The print text of the last non-blank cell on the current word or last line ("" when none).
    std::string lastSumijiBeforeBlanks();
    // Text cells by key as found in the tables (null for a key they lack).
    std::unordered_map<std::string, SharedBrailleChar, TextHash, std::equal_to<>> textCellCache;
    // Keys of up to 7 bytes (a character or a kana pair), packed with their length into one number,
    // each with its entry of textCellCache: most keys are answered here without hashing the text.
    struct ShortKeySlot {
        std::uint64_t key = 0;
        const SharedBrailleChar* cell = nullptr;
    };
    std::array<ShortKeySlot, 512> shortKeyCells{};
    // The entry of textCellCache for the key, looked up in the tables on first use.
    const SharedBrailleChar& findTextCell(std::string_view key);

    // Text conversion steps.
    const SharedBrailleChar& lookUpText(const std::string& key);
    std::string joinSmallKana(const std::string& key);
    // Display and in-text equation numbers of the walk.
    void convertEqNoBox(xmlNode* box, int indent);
    void convertInTextEqNo(xmlNode* box, int indent);
    void convertBoxChildren(xmlNode* box, bool boxIsFirst, int indent);
    xmlNode* mergeAndConvertMBlock(xmlNode* mblock, bool isFirst, int indent);
    // Files a LEFT_OUT message naming what the node holds.
    void reportLeftOut(const std::string& what, const xmlNode* node);
    void appendFrameLine(bool top);
};

// The character tables: the keys of an NDM document (characters and symbol names such as "leq")
// turned into braille cells. Two sets, text and math, are read once per process from the table
// folder; BrailleCharFactory is their static front and also holds the seven class lists.
//
// All cells handed out here are shared and read-only (braille_object.h); put a copy into a list.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "braille_char.h"
#include "math_braille_char.h"

// Hash for maps with std::string keys that are searched with std::string_view.
struct BrailleKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

using BrailleCellMap = std::unordered_map<std::string, SharedBrailleChar, BrailleKeyHash, std::equal_to<>>;
using BrailleCellList = std::vector<SharedBrailleChar>;

// What the two sets share: reading table files, space.txt and ndm_doublicate.txt, the blank lists
// and the comment rule.
class BrailleCharSet {
public:
    virtual ~BrailleCharSet() = default;
    BrailleCharSet(const BrailleCharSet&) = delete;
    BrailleCharSet& operator=(const BrailleCharSet&) = delete;

    // Cells with blanks before / after them, in space.txt order (a cell may stand twice).
    const BrailleCellList& getBeforeSpaceList() const { return beforeSpaceList; }
    const BrailleCellList& getAfterSpaceList() const { return afterSpaceList; }

    // Blanks wanted before / after c: from the first list entry equal to c, else 0.
    int beforeSpaceOf(const BrailleChar& c) const;
    int afterSpaceOf(const BrailleChar& c) const;
    // The most blanks that any cell of the set takes after it.
    int maxAfterSpace() const { return maxAfterSpace_; }

    // The comment rule for the first column of a line; it keeps the state of a "/* ... */" block.
    bool CommentJudgment(std::string_view firstColumn);
    void CommentJudgmentInit() { bCommentFlag = false; }

    const std::filesystem::path& folder() const { return folder_; }

protected:
    explicit BrailleCharSet(std::filesystem::path folder);

    // Reads the table file into the map, then space.txt against it, then (for the symbol file of the
    // set) ndm_doublicate.txt. Throws ApplicationException "変換ファイル読み込み失敗".
    void readMap(BrailleCellMap& map, std::string_view fileName, BrailleChar::Type type);

    static SharedBrailleChar find(const BrailleCellMap& map, std::string_view key);
    // Builds the blank-count lookups; the last step of a set's constructor.
    void indexSpaces();

private:
    virtual BrailleCharPtr makeCell(std::string sumiji, std::string nabcc, BrailleChar::Type type) const = 0;
    // The file after which ndm_doublicate.txt is read.
    virtual std::string_view symbolFileName() const = 0;

    void readTable(BrailleCellMap& map, std::string_view fileName, BrailleChar::Type type);
    void readSpaces(BrailleCellMap& map);
    void readAliases(BrailleCellMap& map);

    std::filesystem::path folder_;
    BrailleCellList beforeSpaceList;
    BrailleCellList afterSpaceList;
    bool bCommentFlag = false;

    struct CellTextHash {
        using is_transparent = void;
        std::size_t operator()(const std::pair<std::string_view, std::string_view>& k) const noexcept;
    };
    struct CellTextEqual {
        using is_transparent = void;
        bool operator()(const std::pair<std::string_view, std::string_view>& a,
                        const std::pair<std::string_view, std::string_view>& b) const noexcept {
            return a == b;
        }
    };
    // (print text, cells) -> count of the first equal list entry. The views point into the listed
    // cells, which live as long as the set.
    using SpaceIndex = std::unordered_map<std::pair<std::string_view, std::string_view>, int, CellTextHash, CellTextEqual>;
    SpaceIndex beforeIndex;
    SpaceIndex afterIndex;
    int maxAfterSpace_ = 0;
};

// The cells of running text (mode TEXT).
class TextBrailleChars : public BrailleCharSet {
public:
    // Reads kana.txt, alphabet_capital.txt, alphabet_small.txt, jtext_symbol.txt, number.txt,
    // gaiji.txt and latin.txt from the folder.
    explicit TextBrailleChars(const std::filesystem::path& folder);

    // Special keys first, then kana, alphabet, symbol, number, gaiji and latin maps.
    // Throws UndefinitedLetterException (the key as message) for a key found nowhere.
    SharedBrailleChar getText(std::string_view key) const;
    // The same, null for a key found nowhere.
    SharedBrailleChar findText(std::string_view key) const;

    const BrailleCellMap& kanaMap() const { return kanaMap_; }
    const BrailleCellMap& alphabetMap() const { return alphabetMap_; }
    const BrailleCellMap& symbolMap() const { return symbolMap_; }
    const BrailleCellMap& numberMap() const { return numberMap_; }
    const BrailleCellMap& gaijiMap() const { return gaijiMap_; }
    const BrailleCellMap& latinMap() const { return latinMap_; }

    // The special keys, consulted before the tables.
    static const BrailleCellMap& specialKeys();

    // The named special cells (mode TEXT). Marks without print form carry private-use print text.
private:
    static SharedBrailleChar special(std::string sumiji, std::string nabcc, BrailleChar::Type type, int afterSpace);

public:
    static inline const SharedBrailleChar DUMMY = special("DUMMY", " ", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedBrailleChar SPACE = special("\u3000", " ", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedBrailleChar GAIJI_MARK = special(BrailleChar::markText(";"), ";", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedBrailleChar FOREIGN_BEGIN = special(BrailleChar::markText("8"), "8", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedBrailleChar FOREIGN_END = special(BrailleChar::markText("0"), "0", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedBrailleChar CAPITAL_MARK = special(BrailleChar::markText(","), ",", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedBrailleChar DOUBLE_CAPITAL_MARK = special(BrailleChar::markText(",,"), ",,", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedBrailleChar ACCENT = special(BrailleChar::markText("@"), "@", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedBrailleChar NUMBER_MARK = special(BrailleChar::markText("#"), "#", BrailleChar::Type::NUMBER, 0);
    static inline const SharedBrailleChar DECIMAL_POINT = special("．", "1", BrailleChar::Type::NUMBER, 0);
    static inline const SharedBrailleChar NUM_POSITION_POINT = special("，", "'", BrailleChar::Type::NUMBER, 0);
    static inline const SharedBrailleChar FIRST_CONNECT_MARK = special(BrailleChar::markText("-"), "-", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedBrailleChar BLANK_MARK = special("空欄符号", "_XXL", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedBrailleChar PERIOD = special("。", "4", BrailleChar::Type::SYMBOL, 2);
    static inline const SharedBrailleChar COMMA = special("、", ";", BrailleChar::Type::SYMBOL, 1);
    static inline const SharedBrailleChar PROLONG = special("ー", "3", BrailleChar::Type::SYMBOL, 0);
    static inline const SharedBrailleChar LEADLINE_POINT = special(BrailleChar::markText("1"), "1", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedBrailleChar SPECIAL_PERIOD = special("。", "4", BrailleChar::Type::SYMBOL, 0);
    static inline const SharedBrailleChar LEFT_PAR = special("（", "7", BrailleChar::Type::SYMBOL, 0);
    static inline const SharedBrailleChar RIGHT_PAR = special("）", "7", BrailleChar::Type::SYMBOL, 0);

private:
    BrailleCharPtr makeCell(std::string sumiji, std::string nabcc, BrailleChar::Type type) const override;
    std::string_view symbolFileName() const override { return "jtext_symbol.txt"; }

    BrailleCellMap kanaMap_;
    BrailleCellMap alphabetMap_;
    BrailleCellMap symbolMap_;
    BrailleCellMap numberMap_;
    BrailleCellMap gaijiMap_;
    BrailleCellMap latinMap_;
};

// The cells of formulas: every cell is a MathBrailleChar of mode MATH without scripts.
class MathBrailleChars : public BrailleCharSet {
public:
    // Reads alphabet_capital.txt, alphabet_small.txt, math.txt, number.txt, kana.txt and gaiji.txt.
    explicit MathBrailleChars(const std::filesystem::path& folder);

    // Special keys first, then alphabet, number, symbol, kana and gaiji maps.
    // Throws UndefinitedLetterException (the key as message) for a key found nowhere.
    SharedMathBrailleChar getMath(std::string_view key) const;
    SharedMathBrailleChar findMath(std::string_view key) const;

    const BrailleCellMap& alphabetMap() const { return alphabetMap_; }
    const BrailleCellMap& numberMap() const { return numberMap_; }
    const BrailleCellMap& symbolMap() const { return symbolMap_; }
    const BrailleCellMap& kanaMap() const { return kanaMap_; }
    const BrailleCellMap& gaijiMap() const { return gaijiMap_; }

    static const BrailleCellMap& specialKeys();

    // The named special cells (MathBrailleChar, mode MATH, no scripts).
private:
    static SharedMathBrailleChar special(std::string sumiji, std::string nabcc, BrailleChar::Type type, int afterSpace);

public:
    static inline const SharedMathBrailleChar DUMMY = special("DUMMY", " ", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar EQ_SEPARATOR = special("EQSEP", "", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar EQ_SEPARATOR2 = special("EQSEP2", "", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar SPACE = special("\u3000", " ", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar MATH_MARK = special(BrailleChar::markText(";"), ";", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar NUMBER_MARK = special(BrailleChar::markText("#"), "#", BrailleChar::Type::NUMBER, 0);
    static inline const SharedMathBrailleChar CONNECT_MARK = special(BrailleChar::markText(","), ",", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar SMALL_MARK = special(BrailleChar::markText(";"), ";", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar PREVET_MISTAKE = special(BrailleChar::markText("'"), "'", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar CAPITAL_MARK = special(BrailleChar::markText(","), ",", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar DOUBLE_CAPITAL_MARK = special(BrailleChar::markText(",,"), ",,", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar CAPITAL_FRAK_MARK = special(BrailleChar::markText("_"), "_", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar SMALL_FRAK_MARK = special(BrailleChar::markText("\""), "\"", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar BOLD_MARK = special(BrailleChar::markText("_"), "_", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar CAL_MARK = special(BrailleChar::markText("."), ".", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar SUP = special("＾", "^", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar SUB = special("＿", ";", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar LEFT_SCRIPT = special(BrailleChar::markText("\""), "\"", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar SAGARI_MARK = special(BrailleChar::markText(","), ",", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar FRAC = special("／", "/", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar FRAC_BEGIN = special(BrailleChar::markText("("), "(", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar FRAC_END = special(BrailleChar::markText(")"), ")", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar ROOT = special(BrailleChar::markText("]"), "]", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar ARRAY_BEGIN = special(BrailleChar::markText("8"), "8", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar ARRAY_END = special(BrailleChar::markText("0"), "0", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar ARRAY_CONNECT_MARK = special(BrailleChar::markText(">"), ">", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar ARRAY_PAR_BEGIN1 = special(BrailleChar::markText("S"), "S", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar ARRAY_PAR_BEGIN2 = special(BrailleChar::markText("L"), "L", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar ARRAY_PAR_BEGIN3 = special(BrailleChar::markText("<"), "<", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar ARRAY_PAR_END1 = special(BrailleChar::markText(":"), ":", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar ARRAY_PAR_END2 = special(BrailleChar::markText("_"), "_", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar ARRAY_PAR_END3 = special(BrailleChar::markText(">"), ">", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar JP_PAR = special(BrailleChar::markText("7"), "7", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar UNIT_PAR_BEGIN = special(BrailleChar::markText("\"7"), "\"7", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar UNIT_PAR_END = special(BrailleChar::markText("71"), "71", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar DECIMAL_POINT = special("．", "1", BrailleChar::Type::NUMBER, 0);
    static inline const SharedMathBrailleChar REPEATING_DECIMAL = special(BrailleChar::markText("1"), "1", BrailleChar::Type::NUMBER, 0);
    static inline const SharedMathBrailleChar NUM_POSITION_POINT = special("，", "'", BrailleChar::Type::NUMBER, 0);
    static inline const SharedMathBrailleChar BLANK_MARK = special("空欄符号", "_XXL", BrailleChar::Type::SPECIAL, 0);
    static inline const SharedMathBrailleChar SPECIAL_PERIOD = special("。", "4", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar DEGREE = special(" ° ", ";D", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar CDOTS = special("・・・", "111", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar SHORT_SUP_2 = special(BrailleChar::markText("<"), "<", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar SHORT_SUP_3 = special(BrailleChar::markText("%"), "%", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar SHORT_SUP_MINUS1 = special(BrailleChar::markText(":"), ":", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar SUM_UNDER_EQUAL = special("＝", "3", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar ARC = special("弧", "[", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar RSUP_AST = special("＊", "<", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar BAR = special(BrailleChar::markText("_"), "_", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar COMMA = special("，", "1", BrailleChar::Type::MATH, 1);
    static inline const SharedMathBrailleChar LEFT_PAR = special("（", "8", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar RIGHT_PAR = special("）", "0", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar EQUAL = special(" ＝ ", "33", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar MIDDLE_LEFT_PAR = special(" ｛ ", ",<", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar MIDDLE_RIGHT_PAR = special(" ｝ ", ">'", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar BIG_LEFT_PAR = special(" ［ ", ",(", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar BIG_RIGHT_PAR = special(" ］ ", ")'", BrailleChar::Type::MATH, 0);
    static inline const SharedMathBrailleChar PERIOD = special("。", "4", BrailleChar::Type::MATH, 0);

private:
    BrailleCharPtr makeCell(std::string sumiji, std::string nabcc, BrailleChar::Type type) const override;
    std::string_view symbolFileName() const override { return "math.txt"; }

    BrailleCellMap alphabetMap_;
    BrailleCellMap numberMap_;
    BrailleCellMap symbolMap_;
    BrailleCellMap kanaMap_;
    BrailleCellMap gaijiMap_;
};

// The static front of both sets. Every operation loads the tables first when nothing is loaded.
class BrailleCharFactory {
public:
    // Loads both sets and the class lists from the folder, replacing what was loaded. On failure
    // nothing stays loaded and the next use tries again. Throws ApplicationException
    // ("変換ファイル読み込み失敗", the reason as cause) or UndefinitedLetterException (a class-list key
    // that no table holds).
    static void load(const std::filesystem::path& folder);
    // Loads from defaultFolder() unless loaded.
    static void ensureLoaded();
    // Drops what is loaded (tests).
    static void reset();
    static bool isLoaded();
    // "tables" in the current directory when it is a folder there, else "tables" beside the program.
    static std::filesystem::path defaultFolder();

    static SharedBrailleChar getText(std::string_view key);
    static SharedMathBrailleChar getMath(std::string_view key);
    // Null instead of UndefinitedLetterException.
    static SharedBrailleChar findText(std::string_view key);
    static SharedMathBrailleChar findMath(std::string_view key);

    // By c's mode, from the text or math set's list: the count of the first entry equal to c, else 0.
    static int getAfterSpace(const BrailleChar& c);
    static int getBeforeSpace(const BrailleChar& c);
    // The most blanks that any cell of either set takes after it.
    static int maxAfterSpace();

    static const TextBrailleChars& textChars();
    static const MathBrailleChars& mathChars();

    // The class lists; membership is cell equality (contains).
    static const BrailleCellList& kanaARList();
    static const std::vector<std::string>& parBeginSumijiList();
    static const BrailleCellList& parEndList();
    static const BrailleCellList& noBeforeBlankList();
    static const BrailleCellList& relationalOpList();
    static const BrailleCellList& operatorList();
    static const BrailleCellList& needsMathMarkList();

    // True when the list holds a cell equal to c (same print text and cells).
    static bool contains(const BrailleCellList& list, const BrailleChar& c);
    // The same for a list item; false for a block or null.
    static bool contains(const BrailleCellList& list, const BrailleObject* o);
    static bool contains(const std::vector<std::string>& list, std::string_view sumiji);

    BrailleCharFactory() = delete;
};

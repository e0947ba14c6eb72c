// The character tables shipped in data/tables: they load, the installed copy is the same, every key
// the converter names is there, well-known cells are right, and every table line is well formed
// with its dots column agreeing with its NABCC.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "character_tables.h"

namespace fs = std::filesystem;
using Type = BrailleChar::Type;

namespace {

const fs::path kTables = NDM_SOURCE_DIR "/data/tables";

class ShippedTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BrailleCharFactory::load(kTables); }
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// UTF-8 encoding of one code point.
std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// NABCC of cells written as dot digits separated by blanks ("4 16" gives "@*").
std::string nabccOfDots(const std::string& dots) {
    static const std::string kNabcc = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";
    std::string out;
    for (const std::string& cell : split(dots, ' ')) {
        if (cell.empty()) return "?";
        int bits = 0;
        for (char d : cell) {
            if (d < '1' || d > '6') return "?";
            bits |= 1 << (d - '1');
        }
        out += kNabcc[bits];
    }
    return out;
}

const char* const kTableFiles[] = {"kana.txt",   "alphabet_capital.txt", "alphabet_small.txt", "jtext_symbol.txt",
                                   "number.txt", "gaiji.txt",            "latin.txt",          "math.txt"};
const char* const kAllFiles[] = {"kana.txt",   "alphabet_capital.txt", "alphabet_small.txt", "jtext_symbol.txt",
                                 "number.txt", "gaiji.txt",            "latin.txt",          "math.txt",
                                 "space.txt",  "ndm_doublicate.txt"};

}  // namespace

TEST_F(ShippedTables, InstalledCopyIsTheShippedOne) {
    for (const char* name : kAllFiles) {
        SCOPED_TRACE(name);
        const fs::path installed = fs::path(NDM_PLUGIN_DIR) / "tables" / name;
        ASSERT_TRUE(fs::exists(installed));
        EXPECT_EQ(readFile(installed), readFile(kTables / name));
    }
    BrailleCharFactory::load(fs::path(NDM_PLUGIN_DIR) / "tables");
    EXPECT_EQ(BrailleCharFactory::getText("あ")->getNABCC(), "A");
    BrailleCharFactory::load(kTables);
}

// Every line of a table file: UTF-8 with LF ends and no byte-order mark; a comment, or a key, the
// dot numbers of its cells (optionally marked " *" for review), a print text and the NABCC that the
// dots spell.
TEST_F(ShippedTables, EveryTableLineIsWellFormedAndItsDotsSpellItsCells) {
    for (const char* name : kTableFiles) {
        SCOPED_TRACE(name);
        const std::string text = readFile(kTables / name);
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
        EXPECT_EQ(text.find('\r'), std::string::npos);
        ASSERT_EQ(text.back(), '\n');
        int n = 0;
        for (const std::string& line : split(text.substr(0, text.size() - 1), '\n')) {
            ++n;
            if (line.rfind("//", 0) == 0) continue;
            SCOPED_TRACE("line " + std::to_string(n) + ": " + line);
            const auto cols = split(line, '\t');
            ASSERT_EQ(cols.size(), 4u);
            EXPECT_FALSE(cols[0].empty());
            EXPECT_FALSE(cols[2].empty());
            std::string dots = cols[1];
            if (dots.size() > 2 && dots.compare(dots.size() - 2, 2, " *") == 0) dots.resize(dots.size() - 2);
            EXPECT_EQ(nabccOfDots(dots), cols[3]);
        }
    }
}

// Each key looked up in the set it is meant for, with the cells and (where given) the print text
// and type it must have.
struct CellCase {
    const char* key;
    const char* nabcc;
    const char* sumiji = nullptr;
};

TEST_F(ShippedTables, TextCells) {
    const CellCase cases[] = {
        // plain kana, both scripts
        {"あ", "A"}, {"い", "B"}, {"う", "C"}, {"え", "F"}, {"お", "I"}, {"か", "*"}, {"さ", ":"}, {"た", "O"},
        {"な", "K"}, {"は", "U"}, {"ま", "Z"}, {"や", "/"}, {"ゆ", "+"}, {"よ", ">"}, {"ら", "E"}, {"わ", "'"},
        {"を", "9"}, {"ん", "0"}, {"っ", "1"}, {"ー", "3"}, {"ア", "A"}, {"ホ", "!"}, {"ヲ", "9"}, {"ン", "0"},
        // voiced and semi-voiced
        {"が", "\"*"}, {"ず", "\"?"}, {"ど", "\"T"}, {"ぼ", "\"!"}, {"ぱ", ",U"}, {"ポ", ",!"}, {"ヴ", "\"C"},
        // contracted, voiced and semi-voiced contracted
        {"きゃ", "@*"}, {"しゅ", "@?"}, {"ちょ", "@T"}, {"にゃ", "@K"}, {"ひゅ", "@X"}, {"みょ", "@)"},
        {"りゃ", "@E"}, {"ぎゃ", "^*"}, {"じゅ", "^?"}, {"ぢょ", "^T"}, {"びゃ", "^U"}, {"ぴょ", ".!"},
        {"キャ", "@*"}, {"ジョ", "^W"}, {"ピュ", ".X"},
        // loanword sounds
        {"イェ", "@F"}, {"シェ", "@]"}, {"ジェ", "^]"}, {"チェ", "@Q"}, {"ティ", "@R"}, {"ディ", "^R"},
        {"テュ", ".N"}, {"デュ", "_N"}, {"トゥ", "5N"}, {"ドゥ", "4N"}, {"ウィ", "5B"}, {"ウォ", "5I"},
        {"ヴァ", "4U"}, {"ヴィ", "4V"}, {"ヴェ", "4&"}, {"ヴォ", "4!"}, {"ミェ", "@="}, {"リェ", "@G"},
        {"ヴュ", "_+"}, {"ファ", "5U"},
        {"フィ", "5V"}, {"フェ", "5&"}, {"フォ", "5!"}, {"フュ", ".+"}, {"クァ", "5*"}, {"グァ", "4*"},
        {"ツァ", "5O"}, {"スィ", "@\\"}, {"ふぁ", "5U"}, {"てぃ", "@R"},
        // a small kana that forms no sound is written full size after its kana
        {"あぁ", "AA"}, {"ヴャ", "\"C/"}, {"ーィ", "3B"},
        // voiced kana as an editor may write them
        {"は゜", ",U", "は゜"}, {"ウ゛", "\"C", "ウ゛"},
        // digits and letters: full-width print text, bare cells
        {"1", "A", "１"}, {"０", "J", "０"}, {"9", "I", "９"}, {"a", "A", "ａ"}, {"Ｚ", "Z", "Ｚ"}, {"q", "Q", "ｑ"},
        // punctuation and brackets
        {"。", "4"}, {"、", ";"}, {"・", "\"1"}, {"？", "5"}, {"?", "5"}, {"！", "6"}, {"「", "-"}, {"」", "-"},
        {"『", ";-"}, {"』", "-2"}, {"（", "7"}, {"）", "7"}, {"［", "\"7"}, {"］", "71"}, {"-", "-"}, {"’", "'"},
        {"'", "'"}, {"～", "--"}, {"…", "111"}, {"―", "33"}, {"—", "33"}, {"α", ".A"}, {"Ω", ".,W"},
        // accented letters and braille patterns
        {"é", "@E"}, {"É", "@E"}, {"⠿", "="}, {"\uE03F", "_"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto cell = BrailleCharFactory::findText(c.key);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->getNABCC(), c.nabcc);
        if (c.sumiji) {
            EXPECT_EQ(cell->getSumiji(), c.sumiji);
        }
    }
    EXPECT_EQ(BrailleCharFactory::getText("か")->getType(), Type::KANA);
    EXPECT_EQ(BrailleCharFactory::getText("ア")->getType(), Type::KANA);
    EXPECT_EQ(BrailleCharFactory::getText("5")->getType(), Type::NUMBER);
    EXPECT_EQ(BrailleCharFactory::getText("Ａ")->getType(), Type::CAPITAL_ALPHABET);
    EXPECT_EQ(BrailleCharFactory::getText("b")->getType(), Type::SMALL_ALPHABET);
    EXPECT_EQ(BrailleCharFactory::getText("É")->getType(), Type::CAPITAL_ALPHABET);
    EXPECT_EQ(BrailleCharFactory::getText("é")->getType(), Type::SMALL_ALPHABET);
    EXPECT_EQ(BrailleCharFactory::getText("「")->getType(), Type::SYMBOL);
    EXPECT_EQ(BrailleCharFactory::getText("⠁")->getType(), Type::TENJI);
}

// Every kana of either script, and ー, followed by any of the small kana that the text conversion
// joins, is one key of the table: a missing pair would turn both characters into dummy cells.
TEST_F(ShippedTables, EveryKanaJoinsEverySmallKana) {
    std::vector<std::string> bases;
    for (char32_t c = 0x3041; c <= 0x3096; ++c) bases.push_back(utf8(c));
    for (char32_t c = 0x30A1; c <= 0x30FA; ++c) bases.push_back(utf8(c));
    bases.push_back("ー");
    for (const char* small : {"ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "ゃ", "ゅ", "ょ", "ァ", "ィ", "ゥ", "ェ", "ォ", "ャ", "ュ", "ョ"}) {
        for (const auto& base : bases) {
            const std::string key = base + small;
            const auto cell = BrailleCharFactory::findText(key);
            ASSERT_TRUE(cell) << key;
            EXPECT_EQ(cell->getSumiji(), key);
            EXPECT_EQ(cell->getType(), Type::KANA);
            EXPECT_TRUE(BrailleCharFactory::findMath(key)) << key;
        }
    }
}

TEST_F(ShippedTables, BlanksAfterPunctuationAndFunctionNames) {
    EXPECT_EQ(BrailleCharFactory::getAfterSpace(*TextBrailleChars::PERIOD), 2);
    EXPECT_EQ(BrailleCharFactory::getAfterSpace(*TextBrailleChars::COMMA), 1);
    EXPECT_EQ(BrailleCharFactory::getText("？")->getAfterSpace(), 1);
    EXPECT_EQ(BrailleCharFactory::getText("!")->getAfterSpace(), 1);
    EXPECT_EQ(BrailleCharFactory::getText("「")->getAfterSpace(), 0);
    EXPECT_EQ(BrailleCharFactory::getMath("，")->getAfterSpace(), 1);
    EXPECT_EQ(BrailleCharFactory::getMath("、")->getAfterSpace(), 1);
    EXPECT_EQ(BrailleCharFactory::getMath("sin")->getAfterSpace(), 1);
    EXPECT_EQ(BrailleCharFactory::getMath("log")->getAfterSpace(), 1);
    // limits and factorials stay joined to what follows
    EXPECT_EQ(BrailleCharFactory::getMath("lim")->getAfterSpace(), 0);
    EXPECT_EQ(BrailleCharFactory::getMath("!")->getAfterSpace(), 0);
    EXPECT_EQ(BrailleCharFactory::getMath(".")->getAfterSpace(), 0);
}

TEST_F(ShippedTables, MathCells) {
    const CellCase cases[] = {
        {"x", "X", "ｘ"}, {"A", "A", "Ａ"}, {"3", "C", "３"}, {"３", "C", "３"},
        {"alpha", ".A", "\uE00Eα"}, {"omega", ".W"}, {"theta", ".?"}, {"Gamma", ".,G", "\uE00EΓ"},
        {"Pi", ".,P", "\uE00EΠ"}, {"sin", "SIN", "ｓｉｎ"}, {"Log", ",LOG", "Ｌｏｇ"},
        {"lim", "LIM", "ｌｉｍ"}, {"arc", "ARC", "ａｒｃ"}, {"sqrt", "]", "√"},
        {"int", "!", "∫"}, {"sum", ".,S", " ∑ "}, {"pm", "59"}, {"times", "*"}, {"＋", "5"}, {"－", "9"},
        {"vec", "@3O", "\uE020\uE013\uE02F"}, {"bar", "@3", "\uE020￣"}, {"tilde", "@-", "\uE020～"},
        {"hat", "@^", "\uE020＾"}, {"dot", "@1", "\uE020・"}, {"rightarrow", "33O"}, {"prime", "'"},
        {"doubleprime", "''"}, {"tripleprime", "'''"}, {"か", "*"}, {"きゃ", "@*"}, {"⠿", "="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto cell = BrailleCharFactory::findMath(c.key);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->getNABCC(), c.nabcc);
        if (c.sumiji) {
            EXPECT_EQ(cell->getSumiji(), c.sumiji);
        }
        EXPECT_EQ(cell->getMode(), BrailleChar::Mode::MATH);
    }
    EXPECT_EQ(BrailleCharFactory::getMath("sin")->getType(), Type::MATH);
    EXPECT_EQ(BrailleCharFactory::getMath("x")->getType(), Type::SMALL_ALPHABET);
    EXPECT_EQ(BrailleCharFactory::getMath("X")->getType(), Type::CAPITAL_ALPHABET);
    EXPECT_EQ(BrailleCharFactory::getMath("7")->getType(), Type::NUMBER);
    EXPECT_EQ(BrailleCharFactory::getMath("ア")->getType(), Type::KANA);
}

// The notations and the formula reading compare table cells with the converter's own cells, or
// test their print texts; the table keys must give cells that pass those tests.
TEST_F(ShippedTables, MathKeysEqualTheConverterCellsTheyStandFor) {
    using M = MathBrailleChars;
    const std::pair<const char*, SharedMathBrailleChar> equalTo[] = {
        {".", M::PERIOD},          {"．", M::PERIOD},           {"。", M::PERIOD},          {"，", M::COMMA},
        {"、", M::COMMA},          {"＝", M::EQUAL},            {"（", M::LEFT_PAR},        {"）", M::RIGHT_PAR},
        {"{", M::MIDDLE_LEFT_PAR}, {"}", M::MIDDLE_RIGHT_PAR}, {"[", M::BIG_LEFT_PAR},     {"]", M::BIG_RIGHT_PAR},
        {"｛", M::MIDDLE_LEFT_PAR}, {"］", M::BIG_RIGHT_PAR},   {"°", M::DEGREE},          {"cdots", M::CDOTS},
        {"…", M::CDOTS},
    };
    for (const auto& [key, special] : equalTo) {
        SCOPED_TRACE(key);
        const auto cell = BrailleCharFactory::findMath(key);
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->equals(special));
    }
    EXPECT_TRUE(BrailleCharFactory::getMath("＋")->equals(BrailleCharFactory::getMath("+")));
    EXPECT_TRUE(BrailleCharFactory::getMath("－")->equals(BrailleCharFactory::getMath("-")));
    EXPECT_TRUE(BrailleCharFactory::getMath("−")->equals(BrailleCharFactory::getMath("minus")));
    // permutation-like letters keep their one-letter print texts
    for (const auto& [key, sumiji] : {std::pair{"P", "Ｐ"}, {"C", "Ｃ"}, {"H", "Ｈ"}}) {
        EXPECT_EQ(BrailleCharFactory::getMath(key)->getSumiji(), sumiji);
    }
    // lowered digits are keyed by the print text of a digit
    for (const char* key : {"0", "1", "9"}) {
        EXPECT_EQ(BrailleCharFactory::getMath(key)->getSumiji(), utf8(0xFF10 + (key[0] - '0')));
    }
}

// Aliases give the very cell of the key they name.
TEST_F(ShippedTables, AliasesShareTheCellOfTheirKey) {
    const std::pair<const char*, const char*> mathAliases[] = {
        {"leq", "≤"},   {"leqq", "≦"},      {"neq", "≠"},      {"in", "∈"},       {"subset", "⊂"},
        {"alpha", "α"}, {"Omega", "Ω"},     {"epsilon", "varepsilon"}, {"phi", "varphi"}, {"infty", "∞"},
        {"rightarrow", "→"}, {"rightarrow", "to"}, {"sqrt", "√"}, {"sum", "∑"}, {"bar", "overline"},
        {"&amp;", "&"}, {"*", "＊"},        {"liminf", "varliminf"},
    };
    for (const auto& [key, alias] : mathAliases) {
        SCOPED_TRACE(alias);
        EXPECT_EQ(BrailleCharFactory::findMath(alias), BrailleCharFactory::findMath(key));
    }
    const std::pair<const char*, const char*> textAliases[] = {
        {"？", "?"}, {"！", "!"}, {"（", "("}, {"［", "["}, {"～", "〜"}, {"’", "'"}, {"-", "‐"},
    };
    for (const auto& [key, alias] : textAliases) {
        SCOPED_TRACE(alias);
        EXPECT_EQ(BrailleCharFactory::findText(alias), BrailleCharFactory::findText(key));
    }
}

// Every key that the engine's code looks up by name is in the tables: the keys are taken from the
// lookups in the sources themselves, so a key added to the code is checked without a list to keep.
// (The keys of the class lists are checked by the load itself, which fails on a missing one.)
TEST_F(ShippedTables, EveryKeyTheConverterNamesIsThere) {
    const std::regex lookup(R"re(\b(getText|findText|getMath|findMath)\("((?:[^"\\]|\\.)*)"\))re");
    int found = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(NDM_SOURCE_DIR) / "converter" / "engine")) {
        if (entry.path().extension() != ".cpp") continue;
        const std::string source = readFile(entry.path());
        for (auto it = std::sregex_iterator(source.begin(), source.end(), lookup); it != std::sregex_iterator(); ++it) {
            std::string key = (*it)[2];
            if (key == "\\u2019") key = "\u2019";
            const bool math = (*it)[1].str().find("Math") != std::string::npos;
            EXPECT_TRUE(math ? bool(BrailleCharFactory::findMath(key)) : bool(BrailleCharFactory::findText(key)))
                << entry.path().filename() << ": " << key;
            ++found;
        }
    }
    EXPECT_GT(found, 0);
    for (char32_t d = 0xFF10; d <= 0xFF19; ++d) {
        EXPECT_TRUE(BrailleCharFactory::findMath(utf8(d)));
        EXPECT_TRUE(BrailleCharFactory::findText(utf8(d)));
    }
    // latin.txt belongs to running text only
    EXPECT_TRUE(BrailleCharFactory::findText("ü"));
    EXPECT_FALSE(BrailleCharFactory::findMath("ü"));
}

// A key in space.txt or ndm_doublicate.txt that no table holds does nothing, silently: each must
// name a key of the text or the math tables.
TEST_F(ShippedTables, SpacingAndAliasLinesNameRealKeys) {
    for (const char* name : {"space.txt", "ndm_doublicate.txt"}) {
        SCOPED_TRACE(name);
        const std::string text = readFile(kTables / name);
        for (const std::string& line : split(text.substr(0, text.size() - 1), '\n')) {
            if (line.rfind("//", 0) == 0) continue;
            const std::string key = split(line, '\t').front();
            EXPECT_TRUE(BrailleCharFactory::findText(key) || BrailleCharFactory::findMath(key)) << key;
        }
    }
}

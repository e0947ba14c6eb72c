// Loading the character tables from small table folders written by the tests: lookups, special keys,
// blank counts, aliases, the comment rule and every load failure.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <map>
#include <type_traits>

#include "character_tables.h"
#include "engine_exceptions.h"
#include "platform/files.h"

namespace fs = std::filesystem;
using Type = BrailleChar::Type;

// Writes small table folders to disk and runs BrailleCharFactory::load on them, checking lookups,
// special keys, blank counts, aliases, the comment rule and each load failure. The fixture gives
// every test a temporary root named after the process and the test, and starts from minimalTables.
// A test edits the files map, then write recreates the folder from the map before load. SetUp and
// TearDown reset the factory, so no loaded state passes between tests. These static_asserts pin
// the lookup return types to the shared read-only cell pointers.
static_assert(std::is_same_v<decltype(BrailleCharFactory::getText("")), SharedBrailleChar>,
              "table cells are handed out read-only");
static_assert(std::is_same_v<decltype(BrailleCharFactory::getMath("")), SharedMathBrailleChar>);

namespace {

// key, ignored column, print text, NABCC
std::string row(std::string_view key, std::string_view sumiji, std::string_view nabcc) {
    // Builds one row of four TAB-separated columns, with the second fixed to x and ended by LF.
    // For example, row("か", "か", "K") gives "か\tx\tか\tK\n".
    return std::string(key) + "\tx\t" + std::string(sumiji) + "\t" + std::string(nabcc) + "\n";
}

// The smallest folder that loads: every key of the class lists, nothing else.
std::map<std::string, std::string> minimalTables() {
    std::map<std::string, std::string> files;
    std::string kana;
    int n = 0;
    for (const char* k : {"あ", "い", "う", "え", "お", "ら", "り", "る", "れ", "ろ", "ア", "イ", "ウ", "エ", "オ",
                          "ラ", "リ", "ル", "レ", "ロ"}) {
        // NABCC values run A, B, C and so on in list order, so あ gets A and ロ gets T.
        kana += row(k, k, std::string(1, static_cast<char>('A' + n++)));
    }
    files["kana.txt"] = kana;
    std::string symbols;
    // Every bracket row shares NABCC 7; these rows only have to exist for the load to succeed.
    for (const char* k : {"（", "［", "《", "「", "“", "〈", "『", "）", "］", "》", "」", "”", "〉", "』", ";"}) {
        symbols += row(k, k, "7");
    }
    files["jtext_symbol.txt"] = symbols;
    std::string math;
    for (const char* k :
         {".", ";", "<", ">", "in", "ni", "subset", "supset", "leq", "geq", "leqq", "geqq", "ll", "gg", "equiv",
          "doteqdot", "neq", "notsubset", "notsupset", "notin", "notni", "sim", "approx", "propto", "parallel",
          "perp", "fallingdotseq", "subseteq", "supseteq", "subseteqq", "supseteqq", "subsetnoteq",
          "supsetnoteq", "subsetnoteqq", "supsetnoteqq", "notequiv", "nsubseteq", "nsupseteq", "&amp;", "*", "/",
          "backslash", "pm", "mp", "times", "div", "cup", "cap", "circ", "Gamma", "Delta", "Theta", "Lambda",
          "Xi", "Pi", "Sigma", "Upsilon", "Phi", "Psi", "Omega", "alpha", "beta", "gamma", "delta", "epsilon",
          "zeta", "eta", "theta", "iota", "kappa", "lambda", "mu", "nu", "xi", "pi", "rho", "sigma", "tau",
          "upsilon", "phi", "chi", "psi", "omega", "varepsilon", "vartheta", "varpi", "varrho", "varsigma",
          "varphi", "|", "Vert", "{", "}", "[", "]", "infty", "partial", "nabla", "aleph", "emptyset", "forall",
          "exists", "angle", "triangle", "square", "parallelogram", "sin", "cos", "tan", "log", "deg", "det",
          "dim", "exp", "mod", "lim", "inf", "sup", "max", "min", "sinh", "cosh", "tanh", "cot", "coth", "csc",
          "sec", "gcd", "arcsin", "arccos", "arctan", "Log", "hom", "Div", "arg", "Res", "ln", "Re", "Im",
          "liminf", "arc", "limsup", "varliminf", "ker", "varlimsup", "lg", "varinjlim", "Pr", "varprojlim",
          "Arccos", "Arcsin", "Arctan", "Arg", "Det", "Dim", "ess", "Exp", "Ext", "grad", "Grad", "hess", "Hess",
          "Hom", "Ker", "l.i.m", "Max", "Min", "pr", "res", "ric", "Ric", "Spec", "spec", "Tor", "Trace",
          "trace", "vol", "Vol", "Dom", "loc", "sinech", "cosech", "tanech", "secech", "cotech", "cosecech", "Ln",
          "cosec", "sech", "ext", "argmax", "ArgMax", "argmin", "ArgMin"}) {
        // Each math row has the print text m: followed by the key, and NABCC M.
        math += row(k, std::string("m:") + k, "M");
    }
    files["math.txt"] = math;
    // These tables exist as empty files. Removing a table file is a load failure, as the failure
    // cases show for several of them.
    for (const char* f : {"alphabet_capital.txt", "alphabet_small.txt", "number.txt", "gaiji.txt", "latin.txt",
                          "space.txt", "ndm_doublicate.txt"}) {
        files[f] = "";
    }
    return files;
}

class CharacterTables : public ::testing::Test {
protected:
    void SetUp() override {
        // The pid and test name keep folders of separate runs and tests apart. Any folder left by
        // an earlier run is removed first.
        root = fs::temp_directory_path() /
               ("cells-tables-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        folder = root / "tables";
        files = minimalTables();
        // Clears whatever an earlier load left, so each test starts unloaded.
        BrailleCharFactory::reset();
    }
    void TearDown() override {
        BrailleCharFactory::reset();
        fs::remove_all(root);
    }

    void write() {
        // Recreating the folder makes a file erased from the map truly absent on disk.
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto& [name, content] : files) {
            // Binary mode writes the content byte for byte, so the byte-order mark and CR cases
            // reach the reader unchanged.
            std::ofstream(folder / name, std::ios::binary) << content;
        }
    }
    void load() {
        write();
        BrailleCharFactory::load(folder);
    }

    // Loads and returns the failure: top message and the cause's message.
    std::pair<std::string, std::string> loadFailure() {
        write();
        try {
            BrailleCharFactory::load(folder);
        } catch (const ApplicationException& e) {
            // Returns the outer message and the wrapped cause's message. The "(loaded)" pair marks
            // a load that did not throw.
            return {e.what(), e.getCauseMessage()};
        }
        return {"(loaded)", ""};
    }

    fs::path root;
    fs::path folder;
    std::map<std::string, std::string> files;
};

}  // namespace

TEST_F(CharacterTables, MinimalFolderLoadsWithAllClassLists) {
    load();
    ASSERT_TRUE(BrailleCharFactory::isLoaded());
    SharedBrailleChar a = BrailleCharFactory::getText("あ");
    EXPECT_EQ(a->getType(), Type::KANA);
    EXPECT_EQ(a->getMode(), BrailleChar::Mode::TEXT);
    EXPECT_EQ(a->getNABCC(), "A");
    SharedMathBrailleChar alpha = BrailleCharFactory::getMath("alpha");
    EXPECT_EQ(alpha->getType(), Type::MATH);
    EXPECT_EQ(alpha->getMode(), BrailleChar::Mode::MATH);
    EXPECT_TRUE(alpha->isSingle());
    // The math set reads kana.txt too.
    EXPECT_EQ(BrailleCharFactory::getMath("あ")->getType(), Type::KANA);
    // Lookups hand out the same shared object each time.
    EXPECT_EQ(BrailleCharFactory::getText("あ"), a);

    // What the class lists are for: membership by cell equality, across both scripts.
    EXPECT_TRUE(BrailleCharFactory::contains(BrailleCharFactory::kanaARList(), *BrailleCharFactory::getText("ロ")));
    // か is absent from the minimal kana table and from this list, so a freshly built cell with
    // that text is not a member.
    EXPECT_FALSE(BrailleCharFactory::contains(BrailleCharFactory::kanaARList(), *BrailleChar::createText("か", "*", Type::KANA)));
    EXPECT_TRUE(BrailleCharFactory::contains(BrailleCharFactory::parBeginSumijiList(), "『"));
    // The list holds opening brackets only, so the closing 』 is not a member.
    EXPECT_FALSE(BrailleCharFactory::contains(BrailleCharFactory::parBeginSumijiList(), "』"));
    EXPECT_TRUE(BrailleCharFactory::contains(BrailleCharFactory::relationalOpList(), *MathBrailleChars::EQUAL));
    EXPECT_TRUE(BrailleCharFactory::contains(BrailleCharFactory::needsMathMarkList(), *MathBrailleChars::LEFT_PAR));
    EXPECT_TRUE(BrailleCharFactory::contains(BrailleCharFactory::needsMathMarkList(), *MathBrailleChars::RIGHT_PAR));
    // The text comma is a special key; membership is by equality.
    EXPECT_TRUE(BrailleCharFactory::contains(BrailleCharFactory::noBeforeBlankList(),
                                             *BrailleChar::createText("、", ";", Type::SPECIAL)));
    // A null cell is never a member.
    EXPECT_FALSE(BrailleCharFactory::contains(BrailleCharFactory::noBeforeBlankList(), nullptr));
}

TEST_F(CharacterTables, EveryLoadFailureGivesItsMessage) {
    struct Case {
        const char* what;
        std::string file;
        std::string content;  // replaces the file; "<missing>" removes it
        std::string cause;    // expected cause message; "*" for any non-empty (system reason)
    };
    // A missing file gives a system reason as its cause, so only the cause's presence is checked.
    // A malformed row names its file in the cause. Ordinary rows need four columns with a
    // non-empty fourth. space.txt rows need a key and two whole numbers with no trailing letters.
    // Alias rows need two columns even when they begin with //, and an empty line fails in every
    // table tried here.
    const Case cases[] = {
        {"missing table", "kana.txt", "<missing>", "*"},
        {"missing latin (text only)", "latin.txt", "<missing>", "*"},
        {"missing space.txt", "space.txt", "<missing>", "*"},
        {"missing aliases", "ndm_doublicate.txt", "<missing>", "*"},
        {"three columns", "kana.txt", "か\tx\tか\n", "kana.txtのデータ形式が不正です"},
        {"empty fourth column", "number.txt", "1\tx\t1\t\n", "number.txtのデータ形式が不正です"},
        {"tabs only", "gaiji.txt", "\t\t\t\n", "gaiji.txtのデータ形式が不正です"},
        {"empty line", "alphabet_small.txt", "\n", "alphabet_small.txtのデータ形式が不正です"},
        {"space.txt without counts", "space.txt", "あ\n", "space.txtのデータ形式が不正です"},
        {"space.txt one count", "space.txt", "あ\t1\n", "space.txtのデータ形式が不正です"},
        {"space.txt not a number", "space.txt", "あ\t1\tx\n", "space.txtのデータ形式が不正です"},
        {"space.txt trailing letters", "space.txt", "あ\t1\t2b\n", "space.txtのデータ形式が不正です"},
        {"space.txt empty line", "space.txt", "\n", "space.txtのデータ形式が不正です"},
        {"alias with one column", "ndm_doublicate.txt", "a\n", "ndm_doublicate.txtのデータ形式が不正です"},
        {"alias comment with one column", "ndm_doublicate.txt", "//\n", "ndm_doublicate.txtのデータ形式が不正です"},
    };
    // Each case starts again from minimalTables, so only one file is wrong at a time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files = minimalTables();
        if (c.content == "<missing>") {
            files.erase(c.file);
        } else {
            // The bad row is appended after the valid content, so the failure comes from that row
            // and not from a file that lost its keys.
            files[c.file] += c.content;
        }
        const auto [message, cause] = loadFailure();
        EXPECT_EQ(message, "変換ファイル読み込み失敗");
        if (c.cause == "*") {
            EXPECT_FALSE(cause.empty());
        } else {
            EXPECT_EQ(cause, c.cause);
        }
        // A failed load leaves nothing loaded, which lets the next case load afresh.
        EXPECT_FALSE(BrailleCharFactory::isLoaded());
    }
}

TEST_F(CharacterTables, ClassListKeyMissingFromTheTables) {
    std::string& math = files["math.txt"];
    // The search finds the key of the leq row itself (leqq does not match because of the TAB), and
    // the erased length is that row's generated length.
    math.erase(math.find("leq\t"), row("leq", "m:leq", "M").size());
    write();
    try {
        BrailleCharFactory::load(folder);
        FAIL() << "loaded without leq";
    } catch (const UndefinitedLetterException& e) {
        EXPECT_STREQ(e.what(), "leq");
    }
    EXPECT_FALSE(BrailleCharFactory::isLoaded());
}

TEST_F(CharacterTables, FailedLoadIsTriedAgainFromTheCurrentDirectory) {
    const fs::path before = fs::current_path();
    files["kana.txt"] += "broken\n";
    write();
    // defaultFolder is tables under the current directory when one exists there, so moving into
    // root makes the written folder the default.
    fs::current_path(root);
    EXPECT_EQ(BrailleCharFactory::defaultFolder(), fs::path("tables"));
    // getText loads on first use. The broken kana row makes that load throw, and the factory stays
    // unloaded.
    EXPECT_THROW(BrailleCharFactory::getText("あ"), ApplicationException);
    EXPECT_FALSE(BrailleCharFactory::isLoaded());

    files = minimalTables();
    write();
    // With valid tables written, the same lookup loads successfully: a failed load is tried again
    // on the next lookup.
    EXPECT_EQ(BrailleCharFactory::getText("あ")->getNABCC(), "A");
    EXPECT_TRUE(BrailleCharFactory::isLoaded());

    // Without tables/ in the current directory the folder beside the program is used.
    fs::current_path(folder);
    EXPECT_EQ(BrailleCharFactory::defaultFolder(), platform::programDir() / "tables");
    // Restores the working directory so later tests resolve paths as before.
    fs::current_path(before);
}

TEST_F(CharacterTables, CommentRule) {
    files["kana.txt"] +=
        "// a comment line\n"
        "c1//inside\tx\tか\tX\n"
        "/* opens a block\n"
        "not a row\n"
        "\n"
        "*/ closes it\n"
        "/* one line */\n"
        "き\tx\tき\tY\n"
        "/* left open at the end of the file\n";
    // The flag is cleared for every file.
    files["alphabet_capital.txt"] = row("Ａ", "Ａ", "A");
    // Ａ loads from alphabet_capital.txt although kana.txt ended inside an open block.
    load();
    EXPECT_EQ(BrailleCharFactory::findText("c1//inside"), nullptr);
    EXPECT_EQ(BrailleCharFactory::getText("き")->getNABCC(), "Y");
    EXPECT_EQ(BrailleCharFactory::getText("Ａ")->getType(), Type::CAPITAL_ALPHABET);
}

TEST_F(CharacterTables, ColumnsAndLineEnds) {
    files["kana.txt"] = "\xEF\xBB\xBF" + files["kana.txt"] +        // byte-order mark before the first key
                        "か\tx\t か \t 1 \textra\n"                // NABCC trimmed, print text kept
                        "き\t\tき\t2\r\n"                          // empty ignored column, CR LF
                        "く\tx\tく\t3\r"                           // lone CR
                        "け\tx\tけ\t4";                            // no line end
    load();
    // あ is still found, so the byte-order mark does not become part of the first key.
    EXPECT_EQ(BrailleCharFactory::getText("あ")->getNABCC(), "A");
    // The print text column keeps its surrounding blanks and the fifth column is dropped.
    EXPECT_EQ(BrailleCharFactory::getText("か")->getSumiji(), " か ");
    EXPECT_EQ(BrailleCharFactory::getText("か")->getNABCC(), "1");
    EXPECT_EQ(BrailleCharFactory::getText("き")->getNABCC(), "2");
    EXPECT_EQ(BrailleCharFactory::getText("く")->getNABCC(), "3");
    EXPECT_EQ(BrailleCharFactory::getText("け")->getNABCC(), "4");
}

TEST_F(CharacterTables, LookupOrderAndSpecialKeys) {
    // Tab, ー, 。, comma, ( and = answer with the fixed cells even though the tables hold rows for
    // some of them. あ stays the kana cell although the symbol table also has a row for it.
    files["kana.txt"] += row("Tab", "tab", "T");
    files["jtext_symbol.txt"] += row("あ", "symbol", "S") + row("ー", "bar", "B");
    files["math.txt"] += row("(", "paren", "P") + row("=", "eq", "E") + row("x", "sym", "S");
    files["alphabet_small.txt"] = row("x", "ｘ", "X");
    files["number.txt"] = row("x", "num", "N");
    load();
    EXPECT_EQ(BrailleCharFactory::getText("あ")->getType(), Type::KANA);
    EXPECT_EQ(BrailleCharFactory::getText("Tab"), TextBrailleChars::SPACE);
    EXPECT_EQ(BrailleCharFactory::getText("ー"), TextBrailleChars::PROLONG);
    EXPECT_EQ(BrailleCharFactory::getText("。"), TextBrailleChars::PERIOD);
    EXPECT_EQ(BrailleCharFactory::getText("comma"), TextBrailleChars::COMMA);
    EXPECT_EQ(BrailleCharFactory::getMath("("), MathBrailleChars::LEFT_PAR);
    EXPECT_EQ(BrailleCharFactory::getMath("="), MathBrailleChars::EQUAL);
    EXPECT_EQ(BrailleCharFactory::getMath("Tab"), MathBrailleChars::SPACE);
    // Math order: alphabet before number before symbol.
    EXPECT_EQ(BrailleCharFactory::getMath("x")->getSumiji(), "ｘ");

    // Keys with cells of their own: equal cells, distinct objects.
    SharedBrailleChar dash = BrailleCharFactory::getText("\u2014");
    SharedBrailleChar longHyphen = BrailleCharFactory::getText("longhyphen");
    EXPECT_EQ(dash->getSumiji(), " \u2015 ");
    EXPECT_EQ(dash->getNABCC(), "33");
    EXPECT_NE(dash, longHyphen);
    EXPECT_TRUE(dash->equals(longHyphen));
    EXPECT_NE(BrailleCharFactory::getMath("+"), BrailleCharFactory::getMath("plus"));
    // minus is answered although no table holds a row for it.
    EXPECT_EQ(BrailleCharFactory::getMath("minus")->getNABCC(), "9");

    try {
        BrailleCharFactory::getText("unknown key");
        FAIL();
    } catch (const UndefinitedLetterException& e) {
        // getText throws with the unknown key as the message, while findMath returns null for the
        // same key.
        EXPECT_STREQ(e.what(), "unknown key");
    }
    EXPECT_EQ(BrailleCharFactory::findMath("unknown key"), nullptr);
}

TEST_F(CharacterTables, AlphabetAndLatinCells) {
    files["alphabet_capital.txt"] = row("Ａ", "Ａ", "A") + row("Ｂ", "Ｂ", "B");
    files["alphabet_small.txt"] = row("Ａ", "ａ", "a");
    files["latin.txt"] = row("L1", "Ａ", "A") + row("L2", "ｘＺ", "XZ") + row("L3", "Ｚｂ", "ZB");
    load();
    // Ａ is in both alphabet tables, and for text the small table's row is the one found: its print
    // text is ａ and its type is SMALL_ALPHABET.
    EXPECT_EQ(BrailleCharFactory::getText("Ａ")->getSumiji(), "ａ");
    EXPECT_EQ(BrailleCharFactory::getText("Ａ")->getType(), Type::SMALL_ALPHABET);
    EXPECT_EQ(BrailleCharFactory::getText("Ｂ")->getType(), Type::CAPITAL_ALPHABET);
    // Latin rows are typed by their print text. Here Ａ and ｘＺ give CAPITAL_ALPHABET, and Ｚｂ gives
    // SMALL_ALPHABET.
    EXPECT_EQ(BrailleCharFactory::getText("L1")->getType(), Type::CAPITAL_ALPHABET);
    EXPECT_EQ(BrailleCharFactory::getText("L2")->getType(), Type::CAPITAL_ALPHABET);
    EXPECT_EQ(BrailleCharFactory::getText("L3")->getType(), Type::SMALL_ALPHABET);
    // latin.txt feeds the text set only, so a math lookup of a latin key throws.
    EXPECT_THROW(BrailleCharFactory::getMath("L1"), UndefinitedLetterException);
}

TEST_F(CharacterTables, SpaceTableSetsCountsInWhicheverTableHoldsTheKey) {
    // A space.txt row sets the before and after counts on the cell of whichever table holds its
    // key, in both the text and the math set. か, with counts 0 and 1, joins the after list but not
    // the before list. The row for さ, which no table holds, is skipped without error.
    files["kana.txt"] += row("か", "か", "K");
    files["jtext_symbol.txt"] += row("maru", "。", "4");
    files["space.txt"] =
        "// comment\tx\n"
        "か\t\t\t0\t1\tignored\n"  // several TABs are one separator
        "maru\t0\t3\n"
        "さ\t5\t5\n";              // no table holds it
    load();
    SharedBrailleChar ka = BrailleCharFactory::getText("か");
    EXPECT_EQ(ka->getBeforeSpace(), 0);
    EXPECT_EQ(ka->getAfterSpace(), 1);
    EXPECT_EQ(BrailleCharFactory::getMath("か")->getAfterSpace(), 1);
    const auto& text = BrailleCharFactory::textChars();
    EXPECT_TRUE(BrailleCharFactory::contains(text.getAfterSpaceList(), *ka));
    EXPECT_FALSE(BrailleCharFactory::contains(text.getBeforeSpaceList(), *ka));

    // The special PERIOD (2 blanks after) answers from the list: the equal table cell wants 3.
    EXPECT_EQ(TextBrailleChars::PERIOD->getAfterSpace(), 2);
    // getAfterSpace finds the equal cell in the list. maru has the same print text and NABCC as
    // PERIOD, so it supplies 3, not PERIOD's own 2.
    EXPECT_EQ(BrailleCharFactory::getAfterSpace(*TextBrailleChars::PERIOD), 3);
    EXPECT_EQ(BrailleCharFactory::getBeforeSpace(*TextBrailleChars::PERIOD), 0);
    // A math cell asks the math lists, where no cell equals it.
    EXPECT_EQ(BrailleCharFactory::getAfterSpace(*MathBrailleChars::PERIOD), 0);
    // COMMA holds an after count of 1 itself, yet the answer is 0 because no listed cell equals
    // it.
    EXPECT_EQ(BrailleCharFactory::getAfterSpace(*TextBrailleChars::COMMA), 0);
}

TEST_F(CharacterTables, AliasesShareTheSymbolCell) {
    files["jtext_symbol.txt"] += row("→", "→", "33O");
    files["math.txt"] += row("rightarrow", "→", "33O");
    // Each alias row gives the first-column key's shared cell a second key, in the text and the
    // math set alike. The alias of a key that no table holds adds nothing.
    files["ndm_doublicate.txt"] =
        "// comment\tline\n"
        "→\tto\n"
        "rightarrow\t\u2192\n"
        "absent\tnothing\n";
    load();
    EXPECT_EQ(BrailleCharFactory::getText("to"), BrailleCharFactory::getText("→"));
    EXPECT_EQ(BrailleCharFactory::getMath("\u2192"), BrailleCharFactory::getMath("rightarrow"));
    EXPECT_EQ(BrailleCharFactory::findText("nothing"), nullptr);
    EXPECT_EQ(BrailleCharFactory::findMath("nothing"), nullptr);
}

// Reads the fixed cells directly and loads no tables, so it needs no fixture.
TEST(CharacterTablesSpecialCells, ValuesAndEqualities) {
    struct Case {
        SharedBrailleChar cell;
        const char* sumiji;
        const char* nabcc;
        Type type;
        int after;
    };
    const Case cases[] = {
        {TextBrailleChars::DUMMY, "DUMMY", " ", Type::SPECIAL, 0},
        {TextBrailleChars::SPACE, "\u3000", " ", Type::SPECIAL, 0},
        {TextBrailleChars::GAIJI_MARK, "\uE01B", ";", Type::SPECIAL, 0},
        {TextBrailleChars::NUMBER_MARK, "\uE003", "#", Type::NUMBER, 0},
        {TextBrailleChars::PERIOD, "。", "4", Type::SYMBOL, 2},
        {TextBrailleChars::COMMA, "、", ";", Type::SYMBOL, 1},
        {TextBrailleChars::BLANK_MARK, "空欄符号", "_XXL", Type::SPECIAL, 0},
        {MathBrailleChars::EQ_SEPARATOR, "EQSEP", "", Type::SPECIAL, 0},
        {MathBrailleChars::SMALL_FRAK_MARK, "\uE002", "\"", Type::SPECIAL, 0},
        {MathBrailleChars::UNIT_PAR_BEGIN, "\uE002\uE017", "\"7", Type::SPECIAL, 0},
        {MathBrailleChars::DEGREE, " ° ", ";D", Type::MATH, 0},
        {MathBrailleChars::COMMA, "，", "1", Type::MATH, 1},
        {MathBrailleChars::EQUAL, " ＝ ", "33", Type::MATH, 0},
        {MathBrailleChars::BIG_RIGHT_PAR, " ］ ", ")'", Type::MATH, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sumiji);
        EXPECT_EQ(c.cell->getSumiji(), c.sumiji);
        EXPECT_EQ(c.cell->getNABCC(), c.nabcc);
        EXPECT_EQ(c.cell->getType(), c.type);
        EXPECT_EQ(c.cell->getAfterSpace(), c.after);
        EXPECT_EQ(c.cell->getBeforeSpace(), 0);
    }
    EXPECT_EQ(TextBrailleChars::DUMMY->getMode(), BrailleChar::Mode::TEXT);
    EXPECT_EQ(MathBrailleChars::DUMMY->getMode(), BrailleChar::Mode::MATH);
    EXPECT_TRUE(MathBrailleChars::DUMMY->isSingle());

    // Different names can hold equal cells. The text and math left parentheses differ, however.
    EXPECT_TRUE(TextBrailleChars::PERIOD->equals(TextBrailleChars::SPECIAL_PERIOD));
    EXPECT_TRUE(MathBrailleChars::MATH_MARK->equals(MathBrailleChars::SMALL_MARK));
    EXPECT_TRUE(MathBrailleChars::CONNECT_MARK->equals(MathBrailleChars::SAGARI_MARK));
    EXPECT_TRUE(MathBrailleChars::CAPITAL_FRAK_MARK->equals(MathBrailleChars::BOLD_MARK));
    EXPECT_TRUE(MathBrailleChars::SMALL_FRAK_MARK->equals(MathBrailleChars::LEFT_SCRIPT));
    EXPECT_FALSE(TextBrailleChars::LEFT_PAR->equals(MathBrailleChars::LEFT_PAR));

    // A failed formula works on its own copy of DUMMY.
    MathBrailleCharPtr dummy = MathBrailleChar::copy(*MathBrailleChars::DUMMY);
    // Changing the copy leaves the shared DUMMY's print text as it was.
    dummy->setSumiji(dummy->getSumiji() + "x(math)");
    EXPECT_EQ(MathBrailleChars::DUMMY->getSumiji(), "DUMMY");
}

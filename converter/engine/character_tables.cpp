// Loading the character tables (table files, space.txt, ndm_doublicate.txt), the key lookups of both
// sets, and the process-wide factory with its class lists.
#include "character_tables.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>

#include "cell_equality.h"
#include "engine_exceptions.h"
#include "platform/files.h"

namespace {

// Every load failure carries kLoadFailed as its outer message; kFormatError is appended to a file
// name to form the inner cause.
constexpr const char* kLoadFailed = "変換ファイル読み込み失敗";
constexpr const char* kFormatError = "のデータ形式が不正です";

// The file-specific message goes into a nested ApplicationException passed as the cause, so
// callers catch one load-failure message and find the offending file in the cause.
[[noreturn]] void throwFormatError(std::string_view fileName) {
    std::string message(fileName);
    message += kFormatError;
    throw ApplicationException(kLoadFailed, std::make_exception_ptr(ApplicationException(message)));
}

// The file's lines, a leading byte-order mark removed. A missing or unreadable file fails the load.
std::vector<std::string> readTableLines(const std::filesystem::path& path) {
    std::string data;
    // Any std::exception from reading is rethrown as a load failure, with the original kept as the
    // cause through std::current_exception.
    try {
        data = platform::readFile(path);
    } catch (const std::exception&) {
        throw ApplicationException(kLoadFailed, std::current_exception());
    }
    // The byte-order mark is stripped before splitting, so it cannot become part of the first
    // line's key.
    return platform::splitLines(platform::stripUtf8Bom(data));
}

// Table-line columns: split at every TAB, empty columns at the end dropped. An empty line is one
// empty column; a line of TABs only has none.
std::vector<std::string_view> splitColumns(std::string_view line) {
    std::vector<std::string_view> columns;
    // An empty line yields one empty column, so columns[0] exists; readTable then tests that
    // column as a comment and, outside a comment block, rejects the line at the four-column check.
    if (line.empty()) {
        columns.emplace_back();
        return columns;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        // Example: "a\t\tb\t\t" gives a, empty, b, empty, empty, and the trailing loop trims this
        // to a, empty, b; a line of TABs only trims to nothing, which readTable rejects.
        columns.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    while (!columns.empty() && columns.back().empty()) columns.pop_back();
    return columns;
}

// space.txt and ndm_doublicate.txt columns: runs of TABs separate, no empty columns.
std::vector<std::string_view> splitTokens(std::string_view line) {
    // Example: "\tkey\t\t1\t0" gives key, 1, 0; an empty or TAB-only line gives no tokens, which
    // readSpaces and readAliases both reject.
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == '\t') ++i;
        if (i == line.size()) break;
        const std::size_t end = std::min(line.find('\t', i), line.size());
        tokens.push_back(line.substr(i, end - i));
        i = end;
    }
    return tokens;
}

// Removes leading and trailing characters up to U+0020 (controls and blanks).
std::string_view trimControls(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
    return s;
}

// A decimal integer with an optional sign, nothing else.
bool parseCount(std::string_view s, int& out) {
    // std::from_chars takes no leading '+', so one is removed first and '-' is left to from_chars.
    // Empty input fails, and so does trailing text ("3x") or a value outside the int range, since
    // ec or end then differ. Example: "+2" gives 2, "-1" gives -1.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// The last character is a full-width capital letter, U+FF21 to U+FF3A (UTF-8 EF BC A1..BA).
bool endsWithFullWidthCapital(std::string_view s) {
    if (s.size() < 3) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + s.size() - 3);
    return p[0] == 0xEF && p[1] == 0xBC && p[2] >= 0xA1 && p[2] <= 0xBA;
}

// Cells are created non-const by the loader and only handed out read-only; the loader alone sets
// their blank counts and types before anything is published.
BrailleChar& loaderAccess(const SharedBrailleChar& cell) {
    // It is used while a set is being built, before the set is published; a write after
    // publication would change cells that every reader shares.
    return const_cast<BrailleChar&>(*cell);
}

}  // namespace

// ---- shared loading ------------------------------------------------------------------------------

BrailleCharSet::BrailleCharSet(std::filesystem::path folder) : folder_(std::move(folder)) {}

bool BrailleCharSet::CommentJudgment(std::string_view s) {
    if (s.find("//") != std::string_view::npos) return true;
    if (s.find("/*") != std::string_view::npos) {
        if (s.find("*/") == std::string_view::npos) bCommentFlag = true;
        return true;
    }
    if (s.find("*/") != std::string_view::npos) {
        bCommentFlag = false;
        return true;
    }
    return bCommentFlag;
}

// Spaces are read after the table because they apply only to keys already in the map. Aliases are
// read for the symbol file only, and they add keys pointing at cells whose blank counts are
// already set.
void BrailleCharSet::readMap(BrailleCellMap& map, std::string_view fileName, BrailleChar::Type type) {
    readTable(map, fileName, type);
    readSpaces(map);
    if (fileName == symbolFileName()) readAliases(map);
}

void BrailleCharSet::readTable(BrailleCellMap& map, std::string_view fileName, BrailleChar::Type type) {
    CommentJudgmentInit();
    for (const std::string& line : readTableLines(folder_ / fileName)) {
        const auto columns = splitColumns(line);
        if (columns.empty()) throwFormatError(fileName);
        // Only the first column is tested, so a comment marker counts only in the key column.
        if (CommentJudgment(columns[0])) continue;
        if (columns.size() < 4) throwFormatError(fileName);
        // Column 2 is the print text and column 3 the cells, trimmed of controls and blanks;
        // column 1 is not read. makeCell gives each set its own cell class.
        SharedBrailleChar cell = makeCell(std::string(columns[2]), std::string(trimControls(columns[3])), type);
        // A later line with the same key replaces the earlier cell, also across the two alphabet
        // files that are read into one map.
        map.insert_or_assign(std::string(columns[0]), std::move(cell));
    }
}

void BrailleCharSet::readSpaces(BrailleCellMap& map) {
    static constexpr std::string_view kFile = "space.txt";
    CommentJudgmentInit();
    // space.txt is read once per readMap call and applied to whichever map is being filled; keys
    // that map lacks are skipped.
    for (const std::string& line : readTableLines(folder_ / kFile)) {
        const auto tokens = splitTokens(line);
        if (tokens.empty()) throwFormatError(kFile);
        if (CommentJudgment(tokens[0])) continue;
        int before = 0;
        int after = 0;
        // A line needs a key and two counts; fewer tokens or a non-integer count fails the load.
        if (tokens.size() < 3 || !parseCount(tokens[1], before) || !parseCount(tokens[2], after)) {
            throwFormatError(kFile);
        }
        const auto it = map.find(tokens[0]);
        if (it == map.end()) continue;
        BrailleChar& cell = loaderAccess(it->second);
        cell.setBeforeSpace(before);
        cell.setAfterSpace(after);
        // A map filled twice, such as the alphabet map, comes through here twice, so a cell can
        // enter a list twice; indexSpaces keeps the first value per pair, so the index still holds
        // one count per pair.
        if (before > 0) beforeSpaceList.push_back(it->second);
        if (after > 0) afterSpaceList.push_back(it->second);
    }
}

void BrailleCharSet::readAliases(BrailleCellMap& map) {
    static constexpr std::string_view kFile = "ndm_doublicate.txt";
    CommentJudgmentInit();
    for (const std::string& line : readTableLines(folder_ / kFile)) {
        const auto tokens = splitTokens(line);
        if (tokens.size() < 2) throwFormatError(kFile);
        if (CommentJudgment(tokens[0])) continue;
        // Each line pairs an existing key with a new key; an unknown existing key is skipped.
        const auto it = map.find(tokens[0]);
        if (it == map.end()) continue;
        SharedBrailleChar cell = it->second;
        // The new key shares the same cell object and replaces any entry it already had.
        map.insert_or_assign(std::string(tokens[1]), std::move(cell));
    }
}

// Hashes the print text and the cells together; the mix is not symmetric, so swapping the two
// texts changes the hash.
std::size_t BrailleCharSet::CellTextHash::operator()(
    const std::pair<std::string_view, std::string_view>& k) const noexcept {
    const std::size_t a = std::hash<std::string_view>{}(k.first);
    const std::size_t b = std::hash<std::string_view>{}(k.second);
    return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}

// Clearing first makes each call a full rebuild from the current lists. Example: listed cells with
// after counts 1 and 3 give maxAfterSpace_ 3; with no listed cells it stays 0.
void BrailleCharSet::indexSpaces() {
    beforeIndex.clear();
    afterIndex.clear();
    for (const auto& cell : beforeSpaceList) {
        beforeIndex.try_emplace({cell->getSumiji(), cell->getNABCC()}, cell->getBeforeSpace());
    }
    maxAfterSpace_ = 0;
    for (const auto& cell : afterSpaceList) {
        afterIndex.try_emplace({cell->getSumiji(), cell->getNABCC()}, cell->getAfterSpace());
        maxAfterSpace_ = std::max(maxAfterSpace_, cell->getAfterSpace());
    }
}

int BrailleCharSet::beforeSpaceOf(const BrailleChar& c) const {
    // Lookup is by content, not by object. Any cell with the same print text and cells, such as a
    // clone whose own counts were changed, gets the table's count, and an unlisted pair gets 0.
    const auto it = beforeIndex.find(std::pair<std::string_view, std::string_view>(c.getSumiji(), c.getNABCC()));
    return it == beforeIndex.end() ? 0 : it->second;
}

int BrailleCharSet::afterSpaceOf(const BrailleChar& c) const {
    const auto it = afterIndex.find(std::pair<std::string_view, std::string_view>(c.getSumiji(), c.getNABCC()));
    return it == afterIndex.end() ? 0 : it->second;
}

SharedBrailleChar BrailleCharSet::find(const BrailleCellMap& map, std::string_view key) {
    const auto it = map.find(key);
    // An absent key gives null rather than throwing; the get* callers turn that null into an
    // exception.
    return it == map.end() ? nullptr : it->second;
}

// ---- text set ------------------------------------------------------------------------------------

SharedBrailleChar TextBrailleChars::special(std::string sumiji, std::string nabcc, BrailleChar::Type type,
                                            int afterSpace) {
    BrailleCharPtr cell = BrailleChar::createText(std::move(sumiji), std::move(nabcc), type);
    // The count is set only on the cell itself. The space indexes are built from table files, so
    // factory lookups see this count only if a table cell has the same print text and cells.
    cell->setAfterSpace(afterSpace);
    return cell;
}

const BrailleCellMap& TextBrailleChars::specialKeys() {
    // Built on the first call and shared afterwards. Several keys point at one cell, e.g. the four
    // space keys all give SPACE, while the two long-hyphen keys get two separate cells with equal
    // content.
    static const BrailleCellMap keys = [] {
        BrailleCellMap m;
        for (const char* k : {" ", "\u3000", "Space", "Tab"}) m.emplace(k, SPACE);
        m.emplace("ー", PROLONG);
        for (const char* k : {".", "。", "．", "period"}) m.emplace(k, PERIOD);
        for (const char* k : {",", "、", "，", "comma"}) m.emplace(k, COMMA);
        m.emplace("leftpar", LEFT_PAR);
        m.emplace("rightpar", RIGHT_PAR);
        m.emplace("\u2014", special(" \u2015 ", "33", BrailleChar::Type::SYMBOL, 0));
        m.emplace("longhyphen", special(" \u2015 ", "33", BrailleChar::Type::SYMBOL, 0));
        return m;
    }();
    return keys;
}

TextBrailleChars::TextBrailleChars(const std::filesystem::path& folder) : BrailleCharSet(folder) {
    using T = BrailleChar::Type;
    readMap(kanaMap_, "kana.txt", T::KANA);
    readMap(alphabetMap_, "alphabet_capital.txt", T::CAPITAL_ALPHABET);
    readMap(alphabetMap_, "alphabet_small.txt", T::SMALL_ALPHABET);
    readMap(symbolMap_, "jtext_symbol.txt", T::SYMBOL);
    readMap(numberMap_, "number.txt", T::NUMBER);
    readMap(gaijiMap_, "gaiji.txt", T::TENJI);
    // Latin cells are all read as small letters, then retyped as capitals when their print text
    // ends in a full-width capital.
    readMap(latinMap_, "latin.txt", T::SMALL_ALPHABET);
    for (const auto& [key, cell] : latinMap_) {
        if (endsWithFullWidthCapital(cell->getSumiji())) loaderAccess(cell).setType(T::CAPITAL_ALPHABET);
    }
    // Indexing runs last because it reads the space lists that every readMap call has filled.
    indexSpaces();
}

BrailleCharPtr TextBrailleChars::makeCell(std::string sumiji, std::string nabcc, BrailleChar::Type type) const {
    return BrailleChar::createText(std::move(sumiji), std::move(nabcc), type);
}

SharedBrailleChar TextBrailleChars::findText(std::string_view key) const {
    // The first map that holds the key wins, special keys first; e.g. a key found in both the kana
    // map and the symbol map gives the kana cell.
    for (const BrailleCellMap* map : {&specialKeys(), &kanaMap_, &alphabetMap_, &symbolMap_, &numberMap_,
                                      &gaijiMap_, &latinMap_}) {
        if (SharedBrailleChar cell = find(*map, key)) return cell;
    }
    return nullptr;
}

SharedBrailleChar TextBrailleChars::getText(std::string_view key) const {
    if (SharedBrailleChar cell = findText(key)) return cell;
    // A missing key raises UndefinitedLetterException carrying the key.
    throw UndefinitedLetterException(std::string(key));
}

// ---- math set ------------------------------------------------------------------------------------

SharedMathBrailleChar MathBrailleChars::special(std::string sumiji, std::string nabcc, BrailleChar::Type type,
                                                int afterSpace) {
    // The math counterpart of the text special: a MathBrailleChar whose after count is kept on the
    // cell.
    MathBrailleCharPtr cell = MathBrailleChar::createMath(std::move(sumiji), std::move(nabcc), type);
    cell->setAfterSpace(afterSpace);
    return cell;
}

const BrailleCellMap& MathBrailleChars::specialKeys() {
    static const BrailleCellMap keys = [] {
        BrailleCellMap m;
        // Each call to special builds a new cell, so "+" and "plus" map to two equal but separate
        // cells; unlike the text set, "Space" is not a key here.
        for (const char* k : {"+", "plus"}) m.emplace(k, special("＋", "5", BrailleChar::Type::MATH, 0));
        for (const char* k : {"-", "minus"}) m.emplace(k, special("－", "9", BrailleChar::Type::MATH, 0));
        m.emplace("=", EQUAL);
        for (const char* k : {"(", "leftpar"}) m.emplace(k, LEFT_PAR);
        for (const char* k : {")", "rightpar"}) m.emplace(k, RIGHT_PAR);
        m.emplace(",", COMMA);
        m.emplace("frac", FRAC);
        for (const char* k : {" ", "\u3000", "Tab"}) m.emplace(k, SPACE);
        return m;
    }();
    return keys;
}

MathBrailleChars::MathBrailleChars(const std::filesystem::path& folder) : BrailleCharSet(folder) {
    using T = BrailleChar::Type;
    // The math set reads math.txt as its symbol table and has no latin map; alphabet_small.txt
    // again overrides alphabet_capital.txt for a shared key.
    readMap(alphabetMap_, "alphabet_capital.txt", T::CAPITAL_ALPHABET);
    readMap(alphabetMap_, "alphabet_small.txt", T::SMALL_ALPHABET);
    readMap(symbolMap_, "math.txt", T::MATH);
    readMap(numberMap_, "number.txt", T::NUMBER);
    readMap(kanaMap_, "kana.txt", T::KANA);
    readMap(gaijiMap_, "gaiji.txt", T::TENJI);
    indexSpaces();
}

BrailleCharPtr MathBrailleChars::makeCell(std::string sumiji, std::string nabcc, BrailleChar::Type type) const {
    return MathBrailleChar::createMath(std::move(sumiji), std::move(nabcc), type);
}

SharedMathBrailleChar MathBrailleChars::findMath(std::string_view key) const {
    // The search order differs from findText: alphabet, number and symbol come before kana.
    for (const BrailleCellMap* map : {&specialKeys(), &alphabetMap_, &numberMap_, &symbolMap_, &kanaMap_,
                                      &gaijiMap_}) {
        // Every cell of this set and its special keys is a MathBrailleChar.
        if (SharedBrailleChar cell = find(*map, key)) return std::static_pointer_cast<const MathBrailleChar>(cell);
    }
    return nullptr;
}

SharedMathBrailleChar MathBrailleChars::getMath(std::string_view key) const {
    if (SharedMathBrailleChar cell = findMath(key)) return cell;
    throw UndefinitedLetterException(std::string(key));
}

// ---- factory -------------------------------------------------------------------------------------

namespace {

// These keys are resolved once per load into the class lists; a key missing from its set makes the
// load throw UndefinitedLetterException.
constexpr std::string_view kKanaARKeys[] = {"あ", "い", "う", "え", "お", "ら", "り", "る", "れ", "ろ",
                                            "ア", "イ", "ウ", "エ", "オ", "ラ", "リ", "ル", "レ", "ロ"};
constexpr std::string_view kParBeginKeys[] = {"（", "［", "《", "「", "“", "〈", "『"};
constexpr std::string_view kParEndKeys[] = {"）", "］", "》", "」", "”", "〉", "』"};
constexpr std::string_view kNoBeforeBlankTextKeys[] = {"、", "。", ";"};
constexpr std::string_view kNoBeforeBlankMathKeys[] = {",", ".", ";"};
constexpr std::string_view kRelationalOpKeys[] = {
    "=", "<", ">", "in", "ni", "subset", "supset", "leq", "geq", "leqq", "geqq", "ll", "gg", "equiv",
    "doteqdot", "neq", "notsubset", "notsupset", "notin", "notni", "sim", "approx", "propto", "parallel",
    "perp", "fallingdotseq", "subseteq", "supseteq", "subseteqq", "supseteqq", "subsetnoteq", "supsetnoteq",
    "subsetnoteqq", "supsetnoteqq", "notequiv", "nsubseteq", "nsupseteq"};
constexpr std::string_view kOperatorKeys[] = {"&amp;", "*",     "+",   "-",  "plus", "minus", "/",   "backslash",
                                              "pm",    "mp",    "times", "div", "cup", "cap",  "circ"};
constexpr std::string_view kNeedsMathMarkKeys[] = {
    "Gamma", "Delta", "Theta", "Lambda", "Xi", "Pi", "Sigma", "Upsilon", "Phi", "Psi", "Omega",
    "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa", "lambda", "mu",
    "nu", "xi", "pi", "rho", "sigma", "tau", "upsilon", "phi", "chi", "psi", "omega", "varepsilon",
    "vartheta", "varpi", "varrho", "varsigma", "varphi",
    "|", "Vert", "(", ")", "{", "}", "[", "]",
    "infty", "partial", "nabla", "aleph", "emptyset", "forall", "exists", "angle", "triangle", "square",
    "parallelogram",
    "sin", "cos", "tan", "log", "deg", "det", "dim", "exp", "mod", "lim", "inf", "sup", "max", "min",
    "sinh", "cosh", "tanh", "cot", "coth", "csc", "sec", "gcd", "arcsin", "arccos", "arctan", "Log", "hom",
    "Div", "arg", "Res", "ln", "Re", "Im", "liminf", "arc", "limsup", "varliminf", "ker", "varlimsup", "lg",
    "varinjlim", "Pr", "varprojlim", "Arccos", "Arcsin", "Arctan", "Arg", "Det", "Dim", "ess", "Exp", "Ext",
    "grad", "Grad", "hess", "Hess", "Hom", "Ker", "l.i.m", "Max", "Min", "pr", "res", "ric", "Ric", "Spec",
    "spec", "Tor", "Trace", "trace", "vol", "Vol", "Dom", "loc", "sinech", "cosech", "tanech", "secech",
    "cotech", "cosecech", "Ln", "cosec", "sech", "ext", "argmax", "ArgMax", "argmin", "ArgMin"};

// Building the two sets reads every table file, and the lists are filled afterwards, so any lookup
// failure aborts the whole set before it can be published.
struct LoadedTables {
    explicit LoadedTables(const std::filesystem::path& folder) : text(folder), math(folder) {
        for (auto key : kKanaARKeys) kanaAR.push_back(text.getText(key));
        // Opening brackets are kept as print texts only and are matched by the string overload of
        // contains; the other lists hold cells.
        for (auto key : kParBeginKeys) parBeginSumiji.push_back(text.getText(key)->getSumiji());
        for (auto key : kParEndKeys) parEnd.push_back(text.getText(key));
        for (auto key : kNoBeforeBlankTextKeys) noBeforeBlank.push_back(text.getText(key));
        // noBeforeBlank mixes text and math cells; contains compares print text and cells, so mode
        // plays no part.
        for (auto key : kNoBeforeBlankMathKeys) noBeforeBlank.push_back(math.getMath(key));
        for (auto key : kRelationalOpKeys) relationalOp.push_back(math.getMath(key));
        // operators starts as a copy of the relational operators and then adds the arithmetic
        // ones, so every relational operator is also an operator.
        operators = relationalOp;
        for (auto key : kOperatorKeys) operators.push_back(math.getMath(key));
        for (auto key : kNeedsMathMarkKeys) needsMathMark.push_back(math.getMath(key));
    }

    TextBrailleChars text;
    MathBrailleChars math;
    BrailleCellList kanaAR;
    std::vector<std::string> parBeginSumiji;
    BrailleCellList parEnd;
    BrailleCellList noBeforeBlank;
    BrailleCellList relationalOp;
    BrailleCellList operators;
    BrailleCellList needsMathMark;
};

// The mutex orders loads and resets. gCurrent is read without the mutex; its release stores pair
// with acquire loads, so a reader that sees a pointer also sees a fully built set.
std::mutex gLoadMutex;
std::atomic<const LoadedTables*> gCurrent{nullptr};
// Every set ever published stays alive: a reference handed out earlier never dangles, even after a
// test replaces the tables.
std::vector<std::unique_ptr<LoadedTables>>& published() {
    static std::vector<std::unique_ptr<LoadedTables>> all;
    return all;
}

void loadLocked(const std::filesystem::path& folder) {
    // Clearing first means a failed load leaves no current set, so the next access loads again
    // from the default folder instead of keeping the previous set.
    gCurrent.store(nullptr, std::memory_order_release);
    auto tables = std::make_unique<LoadedTables>(folder);
    // The set is published only after construction succeeds; a throw above leaves published()
    // unchanged.
    gCurrent.store(tables.get(), std::memory_order_release);
    published().push_back(std::move(tables));
}

const LoadedTables& tables() {
    if (const LoadedTables* t = gCurrent.load(std::memory_order_acquire)) return *t;
    BrailleCharFactory::ensureLoaded();
    // ensureLoaded either makes a set current or lets the load exception through.
    return *gCurrent.load(std::memory_order_acquire);
}

}  // namespace

void BrailleCharFactory::load(const std::filesystem::path& folder) {
    // Replaces the current set even when one is already loaded; references into the old set stay
    // valid through published().
    std::lock_guard lock(gLoadMutex);
    loadLocked(folder);
}

void BrailleCharFactory::ensureLoaded() {
    if (gCurrent.load(std::memory_order_acquire)) return;
    std::lock_guard lock(gLoadMutex);
    // Checked again under the lock because another thread may have loaded while this one waited.
    if (gCurrent.load(std::memory_order_acquire)) return;
    loadLocked(defaultFolder());
}

void BrailleCharFactory::reset() {
    std::lock_guard lock(gLoadMutex);
    // Frees nothing; the next access loads from defaultFolder().
    gCurrent.store(nullptr, std::memory_order_release);
}

bool BrailleCharFactory::isLoaded() { return gCurrent.load(std::memory_order_acquire) != nullptr; }

std::filesystem::path BrailleCharFactory::defaultFolder() {
    std::error_code ec;
    // A "tables" directory in the working directory wins; the error_code overload turns a failed
    // check into false instead of an exception.
    if (std::filesystem::is_directory("tables", ec)) return "tables";
    return platform::programDir() / "tables";
}

// Each accessor loads the default tables on first use if no set is current.
SharedBrailleChar BrailleCharFactory::getText(std::string_view key) { return tables().text.getText(key); }
SharedMathBrailleChar BrailleCharFactory::getMath(std::string_view key) { return tables().math.getMath(key); }
SharedBrailleChar BrailleCharFactory::findText(std::string_view key) { return tables().text.findText(key); }
SharedMathBrailleChar BrailleCharFactory::findMath(std::string_view key) { return tables().math.findMath(key); }

int BrailleCharFactory::getAfterSpace(const BrailleChar& c) {
    const LoadedTables& t = tables();
    // The cell's mode picks the set, and the count comes from that set's index by print text and
    // cells, not from the cell's own counts.
    return c.getMode() == BrailleChar::Mode::TEXT ? t.text.afterSpaceOf(c) : t.math.afterSpaceOf(c);
}

int BrailleCharFactory::maxAfterSpace() {
    const LoadedTables& t = tables();
    return std::max(t.text.maxAfterSpace(), t.math.maxAfterSpace());
}

int BrailleCharFactory::getBeforeSpace(const BrailleChar& c) {
    const LoadedTables& t = tables();
    return c.getMode() == BrailleChar::Mode::TEXT ? t.text.beforeSpaceOf(c) : t.math.beforeSpaceOf(c);
}

// These references point into the current set and stay valid after a reload or reset, since
// published() keeps every set.
const TextBrailleChars& BrailleCharFactory::textChars() { return tables().text; }
const MathBrailleChars& BrailleCharFactory::mathChars() { return tables().math; }
const BrailleCellList& BrailleCharFactory::kanaARList() { return tables().kanaAR; }
const std::vector<std::string>& BrailleCharFactory::parBeginSumijiList() { return tables().parBeginSumiji; }
const BrailleCellList& BrailleCharFactory::parEndList() { return tables().parEnd; }
const BrailleCellList& BrailleCharFactory::noBeforeBlankList() { return tables().noBeforeBlank; }
const BrailleCellList& BrailleCharFactory::relationalOpList() { return tables().relationalOp; }
const BrailleCellList& BrailleCharFactory::operatorList() { return tables().operators; }
const BrailleCellList& BrailleCharFactory::needsMathMarkList() { return tables().needsMathMark; }

bool BrailleCharFactory::contains(const BrailleCellList& list, const BrailleChar& c) {
    // A linear scan; sameCell matches by content, so a clone of a listed cell is found.
    for (const auto& member : list) {
        if (sameCell(member.get(), c)) return true;
    }
    return false;
}

bool BrailleCharFactory::contains(const BrailleCellList& list, const BrailleObject* o) {
    const BrailleChar* c = asBrailleChar(o);
    return c != nullptr && contains(list, *c);
}

bool BrailleCharFactory::contains(const std::vector<std::string>& list, std::string_view sumiji) {
    for (const auto& member : list) {
        // Most texts are one kana of the same length and lead byte: the last byte parts them first.
        if (member.size() == sumiji.size() && (sumiji.empty() || member.back() == sumiji.back()) && member == sumiji)
            return true;
    }
    return false;
}

// The settings reader's line rules, the writer's exact lines, and a file written and read back.
#include "settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "platform/encoding.h"
#include "platform/files.h"

namespace fs = std::filesystem;
using shell::SettingsControls;
using shell::SettingsValues;

namespace {

// Every test gets its own folder under the working directory, emptied first, so files left by an
// earlier run cannot change the result.
fs::path scratchDir(const std::string& name) {
    fs::path dir = fs::current_path() / ("settings_file_test_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

struct ReaderCase {
    const char* name;
    const char* text;  // the file's lines, UTF-8, LF-separated; written as CP932 with CR LF
    std::function<void(SettingsControls&)> expect;  // applied to the defaults
    // Whether readSettingsFile is expected to write anything to its error stream.
    bool traced;
};

// Lets gtest show a failing case by its name instead of dumping the struct's bytes, which include
// a std::function.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class SettingsReader : public testing::TestWithParam<ReaderCase> {};

TEST_P(SettingsReader, AppliesLinesAsTheTokenRuleSays) {
    const ReaderCase& c = GetParam();
    const fs::path file = scratchDir(c.name) / "doc.ini";
    std::string crlf;
    // Each LF becomes CR LF before the CP932 encoding, so the reader gets the file in the same
    // form the writer produces.
    for (const char* p = c.text; *p; ++p) crlf += *p == '\n' ? std::string("\r\n") : std::string(1, *p);
    platform::writeFileAtomic(file, platform::utf8ToCp932(crlf));

    SettingsControls controls;
    std::ostringstream err;
    // The controls start at their defaults, so each case's expect lambda only sets the fields that
    // case changes.
    shell::readSettingsFile(file, controls, err);

    SettingsControls expected;
    c.expect(expected);
    EXPECT_EQ(controls, expected);
    // Only whether something was traced is checked, not what the trace says.
    EXPECT_EQ(!err.str().empty(), c.traced) << err.str();
}

// Rules shown by the cases: indentN is shown as a start position one higher (indent1=8 gives "9",
// indent3=-3 gives "-2"), and 2147483647 gives "2147483648" without wrapping; a value that is not
// an int is traced and skipped while later lines still apply. Keys are case-sensitive and keep
// their spaces, and empty values are skipped. Flags need exactly "true" or "false", and
// eqNumPosition only "UPPER" or "AFTER". A run of '=' counts as one separator and a leading '=' is
// dropped, yet the dialog folder keeps an '=' inside its value.
const ReaderCase readerCases[] = {
    {"section_only", "[NDMtoBraille]\n", [](SettingsControls&) {}, false},
    {"indent_shows_start_position", "[NDMtoBraille]\nindent1=8\nindent3=-3\n",
     [](SettingsControls& s) { s.bigStartPos = "9"; s.smallStartPos = "-2"; }, false},
    {"bad_indent_is_skipped", "lineCharNum=40\nindent2=x\nindent3=0\noutputBseFile=true\n",
     [](SettingsControls& s) { s.lineCharNum = "40"; s.smallStartPos = "1"; s.outputBse = true; }, true},
    {"indent_out_of_int_range", "indent1=2147483648\nindent2=0\n",
     [](SettingsControls& s) { s.middleStartPos = "1"; }, true},
    {"largest_indent_does_not_wrap", "indent1=2147483647\n",
     [](SettingsControls& s) { s.bigStartPos = "2147483648"; }, false},
    {"eq_lower_case_ignored", "eqNumPosition=UPPER\neqNumPosition=after\n",
     [](SettingsControls& s) { s.upperEq = true; }, false},
    {"eq_after_selects_after", "eqNumPosition=UPPER\neqNumPosition=AFTER\n", [](SettingsControls&) {},
     false},
    {"flag_needs_exact_true", "useRyakujiInShisu=true\nuseSagariNumber=True\nuseNumPositionPoint=true\n"
                              "useDoubleCapitalInMath=true\noutputBseFile=true\nuseNumPositionPoint=yes\n",
     [](SettingsControls& s) { s.useRyakuji = true; s.useDoubleCapital = true; s.outputBse = true; },
     false},
    {"each_flag_read_as_true", "useSagariNumber=true\nuseNumPositionPoint=true\n",
     [](SettingsControls& s) { s.useSagariNumber = true; s.useNumPoint = true; }, false},
    {"each_flag_read_as_false", "outputBseFile=true\nuseRyakujiInShisu=true\nuseSagariNumber=true\n"
                                "useNumPositionPoint=true\nuseDoubleCapitalInMath=true\noutputBseFile=false\n"
                                "useRyakujiInShisu=false\nuseSagariNumber=false\nuseNumPositionPoint=false\n"
                                "useDoubleCapitalInMath=false\n",
     [](SettingsControls&) {}, false},
    {"spaces_belong_to_key", "outputBseFile = true\n", [](SettingsControls&) {}, false},
    {"repeated_equals_is_one_separator", "lineCharNum==40\n=mathConverterType=1=junk\n",
     [](SettingsControls& s) { s.lineCharNum = "40"; s.universe = true; }, false},
    {"line_char_num_shown_unchecked", "lineCharNum=4x\n",
     [](SettingsControls& s) { s.lineCharNum = "4x"; }, false},
    {"math_type_other_value_is_high_school", "mathConverterType=1\nmathConverterType=3\n",
     [](SettingsControls&) {}, false},
    {"key_without_value_skipped", "lineCharNum=\nindent1=\n=\n\nunknownKey=5\nIndent1=3\n",
     [](SettingsControls&) {}, false},
    {"dialog_dir_keeps_equals", "resentFileDialogDir=/home/u/a=b\n",
     [](SettingsControls& s) { s.dialogDir = "/home/u/a=b"; }, false},
    {"dialog_dir_in_japanese", "resentFileDialogDir=/home/u/点字\n",
     [](SettingsControls& s) { s.dialogDir = "/home/u/点字"; }, false},
};

// The generator uses each case's name, so the names must be unique and valid test identifiers, as
// these snake_case names are.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsReader, testing::ValuesIn(readerCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A missing file counts as no settings: the value set before the call stays as it was and nothing
// is traced.
TEST(SettingsFile, MissingFileChangesNothing) {
    SettingsControls controls;
    controls.lineCharNum = "28";
    const SettingsControls before = controls;
    std::ostringstream err;
    shell::readSettingsFile(scratchDir("missing") / "none.ini", controls, err);
    EXPECT_EQ(controls, before);
    EXPECT_EQ(err.str(), "");
}

TEST(SettingsFile, UnreadableFileIsTracedAndChangesNothing) {
    // A folder in the file's place exists but cannot be read as a file.
    const fs::path dir = scratchDir("unreadable");
    fs::create_directories(dir / "doc.ini");
    SettingsControls controls;
    controls.lineCharNum = "28";
    const SettingsControls before = controls;
    std::ostringstream err;
    // Unlike the missing file, this path exists but cannot be read, so the reader traces it while
    // still leaving every control as it was.
    shell::readSettingsFile(dir / "doc.ini", controls, err);
    EXPECT_EQ(controls, before);
    EXPECT_NE(err.str(), "");
}

TEST(SettingsFile, DefaultsAreWrittenAsExactLines) {
    // Defaults give the section line and eleven keys in this fixed order, each ending in CR LF,
    // with mathConverterType=2 and eqNumPosition=AFTER. No resentFileDialogDir line is written for
    // the default values.
    EXPECT_EQ(shell::settingsFileText(SettingsValues{}),
              "[NDMtoBraille]\r\noutputBseFile=false\r\nlineCharNum=32\r\nindent1=8\r\nindent2=6\r\n"
              "indent3=4\r\nmathConverterType=2\r\neqNumPosition=AFTER\r\nuseRyakujiInShisu=false\r\n"
              "useSagariNumber=false\r\nuseNumPositionPoint=false\r\nuseDoubleCapitalInMath=false\r\n");
}

TEST(SettingsFile, DialogFolderWithALineBreakIsLeftOut) {
    SettingsValues values;
    // Written as it stands, this folder would put a second line, lineCharNum=1, into the file, so
    // the whole entry is left out. A lone CR is checked on its own because CR also ends a line in
    // a CR LF file.
    values.dialogDir = "/tmp/a\nlineCharNum=1";
    EXPECT_EQ(shell::settingsFileText(values).find("resentFileDialogDir"), std::string::npos);
    values.dialogDir = "/tmp/a\rb";
    EXPECT_EQ(shell::settingsFileText(values).find("resentFileDialogDir"), std::string::npos);
}

TEST(SettingsFile, WrittenAndReadBack) {
    const fs::path file = scratchDir("round_trip") / "doc.ini";
    SettingsValues values;
    values.outputBseFile = true;
    values.lineCharNum = 40;
    values.indent1 = 0;
    values.indent2 = -3;
    values.indent3 = 10;
    values.universe = true;
    values.upperEq = true;
    values.useRyakujiInShisu = true;
    values.useDoubleCapitalInMath = true;
    // Non-ASCII letters test the CP932 encoding, and the '=' tests that the reader keeps the
    // folder's text after the first '='.
    values.dialogDir = "/home/利用者/a=b";
    std::ostringstream err;
    ASSERT_TRUE(shell::writeSettingsFile(file, values, err));

    const std::string bytes = platform::readFile(file);
    EXPECT_NE(bytes.find(platform::utf8ToCp932("resentFileDialogDir=/home/利用者/a=b\r\n")),
              std::string::npos);

    SettingsControls controls;
    shell::readSettingsFile(file, controls, err);
    SettingsControls expected;
    expected.outputBse = true;
    expected.lineCharNum = "40";
    // The indents come back as start positions one higher: 0 gives "1", -3 gives "-2" and 10 gives
    // "11".
    expected.bigStartPos = "1";
    expected.middleStartPos = "-2";
    expected.smallStartPos = "11";
    expected.universe = true;
    expected.upperEq = true;
    expected.useRyakuji = true;
    expected.useDoubleCapital = true;
    expected.dialogDir = "/home/利用者/a=b";
    EXPECT_EQ(controls, expected);
    EXPECT_EQ(err.str(), "");
}

// Every flag written true and read back true, then all written false and read back false: a flag
// written or read as a constant fails one of the two.
TEST(SettingsFile, EveryFlagSurvivesARoundTripBothWays) {
    const fs::path file = scratchDir("flags") / "doc.ini";
    for (const bool on : {true, false}) {
        SettingsValues values;
        values.outputBseFile = values.universe = values.upperEq = values.useRyakujiInShisu =
            values.useSagariNumber = values.useNumPositionPoint = values.useDoubleCapitalInMath = on;
        std::ostringstream err;
        ASSERT_TRUE(shell::writeSettingsFile(file, values, err));
        SettingsControls controls;
        // The controls start at the opposite value, so a flag the reader never sets would still
        // show the wrong value.
        controls.outputBse = controls.universe = controls.upperEq = controls.useRyakuji =
            controls.useSagariNumber = controls.useNumPoint = controls.useDoubleCapital = !on;
        shell::readSettingsFile(file, controls, err);
        SettingsControls expected;
        expected.outputBse = expected.universe = expected.upperEq = expected.useRyakuji =
            expected.useSagariNumber = expected.useNumPoint = expected.useDoubleCapital = on;
        // The non-flag fields are copied from the result, so only the seven flags are compared
        // here.
        expected.lineCharNum = controls.lineCharNum;
        expected.bigStartPos = controls.bigStartPos;
        expected.middleStartPos = controls.middleStartPos;
        expected.smallStartPos = controls.smallStartPos;
        expected.dialogDir = controls.dialogDir;
        EXPECT_EQ(controls, expected) << "flags " << on;
        EXPECT_EQ(err.str(), "");
    }
}

TEST(SettingsFile, UnwritableFileIsReportedAndTheOldOneKept) {
    const fs::path dir = scratchDir("unwritable");
    // A folder in the file's place cannot be replaced by a file.
    fs::create_directories(dir / "doc.ini");
    std::ostringstream err;
    EXPECT_FALSE(shell::writeSettingsFile(dir / "doc.ini", SettingsValues{}, err));
    EXPECT_NE(err.str(), "");
    // The folder is still there, so a failed write leaves what was in place.
    EXPECT_TRUE(fs::is_directory(dir / "doc.ini"));

    std::ostringstream err2;
    // A missing parent folder also makes the write return false, with a trace.
    EXPECT_FALSE(shell::writeSettingsFile(dir / "no_such_folder" / "doc.ini", SettingsValues{}, err2));
    EXPECT_NE(err2.str(), "");
}

}  // namespace

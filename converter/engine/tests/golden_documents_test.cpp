// Whole documents: every examples/**/NAME.ndm with a NAME.tvx beside it is converted and compared
// byte for byte with NAME.tvx and, when present, NAME.bse. Options come from NAME.ini beside it (the
// converter's settings-file keys); the BSE file is always written.
//
// To (re)write the expected files of one document after checking its braille by hand:
//   NDM_UPDATE_GOLDEN=examples/text/sample.ndm engine_golden_documents_test
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "engine_exceptions.h"
#include "engine_test_support.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

// Returns an empty map when the INI file is absent, so every option falls back to its default.
// Each line is split at its first '=', so "a=b=c" gives key "a" and value "b=c". Lines without '='
// are skipped, and a repeated key keeps its last value. Nothing is trimmed, so "lineCharNum = 32"
// stores the key "lineCharNum " and the width option is then not found.
std::map<std::string, std::string> readSettings(const fs::path& ini) {
    std::map<std::string, std::string> settings;
    if (!fs::exists(ini)) return settings;
    for (const std::string& line : platform::readLines(ini)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) settings[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return settings;
}

// Every converter option is set on every call, with fixed defaults for keys the INI lacks. A
// document without an INI therefore converts with width 32, indents 8/6/4, notation 2 and equation
// numbers after the formula.
void applySettings(NDMtoBrailleConverter& conv, const std::map<std::string, std::string>& s) {
    // Only the exact text "true" turns an option on; "True", "1" or "yes" all read as off.
    const auto flag = [&](const char* key) {
        const auto it = s.find(key);
        return it != s.end() && it->second == "true";
    };
    // std::stoi throws std::invalid_argument on a value such as "abc". It stops at the first
    // non-digit, so "32x" reads as 32.
    const auto number = [&](const char* key, int fallback) {
        const auto it = s.find(key);
        return it == s.end() ? fallback : std::stoi(it->second);
    };
    // BSE output is forced on here because convertExample always reads the BSE file back after
    // conversion.
    conv.setBseFileOutput(true);
    conv.setLineCharNum(number("lineCharNum", 32));
    conv.setIndent1(number("indent1", 8));
    conv.setIndent2(number("indent2", 6));
    conv.setIndent3(number("indent3", 4));
    conv.setUseNumPositionPoint(flag("useNumPositionPoint"));
    conv.setUseDoubleCapitalInMath(flag("useDoubleCapitalInMath"));
    // Only the exact value "UPPER" selects UPPER; a missing key or any other text gives AFTER.
    const auto pos = s.find("eqNumPosition");
    conv.setEquationNumPosition(pos != s.end() && pos->second == "UPPER" ? NDMtoBrailleConverter::EqNumPosition::UPPER
                                                                         : NDMtoBrailleConverter::EqNumPosition::AFTER);
    // The notation number and both flags go through one call, so a missing notation key still
    // passes whatever the two flags say.
    conv.setMathConverterType(number("mathConverterType", 2), flag("useRyakujiInShisu"), flag("useSagariNumber"));
}

struct Converted {
    std::string tvx;
    std::string bse;
};

// Converts into a fresh temporary directory, so the expected files beside the document are never
// overwritten during comparison. The BSE path is asked of the converter after execute(), not
// derived here.
Converted convertExample(const fs::path& ndm) {
    enginetest::loadProjectTables();
    enginetest::TempDir dir;
    const fs::path tvx = dir.file(ndm.stem().string() + ".tvx");
    NDMtoBrailleConverter conv(ndm.string(), tvx.string());
    // replace_extension changes its object in place, so a copy of ndm is made first; the same
    // pattern recurs wherever a sibling file is named.
    applySettings(conv, readSettings(fs::path(ndm).replace_extension(".ini")));
    conv.execute();
    return {enginetest::readBytes(tvx), enginetest::readBytes(conv.bseFileName())};
}

// Collects only .ndm files that have a .tvx beside them, so a document without a recorded TVX is
// neither checked nor counted.
std::vector<fs::path> goldenDocuments() {
    std::vector<fs::path> docs;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(NDM_SOURCE_DIR) / "examples"))
        if (e.path().extension() == ".ndm" && fs::exists(fs::path(e.path()).replace_extension(".tvx")))
            docs.push_back(e.path());
    // Directory iteration order is unspecified, so sorting keeps the order of documents, and of
    // failures, the same from run to run.
    std::sort(docs.begin(), docs.end());
    return docs;
}

TEST(GoldenDocuments, ConvertExactlyAsRecorded) {
    // Update mode rewrites the chosen document's TVX and BSE before the comparison loop. The same
    // run then compares that document with what it just wrote, and the other documents are checked
    // as usual. A relative path is resolved against the source directory.
    if (const char* update = std::getenv("NDM_UPDATE_GOLDEN")) {
        fs::path ndm(update);
        if (ndm.is_relative()) ndm = fs::path(NDM_SOURCE_DIR) / ndm;
        const Converted out = convertExample(ndm);
        platform::writeFileAtomic(fs::path(ndm).replace_extension(".tvx"), out.tvx);
        platform::writeFileAtomic(fs::path(ndm).replace_extension(".bse"), out.bse);
    }
    const auto docs = goldenDocuments();
    // Without this, an empty examples tree would make the loop run zero times and the test pass
    // with nothing compared.
    ASSERT_FALSE(docs.empty());
    for (const fs::path& ndm : docs) {
        SCOPED_TRACE(ndm.string());
        const Converted out = convertExample(ndm);
        EXPECT_EQ(out.tvx, enginetest::readBytes(fs::path(ndm).replace_extension(".tvx")));
        const fs::path bse = fs::path(ndm).replace_extension(".bse");
        // The TVX is always compared; the BSE only when a recorded one exists, although a BSE is
        // produced either way.
        if (fs::exists(bse)) {
            EXPECT_EQ(out.bse, enginetest::readBytes(bse));
        }
    }
}

// At the narrowest widths every example still converts, by forced breaks, in both notations and with
// the equation numbers in either place; widths outside 1 to 1000 are refused.
TEST(GoldenDocuments, NarrowestWidthsStillConvert) {
    // The tables are loaded once, before the loops; each conversion below gets its own temporary
    // directory.
    enginetest::loadProjectTables();
    for (const fs::path& ndm : goldenDocuments()) {
        // Each document is converted 4 widths × 2 notations × 2 positions = 16 times. Only the
        // absence of an exception is checked, not the braille produced.
        for (const int width : {1, 2, 3, 4}) {
            for (const int notation : {1, 2}) {
                for (const auto eq : {NDMtoBrailleConverter::EqNumPosition::AFTER, NDMtoBrailleConverter::EqNumPosition::UPPER}) {
                    SCOPED_TRACE(ndm.filename().string() + " width " + std::to_string(width) + " notation " +
                                 std::to_string(notation) + (eq == NDMtoBrailleConverter::EqNumPosition::UPPER ? " upper" : " after"));
                    enginetest::TempDir dir;
                    NDMtoBrailleConverter conv(ndm.string(), dir.file("out.tvx").string());
                    conv.setBseFileOutput(true);
                    conv.setLineCharNum(width);
                    conv.setMathConverterType(notation, false, false);
                    conv.setEquationNumPosition(eq);
                    EXPECT_NO_THROW(conv.execute());
                }
            }
        }
    }
    // Widths 0 and below, and from 1001 up to INT_MAX, must make execute() throw
    // ApplicationException and must leave no output file behind.
    for (const int width : {0, -1, 1001, 2147483647}) {
        enginetest::TempDir dir;
        NDMtoBrailleConverter conv((fs::path(NDM_SOURCE_DIR) / "examples/text/sample.ndm").string(),
                                   dir.file("out.tvx").string());
        conv.setLineCharNum(width);
        EXPECT_THROW(conv.execute(), ApplicationException) << width;
        EXPECT_FALSE(fs::exists(dir.file("out.tvx")));
    }
}

}  // namespace

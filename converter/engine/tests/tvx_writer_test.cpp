// The writers: the TVX document as XML, the BSE file with its header, page header lines and the
// width rule, the BSE file's name, and the order and failures of writing.
#include <gtest/gtest.h>

#include "engine_exceptions.h"
#include "engine_test_support.h"
#include "platform/files.h"

using enginetest::TempDir;
using enginetest::ndm;

namespace {

const std::string HEADER = std::string(504, '.') + "0097" + "32" + "22";

std::unique_ptr<NDMtoBrailleConverter> run(const TempDir& dir, const std::string& body, bool bse = true) {
    enginetest::loadProjectTables();
    enginetest::writeText(dir.file("doc.ndm"), ndm(body));
    auto conv = std::make_unique<NDMtoBrailleConverter>(dir.file("doc.ndm").string(), dir.file("doc.tvx").string());
    conv->setBseFileOutput(bse);
    conv->setMathConverterType(2, false, false);
    conv->execute();
    return conv;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(TvxWriter, WritesTheDocumentWithFourSpaceIndentation) {
    TempDir dir;
    run(dir, "<p style=\"ページ番号\">3</p><p>あ。</p>");
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<document>\n"
        "    <head>\n"
        "        <use orgpage=\"yes\"/>\n"
        "    </head>\n"
        "    <body>\n"
        "        <line orgpage=\"3\">\n"
        "            <char mode=\"text\" nabcc=\"A\">あ</char>\n"
        "            <char mode=\"text\" nabcc=\"4\">。</char>\n"
        "            <char mode=\"text\" nabcc=\" \">\u3000</char>\n"
        "            <char mode=\"text\" nabcc=\" \">\u3000</char>\n"
        "            <br/>\n"
        "        </line>\n"
        "    </body>\n"
        "</document>\n";
    EXPECT_EQ(enginetest::readBytes(dir.file("doc.tvx")), expected);
}

TEST(TvxWriter, EmptyDocumentGivesEmptyBodyAndHeaderOnlyBse) {
    TempDir dir;
    run(dir, "");
    EXPECT_NE(enginetest::readBytes(dir.file("doc.tvx")).find("<body/>"), std::string::npos);
    EXPECT_EQ(enginetest::readBytes(dir.file("doc.bse")), HEADER);
}

TEST(BseWriter, PageHeaderLinesCarryPrintAndBraillePageNumbers) {
    TempDir dir;
    run(dir, "<p style=\"ページ番号\">12</p><p>あ</p>");
    EXPECT_EQ(enginetest::readBytes(dir.file("doc.bse")),
              HEADER + "        #AB" + std::string(16, ' ') + "#A\r\nA\r\n");

    TempDir plain;
    run(plain, "<p>あ</p>");
    EXPECT_EQ(enginetest::readBytes(plain.file("doc.bse")), HEADER + std::string(27, ' ') + "#A\r\nA\r\n");
}

TEST(BseWriter, TwentySecondLineStartsPageTwo) {
    TempDir dir;
    std::string body;
    for (int i = 0; i < 21; ++i) body += "<p>あ</p>";
    body += "<p style=\"ページ番号\">7</p><p>い</p>";
    run(dir, body);
    const auto lines = platform::splitLines(enginetest::readBytes(dir.file("doc.bse")));
    ASSERT_EQ(lines.size(), 24u);
    // Page 1's header follows the file header on the same physical line; the back-filled lines carry 6.
    EXPECT_EQ(lines[0], HEADER + "        #F" + std::string(17, ' ') + "#A");
    EXPECT_EQ(lines[21], "A");
    EXPECT_EQ(lines[22], "        #G" + std::string(17, ' ') + "#B");
    EXPECT_EQ(lines[23], "B");
}

TEST(BseWriter, BlanksPastTheWidthAreDroppedUnlessACellFollows) {
    TempDir dir;
    // 32 cells, then a blank word that may not move: the TVX line is 33 cells, the BSE line 32.
    run(dir, "<p>" + repeat("あ", 32) + "　</p>");
    const auto lines = platform::splitLines(enginetest::readBytes(dir.file("doc.bse")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], std::string(32, 'A'));
}

TEST(BseWriter, WidthRuleAndPrintPageNumbersLineByLine) {
    enginetest::loadProjectTables();
    static TvxStrings strings;
    const auto cells = [](const std::string& nabcc, int n = 1) {
        std::vector<TvxNode> out;
        for (int i = 0; i < n; ++i)
            out.push_back(TvxNode::makeChar(strings, BrailleChar(BrailleChar::Mode::TEXT, "x", nabcc, BrailleChar::Type::SPECIAL)));
        return out;
    };
    const auto join = [](std::initializer_list<std::vector<TvxNode>> parts) {
        std::vector<TvxNode> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // The page header line: 8 blanks, the print page number when it is one, blanks to column 27, "#A".
    const auto header = [](const std::string& print) {
        std::string h = std::string(8, ' ') + print;
        return h + std::string(27 - h.size(), ' ') + "#A";
    };
    struct Case {
        std::string orgpage;
        std::vector<TvxNode> line;
        std::string print;
        std::string bse;
    };
    const Case cases[] = {
        // Blanks past the width with nothing after them are dropped.
        {"12", join({cells("A", 32), cells(" ", 3)}), "#AB", std::string(32, 'A')},
        // A blank past the width that a cell follows stays; separator and br give nothing.
        {"", join({{TvxNode::makeSeparator()}, cells("A", 32), cells(" "), cells("B"), {TvxNode::makeBr()}}), "",
         std::string(32, 'A') + " B"},
        // A two-character NABCC counts as two columns; blanks within the width stay.
        {"iv", join({cells("A", 30), cells("BC"), cells(" ", 2)}), "", std::string(30, 'A') + "BC"},
        {"7", join({cells("A"), cells(" ", 2)}), "#G", "A  "},
        // Only plain ASCII digits within the 32-bit range are a print page number.
        {"+5", cells("A"), "", "A"},
        {"\uFF11\uFF12", cells("A"), "", "A"},
        {"2147483648", cells("A"), "", "A"},
        {"2147483647", cells("A"), "#BADGDHCFDG", "A"},
        {"0", cells("A"), "#J", "A"},
    };
    for (const Case& c : cases) {
        enginetest::ConverterProbe conv;
        conv.tvxBody.push_back(TvxLine{true, c.orgpage, c.line});
        EXPECT_EQ(conv.bseText(), HEADER + header(c.print) + "\r\n" + c.bse + "\r\n") << c.orgpage;
    }
}

TEST(BseWriter, TvxIsTheSameWithOrWithoutBse) {
    TempDir a, b;
    run(a, "<p>あいう。</p>", true);
    run(b, "<p>あいう。</p>", false);
    EXPECT_EQ(enginetest::readBytes(a.file("doc.tvx")), enginetest::readBytes(b.file("doc.tvx")));
    EXPECT_FALSE(std::filesystem::exists(b.file("doc.bse")));
}

TEST(BseWriter, FileNameReplacesTvxInTheNameOnly) {
    enginetest::loadProjectTables();
    struct Case {
        std::string tvx, bse;
    };
    for (const Case& c : {Case{"/data/tvx/out.tvx", "/data/tvx/out.bse"}, Case{"out.tvx", "out.bse"},
                          Case{"/d/a.txt", "/d/a.txt.bse"}, Case{"tvxtvx.tvx", "bsebse.bse"}}) {
        NDMtoBrailleConverter conv("in.ndm", c.tvx);
        EXPECT_EQ(conv.bseFileName(), c.bse) << c.tvx;
    }
}

TEST(Output, RefusesToOverwriteTheInput) {
    TempDir dir;
    enginetest::loadProjectTables();
    const auto in = dir.file("doc.ndm");
    enginetest::writeText(in, ndm("<p>あ</p>"));
    const std::string before = enginetest::readBytes(in);
    NDMtoBrailleConverter conv(in.string(), in.string());
    EXPECT_THROW(conv.execute(), ApplicationException);
    EXPECT_EQ(enginetest::readBytes(in), before);
}

TEST(Output, BseFailureIsReportedAndLeavesTheOldTvx) {
    // A new TVX file never stands beside an old BSE file: when the BSE file cannot be written,
    // the TVX file of the last conversion stays too.
    TempDir dir;
    enginetest::loadProjectTables();
    enginetest::writeText(dir.file("doc.ndm"), ndm("<p>あ</p>"));
    enginetest::writeText(dir.file("doc.tvx"), "old");
    std::filesystem::create_directories(dir.file("doc.bse") / "inside");  // a folder where the file should go
    NDMtoBrailleConverter conv(dir.file("doc.ndm").string(), dir.file("doc.tvx").string());
    conv.setBseFileOutput(true);
    EXPECT_THROW(conv.execute(), platform::FileError);
    EXPECT_EQ(enginetest::readBytes(dir.file("doc.tvx")), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 3);
}

TEST(Output, UnwritableTvxIsAnError) {
    TempDir dir;
    enginetest::loadProjectTables();
    enginetest::writeText(dir.file("doc.ndm"), ndm("<p>あ</p>"));
    NDMtoBrailleConverter conv(dir.file("doc.ndm").string(), (dir.path() / "missing" / "doc.tvx").string());
    EXPECT_THROW(conv.execute(), platform::FileError);
}

}  // namespace

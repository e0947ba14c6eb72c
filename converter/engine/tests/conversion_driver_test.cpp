// The converter object: defaults, the math notation choice, reading the input in its declared
// encoding, the run order and its errors.
#include <gtest/gtest.h>

#include "engine_exceptions.h"
#include "engine_test_support.h"
#include "mb_converter_for_hs.h"
#include "mb_converter_for_u.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/xml.h"

using enginetest::TempDir;

namespace {

// Fixture for the driver tests: the tables are loaded before each test, but the loader's static
// flag means they are read only once per process, and each test gets its own temporary folder that
// is deleted afterwards.
class ConversionDriver : public ::testing::Test {
protected:
    void SetUp() override { enginetest::loadProjectTables(); }
    TempDir dir;
};

// A new converter reports HIGH_SCHOOL as its type yet holds an MBConverterForU object, so the type
// and the notation object disagree until setMathConverterType is called; the default width is 32
// cells.
TEST_F(ConversionDriver, DefaultsAreHighSchoolTypeWithUniversityObjectUntilChosen) {
    NDMtoBrailleConverter conv("in.ndm", "out.tvx");
    EXPECT_EQ(conv.getMathConverterType(), NDMtoBrailleConverter::HIGH_SCHOOL);
    EXPECT_NE(dynamic_cast<MBConverterForU*>(conv.getMathConverter()), nullptr);
    EXPECT_EQ(conv.getLineCharNum(), 32);
}

TEST_F(ConversionDriver, MathConverterTypeChoosesTheNotation) {
    NDMtoBrailleConverter conv("in.ndm", "out.tvx");
    // Type 2 installs an MBConverterForHS; the second argument comes back from
    // getUseRyakujiInShisu and the third from getUseSagariNum.
    conv.setMathConverterType(2, true, false);
    auto* hs = dynamic_cast<MBConverterForHS*>(conv.getMathConverter());
    ASSERT_NE(hs, nullptr);
    EXPECT_TRUE(hs->getUseRyakujiInShisu());
    EXPECT_FALSE(hs->getUseSagariNum());

    // Another type is recorded but keeps the notation object.
    MathBrailleConverter* before = conv.getMathConverter();
    // For type 7 the value is stored as given, but the same notation object stays in place, which
    // is why pointers are compared rather than types.
    conv.setMathConverterType(7, false, false);
    EXPECT_EQ(conv.getMathConverterType(), 7);
    EXPECT_EQ(conv.getMathConverter(), before);

    // Type 1 swaps the notation object back to an MBConverterForU.
    conv.setMathConverterType(1, false, false);
    EXPECT_NE(dynamic_cast<MBConverterForU*>(conv.getMathConverter()), nullptr);
}

TEST_F(ConversionDriver, LineWidthIsNotHandedToTheNotation) {
    NDMtoBrailleConverter conv("in.ndm", "out.tvx");
    // The width is set before the notation object is created, and that object still reports the
    // default 32, so the two widths have to be checked separately.
    conv.setLineCharNum(40);
    conv.setMathConverterType(2, false, false);
    EXPECT_EQ(conv.getMathConverter()->getLineCharNum(), 32);
}

// The same document is written with three declarations: Shift_JIS and sjis over CP932 bytes, and
// no encoding over UTF-8 bytes; each must decode to the same three characters and give the one
// line "ABC|".
TEST_F(ConversionDriver, ReadsTheEncodingTheDeclarationNames) {
    struct Case {
        std::string declaration;
        std::string bytes;
    };
    const std::string body = "<NolixDocument version=\"2.5\"><body><p>あいう</p></body></NolixDocument>";
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", platform::utf8ToCp932(body)},
        {"<?xml version=\"1.0\" encoding=\"sjis\"?>", platform::utf8ToCp932(body)},
        {"<?xml version=\"1.0\"?>", body},
    };
    for (const Case& c : cases) {
        const auto in = dir.file("doc.ndm");
        // writeText writes the bytes unchanged, so the declaration followed by the encoded body is
        // exactly what the parser sees; each pass overwrites the same file.
        enginetest::writeText(in, c.declaration + c.bytes);
        NDMtoBrailleConverter conv(in.string(), dir.file("doc.tvx").string());
        conv.initDoc();
        conv.convert();
        EXPECT_EQ(enginetest::brailleLines(conv), std::vector<std::string>{"ABC|"}) << c.declaration;
    }
}

TEST_F(ConversionDriver, EveryBodyIsConvertedInTurn) {
    // The markup closes the first body and opens a second inside ndm's wrapper; the two paragraphs
    // come out as two lines in document order.
    const auto lines = enginetest::convertLines("<p>あ</p></body><body><p>い</p>");
    EXPECT_EQ(lines, (std::vector<std::string>{"A|", "B|"}));
}

TEST_F(ConversionDriver, ExecuteWritesTheOutputAndReturnsTheMessageLists) {
    const auto in = dir.file("doc.ndm");
    enginetest::writeText(in, enginetest::ndm("<p>あ</p>"));
    NDMtoBrailleConverter conv(in.string(), dir.file("doc.tvx").string());
    conv.setMathConverterType(2, false, false);
    // execute runs the whole pipeline and writes doc.tvx; it returns a reference to the
    // converter's own message lists (same address), empty for this document, and no .bse file is
    // written beside the output.
    const auto& lists = conv.execute();
    EXPECT_EQ(&lists, &conv.getMsgLists());
    EXPECT_TRUE(lists.empty());
    EXPECT_TRUE(std::filesystem::exists(dir.file("doc.tvx")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("doc.bse")));
}

TEST_F(ConversionDriver, DocumentWithoutBodyStopsWithAnEngineError) {
    const auto in = dir.file("doc.ndm");
    // The paragraph sits directly under NolixDocument with no body, so execute throws the no-body
    // ApplicationException before any output file is created.
    enginetest::writeText(in, "<?xml version=\"1.0\"?><NolixDocument version=\"2.5\"><p>あ</p></NolixDocument>");
    NDMtoBrailleConverter conv(in.string(), dir.file("doc.tvx").string());
    try {
        conv.execute();
        // Reached only if execute returns normally.
        FAIL() << "no error";
    } catch (const ApplicationException& e) {
        EXPECT_STREQ(e.what(), "文書に本文（body要素）がありません。");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("doc.tvx")));
}

TEST_F(ConversionDriver, BrokenDocumentStopsWithTheParserErrorAndWritesNothing) {
    const auto in = dir.file("doc.ndm");
    enginetest::writeText(in, "<?xml version=\"1.0\"?><NolixDocument><body><p>あ</body>");
    NDMtoBrailleConverter conv(in.string(), dir.file("doc.tvx").string());
    // An unclosed p element surfaces as the parser's own XmlError, not as an ApplicationException,
    // and again no output is written.
    EXPECT_THROW(conv.execute(), platform::XmlError);
    EXPECT_FALSE(std::filesystem::exists(dir.file("doc.tvx")));

    NDMtoBrailleConverter missing(dir.file("none.ndm").string(), dir.file("none.tvx").string());
    // An input path that does not exist makes execute throw FileError.
    EXPECT_THROW(missing.execute(), platform::FileError);
}

TEST_F(ConversionDriver, ExternalEntitiesAreNeverRead) {
    const auto secret = dir.file("secret.txt");
    enginetest::writeText(secret, "いいい");
    const auto in = dir.file("doc.ndm");
    // The entity points at a local file whose text would convert to "BBB" (い gives B in the other
    // tests); the test passes if parsing refuses the document or if no converted line holds that
    // text.
    enginetest::writeText(in, "<?xml version=\"1.0\"?><!DOCTYPE NolixDocument [<!ENTITY x SYSTEM \"file://" +
                                  secret.string() + "\">]><NolixDocument><body><p>&x;</p></body></NolixDocument>");
    NDMtoBrailleConverter conv(in.string(), dir.file("doc.tvx").string());
    try {
        conv.initDoc();
        conv.convert();
    } catch (const std::exception&) {
        // Any exception from initDoc or convert counts as a pass.
        return;  // refused outright
    }
    for (const auto& line : enginetest::brailleLines(conv)) EXPECT_EQ(line.find("BBB"), std::string::npos);
}

TEST(ConversionMessages, ListsByTypeInOrderOfFirstFiling) {
    // Not part of the fixture, so the tables are loaded here.
    enginetest::loadProjectTables();
    NDMtoBrailleConverter conv("in.ndm", "out.tvx");
    using T = MessageList::MessageType;
    // addMessage keeps one list per type, ordered by the first filing of each type, with messages
    // in filing order: a, b, c, d become [UNDIF_LETTER: a, d] and [LONG_WORD: b, c].
    conv.addMessage(T::UNDIF_LETTER, Message(1, "a"));
    conv.addMessage(T::LONG_WORD, Message(2, "b"));
    conv.addMessage(T::LONG_WORD, Message(3, "c"));
    conv.addMessage(T::UNDIF_LETTER, Message(4, "d"));
    const auto& lists = conv.getMsgLists();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].getType(), T::UNDIF_LETTER);
    ASSERT_EQ(lists[0].getList().size(), 2u);
    EXPECT_EQ(lists[0].getList()[1].getContent(), "d");
    EXPECT_EQ(lists[1].getType(), T::LONG_WORD);
    EXPECT_EQ(lists[1].getList().size(), 2u);
}

TEST(ConversionMessages, SummaryTexts) {
    using T = MessageList::MessageType;
    // The count is written into the summary; the other three types join two sentences with
    // MessageList::br, while LONG_WORD has a single sentence.
    EXPECT_EQ(MessageList::getMessage(T::LONG_WORD, 2), "はいりきらない行が2行あります。強制改行しました。");
    EXPECT_EQ(MessageList::getMessage(T::UNDIF_LETTER, 1),
              "変換できない文字1文字があります。" + MessageList::br + "ダミー文字を挿入しました。");
    EXPECT_EQ(MessageList::getMessage(T::UNDIF_MATH, 3),
              "変換できない数式が3個あります。" + MessageList::br + "ダミー文字を挿入しました。");
    EXPECT_EQ(MessageList::getMessage(T::LEFT_OUT, 2),
              "変換しなかった記述が2箇所あります。" + MessageList::br + "その部分は点訳されていません。");
}

TEST(ConversionMessages, PageArithmetic) {
    struct Case {
        int line, page, lineInPage;
    };
    for (const Case c : {Case{20, 1, 20}, Case{21, 2, 0}, Case{0, 1, 0}, Case{43, 3, 1}}) {
        const Message m(c.line, "x");
        EXPECT_EQ(m.getPage(), c.page) << c.line;
        EXPECT_EQ(m.getLineInPage(), c.lineInPage) << c.line;
    }
    // A list that has just been made, with nothing filed, has no content.
    EXPECT_FALSE(MessageList(MessageList::MessageType::LONG_WORD).hasContent());
}

}  // namespace

// Laying a document out one element per line into its prepared form, and the run's work folder.
#include "annotator/app/document_preparation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Every expected output starts with this declaration unchanged, so the prepared form keeps the
// document's encoding.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n";

struct Prepared {
    bool changed = false;
    std::string output;  // the prepared form, empty when none was written
    bool input_kept = false;
};

// Each call gets its own scratch folder, so a prepared file left by one case never shows up in
// another. The output stays empty when read_paragraphs_xml wrote no file.
Prepared prepare(const std::string& document) {
    testing_support::ScratchFolder folder("yomikit_prepare");
    const std::string input = folder / "a.ndm";
    std::ofstream(input, std::ios::binary) << document;
    const std::string prepared = yomi::prepared_document_path(input);
    Prepared p;
    p.changed = yomi::read_paragraphs_xml(input, prepared);
    if (fs::exists(prepared)) p.output = platform::readFile(prepared);
    p.input_kept = platform::readFile(input) == document;
    return p;
}

TEST(ReadParagraphsXml, ElementsSharingALineGetLinesOfTheirOwn) {
    const Prepared p = prepare(kDecl + "<NolixDocument version=\"2.5\"><head><title>題</title></head>"
                                       "<body><p>一</p><p>二</p></body></NolixDocument>\n");
    EXPECT_TRUE(p.changed);
    EXPECT_TRUE(p.input_kept);
    EXPECT_EQ(p.output, kDecl + "<NolixDocument version=\"2.5\">\n<head>\n<title>題</title>\n</head>\n"
                                "<body>\n<p>一</p>\n<p>二</p>\n</body>\n</NolixDocument>\n");
}

// CRLF line ends and inline markup inside a paragraph already count as laid out, so nothing is
// written and the call returns false.
TEST(ReadParagraphsXml, LaidOutDocumentIsNotSavedAgain) {
    const Prepared p = prepare(kDecl + "<NolixDocument>\n<body>\n<p>一</p>\r\n<p>二 <b>太</b></p>\n</body>\n</NolixDocument>\n");
    EXPECT_FALSE(p.changed);
    EXPECT_EQ(p.output, "");
    EXPECT_TRUE(p.input_kept);
}

// 200 two-byte characters are 400 bytes. Cut into lines of 80 characters, that is 160, 160 and 80
// bytes, the last piece holding 40 characters, each piece on its own line after the start tag.
TEST(ReadParagraphsXml, ImageTextCutIntoLinesOf80) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "字";
    const Prepared p = prepare(kDecl + "<body>\n<p><img src=\"a.png\">" + text + "</img></p>\n</body>\n");
    EXPECT_TRUE(p.changed);
    std::string lines = "\n";
    for (std::size_t from : {0u, 160u, 320u}) lines += text.substr(from, from == 320 ? 80 : 160) + "\n";
    EXPECT_EQ(p.output, kDecl + "<body>\n<p><img src=\"a.png\">" + lines + "</img></p>\n</body>\n");
}

// Text that already holds a line feed is taken as laid out and is not cut.
TEST(ReadParagraphsXml, ImageTextWithALineFeedIsLeftAlone) {
    const Prepared p = prepare(kDecl + "<body>\n<p><img>行\n行</img></p>\n</body>\n");
    EXPECT_FALSE(p.changed);
}

// Empty elements are not collapsed into self-closing tags, and inline children stay on their
// parent's line.
TEST(ReadParagraphsXml, EmptyElementsKeepStartAndEndTags) {
    const Prepared p = prepare(kDecl + "<body><p></p><p style=\"x\"><b></b>字</p></body>\n");
    EXPECT_TRUE(p.changed);
    EXPECT_EQ(p.output, kDecl + "<body>\n<p></p>\n<p style=\"x\"><b></b>字</p>\n</body>\n");
}

// The byte order mark goes, but the declaration and the UTF-8 bytes stay as they were.
TEST(ReadParagraphsXml, Utf8DocumentLosesItsByteOrderMarkAndStaysUtf8) {
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string text = reinterpret_cast<const char*>(u8"漢字");
    const Prepared p = prepare("\xEF\xBB\xBF" + decl + "<body><p>" + text + "</p></body>\n");
    EXPECT_TRUE(p.changed);
    EXPECT_EQ(p.output, decl + "<body>\n<p>" + text + "</p>\n</body>\n");
}

// A document that does not parse returns false without writing a prepared form or changing the
// input.
TEST(ReadParagraphsXml, UnreadableDocumentIsLeftToThePasses) {
    const Prepared p = prepare(kDecl + "<body><p>unclosed</body>\n");
    EXPECT_FALSE(p.changed);
    EXPECT_EQ(p.output, "");
    EXPECT_TRUE(p.input_kept);
}

// Every form in which a document reaches Yomikit passes the input check.
TEST(CheckDocument, DocumentsInEveryEncodingFormPass) {
    const std::string root = "<NolixDocument version=\"2.5\"><body><p>";
    const std::string end = "</p></body></NolixDocument>\n";
    const std::string kanji_cp932 = "\x8A\xBF\x8E\x9A";    // 漢字
    const std::string kanji_utf8 = "\xE6\xBC\xA2\xE5\xAD\x97";
    // The cases cover declarations with single quotes, lowercase encoding names, CR or CRLF
    // endings, a byte order mark, no encoding, or no declaration at all, in both CP932 and UTF-8.
    const std::string cases[] = {
        kDecl + root + kanji_cp932 + end,
        "<?xml version='1.0' encoding='sjis'?>\r" + root + kanji_cp932 + "\x87\x40" + end,  // ① of the NEC rows
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root + kanji_utf8 + end,
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf8\"?>\r\n" + root + kanji_utf8 + end,
        "<?xml version=\"1.0\"?>\n" + root + kanji_utf8 + end,
        root + kanji_utf8 + end,
    };
    for (const std::string& text : cases) {
        testing_support::ScratchFolder folder("yomikit_check");
        const std::string input = folder / "a.ndm";
        std::ofstream(input, std::ios::binary) << text;
        // A non-null result means the document was accepted.
        EXPECT_NE(yomi::check_document(input), nullptr) << text;
    }
}

}  // namespace

// The paragraph walk with a stand-in segment processor, page-number lines, the UTF-8 line
// conversion and the ocrparam filter. Literals are CP932 (the sources are compiled for it); u8
// literals are UTF-8 documents.
#include "annotator/app/ruby_pass.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "annotator/app/paragraph_walk.h"
#include "annotator/app/side_modes.h"

namespace {

// Which pass walks: the one that writes the document, or the phrases pass.
enum class WalkKind { DOCUMENT, PHRASES };

// Reinterprets a u8 literal's bytes as char, so UTF-8 documents can be built as std::string beside
// the CP932 plain literals.
std::string u8s(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// What a walk gave: what it passed on, the replaced UTF-8 characters, the segments it saw.
struct Walk {
    // What paragraph_walk returned; false when the walk stopped, for example on an unsupported
    // encoding or the UTF-8 question answered no.
    bool ok = false;
    // utf8_document and stop_message are filled by paragraph_walk for either kind; text and
    // utf8_list come only from the document pass and stay empty for the phrases pass.
    struct {
        std::string text;
        std::string utf8_list;
        bool utf8_document = false;
        std::string stop_message;
    } out;
    // Each segment exactly as the processor received it, before bracketing, in walk order.
    std::vector<std::string> segments;
};

// Walks with a processor that records every segment and brackets it.
Walk walk(const std::string& document, WalkKind kind = WalkKind::DOCUMENT) {
    // A fresh AnnotationRun per call, so nothing carries from one walk into the next.
    Walk w;
    yomi::AnnotationRun run;
    // Recording first and then bracketing in place makes the output show exactly which spans were
    // cut: "<p>漢字</p>" comes back as "<p>[漢字]</p>".
    const yomi::SegmentProcessor record = [&w](std::string& segment) {
        w.segments.push_back(segment);
        segment = "[" + segment + "]";
    };
    // DocumentWalk builds the output while walking; its text and replaced_utf8 are read only after
    // paragraph_walk returns.
    if (kind == WalkKind::DOCUMENT) {
        yomi::DocumentWalk pass(run, record);
        w.ok = yomi::paragraph_walk(document, pass, w.out.utf8_document, w.out.stop_message);
        w.out.text = pass.text;
        w.out.utf8_list = pass.replaced_utf8;
    } else {
        // PhrasesWalk gets only the processor and keeps no text, which is why the phrases test can
        // expect an empty out.text.
        yomi::PhrasesWalk pass(record);
        w.ok = yomi::paragraph_walk(document, pass, w.out.utf8_document, w.out.stop_message);
    }
    return w;
}

// Output lines always end in CRLF whatever the input used. Lines of one paragraph are joined into
// one segment, with empty lines dropped: "あ", "i", "う" join directly as "あiう", while "word" and
// "next" get a blank between them. Image contents and layer lines are never bracketed, a page line
// is rewritten instead of processed, and text after a self-closed <p/> opens no paragraph.
TEST(ParagraphWalk, LinesAndParagraphs) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    } cases[] = {
        {"one paragraph", "<p>漢字</p>\n", "<p>[漢字]</p>\r\n"},
        {"structure lines pass", "<body>\n<p>字</p>\n</body>\n", "<body>\r\n<p>[字]</p>\r\n</body>\r\n"},
        {"paragraphs share one line", "<p>一</p><p>二</p><p style=\"s\">三</p>\n",
         "<p>[一]</p><p>[二]</p><p style=\"s\">[三]</p>\r\n"},
        {"over three lines, blank lines dropped", "<p>あ\n\ni\r\nう</p>\n\n<p>え</p>\n",
         "<p>[あiう]</p>\r\n<p>[え]</p>\r\n"},
        {"empty paragraph tag skipped", "<p style=\"x\"/><p>字</p>\n", "<p style=\"x\"/><p>[字]</p>\r\n"},
        {"a table's first paragraph", "<p><table><cell a=\"1\"><p>字</p></cell></table></p>\n",
         "<p><table><cell a=\"1\"><p>[字]</p></cell></table></p>\r\n"},
        {"image on one line", "<p>前<img src=\"a\">絵</img>後</p>\n", "<p>[前]<img src=\"a\">絵</img>[後]</p>\r\n"},
        {"image over two lines", "<p>前<img src=\"a\">絵\n説明</img>後</p>\n",
         "<p>[前]<img src=\"a\">絵\r\n説明</img>[後]</p>\r\n"},
        {"layer line unchanged", "<p><layer a=\"1\">字</layer></p>\n", "<p><layer a=\"1\">字</layer></p>\r\n"},
        {"page line rewritten", "<p>12ページ＝＝＝＝＝＝＝</p>\n", "<p align=\"right\" style=\"ページ番号\">12</p>\r\n"},
        {"input ends inside a paragraph", "<p>字\nかな", "<p>[字かな]\r\n"},
        {"byte-order mark removed", "\xEF\xBB\xBF<body>\n", "<body>\r\n"},
        {"text on the line after the start tag", "<p>\n漢字\n</p>\n", "<p>\r\n[漢字]</p>\r\n"},
        {"start tag with attributes, text below", "<p style=\"本文\">\n漢字</p>\n",
         "<p style=\"本文\">\r\n[漢字]</p>\r\n"},
        {"indented and pretty-printed", "<contents>\n  <p>\n    漢字\n  </p>\n</contents>\n",
         "<contents>\r\n  <p>\r\n[    漢字  ]</p>\r\n</contents>\r\n"},
        {"a paragraph opened at the end of a line", "<p>一</p><p>\n二</p>\n", "<p>[一]</p><p>\r\n[二]</p>\r\n"},
        {"ASCII words joined with a blank", "<p>word\nnext</p>\n", "<p>[word next]</p>\r\n"},
        {"an empty paragraph tag at the end opens nothing", "<p>一</p><p/>\n漢字\n", "<p>[一]</p><p/>\r\n漢字\r\n"},
    };
    // Every case must succeed; only the produced text is compared.
    for (const auto& c : cases) {
        const Walk w = walk(c.input);
        EXPECT_TRUE(w.ok) << c.name;
        EXPECT_EQ(w.out.text, c.expected) << c.name;
    }
}

// Both passes must hand the processor the same segments in the same order. The page line and the
// layer give none, the image content splits 二 from 三, and "四" and "五" on two lines join as "四五".
TEST(ParagraphWalk, PhrasesPassCutsTheSameSegmentsAndWritesNothing) {
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<body>\n<p>12ページ＝＝＝＝＝＝＝</p>\n"
        "<p>一</p><p>二<img>絵\n</img>三</p>\n<p>四\n五</p>\n<layer>字</layer>\n";
    const Walk ruby = walk(document, WalkKind::DOCUMENT);
    const Walk phrases = walk(document, WalkKind::PHRASES);
    EXPECT_EQ(ruby.segments, (std::vector<std::string>{"一", "二", "三", "四五"}));
    EXPECT_EQ(phrases.segments, ruby.segments);
    EXPECT_EQ(phrases.out.text, "");

    // Pretty-printed layouts are cut alike too.
    const std::string pretty =
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<section>\n  <contents>\n    <p>\n      一\n    </p>\n"
        "    <p style=\"本文\">\n二</p><p>\n三\n</p>\n  </contents>\n</section>\n";
    const Walk pretty_ruby = walk(pretty, WalkKind::DOCUMENT);
    // Indentation stays inside the segment: the six blanks before 一 and the four before </p>
    // survive because the line breaks are dropped without trimming.
    EXPECT_EQ(pretty_ruby.segments, (std::vector<std::string>{"      一    ", "二", "三"}));
    EXPECT_EQ(walk(pretty, WalkKind::PHRASES).segments, pretty_ruby.segments);
}

// The document holds U+20BB7, which the walk turns into "?". TearDown clears the answer so no
// later test inherits it.
class Utf8Document : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("YOMIKIT_ANSWER_UTF8"); }
    const std::string document = u8s(u8"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<p>漢字\U00020BB7</p>\n");
};

// Answered yes, the walk converts: the declaration becomes shift-jis, the character that cannot be
// converted becomes "?" inside the segment, and replaced_utf8 lists it followed by a newline.
TEST_F(Utf8Document, YesConvertsAndRecordsReplacedCharacters) {
    setenv("YOMIKIT_ANSWER_UTF8", "yes", 1);
    const Walk w = walk(document);
    ASSERT_TRUE(w.ok);
    EXPECT_TRUE(w.out.utf8_document);
    EXPECT_EQ(w.out.text, "<?xml version=\"1.0\" encoding=\"shift-jis\"?>\r\n<p>[漢字?]</p>\r\n");
    EXPECT_EQ(w.out.utf8_list, u8s(u8"\U00020BB7\n"));
}

// Answered no, paragraph_walk returns false before any segment reaches the processor, and nothing
// is written.
TEST_F(Utf8Document, NoEndsThePassWithNothing) {
    setenv("YOMIKIT_ANSWER_UTF8", "no", 1);
    const Walk w = walk(document);
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.out.text, "");
    EXPECT_TRUE(w.segments.empty());
}

// The phrases pass converts even when the preset answer is no, so it never asks; its segment
// already carries the "?".
TEST_F(Utf8Document, PhrasesPassConvertsWithoutAsking) {
    setenv("YOMIKIT_ANSWER_UTF8", "no", 1);
    const Walk w = walk(document, WalkKind::PHRASES);
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.segments, (std::vector<std::string>{"漢字?"}));
}

// The encoding is read from the declaration; a UTF-8 document is converted and its output declares
// what it holds, whatever else the first line says.
TEST(EncodingDeclaration, ReadFromTheDeclarationOnly) {
    using yomi::DocumentEncoding;
    // output is the walk's text after declare_cp932_output; an empty output means the walk must
    // return false and set a stop message.
    struct Case {
        const char* name;
        std::string document;
        DocumentEncoding encoding;
        std::string output;  // the walk's output with the declaration completed; empty: refused
    } cases[] = {
        {"Shift_JIS declared", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<p>字</p>\n", DocumentEncoding::CP932,
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<p>[字]</p>\r\n"},
        {"an alias in capitals", "<?xml version=\"1.0\" encoding=\"WINDOWS-31J\"?>\n<p>字</p>\n", DocumentEncoding::CP932,
         "<?xml version=\"1.0\" encoding=\"WINDOWS-31J\"?>\r\n<p>[字]</p>\r\n"},
        {"UTF-8 in mixed case", u8s(u8"<?xml version=\"1.0\" encoding=\"Utf-8\"?>\n<p>字</p>\n"), DocumentEncoding::UTF8,
         "<?xml version=\"1.0\" encoding=\"shift-jis\"?>\r\n<p>[字]</p>\r\n"},
        {"utf8 in single quotes", u8s(u8"<?xml version='1.0' encoding='utf8'?>\n<p>字</p>\n"), DocumentEncoding::UTF8,
         "<?xml version='1.0' encoding='shift-jis'?>\r\n<p>[字]</p>\r\n"},
        {"no encoding attribute: UTF-8", u8s(u8"<?xml version=\"1.0\"?>\n<p>字</p>\n"), DocumentEncoding::UTF8,
         "<?xml version=\"1.0\" encoding=\"shift-jis\"?>\r\n<p>[字]</p>\r\n"},
        {"no declaration: UTF-8", u8s(u8"<body>\n<p>字</p>\n"), DocumentEncoding::UTF8,
         "<?xml version=\"1.0\" encoding=\"shift-jis\"?>\r\n<body>\r\n<p>[字]</p>\r\n"},
        {"no declaration, bytes not UTF-8: CP932", "<body>\n<p>字</p>\n", DocumentEncoding::CP932,
         "<?xml version=\"1.0\" encoding=\"shift-jis\"?>\r\n<body>\r\n<p>[字]</p>\r\n"},
        {"only the declaration's value is rewritten",
         u8s(u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- utf-8 -->\n<p>字</p>\n"), DocumentEncoding::UTF8,
         "<?xml version=\"1.0\" encoding=\"shift-jis\"?><!-- utf-8 -->\r\n<p>[字]</p>\r\n"},
        {"utf-8 outside the declaration means nothing",
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><!-- utf-8 -->\n<p>字</p>\n", DocumentEncoding::CP932,
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><!-- utf-8 -->\r\n<p>[字]</p>\r\n"},
        {"the declaration over two lines", u8s(u8"<?xml version=\"1.0\"\n encoding=\"UTF-8\"?>\n<p>字</p>\n"),
         DocumentEncoding::UTF8, "<?xml version=\"1.0\"\r\n encoding=\"shift-jis\"?>\r\n<p>[字]</p>\r\n"},
        {"another encoding is refused", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\n<p>字</p>\n",
         DocumentEncoding::UNSUPPORTED, ""},
    };
    // Answering yes lets every UTF-8 case convert instead of stopping; the variable is removed
    // after the loop.
    setenv("YOMIKIT_ANSWER_UTF8", "yes", 1);
    for (const auto& c : cases) {
        // The declaration reader is checked on its own, and then the same document goes through
        // the whole walk.
        EXPECT_EQ(yomi::read_encoding_declaration(c.document).encoding, c.encoding) << c.name;
        Walk w = walk(c.document);
        EXPECT_EQ(w.ok, !c.output.empty()) << c.name;
        if (!w.ok) {
            EXPECT_FALSE(w.out.stop_message.empty()) << c.name;
            continue;
        }
        // For a UTF-8 source only the encoding value is replaced, keeping its quotes and line
        // layout. A CP932 declaration keeps its own spelling, such as WINDOWS-31J. A document with
        // no declaration gains a whole one, whether its bytes were UTF-8 or CP932.
        yomi::declare_cp932_output(w.out.text);
        EXPECT_EQ(w.out.text, c.output) << c.name;
    }
    unsetenv("YOMIKIT_ANSWER_UTF8");
}

// Only the "Nページ＝…" form is rewritten; lines already styled ページ番号 are recognised but left alone.
// Leading blanks are allowed and dropped, leading zeros too (012 becomes 12, 0123 becomes 123),
// and two pages joined by "、" become "12, 13". A number of four digits (1234, 1000) or all zeros
// (000) fails, seven or eight ＝ pass while six fails, and a styled paragraph must not be empty.
TEST(PageParagraph, RecognisedAndRewritten) {
    struct Case {
        std::string line;
        bool page;
        const char* page_text;
        std::string rewritten;  // empty: unchanged
    } cases[] = {
        {"<p>12ページ＝＝＝＝＝＝＝</p>", true, "12", "<p align=\"right\" style=\"ページ番号\">12</p>"},
        {"  <p>012、13ページ＝＝＝＝＝＝＝＝</p>", true, "12, 13", "<p align=\"right\" style=\"ページ番号\">12, 13</p>"},
        {"<p>3ページ、4ページ＝＝＝＝＝＝＝</p>", true, "3, 4", "<p align=\"right\" style=\"ページ番号\">3, 4</p>"},
        {"<p>12ページ＝＝＝＝＝＝</p>", false, "", ""},     // six ＝
        {"<p>12ページ＝＝＝＝＝＝＝</p> ", false, "", ""},  // something after </p>
        {"<p>123ページ＝＝＝＝＝＝＝</p>", true, "123", "<p align=\"right\" style=\"ページ番号\">123</p>"},
        {"<p>0123ページ＝＝＝＝＝＝＝</p>", true, "123", "<p align=\"right\" style=\"ページ番号\">123</p>"},
        {"<p>99、100ページ＝＝＝＝＝＝＝</p>", true, "99, 100", "<p align=\"right\" style=\"ページ番号\">99, 100</p>"},
        {"<p>1234ページ＝＝＝＝＝＝＝</p>", false, "", ""},
        {"<p>999、1000ページ＝＝＝＝＝＝＝</p>", false, "", ""},
        {"<p>000ページ＝＝＝＝＝＝＝</p>", false, "", ""},
        {"<p style=\"ページ番号\">5</p>", true, "5", ""},
        {"<p align=\"right\" style=\"ページ番号\">7</p>", true, "7", ""},
        {"<p style=\"ページ番号\"></p>", false, "", ""},
        {"<p style=\"ページ番号\">" + std::string(80, '1') + "</p>", false, "", ""},  // 100 bytes or more
    };
    // page_text starts empty for each case, so a false result must leave it empty; when no rewrite
    // is expected the line must come back unchanged.
    for (const auto& c : cases) {
        std::string line = c.line;
        std::string page_text;
        EXPECT_EQ(yomi::page_paragraph(line, page_text), c.page) << c.line;
        EXPECT_EQ(page_text, c.page_text) << c.line;
        EXPECT_EQ(line, c.rewritten.empty() ? c.line : c.rewritten) << c.line;
    }
}

// When list is not null, each call appends the start tag of a section on the line and then each
// character it replaced with "?", one per line, so the list grows across calls. A null list is
// allowed.
TEST(Utf8LineToSjis, SectionTitlesAndReplacedCharactersGoToTheList) {
    std::string list;
    EXPECT_EQ(yomi::utf8_line_to_sjis(u8s(u8"<section title_text=\"題\">字</section>"), &list),
              "<section title_text=\"題\">字</section>");
    EXPECT_EQ(yomi::utf8_line_to_sjis(u8s(u8"<section>a\u00E9b\U0001F600</section>"), &list), "<section>a?b?</section>");
    EXPECT_EQ(list, u8s(u8"<section title_text=\"題\">\n<section>\n\u00E9\n\U0001F600\n"));
    EXPECT_EQ(yomi::utf8_line_to_sjis(u8s(u8"①"), nullptr), "①");  // NEC extension characters are CP932
}

// Only a char element that carries ocrparam and holds exactly one character loses its wrapper.
// When the line ends inside an unclosed char element, nothing on it is unwrapped, not even an
// earlier complete one.
TEST(UnwrapOcrChars, OneCharacterElementsOnly) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"a<char ocrparam=\"1\">字</char>b", "a字b"},
        {"<char ocrparam=\"1\">x</char><char ocrparam=\"2\">yz</char>", "x<char ocrparam=\"2\">yz</char>"},
        {"<char>HighlightSplit</char>", "<char>HighlightSplit</char>"},
        {"<char ocrparam=\"1\">x</char><char ocrparam=\"2\">y", "<char ocrparam=\"1\">x</char><char ocrparam=\"2\">y"},
        {"no chars", "no chars"},
    };
    for (const auto& c : cases) {
        std::string line = c.in;
        yomi::unwrap_ocr_chars(line);
        EXPECT_EQ(line, c.out) << c.in;
    }
}

}  // namespace

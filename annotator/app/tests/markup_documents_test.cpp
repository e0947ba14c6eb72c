// Whole documents through the built Yomikit with MeCab, in the ruby mode and the kana mode:
// paragraph layouts, encoding declarations, forms of the document's own rubies, and text that stays
// as it is (CDATA, layer lines, kanji without a reading) with the kept-kanji report. Every output
// must parse (libxml2, through the platform XML layer); in the ruby document every kanji stands in
// a ruby and the base text equals the input's; the kana document keeps no kanji it does not report.
// Literals are CP932 (the sources are compiled for it); u8 literals are UTF-8.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "annotator/app/kept_kanji_report.h"
#include "annotator/app/tests/golden_files.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/xml.h"

namespace {

namespace fs = std::filesystem;
using yomi::KeptKanjiCause;

const fs::path kPlugIn = NDM_PLUGIN_DIR;

std::string u8s(const char8_t* s) { return reinterpret_cast<const char*>(s); }

constexpr std::string_view kShiftJisDeclaration = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";

// A document around the body (UTF-8), in CP932 after the given declaration.
std::string cp932_document(const std::string& body, std::string_view declaration = kShiftJisDeclaration) {
    return std::string(declaration) +
           platform::utf8ToCp932("<NolixDocument version=\"2.5\">\r\n<body>\r\n" + body + "\r\n</body>\r\n</NolixDocument>\r\n");
}

// The text a reader meets in a ruby document, in UTF-8: the text and CDATA of the body without the
// readings (rt, rp), the silent separators and blanks.
void collect_base_text(const xmlNode* node, std::string& out) {
    for (const xmlNode* c = node; c != nullptr; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            if (c->content) out += reinterpret_cast<const char*>(c->content);
        } else if (c->type == XML_ELEMENT_NODE) {
            if (platform::isElement(c, "rt") || platform::isElement(c, "rp")) continue;
            if (platform::isElement(c, "span") && platform::hasAttribute(c, "silent")) continue;
            collect_base_text(c->children, out);
        }
    }
}

struct Parsed {
    bool well_formed = false;
    std::string base_text;
    std::string encoding;
};

Parsed parse(const std::string& bytes) {
    Parsed p;
    try {
        platform::XmlDocPtr doc = platform::parseXmlMemory(bytes);
        p.well_formed = true;
        p.encoding = platform::declaredEncoding(doc.get());
        std::string text;
        collect_base_text(xmlDocGetRootElement(doc.get()), text);
        for (char ch : text) {
            if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n') p.base_text += ch;
        }
    } catch (const platform::XmlError&) {
    }
    return p;
}

class MarkupDocuments : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = testing_support::missing_yomikit_tools();
        if (!missing.empty()) GTEST_SKIP() << "not built: " << missing;
        work_ = fs::temp_directory_path() / ("markup_documents_" + std::to_string(::getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_);
        ::setenv("YOMIKIT_ANSWER_MECAB", "no", 1);
        ::setenv("YOMIKIT_ANSWER_UTF8", "yes", 1);
    }
    void TearDown() override {
        ::unsetenv("YOMIKIT_ANSWER_UTF8");
        if (!work_.empty()) fs::remove_all(work_);
    }

    struct Result {
        int status = -1;
        std::string input;   // the input after the run (must be unchanged)
        std::string output;  // empty when none was written
        std::string log;
    };

    // Runs Yomikit over the document in the ruby mode (kana false) or the kana mode.
    Result run(const std::string& name, const std::string& document, bool kana) {
        const fs::path input = work_ / (name + ".ndm");
        platform::writeFileAtomic(input, document);
        std::vector<std::string> args = {"-i", input.string()};
        if (kana) args.push_back("-makeHiraNDM");
        Result r;
        r.status = platform::runAndWait(kPlugIn / "Yomikit", args, work_);
        r.input = platform::readFile(input);
        const fs::path output = work_ / (kana ? name + ".hira.ndm" : name + "_ruby.ndm");
        if (fs::exists(output)) r.output = platform::readFile(output);
        const fs::path log = work_ / (name + "_log.txt");
        if (fs::exists(log)) r.log = platform::readFile(log);
        fs::remove(output);
        return r;
    }

    // The checks every document of the ruby mode passes.
    void expect_sound_ruby_document(const Result& r, const std::string& input_document) {
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.input, input_document);
        const Parsed out = parse(r.output);
        ASSERT_TRUE(out.well_formed) << platform::cp932ToUtf8(r.output);
        EXPECT_TRUE(platform::isShiftJisName(out.encoding)) << out.encoding;
        Parsed in = parse(input_document);
        // A Shift_JIS document without declaration is read as one with it.
        if (!in.well_formed) in = parse(std::string(kShiftJisDeclaration) + input_document);
        EXPECT_EQ(out.base_text, in.base_text);
        for (const yomi::KeptKanji& k : yomi::find_kept_kanji(r.output)) {
            EXPECT_EQ(k.cause, KeptKanjiCause::RUBY_FORM) << "unread kanji " << platform::cp932ToUtf8(k.kanji);
        }
    }

    // The checks every kana document passes; returns its kept kanji.
    std::vector<yomi::KeptKanji> expect_sound_kana_document(const Result& r, const std::string& input_document) {
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.input, input_document);
        const Parsed out = parse(r.output);
        EXPECT_TRUE(out.well_formed) << platform::cp932ToUtf8(r.output);
        EXPECT_TRUE(platform::isShiftJisName(out.encoding)) << out.encoding;
        return yomi::find_kept_kanji(r.output);
    }

    fs::path work_;
};

// The paragraph texts of a CP932 document, in UTF-8 (markup inside kept).
std::vector<std::string> paragraphs(const std::string& cp932) {
    const std::string doc = platform::cp932ToUtf8(cp932);
    std::vector<std::string> out;
    for (std::size_t at = doc.find("<p"); at != std::string::npos; at = doc.find("<p", at + 1)) {
        if (at + 2 >= doc.size() || (doc[at + 2] != '>' && doc[at + 2] != ' ')) continue;
        const std::size_t open_end = doc.find('>', at) + 1;
        const std::size_t end = doc.find("</p>", open_end);
        if (end == std::string::npos) break;
        std::string text;
        for (char ch : doc.substr(open_end, end - open_end)) {
            if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n') text += ch;
        }
        out.push_back(text);
    }
    return out;
}

TEST_F(MarkupDocuments, EveryCommonParagraphLayoutIsRead) {
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"plain", u8s(u8"<p>漢字を読む。</p>")},
        {"attributes", u8s(u8"<p style=\"本文\">漢字を読む。</p>")},
        {"text on the next line", u8s(u8"<p>\n漢字を読む。\n</p>")},
        {"attributes, text on the next line", u8s(u8"<p style=\"本文\">\n漢字を読む。</p>")},
        {"indented", u8s(u8"  <p>漢字を読む。</p>")},
        {"indented with tabs, pretty-printed", u8s(u8"\t<p>\n\t\t漢字を読む。\n\t</p>")},
        {"section and contents on one line", u8s(u8"<section><contents><p>漢字を読む。</p></contents></section>")},
        {"section and contents pretty-printed",
         u8s(u8"<section>\n  <contents>\n    <p>\n      漢字を読む。\n    </p>\n  </contents>\n</section>")},
        {"several on one line", u8s(u8"<p>漢字を読む。</p><p>漢字を読む。</p>")},
        {"spanning lines", u8s(u8"<p>漢字を\n読む。</p>")},
        {"end tag on the next line", u8s(u8"<p>漢字を読む。\n</p>")},
        {"emphasis inside", u8s(u8"<p><b>漢字</b>を読む。</p>")},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string document = cp932_document(c.body);
        const std::string name = "layout" + std::to_string(i++);
        expect_sound_ruby_document(run(name, document, false), document);
        const Result kana = run(name, document, true);
        EXPECT_TRUE(expect_sound_kana_document(kana, document).empty());
        for (const std::string& p : paragraphs(kana.output)) {
            EXPECT_NE(p.find(u8s(u8"かんじ")), std::string::npos) << p;
        }
    }
}

TEST_F(MarkupDocuments, EncodingComesFromTheDeclaration) {
    const std::string body = u8s(u8"<!-- utf-8 --><p>漢字を読む。</p>");
    struct Case {
        const char* name;
        std::string document;
    } cases[] = {
        {"version only: UTF-8", "<?xml version=\"1.0\"?>\r\n<NolixDocument version=\"2.5\">\r\n<body>\r\n" + body +
                                    "\r\n</body>\r\n</NolixDocument>\r\n"},
        {"no declaration: UTF-8", "<NolixDocument version=\"2.5\">\r\n<body>\r\n" + body + "\r\n</body>\r\n</NolixDocument>\r\n"},
        {"Utf-8", "<?xml version=\"1.0\" encoding=\"Utf-8\"?>\r\n<NolixDocument version=\"2.5\">\r\n<body>\r\n" + body +
                      "\r\n</body>\r\n</NolixDocument>\r\n"},
        {"utf8", "<?xml version=\"1.0\" encoding=\"utf8\"?>\r\n<NolixDocument version=\"2.5\">\r\n<body>\r\n" + body +
                     "\r\n</body>\r\n</NolixDocument>\r\n"},
        {"UTF-8 and a comment naming it", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- utf-8 -->\r\n<NolixDocument>\r\n<body>\r\n" +
                                              body + "\r\n</body>\r\n</NolixDocument>\r\n"},
        {"sjis", cp932_document(body, "<?xml version=\"1.0\" encoding=\"SJIS\"?>\r\n")},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "encoding" + std::to_string(i++);
        const Result ruby = run(name, c.document, false);
        expect_sound_ruby_document(ruby, c.document);
        // The comment is not the declaration and stays as it was.
        EXPECT_NE(ruby.output.find("<!-- utf-8 -->"), std::string::npos);
        EXPECT_TRUE(expect_sound_kana_document(run(name, c.document, true), c.document).empty());
    }

    // Another encoding, and Shift_JIS bytes without a declaration (UTF-8 by XML's rule), are refused,
    // and nothing is written.
    for (const std::string& refused_document :
         {std::string("<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\r\n<NolixDocument/>\r\n"), cp932_document(body, "")}) {
        const Result refused = run("encoding_refused", refused_document, true);
        EXPECT_NE(refused.status, 0);
        EXPECT_TRUE(refused.output.empty());
        EXPECT_EQ(refused.input, refused_document);
    }
}

TEST_F(MarkupDocuments, ExistingRubiesOfEveryForm) {
    struct Case {
        const char* name;
        std::string ruby;          // the document's own ruby element
        std::string kana;          // its paragraph in the kana document, blanks removed
        int kept = 0;              // kanji the kana document keeps (and reports)
    } cases[] = {
        {"plain", u8s(u8"<ruby><rb>漢字</rb><rt>かんじ</rt></ruby>"), u8s(u8"かんじをよむ。"), 0},
        {"two readings", u8s(u8"<ruby><rb>漢字</rb><rt>かんじ</rt><rt>kanji</rt></ruby>"), u8s(u8"かんじをよむ。"), 0},
        {"a ruby inside the base", u8s(u8"<ruby><rb><ruby><rb>漢</rb><rt>かん</rt></ruby>字</rb><rt>かんじ</rt></ruby>"),
         u8s(u8"かんじをよむ。"), 0},
        {"empty reading", u8s(u8"<ruby><rb>漢字</rb><rt></rt></ruby>"), u8s(u8"かんじをよむ。"), 0},
        {"parentheses", u8s(u8"<ruby><rb>漢字</rb><rp>（</rp><rt>かんじ</rt><rp>）</rp></ruby>"), u8s(u8"かんじをよむ。"), 0},
        {"a blank between base and reading", u8s(u8"<ruby><rb>漢字</rb> <rt>かんじ</rt></ruby>"), u8s(u8"かんじをよむ。"), 0},
        {"base without rb", u8s(u8"<ruby>漢字<rt>かんじ</rt></ruby>"), u8s(u8"かんじをよむ。"), 0},
        {"a reading per base", u8s(u8"<ruby><rb>漢</rb><rt>かん</rt><rb>字</rb><rt>じ</rt></ruby>"), u8s(u8"かんじをよむ。"), 0},
        {"markup in the base: kept",
         u8s(u8"<ruby><rb><b>漢字</b></rb><rt>かんじ</rt></ruby>"),
         u8s(u8"<ruby><rb><b>漢字</b></rb><rt>かんじ</rt></ruby>をよむ。"), 2},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A second ruby after it shows that no replacement runs into the next one.
        const std::string body = "<p>" + c.ruby + u8s(u8"を読む。</p>\r\n<p><ruby><rb>学校</rb><rt>がっこう</rt></ruby>へ</p>");
        const std::string document = cp932_document(body);
        const std::string name = "ruby" + std::to_string(i++);
        const Result ruby = run(name, document, false);
        expect_sound_ruby_document(ruby, document);
        EXPECT_NE(platform::cp932ToUtf8(ruby.output).find(c.ruby), std::string::npos) << "the ruby is kept as it is";

        const Result kana = run(name, document, true);
        const auto kept = expect_sound_kana_document(kana, document);
        EXPECT_EQ(kept.size(), static_cast<std::size_t>(c.kept));
        EXPECT_EQ(paragraphs(kana.output), (std::vector<std::string>{c.kana, u8s(u8"がっこーえ")}));
    }
}

TEST_F(MarkupDocuments, TextKeptAsItIsIsReported) {
    std::string long_run;
    for (int k = 0; k < 2951; ++k) long_run += u8s(u8"漢");  // 5902 bytes without a break
    struct Case {
        const char* name;
        std::string paragraph;   // UTF-8
        std::string kana;        // the kana paragraph without blanks; empty: not compared
        std::string ruby_holds;  // a text the ruby document holds
        std::size_t kept;
        KeptKanjiCause cause;
    } cases[] = {
        {"CDATA", u8s(u8"<p>前の<![CDATA[漢字 <b> を]]>後ろ</p>"), "", u8s(u8"<![CDATA[漢字 <b> を]]>"), 2,
         KeptKanjiCause::CDATA},
        {"character references", u8s(u8"<p>&#x6F22;&#23383;を読む。</p>"), u8s(u8"かんじをよむ。"), "", 0,
         KeptKanjiCause::NOT_READ},
        {"a bracketed kanji outside the fixed table", u8s(u8"<p>（犬）が走る。</p>"), u8s(u8"（いぬ）がはしる。"),
         u8s(u8"（<ruby><rb>犬</rb><rt>いぬ</rt></ruby>）"), 0, KeptKanjiCause::NOT_READ},
        {"a kanji without reading", u8s(u8"<p>髙</p>"), u8s(u8"髙"), "", 1, KeptKanjiCause::NOT_READ},
        {"layer", u8s(u8"<p><layer a=\"1\">漢字</layer></p>"), "", u8s(u8"<p><layer a=\"1\">漢字</layer></p>"), 2,
         KeptKanjiCause::LAYER},
        {"a run too long to be analysed", "<p>" + long_run + "</p>", long_run, "", 2951, KeptKanjiCause::LONG_RUN},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string document = cp932_document(c.paragraph);
        const std::string name = "kept" + std::to_string(i++);
        const Result ruby = run(name, document, false);
        ASSERT_EQ(ruby.status, 0);
        ASSERT_TRUE(parse(ruby.output).well_formed);
        EXPECT_EQ(parse(ruby.output).base_text, parse(document).base_text);
        if (!c.ruby_holds.empty()) {
            EXPECT_NE(platform::cp932ToUtf8(ruby.output).find(c.ruby_holds), std::string::npos);
        }

        const Result kana = run(name, document, true);
        const auto kept = expect_sound_kana_document(kana, document);
        ASSERT_EQ(kept.size(), c.kept);
        if (!c.kana.empty()) {
            EXPECT_EQ(paragraphs(kana.output), std::vector<std::string>{c.kana});
        }
        // Each place is a line of the run log, with the line of the kana document that holds it.
        for (const yomi::KeptKanji& k : kept) {
            EXPECT_EQ(k.cause, c.cause);
            EXPECT_EQ(k.line, 4);  // the declaration, the root, the body, then the paragraph
            EXPECT_NE(kana.log.find(yomi::kept_kanji_log_line(k)), std::string::npos);
        }
        std::size_t logged = 0;
        const std::string prefix = yomi::kept_kanji_log_line({}).substr(0, 20);
        for (std::size_t at = kana.log.find(prefix); at != std::string::npos; at = kana.log.find(prefix, at + 1)) ++logged;
        EXPECT_EQ(logged, kept.size());
    }
}

}  // namespace

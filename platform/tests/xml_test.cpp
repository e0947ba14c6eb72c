#include "platform/xml.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/encoding.h"
#include "platform/files.h"

using namespace platform;
namespace fs = std::filesystem;

TEST(Xml, ShiftJisFamilyDeclarationsDecodeAsCp932) {
    for (const char* enc : {"Shift_JIS", "shift-jis", "SJIS", "Windows-31J", "MS932", "x-sjis"}) {
        std::string doc = std::string("<?xml version=\"1.0\" encoding=\"") + enc + "\"?><p>" +
                          utf8ToCp932("①～\\") + "</p>";
        XmlDocPtr d = parseXmlMemory(doc);
        EXPECT_EQ(textContent(xmlDocGetRootElement(d.get())), "①～\\") << enc;
    }
}

TEST(Xml, KeepsEveryNodeKindWithDomTypesAndNames) {
    XmlDocPtr d = parseXmlMemory("<r> <a x=\"1\"/><!--c--><![CDATA[z<]]><?pi data?></r>");
    xmlNode* r = xmlDocGetRootElement(d.get());
    std::vector<std::pair<int, std::string>> seen;
    for (xmlNode* c = r->children; c; c = c->next) seen.emplace_back(domNodeType(c), domNodeName(c));
    std::vector<std::pair<int, std::string>> expected = {
        {3, "#text"}, {1, "a"}, {8, "#comment"}, {4, "#cdata-section"}, {7, "pi"}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(attribute(r->children->next, "x"), "1");
    EXPECT_EQ(attribute(r->children->next, "y"), "");
    EXPECT_EQ(textContent(r), " z<");
}

TEST(Xml, RefusesDtdsExternalEntitiesAndBrokenDocuments) {
    fs::path secret = fs::temp_directory_path() / ("ndm_xml_secret_" + std::to_string(::getpid()));
    writeFileAtomic(secret, "SECRET");
    std::string xxe = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e SYSTEM \"file://" + secret.string() +
                      "\">]><r>&e;</r>";
    EXPECT_THROW(parseXmlMemory(xxe), XmlError);
    EXPECT_THROW(parseXmlMemory("<!DOCTYPE r SYSTEM \"http://example.invalid/r.dtd\"><r/>"), XmlError);
    try {
        parseXmlMemory("<r><a></r>", "broken.ndm");
        FAIL();
    } catch (const XmlError& e) {
        EXPECT_NE(std::string(e.what()).find("broken.ndm:1"), std::string::npos) << e.what();
    }
    fs::remove(secret);
}

TEST(Xml, FileNamesWithPercentAndHashAreOrdinary) {
    fs::path dir = fs::temp_directory_path() / ("ndm_xml_%23#_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    writeFileAtomic(dir / "a%20b#c.xml", "<r>ok</r>");
    XmlDocPtr d = parseXmlFile(dir / "a%20b#c.xml");
    EXPECT_EQ(textContent(xmlDocGetRootElement(d.get())), "ok");
    EXPECT_THROW(parseXmlFile(dir / "missing.xml"), FileError);
    fs::remove_all(dir);
}

TEST(Xml, WritesIndentedUtf8AndTheDeclaredEncoding) {
    XmlDocPtr d = newXmlDocument("document");
    xmlNode* root = xmlDocGetRootElement(d.get());
    xmlNode* body = xmlNewChild(root, nullptr, BAD_CAST "body", nullptr);
    xmlNode* line = xmlNewChild(body, nullptr, BAD_CAST "line", nullptr);
    xmlNode* ch = xmlNewChild(line, nullptr, BAD_CAST "char", BAD_CAST "あ");
    setAttribute(ch, "nabcc", "A");
    EXPECT_EQ(serializeUtf8Indented(d.get()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<document>\n"
              "    <body>\n"
              "        <line>\n"
              "            <char nabcc=\"A\">あ</char>\n"
              "        </line>\n"
              "    </body>\n"
              "</document>\n");

    std::string src = "<?xml version=\"1.0\" encoding=\"shift_jis\"?>\n<r><p>" + utf8ToCp932("①漢") + "</p></r>";
    XmlDocPtr s = parseXmlMemory(src);
    EXPECT_EQ(declaredEncoding(s.get()), "shift_jis");
    EXPECT_EQ(serializeDeclared(s.get()), src + "\n");

    // A character that CP932 lacks, and one that its conversion writes as a look-alike (the minus
    // sign as the full-width hyphen-minus), are written as character references, so that both read
    // back as themselves; in attributes too.
    XmlDocPtr m = parseXmlMemory("<?xml version=\"1.0\" encoding=\"shift_jis\"?>\n<r a=\"1&#8722;2\"><p>x&#8722;y&#9731;z" +
                                 utf8ToCp932("①") + "</p></r>");
    const std::string out = serializeDeclared(m.get());
    EXPECT_NE(out.find("x&#8722;y&#9731;z" + utf8ToCp932("①") + "</p>"), std::string::npos) << out;
    XmlDocPtr back = parseXmlMemory(out);
    xmlNode* r = xmlDocGetRootElement(back.get());
    EXPECT_EQ(textContent(r), "x−y☃z①");
    EXPECT_EQ(attribute(r, "a"), "1−2");
}

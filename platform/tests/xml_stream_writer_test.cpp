// The streaming writer gives the same bytes as the tree serializer for the same document.
#include <gtest/gtest.h>

#include "platform/xml.h"
#include "platform/xml_stream_writer.h"

namespace {

const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

TEST(XmlStreamWriter, MatchesTheTreeSerializer) {
    const std::string tricky = "a<b>&c\"d'\r\n\tｅ\uE01B";
    platform::XmlDocPtr doc = platform::newXmlDocument("document");
    xmlNode* root = xmlDocGetRootElement(doc.get());
    xmlNode* head = xmlNewChild(root, nullptr, X("head"), nullptr);
    xmlNewProp(xmlNewChild(head, nullptr, X("use"), nullptr), X("orgpage"), X("yes"));
    xmlNode* body = xmlNewChild(root, nullptr, X("body"), nullptr);
    xmlNode* line = xmlNewChild(body, nullptr, X("line"), nullptr);
    xmlNewProp(line, X("orgpage"), X(tricky));
    xmlNode* c = xmlNewTextChild(line, nullptr, X("char"), X(tricky));
    xmlNewProp(c, X("nabcc"), X(tricky));
    xmlNewTextChild(line, nullptr, X("char"), X(""));
    xmlNewProp(xmlNewTextChild(line, nullptr, X("char"), X(tricky)), X("nabcc"), X(tricky));
    xmlNewChild(line, nullptr, X("br"), nullptr);
    xmlNewProp(xmlNewChild(body, nullptr, X("line"), nullptr), X("orgpage"), X(""));
    xmlNewChild(root, nullptr, X("empty"), nullptr);

    platform::XmlStreamWriter w;
    w.open("document");
    w.open("head");
    w.emptyElement("use", {{"orgpage", "yes"}});
    w.close();
    w.open("body");
    w.open("line", {{"orgpage", tricky}});
    w.textElement("char", {{"nabcc", tricky}}, tricky);
    w.textElement("char", {}, "");
    std::string formed;
    platform::XmlStreamWriter::formatTextElement(formed, "char", {{"nabcc", tricky}}, tricky);
    w.formattedElement(formed);
    w.emptyElement("br");
    w.close();
    w.open("line", {{"orgpage", ""}});
    w.close();
    w.close();
    w.open("empty");
    w.close();
    w.close();

    EXPECT_EQ(w.text(), platform::serializeUtf8Indented(doc.get()));
}

}  // namespace

// NDM to NDMX: the flat body is copied into the template's first section, then every heading of
// class "Header0" to "Header6", level by level, opens a section that takes the heading and what
// follows it up to the next heading of the same level.
#include <string>
#include <vector>

#include "document_transforms.h"
#include "ndm_documents.h"
#include "platform/encoding.h"

namespace ndmx {

namespace {

bool isNamed(const xmlNode* node, const char* name) { return platform::isElement(node, name); }

xmlNode* childNamed(xmlNode* parent, const char* name) {
    for (xmlNode* c = parent ? parent->children : nullptr; c != nullptr; c = c->next) {
        if (isNamed(c, name)) return c;
    }
    return nullptr;
}

// Paragraphs p whose parent is a contents whose parent is a section, anywhere below body, in
// document order.
void collectSectionParagraphs(xmlNode* node, std::vector<xmlNode*>& out) {
    for (xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (isNamed(c, "p") && isNamed(node, "contents") && isNamed(node->parent, "section")) {
            out.push_back(c);
        }
        collectSectionParagraphs(c, out);
    }
}

std::vector<xmlNode*> sectionParagraphs(xmlNode* body) {
    std::vector<xmlNode*> out;
    collectSectionParagraphs(body, out);
    return out;
}

bool hasStyle(const xmlNode* node, std::string_view style) {
    return node->type == XML_ELEMENT_NODE && platform::hasAttribute(node, "style") &&
           platform::attribute(node, "style") == style;
}

xmlNode* newElement(xmlDoc* doc, const char* name) {
    return xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>(name), nullptr);
}

// Opens the section of heading P: a new section with one contents, placed last in the body (level
// 0) or last in the section that holds P; P and its following siblings up to the next heading of
// the same class move into it.
void openSection(xmlDoc* doc, xmlNode* body, xmlNode* heading, int level, const std::string& style) {
    xmlNode* section = newElement(doc, "section");
    xmlNode* contents = newElement(doc, "contents");
    xmlAddChild(section, contents);
    xmlNode* holder = level == 0 ? body : heading->parent->parent;
    xmlAddChild(holder, section);

    xmlNode* node = heading;
    do {
        xmlNode* next = node->next;
        xmlUnlinkNode(node);
        // A moved text node may merge into the last child and be freed: it is not used again.
        xmlAddChild(contents, node);
        node = next;
    } while (node != nullptr && !hasStyle(node, style));
}

}  // namespace

platform::XmlDocPtr ConvertNdmToNdmx(xmlDoc* ndm) {
    xmlNode* inRoot = xmlDocGetRootElement(ndm);
    xmlNode* inBody = childNamed(inRoot, "body");
    if (inBody == nullptr) throw ConvertError("the document has no body");

    platform::XmlDocPtr out;
    try {
        out = platform::parseXmlMemory(platform::utf8ToCp932(NdmxTemplate), "NDMX template");
    } catch (const platform::XmlError& e) {
        throw ConvertError(e.what());
    }
    xmlNode* root = xmlDocGetRootElement(out.get());
    xmlNode* body = childNamed(root, "body");
    xmlNode* contents = childNamed(childNamed(body, "section"), "contents");
    if (contents == nullptr) throw ConvertError("the NDMX template has no section contents");

    for (xmlNode* c = inBody->children; c != nullptr; c = c->next) {
        xmlAddChild(contents, xmlDocCopyNode(c, out.get(), 1));
    }

    for (int level = 0; level <= 6; ++level) {
        const std::string style = "Header" + std::to_string(level);
        for (xmlNode* p : sectionParagraphs(body)) {
            if (hasStyle(p, style)) openSection(out.get(), body, p, level, style);
        }
    }

    for (xmlNode* p : sectionParagraphs(body)) {
        if (hasStyle(p, "begin.PageNumber")) {
            platform::setAttribute(p, "style", std::string(kPageNumberStyle));
        } else if (hasStyle(p, "end.PageNumber") || hasStyle(p, "Text")) {
            platform::removeAttribute(p, "style");
        }
    }

    xmlNode* sheets = nullptr;
    for (xmlNode* group = inRoot->children; group != nullptr; group = group->next) {
        if (!isNamed(group, "sheets")) continue;
        for (xmlNode* sheet = group->children; sheet != nullptr; sheet = sheet->next) {
            if (!isNamed(sheet, "sheet")) continue;
            if (sheets == nullptr) sheets = xmlAddChild(root, newElement(out.get(), "sheets"));
            xmlAddChild(sheets, xmlDocCopyNode(sheet, out.get(), 1));
        }
    }
    return out;
}

}  // namespace ndmx

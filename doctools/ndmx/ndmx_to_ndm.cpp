// NDMX to NDM: the section tree is flattened into the template's body in reading order, one
// paragraph a line; the first real paragraph of each section carries its depth, from which the
// heading classes are assigned anew by the heading table. Sheets and user dictionary follow.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "document_transforms.h"
#include "ndm_documents.h"

namespace ndmx {

namespace {

// The working attribute that FlattenSection puts on the first real paragraph of each section;
// ConvertNdmxToNdm reads it and removes it from every marked paragraph before it returns.
constexpr const char* kSectionLevel = "section_level";

// Returns the first element child with the name, or nullptr; a null parent also gives nullptr, so
// lookups can be chained past a missing element.
xmlNode* childNamed(xmlNode* parent, const char* name) {
    for (xmlNode* c = parent ? parent->children : nullptr; c != nullptr; c = c->next) {
        if (platform::isElement(c, name)) return c;
    }
    return nullptr;
}

// Only direct element children are collected, in document order; a null parent gives an empty
// list.
std::vector<xmlNode*> childrenNamed(xmlNode* parent, const char* name) {
    std::vector<xmlNode*> out;
    for (xmlNode* c = parent ? parent->children : nullptr; c != nullptr; c = c->next) {
        if (platform::isElement(c, name)) out.push_back(c);
    }
    return out;
}

// An element with no children, such as an empty sheets, is not copied.
void appendCopyIfFilled(xmlNode* root, xmlNode* source) {
    if (source != nullptr && source->children != nullptr) {
        xmlAddChild(root, xmlDocCopyNode(source, root->doc, 1));
    }
}

}  // namespace

std::string GetStyleAttribute(const xmlNode* element) { return platform::attribute(element, "style"); }

// strtol reads the leading decimal digits and gives 0 when there are none ("3x" gives 3, "x" gives
// 0); the clamp keeps values from a wider long within int.
int GetSectionLevel(const xmlNode* element) {
    if (!platform::hasAttribute(element, kSectionLevel)) return 0;
    const std::string text = platform::attribute(element, kSectionLevel);
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

platform::XmlDocPtr CreateNdmDocument() {
    try {
        return platform::parseXmlMemory(NdmTemplate, "NDM template");
    } catch (const platform::XmlError& e) {
        throw ConvertError(e.what());
    }
}

void FlattenSection(xmlNode* section, xmlNode* body, int depth) {
    bool marked = false;
    for (xmlNode* contents : childrenNamed(section, "contents")) {
        for (xmlNode* p : childrenNamed(contents, "p")) {
            // Paragraphs are copied into the output document, so the input tree stays unchanged.
            xmlNode* copy = xmlDocCopyNode(p, body->doc, 1);
            if (copy == nullptr) continue;
            const std::string style = GetStyleAttribute(copy);
            // The flag spans all the contents of the section: the first paragraph that is not of a
            // page-number class and has children is marked, and empty paragraphs and page numbers
            // pass the mark on to the next one.
            if (!marked && style != kPageNumberStyle && style != kPageNumberStyleLatin &&
                copy->children != nullptr) {
                platform::setAttribute(copy, kSectionLevel, std::to_string(depth));
                marked = true;
            }
            xmlAddChild(body, copy);
            // A line feed after every paragraph puts one paragraph on each line of the output
            // body.
            xmlAddChild(body, xmlNewDocText(body->doc, reinterpret_cast<const xmlChar*>("\n")));
        }
    }
    // Sub-sections come after the section's own paragraphs, one level deeper, which gives reading
    // order; top-level sections start at depth 0.
    for (xmlNode* sub : childrenNamed(section, "section")) FlattenSection(sub, body, depth + 1);
}

platform::XmlDocPtr ConvertNdmxToNdm(xmlDoc* ndmx, const std::vector<std::string>& headingTable) {
    // An empty table falls back to the built-in one, so table.front() and entries - 1 below are
    // always valid.
    const std::vector<std::string> table = headingTable.empty() ? builtInHeadingTable() : headingTable;
    xmlNode* inRoot = xmlDocGetRootElement(ndmx);
    xmlNode* inBody = childNamed(inRoot, "body");
    if (inBody == nullptr) throw ConvertError("the document has no body");
    xmlNode* sheets = childNamed(inRoot, "sheets");
    xmlNode* userdic = childNamed(inRoot, "userdic");

    platform::XmlDocPtr out = CreateNdmDocument();
    xmlNode* root = xmlDocGetRootElement(out.get());
    xmlNode* body = childNamed(root, "body");
    if (body == nullptr) throw ConvertError("the NDM template has no body");
    // Removes anything the template body holds, so the body ends up containing only flattened
    // paragraphs and line feeds.
    while (body->children != nullptr) {
        xmlNode* c = body->children;
        xmlUnlinkNode(c);
        xmlFreeNode(c);
    }

    // Only section children of the input body are flattened; any other content of the body is not
    // carried over.
    for (xmlNode* section : childrenNamed(inBody, "section")) FlattenSection(section, body, 0);

    // Both selections are taken before either changes a paragraph.
    std::vector<xmlNode*> headings;
    std::vector<xmlNode*> marked;
    // A paragraph whose class equals any table entry loses that class, so an old heading class
    // cannot survive on a paragraph that its depth no longer makes a heading.
    for (xmlNode* p : childrenNamed(body, "p")) {
        if (platform::hasAttribute(p, "style")) {
            const std::string style = GetStyleAttribute(p);
            for (const std::string& entry : table) {
                if (style == entry) {
                    headings.push_back(p);
                    break;
                }
            }
        }
        // FlattenSection marks paragraphs in reading order, so marked[0] is the first section's
        // first real paragraph.
        if (platform::hasAttribute(p, kSectionLevel)) marked.push_back(p);
    }
    for (xmlNode* p : headings) platform::removeAttribute(p, "style");

    const int entries = static_cast<int>(table.size());
    for (std::size_t i = 0; i < marked.size(); ++i) {
        xmlNode* p = marked[i];
        const int depth = GetSectionLevel(p);
        platform::removeAttribute(p, kSectionLevel);
        // The first marked paragraph takes entry 0 whatever its depth; later paragraphs at depth 0
        // lose their class; deeper ones take the entry for their depth, capped at the last. With
        // the built-in table, depth 2 gives "Header2" and depth 9 gives "Header6".
        if (i == 0) {
            platform::setAttribute(p, "style", table.front());
        } else if (depth <= 0) {
            platform::removeAttribute(p, "style");
        } else {
            platform::setAttribute(p, "style", table[static_cast<std::size_t>(std::min(depth, entries - 1))]);
        }
    }

    // Only the first sheets and userdic of the input are copied, after the body, and only when
    // they have children.
    appendCopyIfFilled(root, sheets);
    appendCopyIfFilled(root, userdic);
    return out;
}

}  // namespace ndmx

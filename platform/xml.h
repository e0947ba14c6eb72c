// The XML layer over libxml2: safe parsing (no network, no DTD, external entities refused),
// DOM node type numbers and names, and output in UTF-8 with four-space indentation or in the
// encoding the document declares.
#pragma once

#include <libxml/tree.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A document that cannot be parsed or serialised. what() holds the parser's own message.
class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct XmlDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocDeleter>;

// Registers the Shift_JIS aliases and the refusing entity loader; called by every function here,
// safe to call more than once.
void initXml();

// Parses bytes held in memory. White space, comments, processing instructions and CDATA are kept as
// nodes. `name` is used in error texts only. Throws XmlError.
XmlDocPtr parseXmlMemory(std::string_view bytes, const std::string& name = "document");

// Reads the file's bytes and parses them. Throws FileError (unreadable) or XmlError (not well formed).
XmlDocPtr parseXmlFile(const std::filesystem::path& path);

// A new empty document (version "1.0") with a root element of the given name.
XmlDocPtr newXmlDocument(const std::string& rootName);

// Serialises as UTF-8 with an XML declaration and four-space indentation.
std::string serializeUtf8Indented(xmlDoc* doc);
// Serialises in the encoding the document declares (UTF-8 when none), without added indentation.
std::string serializeDeclared(xmlDoc* doc);

// The same, written through writeFileAtomic.
void saveUtf8Indented(xmlDoc* doc, const std::filesystem::path& path);
void saveDeclared(xmlDoc* doc, const std::filesystem::path& path);

// DOM node type numbers (equal to libxml2's xmlElementType values): 1 element, 2 attribute, 3 text,
// 4 CDATA section, 5 entity reference, 7 processing instruction, 8 comment, 9 document, ...
int domNodeType(const xmlNode* node);
// DOM node name: the element's name, "#text", "#comment", "#cdata-section", "#document", or the
// target of a processing instruction.
std::string domNodeName(const xmlNode* node);

// Attribute value, or "" when absent.
std::string attribute(const xmlNode* node, const char* name);
bool hasAttribute(const xmlNode* node, const char* name);
void setAttribute(xmlNode* node, const char* name, const std::string& value);
void removeAttribute(xmlNode* node, const char* name);

// Concatenated text of the node and its descendants (DOM textContent), UTF-8.
std::string textContent(const xmlNode* node);

// Element children in document order.
std::vector<xmlNode*> childElements(const xmlNode* node);
// Descendant elements with the given name, in document order (the node itself excluded).
std::vector<xmlNode*> descendantsByName(const xmlNode* node, const char* name);
// First descendant element with the given name, or nullptr.
xmlNode* firstDescendantByName(const xmlNode* node, const char* name);

// True when the node is an element with the given name.
bool isElement(const xmlNode* node, const char* name);

// The encoding named by the document's declaration, or "" when none.
std::string declaredEncoding(const xmlDoc* doc);

}  // namespace platform

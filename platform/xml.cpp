// XML over libxml2. Parsing never touches the network, refuses document type declarations and
// external entities, and keeps every node (white space, comments, CDATA, processing instructions).
#include "platform/xml.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <libxml/encoding.h>

#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/encoding.h"
#include "platform/files.h"

namespace platform {
namespace {

xmlParserInputPtr refuseExternalEntity(const char* url, const char*, xmlParserCtxtPtr ctxt) {
    if (ctxt != nullptr) {
        ctxt->errNo = XML_IO_NETWORK_ATTEMPT;
    }
    (void)url;
    return nullptr;
}

struct BufferDeleter {
    void operator()(xmlBuffer* b) const { xmlBufferFree(b); }
};

std::string serialize(xmlDoc* doc, const char* encoding, int options) {
    initXml();
    std::unique_ptr<xmlBuffer, BufferDeleter> buf(xmlBufferCreate());
    if (!buf) throw XmlError("out of memory while writing the document");
    const char* savedIndent = xmlTreeIndentString;
    int savedIndentOutput = xmlIndentTreeOutput;
    xmlTreeIndentString = "    ";
    xmlIndentTreeOutput = 1;
    xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(buf.get(), encoding, options);
    long rc = -1;
    if (ctxt != nullptr) {
        rc = xmlSaveDoc(ctxt, doc);
        if (xmlSaveClose(ctxt) < 0) rc = -1;
    }
    xmlTreeIndentString = savedIndent;
    xmlIndentTreeOutput = savedIndentOutput;
    if (ctxt == nullptr || rc < 0) {
        throw XmlError(std::string("cannot write the document in the encoding ") +
                       (encoding ? encoding : "UTF-8"));
    }
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buf.get())),
                       static_cast<std::size_t>(xmlBufferLength(buf.get())));
}

void appendText(const xmlNode* node, std::string& out) {
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        switch (c->type) {
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
                if (c->content) out += reinterpret_cast<const char*>(c->content);
                break;
            case XML_ELEMENT_NODE:
            case XML_ENTITY_REF_NODE:
                appendText(c, out);
                break;
            default:
                break;
        }
    }
}

void collectByName(const xmlNode* node, const char* name, std::vector<xmlNode*>& out, bool firstOnly) {
    for (xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (xmlStrcmp(c->name, BAD_CAST name) == 0) {
            out.push_back(c);
            if (firstOnly) return;
        }
        collectByName(c, name, out, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

}  // namespace

void initXml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        for (const char* alias : {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "X-SJIS", "MS_KANJI", "WINDOWS-31J", "MS932"}) {
            xmlAddEncodingAlias("CP932", alias);
        }
        xmlSetExternalEntityLoader(refuseExternalEntity);
    });
}

XmlDocPtr parseXmlMemory(std::string_view bytes, const std::string& name) {
    initXml();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (ctxt == nullptr) throw XmlError("out of memory while reading " + name);
    const int options = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR;
    xmlDoc* raw = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options);
    XmlDocPtr doc(raw);
    std::string message;
    if (!doc || !ctxt->wellFormed) {
        const xmlError* err = xmlCtxtGetLastError(ctxt);
        message = name;
        if (err != nullptr) {
            message += ":" + std::to_string(err->line) + ": ";
            std::string text = err->message ? err->message : "not well-formed";
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            message += text;
        } else {
            message += ": not a well-formed XML document";
        }
    }
    xmlFreeParserCtxt(ctxt);
    if (!message.empty()) throw XmlError(message);
    if (doc->intSubset != nullptr || doc->extSubset != nullptr) {
        throw XmlError(name + ": document type declarations are not accepted");
    }
    return doc;
}

XmlDocPtr parseXmlFile(const std::filesystem::path& path) {
    return parseXmlMemory(readFile(path), path.string());
}

XmlDocPtr newXmlDocument(const std::string& rootName) {
    initXml();
    XmlDocPtr doc(xmlNewDoc(BAD_CAST "1.0"));
    xmlNode* root = xmlNewDocNode(doc.get(), nullptr, BAD_CAST rootName.c_str(), nullptr);
    xmlDocSetRootElement(doc.get(), root);
    return doc;
}

std::string serializeUtf8Indented(xmlDoc* doc) { return serialize(doc, "UTF-8", XML_SAVE_FORMAT); }

namespace {

// True when the character comes back as itself from CP932. The platform's converter writes some
// characters as a look-alike (U+2212 as 0x817C, which reads back as U+FF0D); those, like the
// characters CP932 lacks, must be written as character references.
bool survivesCp932(char32_t c) {
    static std::unordered_map<char32_t, bool> known;
    static std::mutex guard;
    std::lock_guard lock(guard);
    const auto it = known.find(c);
    if (it != known.end()) return it->second;
    const std::string utf8 = codePointToUtf8(c);
    const std::string cp932 = utf8ToCp932(utf8);
    const bool same = cp932 != "?" && cp932ToUtf8(cp932) == utf8;
    known.emplace(c, same);
    return same;
}

// Splits every text node holding such characters into text and character-reference nodes.
void referenceLookAlikes(xmlDoc* doc, xmlNode* node) {
    for (xmlNode* c = node; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
            for (xmlAttr* a = c->properties; a != nullptr; a = a->next) referenceLookAlikes(doc, a->children);
            referenceLookAlikes(doc, c->children);
            continue;
        }
        if (c->type != XML_TEXT_NODE || c->content == nullptr) continue;
        const std::string text = reinterpret_cast<const char*>(c->content);
        std::size_t pos = 0;
        std::size_t plain = 0;  // start of the text not yet placed
        xmlNode* last = c;
        bool split = false;
        while (pos < text.size()) {
            const std::size_t start = pos;
            const char32_t code = nextCodePoint(text, pos);
            if (code < 0x80 || survivesCp932(code)) continue;
            if (!split) {
                xmlNodeSetContentLen(c, BAD_CAST text.data(), static_cast<int>(start));
                split = true;
            } else if (start > plain) {
                last = xmlAddNextSibling(last, xmlNewDocTextLen(doc, BAD_CAST text.data() + plain, static_cast<int>(start - plain)));
            }
            const std::string ref = "&#" + std::to_string(static_cast<unsigned long>(code)) + ";";
            last = xmlAddNextSibling(last, xmlNewCharRef(doc, BAD_CAST ref.c_str()));
            plain = pos;
        }
        if (split && plain < text.size())
            last = xmlAddNextSibling(last, xmlNewDocTextLen(doc, BAD_CAST text.data() + plain, static_cast<int>(text.size() - plain)));
        c = last;
    }
}

}  // namespace

std::string serializeDeclared(xmlDoc* doc) {
    std::string enc = declaredEncoding(doc);
    if (isShiftJisName(enc)) referenceLookAlikes(doc, xmlDocGetRootElement(doc));
    return serialize(doc, enc.empty() ? "UTF-8" : enc.c_str(), 0);
}

void saveUtf8Indented(xmlDoc* doc, const std::filesystem::path& path) {
    writeFileAtomic(path, serializeUtf8Indented(doc));
}

void saveDeclared(xmlDoc* doc, const std::filesystem::path& path) { writeFileAtomic(path, serializeDeclared(doc)); }

int domNodeType(const xmlNode* node) { return static_cast<int>(node->type); }

std::string domNodeName(const xmlNode* node) {
    switch (node->type) {
        case XML_TEXT_NODE:
            return "#text";
        case XML_CDATA_SECTION_NODE:
            return "#cdata-section";
        case XML_COMMENT_NODE:
            return "#comment";
        case XML_DOCUMENT_NODE:
        case XML_HTML_DOCUMENT_NODE:
            return "#document";
        case XML_DOCUMENT_FRAG_NODE:
            return "#document-fragment";
        default:
            return node->name ? reinterpret_cast<const char*>(node->name) : "";
    }
}

std::string attribute(const xmlNode* node, const char* name) {
    xmlChar* v = xmlGetNoNsProp(node, BAD_CAST name);
    if (v == nullptr) return {};
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

bool hasAttribute(const xmlNode* node, const char* name) { return xmlHasNsProp(node, BAD_CAST name, nullptr) != nullptr; }

void setAttribute(xmlNode* node, const char* name, const std::string& value) {
    xmlSetProp(node, BAD_CAST name, BAD_CAST value.c_str());
}

void removeAttribute(xmlNode* node, const char* name) {
    if (xmlAttr* a = xmlHasNsProp(node, BAD_CAST name, nullptr)) xmlRemoveProp(a);
}

std::string textContent(const xmlNode* node) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE || node->type == XML_COMMENT_NODE ||
        node->type == XML_PI_NODE) {
        return node->content ? reinterpret_cast<const char*>(node->content) : "";
    }
    std::string out;
    appendText(node, out);
    return out;
}

std::vector<xmlNode*> childElements(const xmlNode* node) {
    std::vector<xmlNode*> out;
    for (xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) out.push_back(c);
    }
    return out;
}

std::vector<xmlNode*> descendantsByName(const xmlNode* node, const char* name) {
    std::vector<xmlNode*> out;
    collectByName(node, name, out, false);
    return out;
}

xmlNode* firstDescendantByName(const xmlNode* node, const char* name) {
    std::vector<xmlNode*> out;
    collectByName(node, name, out, true);
    return out.empty() ? nullptr : out.front();
}

bool isElement(const xmlNode* node, const char* name) {
    return node != nullptr && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

std::string declaredEncoding(const xmlDoc* doc) {
    return doc->encoding ? reinterpret_cast<const char*>(doc->encoding) : "";
}

}  // namespace platform

// Document preparation: finds MeCab and loads the reading dictionaries, lays a markup document out one
// structural element per line for the line-based passes (the input stays as it is: the prepared
// form goes to a work file), and writes the phrases file that MeCab analyses in one run.
#include "annotator/app/document_preparation.h"

#include <libxml/xpath.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "annotator/app/markup_line.h"
#include "annotator/app/mecab_driver.h"
#include "annotator/app/paragraph_walk.h"
#include "annotator/app/ruby_pass.h"
#include "annotator/reading/dictionaries.h"
#include "platform/ascii_case.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/xml.h"

namespace yomi {
using platform::u8c;
namespace fs = std::filesystem;
namespace {

struct XPathContextDeleter {
    void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); }
};
struct XPathObjectDeleter {
    void operator()(xmlXPathObject* o) const { xmlXPathFreeObject(o); }
};

// The nodes that the expression selects, in document order.
std::vector<xmlNode*> select_nodes(xmlDoc* doc, const char* expression) {
    std::vector<xmlNode*> nodes;
    std::unique_ptr<xmlXPathContext, XPathContextDeleter> context(xmlXPathNewContext(doc));
    if (!context) return nodes;
    std::unique_ptr<xmlXPathObject, XPathObjectDeleter> result(
        xmlXPathEvalExpression(BAD_CAST expression, context.get()));
    if (!result || result->nodesetval == nullptr) return nodes;
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) nodes.push_back(result->nodesetval->nodeTab[i]);
    return nodes;
}

// The line end put between elements. Text nodes keep LF: a CR would be written as "&#13;".
xmlNode* new_line_node(xmlDoc* doc) { return xmlNewDocText(doc, BAD_CAST "\n"); }

// Puts the element on a line of its own; true when a line end was added.
bool separate(xmlDoc* doc, xmlNode* node) {
    // The root element needs no lines around it: text cannot stand beside it.
    if (node->parent == nullptr || node->parent->type != XML_ELEMENT_NODE) return false;
    bool changed = false;
    if (node->prev == nullptr || node->prev->type != XML_TEXT_NODE) {
        xmlAddPrevSibling(node, new_line_node(doc));
        changed = true;
    }
    if (node->next == nullptr) {
        xmlAddChild(node->parent, new_line_node(doc));
        changed = true;
    } else if (node->next->type != XML_TEXT_NODE) {
        xmlAddPrevSibling(node->next, new_line_node(doc));
        changed = true;
    }
    return changed;
}

// Number of UTF-16 units of a code point.
std::size_t utf16_units(char32_t c) { return c > 0xFFFF ? 2 : 1; }

// Cuts the text of an image that has no line feed into lines of 80 UTF-16 units, the first line
// starting on a line of its own; true when it did.
bool wrap_image_text(xmlNode* text_node) {
    const std::string text = text_node->content ? reinterpret_cast<const char*>(text_node->content) : "";
    if (text.find('\n') != std::string::npos) return false;
    const std::u32string chars = platform::utf8ToU32(text);
    std::size_t units = 0;
    for (char32_t c : chars) units += utf16_units(c);
    if (units + 2 * (units / 80 + 512) > 20000) return false;

    std::string wrapped = "\n";
    std::size_t in_line = 0;
    for (char32_t c : chars) {
        // A surrogate pair is never cut: it moves to the next line whole.
        if (in_line + utf16_units(c) > 80) {
            wrapped += '\n';
            in_line = 0;
        }
        wrapped += platform::codePointToUtf8(c);
        in_line += utf16_units(c);
    }
    if (in_line > 0) wrapped += '\n';
    xmlNodeSetContent(text_node, BAD_CAST wrapped.c_str());
    return true;
}

// Line number (from 1) of the byte at offset; LF, CR LF and a lone CR each end a line.
std::size_t line_number(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
    }
    return line;
}

// An element without children would be written "<p/>"; an empty text child keeps "<p></p>".
void keep_empty_elements_open(xmlDoc* doc, xmlNode* node) {
    for (xmlNode* c = node; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (c->children == nullptr) {
            xmlAddChild(c, xmlNewDocText(doc, BAD_CAST ""));
        } else {
            keep_empty_elements_open(doc, c->children);
        }
    }
}

}  // namespace

bool init_resources(AnnotationRun& run) {
    if (run.program_dir.empty()) run.program_dir = platform::programDir();
    const fs::path& dir = run.program_dir;
    find_mecab(run);
    return load_dictionaries(dir / "dictionary.txt", dir / "gobi.txt", dir / "onyomi.txt", dir / "kunyomi.txt",
                             dir / "bunmyakuizon.txt", dir / "unit_table.txt", dir / "errorFile.txt");
}

platform::XmlDocPtr check_document(const std::string& path) {
    const auto refuse = [&path](const std::string& reason) {
        platform::showMessage("Error", std::string(u8c(u8"入力ファイルは文書として読めません： ")) + path + "\n" + reason);
        return platform::XmlDocPtr();
    };
    std::string bytes;
    try {
        bytes = platform::readFile(path);
    } catch (const platform::FileError& e) {
        return refuse(e.what());
    }
    const std::string_view text = platform::stripUtf8Bom(bytes);
    const auto line_of = [&text](std::size_t offset) { return std::to_string(line_number(text, offset)); };

    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return refuse(u8c(u8"ファイルが空です。"));
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        return refuse(line_of(nul) + u8c(u8" 行目に NUL バイトがあります（バイナリファイルか UTF-16 のファイルです）。"));
    }
    const std::string encoding = read_encoding_declaration(text).name;
    const bool shift_jis = platform::isShiftJisName(encoding);
    const bool utf8 = encoding.empty() || platform::equalsIgnoreAsciiCase(encoding, "UTF-8") ||
                      platform::equalsIgnoreAsciiCase(encoding, "UTF8");
    if (shift_jis || utf8) {
        const std::size_t bad = shift_jis ? platform::firstInvalidCp932(text) : platform::firstInvalidUtf8(text);
        if (bad != std::string_view::npos) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[bad]));
            std::string reason = line_of(bad) + u8c(u8" 行目に ") + (shift_jis ? "Shift_JIS" : "UTF-8") +
                                 u8c(u8" の文字として読めないバイト ") + byte + u8c(u8" があります。");
            if (encoding.empty()) reason += u8c(u8"（文字コードの宣言がないため UTF-8 として読みました）");
            return refuse(reason);
        }
    }
    platform::XmlDocPtr doc;
    try {
        doc = platform::parseXmlMemory(text, path);
    } catch (const platform::XmlError& e) {
        return refuse(std::string(u8c(u8"XML として正しくありません： ")) + e.what());
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!platform::isElement(root, "NolixDocument")) {
        return refuse(std::string(u8c(u8"ルート要素が NolixDocument ではありません： <")) +
                      (root ? reinterpret_cast<const char*>(root->name) : "") + ">");
    }
    return doc;
}

bool read_paragraphs_xml(const std::string& path, const std::string& prepared_path) {
    platform::XmlDocPtr doc;
    try {
        doc = platform::parseXmlMemory(platform::stripUtf8Bom(platform::readFile(path)), path);
    } catch (const std::exception&) {
        // A document that cannot be read or parsed is handed to the passes as it is.
        return false;
    }
    return read_paragraphs_xml(doc.get(), prepared_path);
}

bool read_paragraphs_xml(xmlDoc* doc, const std::string& prepared_path) {
    bool changed = false;
    for (xmlNode* node : select_nodes(doc, "//head|//head//*|//body|//section|//contents|//p")) {
        if (node->type == XML_ELEMENT_NODE && separate(doc, node)) changed = true;
    }
    for (xmlNode* image : select_nodes(doc, "//img[text()]")) {
        for (xmlNode* c = image->children; c != nullptr; c = c->next) {
            if (c->type != XML_TEXT_NODE) continue;
            if (wrap_image_text(c)) changed = true;
            break;
        }
    }
    if (!changed) return false;
    keep_empty_elements_open(doc, xmlDocGetRootElement(doc));
    try {
        // A link planted at the work file's name is refused, never written through.
        platform::writeFileAtomic(prepared_path, platform::serializeDeclared(doc), platform::AtLink::Refuse);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool write_phrases_file(const std::string& input_path, const std::string& phrases_path, AnnotationRun& run) {
    std::error_code ec;
    if (!fs::is_regular_file(input_path, ec)) {
        platform::showMessage("Error", u8c(u8"ファイルが見つかりません"));
        return false;
    }
    std::string document;
    try {
        document = platform::readFile(input_path);
    } catch (const platform::FileError& e) {
        platform::showMessage("Error", e.what());
        return false;
    }
    std::fputs(u8c(u8"前処理中..."), stdout);
    std::fflush(stdout);

    std::string phrases;
    PhrasesWalk walk([&run, &phrases](std::string& segment) {
        process_markup_line(segment, run.word_flag, run.mode, false, run, &phrases);
    });
    bool utf8_document = false;
    std::string stop_message;
    paragraph_walk(document, walk, utf8_document, stop_message);
    try {
        platform::writeFileAtomic(phrases_path, phrases);
    } catch (const platform::FileError& e) {
        platform::showMessage("Error", e.what());
        return false;
    }
    std::fputs(u8c(u8"\n前処理終了\n"), stdout);
    std::fflush(stdout);
    return true;
}

std::string prepared_document_path(const std::string& path) {
    const fs::path p(path);
    // Hidden, and unique to the process and the document.
    return (p.parent_path() / ("." + p.filename().string() + ".yomikit-" + std::to_string(::getpid()) + ".tmp"))
        .string();
}

}  // namespace yomi

// Document preparation: finds MeCab and loads the reading dictionaries, lays a markup document out one
// structural element per line for the line-based passes (the input stays as it is: the prepared
// form goes to a work file), and writes the phrases file that MeCab analyses in one run.
#include "annotator/app/document_preparation.h"

#include <libxml/xpath.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "annotator/app/markup_line.h"
#include "annotator/app/mecab_driver.h"
#include "annotator/app/ruby_pass.h"
#include "annotator/reading/dictionaries.h"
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

bool read_paragraphs_xml(const std::string& path, const std::string& prepared_path) {
    platform::XmlDocPtr doc;
    try {
        doc = platform::parseXmlMemory(platform::stripUtf8Bom(platform::readFile(path)), path);
    } catch (const std::exception&) {
        // A document that cannot be read or parsed is handed to the passes as it is.
        return false;
    }
    bool changed = false;
    for (xmlNode* node : select_nodes(doc.get(), "//head|//head//*|//body|//section|//contents|//p")) {
        if (node->type == XML_ELEMENT_NODE && separate(doc.get(), node)) changed = true;
    }
    for (xmlNode* image : select_nodes(doc.get(), "//img[text()]")) {
        for (xmlNode* c = image->children; c != nullptr; c = c->next) {
            if (c->type != XML_TEXT_NODE) continue;
            if (wrap_image_text(c)) changed = true;
            break;
        }
    }
    if (!changed) return false;
    keep_empty_elements_open(doc.get(), xmlDocGetRootElement(doc.get()));
    try {
        platform::saveDeclared(doc.get(), prepared_path);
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
    } catch (const platform::FileError&) {
        return false;
    }
    std::fputs(u8c(u8"前処理中..."), stdout);
    std::fflush(stdout);

    std::string phrases;
    WalkOutput out;
    paragraph_walk(
        document, WalkKind::PHRASES_PASS,
        [&run, &phrases](std::string& segment) {
            process_markup_line(segment, run.word_flag, run.mode, false, run, &phrases);
        },
        run, out);
    try {
        platform::writeFileAtomic(phrases_path, phrases);
    } catch (const platform::FileError&) {
        return false;
    }
    std::fputs(u8c(u8"\n前処理終了\n"), stdout);
    std::fflush(stdout);
    return true;
}

WorkFolder::WorkFolder() {
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    std::string pattern = (temp / "yomikit-XXXXXX").string();
    if (ec || ::mkdtemp(pattern.data()) == nullptr) {
        throw platform::FileError("cannot create a work folder in \"" + temp.string() + "\"");
    }
    path_ = pattern;
}

WorkFolder::~WorkFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string prepared_document_path(const std::string& path) {
    const fs::path p(path);
    // Hidden, and unique to the process and the document.
    return (p.parent_path() / ("." + p.filename().string() + ".yomikit-" + std::to_string(::getpid()) + ".tmp"))
        .string();
}

}  // namespace yomi

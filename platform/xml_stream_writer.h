// Writes an XML document element by element into a string, in UTF-8 with an XML declaration and
// four-space indentation: byte for byte what serializeUtf8Indented (xml.h) gives for the same tree,
// without building the tree. Elements hold either elements (indented, one per line) or text (kept
// inline); an element without content is written "<name/>".
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class XmlStreamWriter {
public:
    using Attributes = std::initializer_list<std::pair<std::string_view, std::string_view>>;

    // Starts the text with the XML declaration.
    XmlStreamWriter();

    // Opens an element whose content will be elements (or nothing).
    void open(std::string_view name, Attributes attributes = {});
    // An element holding only the text (escaped); empty text gives "<name ...></name>".
    void textElement(std::string_view name, Attributes attributes, std::string_view text);
    // An element without content.
    void emptyElement(std::string_view name, Attributes attributes = {});
    // A child element given as the markup that formatTextElement formed, at the current indentation:
    // the same bytes as textElement, for a document that writes the same element many times.
    void formattedElement(std::string_view markup);
    // Appends the markup of textElement's element, without indentation, to out.
    static void formatTextElement(std::string& out, std::string_view name, Attributes attributes, std::string_view text);
    // Closes the innermost open element.
    void close();

    // Room for a document of about this many bytes, so that a large one is not copied as it grows.
    void reserve(std::size_t bytes) { out_.reserve(bytes); }

    // The text written since the start or the last clear(); the document is complete once every
    // element is closed. clear() drops the text (after it was handed on) and keeps the open elements,
    // so that a large document can be written out in pieces.
    const std::string& text() const { return out_; }
    void clear() { out_.clear(); }
    std::string take() { return std::move(out_); }

private:
    void beginChild();
    static void startTag(std::string& out, std::string_view name, Attributes attributes);
    void indent(std::size_t depth);

    std::string out_;
    struct Open {
        std::string name;
        bool hasChildren;
    };
    std::vector<Open> stack_;
};

// XML escaping as the serializer writes it.
void appendEscapedText(std::string& out, std::string_view text);
void appendEscapedAttribute(std::string& out, std::string_view value);

}  // namespace platform

// Streaming XML output with the serializer's indentation and escaping rules.
#include "platform/xml_stream_writer.h"

namespace platform {

namespace {

// Appends the text, replacing each character that the table maps to an entity; runs without such a
// character are copied whole.
template <class Entity>
void appendEscaped(std::string& out, std::string_view text, Entity entity) {
    // run is where the pending unescaped stretch begins; for "a<b" the loop appends "a" and "&lt;"
    // at i = 1 and sets run to 2, then the tail appends "b", giving "a&lt;b".
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* e = entity(text[i]);
        if (e == nullptr) continue;
        out.append(text.data() + run, i - run);
        out += e;
        run = i + 1;
    }
    // The stretch after the last escaped character is copied here, so text without any mapped
    // character is appended in one call.
    out.append(text.data() + run, text.size() - run);
}

}  // namespace

void appendEscapedText(std::string& out, std::string_view text) {
    appendEscaped(out, text, [](char c) -> const char* {
        switch (c) {
            case '<': return "&lt;";
            case '>': return "&gt;";
            case '&': return "&amp;";
            case '\r': return "&#13;";
            default: return nullptr;
        }
    });
}

void appendEscapedAttribute(std::string& out, std::string_view value) {
    appendEscaped(out, value, [](char c) -> const char* {
        switch (c) {
            case '<': return "&lt;";
            case '>': return "&gt;";
            case '&': return "&amp;";
            case '"': return "&quot;";
            case '\r': return "&#13;";
            case '\n': return "&#10;";
            case '\t': return "&#9;";
            default: return nullptr;
        }
    });
}

XmlStreamWriter::XmlStreamWriter() { out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"; }

void XmlStreamWriter::indent(std::size_t depth) { out_.append(depth * 4, ' '); }

// Before a child element: the parent's start tag is finished and the child starts its own line.
void XmlStreamWriter::beginChild() {
    // With nothing open there is no start tag to finish and the depth is 0, so the root element
    // starts at column 0 straight after the declaration's newline.
    if (stack_.empty()) return;
    Open& parent = stack_.back();
    // A parent's start tag stays unterminated ("<name attrs") until its first child arrives, which
    // lets close() still end a childless element as "<name/>".
    if (!parent.hasChildren) {
        out_ += ">\n";
        parent.hasChildren = true;
    }
    // The stack size is the child's depth: a child of the root (size 1) is indented four spaces.
    indent(stack_.size());
}

void XmlStreamWriter::startTag(std::string& out, std::string_view name, Attributes attributes) {
    out += '<';
    out += name;
    // Attributes come out in the order given; only values are escaped, and keys are written as
    // they are.
    for (const auto& [key, value] : attributes) {
        out += ' ';
        out += key;
        out += "=\"";
        appendEscapedAttribute(out, value);
        out += '"';
    }
}

void XmlStreamWriter::open(std::string_view name, Attributes attributes) {
    beginChild();
    startTag(out_, name, attributes);
    // The start tag is left without ">" and marked childless, so beginChild or close decides how
    // it ends.
    stack_.push_back({std::string(name), false});
}

void XmlStreamWriter::formatTextElement(std::string& out, std::string_view name, Attributes attributes,
                                        std::string_view text) {
    startTag(out, name, attributes);
    out += '>';
    appendEscapedText(out, text);
    out += "</";
    out += name;
    // The closing newline puts the next sibling or end tag on its own line, as the other writers
    // do.
    out += ">\n";
}

void XmlStreamWriter::textElement(std::string_view name, Attributes attributes, std::string_view text) {
    beginChild();
    formatTextElement(out_, name, attributes, text);
}

void XmlStreamWriter::formattedElement(std::string_view markup) {
    beginChild();
    // The markup is written as given and must carry its own trailing newline, as
    // formatTextElement's does.
    out_ += markup;
}

void XmlStreamWriter::emptyElement(std::string_view name, Attributes attributes) {
    beginChild();
    startTag(out_, name, attributes);
    out_ += "/>\n";
}

void XmlStreamWriter::close() {
    if (stack_.empty()) return;
    // The entry is moved out before pop_back so its name outlives the pop, and after the pop the
    // stack size equals this element's own depth.
    const Open top = std::move(stack_.back());
    stack_.pop_back();
    // A start tag never finished by a child is closed in place: open("a") then close() gives
    // "<a/>\n".
    if (!top.hasChildren) {
        out_ += "/>\n";
        return;
    }
    indent(stack_.size());
    out_ += "</";
    out_ += top.name;
    out_ += ">\n";
}

}  // namespace platform

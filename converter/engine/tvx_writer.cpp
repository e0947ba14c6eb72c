// Output: the braille lines as the TVX document (XML, UTF-8, four-space indentation) and, on request,
// as the BSE file (Windows-31J, CR LF): a fixed header, then pages of 22 lines, each opened by a page
// header line with the print and braille page numbers.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "engine_exceptions.h"
#include "ndm_to_braille_converter.h"
#include "platform/encoding.h"
#include "platform/atomic_file_writer.h"
#include "platform/files.h"
#include "platform/xml_stream_writer.h"

namespace {

constexpr const char* CRLF = "\r\n";
constexpr int BSE_PAGE_LINES = 22;

// NABCC digit letters: 1-9 are A-I, 0 is J.
std::string digitLetters(std::string_view digits) {
    std::string out;
    out.reserve(digits.size());
    for (char d : digits) out += d == '0' ? 'J' : static_cast<char>('A' + (d - '1'));
    return out;
}

// A print page number counts when it is ASCII digits only and fits the signed 32-bit range.
bool isPageNumber(const std::string& s) {
    if (s.empty()) return false;
    std::int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) return false;
    }
    return true;
}

void writeBrailleLine(std::string& out, const TvxLine& line, int lineCharNum) {
    const auto& children = line.children;
    int count = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const TvxNode& n = children[i];
        if (!n.isChar()) continue;
        if (n.nabcc() != " " || count < lineCharNum) {
            out += n.nabcc();
            count += static_cast<int>(n.nabcc().size());
            continue;
        }
        // Blank cells past the width are dropped when nothing but blanks follows them, so that the
        // line never overruns the page.
        bool laterCell = false;
        for (std::size_t j = i + 1; j < children.size() && !laterCell; ++j)
            laterCell = children[j].isChar() && children[j].nabcc() != " ";
        if (!laterCell) break;
        out += n.nabcc();
        count += static_cast<int>(n.nabcc().size());
    }
}

void writePageHeader(std::string& out, const std::string& orgpage, int page, int lineCharNum) {
    std::int64_t column = 8;
    out.append(8, ' ');
    if (isPageNumber(orgpage)) {
        out += '#';
        out += digitLetters(orgpage);
        column += 1 + static_cast<std::int64_t>(orgpage.size());
    }
    for (; column < std::int64_t{lineCharNum} - 5; ++column) out += ' ';
    out += '#';
    out += digitLetters(std::to_string(page));
}

// The "char" element of a cell, formed once per distinct cell of the document and kept with it.
const std::string& charElement(const TvxStrings::Entry& e) {
    if (e.element.empty())
        platform::XmlStreamWriter::formatTextElement(
            e.element, NDMtoBrailleConverter::CHAR,
            {{NDMtoBrailleConverter::MODE, BrailleChar::modeName(e.mode)}, {NDMtoBrailleConverter::NABCC, e.nabcc}},
            e.text);
    return e.element;
}

}  // namespace

std::string NDMtoBrailleConverter::bseFileName() const {
    const std::filesystem::path path(outputFileName);
    const std::string name = path.filename().string();
    std::string replaced;
    bool found = false;
    for (std::size_t i = 0; i < name.size();) {
        if (name.compare(i, braille_Extension.size(), braille_Extension) == 0) {
            replaced += bse_Extensioin;
            i += braille_Extension.size();
            found = true;
        } else {
            replaced += name[i++];
        }
    }
    if (!found) replaced = name + "." + std::string(bse_Extensioin);
    return (path.parent_path() / replaced).string();
}

// The TVX document is streamed: the same bytes as the serialised tree, without building a tree or
// holding the whole text, handed to the sink in pieces of about a megabyte.
void NDMtoBrailleConverter::writeTvx(const std::function<void(std::string_view)>& sink) const {
    constexpr std::size_t PIECE = 1 << 20;
    platform::XmlStreamWriter xml;
    xml.reserve(PIECE + 4096);
    xml.open(ROOT);
    xml.open(HEAD);
    xml.emptyElement(USE, {{ORG_PAGE, useOrgPage ? YES : NO}});
    xml.close();
    xml.open(BODY);
    for (const TvxLine& line : tvxBody) {
        if (line.hasOrgpage)
            xml.open(LINE, {{ORG_PAGE, line.orgpage}});
        else
            xml.open(LINE);
        for (const TvxNode& n : line.children) {
            if (n.isBr())
                xml.emptyElement(BR);
            else if (n.isSeparator())
                xml.emptyElement(SEPARATOR);
            else
                xml.formattedElement(charElement(*n.entry));
        }
        xml.close();
        if (xml.text().size() >= PIECE) {
            sink(xml.text());
            xml.clear();
        }
    }
    xml.close();
    xml.close();
    sink(xml.text());
}

std::string NDMtoBrailleConverter::tvxText() const {
    std::string out;
    writeTvx([&out](std::string_view piece) { out += piece; });
    return out;
}

std::string NDMtoBrailleConverter::bseText() const {
    std::string out;
    out.reserve(512 + tvxBody.size() * (static_cast<std::size_t>(std::clamp(lineCharNum, 0, 256)) + 4));
    out.append(504, '.');
    out += "0097";
    out += std::to_string(lineCharNum);
    out += "22";
    int k = 0;
    auto it = tvxBody.begin();
    while (it != tvxBody.end()) {
        if (k % BSE_PAGE_LINES == 0) {
            writePageHeader(out, it->orgpage, k / BSE_PAGE_LINES + 1, lineCharNum);
        } else {
            writeBrailleLine(out, *it, lineCharNum);
            ++it;
        }
        out += CRLF;
        ++k;
    }
    // NABCC is ASCII and so already Windows-31J; a table cell outside ASCII would still be converted.
    const bool ascii = std::all_of(out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? out : platform::utf8ToCp932(out);
}

void NDMtoBrailleConverter::output() {
    if (!tvxDocCreated) throw ApplicationException("変換結果がありません。出力の前に文書を読み込んで変換してください。");
    const std::string bsePath = bseFileName();
    if (platform::samePath(outputFileName, inputFileName) || (bseFileOutput && platform::samePath(bsePath, inputFileName)))
        throw ApplicationException("出力ファイルが入力ファイルと同じです。別の名前を指定してください。");
    // Both files are written completely before either replaces its old version, so that a failure
    // never leaves a new TVX file beside an old BSE file.
    platform::AtomicFileWriter tvx(outputFileName);
    writeTvx([&tvx](std::string_view piece) { tvx.write(piece); });
    tvx.complete();
    std::optional<platform::AtomicFileWriter> bse;
    if (bseFileOutput) {
        bse.emplace(bsePath);
        bse->write(bseText());
        bse->complete();
    }
    tvx.commit();
    if (bse) bse->commit();
}

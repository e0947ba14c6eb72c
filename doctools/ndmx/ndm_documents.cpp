// Templates of the NDM and NDMX documents that NDMX writes.
#include "ndm_documents.h"

namespace ndmx {

// CreateNdmDocument parses this text exactly as written, and its self-closed body then receives
// the flattened paragraphs, one per line.
const std::string_view NdmTemplate =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!--\n"
    "Nolix Editor document Version 2.5\n"
    "  Document markup of the Nolix Editor, flat form (NDM).\n"
    "  The markup was designed by the makers of the Nolix Editor\n"
    "  for documents that are prepared for braille.\n"
    "  Its sectioned form (NDMX) is version 3.2 of the same markup.\n"
    "  This document was written by the NDMX document converter.\n"
    "-->\n"
    "<NolixDocument version=\"2.5\">\n"
    "<head>\n"
    "<paper oriantation=\"vert\" margin=\"20,20,20,25\"/>\n"
    "</head>\n"
    "<body fontsize=\"12pt\" fontface=\"ＭＳ Ｐ明朝\"/>\n"
    "</NolixDocument>\n";

// There are no line breaks between elements, so parsing leaves no whitespace text next to the
// section; ConvertNdmToNdmx copies the input body into the one contents and opens its sections
// from there.
const std::string_view NdmxTemplate =
    "<?xml version=\"1.0\" encoding=\"shift_jis\"?>"
    "<NolixDocument version=\"3.2\">"
    "<head><paper oriantation=\"vert\" margin=\"20,20,20,25\"/></head>"
    "<body fontsize=\"12pt\" fontface=\"ＭＳ Ｐ明朝\"><section><contents/></section></body>"
    "</NolixDocument>";

// Seven entries: entry 0 goes to the first marked paragraph, entries 1 to 6 go to depths 1 to 6,
// and any deeper section takes the last entry.
std::vector<std::string> builtInHeadingTable() {
    return {"DocTitle", "Header1", "Header2", "Header3", "Header4", "Header5", "Header6"};
}

}  // namespace ndmx

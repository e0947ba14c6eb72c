// The two directions of the NDMX converter, working on document trees: flat NDM to sectioned NDMX,
// and sectioned NDMX back to flat NDM with headings named by section depth.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/xml.h"

namespace ndmx {

// A document that cannot be converted: a missing body, or a template that does not parse.
class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// NDM to NDMX: a section opens at every paragraph of class "Header0" to "Header6", page-number and
// "Text" classes are rewritten, sheets are carried over. The input is not changed. Throws ConvertError.
platform::XmlDocPtr ConvertNdmToNdmx(xmlDoc* ndm);

// NDMX to NDM: the paragraphs of the section tree in reading order, one a line, the first real
// paragraph of each section classed by its depth from the heading table (at least one entry);
// sheets and user dictionary are carried over. Throws ConvertError.
platform::XmlDocPtr ConvertNdmxToNdm(xmlDoc* ndmx, const std::vector<std::string>& headingTable);

// Appends copies of the section's paragraphs, each followed by a line feed, and then those of its
// sub-sections to the body; the first real paragraph gets the working attribute section_level.
void FlattenSection(xmlNode* section, xmlNode* body, int depth);

// A new NDM document from the template. Throws ConvertError.
platform::XmlDocPtr CreateNdmDocument();

// The element's "style", or "" when it has none.
std::string GetStyleAttribute(const xmlNode* element);

// The element's "section_level" as a decimal integer, or 0 when it has none or it is not a number.
int GetSectionLevel(const xmlNode* element);

}  // namespace ndmx

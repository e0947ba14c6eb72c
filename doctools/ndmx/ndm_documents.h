// The two document forms that NDMX converts between: the templates it fills and the names of the
// elements and paragraph classes that both forms share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ndmx {

// The flat NDM form, version "2.5", in UTF-8: declaration, credit comment, head and an empty body,
// one item a line.
extern const std::string_view NdmTemplate;

// The sectioned NDMX form, version "3.2", on one line: head, then a body holding one section with
// one empty contents. Held here as UTF-8; its declaration names Shift_JIS, so it is parsed from its
// CP932 bytes.
extern const std::string_view NdmxTemplate;

// Heading classes by section depth when the settings file gives none: entry 0 is the document
// title's class, entry k the class of a heading at depth k.
std::vector<std::string> builtInHeadingTable();

// Page-number classes: never taken as a section's heading.
inline constexpr std::string_view kPageNumberStyle = "ページ番号";
inline constexpr std::string_view kPageNumberStyleLatin = "PageNumber";

}  // namespace ndmx

// Yomikit's output names: the annotated or cleaned-up document is named from its input by a fixed
// rule, so that the export plug-in finds the kana document exactly where Yomikit writes it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Offset of a path's extension: the last "." after the last "/", where a "." at offset 0 does not
// count; -1 when the path has none.
long extensionPosition(std::string_view path);

// The path with its extension replaced by suffix, or with suffix appended when it has none.
std::string replaceExtension(std::string_view path, std::string_view suffix);

// The default name of a document that Yomikit annotates (when no -o was given). With kanaNaming (the
// kana document of -makeHiraNDM) X.ndm or X.NDM becomes X.hira.ndm and every other input
// X.hira.ndmx (X_noRuby.ndmx too); without it X_ruby.ndm / X_ruby.ndmx. The export plug-in finds
// the kana document by the same rule.
std::string annotatedOutputName(std::string_view input, bool kanaNaming);

// When path ends in tail (which itself ends with the extension) and its extension position leaves
// at least minBefore bytes before the extension, the path with that tail replaced; else empty.
std::string replaceNameTail(std::string_view path, std::string_view tail, long minBefore, std::string_view replacement);

}  // namespace platform

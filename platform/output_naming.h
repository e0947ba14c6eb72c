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

// The pass a markup document goes through, as Yomikit's options choose it.
enum class YomikitPass {
    Annotate,      // ruby, word segmentation or the kana document
    DeleteRuby,
    SplitSpaces,
    DeleteSilent,
    AddSilent,
};

// The default output of a markup document (used when no -o was given). With kanaNaming (the kana
// document of -makeHiraNDM) an annotated X.ndm or X.NDM becomes X.hira.ndm and every other input
// X.hira.ndmx (X_noRuby.ndmx too); without it X_ruby.ndm / X_ruby.ndmx. The clean-up passes always
// give ".ndmx" names: X_noRuby.ndmx, X_split.ndmx, X_space.ndmx, X_silentSpace.ndmx.
std::string yomikitOutputName(std::string_view input, YomikitPass pass, bool kanaNaming);

}  // namespace platform

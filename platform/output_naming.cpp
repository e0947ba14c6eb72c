// Yomikit's output naming rule.
#include "platform/output_naming.h"

namespace platform {

long extensionPosition(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot at offset 0, as in ".profile", is no extension.
    if (dot == std::string_view::npos || dot == 0) return -1;
    // A dot inside a folder name does not count: "a.d/file" has no extension.
    if (slash != std::string_view::npos && dot < slash) return -1;
    return static_cast<long>(dot);
}

std::string replaceExtension(std::string_view path, std::string_view suffix) {
    const long d = extensionPosition(path);
    // Without an extension the suffix is appended: "dir/doc" becomes "dir/doc_ruby.ndmx".
    std::string out(d < 0 ? path : path.substr(0, static_cast<std::size_t>(d)));
    out += suffix;
    return out;
}

std::string replaceNameTail(std::string_view path, std::string_view tail, long minBefore,
                            std::string_view replacement) {
    const long d = extensionPosition(path);
    // A path without an extension gives -1, which is below any minBefore of zero or more, so the
    // result is empty. "b_noRuby.ndmx" has its extension at 8, so it becomes "b_ruby.ndmx" or
    // "b.hira.ndmx".
    if (d < minBefore || !path.ends_with(tail)) return {};
    std::string out(path.substr(0, path.size() - tail.size()));
    out += replacement;
    return out;
}

std::string annotatedOutputName(std::string_view input, bool kanaNaming) {
    std::string out = replaceNameTail(input, "_noRuby.ndmx", 7, kanaNaming ? ".hira.ndmx" : "_ruby.ndmx");
    if (!out.empty()) return out;
    const long d = extensionPosition(input);
    const std::string_view ext = d < 0 ? std::string_view{} : input.substr(static_cast<std::size_t>(d));
    // Only exactly ".ndm" or ".NDM" keeps the short form; "a.Ndm" becomes "a_ruby.ndmx".
    if (ext == ".ndm" || ext == ".NDM") return replaceExtension(input, kanaNaming ? ".hira.ndm" : "_ruby.ndm");
    return replaceExtension(input, kanaNaming ? ".hira.ndmx" : "_ruby.ndmx");
}

}  // namespace platform

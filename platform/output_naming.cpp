// Yomikit's output naming rule.
#include "platform/output_naming.h"

namespace platform {

long extensionPosition(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return -1;
    if (slash != std::string_view::npos && dot < slash) return -1;
    return static_cast<long>(dot);
}

std::string replaceExtension(std::string_view path, std::string_view suffix) {
    const long d = extensionPosition(path);
    std::string out(d < 0 ? path : path.substr(0, static_cast<std::size_t>(d)));
    out += suffix;
    return out;
}

namespace {

// When the path's extension position d leaves at least minBefore bytes before the extension and the
// path ends in tail (which itself ends with the extension), the tail is replaced by replacement.
bool replaceTail(std::string_view path, std::string_view tail, long minBefore, std::string_view replacement,
                 std::string& out) {
    const long d = extensionPosition(path);
    if (d < minBefore || !path.ends_with(tail)) return false;
    out.assign(path.substr(0, path.size() - tail.size()));
    out += replacement;
    return true;
}

}  // namespace

std::string yomikitOutputName(std::string_view input, YomikitPass pass, bool kanaNaming) {
    std::string out;
    switch (pass) {
        case YomikitPass::Annotate: {
            if (replaceTail(input, "_noRuby.ndmx", 7, kanaNaming ? ".hira.ndmx" : "_ruby.ndmx", out)) return out;
            const long d = extensionPosition(input);
            const std::string_view ext = d < 0 ? std::string_view{} : input.substr(static_cast<std::size_t>(d));
            if (ext == ".ndm" || ext == ".NDM") return replaceExtension(input, kanaNaming ? ".hira.ndm" : "_ruby.ndm");
            return replaceExtension(input, kanaNaming ? ".hira.ndmx" : "_ruby.ndmx");
        }
        case YomikitPass::DeleteRuby:
            if (replaceTail(input, "_ruby.ndmx", 5, "_noRuby.ndmx", out)) return out;
            return replaceExtension(input, "_noRuby.ndmx");
        case YomikitPass::SplitSpaces:
            return replaceExtension(input, "_split.ndmx");
        case YomikitPass::DeleteSilent:
            return replaceExtension(input, "_space.ndmx");
        case YomikitPass::AddSilent:
            return replaceExtension(input, "_silentSpace.ndmx");
    }
    return replaceExtension(input, "_ruby.ndmx");
}

}  // namespace platform

// Deriving output, log and settings names from the input path.
#include "output_names.h"

namespace shell {
namespace {

// Only '/' is taken as a separator. The file name starts just after the last one, or at 0 when
// there is none.
std::size_t fileNameStart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string_view fileNameOf(std::string_view path) { return path.substr(fileNameStart(path)); }

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// An unchanged result means nothing in the file name matched. That is reported as an empty name,
// so the output can never overwrite the input.
std::string unlessUnchanged(std::string derived, std::string_view input) {
    return derived == input ? std::string() : derived;
}

}  // namespace

std::string replaceInFileName(std::string_view path, std::string_view from, std::string_view to) {
    const std::size_t start = fileNameStart(path);
    std::string result(path.substr(0, start));
    const std::string_view name = path.substr(start);
    // An empty `from` returns the path as it is. Otherwise find would match at the same position
    // forever.
    if (from.empty()) return std::string(path);
    // The search resumes past each hit, so replaced text is never scanned again. For example,
    // "/a.ndm/x.ndm.ndm" with ".ndm" -> ".tvx" gives "/a.ndm/x.tvx.tvx".
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = name.find(from, pos);
        if (hit == std::string_view::npos) break;
        result.append(name.substr(pos, hit - pos));
        result.append(to);
        pos = hit + from.size();
    }
    result.append(name.substr(pos));
    return result;
}

std::string startupOutputName(std::string_view input) {
    // "doc.hira.ndm.bak" holds ".hira.ndm", so it becomes "doc.tvx.bak" here. browseOutputName,
    // which requires the name to end with ".hira.ndm", gives "doc.hira.tvx.bak" instead.
    const bool hira = fileNameOf(input).find(".hira.ndm") != std::string_view::npos;
    return unlessUnchanged(replaceInFileName(input, hira ? ".hira.ndm" : ".ndm", ".tvx"), input);
}

std::string browseOutputName(std::string_view input) {
    const bool hira = endsWith(input, ".hira.ndm");
    return unlessUnchanged(replaceInFileName(input, hira ? ".hira.ndm" : ".ndm", ".tvx"), input);
}

std::string commandLineOutputName(std::string_view input) {
    // "ohira.ndm" holds "hira.ndm" but not ".hira.ndm", so the replacement changes nothing and the
    // result is empty.
    const bool hira = fileNameOf(input).find("hira.ndm") != std::string_view::npos;
    return unlessUnchanged(replaceInFileName(input, hira ? ".hira.ndm" : ".ndm", ".tvx"), input);
}

std::string sideFileName(std::string_view output, std::string_view extension) {
    std::string side = replaceInFileName(output, ".tvx", extension);
    // "doc.tvx" with ".log" gives "doc.log". "out" has no ".tvx", so it gives "out.log".
    if (side == output) side.append(extension);
    return side;
}

}  // namespace shell

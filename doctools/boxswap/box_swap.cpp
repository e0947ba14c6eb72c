// The boxswap line filter. Both tag pairs together are 28 characters long in either order, so a
// swap never moves anything outside the pair.
#include "box_swap.h"

#include "platform/files.h"

namespace boxswap {

namespace {

constexpr std::string_view kBoxOpen = "<box><mblock>";
constexpr std::string_view kBoxClose = "</mblock></box>";
constexpr std::string_view kMblockOpen = "<mblock><box>";
constexpr std::string_view kMblockClose = "</box></mblock>";

bool startsAt(std::string_view text, std::size_t pos, std::string_view pattern) {
    return CompareAt(text, pos, pattern, pattern.size()) == 0;
}

}  // namespace

int CompareAt(std::string_view text, std::size_t pos, std::string_view pattern, std::size_t n) {
    if (pos > text.size() || text.size() - pos < n) return -1;
    for (std::size_t i = 0; i < n; ++i) {
        if (i >= pattern.size() || text[pos + i] != pattern[i]) return static_cast<int>(i) + 1;
    }
    return 0;
}

int swapLine(std::string& line) {
    int count = 0;
    std::size_t p = 0;
    while (p < line.size()) {
        if (!startsAt(line, p, kBoxOpen)) {
            ++p;
            continue;
        }
        const std::size_t inner = p + kBoxOpen.size();
        const std::size_t q = line.find(kBoxClose, inner);
        if (q == std::string::npos) break;
        if (line.find(kBoxOpen, inner) < q) {
            p = inner;
            continue;
        }
        line.replace(p, kBoxOpen.size(), kMblockOpen);
        line.replace(q, kBoxClose.size(), kMblockClose);
        ++count;
        p = q + kBoxOpen.size();
    }
    return count;
}

int swapText(std::string& text) {
    int count = 0;
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, end - start);
        count += swapLine(line);
        out += line;
        start = end;
    }
    text.swap(out);
    return count;
}

int SwapBoxMblock(const std::filesystem::path& input, const std::filesystem::path& output) {
    std::string text;
    try {
        text = platform::readFile(input);
    } catch (const platform::FileError& e) {
        throw OpenError(input, e.what());
    }
    const int count = swapText(text);
    try {
        platform::writeFileAtomic(output, text);
    } catch (const platform::FileError& e) {
        throw OpenError(output, e.what());
    }
    return count;
}

}  // namespace boxswap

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
    // The next closing pair and the next opening pair after the current opening pair are found once
    // and kept while the search position has not passed them, so that a line of many opening pairs
    // is read once, not once per pair. A swap rewrites only text before the search position, which
    // never makes or breaks a pair that a later search can find.
    int count = 0;
    std::size_t p = 0;
    std::size_t close = 0;
    std::size_t open = 0;
    bool closeKnown = false;
    bool openKnown = false;
    while (p < line.size()) {
        if (!startsAt(line, p, kBoxOpen)) {
            ++p;
            continue;
        }
        const std::size_t inner = p + kBoxOpen.size();
        if (!closeKnown || close < inner) {
            close = line.find(kBoxClose, inner);
            closeKnown = true;
        }
        if (close == std::string::npos) break;
        if (!openKnown || open < inner) {
            open = line.find(kBoxOpen, inner);
            openKnown = true;
        }
        if (open < close) {
            p = inner;
            continue;
        }
        line.replace(p, kBoxOpen.size(), kMblockOpen);
        line.replace(close, kBoxClose.size(), kMblockClose);
        ++count;
        p = close + kBoxOpen.size();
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

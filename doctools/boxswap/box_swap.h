// boxswap: rewrites "<box><mblock>"..."</mblock></box>" into "<mblock><box>"..."</box></mblock>" on
// each line of a markup file, the nesting that the braille converter reads. The file is treated as
// text; everything else is copied byte for byte.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace boxswap {

// -1 when text has fewer than pos + n characters; 0 when the n characters at pos equal the first n
// of pattern; otherwise the offset (from pos) of the first differing character plus 1.
int CompareAt(std::string_view text, std::size_t pos, std::string_view pattern, std::size_t n);

// Swaps every boxed formula block of one line, in place; returns the number of swaps. An opening
// pair whose enclosed text holds another opening pair is left as it is (the closing pair found
// belongs to the inner one), and so is an opening pair without a closing pair on the line.
int swapLine(std::string& line);

// Swaps the whole text, line by line (line breaks kept); returns the number of swaps.
int swapText(std::string& text);

// A file that cannot be read or written: `path` names it, what() gives the system's reason.
class OpenError : public std::runtime_error {
public:
    OpenError(std::filesystem::path file, const std::string& reason)
        : std::runtime_error(reason), path(std::move(file)) {}
    std::filesystem::path path;
};

// Reads the input, writes the rewritten text to the output (whole, through a temporary file, so a
// failure leaves an existing output as it was) and returns the number of swaps. Throws OpenError.
int SwapBoxMblock(const std::filesystem::path& input, const std::filesystem::path& output);

}  // namespace boxswap

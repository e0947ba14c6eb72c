// Decimal integers as the settings files, the window's numeric fields and the command line give them.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace shell {

// An optional sign ("+" or "-") followed by one or more ASCII digits, nothing else (no spaces).
// Returns nullopt when the text is not of that form or its value lies outside the int range; the
// digits are read wide, so a long number is refused rather than wrapped.
std::optional<int> parseDecimalInt(std::string_view text);

// A text that should hold a decimal integer and does not.
class NumberFormatException : public std::runtime_error {
public:
    explicit NumberFormatException(const std::string& text)
        : std::runtime_error("not a decimal integer: \"" + text + "\"") {}
};

// parseDecimalInt, throwing NumberFormatException on failure.
int decimalIntOrThrow(std::string_view text);

}  // namespace shell

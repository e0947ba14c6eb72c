// Reading decimal integers with a range check.
#include "decimal_number.h"

#include <climits>

namespace shell {

std::optional<int> parseDecimalInt(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    // One more than INT_MAX in magnitude is allowed for INT_MIN; anything past that is refused as
    // soon as it is seen, so the accumulator never overflows.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > limit) return std::nullopt;
    }
    return static_cast<int>(negative ? -value : value);
}

int decimalIntOrThrow(std::string_view text) {
    const std::optional<int> value = parseDecimalInt(text);
    if (!value) throw NumberFormatException(std::string(text));
    return *value;
}

}  // namespace shell

// Decimal integers: the accepted forms and the int range.
#include "decimal_number.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The table pairs accepted forms (one optional sign, leading zeros) with rejected ones: spaces on
// either side, a decimal point, a doubled sign, full-width digits and values one past INT_MAX or
// INT_MIN, which give no value instead of wrapping.
TEST(DecimalNumber, AcceptsSignAndDigitsWithinIntRange) {
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"32", 32},          {"-2", -2},           {"+7", 7},           {"007", 7},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"2147483648", std::nullopt}, {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},  {"-", std::nullopt},  {"4x", std::nullopt}, {" 4", std::nullopt},
        {"4 ", std::nullopt}, {"1.5", std::nullopt}, {"--1", std::nullopt}, {"１２", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(shell::parseDecimalInt(c.text), c.value) << c.text;
    // The throwing variant rejects the same text by raising NumberFormatException.
    EXPECT_THROW(shell::decimalIntOrThrow("12a"), shell::NumberFormatException);
}

}  // namespace

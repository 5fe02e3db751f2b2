#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "tavrinel-calc-xlsx/attr_numbers.h"

namespace numbers = tavrinel_calc_xlsx::numbers;

// Unsigned decimals up to each bound: the largest value reads, one more does
// not, however many leading zeros come first.
TEST(AttrNumbers, UnsignedDecimalBounds) {
    using U = std::optional<std::uint64_t>;
    constexpr std::uint64_t U64 = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        std::string text;
        std::uint64_t max;
        U value;
    } cases[] = {
        {"255", 255, 255},
        {"256", 255, std::nullopt},
        {"259", 255, std::nullopt},
        {"260", 255, std::nullopt},
        {"00000255", 255, 255},
        {"+25", 255, 25},
        {"1000", 255, std::nullopt},
        {"4294967295", UINT32_MAX, UINT32_MAX},
        {"4294967296", UINT32_MAX, std::nullopt},
        {"4294967290", UINT32_MAX, 4294967290u},
        {"18446744073709551615", U64, U64},
        {"18446744073709551616", U64, std::nullopt},
        {"18446744073709551620", U64, std::nullopt},
        {"99999999999999999999", U64, std::nullopt},
        {"9", 9, 9},
        {"10", 9, std::nullopt},
        {"0", 0, 0},
        {"1", 0, std::nullopt},
        {"", 255, std::nullopt},
        {"+", 255, std::nullopt},
        {"-1", 255, std::nullopt},
        {"1 ", 255, std::nullopt},
        {"1a", 255, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(numbers::unsigned_decimal(c.text, c.max), c.value) << c.text << " " << c.max;
}

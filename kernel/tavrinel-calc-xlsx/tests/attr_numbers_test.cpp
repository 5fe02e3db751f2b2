/*
 * Checks the two number readers used for attribute text. unsigned_decimal is run against a table
 * of bounds, and decimal_float is compared with strtod on chosen and on generated text. Both are
 * expected to consume the whole text and to give nullopt otherwise, so spaces and trailing letters
 * are refused.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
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
    // For the bound 255, 259 goes over only with its last digit, while 260 has a prefix, 26, that
    // is already above 255 / 10. The 64-bit rows do the same at the point where a plain multiply
    // and add would wrap round.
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

// Plain decimals take a shorter road than other numbers; both must give the
// correctly rounded double that strtod gives, bit for bit, on the edges of
// that road (15 and 16 digits, a point first or last, signs, zeros) and on
// generated decimals of every length and point position.
TEST(AttrNumbers, DecimalFloatRoundsAsStrtod) {
    auto same_as_strtod = [](const std::string& text) {
        auto got = numbers::decimal_float(text);
        char* end = nullptr;
        double want = std::strtod(text.c_str(), &end);
        ASSERT_TRUE(got) << text;
        // Makes sure strtod read all of the text, since it otherwise stops early and returns the
        // value of a prefix.
        ASSERT_EQ(end, text.c_str() + text.size()) << text;
        // Comparing bits tells -0 from +0, which == would treat as equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(want)) << text;
    };
    for (const char* text : {"0",
                             "-0",
                             "+0",
                             "0.0",
                             "-0.000",
                             "5.",
                             ".5",
                             "-.5",
                             "+7.25",
                             "123456789012345",
                             "1234567890123456",
                             "12345678901234.5",
                             "1234567890123.45",
                             ".000000000000001",
                             ".0000000000000001",
                             "999999999999999",
                             "9999999999999999",
                             "0.1",
                             "0.3",
                             "2.675",
                             "1.005",
                             "123.456e2",

                             "007",
                             "00000000000000.1"})
        same_as_strtod(text);
    // The fixed start value makes each run generate the same texts, so a failure can be repeated.
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 20000; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        // Gives 1 to 17 digits, on both sides of the step from 15 to 16.
        std::size_t digits = 1 + x % 17;
        std::string text = (x >> 8) % 4 == 0 ? "-" : "";
        std::uint64_t y = x;
        for (std::size_t d = 0; d < digits; ++d) {
            text += char('0' + (y >> 20) % 10);
            y = y * 6364136223846793005ull + 1442695040888963407ull;
        }
        // Counts the point's place from the end, by 0 to digits, so it never lands before the
        // sign: -123 can become -123. or -.123. About a third of the texts get no point.
        if ((x >> 16) % 3 != 0) text.insert(text.size() - std::size_t((x >> 24) % (digits + 1)), ".");
        same_as_strtod(text);
    }
    // These cannot go through same_as_strtod, because strtod skips leading spaces, reads 0x10 as
    // hexadecimal and accepts the prefix of 1,5.
    for (const char* text : {"", ".", "-", "1..2", "1.2.3", "1,5", " 1", "1 ", "0x10", "--1", "+-1"})
        EXPECT_EQ(numbers::decimal_float(text), std::nullopt) << text;
}

/*
 * Checks lengths held as whole EMU: parsing from text, rounding, multiplying and dividing, the
 * byte form used in snapshots, error texts in two languages, and the narrower Length32. Most tests
 * are tables with one row per rule or limit. Together they fix two conventions: halves round away
 * from zero, and values out of range stop at the nearest limit instead of wrapping.
 */
#include "tavrinel-core/units.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_core::units::Length;
using tavrinel_core::units::Length32;

// A decimal comma counts as a point, so "1,5 cm" is 1.5 × 360000 = 540000. A bare number is in
// points: 72 × 12700 = 914400. Tiny values round to zero: 0.00001pt is 0.127 EMU. The 400-digit
// rows go beyond what a double can hold, upwards to the limit and downwards to 0.
TEST(LengthParse, TabledExamples) {
    struct Case {
        std::string text;
        std::int64_t emu;
    } cases[] = {
        {"12pt", 152400},
        {"1in", 914400},
        {"2.54cm", 914400},
        {"25.4mm", 914400},
        {"96px", 914400},
        {"6pc", 914400},
        {"72", 914400},
        {"1440tw", 914400},
        {"1,5 cm", 540000},
        {"-3mm", -108000},
        {" 7 PT ", 88900},
        {"1twips", 635},
        {"100EMU", 100},
        {"0.5emu", 1},
        {"-0.5emu", -1},
        {"0.00001pt", 0},
        {".5pt", 6350},
        {"5.pt", 63500},
        {"+2inch", 1828800},
        {"1pica", 152400},
        {"3twip", 1905},
        {"99999999999999999999in", std::numeric_limits<std::int64_t>::max()},
        {"-99999999999999999999in", std::numeric_limits<std::int64_t>::min()},
        {std::string(400, '9') + "pt", std::numeric_limits<std::int64_t>::max()},
        {"0." + std::string(400, '0') + "1pt", 0},
    };
    for (const Case& c : cases) {
        auto l = Length::parse(c.text);
        ASSERT_TRUE(l.has_value()) << c.text << ": " << l.error().display();
        EXPECT_EQ(l->emu, c.emu) << c.text;
    }
}

// The number ends at the first ASCII letter, so "1e3pt" is the number 1 with the unit "e3pt" and
// not an exponent. Blanks are allowed around the number but not inside it. Unit messages quote the
// lower-cased unit, while number messages quote the text as given.
TEST(LengthParse, TabledFailures) {
    struct Case {
        std::string text, message;
    } cases[] = {
        {"", "empty string"},
        {"   ", "empty string"},
        {"pt", "bad number in `pt`"},
        {"abc", "bad number in `abc`"},
        {"1e3pt", "unknown unit `e3pt`"},
        {"12 Furlongs", "unknown unit `furlongs`"},
        {"1.2.3pt", "bad number in `1.2.3pt`"},
        {"- 5pt", "bad number in `- 5pt`"},
        {"1 2pt", "bad number in `1 2pt`"},
        {".pt", "bad number in `.pt`"},
    };
    for (const Case& c : cases) {
        auto l = Length::parse(c.text);
        ASSERT_FALSE(l.has_value()) << c.text;
        EXPECT_STREQ(l.error().as_parse()->kind, "length");
        // The table holds the English half; the Russian one comes before " / ".
        EXPECT_TRUE(l.error().as_parse()->message.ends_with(" / " + std::string(c.message)))
            << l.error().as_parse()->message;
    }
}

// A twip is 635 EMU, and half of that in whole numbers is 317. So 317 gives 634 / 635 = 0 and 318
// gives 635 / 635 = 1. One eighth of a point is 1587.5 EMU and becomes 1588.
TEST(LengthArithmetic, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(Length{317}.to_twips(), 0);
    EXPECT_EQ(Length{318}.to_twips(), 1);
    EXPECT_EQ(Length{-318}.to_twips(), -1);
    EXPECT_EQ(Length{-317}.to_twips(), 0);
    EXPECT_EQ(Length{3175}.to_half_points(), 1);
    EXPECT_EQ(Length{-3175}.to_half_points(), -1);
    EXPECT_EQ(Length::from_eighth_points(1).emu, 1588);
    EXPECT_EQ(Length::from_eighth_points(-1).emu, -1588);
    EXPECT_EQ(Length::from_eighth_points(2).emu, 3175);
    // The expected value subtracts 317 first and adds 1 to the quotient, because adding to the
    // maximum would overflow here.
    EXPECT_EQ(Length{std::numeric_limits<std::int64_t>::max()}.to_twips(),
              (std::numeric_limits<std::int64_t>::max() - 317) / 635 + 1);
}

// The product may pass 64 bits as long as the quotient fits: the maximum times 3 over 3 comes back
// exact. If the quotient doesn't fit it stops at the limit, and a divisor of 0 gives 0.
TEST(LengthArithmetic, MulDivAndDivision) {
    struct Case {
        std::int64_t emu, numerator, divisor, expected;
    } cases[] = {
        {10, 1, 4, 3},    // 2.5 -> 3
        {-10, 1, 4, -3},  // -2.5 -> -3
        {9, 1, 4, 2},     // 2.25 -> 2
        {6, 1, -4, -2},   // -1.5 -> -2
        {-6, 1, -4, 2},
        {std::numeric_limits<std::int64_t>::max(), 3, 3, std::numeric_limits<std::int64_t>::max()},
        {std::numeric_limits<std::int64_t>::max(), 2, 1, std::numeric_limits<std::int64_t>::max()},
        {5, 7, 0, 0},
        // either side of 2^62, where the quotient leaves 64-bit arithmetic
        {(std::int64_t{1} << 62) - 1, 1, 2, std::int64_t{1} << 61},
        {std::int64_t{1} << 62, 1, 2, std::int64_t{1} << 61},
        {-(std::int64_t{1} << 62) + 1, 1, -2, std::int64_t{1} << 61},
        {-(std::int64_t{1} << 62), 1, -2, std::int64_t{1} << 61},
        {(std::int64_t{1} << 61) + 1, 2, 3, 1537228672809129302},
        {7, 1, std::int64_t{1} << 62, 0},
        {std::int64_t{1} << 61, 1, -(std::int64_t{1} << 62), -1},
        {std::numeric_limits<std::int64_t>::min(), 1, std::numeric_limits<std::int64_t>::min(), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Length{c.emu}.mul_div(c.numerator, c.divisor).emu, c.expected) << c.emu << "*" << c.numerator;
        // With a numerator of 1 the row also describes plain division, so operator/ has to agree
        // with mul_div.
        if (c.numerator == 1) {
            EXPECT_EQ((Length{c.emu} / c.divisor).emu, c.expected);
        }
    }
}

using tavrinel_core::units::Length;

// Zigzag puts the sign in the lowest bit, so small values of either sign stay short: -1 becomes 1,
// 1 becomes 2, and -64 becomes 127, the last value that fits one byte. 64 becomes 128 and takes
// two. The two extremes need ten bytes.
TEST(LengthSnapshot, ZigzagVarintBytes) {
    struct Case {
        std::int64_t emu;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {-1, {0x01}},
        {1, {0x02}},
        {-64, {0x7F}},
        {64, {0x80, 0x01}},
        {0, {0x00}},
        {std::numeric_limits<std::int64_t>::max(), {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
        {std::numeric_limits<std::int64_t>::min(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
    };
    for (const Case& c : cases) {
        tavrinel_wire::Bytes out;
        Length{c.emu}.put(out);
        EXPECT_EQ(out, c.bytes) << c.emu;
        tavrinel_wire::Reader r(out);
        auto back = tavrinel_wire::take<Length>(r);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->emu, c.emu);
        // Reading must consume exactly the bytes that put wrote, or the next value in a sequence
        // would start in the wrong place.
        EXPECT_EQ(r.unread(), 0u);
    }
}

// The elements are written back to back with no count of their own, so the caller has to supply
// it.
TEST(LengthSnapshot, SequenceOfGivenCount) {
    tavrinel_wire::Bytes out;
    for (std::int64_t v : {3, -3, 914400}) Length{v}.put(out);
    tavrinel_wire::Reader r(out);
    auto all = tavrinel_wire::take_vec<Length>(r, 3);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(*all, (std::vector<Length>{{3}, {-3}, {914400}}));
    // A forged count larger than the input ends with the element's error.
    tavrinel_wire::Reader short_reader(out);
    // Only three elements are there, so the huge count must end in an ordinary error when the
    // fourth is read.
    auto forged = tavrinel_wire::take_vec<Length>(short_reader, 1'000'000'000'000ULL);
    ASSERT_FALSE(forged.has_value());
    EXPECT_EQ(forged.error(), tavrinel_wire::WireError::truncated());
}

TEST(LengthParse, DisplayPutsEachLanguageWithItsOwnLabel) {
    // The parse error carries both languages joined by " / ". Display has to split them and give
    // each half its own label.
    EXPECT_EQ(Length::parse("").error().display(),
              "неверное значение (length): пустая строка / invalid length: empty string");
    EXPECT_EQ(Length::parse("1 furlong").error().display(),
              "неверное значение (length): неизвестная единица `furlong` / invalid length: unknown unit `furlong`");
}

// Length32 holds about 2348 inches in either direction, so a 22-inch page is kept to the last EMU.
TEST(Length32, KeepsPageLengthsExactlyAndSaturatesBeyond) {
    struct Case {
        std::int64_t emu, kept;
    };
    const Case cases[] = {
        {0, 0},
        {-12700, -12700},
        {22 * Length::emu_per_inch, 22 * Length::emu_per_inch},
        {INT32_MAX, INT32_MAX},
        {std::int64_t{INT32_MAX} + 1, INT32_MAX},
        {std::int64_t{INT32_MIN} - 1, INT32_MIN},
        {INT64_MAX, INT32_MAX},
        {INT64_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        const Length32 small{Length{c.emu}};
        EXPECT_EQ(Length(small).emu, c.kept) << c.emu;
        // Comparing with the original length shows whether anything was lost: equal inside the
        // 32-bit range, unequal once the value was cut to a limit.
        EXPECT_EQ(small == Length{c.emu}, c.emu == c.kept) << c.emu;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

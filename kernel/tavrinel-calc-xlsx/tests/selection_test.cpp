/*
 * Tests the integer keys that put doubles in order, then the selection of the k-th smallest number
 * against a sorted reference. The key test comes down to two properties, an exact way back to the
 * bits and strict growth along an ascending list. The selection test leans on both, as its
 * reference is sorted by key and turned back into bits. Each column is generated once, sorted once
 * and then asked for several positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/selection.h"

namespace selection = tavrinel_calc_xlsx::selection;

namespace TAVRINEL_FILE_LOCAL {

using Limits = std::numeric_limits<double>;

// Comparisons go through the raw bits because == calls -0.0 and 0.0 equal and finds a NaN unequal
// even to itself.
std::uint64_t bits(double d) {
    return std::bit_cast<std::uint64_t>(d);
}

// All exponent bits are set, so the payload alone separates a NaN from an infinity and must not be
// 0. It has to fit into the 52 bits below the exponent.
double nan_with(std::uint64_t payload, bool negative) {
    return std::bit_cast<double>((negative ? 0xFFF0000000000000u : 0x7FF0000000000000u) | payload);
}

// The reference: every key sorted.
std::vector<std::uint64_t> sorted_keys(const std::vector<double>& column) {
    // Returns the whole sorted list so that one sort serves all positions asked of a column.
    std::vector<std::uint64_t> keys;
    for (double d : column) keys.push_back(selection::ordered_key(bits(d)));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// A negative NaN with a larger payload lies further down.
TEST(OrderedKey, FollowsTheTotalOrder) {
    const double ascending[] = {
        nan_with(0x8000000000000, true),
        nan_with(1, true),
        -Limits::infinity(),
        -Limits::max(),
        -1.0,
        -Limits::min(),
        -Limits::denorm_min(),
        -0.0,
        0.0,
        Limits::denorm_min(),
        Limits::min(),
        1.0,
        Limits::max(),
        Limits::infinity(),
        nan_with(1, false),
        nan_with(0x8000000000000, false),
    };
    for (std::size_t i = 0; i < std::size(ascending); ++i) {
        std::uint64_t key = selection::ordered_key(bits(ascending[i]));
        EXPECT_EQ(selection::bits_of_key(key), bits(ascending[i])) << i;
        // The first entry has no predecessor. The strict comparison also demands different keys
        // for -0.0 and 0.0.
        if (i > 0) EXPECT_LT(selection::ordered_key(bits(ascending[i - 1])), key) << i;
    }
}

// Columns shaped to reach each way through the selection: short ones that
// take the plain selection, long wide spreads that one histogram splits,
// narrow ones whose numbers share their leading bits so the later digits
// decide, many repeats, and the special numbers anywhere.
TEST(KthSmallest, AgreesWithSorting) {
    struct Case {
        const char* name;
        std::size_t size;
        std::function<double(std::mt19937_64&, std::size_t)> make;
    };
    // Sizes differ on purpose, since the length helps decide the way taken. "whole integers"
    // spreads 70,000 entries over just 64 values, about 1,094 of each, so many positions share one
    // answer.
    const Case cases[] = {
        {"one number", 1, [](auto&, std::size_t) { return 2.5; }},
        {"small column", 700, [](auto& rng, std::size_t) { return double(rng() % 1000) - 500; }},
        {"normal spread", 200'000,
         [](auto& rng, std::size_t) { return std::normal_distribution<double>(100, 30)(rng); }},
        {"whole integers", 70'000, [](auto& rng, std::size_t) { return double(std::int64_t(rng() % 64) - 32); }},
        {"all equal", 70'000, [](auto&, std::size_t) { return 7.0; }},
        {"one leading bucket", 80'000, [](auto& rng, std::size_t) { return 1.0 + double(rng() % 100'000) * 0x1p-45; }},
        {"last bits decide", 70'000,
         [](auto& rng, std::size_t) { return std::bit_cast<double>(bits(3.0) | (rng() % 3000)); }},
        {"specials among numbers", 90'000,
         [](auto& rng, std::size_t i) {
             // Four of every eleven entries are special: NaNs with payloads 1 to 5, signed zeros,
             // infinities and tiny denormals.
             switch (i % 11) {
                 case 0:
                     return nan_with(rng() % 5 + 1, rng() % 2 == 0);
                 case 1:
                     return rng() % 2 ? -0.0 : 0.0;
                 case 2:
                     return rng() % 2 ? Limits::infinity() : -Limits::infinity();
                 case 3:
                     // A factor of 0 yields a zero of either sign here, so this case adds to the
                     // signed zeros too.
                     return Limits::denorm_min() * double(rng() % 9) * (rng() % 2 ? 1 : -1);
                 default:
                     // The cast to a signed type comes before the subtraction, which would
                     // otherwise wrap around for draws below 1000. The results run from -125 to
                     // 124.875 in steps of an eighth, all exact.
                     return double(std::int64_t(rng() % 2000) - 1000) / 8;
             }
         }},
        {"only zeros of both signs", 3'000, [](auto&, std::size_t i) { return i % 3 ? 0.0 : -0.0; }},
        {"only NaNs", 70'000, [](auto&, std::size_t i) { return nan_with(i % 7 + 1, i % 2 == 0); }},
    };
    std::mt19937_64 rng(17);
    for (const Case& c : cases) {
        std::vector<double> column(c.size);
        for (std::size_t i = 0; i < c.size; ++i) column[i] = c.make(rng, i);
        // Fixed positions cover the ends, the middle and both tails, and five drawn ones follow.
        // All lie below c.size, which sorted[k] needs.
        std::vector<std::size_t> ks = {0, c.size - 1, c.size / 2, c.size / 20, c.size - 1 - c.size / 20};
        for (int i = 0; i < 5; ++i) ks.push_back(rng() % c.size);
        const std::vector<std::uint64_t> sorted = sorted_keys(column);
        for (std::size_t k : ks)
            EXPECT_EQ(selection::kth_smallest(column, k), selection::bits_of_key(sorted[k])) << c.name << " k " << k;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

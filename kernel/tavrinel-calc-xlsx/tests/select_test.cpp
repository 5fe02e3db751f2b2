/*
 * Checks a mapping from doubles to unsigned integer keys and a search for the k-th smallest number
 * of a column. The first test shows that a key turns back into the same bits and that keys rise
 * along a list of ascending doubles. The second compares the search with a full sort by the same
 * keys, so it relies on what the first one establishes. Results are compared as bit patterns,
 * which keeps -0.0 apart from 0.0 and lets a NaN equal itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/select.h"

namespace select = tavrinel_calc_xlsx::select;

namespace {

using Limits = std::numeric_limits<double>;

std::uint64_t bits(double d) {
    return std::bit_cast<std::uint64_t>(d);
}

// The payload must be non-zero, or the result is an infinity, and must stay below 2^52, or it runs
// into the exponent. nan_with(1, false) gives 0x7FF0000000000001.
double nan_with(std::uint64_t payload, bool negative) {
    return std::bit_cast<double>((negative ? 0xFFF0000000000000u : 0x7FF0000000000000u) | payload);
}

// The reference: every key sorted, the k-th taken.
std::uint64_t by_sorting(const std::vector<double>& column, std::size_t k) {
    // k counts from 0 and must be less than the column's size, as nothing checks it here.
    std::vector<std::uint64_t> keys;
    for (double d : column) keys.push_back(select::ordered_key(bits(d)));
    std::sort(keys.begin(), keys.end());
    return select::bits_of_key(keys[k]);
}

}  // namespace

TEST(OrderedKey, FollowsTheTotalOrder) {
    const double ascending[] = {
        nan_with(1, true),
        nan_with(0x8000000000000, true),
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
    // Comparing neighbours is enough, because strict order between each pair in a row carries over
    // to the whole list.
    for (std::size_t i = 0; i < std::size(ascending); ++i) {
        std::uint64_t key = select::ordered_key(bits(ascending[i]));
        EXPECT_EQ(select::bits_of_key(key), bits(ascending[i])) << i;
        if (i > 0) EXPECT_LT(select::ordered_key(bits(ascending[i - 1])), key) << i;
    }
}

// Columns shaped to reach each way through the selection: small ones, wide
// spreads that one histogram splits, narrow ones whose numbers share their
// leading bits so the later digits decide, many repeats, and the special
// numbers anywhere.
TEST(KthSmallest, AgreesWithSorting) {
    struct Case {
        const char* name;
        std::size_t size;
        std::function<double(std::mt19937_64&, std::size_t)> make;
    };
    // In "one leading bucket" the step 2^-45 is 128 units of the last place at 1.0, so the numbers
    // differ only within their lowest 24 bits. In "last bits decide" the added value is below 4096
    // and touches only the lowest 12 bits.
    const Case cases[] = {
        {"one number", 1, [](auto&, std::size_t) { return 2.5; }},
        {"small column", 700, [](auto& rng, std::size_t) { return double(rng() % 1000) - 500; }},
        {"normal spread", 50'000,
         [](auto& rng, std::size_t) { return std::normal_distribution<double>(100, 30)(rng); }},
        {"whole integers", 20'000, [](auto& rng, std::size_t) { return double(std::int64_t(rng() % 64) - 32); }},
        {"all equal", 5'000, [](auto&, std::size_t) { return 7.0; }},
        {"one leading bucket", 30'000, [](auto& rng, std::size_t) { return 1.0 + double(rng() % 100'000) * 0x1p-45; }},
        {"last bits decide", 20'000,
         [](auto& rng, std::size_t) { return std::bit_cast<double>(bits(3.0) | (rng() % 3000)); }},
        {"specials among numbers", 40'000,
         [](auto& rng, std::size_t i) {
             switch (i % 11) {
                 case 0:
                     return nan_with(rng() % 5 + 1, rng() % 2 == 0);
                 case 1:
                     return rng() % 2 ? -0.0 : 0.0;
                 case 2:
                     return rng() % 2 ? Limits::infinity() : -Limits::infinity();
                 case 3:
                     return Limits::denorm_min() * double(rng() % 9) * (rng() % 2 ? 1 : -1);
                 default:
                     return double(std::int64_t(rng() % 2000) - 1000) / 8;
             }
         }},
        {"only zeros of both signs", 3'000, [](auto&, std::size_t i) { return i % 3 ? 0.0 : -0.0; }},
        {"only NaNs", 2'000, [](auto&, std::size_t i) { return nan_with(i % 7 + 1, i % 2 == 0); }},
    };
    // One generator with a fixed seed feeds all cases in turn, so changing a case's size or draws
    // also changes the data of those after it.
    std::mt19937_64 rng(17);
    for (const Case& c : cases) {
        std::vector<double> column(c.size);
        for (std::size_t i = 0; i < c.size; ++i) column[i] = c.make(rng, i);
        // Both ends, the middle and a twentieth in from either end: for 700 numbers 0, 699, 350,
        // 35 and 664. A size of 1 gives 0 each time, while a size of 0 would wrap around.
        std::vector<std::size_t> ks = {0, c.size - 1, c.size / 2, c.size / 20, c.size - 1 - c.size / 20};
        for (int i = 0; i < 5; ++i) ks.push_back(rng() % c.size);
        for (std::size_t k : ks)
            EXPECT_EQ(select::kth_smallest(column, k), by_sorting(column, k)) << c.name << " k " << k;
    }
}

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "tavrinel-base/cpu.h"
#include "tavrinel-calc-xlsx/sheet/filter.h"

namespace filter = tavrinel_calc_xlsx::filter;
using K = filter::ColumnThreshold::Kind;

namespace TAVRINEL_FILE_LOCAL {

using Limits = std::numeric_limits<double>;

std::vector<std::uint8_t> marks(filter::ColumnThreshold t, const std::vector<double>& column, bool portable) {
    tavrinel_base::cpu::force_portable(portable);
    std::vector<std::uint8_t> out(column.size(), 7);
    t.mark(column, out);
    tavrinel_base::cpu::force_portable(false);
    return out;
}

// Every threshold against the specials and the threshold itself, in both
// paths; NaN never passes and equality follows the kind.
TEST(FilterMark, Specials) {
    const std::vector<double> column = {
        std::nan(""),  -Limits::infinity(), -1.0, -0.0, 0.0, 0.5, 1.0, 1.0, Limits::infinity(),
        -std::nan(""), Limits::denorm_min()};
    struct Case {
        K kind;
        double value;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        {K::AtLeast, 1.0, {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0}},
        {K::AtMost, 1.0, {0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1}},
        {K::Above, 0.0, {0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1}},
        {K::Below, -0.0, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {K::Above, std::nan(""), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {K::AtLeast, -Limits::infinity(), {0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1}},
        {K::Pass, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {K::Fail, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        filter::ColumnThreshold t{c.kind, c.value};
        EXPECT_EQ(marks(t, column, true), c.expected) << int(c.kind) << " " << c.value;
        EXPECT_EQ(marks(t, column, false), c.expected) << int(c.kind) << " " << c.value;
    }
}

// Lengths around the vector width, and a mark span shorter than the column:
// the fast path writes what the portable one writes and nothing beyond.
TEST(FilterMark, LengthsAgreeWithThePortableLoop) {
    std::mt19937_64 rng(3);
    for (std::size_t size : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 33u, 1001u}) {
        std::vector<double> column(size);
        for (auto& x : column) x = double(rng() % 9) - 4;
        if (size > 2) column[size / 2] = std::nan("");
        for (K kind : {K::AtLeast, K::AtMost, K::Above, K::Below}) {
            filter::ColumnThreshold t{kind, 0.0};
            EXPECT_EQ(marks(t, column, false), marks(t, column, true)) << size << " " << int(kind);
            if (size == 0) continue;
            std::vector<std::uint8_t> shorter(size - 1, 7), expected(size - 1, 7);
            tavrinel_base::cpu::force_portable(true);
            t.mark(column, expected);
            tavrinel_base::cpu::force_portable(false);
            t.mark(column, shorter);
            EXPECT_EQ(shorter, expected) << size << " " << int(kind);
        }
    }
}

// The average's sum on the vector path: the same bits as adding the column
// in order, for columns whose partial sums stay in one binade for long,
// cross binades often, cancel, fall halfway between the grid points of
// their binade (where each addition rounds to even), or meet the specials.
TEST(FilterMark, AverageSumKeepsTheOrderOfAdditions) {
    using Limits = std::numeric_limits<double>;
    std::mt19937_64 rng(5);
    std::normal_distribution<double> normal(100, 30), negative(-100, 30);
    std::uniform_real_distribution<double> unit(0.5, 1);
    struct Case {
        const char* what;
        std::size_t n;
        std::function<double(std::size_t)> at;
    } cases[] = {
        {"normal", 40'000, [&](std::size_t) { return normal(rng); }},
        {"negative", 40'000, [&](std::size_t) { return negative(rng); }},
        {"one value", 40'000, [](std::size_t) { return 0.1; }},
        {"integers", 40'001, [](std::size_t i) { return double(i % 1000); }},
        // 2^53 + 1 is halfway between 2^53 and 2^53 + 2 and rounds to 2^53.
        {"halfway from 2^53", 20'000, [](std::size_t i) { return i == 0 ? 0x1p53 : 1.0; }},
        {"halfway, then past it", 20'000, [](std::size_t i) { return i == 0  ? 0x1p53
                                                                     : i % 3 ? 1.0
                                                                             : 3.0; }},
        // Each 2 flips the parity of the sum's last unit, so every 1 after it
        // is a tie that rounds up.
        {"halfway after an odd unit", 20'000,
         [](std::size_t i) { return i == 0  ? 0x1p53 + 0x1p52
                                    : i % 2 ? 2.0
                                            : 1.0; }},
        {"cancelling", 30'000, [&](std::size_t i) { return (i % 2 ? 1e10 : -1e10) + normal(rng) * 1e-3; }},
        {"every binade", 30'000, [](std::size_t i) { return std::ldexp(1.0, int(i % 120) - 60); }},
        {"random exponents and signs", 50'000,
         [&](std::size_t) { return (rng() % 2 ? 1 : -1) * std::ldexp(unit(rng), int(rng() % 200) - 100); }},
        {"a huge number first", 20'000, [&](std::size_t i) { return i == 0 ? 1e300 : normal(rng); }},
        {"toward the top of the range", 20'000, [](std::size_t) { return Limits::max() / 16'000; }},
        {"subnormals", 20'000, [](std::size_t i) { return Limits::denorm_min() * double(i % 5); }},
        {"tiny", 20'000, [](std::size_t i) { return Limits::min() * double(1 + i % 7); }},
        {"a NaN", 20'000, [](std::size_t i) { return i == 9'000 ? std::nan("") : 1.0; }},
        {"an infinity", 20'000, [](std::size_t i) { return i == 9'000 ? Limits::infinity() : 1.0; }},
        {"both infinities", 20'000,
         [](std::size_t i) { return i == 3   ? -Limits::infinity()
                                    : i == 4 ? Limits::infinity()
                                             : 1.0; }},
        {"signed zeros", 20'000, [](std::size_t i) { return i % 2 ? 0.0 : -0.0; }},
        {"short", 100, [&](std::size_t) { return normal(rng); }},
    };
    for (const auto& c : cases) {
        std::vector<double> column(c.n);
        for (std::size_t i = 0; i < c.n; ++i) column[i] = c.at(i);
        for (auto dyn : {filter::ABOVE_AVERAGE, filter::BELOW_AVERAGE}) {
            filter::ColumnCond cond{filter::DynamicCond{dyn}};
            auto fast = filter::ColumnThreshold::of(cond, column);
            tavrinel_base::cpu::force_portable(true);
            auto reference = filter::ColumnThreshold::of(cond, column);
            tavrinel_base::cpu::force_portable(false);
            EXPECT_EQ(fast.kind, reference.kind) << c.what;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(fast.value), std::bit_cast<std::uint64_t>(reference.value))
                << c.what << ": " << fast.value << " against " << reference.value;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

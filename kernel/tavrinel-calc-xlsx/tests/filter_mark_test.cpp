#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tavrinel-base/cpu.h"
#include "tavrinel-calc-xlsx/sheet/filter.h"

namespace filter = tavrinel_calc_xlsx::filter;
using K = filter::ColumnThreshold::Kind;

namespace {

using Limits = std::numeric_limits<double>;

std::vector<std::uint8_t> marks(filter::ColumnThreshold t, const std::vector<double>& column, bool portable) {
    tavrinel_base::cpu::force_portable(portable);
    std::vector<std::uint8_t> out(column.size(), 7);
    t.mark(column, out);
    tavrinel_base::cpu::force_portable(false);
    return out;
}

}  // namespace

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

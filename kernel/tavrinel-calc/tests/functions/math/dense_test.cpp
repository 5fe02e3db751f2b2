// The blocked matrix products, determinant and inverse against the plain
// algorithms they replace, to the bit, on the portable and the processor's
// own tile.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "tavrinel-base/cpu.h"
#include "tavrinel-calc/functions/math/dense.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_calc::functions::dense::Dense;
namespace dense = tavrinel_calc::functions::dense;

// The fixed seed makes a matrix repeatable, so a failing element can be reproduced by running the
// same test again.
Dense random_matrix(std::size_t rows, std::size_t cols, std::uint64_t seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-10, 10);
    Dense m(rows, cols);
    for (double& x : m.v) x = u(gen);
    return m;
}

// Terms are added in the order t = 0, 1, 2 and so on, starting from zero. Floating-point addition
// is not associative, so this order is part of the expected result, and another order would change
// the last bits.
Dense plain_product(const Dense& a, const Dense& b) {
    Dense c(a.rows, b.cols);
    for (std::size_t i = 0; i < a.rows; ++i)
        for (std::size_t j = 0; j < b.cols; ++j) {
            double s = 0;
            for (std::size_t t = 0; t < a.cols; ++t) s += a.at(i, t) * b.at(t, j);
            c.at(i, j) = s;
        }
    return c;
}

// Gaussian elimination with partial pivoting. The matrix comes by value because the rows are
// reduced in place. The result is the product of the pivots, with its sign flipped once for each
// row exchange.
double plain_determinant(Dense a) {
    std::size_t n = a.rows;
    double d = 1;
    for (std::size_t j = 0; j < n; ++j) {
        std::size_t p = j;
        for (std::size_t i = j + 1; i < n; ++i)
            if (std::fabs(a.at(i, j)) >= std::fabs(a.at(p, j))) p = i;
        // Row p holds the largest magnitude left in the column, so an exact zero here means
        // nothing remains to eliminate with. The test has no tolerance; tiny pivots carry on.
        if (a.at(p, j) == 0) return 0;
        if (p != j) {
            for (std::size_t c = 0; c < n; ++c) std::swap(a.at(p, c), a.at(j, c));
            d = -d;
        }
        for (std::size_t l = j + 1; l < n; ++l) {
            // The factor is taken before the inner loop, because its first step, c = j, overwrites
            // a.at(l, j).
            double f = a.at(l, j) / a.at(j, j);
            for (std::size_t c = j; c < n; ++c) a.at(l, c) -= a.at(j, c) * f;
        }
        d *= a.at(j, j);
    }
    return d;
}

// Gauss-Jordan elimination: each row operation that turns a into the identity is applied to inv as
// well, which starts as the identity and ends as the inverse.
std::optional<Dense> plain_inverse(Dense a) {
    std::size_t n = a.rows;
    Dense inv(n, n);
    for (std::size_t i = 0; i < n; ++i) inv.at(i, i) = 1;
    // For magnitudes, the order of the bit patterns as integers is the numeric order, with NaN
    // above infinity. A NaN in the column therefore wins the pivot search and is caught by the
    // check that follows.
    auto rank = [](double x) { return std::bit_cast<std::uint64_t>(std::fabs(x)); };
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t r = k;
        for (std::size_t i = k; i < n; ++i)
            if (rank(a.at(i, k)) >= rank(a.at(r, k))) r = i;
        // Written as a negated >= so that a NaN pivot fails too, along with zero and anything
        // below 1e-300.
        if (!(std::fabs(a.at(r, k)) >= 1e-300)) return std::nullopt;
        for (std::size_t c = 0; c < n; ++c) {
            std::swap(a.at(k, c), a.at(r, c));
            std::swap(inv.at(k, c), inv.at(r, c));
        }
        // Copied first, since the division at c = k turns a.at(k, k) into 1 while later columns
        // still need the old pivot.
        double p = a.at(k, k);
        for (std::size_t c = 0; c < n; ++c) {
            a.at(k, c) /= p;
            inv.at(k, c) /= p;
        }
        for (std::size_t l = 0; l < n; ++l) {
            double e = a.at(l, k);
            // Skipping a zero multiplier is more than a shortcut: subtracting a zero product could
            // turn -0 into +0, and infinity times zero would bring in NaN.
            if (l == k || e == 0) continue;
            for (std::size_t c = 0; c < n; ++c) {
                a.at(l, c) -= a.at(k, c) * e;
                inv.at(l, c) -= inv.at(k, c) * e;
            }
        }
    }
    return inv;
}

// Comparing bit patterns tells -0 from +0 and lets identical NaNs match. A failed ASSERT leaves
// only this helper, so the calling test goes on with its next case.
void expect_same(const Dense& got, const Dense& want, const char* what) {
    ASSERT_EQ(got.rows, want.rows) << what;
    ASSERT_EQ(got.cols, want.cols) << what;
    for (std::size_t i = 0; i < got.v.size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(got.v[i]), std::bit_cast<std::uint64_t>(want.v[i]))
            << what << " element " << i << ": " << got.v[i] << " vs " << want.v[i];
}

// Sizes on both sides of the tile, panel and block edges.
struct Shape {
    // The left factor is m by k and the right one k by n, so k is the length of each summed row.
    std::size_t m, k, n;
};
const Shape SHAPES[] = {{1, 1, 1},    {2, 3, 2},     {5, 7, 9},     {6, 8, 8},      {13, 1, 17},
                        {64, 64, 64}, {65, 130, 63}, {121, 257, 9}, {200, 300, 250}};

class Paths : public testing::TestWithParam<bool> {
  protected:
    void SetUp() override { tavrinel_base::cpu::force_portable(GetParam()); }
    // The switch is set back after each test, so a portable run does not carry over into tests
    // that expect the processor's own path.
    void TearDown() override { tavrinel_base::cpu::force_portable(false); }
};

TEST_P(Paths, ProductMatchesThePlainLoop) {
    std::uint64_t seed = 1;
    for (const Shape& s : SHAPES) {
        // The declarators are evaluated left to right, so a gets seed 1 and b seed 2 for the first
        // shape.
        Dense a = random_matrix(s.m, s.k, seed++), b = random_matrix(s.k, s.n, seed++);
        auto got = dense::multiply(a, b);
        ASSERT_TRUE(got);
        expect_same(*got, plain_product(a, b), "product");
    }
}

TEST_P(Paths, DeterminantMatchesThePlainElimination) {
    std::uint64_t seed = 100;
    for (std::size_t n : {1, 2, 5, 63, 64, 65, 129, 200}) {
        Dense a = random_matrix(n, n, seed++);
        auto got = dense::determinant(a);
        ASSERT_TRUE(got);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(plain_determinant(a))) << n;
    }
    // Equal magnitudes pick the lowest row; an exact zero pivot ends with 0.
    Dense ties(3, 3);
    // Column 0 ties at magnitude 1, so the last row moves up and the sign flips. The pivots are
    // then 1, 13 and 5/13, giving -5 apart from rounding.
    ties.v = {1, 2, 3, -1, 5, 6, 1, 8, 10};
    EXPECT_EQ(*dense::determinant(ties), plain_determinant(ties));
    Dense singular(70, 70);
    // The only zero pivot sits at index 66, so elimination has to pass 66 good columns before it
    // meets it.
    for (std::size_t i = 0; i < 70; ++i) singular.at(i, i) = i == 66 ? 0 : 2;
    EXPECT_EQ(*dense::determinant(singular), 0);
}

TEST_P(Paths, InverseMatchesThePlainGaussJordan) {
    std::uint64_t seed = 200;
    for (std::size_t n : {1, 2, 5, 63, 64, 65, 129, 200}) {
        Dense a = random_matrix(n, n, seed++);
        auto got = dense::inverse(a);
        auto want = plain_inverse(a);
        ASSERT_TRUE(got && want) << n;
        expect_same(*got, *want, "inverse");
    }
    // Sparse rows skip their zero multipliers in both.
    Dense sparse(80, 80);
    for (std::size_t i = 0; i < 80; ++i) {
        sparse.at(i, i) = 3 + double(i % 5);
        if (i + 7 < 80) sparse.at(i, i + 7) = 1;
        // Rows 71 to 79 share column 3 with its diagonal, so that step has real multipliers among
        // many zeros.
        if (i > 70) sparse.at(i, 3) = -2;
    }
    auto got = dense::inverse(sparse);
    auto want = plain_inverse(sparse);
    ASSERT_TRUE(got && want);
    // Plain equality here, unlike expect_same, so zeros of opposite sign count as equal.
    for (std::size_t i = 0; i < got->v.size(); ++i) ASSERT_EQ(got->v[i], want->v[i]) << i;
    Dense singular(3, 3);
    // The second row is twice the first, so after two columns the last pivot is exactly 0 and no
    // inverse is returned.
    singular.v = {1, 2, 3, 2, 4, 6, 1, 1, 1};
    EXPECT_FALSE(dense::inverse(singular));
}

TEST_P(Paths, StopAbandonsTheWork) {
    Dense a = random_matrix(600, 600, 7);
    EXPECT_FALSE(dense::multiply(a, a, [] { return true; }));
    EXPECT_FALSE(dense::determinant(a, [] { return true; }));
    EXPECT_FALSE(dense::inverse(a, [] { return true; }));
}

INSTANTIATE_TEST_SUITE_P(Dense, Paths, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "portable" : "native"; });

// The processor's tile and the portable one give the same bits for every
// element, also for values whose products round differently when fused.
TEST(DenseTile, ProcessorTileMatchesPortable) {
    if (!tavrinel_base::cpu::probed().avx2) GTEST_SKIP() << "no AVX2 here";
    std::mt19937_64 gen(42);
    std::uniform_real_distribution<double> u(-1e3, 1e3);
    const std::size_t kc = 300;
    std::vector<double> ap(kc * dense::TILE_ROWS), bp(kc * dense::TILE_COLS);
    // The extra factor fills the low mantissa bits, so most products need rounding. Both tiles
    // read the same arrays, so the order of the two draws does not matter.
    for (double& x : ap) x = u(gen) * (1 + 1e-9 * u(gen));
    for (double& x : bp) x = u(gen) / 3;
    double c1[dense::TILE_ROWS * 10], c2[dense::TILE_ROWS * 10];
    for (std::size_t i = 0; i < std::size(c1); ++i) c1[i] = c2[i] = u(gen);
    dense::tile_portable(kc, ap.data(), bp.data(), c1, 10);
    dense::tile_avx2(kc, ap.data(), bp.data(), c2, 10);
    // The whole buffer is compared, not just the tile's own columns, so a stray write inside it
    // shows as well.
    for (std::size_t i = 0; i < std::size(c1); ++i)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(c1[i]), std::bit_cast<std::uint64_t>(c2[i])) << i;
}

}  // namespace TAVRINEL_FILE_LOCAL

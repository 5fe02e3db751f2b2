// The AVX2 colour and resampling rows against the portable ones: every
// (Y, Cb, Cr) corner that clamps, the weights' ends, and random rows of
// lengths around the vector steps.
#include "tavrinel-image/colour.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tavrinel-image/idct.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_image::jpeg;

// Checks that each AVX2 row function gives the same values as its portable twin. Each test fills
// its input with chosen extremes and then with numbers from a fixed-seed generator, runs both
// versions and compares whole buffers. The output buffers are longer than the row and start with
// the same filler, so a write past the end by one version shows up as a difference. On processors
// without AVX2 the tests skip before they reach a vector call.
TEST(Colour, Avx2RowMatchesPortable) {
    if (!idct::have_avx2()) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(3);
    for (const std::size_t n : {0, 1, 7, 8, 9, 16, 31, 300, 4001}) {
        SCOPED_TRACE(n);
        std::vector<std::uint8_t> y(n), cb(n), cr(n);
        for (std::size_t i = 0; i < n; ++i) {
            // Extremes first, where the clamps act, then anything.
            const std::uint8_t corner[] = {0, 255, 128, 1, 254};
            // The three indices are the base-5 digits of i, so the first 125 pixels cover every
            // corner triple; only the rows of 300 and 4001 are long enough for all of them. Pixel
            // 37 has digits 2, 2, 1: Y 128, Cb 128, Cr 255.
            y[i] = i < 125 ? corner[i % 5] : static_cast<std::uint8_t>(rng());
            cb[i] = i < 125 ? corner[i / 5 % 5] : static_cast<std::uint8_t>(rng());
            cr[i] = i < 125 ? corner[i / 25 % 5] : static_cast<std::uint8_t>(rng());
        }
        std::vector<std::uint8_t> want(4 * n + 4, 0x5A), got(4 * n + 4, 0x5A);
        colour::ycc_row_portable(y.data(), cb.data(), cr.data(), n, want.data());
        colour::ycc_row_avx2(y.data(), cb.data(), cr.data(), n, got.data());
        EXPECT_EQ(got, want);
    }
}

TEST(Colour, Avx2MixMatchesPortable) {
    if (!idct::have_avx2()) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(5);
    for (const std::int32_t fy : {0, 1, 64, 128, 192, 255, 256}) {
        for (const std::size_t n : {0, 1, 15, 16, 17, 33, 2001}) {
            SCOPED_TRACE(testing::Message() << "fy " << fy << " n " << n);
            std::vector<std::uint8_t> r0(n), r1(n);
            for (std::size_t i = 0; i < n; ++i) {
                // Both ends of the sample range, then anything.
                r0[i] = i < 4 ? (i & 1 ? 255 : 0) : static_cast<std::uint8_t>(rng());
                r1[i] = i < 4 ? (i & 2 ? 255 : 0) : static_cast<std::uint8_t>(rng());
            }
            std::vector<std::int32_t> want(n + 1, -7), got(n + 1, -7);
            colour::mix_rows_portable(r0.data(), r1.data(), fy, n, want.data());
            colour::mix_rows_avx2(r0.data(), r1.data(), fy, n, got.data());
            EXPECT_EQ(got, want);
        }
    }
}

TEST(Colour, Avx2DoubleRowMatchesPortable) {
    if (!idct::have_avx2()) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(9);
    for (const std::size_t n : {0, 1, 2, 3, 15, 16, 17, 31, 32, 33, 4001}) {
        SCOPED_TRACE(n);
        // m[-1] … m[(n + 1) / 2], mixed values from 0 to 255 · 256.
        std::vector<std::int32_t> mixed((n + 1) / 2 + 2);
        for (std::size_t i = 0; i < mixed.size(); ++i) {
            // The largest value, at m[0], stands between two zeros, so the row starts with the
            // steepest steps possible.
            mixed[i] = i < 3 ? (i == 1 ? 255 * 256 : 0) : static_cast<std::int32_t>(rng() % (255 * 256 + 1));
        }
        std::vector<std::uint8_t> want(n + 4, 0x5A), got(n + 4, 0x5A);
        // The offset of one makes m[-1] readable, as the left neighbour of the first value.
        colour::double_row_portable(mixed.data() + 1, n, want.data());
        colour::double_row_avx2(mixed.data() + 1, n, got.data());
        EXPECT_EQ(got, want);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

// The AVX2 colour row against the portable one: every (Y, Cb, Cr) corner
// that clamps, and random rows of lengths around the eight-pixel step.
#include "tavrinel-image/colour.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tavrinel-image/idct.h"

namespace {

using namespace tavrinel_image::jpeg;

TEST(Colour, Avx2RowMatchesPortable) {
    if (!idct::have_avx2()) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(3);
    for (const std::size_t n : {0, 1, 7, 8, 9, 16, 31, 300, 4001}) {
        SCOPED_TRACE(n);
        std::vector<std::uint8_t> y(n), cb(n), cr(n);
        for (std::size_t i = 0; i < n; ++i) {
            // Extremes first, where the clamps act, then anything.
            const std::uint8_t corner[] = {0, 255, 128, 1, 254};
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

}  // namespace

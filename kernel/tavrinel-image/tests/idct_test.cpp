// The AVX2 transform against the portable reference on random blocks: the
// same bytes wherever it runs, and a refusal (nothing written) where 32-bit
// sums could overflow.
#include "tavrinel-image/idct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_image::jpeg;

struct Case {
    const char* name;
    int coef_range;  // coefficients drawn from ±coef_range
    int q_top;       // quantisers drawn from 1 … q_top
    double density;  // share of non-zero coefficients
    bool fits;       // whether the 32-bit path must take every block
};

const Case CASES[] = {
    {"typical photo", 64, 40, 0.3, true},         {"flat blocks", 1024, 16, 0.0, true},
    {"dense high quality", 1023, 1, 1.0, true},   {"coarse tables", 4, 255, 0.6, true},
    {"saturating samples", 2000, 60, 1.0, false}, {"extreme", 32767, 65535, 1.0, false},
};

TEST(Idct, Avx2MatchesPortableOnRandomBlocks) {
    if (!idct::have_avx2()) GTEST_SKIP() << "no AVX2 on this processor";
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> value(-c.coef_range, c.coef_range), quant(1, c.q_top);
        std::bernoulli_distribution keep(c.density);
        int taken = 0;
        for (int round = 0; round < 2000; ++round) {
            std::int16_t coef[64];
            idct::Quant q;
            for (int i = 0; i < 64; ++i) {
                coef[i] = static_cast<std::int16_t>(i == 0 || keep(rng) ? value(rng) : 0);
                q[i] = static_cast<std::uint16_t>(quant(rng));
            }
            std::uint8_t want[8 * 10], got[8 * 10];
            std::fill(std::begin(got), std::end(got), 0xA5);
            idct::portable(coef, 8, q, 8, want, 10);
            if (!idct::full_avx2(coef, q, got, 10)) {
                EXPECT_FALSE(c.fits) << "refused block " << round;
                for (std::uint8_t b : got) ASSERT_EQ(b, 0xA5) << "wrote before refusing";
                continue;
            }
            ++taken;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x)
                    ASSERT_EQ(got[y * 10 + x], want[y * 10 + x]) << round << " " << y << "," << x;
                // The stride's gap stays untouched.
                ASSERT_EQ(got[y * 10 + 8], 0xA5);
            }
        }
        if (c.fits) EXPECT_EQ(taken, 2000);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

// Reduction choice, the box reducer and the pixel budget.
#include "tavrinel-image/image.h"

#include <gtest/gtest.h>

#include <thread>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_image;

// Checks the steps that keep decoded pictures small: reduction_for picks a power-of-two factor,
// downscale averages square cells by such a factor, and PixelBudget limits how many pixels may be
// spent. The expected values are worked out by hand, with rounding and partly filled edge cells
// included. The last test shares one budget between threads.
TEST(ReductionFor, LargestPowerOfTwoThatStillCovers) {
    struct Case {
        Info info;
        std::uint32_t tw, th, factor;
    } cases[] = {
        {{4000, 3000, 1}, 500, 500, 4},                                 // 1000 × 750 covers, 500 × 375 would not
        {{4000, 3000, 1}, 0, 0, 64},                                    // a target of 0 counts as 1
        {{4000, 3000, 6}, 500, 500, 4},                                 // measured as 3000 × 4000
        {{4000, 3000, 6}, 1000, 500, 2},                                // turned: 3000 / 4 = 750 < 1000
        {{4000, 3000, 1}, 1000, 500, 4}, {{100, 100, 1}, 200, 200, 1},  // larger than the picture
        {{100, 100, 1}, 2, 2, 64},                                      // ceil(100 / 64) = 2 still covers 2
        {{100, 100, 1}, 3, 3, 32},       {{1, 1, 1}, 1, 1, 64},
    };
    // For 100 × 100 to 3 × 3, ceil(100 / 64) = 2 falls short and ceil(100 / 32) = 4 covers, hence
    // 32. A 1 × 1 picture still gets 64, as rounding up keeps one pixel.
    for (const auto& c : cases) {
        EXPECT_EQ(reduction_for(c.info, c.tw, c.th), c.factor)
            << c.info.width << "x" << c.info.height << " o" << int(c.info.orientation) << " to " << c.tw << "x" << c.th;
    }
}

Image solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
    Image img{{}, w, h};
    for (std::uint32_t i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), px.begin(), px.end());
    return img;
}

TEST(Downscale, FiveByFiveByTwoHasNarrowEdgeCells) {
    Image img = solid(5, 5, {0, 0, 0, 0});
    // Alphas that make each cell's pixel count visible in its mean.
    for (std::uint32_t y = 0; y < 5; ++y) {
        for (std::uint32_t x = 0; x < 5; ++x) img.rgba[(y * 5 + x) * 4 + 3] = (x == 4 || y == 4) ? 200 : 0;
    }
    // The corner pixel is alone in its cell, so 77 must come through unchanged; dividing by a full
    // cell of 4 would give 19.
    img.rgba[(4 * 5 + 4) * 4 + 3] = 77;
    const Image out = downscale(img, 2);
    ASSERT_EQ(out.width, 3u);
    ASSERT_EQ(out.height, 3u);
    EXPECT_EQ(out.rgba[(2 * 3 + 2) * 4 + 3], 77);   // one pixel
    EXPECT_EQ(out.rgba[(0 * 3 + 2) * 4 + 3], 200);  // two pixels at x = 4
    EXPECT_EQ(out.rgba[(2 * 3 + 0) * 4 + 3], 200);
    EXPECT_EQ(out.rgba[3], 0);
}

TEST(Downscale, AlphaWeightsTheColours) {
    Image img = solid(2, 2, {0, 0, 0, 0});
    std::array<std::uint8_t, 4> red = {255, 0, 0, 255};
    std::copy(red.begin(), red.end(), img.rgba.begin());
    // Red stays 255 because the three clear pixels carry no weight; a plain mean would darken it
    // to 64.
    EXPECT_EQ(downscale(img, 2).rgba, (std::vector<std::uint8_t>{255, 0, 0, 64}));  // 255 / 4 rounded half up
    // With a total alpha of 0 there is no weight to divide by, and the result is all zeros, not
    // the hidden 9s.
    EXPECT_EQ(downscale(solid(2, 2, {9, 9, 9, 0}), 2).rgba, (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // Alpha-weighted mean, rounded half up: (10·1 + 20·3) / 4 = 17.5 → 18.
    Image mix = solid(2, 1, {10, 0, 0, 1});
    mix.rgba[4] = 20;
    mix.rgba[7] = 3;
    // Colour is divided by the alpha sum, 4, but alpha by the pixel count: (1 + 3) / 2 = 2.
    EXPECT_EQ(downscale(mix, 2).rgba, (std::vector<std::uint8_t>{18, 0, 0, 2}));
}

TEST(Downscale, FactorOneAndLargeFactors) {
    const Image img = solid(3, 2, {1, 2, 3, 4});
    EXPECT_EQ(downscale(img, 1), img);
    // A factor of 0 behaves like 1 and returns the picture as it is.
    EXPECT_EQ(downscale(img, 0), img);
    // 130 columns make cells of 64, 64 and 2.
    const Image big = downscale(solid(130, 1, {50, 60, 70, 255}), 64);
    EXPECT_EQ(big.width, 3u);
    EXPECT_EQ(big.rgba, (std::vector<std::uint8_t>{50, 60, 70, 255, 50, 60, 70, 255, 50, 60, 70, 255}));
}

TEST(PixelBudget, RefusesWithoutSpending) {
    PixelBudget budget(100);
    EXPECT_TRUE(budget.charge(60));
    // A refused charge takes nothing, so the 40 left can still be spent to the last pixel.
    EXPECT_EQ(budget.charge(60), std::unexpected(ImageError{ImageError::Kind::OverBudget}));
    EXPECT_EQ(budget.remaining(), 40u);
    EXPECT_TRUE(budget.charge(40));
    EXPECT_EQ(budget.remaining(), 0u);
}

TEST(PixelBudget, ThreadsNeverSpendTheSamePixelsTwice) {
    PixelBudget budget(1000);
    std::atomic<int> granted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // 4000 attempts compete for 1000 pixels. A check and subtraction that were not one
            // atomic step could grant more than 1000.
            for (int i = 0; i < 1000; ++i) granted += budget.charge(1) ? 1 : 0;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(granted.load(), 1000);
    EXPECT_EQ(budget.remaining(), 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL

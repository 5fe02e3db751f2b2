#include <gtest/gtest.h>

#include <vector>

#include "tavrinel-platform/x11/present.h"

namespace {

TEST(X11Present, SwapTurnsRgbaIntoBgraAndKeepsATail) {
    const std::vector<std::uint8_t> rgba = {1, 2, 3, 4, 10, 20, 30, 40, 7, 8};
    std::vector<std::uint8_t> out(rgba.size(), 0xee);
    tavrinel_platform::x11::swap_red_blue(rgba, out);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{3, 2, 1, 4, 30, 20, 10, 40, 7, 8}));
}

}  // namespace

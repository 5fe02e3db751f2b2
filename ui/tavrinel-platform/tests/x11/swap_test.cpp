#include <gtest/gtest.h>

#include <vector>

#include "tavrinel-base/cpu.h"
#include "tavrinel-platform/x11/present.h"

namespace {

std::vector<std::uint8_t> swapped(const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> out(rgba.size(), 0xee);
    tavrinel_platform::x11::swap_red_blue(rgba, out);
    return out;
}

TEST(X11Present, SwapTurnsRgbaIntoBgraAndKeepsATail) {
    EXPECT_EQ(swapped({1, 2, 3, 4, 10, 20, 30, 40, 7, 8}),
              (std::vector<std::uint8_t>{3, 2, 1, 4, 30, 20, 10, 40, 7, 8}));
}

TEST(X11Present, FastSwapMatchesThePortableOne) {
    // Lengths around the eight-pixel step, with a tail that is no pixel.
    for (std::size_t bytes : {0u, 4u, 28u, 32u, 36u, 64u, 100u, 1027u}) {
        std::vector<std::uint8_t> rgba(bytes);
        for (std::size_t i = 0; i < bytes; ++i) rgba[i] = static_cast<std::uint8_t>(i * 37 + 5);
        tavrinel_base::cpu::force_portable(true);
        const auto portable = swapped(rgba);
        tavrinel_base::cpu::force_portable(false);
        EXPECT_EQ(swapped(rgba), portable) << bytes;
        for (std::size_t p = 0; p + 4 <= bytes; p += 4) {
            ASSERT_EQ(portable[p], rgba[p + 2]);
            ASSERT_EQ(portable[p + 2], rgba[p]);
        }
    }
}

}  // namespace

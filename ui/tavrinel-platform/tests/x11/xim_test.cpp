// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>
// clang-format off
#include "tavrinel-platform/x11/xim.h"
// clang-format on

#include <cmath>
#include <limits>

namespace x = tavrinel_platform::x11;
namespace tp = tavrinel_platform;

namespace {

TEST(X11ImeArea, DevicePixelsTruncateAndSaturate) {
    const double nan = std::nan("");
    const double big = 1e12;
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
    struct Case {
        const char* what;
        tp::Rect area;
        double scale;
        x::ImeRect expected;
    } cases[] = {
        {"150 %", {10, 20, 2, 18}, 1.5, {15, 30, 18, 57}},
        {"truncated towards zero", {0.9, -0.9, 1.3, 2.2}, 1, {0, 0, 2, 1}},
        {"not a number is 0", {nan, 5, 1, nan}, 1, {0, 5, 0, 0}},
        {"saturated", {big, -big, big, 0}, 2, {max, min, max, min}},
    };
    for (const Case& c : cases) EXPECT_EQ(x::ime_rect(c.area, c.scale), c.expected) << c.what;
}

TEST(X11ImeArea, HandedOnOnlyWhenItChanges) {
    x::ImeArea area;
    const auto first = area.update({10, 20, 2, 18}, 1.5);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->x, 15);
    EXPECT_EQ(first->y, 57);
    EXPECT_FALSE(area.update({10, 20, 2, 18}, 1.5).has_value()) << "the same four values";
    EXPECT_TRUE(area.update({10, 20, 2, 19}, 1.5).has_value()) << "the height alone changed";
    EXPECT_FALSE(area.update({10, 20, 2, 19}, 1.5).has_value());
    const double nan = std::nan("");
    EXPECT_TRUE(area.update({nan, 0, 0, 0}, 1).has_value());
    EXPECT_FALSE(area.update({nan, 0, 0, 0}, 1).has_value()) << "not a number twice is no change";
}

}  // namespace

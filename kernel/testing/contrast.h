// Shared by the test executables: how far apart two colours read, as the
// web's accessibility guidelines measure it (relative luminance of sRGB).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tavrinel_testing {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

inline double relative_luminance(Rgb c) {
    const auto linear = [](std::uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// From 1 (the same) to 21 (black and white).
inline double contrast_ratio(Rgb a, Rgb b) {
    const double la = relative_luminance(a), lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace tavrinel_testing

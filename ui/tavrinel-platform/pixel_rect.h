#pragma once
// A rectangle of a frame in device pixels.
#include <cstdint>

namespace tavrinel_platform {

struct PixelRect {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

}  // namespace tavrinel_platform

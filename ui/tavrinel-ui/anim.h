#pragma once
// Values eased from one number to another over time along a cubic Bézier
// curve from (0, 0) to (1, 1), as interface transitions use them.
#include <cstdint>

namespace tavrinel_ui::anim {

struct Tween {
    float x1 = 0, y1 = 0, x2 = 1, y2 = 1;  // the curve's two inner control points
    std::uint64_t start = 0;               // milliseconds
    std::uint64_t duration = 0;            // milliseconds; 0 is at its end at once
    float from = 0, to = 0;

    struct Sample {
        bool running = false;
        float value = 0;
    };
    Sample at(std::uint64_t now) const;
};

}  // namespace tavrinel_ui::anim

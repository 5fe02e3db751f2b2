#pragma once
// The per-pixel bounds the peer comparisons allow, from the boundary
// segments of what was drawn (closed device polylines).
#include <algorithm>
#include <cmath>
#include <vector>

#include "tavrinel-raster/path.h"

namespace raster_test::peers {

using tavrinel_raster::path::Point;

// How close a segment may pass to a pixel and still count as touching it:
// the peers round coordinates to 1/256 (cairo) and 1/64 (FreeType).
constexpr float touch_margin = 1.0f / 32;

// Whether the segment p-q meets the box [x0, x1] × [y0, y1].
inline bool meets(Point p, Point q, float x0, float y0, float x1, float y1) {
    float t0 = 0, t1 = 1;
    const float dx = q.x - p.x, dy = q.y - p.y;
    const float ps[4] = {-dx, dx, -dy, dy};
    const float qs[4] = {p.x - x0, x1 - p.x, p.y - y0, y1 - p.y};
    for (int k = 0; k < 4; ++k) {
        if (ps[k] == 0) {
            if (qs[k] < 0) return false;
            continue;
        }
        const float r = qs[k] / ps[k];
        if (ps[k] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    return true;
}

// The largest difference allowed at each pixel for these device polylines.
// `curved`, when given, marks per line the segments that flatten a curve:
// where the peers drew the curve itself, pixels within the flattening
// tolerance of such a segment allow 26 levels more.
inline std::vector<int> bounds(const std::vector<std::vector<Point>>& lines, int w, int h, int per_event, int crossing,
                               int extra, const std::vector<std::vector<bool>>* curved = nullptr) {
    std::vector<int> out(static_cast<std::size_t>(w) * h, 0);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const auto& line = lines[li];
        const std::size_t n = line.size();
        for (std::size_t s = 0; s < n; ++s) {
            const Point p = line[s], q = line[(s + 1) % n];
            const bool curve = curved && (*curved)[li][s];
            const float m = touch_margin + (curve ? 0.1f : 0.0f);
            const int x_lo = std::max(0, int(std::floor(std::min(p.x, q.x) - m)));
            const int x_hi = std::min(w - 1, int(std::floor(std::max(p.x, q.x) + m)));
            const int y_lo = std::max(0, int(std::floor(std::min(p.y, q.y) - m)));
            const int y_hi = std::min(h - 1, int(std::floor(std::max(p.y, q.y) + m)));
            for (int y = y_lo; y <= y_hi; ++y)
                for (int x = x_lo; x <= x_hi; ++x) {
                    if (!meets(p, q, x - m, y - m, x + 1 + m, y + 1 + m)) continue;
                    // From the top edge to the bottom edge, well inside the sides.
                    const float ylo = std::min(p.y, q.y), yhi = std::max(p.y, q.y);
                    bool through = ylo <= y && yhi >= y + 1 && p.y != q.y;
                    if (through) {
                        for (float yy : {float(y), float(y + 1)}) {
                            const float xx = p.x + (q.x - p.x) * (yy - p.y) / (q.y - p.y);
                            through &= xx >= x + m && xx <= x + 1 - m;
                        }
                    }
                    out[static_cast<std::size_t>(y) * w + x] +=
                        (through ? crossing : per_event) + extra + (curve ? 26 : 0);
                }
        }
    }
    return out;
}

}  // namespace raster_test::peers

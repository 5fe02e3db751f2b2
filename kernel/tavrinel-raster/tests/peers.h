#pragma once
// The peer rasterisers the tests hold this library against, each drawing
// into an 8-bit coverage buffer of its own: FreeType's grey rasteriser and
// cairo's image backend. Both get device-space contours: polylines (what
// this library flattened) or curves.
#include <cstdint>
#include <vector>

#include "tavrinel-raster/path.h"
#include "tavrinel-raster/scan.h"

namespace raster_test::peers {

// One contour in device pixels; `curve` marks points that are off-curve
// controls: 2 for a quadratic's, 3 for a cubic's (in pairs).
struct Contour {
    std::vector<tavrinel_raster::path::Point> points;
    std::vector<std::uint8_t> kind;  // 0 on the curve, 2 quadratic control, 3 cubic control
};

struct Coverage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> alpha;  // row-major, one byte per pixel
    int at(int x, int y) const { return alpha[static_cast<std::size_t>(y) * width + x]; }
};

bool have_freetype();
bool have_cairo();

Coverage freetype_fill(const std::vector<Contour>& contours, tavrinel_raster::scan::FillRule rule, int w, int h);
Coverage cairo_fill(const std::vector<Contour>& contours, tavrinel_raster::scan::FillRule rule, int w, int h);

enum class CairoCap { Butt, Round, Square };
enum class CairoJoin { Miter, Round, Bevel };
// Open or closed polylines stroked by cairo with the given pen.
Coverage cairo_stroke(const std::vector<tavrinel_raster::path::Polyline>& lines, float width, CairoCap cap,
                      CairoJoin join, float miter_limit, int w, int h);

// A premultiplied RGBA8 source drawn by cairo through an affine transform
// (device = T(source)), bilinear, without extending its borders; the result
// as premultiplied RGBA8.
std::vector<std::uint8_t> cairo_draw(const std::vector<std::uint8_t>& source, int sw, int sh, const float t[6], int w,
                                     int h);

}  // namespace raster_test::peers

/*
 * Draws the same contours, strokes and images through FreeType and cairo and hands the pixels back
 * as plain byte buffers. Each library is a compile-time choice: without its macro the functions
 * still exist, but the matching have_ function returns false and the drawing functions return no
 * pixels, so callers ask first. The cairo fill and stroke share one path for copying a surface
 * out, while FreeType writes straight into the result. No state is kept between calls.
 */
#include "peers.h"

#include <cmath>
#include <cstring>

#if defined(TAVRINEL_HAVE_FREETYPE)
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#endif
#if defined(TAVRINEL_HAVE_CAIRO)
#include <cairo.h>
#endif

namespace raster_test::peers {

using tavrinel_raster::scan::FillRule;

#if defined(TAVRINEL_HAVE_FREETYPE)
bool have_freetype() {
    return true;
}

// The contours go into one outline before rendering, so the fill rule sees them together and an
// inner contour can cut a hole. Counts are narrowed to short, so the contours together must stay
// within 32767 points.
Coverage freetype_fill(const std::vector<Contour>& contours, FillRule rule, int w, int h) {
    Coverage out{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, 0)};
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> ends;
    for (const Contour& c : contours) {
        // Flipping y happens before scaling: with h = 10, a point at y = 2.5 becomes (10 - 2.5) *
        // 64 = 480.
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            // 26.6 fixed point, y up from the bottom of the buffer.
            points.push_back({std::lround(c.points[i].x * 64.0), std::lround((h - c.points[i].y) * 64.0)});
            tags.push_back(c.kind[i] == 0 ? FT_CURVE_TAG_ON : c.kind[i] == 2 ? FT_CURVE_TAG_CONIC : FT_CURVE_TAG_CUBIC);
        }
        // FreeType wants the index of a contour's last point in the joined array: contours of 4
        // and 3 points give 3 and 6.
        ends.push_back(static_cast<short>(points.size() - 1));
    }
    FT_Outline outline{};
    outline.n_points = static_cast<short>(points.size());
    outline.n_contours = static_cast<short>(ends.size());
    // The outline borrows the vectors' storage, so they must not grow or go away before the render
    // call.
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = ends.data();
    outline.flags = rule == FillRule::EvenOdd ? FT_OUTLINE_EVEN_ODD_FILL : FT_OUTLINE_NONE;

    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Bitmap bitmap{};
    bitmap.rows = static_cast<unsigned>(h);
    bitmap.width = static_cast<unsigned>(w);
    bitmap.pitch = w;  // positive: the first row is the top
    bitmap.buffer = out.alpha.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    FT_Raster_Params params{};
    params.target = &bitmap;
    params.source = &outline;
    // Without the direct flag, coverage is written to the target bitmap, here the memory of
    // out.alpha, and not passed to a span callback.
    params.flags = FT_RASTER_FLAG_AA;
    FT_Outline_Render(library, &outline, &params);
    FT_Done_FreeType(library);
    return out;
}
#else
bool have_freetype() {
    return false;
}
// The size is set but alpha is empty, so Coverage::at must not be called on this result.
Coverage freetype_fill(const std::vector<Contour>&, FillRule, int w, int h) {
    return {w, h, {}};
}
#endif

#if defined(TAVRINEL_HAVE_CAIRO)
bool have_cairo() {
    return true;
}

namespace {

Coverage read_a8(cairo_surface_t* s, int w, int h) {
    // Cairo may hold back drawing until a flush, so this comes before the pixels are read.
    cairo_surface_flush(s);
    Coverage out{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h)};
    // Cairo pads A8 rows to a multiple of four bytes, so a width of 5 has a stride of 8; the rows
    // are copied one by one to drop the padding.
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y) std::memcpy(out.alpha.data() + static_cast<std::size_t>(y) * w, data + y * stride, w);
    return out;
}

// Appends one closed contour to the current path. It needs at least one point, and points[0] must
// lie on the curve because the path starts there.
void add_contour(cairo_t* cr, const Contour& c) {
    cairo_move_to(cr, c.points[0].x, c.points[0].y);
    std::size_t i = 1;
    const std::size_t n = c.points.size();
    // Indices wrap, so a curve whose controls are the last points ends on points[0].
    auto at = [&](std::size_t k) { return c.points[k % n]; };
    tavrinel_raster::path::Point last = c.points[0];
    while (i <= n) {
        const std::uint8_t kind = c.kind[i % n];
        if (i == n && kind == 0) break;  // back at the start: close_path draws the last segment
        if (kind == 0) {
            last = at(i);
            cairo_line_to(cr, last.x, last.y);
            i += 1;
        } else if (kind == 2) {
            // From x = 0 with control 3 and end 0, both cubic controls land at 2; the two curves
            // then agree at 1.5 half way.
            const auto q = at(i), e = at(i + 1);
            // The quadratic as the cubic it equals.
            cairo_curve_to(cr, last.x + 2.0 / 3 * (q.x - last.x), last.y + 2.0 / 3 * (q.y - last.y),
                           e.x + 2.0 / 3 * (q.x - e.x), e.y + 2.0 / 3 * (q.y - e.y), e.x, e.y);
            last = e;
            i += 2;
        } else {
            const auto a = at(i), b = at(i + 1), e = at(i + 2);
            cairo_curve_to(cr, a.x, a.y, b.x, b.y, e.x, e.y);
            last = e;
            i += 3;
        }
    }
    cairo_close_path(cr);
}

}  // namespace

Coverage cairo_fill(const std::vector<Contour>& contours, FillRule rule, int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_set_fill_rule(cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    // An A8 surface stores alpha alone, so opaque black leaves the coverage itself in the buffer.
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    for (const Contour& c : contours)
        if (!c.points.empty()) add_contour(cr, c);
    // This reaches cairo's own function, not a recursion: cairo_t is a global type, so
    // argument-dependent lookup adds the C function to the overloads.
    cairo_fill(cr);
    Coverage out = read_a8(s, w, h);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return out;
}

// Polylines must hold at least one point each, since points[0] is read unconditionally. They are
// stroked as one path, so overlaps between them are not painted twice.
Coverage cairo_stroke(const std::vector<tavrinel_raster::path::Polyline>& lines, float width, CairoCap cap,
                      CairoJoin join, float miter_limit, int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, cap == CairoCap::Butt    ? CAIRO_LINE_CAP_BUTT
                           : cap == CairoCap::Round ? CAIRO_LINE_CAP_ROUND
                                                    : CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, join == CairoJoin::Miter   ? CAIRO_LINE_JOIN_MITER
                            : join == CairoJoin::Round ? CAIRO_LINE_JOIN_ROUND
                                                       : CAIRO_LINE_JOIN_BEVEL);
    cairo_set_miter_limit(cr, miter_limit);
    for (const auto& l : lines) {
        cairo_move_to(cr, l.points[0].x, l.points[0].y);
        for (std::size_t i = 1; i < l.points.size(); ++i) cairo_line_to(cr, l.points[i].x, l.points[i].y);
        // Closing puts a join at the start point, where an open line gets two caps.
        if (l.closed) cairo_close_path(cr);
    }
    cairo_stroke(cr);
    Coverage out = read_a8(s, w, h);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return out;
}

std::vector<std::uint8_t> cairo_draw(const std::vector<std::uint8_t>& source, int sw, int sh, const float t[6], int w,
                                     int h) {
    cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sw, sh);
    cairo_surface_flush(src);
    unsigned char* sd = cairo_image_surface_get_data(src);
    const int sstride = cairo_image_surface_get_stride(src);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const std::uint8_t* p = &source[(static_cast<std::size_t>(y) * sw + x) * 4];
            // ARGB32 is a 32-bit word in native byte order with alpha on top, so the pixel is
            // built as an integer and copied whole, which holds on either endianness.
            const std::uint32_t argb =
                std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
            std::memcpy(sd + y * sstride + x * 4, &argb, 4);
        }
    // Cairo has to be told that the pixels were written behind its back.
    cairo_surface_mark_dirty(src);
    cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(dst);
    cairo_matrix_t m;
    cairo_matrix_init(&m, t[0], t[1], t[2], t[3], t[4], t[5]);
    // The transform must be set before the source, because cairo fixes a pattern to the user space
    // in force when the source is set.
    cairo_transform(cr, &m);
    cairo_set_source_surface(cr, src, 0, 0);
    // Filter and extend belong to the pattern that set_source_surface just made, so they can only
    // be set after it.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
    cairo_paint(cr);
    cairo_surface_flush(dst);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    const unsigned char* dd = cairo_image_surface_get_data(dst);
    const int dstride = cairo_image_surface_get_stride(dst);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t argb;
            std::memcpy(&argb, dd + y * dstride + x * 4, 4);
            std::uint8_t* p = &out[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = argb >> 16 & 255;
            p[1] = argb >> 8 & 255;
            p[2] = argb & 255;
            p[3] = argb >> 24;
        }
    cairo_destroy(cr);
    cairo_surface_destroy(dst);
    cairo_surface_destroy(src);
    return out;
}
#else
bool have_cairo() {
    return false;
}
Coverage cairo_fill(const std::vector<Contour>&, FillRule, int w, int h) {
    return {w, h, {}};
}
Coverage cairo_stroke(const std::vector<tavrinel_raster::path::Polyline>&, float, CairoCap, CairoJoin, float, int w,
                      int h) {
    return {w, h, {}};
}
std::vector<std::uint8_t> cairo_draw(const std::vector<std::uint8_t>&, int, int, const float[6], int, int) {
    return {};
}
#endif

}  // namespace raster_test::peers

#pragma once
// What a frame drew, recorded instead of rasterised: each operation in
// drawing order with the device pixels it may touch and a key of what it
// draws there. The painter replays a list into any part of the canvas with
// the pixels drawing it directly would give there.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "tavrinel-raster/path.h"
#include "tavrinel-raster/pixmap.h"
#include "tavrinel-raster/stroke.h"
#include "tavrinel-ui/color.h"
#include "tavrinel-ui/geom.h"
#include "tavrinel-ui/text/fonts.h"

namespace tavrinel_ui::paint {

using color::Color;

// Device pixels: left and top inside, right and bottom outside.
struct DeviceBox {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const DeviceBox&, const DeviceBox&) = default;
};

inline DeviceBox meet(const DeviceBox& a, const DeviceBox& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

struct Covered;

// Kept rows moved by (dx, dy) and cut to the box (left, top, right,
// bottom) blend as the rows so moved and cut would.
struct RowShift {
    std::int64_t dx = 0, dy = 0;
    std::array<std::int64_t, 4> box{-(std::int64_t{1} << 62), -(std::int64_t{1} << 62), std::int64_t{1} << 62,
                                    std::int64_t{1} << 62};
};

struct DrawOp {
    enum class Kind : std::uint8_t { Clear, Rect, Rows, Icon, Path, Image, UnderBegin, UnderEnd };
    Kind kind = Kind::Rect;
    DeviceBox bounds;
    // Equal keys draw equal pixels: coverage is immutable and kept alive by
    // the list, so its address stands for its rows.
    std::uint64_t key = 0;
    tavrinel_raster::pixmap::Rgba pre{};
    std::shared_ptr<const text::GlyphCoverage> rows;
    // Rows: where they land, so a scrolled text keeps its rows, not a copy.
    RowShift shift;
    std::shared_ptr<const std::vector<text::GlyphCoverage>> icon;
    // A mask the rows blend through, when it is not simply their box.
    std::shared_ptr<const tavrinel_raster::pixmap::Mask> mask;
    // Path: the outline, its fill or stroke, under the clip it was drawn in.
    std::shared_ptr<const tavrinel_raster::path::Path> path;
    // Path: outlines stroked one after the other instead, when set.
    std::shared_ptr<const std::vector<tavrinel_raster::path::Path>> paths;
    std::optional<tavrinel_raster::stroke::Stroke> stroke;
    Color color{};
    geom::Rect rect{};  // Image: where it goes
    // Image: the innermost clip's device rectangle, and how `rect` meets it.
    std::optional<std::array<std::int32_t, 4>> clip_key;
    std::uint8_t clip_kind = 0;
    std::shared_ptr<const tavrinel_raster::pixmap::Pixmap> image;
    // Image: the source rows drawn (first, count); a count of 0 is all of them.
    std::pair<std::uint32_t, std::uint32_t> image_rows{};
    bool opaque = false;
    // UnderBegin: the pixels a later opaque fill covers whole.
    std::shared_ptr<const Covered> covered;
};

// One value into a running key (the multiply-xor of a 64-bit hash).
inline std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 32);
}

struct DrawList {
    std::vector<DrawOp> ops;
    void clear() { ops.clear(); }
};

}  // namespace tavrinel_ui::paint

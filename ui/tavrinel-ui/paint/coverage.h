#pragma once
// Coverage of shapes drawn again in place, frame after frame: the rows a
// fill would blend, kept by what the shape is and where it lands, so that
// redrawing a rounded rectangle or a circle rasterises nothing.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "tavrinel-raster/scan.h"
#include "tavrinel-ui/text/fonts.h"

namespace tavrinel_ui::paint {

struct ShapeKey {
    std::uint8_t kind = 0;                  // which painter call
    std::array<std::uint32_t, 7> values{};  // its arguments and the scale, as bits
    std::array<std::int64_t, 4> box{};      // left, top, right, bottom
    auto operator<=>(const ShapeKey&) const = default;
};

using ShapeCoverage = std::shared_ptr<const text::GlyphCoverage>;

// The rows of filling the edges (non-zero) into the box, as blending them
// needs them: long empty runs left out and long full ones sharing one block
// of 255s, so that a large shape costs about its outline, not its area.
text::GlyphCoverage compact_coverage(const tavrinel_raster::scan::Edges& edges, const std::array<std::int64_t, 4>& box);

// Emptied whole when it would pass this many bytes; one coverage larger
// than a quarter of it (a shape the size of the window) is drawn but not kept.
inline constexpr std::size_t shape_coverage_bytes = 16u << 20;

class CoverageCache {
  public:
    // The cached rows, or those of rasterising `edges()` into the box.
    ShapeCoverage get(const ShapeKey& key, const std::function<tavrinel_raster::scan::Edges()>& edges);

  private:
    std::map<ShapeKey, ShapeCoverage> kept_;
    std::size_t bytes_ = 0;
};

}  // namespace tavrinel_ui::paint

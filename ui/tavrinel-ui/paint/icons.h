#pragma once
// The built-in interface icons: SVG bodies on a 20 by 20 grid, parsed on
// first use and kept for the life of the window.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "tavrinel-raster/geom.h"
#include "tavrinel-ui/paint/coverage.h"
#include "tavrinel-ui/svg.h"
#include "tavrinel-ui/text/fonts.h"

namespace tavrinel_ui::paint {

struct IconSource {
    std::string_view name;
    std::string_view body;
};

// Sorted by name in byte order; the same in every window program.
std::span<const IconSource> icon_table();
// The shapes of text marks the icons lack ("mark-…"), sorted the same way;
// the cache finds them by name like the icons.
std::span<const IconSource> mark_table();

using IconShapes = std::shared_ptr<const std::vector<svg::IconShape>>;
// The rows each shape of an icon blends, in the icon's order.
using IconCoverage = std::shared_ptr<const std::vector<text::GlyphCoverage>>;

// Coverage kept before the cache is emptied whole: every icon of a few
// windows' worth of toolbars at two scales.
inline constexpr std::size_t icon_coverage_bytes = 8u << 20;

class Icons {
  public:
    // None for an unknown name or a body that does not parse (not kept).
    IconShapes get(std::string_view name);

    // The coverage of drawing the icon with this transform into this box
    // (left, top, right, bottom): exactly the rows filling and stroking its
    // shapes would blend, kept so that an icon redrawn in place costs no
    // rasterising. None as `get` gives none.
    IconCoverage coverage(std::string_view name, const tavrinel_raster::geom::Transform& transform,
                          const std::array<std::int64_t, 4>& box);

    // The painter's rounded rectangles and circles, kept beside the icons
    // for the life of the window.
    CoverageCache shapes;

  private:
    struct CoverageKey {
        std::string_view name;  // a row of the icon table
        std::array<std::uint32_t, 6> transform;
        std::array<std::int64_t, 4> box;
        auto operator<=>(const CoverageKey&) const = default;
    };
    std::map<std::string_view, IconShapes, std::less<>> cache_;
    std::map<CoverageKey, IconCoverage> coverage_;
    std::size_t coverage_bytes_ = 0;
};

}  // namespace tavrinel_ui::paint

#include "tavrinel-ui/paint/coverage.h"

namespace tavrinel_ui::paint {

ShapeCoverage CoverageCache::get(const ShapeKey& key, const std::function<tavrinel_raster::scan::Edges()>& edges) {
    if (auto hit = kept_.find(key); hit != kept_.end()) return hit->second;
    auto made = std::make_shared<text::GlyphCoverage>(text::GlyphCoverage::of(edges(), key.box));
    const std::size_t bytes = made->cost();
    if (bytes > shape_coverage_bytes / 4) return made;
    if (bytes_ + bytes > shape_coverage_bytes) {
        kept_.clear();
        bytes_ = 0;
    }
    bytes_ += bytes;
    kept_.emplace(key, made);
    return made;
}

}  // namespace tavrinel_ui::paint

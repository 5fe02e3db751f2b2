#include "tavrinel-ui/paint/coverage.h"

namespace tavrinel_ui::paint {

ShapeCoverage CoverageCache::get(const ShapeKey& key, const std::function<tavrinel_raster::scan::Edges()>& edges) {
    if (auto hit = kept_.find(key); hit != kept_.end()) return hit->second;
    auto made = std::make_shared<text::GlyphCoverage>();
    edges().rasterize_rows({key.box[0], key.box[1], key.box[2], key.box[3]}, tavrinel_raster::scan::FillRule::NonZero,
                           [&](std::int32_t y, std::int32_t x, std::span<const std::uint8_t> cov) {
                               made->rows.push_back({y, x, static_cast<std::uint32_t>(made->bytes.size()),
                                                     static_cast<std::uint32_t>(cov.size())});
                               made->bytes.insert(made->bytes.end(), cov.begin(), cov.end());
                           });
    const std::size_t bytes = made->bytes.size() + made->rows.size() * sizeof(text::GlyphCoverage::Row) + 64;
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

/*
 * Finds an icon by name, parses its SVG body once and keeps both the shapes and the coverage of
 * drawing them. A request for coverage goes through get for the shapes, then looks up the row
 * name, transform and box, and rasterises on a miss.
 */
#include "tavrinel-ui/paint/icons.h"

#include <algorithm>
#include <bit>

#include "tavrinel-raster/pixmap.h"
#include "tavrinel-raster/stroke.h"

namespace tavrinel_ui::paint {

namespace {

const IconSource* source_of(std::string_view name) {
    for (const std::span<const IconSource> table : {icon_table(), mark_table()}) {
        // The binary search lands on the first name not less than the one asked for, so the names
        // are compared again before the row counts as found.
        const auto row = std::ranges::lower_bound(table, name, {}, &IconSource::name);
        if (row != table.end() && row->name == name) return &*row;
    }
    return nullptr;
}

}  // namespace

IconShapes Icons::get(std::string_view name) {
    const IconSource* row = source_of(name);
    if (row == nullptr) return nullptr;
    if (auto hit = cache_.find(row->name); hit != cache_.end()) return hit->second;
    auto shapes = svg::parse_icon(row->body);
    if (!shapes) return nullptr;
    auto kept = std::make_shared<const std::vector<svg::IconShape>>(std::move(*shapes));
    cache_.emplace(row->name, kept);
    return kept;
}

IconCoverage Icons::coverage(std::string_view name, const tavrinel_raster::geom::Transform& t,
                             const std::array<std::int64_t, 4>& box) {
    const IconShapes shapes = get(name);
    if (!shapes) return nullptr;
    // The key takes the table's own name, not the caller's, whose text may be gone by the next
    // lookup.
    const IconSource* row = source_of(name);
    const CoverageKey key{
        row->name,
        {std::bit_cast<std::uint32_t>(t.sx), std::bit_cast<std::uint32_t>(t.ky), std::bit_cast<std::uint32_t>(t.kx),
         std::bit_cast<std::uint32_t>(t.sy), std::bit_cast<std::uint32_t>(t.tx), std::bit_cast<std::uint32_t>(t.ty)},
        box};
    if (auto hit = coverage_.find(key); hit != coverage_.end()) return hit->second;

    namespace raster = tavrinel_raster;
    const raster::stroke::Stroke stroke{1.5f, 4, raster::stroke::LineCap::Round, raster::stroke::LineJoin::Round};
    auto made = std::make_shared<std::vector<text::GlyphCoverage>>();
    std::size_t bytes = 0;
    for (const svg::IconShape& shape : *shapes) {
        // A filled shape gives the edges of its path, any other the edges of its stroke, both
        // already in device pixels.
        const raster::scan::Edges edges = shape.fill ? raster::pixmap::path_edges(shape.path, t)
                                                     : raster::stroke::stroke_edges(shape.path, stroke, t);
        bytes += made->emplace_back(text::GlyphCoverage::of(edges, box)).cost();
    }
    // Emptying the map leaves coverage still held by recorded operations alive.
    if (coverage_bytes_ + bytes > icon_coverage_bytes) {
        coverage_.clear();
        coverage_bytes_ = 0;
    }
    coverage_bytes_ += bytes;
    coverage_.emplace(key, made);
    return made;
}

}  // namespace tavrinel_ui::paint

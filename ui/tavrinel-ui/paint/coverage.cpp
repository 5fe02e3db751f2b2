/*
 * Turns the edges of a shape into rows of coverage and keeps them by shape and box, so that a
 * repeated draw finds its rows ready. A miss in the cache rasterises through compact_coverage,
 * counts the cost of the result and keeps it within a byte budget. Rows go out as shared pointers,
 * so a caller's copy outlives an emptied cache.
 */
#include "tavrinel-ui/paint/coverage.h"

#include <algorithm>
#include <limits>

namespace tavrinel_ui::paint {

namespace {

// Runs at least this long are not kept byte by byte: an empty one is left
// out, a full one shares the block of 255s at the end of the bytes.
constexpr std::size_t long_run = 16;
constexpr std::uint32_t full_mark = std::numeric_limits<std::uint32_t>::max();

}  // namespace

text::GlyphCoverage compact_coverage(const tavrinel_raster::scan::Edges& edges,
                                     const std::array<std::int64_t, 4>& box) {
    text::GlyphCoverage out;
    std::uint32_t widest = 0;
    auto literal = [&](std::int32_t y, std::int32_t x, std::span<const std::uint8_t> bytes) {
        if (bytes.empty()) return;
        out.rows.push_back(
            {y, x, static_cast<std::uint32_t>(out.bytes.size()), static_cast<std::uint32_t>(bytes.size())});
        out.bytes.insert(out.bytes.end(), bytes.begin(), bytes.end());
    };
    edges.rasterize_rows({box[0], box[1], box[2], box[3]}, tavrinel_raster::scan::FillRule::NonZero,
                         [&](std::int32_t y, std::int32_t x, std::span<const std::uint8_t> cov) {
                             std::size_t start = 0;  // of the bytes not yet kept
                             for (std::size_t i = 0; i < cov.size();) {
                                 const std::uint8_t c = cov[i];
                                 std::size_t end = i + 1;
                                 while (end < cov.size() && cov[end] == c) ++end;
                                 // Splits the row at a long run. With x 10 and 5 edge bytes, 40 of
                                 // 255 and 5 edge bytes, this keeps a literal at 10, a full row of
                                 // 40 at 15 and a literal at 55.
                                 if (end - i >= long_run && (c == 0 || c == 255)) {
                                     literal(y, x + static_cast<std::int32_t>(start), cov.subspan(start, i - start));
                                     if (c == 255) {
                                         const auto n = static_cast<std::uint32_t>(end - i);
                                         // The shared block's place is known only once all literal
                                         // bytes are in, so the row carries a mark that is swapped
                                         // for it at the end.
                                         out.rows.push_back({y, x + static_cast<std::int32_t>(i), full_mark, n});
                                         widest = std::max(widest, n);
                                     }
                                     start = end;
                                 }
                                 i = end;
                             }
                             literal(y, x + static_cast<std::int32_t>(start), cov.subspan(start));
                         });
    // The block is as long as the widest full run, so each full row finds enough 255s in it, and
    // an offset of at least full_from tells such a row from a literal one.
    const auto block = static_cast<std::uint32_t>(out.bytes.size());
    out.full_from = block;
    out.bytes.resize(out.bytes.size() + widest, 255);
    for (auto& row : out.rows)
        if (row.offset == full_mark) row.offset = block;
    return out;
}

ShapeCoverage CoverageCache::get(const ShapeKey& key, const std::function<tavrinel_raster::scan::Edges()>& edges) {
    if (auto hit = kept_.find(key); hit != kept_.end()) return hit->second;
    auto made = std::make_shared<text::GlyphCoverage>(compact_coverage(edges(), key.box));
    const std::size_t bytes = made->cost();
    // Over 4 MiB: keeping it would soon push out the small shapes that are redrawn most cheaply.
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

/*
 * Turns glyph outlines into reusable coverage images and blends them onto pixels. A draw's
 * transform is split by `place` into a cache key, a whole-pixel position and a local transform
 * with the remaining fraction. The key is looked up in a `Front`, then in the shared `Store`,
 * which runs the caller's `make` on a miss. `composite` finally lays the image's rows at the
 * whole-pixel position. Image and key must come from the same `Placement`, or one glyph's pixels
 * would be served for another.
 */
#include "tavrinel-raster/glyph_images.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "tavrinel-raster/composite.h"

namespace tavrinel_raster::glyph_images {

std::size_t KeyHash::operator()(const Key& k) const {
    std::uint64_t h = 0xCBF29CE484222325ull ^ k.face;
    h = (h ^ k.glyph) * 0x100000001B3ull;
    for (std::uint32_t v : k.linear) h = (h ^ v) * 0x100000001B3ull;
    h = (h ^ k.y_fraction) * 0x100000001B3ull;
    h = (h ^ k.x_step) * 0x100000001B3ull;
    // Multiplication carries differences only upward, and a face's namespace sits in the upper 32
    // bits. Folding high bits down lets it reach the low bits that choose among 16 shards.
    return static_cast<std::size_t>(h ^ (h >> 29));
}

std::optional<Image> Image::of(const path::Path& outline, const geom::Transform& local) {
    const scan::Edges edges = pixmap::path_edges(outline, local);
    Image out;
    // An outline without edges, such as a space, gives an image with no rows rather than none, so
    // it can be cached and draws nothing.
    if (edges.edges.empty()) return out;
    // One pixel spare each side for the scan converter's rounding.
    const double left = std::floor(edges.min_x) - 1, right = std::ceil(edges.max_x) + 1;
    const double top = std::floor(edges.min_y) - 1, bottom = std::ceil(edges.max_y) + 1;
    // The negated comparison refuses a NaN area too. Edges from 0.2 to 9.7 give left −1 and right
    // 11, so 12 columns count towards the limit.
    if (!((right - left) * (bottom - top) <= static_cast<double>(max_glyph_pixels))) return std::nullopt;
    const scan::ClipBox box{static_cast<std::int64_t>(left), static_cast<std::int64_t>(top),
                            static_cast<std::int64_t>(right), static_cast<std::int64_t>(bottom)};
    edges.rasterize_rows(
        box, scan::FillRule::NonZero, [&](std::int32_t y, std::int32_t x, std::span<const std::uint8_t> cov) {
            // The offset is read before the bytes are appended. Rows keep offsets, not pointers,
            // because `bytes` moves as it grows.
            out.rows.push_back(
                {y, x, static_cast<std::uint32_t>(out.bytes.size()), static_cast<std::uint32_t>(cov.size())});
            out.bytes.insert(out.bytes.end(), cov.begin(), cov.end());
        });
    // `cost` counts sizes, not capacities, so spare capacity would escape the store's budget.
    out.rows.shrink_to_fit();
    out.bytes.shrink_to_fit();
    return out;
}

std::optional<Placement> place(std::uint64_t face, std::uint32_t glyph, const geom::Transform& t) {
    // Written as negated tests so that NaN fails as well; what passes also fits the int32 casts
    // below.
    if (!(std::fabs(t.tx) < max_offset) || !(std::fabs(t.ty) < max_offset)) return std::nullopt;
    // For tx = 10.9 this is 44, giving pixel 11 and step 0. For tx = −0.3 it is −1, giving pixel
    // −1 and step 3, so the step is not negative left of the origin.
    const float quarters = std::round(t.tx * steps_per_pixel);
    const float whole_x = std::floor(quarters / steps_per_pixel), whole_y = std::floor(t.ty);
    const float y_fraction = t.ty - whole_y;  // exact: both lie within one binade step
    const auto step = static_cast<std::uint32_t>(quarters - whole_x * steps_per_pixel);
    Placement p;
    p.key = {face,
             glyph,
             {std::bit_cast<std::uint32_t>(t.sx), std::bit_cast<std::uint32_t>(t.ky),
              std::bit_cast<std::uint32_t>(t.kx), std::bit_cast<std::uint32_t>(t.sy)},
             std::bit_cast<std::uint32_t>(y_fraction),
             step};
    p.x = static_cast<std::int32_t>(whole_x);
    p.y = static_cast<std::int32_t>(whole_y);
    // Built from the rounded step, not from t.tx, so every position that shares the key would make
    // the same image.
    p.local = {t.sx, t.ky, t.kx, t.sy, static_cast<float>(step) / steps_per_pixel, y_fraction};
    return p;
}

void composite(pixmap::PixmapMut& target, const Image& image, std::int32_t x, std::int32_t y, const pixmap::Rgba& color,
               const pixmap::Mask* mask) {
    if (color[3] == 0 || !target.usable()) return;
    const std::span<const std::uint8_t> bytes(image.bytes);
    if (!mask) {
        // A glyph's rows are short: straight to the coverage blend, the same
        // arithmetic as `blend_row` without its scan for runs of one byte.
        for (const Image::Row& row : image.rows) {
            const std::int64_t ty = std::int64_t{y} + row.y, tx = std::int64_t{x} + row.x;
            if (ty < target.top || ty >= target.bottom()) continue;
            // A row of 10 bytes at tx = −3 starts at byte 3 and fills columns 0 to 6.
            const std::int64_t first = std::max<std::int64_t>(0, -tx);
            const std::int64_t last = std::min<std::int64_t>(row.length, std::int64_t{target.width} - tx);
            if (first >= last) continue;
            composite::over_coverage(target.at(tx + first, ty), bytes.data() + row.offset + first,
                                     static_cast<std::size_t>(last - first), color);
        }
        return;
    }
    for (const Image::Row& row : image.rows) {
        const std::int64_t ty = std::int64_t{y} + row.y, tx = std::int64_t{x} + row.x;
        if (ty < target.top || ty >= target.bottom()) continue;
        // Only rows wholly outside are dropped here; `blend_row` cuts those that cross an edge.
        if (tx >= target.width || tx + row.length <= 0) continue;
        target.blend_row(static_cast<std::int32_t>(ty), static_cast<std::int32_t>(tx),
                         bytes.subspan(row.offset, row.length), color, mask);
    }
}

// At least one shard keeps the modulo and the division in `get` from dividing by zero; the upper
// bound keeps the index inside `shards_`.
Store::Store(std::size_t budget, std::size_t shards)
    : budget_(budget), shard_count_(std::clamp<std::size_t>(shards, 1, max_shards)) {}

std::uint64_t Store::namespace_id() {
    // The low 32 bits stay free for the caller's face number. Relaxed order is enough, since only
    // the uniqueness of the number matters.
    return next_namespace_.fetch_add(1, std::memory_order_relaxed) << 32;
}

ImageRef Store::get(const Key& key, const Make& make) {
    Shard& shard = shards_[KeyHash{}(key) % shard_count_];
    {
        std::lock_guard guard(shard.lock);
        if (auto hit = shard.index.find(key); hit != shard.index.end()) {
            // Splicing relinks the node without moving it, so the iterator held in `index` stays
            // valid.
            shard.order.splice(shard.order.begin(), shard.order, hit->second);
            ++shard.hits;
            return hit->second->image;
        }
        ++shard.misses;
    }
    // Two threads that miss the same key may both run `make`; both misses are counted.
    std::optional<Image> made = make();
    // A refusal is not remembered, so the next request for this key runs `make` again.
    if (!made) {
        std::lock_guard guard(shard.lock);
        ++shard.refused;
        return nullptr;
    }
    auto image = std::make_shared<const Image>(std::move(*made));
    const std::size_t cost = image->cost();
    // With the defaults, 64 MiB over 16 shards leaves 4 MiB for each.
    const std::size_t room = budget_ / shard_count_;
    std::lock_guard guard(shard.lock);
    // Another thread may have made it meanwhile: keep the first.
    if (auto hit = shard.index.find(key); hit != shard.index.end()) return hit->second->image;
    if (cost > room) return image;  // drawn, not kept
    // As cost is at most `room`, the loop ends at the latest with an empty shard. The index entry
    // goes before the list node, whose key it needs. Images still referenced by callers outlive
    // their eviction.
    while (shard.bytes + cost > room && !shard.order.empty()) {
        shard.bytes -= shard.order.back().image->cost();
        shard.index.erase(shard.order.back().key);
        shard.order.pop_back();
        ++shard.evictions;
    }
    shard.order.push_front({key, image});
    shard.index.emplace(key, shard.order.begin());
    shard.bytes += cost;
    return image;
}

Stats Store::stats() const {
    Stats s;
    // Shards are locked one after another, so under load the totals are not a snapshot of a single
    // moment.
    for (const Shard& shard : shards_) {
        std::lock_guard guard(shard.lock);
        s.hits += shard.hits, s.misses += shard.misses, s.evictions += shard.evictions, s.refused += shard.refused;
        s.bytes += shard.bytes, s.entries += shard.index.size();
    }
    return s;
}

// Counters are kept, and images already handed out stay alive through their references.
void Store::clear() {
    for (Shard& shard : shards_) {
        std::lock_guard guard(shard.lock);
        shard.index.clear();
        shard.order.clear();
        shard.bytes = 0;
    }
}

std::shared_ptr<Store> shared_store() {
    static const std::shared_ptr<Store> store = std::make_shared<Store>();
    return store;
}

ImageRef Front::get(const Key& key, const Make& make) {
    // A hit here does not reach the store, so it neither refreshes the entry's place in the
    // eviction order nor counts in the store's statistics.
    if (auto hit = seen_.find(key); hit != seen_.end()) {
        ++hits_;
        return hit->second;
    }
    ImageRef image = store_.get(key, make);
    if (!image) return image;
    // Everything is dropped at once instead of tracking age; the images may still be found in the
    // store.
    if (seen_.size() >= max_entries) seen_.clear();
    seen_.emplace(key, image);
    return image;
}

}  // namespace tavrinel_raster::glyph_images

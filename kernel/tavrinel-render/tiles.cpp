/*
 * Renders a page in bands of rows and reuses the bands whose contents have not changed. For each
 * item the code works out which target rows it can reach, then mixes a hash of the item into the
 * print of each strip it touches. The tiled draw turns each band's print, place and zoom into a
 * key, copies the pixels the cache holds under that key, and paints and keeps the others. The
 * cache pairs a map with a recency list and counts how many page places show each key, so a band
 * leaves either through the budget or when its last place stops showing it.
 */
#include "tavrinel-render/tiles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace tavrinel_render::tiles {

namespace {

namespace doc = tavrinel_layout::document;

// Rows past an item's geometry its paint may reach: anti-aliasing, the
// one-pixel minimum of rules and the scan converter's rounding.
constexpr std::int64_t SLACK = 2;
// How far past its path a stroke may reach, in stroke widths (the miter limit).
constexpr float STROKE_REACH = 4.0f;

// A quarter of the type's range leaves room to add to or subtract from these ends without
// overflow.
constexpr Rows EVERY_ROW{std::numeric_limits<std::int64_t>::min() / 4, std::numeric_limits<std::int64_t>::max() / 4};

// There are 914400 EMU to an inch, so a length of 914400 at 96 dpi is 96 pixels.
float px(doc::Length l, float dpi) {
    return static_cast<float>(l.emu) * dpi / 914400.0f;
}

// Rows of the span [a, b] of target y, or every row when it is not finite.
Rows rows_of(float a, float b) {
    // The ends may come in either order, since a negative height puts b above a.
    const float lo = std::min(a, b), hi = std::max(a, b);
    // The 1e15 limit keeps the casts below well inside the 64-bit range. Falling back to every row
    // can only cause extra redraws.
    if (!std::isfinite(lo) || !std::isfinite(hi) || std::fabs(lo) > 1e15f || std::fabs(hi) > 1e15f) return EVERY_ROW;
    // The bottom is exclusive: a span of 114.7 to 130.2 becomes rows 112 to 134, that is 114 - 2
    // and 131 + 1 + 2.
    return {static_cast<std::int64_t>(std::floor(lo)) - SLACK, static_cast<std::int64_t>(std::ceil(hi)) + 1 + SLACK};
}

// The result depends on the order of the calls, so two overlapping items that swap places in the
// painting order give another print. The cache compares prints, not pixels, so whatever changes
// the paint has to be added here.
struct Hasher {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    void add(std::uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
    }
    void add(doc::Length l) { add(static_cast<std::uint64_t>(l.emu)); }
    // The length goes in first so that neighbouring strings cannot run together: "ab" then "c"
    // differs from "a" then "bc".
    void add(const std::string& s) {
        add(s.size());
        for (char c : s) add(static_cast<unsigned char>(c));
    }
    template <class T>
    void add(const std::optional<T>& v) {
        // Presence is hashed before the value, which keeps a missing fill apart from a fill of
        // colour 0.
        add(v.has_value());
        if (v) add(*v);
    }
    void add(const doc::Outline& o) { add(o.width), add(std::uint64_t{o.color}); }
};

// What of an item reaches its pixels; the cluster texts and line maps do not.
std::uint64_t item_print(const doc::PageItem& item) {
    Hasher h;
    // The variant's index separates kinds that add similar fields, such as a picture and a
    // rectangle of the same geometry.
    h.add(item.index());
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, doc::Glyphs>) {
                h.add(v.size), h.add(v.baseline), h.add(std::uint64_t{v.font}), h.add(std::uint64_t{v.color});
                h.add(v.glyphs.size());
                for (const doc::PageGlyph& g : v.glyphs) h.add(g.x), h.add(g.dy), h.add(std::uint64_t{g.glyph});
            } else if constexpr (std::is_same_v<V, doc::Image>) {
                // This hashes the reference to the picture, not its bytes. New bytes under the
                // same reference leave this print as it was, and then a different generation has
                // to change the band's print.
                h.add(v.media), h.add(v.x), h.add(v.y), h.add(v.width), h.add(v.height);
            } else if constexpr (std::is_same_v<V, doc::Rect>) {
                h.add(v.x), h.add(v.y), h.add(v.width), h.add(v.height), h.add(std::uint64_t{v.color});
            } else if constexpr (std::is_same_v<V, doc::Ellipse>) {
                h.add(v.outline), h.add(v.fill), h.add(v.x), h.add(v.y), h.add(v.width), h.add(v.height);
            } else if constexpr (std::is_same_v<V, doc::Drawing>) {
                h.add(v.kind.index());
                if (const auto* pic = std::get_if<doc::Picture>(&v.kind)) {
                    h.add(pic->media);
                    for (std::int32_t c : pic->crop) h.add(static_cast<std::uint64_t>(c));
                } else {
                    const auto& shape = std::get<doc::Shape>(v.kind);
                    h.add(shape.outline), h.add(shape.fill), h.add(shape.ellipse);
                }
                const auto& t = v.transform;
                for (doc::Length l : {t.a, t.b, t.c, t.d, t.e, t.f}) h.add(l);
                h.add(v.clip.x), h.add(v.clip.y), h.add(v.clip.width), h.add(v.clip.height);
            }
        },
        item);
    return h.h;
}

// Joins the rows of the run's glyphs; glyph 0 and glyphs without an extent add nothing. Font
// heights grow upward and target rows downward, so the extent is subtracted: with a baseline at
// 100, a scale of 0.016 and an extent of -200 to 700, the span is 88.8 to 103.2, giving rows 86 to
// 107.
std::optional<Rows> glyph_rows(const tavrinel_layout::font::FontStore& store, const doc::Glyphs& run, float dpi,
                               raster::GlyphCache& cache) {
    const auto* face = store.face(run.font);
    // The zero test also guards the division below. A run that stops here counts towards no band.
    if (!face || face->units_per_em == 0) return std::nullopt;
    const float scale = px(run.size, dpi) / static_cast<float>(face->units_per_em);
    std::optional<Rows> out;
    for (const doc::PageGlyph& g : run.glyphs) {
        if (g.glyph == 0) continue;
        const auto extent = raster::glyph_extent(cache, run.font, *face, g.glyph);
        if (!extent) continue;
        // The offset is added in whole EMU before the conversion to pixels; a negative one lifts
        // the glyph.
        const float baseline = px(doc::Length{run.baseline.emu + g.dy.emu}, dpi);
        const Rows r = rows_of(baseline - scale * extent->second, baseline - scale * extent->first);
        out = out ? Rows{std::min(out->top, r.top), std::max(out->bottom, r.bottom)} : r;
    }
    return out;
}

}  // namespace

// The answer must err on the large side. If an item painted a row left out here, editing it would
// not change that band's print and old pixels would be copied; a row too many costs only a redraw.
std::optional<Rows> item_rows(const tavrinel_layout::font::FontStore& store, const doc::PageItem& item, float dpi,
                              raster::GlyphCache& cache) {
    return std::visit(
        [&](const auto& v) -> std::optional<Rows> {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, doc::Glyphs>) {
                return glyph_rows(store, v, dpi, cache);
            } else if constexpr (std::is_same_v<V, doc::TextMap>) {
                return std::nullopt;
            } else if constexpr (std::is_same_v<V, doc::Drawing>) {
                // Everything a drawing paints lies inside its clip's mask.
                const float y = px(v.clip.y, dpi);
                return rows_of(y, y + px(v.clip.height, dpi));
            } else if constexpr (std::is_same_v<V, doc::Ellipse>) {
                const float y = px(v.y, dpi), h = std::max(px(v.height, dpi), 1.0f);
                // A 2 pt outline at 96 dpi is about 2.67 pixels wide, so it reaches some 10.7 rows
                // beyond each edge. Thinner outlines count as one pixel and reach 4.
                const float reach = v.outline ? STROKE_REACH * std::max(px(v.outline->width, dpi), 1.0f) : 0.0f;
                return rows_of(y - reach, y + h + reach);
            } else {
                // Rectangles and pictures; a rule below a pixel is drawn a pixel high.
                const float y = px(v.y, dpi), h = px(v.height, dpi);
                return rows_of(y - 1.0f, y + h + 1.0f);
            }
        },
        item);
}

std::vector<std::uint64_t> band_prints(const tavrinel_layout::font::FontStore& store, const doc::Page& page, float dpi,
                                       std::uint32_t width, std::uint32_t height, std::uint64_t generation,
                                       raster::GlyphCache& cache) {
    return strip_prints(store, page, dpi, width, height, generation, cache, BAND_ROWS, 0, height);
}

std::vector<std::uint64_t> strip_prints(const tavrinel_layout::font::FontStore& store, const doc::Page& page, float dpi,
                                        std::uint32_t width, std::uint32_t height, std::uint64_t generation,
                                        raster::GlyphCache& cache, std::uint32_t strip, std::uint32_t top,
                                        std::uint32_t bottom) {
    // Clamping comes before the test below, so a range that starts past the target's end yields no
    // prints.
    bottom = std::min(bottom, height);
    if (strip == 0 || top >= bottom) return {};
    // Rounds up so that a short last strip gets a print too: 1,056 rows in strips of 256 make 5.
    // Widening first keeps the sum from wrapping in 32 bits.
    const std::size_t strips = (std::size_t{bottom - top} + strip - 1) / strip;
    std::vector<Hasher> prints(strips);
    for (Hasher& h : prints) {
        h.add(generation), h.add(std::uint64_t{width});
        // The paper colour is in every band; white paper adds nothing.
        if (page.background) h.add(std::uint64_t{*page.background} | std::uint64_t{1} << 32);
        // Backdrop tiles go into every strip without a row test, so changing one redraws the whole
        // page.
        for (const doc::Image& tile : page.backdrop) h.add(item_print(doc::PageItem{tile}));
    }
    for (const doc::PageItem& item : page.items) {
        const auto rows = item_rows(store, item, dpi, cache);
        if (!rows || rows->bottom <= std::int64_t{top} || rows->top >= std::int64_t{bottom}) continue;
        const std::uint64_t print = item_print(item);
        // Rows are clamped to the range before the division, and the exclusive bottom loses one.
        // With top 0 and strips of 256, rows 243 to 262 touch strips 0 and 1, as 261 / 256 is 1.
        const auto first = static_cast<std::size_t>((std::max<std::int64_t>(rows->top, top) - top) / strip);
        const auto last = static_cast<std::size_t>((std::min<std::int64_t>(rows->bottom, bottom) - 1 - top) / strip);
        for (std::size_t b = first; b <= last; ++b) prints[b].add(print);
    }
    std::vector<std::uint64_t> out(strips);
    for (std::size_t b = 0; b < strips; ++b) out[b] = prints[b].h;
    return out;
}

// Only spreads keys over buckets; equality compares every field, so a clash here costs time, not
// correctness.
std::size_t TileKeyHash::operator()(const TileKey& key) const {
    std::uint64_t h = key.print;
    for (std::uint64_t v :
         {std::uint64_t{key.dpi_bits}, std::uint64_t{key.width}, std::uint64_t{key.top}, std::uint64_t{key.rows}})
        h = (h ^ v) * 0x100000001B3ull;
    return static_cast<std::size_t>(h ^ (h >> 31));
}

const std::vector<std::uint8_t>* TileCache::find(const TileKey& key) {
    const auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    // Splicing moves the list node without invalidating the iterator stored in the entry. The
    // returned pointer holds until the entry is evicted, dropped or cleared.
    order_.splice(order_.begin(), order_, it->second.order);
    return &it->second.pixels;
}

void TileCache::keep(const TileKey& key, std::span<const std::uint8_t> pixels) {
    // Refusing oversized bands first means the loop below can always free enough room. A key
    // already held returns early without becoming more recent.
    if (pixels.size() > budget_ || map_.contains(key)) return;
    // With a budget of 3,000 and three bands of 1,000 bytes, a fourth evicts exactly one. Counts
    // in shown_ are left alone, so a place may still list an evicted key.
    while (bytes_ + pixels.size() > budget_ && !order_.empty()) {
        const auto last = map_.find(order_.back());
        bytes_ -= last->second.pixels.size();
        map_.erase(last);
        order_.pop_back();
    }
    // The node must exist before the entry, which stores its iterator.
    order_.push_front(key);
    map_.emplace(key, Entry{std::vector<std::uint8_t>(pixels.begin(), pixels.end()), order_.begin()});
    bytes_ += pixels.size();
    ++kept_;
}

// The running total kept_ survives, as it counts since construction.
void TileCache::clear() {
    map_.clear();
    order_.clear();
    places_.clear();
    shown_.clear();
    bytes_ = 0;
}

std::size_t TileCache::PlaceHash::operator()(const Place& place) const {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint64_t v : {std::uint64_t{place.page}, std::uint64_t{place.width}, std::uint64_t{place.dpi_bits}})
        h = (h ^ v) * 0x100000001B3ull;
    return static_cast<std::size_t>(h ^ (h >> 31));
}

void TileCache::drop(const TileKey& key) {
    const auto it = map_.find(key);
    // The budget may have evicted the band already.
    if (it == map_.end()) return;
    bytes_ -= it->second.pixels.size();
    order_.erase(it->second.order);
    map_.erase(it);
}

void TileCache::placed(std::uint32_t page, std::uint32_t width, std::uint32_t dpi_bits, std::vector<TileKey> keys) {
    const Place place{page, width, dpi_bits};
    if (places_.size() >= MAX_PLACES && !places_.contains(place)) {
        places_.clear();
        shown_.clear();
    }
    // New keys are counted before old ones are released. A band in both lists goes from 1 to 2 and
    // back to 1; the other order would reach 0 and drop a band still on show.
    for (const TileKey& key : keys) ++shown_[key];
    std::vector<TileKey>& held = places_[place];
    for (const TileKey& old : held) {
        const auto count = shown_.find(old);
        if (count == shown_.end() || --count->second > 0) continue;
        shown_.erase(count);
        drop(old);
    }
    held = std::move(keys);
}

Drawn draw_page_tiled(const tavrinel_layout::font::FontStore& store, const raster::MediaTable& media,
                      std::uint64_t generation, const doc::Page& page, float dpi, raster::GlyphCache& cache,
                      TileCache& tiles, tavrinel_raster::pixmap::PixmapMut target,
                      std::optional<std::uint32_t> page_number) {
    Drawn drawn;
    // Keys place bands by rows counted from the page's top, so a target starting lower is drawn
    // directly, and both counts stay 0.
    if (!target.usable() || target.top != 0) {
        raster::draw_page(store, media, generation, page, dpi, cache, target);
        return drawn;
    }
    cache.images.restore_budget();
    const std::vector<std::uint64_t> prints =
        band_prints(store, page, dpi, target.width, target.height, generation, cache);
    const std::size_t row = std::size_t{target.width} * 4;
    std::vector<TileKey> keys;
    keys.reserve(prints.size());
    for (std::size_t b = 0; b < prints.size(); ++b) {
        const auto top = static_cast<std::uint32_t>(b * BAND_ROWS);
        // The last band may be short: for 1,056 rows it starts at 1,024 and has 32.
        const std::uint32_t rows = std::min(BAND_ROWS, target.height - top);
        const TileKey key{prints[b], std::bit_cast<std::uint32_t>(dpi), target.width, top, rows};
        // Copied bands are listed as well as painted ones, because placed() releases whatever the
        // new list leaves out.
        keys.push_back(key);
        const std::span<std::uint8_t> band = target.data.subspan(top * row, rows * row);
        if (const auto* kept = tiles.find(key)) {
            std::memcpy(band.data(), kept->data(), band.size());
            ++drawn.copied;
            continue;
        }
        raster::draw_band(store, media, generation, page, dpi, cache,
                          {band, target.width, rows, static_cast<std::int32_t>(top)});
        // The copy is taken from the target, so it has to follow the drawing of the band.
        tiles.keep(key, band);
        ++drawn.painted;
    }
    if (page_number) tiles.placed(*page_number, target.width, std::bit_cast<std::uint32_t>(dpi), std::move(keys));
    return drawn;
}

}  // namespace tavrinel_render::tiles

#pragma once
// A page's pixels kept as bands of rows. Each band is known by a fingerprint
// of the items that may paint into it, in painting order, with the band's
// place and the zoom: an edit that moves or changes the glyphs of a few lines
// changes the fingerprints of the bands under those lines only, and the next
// render draws those bands alone and copies the rest.
#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>
#include <vector>

#include "tavrinel-layout/document.h"
#include "tavrinel-layout/font.h"
#include "tavrinel-raster/pixmap.h"
#include "tavrinel-render/raster.h"

namespace tavrinel_render::tiles {

// Rows of a band: a few text lines at screen zooms, so a keystroke redraws one
// or two bands of a page, and a band of a wide page stays about a megabyte.
inline constexpr std::uint32_t BAND_ROWS = 256;
// Bytes the kept bands may hold, the picture cache's budget: some forty pages
// of 1,000 × 1,400 pixels; the least recently used go first.
inline constexpr std::size_t TILE_BYTES = std::size_t{256} << 20;
// Page places (page, width, zoom) whose bands are remembered, so that a band
// an edit replaced goes at once instead of waiting for the budget: every page
// of a long document at a few zooms. Past it the places are forgotten and only
// the budget bounds the bands.
inline constexpr std::size_t MAX_PLACES = 16'384;

// The target rows [top, bottom) an item may paint at `dpi`, more rather than
// fewer; none for an item that paints nothing.
struct Rows {
    std::int64_t top = 0, bottom = 0;
};
std::optional<Rows> item_rows(const tavrinel_layout::font::FontStore& store,
                              const tavrinel_layout::document::PageItem& item, float dpi, raster::GlyphCache& cache);

// A fingerprint of what paints each band of a target `height` rows high.
std::vector<std::uint64_t> band_prints(const tavrinel_layout::font::FontStore& store,
                                       const tavrinel_layout::document::Page& page, float dpi, std::uint32_t width,
                                       std::uint32_t height, std::uint64_t generation, raster::GlyphCache& cache);
// The same for strips of `strip` rows of the target's rows [top, bottom):
// two renders whose strip prints are equal paint equal pixels in that strip.
std::vector<std::uint64_t> strip_prints(const tavrinel_layout::font::FontStore& store,
                                        const tavrinel_layout::document::Page& page, float dpi, std::uint32_t width,
                                        std::uint32_t height, std::uint64_t generation, raster::GlyphCache& cache,
                                        std::uint32_t strip, std::uint32_t top, std::uint32_t bottom);

struct TileKey {
    std::uint64_t print = 0;
    std::uint32_t dpi_bits = 0, width = 0, top = 0, rows = 0;
    bool operator==(const TileKey&) const = default;
};
struct TileKeyHash {
    std::size_t operator()(const TileKey& key) const;
};

// Bands kept across renders of one document; not thread-safe.
class TileCache {
  public:
    explicit TileCache(std::size_t budget = TILE_BYTES) : budget_(budget) {}

    // The band's pixels, marked as just used; null when not kept.
    const std::vector<std::uint8_t>* find(const TileKey& key);
    // Keeps a copy; a band larger than the whole budget is not kept.
    void keep(const TileKey& key, std::span<const std::uint8_t> pixels);
    void clear();
    // The bands page `page` now shows at this width and zoom: a band it showed
    // there before and no other place shows any longer is dropped, as typing
    // on a page makes a new band at every keystroke and never shows the old
    // one again.
    void placed(std::uint32_t page, std::uint32_t width, std::uint32_t dpi_bits, std::vector<TileKey> keys);

    std::size_t bytes() const { return bytes_; }
    std::size_t size() const { return map_.size(); }
    // Bands kept since the cache was made: the bands renders have drawn.
    std::uint64_t kept() const { return kept_; }

  private:
    struct Entry {
        std::vector<std::uint8_t> pixels;
        std::list<TileKey>::iterator order;
    };
    struct Place {
        std::uint32_t page = 0, width = 0, dpi_bits = 0;
        bool operator==(const Place&) const = default;
    };
    struct PlaceHash {
        std::size_t operator()(const Place& place) const;
    };
    void drop(const TileKey& key);

    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::uint64_t kept_ = 0;
    std::list<TileKey> order_;  // most recent first
    std::unordered_map<TileKey, Entry, TileKeyHash> map_;
    std::unordered_map<Place, std::vector<TileKey>, PlaceHash> places_;
    std::unordered_map<TileKey, std::uint32_t, TileKeyHash> shown_;  // places showing each band
};

struct Drawn {
    std::size_t painted = 0, copied = 0;  // bands
};

// Paints the page as draw_page does, into a target of the whole page (its
// `top` 0), drawing only the bands the cache does not hold. With the page's
// number, the bands it no longer shows are let go (TileCache::placed).
Drawn draw_page_tiled(const tavrinel_layout::font::FontStore& store, const raster::MediaTable& media,
                      std::uint64_t generation, const tavrinel_layout::document::Page& page, float dpi,
                      raster::GlyphCache& cache, TileCache& tiles, tavrinel_raster::pixmap::PixmapMut target,
                      std::optional<std::uint32_t> page_number = std::nullopt);

}  // namespace tavrinel_render::tiles

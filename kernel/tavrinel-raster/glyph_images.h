#pragma once
// Glyph coverage kept between renders: one mask per face, glyph, transform
// and horizontal quarter pixel, composited with the same source-over as a
// filled outline. The store is shared by every thread that draws text (the
// page renderer's workers and the interface) under a byte budget, least
// recently used going first; a `Front` in front of it answers repeated
// glyphs of one thread's render without a lock.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "tavrinel-raster/geom.h"
#include "tavrinel-raster/path.h"
#include "tavrinel-raster/pixmap.h"

namespace tavrinel_raster::glyph_images {

// Horizontal positions are rounded to this many steps per pixel; vertical
// ones are kept exact, since a line's glyphs share their baseline.
inline constexpr int steps_per_pixel = 4;
// Glyphs whose pixel box exceeds this are filled from the outline each
// time: a huge heading would take the room of hundreds of text glyphs.
inline constexpr std::int64_t max_glyph_pixels = 512 * 512;
// Enough for several pages of text at 300 dpi in a few faces.
inline constexpr std::size_t default_budget = 64u << 20;
// Beyond this offset a position no longer has quarter pixels in a float.
inline constexpr float max_offset = 1 << 22;

struct Key {
    std::uint64_t face = 0;  // a namespace from `Store::namespace_id` and the caller's face number
    std::uint32_t glyph = 0;
    std::array<std::uint32_t, 4> linear{};  // sx, ky, kx, sy as bits
    std::uint32_t y_fraction = 0;           // bits of the exact vertical fraction
    std::uint32_t x_step = 0;               // 0 .. steps_per_pixel − 1
    friend bool operator==(const Key&, const Key&) = default;
};

struct KeyHash {
    std::size_t operator()(const Key& k) const;
};

// The coverage rows of one glyph, relative to the whole pixel it is placed at.
struct Image {
    struct Row {
        std::int32_t y = 0, x = 0;
        std::uint32_t offset = 0, length = 0;  // into `bytes`
    };
    std::vector<Row> rows;
    std::vector<std::uint8_t> bytes;

    std::size_t cost() const { return bytes.size() + rows.size() * sizeof(Row) + 96; }
    // Filling the outline with `local` (a fraction of a pixel from the
    // origin). None when its box is larger than max_glyph_pixels.
    static std::optional<Image> of(const path::Path& outline, const geom::Transform& local);
};

// Where a glyph drawn with a transform lands: the cache's key, the whole
// pixel of its origin and the transform that makes its image.
struct Placement {
    Key key;
    std::int32_t x = 0, y = 0;
    geom::Transform local;
};

// None for positions that are not finite or lie beyond max_offset.
std::optional<Placement> place(std::uint64_t face, std::uint32_t glyph, const geom::Transform& transform);

// Source-over of the colour (premultiplied) under the image's coverage,
// placed at (x, y), through the mask when there is one.
void composite(pixmap::PixmapMut& target, const Image& image, std::int32_t x, std::int32_t y, const pixmap::Rgba& color,
               const pixmap::Mask* mask = nullptr);

struct Stats {
    std::uint64_t hits = 0, misses = 0, evictions = 0, refused = 0;
    std::size_t bytes = 0, entries = 0;
};

using ImageRef = std::shared_ptr<const Image>;
using Make = std::function<std::optional<Image>()>;

class Store {
  public:
    // Look-ups of different shards never wait for each other; each keeps its
    // share of the budget (one shard makes the order of eviction global).
    explicit Store(std::size_t budget = default_budget, std::size_t shards = max_shards);
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // A fresh number for a face table's keys, so two tables never share a face.
    std::uint64_t namespace_id();
    // The image for the key, made outside the lock on a miss. Null when
    // `make` gives none (the caller fills the outline itself).
    ImageRef get(const Key& key, const Make& make);
    Stats stats() const;
    std::size_t budget() const { return budget_; }
    void clear();

  private:
    static constexpr std::size_t max_shards = 16;
    struct Entry {
        Key key;
        ImageRef image;
    };
    struct Shard {
        mutable std::mutex lock;
        std::list<Entry> order;  // most recent first
        std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index;
        std::size_t bytes = 0;
        std::uint64_t hits = 0, misses = 0, evictions = 0, refused = 0;
    };
    std::size_t budget_;
    std::size_t shard_count_;
    std::array<Shard, max_shards> shards_;
    std::atomic<std::uint64_t> next_namespace_{1};
};

// The process's store, which page renders and the interface share.
std::shared_ptr<Store> shared_store();

// One thread's recent look-ups, in front of a shared store: a glyph asked
// again in the same render costs no lock. Holds its images until cleared.
class Front {
  public:
    explicit Front(Store& store) : store_(store) {}
    ImageRef get(const Key& key, const Make& make);
    Store& store() const { return store_; }
    void clear() { seen_.clear(); }
    std::uint64_t hits() const { return hits_; }

  private:
    // A render's distinct glyphs rarely reach this; past it the front starts over.
    static constexpr std::size_t max_entries = 8192;
    Store& store_;
    std::unordered_map<Key, ImageRef, KeyHash> seen_;
    std::uint64_t hits_ = 0;
};

}  // namespace tavrinel_raster::glyph_images

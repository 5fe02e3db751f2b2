#pragma once
// A document's pictures as premultiplied pixmaps at the size they are drawn:
// reduced while decoding, area-averaged to the wanted size, and kept in a
// cache with a pixel budget, a byte cap and a quarantine.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "tavrinel-image/image.h"
#include "tavrinel-raster/pixmap.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_render::media {

using tavrinel_raster::pixmap::Pixmap;
using tavrinel_text_model::Media;

enum class Axis : std::uint8_t { Horizontal, Vertical };

// SipHash-1-3 with zero keys over the byte count (8 bytes, little-endian)
// followed by every byte: a change anywhere gives a new key.
std::uint64_t fingerprint(std::span<const std::uint8_t> bytes);

// The picture at full size, premultiplied; none on any failure.
std::optional<Pixmap> decode(const Media& media);
// Shrinks to the wanted size by area averages, never enlarges; a size that is
// not finite and above 0 leaves the pixmap as it is.
Pixmap minify(Pixmap pixmap, float width, float height);
// Exact area-average resampling of one axis to `length` samples, rounded half
// up; none for a length of 0 or 2^62 pixels or more.
std::optional<Pixmap> filter_axis(const Pixmap& pixmap, std::uint32_t length, Axis axis);

class ImageCache {
  public:
    // Cached pixmaps hold at most this many bytes (256 MiB).
    static constexpr std::uint64_t BYTE_CAP = 0x10000000;
    // Pictures above this many pixels by their stored size are refused unread.
    static constexpr std::uint64_t MAX_PIXELS = tavrinel_image::MAX_PIXELS;
    // About ninety twelve-megapixel photographs per render.
    static constexpr std::uint64_t DEFAULT_BUDGET = std::uint64_t{1} << 30;

    ImageCache() : ImageCache(DEFAULT_BUDGET) {}
    static ImageCache with_budget(std::uint64_t pixels) { return ImageCache(pixels); }

    // The name is never returned again for this cache's lifetime.
    void quarantine(std::string_view name);
    // The picture `name` at the wanted device size. `generation` is the media
    // table's: a name's fingerprint is kept while the generation stays the same.
    std::shared_ptr<const Pixmap> get(std::string_view name, std::uint64_t generation, const Media& media, float width,
                                      float height);
    // Gives a new render its whole budget again; pictures already paid for stay paid for.
    void restore_budget() { budget_.restore(initial_budget_); }

    std::uint64_t skipped() const { return skipped_; }
    std::uint64_t bytes() const { return bytes_; }
    std::uint64_t budget_remaining() const { return budget_.remaining(); }
    std::size_t entry_count() const { return entries_.size(); }
    // How many times picture bytes were hashed.
    std::uint64_t fingerprints_made() const { return fingerprints_made_; }
    // Tests fill a smaller cap than 256 MiB.
    void set_byte_cap(std::uint64_t cap) { byte_cap_ = cap; }

  private:
    explicit ImageCache(std::uint64_t pixels) : budget_(pixels), initial_budget_(pixels) {}

    struct Key {
        std::string name;
        std::uint64_t fingerprint;
        std::uint32_t width, height;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Charged {
        std::string name;
        std::uint64_t fingerprint;
        bool operator==(const Charged&) const = default;
    };
    struct ChargedHash {
        std::size_t operator()(const Charged& k) const;
    };
    struct Entry {
        std::shared_ptr<const Pixmap> pixmap;
        std::uint64_t last_use;
    };
    struct Known {
        std::uint64_t generation, fingerprint;
    };

    std::uint64_t fingerprint_of(const std::string& name, std::uint64_t generation, const Media& media);
    void make_room(std::uint64_t size);

    std::unordered_set<Charged, ChargedHash> charged_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    std::unordered_set<std::string> quarantined_;
    tavrinel_image::PixelBudget budget_;
    std::uint64_t bytes_ = 0;
    std::uint64_t tick_ = 0;
    std::uint64_t skipped_ = 0;
    std::uint64_t initial_budget_;
    std::uint64_t byte_cap_ = BYTE_CAP;
    std::unordered_map<std::string, Known> fingerprints_;
    std::uint64_t fingerprints_made_ = 0;
};

}  // namespace tavrinel_render::media

#pragma once
// A small lossy set of glyph ids: three 64-bit masks over different bit
// slices of the id. A glyph it does not hold is certainly not in the set,
// so a lookup can pass over glyphs and whole runs without reading its table.
#include <cstddef>
#include <cstdint>

#include "tavrinel-font/read.h"

namespace tavrinel_shape {

class Digest {
  public:
    static Digest full() {
        Digest d;
        d.masks_[0] = d.masks_[1] = d.masks_[2] = ~std::uint64_t{0};
        return d;
    }

    void add(std::uint32_t g) {
        for (int i = 0; i < 3; ++i) masks_[i] |= bit(i, g);
    }
    void add_range(std::uint32_t first, std::uint32_t last) {
        for (int i = 0; i < 3; ++i) {
            std::uint32_t a = first >> shifts[i], b = last >> shifts[i];
            if (b - a >= 63) {
                masks_[i] = ~std::uint64_t{0};
                continue;
            }
            std::uint64_t ma = std::uint64_t{1} << (a & 63), mb = std::uint64_t{1} << (b & 63);
            masks_[i] |= mb + (mb - ma) - (mb < ma);
        }
    }
    void add(const Digest& o) {
        for (int i = 0; i < 3; ++i) masks_[i] |= o.masks_[i];
    }
    bool may_have(std::uint32_t g) const {
        return (masks_[0] & bit(0, g)) && (masks_[1] & bit(1, g)) && (masks_[2] & bit(2, g));
    }
    bool may_intersect(const Digest& o) const {
        return (masks_[0] & o.masks_[0]) && (masks_[1] & o.masks_[1]) && (masks_[2] & o.masks_[2]);
    }

    // Adds every glyph of a Coverage table; an unreadable one adds none, as
    // its subtable can never match.
    void add_coverage(tavrinel_font::read::Data coverage);
    // The bytes add_coverage reads of that table's entries.
    static std::size_t coverage_size(tavrinel_font::read::Data coverage);

  private:
    static constexpr unsigned shifts[3] = {0, 4, 9};
    static std::uint64_t bit(int i, std::uint32_t g) { return std::uint64_t{1} << ((g >> shifts[i]) & 63); }
    std::uint64_t masks_[3] = {0, 0, 0};
};

}  // namespace tavrinel_shape

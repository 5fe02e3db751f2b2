#pragma once
// TrueType outlines from "glyf" and "loca", and the outline sink that both
// outline formats draw into.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tavrinel-font/read.h"

namespace tavrinel_font {
class Face;
}

namespace tavrinel_font::glyf {

// Font units, y up. TrueType draws quadratics, CFF cubics.
class Pen {
  public:
    virtual ~Pen() = default;
    virtual void move_to(float x, float y) = 0;
    virtual void line_to(float x, float y) = 0;
    virtual void quad_to(float cx, float cy, float x, float y) = 0;
    virtual void cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y) = 0;
    virtual void close() = 0;
};

// (x, y) -> (m0·x + m2·y + tx, m1·x + m3·y + ty).
struct Transform {
    float m0 = 1, m1 = 0, m2 = 0, m3 = 1, tx = 0, ty = 0;
    bool identity_matrix() const { return m0 == 1 && m1 == 0 && m2 == 0 && m3 == 1; }
};

enum class Drawn : std::uint8_t { Drawn, Empty, Failed };

// Composites deeper than this fail: no real font nests more than a few levels.
static constexpr unsigned MAX_DEPTH = 8;
// Component draws allowed for one outline. Nesting alone would let a tiny
// crafted font ask for c^8 draws; real glyphs use a few dozen at most.
static constexpr unsigned MAX_COMPONENTS = 4096;

class Glyf {
  public:
    Glyf(read::Data glyf, read::Data loca, std::uint16_t num_glyphs, bool long_loca)
        : glyf_(glyf), loca_(loca), num_glyphs_(num_glyphs), long_loca_(long_loca) {}

    Drawn draw(std::uint16_t glyph, const Transform& transform, Pen& pen, unsigned depth) const;
    // The glyph's xMin minus its left side bearing.
    std::optional<float> origin(std::uint16_t glyph, const Face& face, unsigned depth) const;

  private:
    struct Budget {
        unsigned components = 0;
    };
    std::optional<read::Data> glyph_bytes(std::uint16_t glyph, std::size_t minimum) const;
    Drawn draw(std::uint16_t glyph, const Transform& transform, Pen& pen, unsigned depth, Budget& budget) const;
    Drawn composite(read::Data g, const Transform& transform, Pen& pen, unsigned depth, Budget& budget) const;

    read::Data glyf_, loca_;
    std::uint16_t num_glyphs_;
    bool long_loca_;
};

// One axis of a simple glyph's coordinates, decoded from offset at of g
// into out (one value per flag); false when the bytes run out. The position
// after the last byte read is left in at.
struct Axis {
    std::uint8_t short_bit, same_bit;
};
inline constexpr Axis x_axis{0x02, 0x10}, y_axis{0x04, 0x20};
bool simple(read::Data g, std::size_t& at, std::span<const std::uint8_t> flags, Axis axis,
            std::vector<std::int32_t>& out);

}  // namespace tavrinel_font::glyf

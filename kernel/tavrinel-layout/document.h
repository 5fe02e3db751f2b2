#pragma once
// Laid-out pages: flat lists of absolutely positioned items (glyph runs,
// pictures, rectangles, ellipses, invisible line maps and clipped drawings)
// that the renderer, the exporter and the kernel interface read without
// anything but the page, the font store and the document's media.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tavrinel-core/units.h"
#include "tavrinel-layout/font.h"

namespace tavrinel_layout::document {

using font::FontId;
using tavrinel_core::units::Length;
using tavrinel_core::units::Length32;
// 0x00RRGGBB, always opaque; the top byte is ignored.
using Color = std::uint32_t;
using ByteRange = std::pair<std::size_t, std::size_t>;

// A ByteRange in 32 bits: a paragraph's text stays far under 4 GiB.
struct GlyphCluster {
    std::uint32_t first = 0, second = 0;

    constexpr GlyphCluster() = default;
    constexpr GlyphCluster(std::size_t from, std::size_t to) : first(narrow(from)), second(narrow(to)) {}
    constexpr GlyphCluster(ByteRange r) : GlyphCluster(r.first, r.second) {}  // NOLINT
    constexpr operator ByteRange() const { return {first, second}; }          // NOLINT
    friend constexpr bool operator==(GlyphCluster, GlyphCluster) = default;
    friend constexpr bool operator==(GlyphCluster a, const ByteRange& b) {
        return a.first == b.first && a.second == b.second;
    }

  private:
    static constexpr std::uint32_t narrow(std::size_t v) {
        return v > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(v);
    }
};

// Held for every glyph of every laid-out page (millions in a long
// document), so kept to 20 bytes; a page stays under 2,348 inches.
struct PageGlyph {
    GlyphCluster cluster;     // into the run's text; glyphs of one cluster share it
    Length32 x;               // absolute on the page
    Length32 dy;              // from the run's baseline, positive downward
    std::uint16_t glyph = 0;  // 0 stays in the model for its cluster but is never drawn
};
static_assert(sizeof(PageGlyph) == 20);

struct Glyphs {
    std::vector<PageGlyph> glyphs;
    std::shared_ptr<const std::string> text;
    Length size;
    Length baseline;
    FontId font = 0;
    Color color = 0;
    bool repeated = false;  // part of a table header row repeated on a later page
};

struct Image {
    std::string media;
    Length x, y, width, height;
};

struct Rect {
    Length x, y, width, height;
    Color color = 0;
};

struct Outline {
    Length width;
    Color color = 0;
};

struct Ellipse {
    std::optional<Outline> outline;
    std::optional<Color> fill;
    Length x, y, width, height;
};

struct TextSeg {
    std::optional<std::size_t> inline_index;  // none for a list label
    ByteRange range;
    // The range holds the inline's own characters (else it stands for the whole inline).
    bool literal = false;
};

struct TextSource {
    std::vector<TextSeg> segments;
    std::shared_ptr<const std::string> text;
    std::uintptr_t paragraph = 0;  // identity of the source paragraph for one layout run
    std::size_t first_inline = 0;
    std::optional<std::size_t> break_inline;
};

struct CaretStop {
    std::size_t offset = 0;  // into the source's text
    Length dx;               // from the item's x
};

// One laid-out line of editable text; nothing is drawn for it.
struct TextMap {
    std::shared_ptr<const TextSource> source;
    std::shared_ptr<const std::vector<CaretStop>> stops;
    Length x, y;
    Length width;  // of the box the line was laid out in
    Length caret_height;
    Length hit_height;  // 0 marks a collapsed line
    Length baseline;    // from the line box's top
    ByteRange range;
};

struct Picture {
    std::string media;
    // Left, top, right, bottom: the fraction cut away, in 1/100000.
    std::array<std::int32_t, 4> crop{};
    bool required = false;
};

struct Shape {
    std::optional<Outline> outline;
    std::optional<Color> fill;
    bool ellipse = false;
};

// The unit square's (u, v) goes to (a·u + c·v + e, b·u + d·v + f).
struct Affine {
    Length a, b, c, d, e, f;
};

struct Clip {
    Length x, y, width, height;
};

struct Drawing {
    std::variant<Picture, Shape> kind;
    Affine transform;
    Clip clip;  // an empty rectangle draws nothing
};

using PageItem = std::variant<Glyphs, Image, Rect, Ellipse, TextMap, Drawing>;

enum class RegionKind : std::uint8_t { Header = 0, Footer = 1, Footnotes = 2, Endnotes = 3 };

// Items [start, end) belong to one region; an item in none is body content.
struct Region {
    std::size_t start = 0, end = 0;
    RegionKind kind = RegionKind::Header;
    bool operator==(const Region&) const = default;
};

struct Page {
    std::vector<PageItem> items;  // painting order
    std::vector<Region> regions;  // in item order, never overlapping
    Length width, height;
    // The paper's colour under every item; none is white.
    std::optional<Color> background;
    // A picture's tiles over the colour, under every item; they may run past the paper's edges.
    std::vector<Image> backdrop;

    // Deep for owned lists and strings; the shared texts, sources and stops are shared.
    Page clone() const { return *this; }

    // Appends the items as one region, joining the last one when it is of the
    // same kind and ends where these begin.
    void append(std::vector<PageItem> added, RegionKind kind);
    // Puts the items first (drawn behind the body) as a region of their own.
    void prepend(std::vector<PageItem> added, RegionKind kind);
    // Records [start, end) as appended items of one kind.
    void note_region(std::size_t start, std::size_t end, RegionKind kind);
};

struct OutlineItem {
    std::string text;
    std::uint32_t page = 0;  // of the heading's first line
    std::uint8_t level = 0;  // 0 for the top level
};

inline PageItem clone(const PageItem& item) {
    return item;
}

// Moves exactly the fields that place the item; glyph offsets are relative and stay.
void translate(PageItem& item, Length dx, Length dy);

// a ÷ b rounded to the nearest, halves away from zero; b > 0.
std::int64_t div_round(std::int64_t a, std::int64_t b);

// Cuts away the part of a picture above `top`, for a box carried onto a new
// page or column; false when nothing of it remains below (drop the item).
bool clip_inline_image(PageItem& item, Length top);

}  // namespace tavrinel_layout::document

#pragma once
// Shaping one segment of a paragraph (one face, one direction) into glyphs
// in EMU, with a plan cached per face, and the segment paragraph layout
// works with: its glyphs, its hyphen, its tab leaders and the run's metrics.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-core/units.h"
#include "tavrinel-layout/font.h"

namespace tavrinel_layout::shape {

using font::FontId;
using tavrinel_core::units::Length;

struct ShapedGlyph {
    std::size_t cluster = 0;  // byte offset in the paragraph text
    Length advance;
    Length x_offset, y_offset;  // y positive upwards
    FontId font = 0;
    std::uint16_t glyph = 0;
    bool operator==(const ShapedGlyph&) const = default;
};

struct ShapeOptions {
    std::optional<std::string> lang;
    bool rtl = false;
    bool kerning = false;
};

// Up to this many characters each side are context for the shaper.
inline constexpr std::size_t CONTEXT_CHARACTERS = 5;

// [start, end) of `text` in the face; ligatures are always off.
std::vector<ShapedGlyph> shape_segment_with_options(const font::FontFace& face, FontId font, std::string_view text,
                                                    std::size_t start, std::size_t end, Length size,
                                                    const ShapeOptions& options);

}  // namespace tavrinel_layout::shape

namespace tavrinel_layout::paragraph {

using font::FontId;
using shape::ShapedGlyph;
using tavrinel_core::units::Length;

// One formatting run of a paragraph's text.
struct TextRun {
    std::optional<std::string> lang;  // such as en-US or de_DE
    Length size;
    Length rise;      // baseline shift, positive upwards
    FontId font = 0;  // the run's requested face
    bool kern = false;
    std::size_t start = 0, end = 0;  // on character boundaries
    // A symbol font the store lacks: its private-use codes are drawn as the
    // stand-ins of its table (`symbols::stand_in`).
    std::uint8_t symbol_font = 0;
};

struct Segment {
    std::optional<ShapedGlyph> hyphen;
    std::vector<ShapedGlyph> glyphs;                        // visual order within the segment
    std::vector<std::pair<char32_t, ShapedGlyph>> leaders;  // only when the text has a tab
    std::size_t start = 0, end = 0;
    Length size;
    Length ascent, descent;  // of the run's font, whatever face shaped the text
    Length rise;
    bool rtl = false;
};

// The leader characters a tab may be filled with.
inline constexpr char32_t LEADERS[] = {U'.', U'-', U'_', U'\u00B7'};

// With `instead`, the one character from `start` is drawn as that character.
Segment make_segment(const font::FontStore& store, std::string_view text, std::size_t start, std::size_t end,
                     FontId font, bool rtl, const TextRun& run, char32_t instead = 0);

}  // namespace tavrinel_layout::paragraph

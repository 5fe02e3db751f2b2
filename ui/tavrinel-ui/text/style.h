#pragma once
// How callers ask for interface text, and what shaping gives back.
#include <cstdint>
#include <vector>

namespace tavrinel_ui::text {

enum class Weight : std::uint8_t { Regular = 0, Medium = 1, SemiBold = 2 };
enum class Family : std::uint8_t { Ui = 0, Document = 1, Mono = 2 };

struct TextStyle {
    float size = 13;  // the em size in logical pixels
    Weight weight = Weight::Regular;
    Family family = Family::Ui;
    bool italic = false;
    bool underline = false;  // drawn by the painter only
    bool strike = false;     // drawn by the painter only
};

// Index into a Fonts' face list: 0..11 the built-in rows, 12 up system faces.
using FaceId = std::uint8_t;

struct PlacedGlyph {
    float x = 0;  // pen position from the start of the text
    float y = 0;  // always 0: no vertical positioning
    std::uint16_t glyph = 0;
    FaceId face = 0;
    friend bool operator==(const PlacedGlyph&, const PlacedGlyph&) = default;
};

// A character drawn as an icon (text/marks.h): its glyph draws nothing.
struct PlacedMark {
    std::uint32_t glyph = 0;  // its entry in `glyphs`
    std::uint8_t mark = 0;    // its row of MARKS
    friend bool operator==(const PlacedMark&, const PlacedMark&) = default;
};

struct Shaped {
    std::vector<PlacedGlyph> glyphs;  // one per character, in text order
    float width = 0;
    float size = 0;        // the size the positions were computed for
    bool oblique = false;  // italic asked of an upright primary face: slant
    std::vector<PlacedMark> marks;
    // Characters no face covers and no mark draws: their glyph is the
    // missing-glyph box.
    std::uint32_t missing = 0;
};

}  // namespace tavrinel_ui::text

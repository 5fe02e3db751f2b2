#pragma once
// Interface text that needs more than one glyph per character in text order:
// right-to-left runs (Hebrew, Arabic, Persian) ordered as the page orders
// them, joining scripts and marks shaped by the script's shaper, as the page
// shapes them. Everything else keeps the simple path of shape.cpp.
#include <string_view>

#include "tavrinel-ui/text/fonts.h"
#include "tavrinel-ui/text/fonts_state.h"

namespace tavrinel_ui::text {

// Whether the text has right-to-left characters, combining marks or a script
// whose letters change with their neighbours.
bool needs_shaper(std::string_view text);

// Fills `out` (glyphs in visual order, left to right) for such a text.
void shape_with_shaper(const Fonts& fonts, Fonts::State& state, std::string_view text, const TextStyle& style,
                       Shaped& out);

}  // namespace tavrinel_ui::text

#pragma once
// The application core's small text functions.

#include <string>
#include <string_view>

#include "tavrinel-ui/text/fonts.h"
#include "tavrinel-ui/text/style.h"

namespace tavrinel_vizaza::app {

// Upper case letters go lower, everything else upper, with the full
// mappings (ß becomes SS). The keys of case-sensitive sorting.
std::string swap_case(std::string_view text);

// A formatted number too wide for its cell's room shows as hashes, at least
// one however narrow the room.
std::string fit_number(const tavrinel_ui::text::Fonts& fonts, std::string_view text,
                       const tavrinel_ui::text::TextStyle& font, float width);

}  // namespace tavrinel_vizaza::app

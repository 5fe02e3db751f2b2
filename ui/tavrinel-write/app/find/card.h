#pragma once
// The find card floating in the canvas's top right corner: two fields,
// three buttons and the last step's message.
#include <string>
#include <string_view>

#include "tavrinel-ui/geom.h"

namespace tavrinel_write::app::find_card {

using tavrinel_ui::geom::Rect;

inline constexpr std::string_view QUERY_LABEL = "Найти";
inline constexpr std::string_view REPLACEMENT_LABEL = "Заменить на";
inline constexpr std::string_view NEXT_LABEL = "Далее";
inline constexpr std::string_view REPLACE_LABEL = "Заменить";
inline constexpr std::string_view REPLACE_ALL_LABEL = "Заменить все";
inline constexpr float MAX_WIDTH = 360;
inline constexpr float HEIGHT = 116;
inline constexpr float RIGHT = 16;  // off the canvas's right edge
inline constexpr float TOP = 12;
inline constexpr float SIDES = 24;  // a narrow canvas keeps this much beside the card

// A field is at most 340 px wide: more than this many bytes of a value are
// never seen, and are not shaped every frame.
inline constexpr std::size_t SHOWN_CAP = 1024;

// The card's rectangle on a canvas.
Rect card_rect(const Rect& canvas);

// Typed text as a field takes it: control characters dropped.
std::string without_controls(std::string_view text);
// The start of a value that fills a field, cut on a character boundary.
std::string_view shown_prefix(std::string_view text);
// The text without its last character, whatever its encoded length.
void pop_char(std::string& text);

}  // namespace tavrinel_write::app::find_card

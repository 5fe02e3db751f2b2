#pragma once
// The find card floating in the canvas's top right corner: two fields,
// three buttons and the last step's message.
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-ui/geom.h"
#include "tavrinel-ui/ui.h"
#include "tavrinel-write/app/find/find.h"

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

// A field's value is shaped whole every frame: longer typed or pasted text is dropped whole.
inline constexpr std::size_t FIELD_LIMIT = 4096;

// The card's rectangle on a canvas.
Rect card_rect(const Rect& canvas);

// Typed text as a field takes it: control characters dropped.
std::string without_controls(std::string_view text);
// The field of `bar` typing goes to, its text set to the value it edits.
tavrinel_ui::textfield::LineEdit& active_field(edit::FindBar& bar);
// Inserts text into the active field as it takes it: control characters
// dropped, nothing when the value would pass FIELD_LIMIT.
void insert(edit::FindBar& bar, std::string_view text);
// One press for the active field; true when it took it. A copy or cut sets `copied`.
bool key(edit::FindBar& bar, const tavrinel_ui::ui::KeyPress& k, std::optional<std::string>& copied);

}  // namespace tavrinel_write::app::find_card

#pragma once
// Pieces the small navigation and input dialogs draw alike: a one-line
// field that always shows its caret, a radio row, and taking the frame's
// keys so only Enter and Escape reach the modal routine's buttons.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/model/edit.h"

namespace tavrinel_vizaza::app {

struct Pass;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::ui::Id;
using tavrinel_ui::ui::KeyPress;

// The field's rounded box, its text from `inset` pixels in, and a 1 × 16 caret 7
// below its top when `focused`; registered as a text field by `name`.
// A click answers true.
bool dialog_field(Pass& pass, Id id, Rect r, std::string_view name, const tavrinel_ui::textfield::LineEdit& editor,
                  bool focused, float inset = 8);

// A radio item: a circle of radius 8 centred 10 right of its left and 15
// below its top, its label from `label_x` in; a focusable region named by
// the label. A click answers true.
bool dialog_radio(Pass& pass, Id id, Rect r, std::string_view label, bool chosen, float label_x);

// What a row of colour swatches answers: nothing clicked, the none row, or
// a swatch's colour.
struct SwatchPick {
    enum Kind : std::uint8_t { Unchanged, None, Color } kind = Unchanged;
    std::uint32_t rgb = 0;
};
inline constexpr std::array<std::uint32_t, 20> DIALOG_SWATCHES = {
    0x000000, 0xFFFFFF, 0x44546A, 0x4472C4, 0xED7D31, 0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47, 0xE7E6E6,
    0xC00000, 0xFF0000, 0xFFC000, 0xFFFF00, 0x92D050, 0x00B050, 0x00B0F0, 0x0070C0, 0x002060, 0x7030A0};
// The none row (110 × 22 at x, y) and twenty 20 px swatches ten a row below
// it, each named "#RRGGBB"; identities are `key` with "999" for the none
// row and with the swatch's index.
SwatchPick dialog_swatches(Pass& pass, std::string_view key, float x, float y, std::optional<std::uint32_t> current,
                           std::string_view none_label);

// Takes the frame's keys: Enter and Escape stay for the modal routine (in
// order), the others are answered.
std::vector<KeyPress> take_keys(Pass& pass);

// The frame's typed text as a field takes it (nothing when every character
// is a control character); the frame's typed text is consumed either way.
std::optional<std::string> take_typed(Pass& pass);

// Backspace, Delete, Left and Right as one-line fields take them; Home and
// End only when `home_end`. True when the key was one of them.
bool edit_key(Pass& pass, tavrinel_ui::textfield::LineEdit& editor, const KeyPress& k, bool home_end);

}  // namespace tavrinel_vizaza::app

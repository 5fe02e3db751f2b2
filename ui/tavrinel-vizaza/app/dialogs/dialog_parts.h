#pragma once
// Pieces the small navigation and input dialogs draw alike: a one-line
// field that always shows its caret, a radio row, and taking the frame's
// keys so only Enter and Escape reach the modal routine's buttons.
#include <cstddef>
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
bool dialog_field(Pass& pass, Id id, Rect r, std::string_view name, const edit::Editor& editor, bool focused,
                  float inset = 8);

// A radio item: a circle of radius 8 centred 10 right of its left and 15
// below its top, its label from `label_x` in; a focusable region named by
// the label. A click answers true.
bool dialog_radio(Pass& pass, Id id, Rect r, std::string_view label, bool chosen, float label_x);

// Takes the frame's keys: Enter and Escape stay for the modal routine (in
// order), the others are answered.
std::vector<KeyPress> take_keys(Pass& pass);

// The frame's typed text as a field takes it (nothing when every character
// is a control character); the frame's typed text is consumed either way.
std::optional<std::string> take_typed(Pass& pass);

// Backspace, Delete, Left and Right as one-line fields take them; Home and
// End only when `home_end`. True when the key was one of them.
bool edit_key(edit::Editor& editor, const KeyPress& k, bool home_end);

}  // namespace tavrinel_vizaza::app

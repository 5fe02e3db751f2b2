#pragma once
// The one routine every modal dialog of the window runs each frame: the
// record taken out, a backdrop that takes the pointer, the dim, the panel
// with its shadow and title, the dialog's contents, the two buttons, then
// the keys, and the record stored back unless the dialog closed. What a
// dialog does differently is a parameter.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ui/textfield.h"
#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/model/edit.h"

namespace tavrinel_vizaza::app {

struct App;
struct Pass;

using tavrinel_ui::geom::Rect;
using tavrinel_ui::textfield::LineEdit;
using tavrinel_ui::ui::Id;

inline constexpr float MODAL_BUTTON_WIDTH = 96;
inline constexpr float MODAL_BUTTON_HEIGHT = 32;

struct ModalLook {
    std::string_view title;
    float width = 400;
    float height = 200;
    std::uint8_t dim = 0x40;  // alpha of the #101828 layer; 0 draws none
    bool shadow = true;
    std::string_view confirm = "ОК";
    float confirm_width = MODAL_BUTTON_WIDTH;  // a longer confirming label takes a wider button
    std::string_view cancel = "Отмена";        // empty: no second button
    bool shift_tab_back = false;               // Shift+Tab moves the focus backwards
};

// One single-line field of a dialog: its label (the accessible name is the
// label without its colon) and the editor holding its text.
struct ModalField {
    std::string_view label;
    LineEdit* editor = nullptr;
    Rect rect;
};

enum class ModalEnd : std::uint8_t { Open, Confirmed, Cancelled };

// What the dialog's contents get each frame.
struct ModalKit {
    Pass& pass;
    Id id;
    Rect panel;
    std::vector<ModalField> fields;  // added by the contents, in Tab order
    std::size_t& focus;              // index of the field with the typing focus

    // Draws a field and registers it; a click gives it the focus.
    void field(std::string_view label, LineEdit& editor, Rect rect);
    // A list of `rows` rows of which `visible` show: the wheel over `area`
    // moves `first` by one row, the last page kept full.
    void list_scroll(std::size_t& first, std::size_t rows, std::size_t visible, Rect area);
};

// The backdrop taking the pointer, the dim, the panel with its shadow and
// title: the head of every modal, also of those with their own buttons.
Rect modal_panel_frame(Pass& pass, Id id, const ModalLook& look);

// The frame of one dialog: `contents` draws what lies inside the panel;
// `confirm` runs the confirming action and answers an error text, which is
// shown and keeps the dialog open.
ModalEnd modal_frame(App& app, Pass& pass, Id id, const ModalLook& look, std::size_t& focus,
                     const std::function<void(ModalKit&)>& contents,
                     const std::function<std::optional<std::string>()>& confirm);

// The same over an optional record of the window (with its `focus` index):
// taken out while the dialog runs, so what it calls sees it absent, and
// stored back unless the dialog closed.
template <typename Record, typename Contents, typename Confirm>
ModalEnd modal_step(App& app, Pass& pass, std::optional<Record>& slot, Id id, const ModalLook& look,
                    Contents&& contents, Confirm&& confirm) {
    if (!slot) return ModalEnd::Cancelled;
    Record record = std::move(*slot);
    slot.reset();
    const ModalEnd end = modal_frame(
        app, pass, id, look, record.focus, [&](ModalKit& kit) { contents(record, kit); },
        [&]() -> std::optional<std::string> { return confirm(record); });
    if (end == ModalEnd::Open) slot = std::move(record);
    return end;
}

// Every modal record the app core can open, topmost first: its name,
// whether it is open, and how it closes (as its Cancel would).
struct ModalKind {
    std::string_view name;
    bool (*open)(const App&);
    void (*close)(App&);
};
std::span<const ModalKind> modal_kinds();
// The open modal on top, if any.
const ModalKind* topmost_modal(const App& app);

// A check box and its label (the accessible name); true when clicked.
bool modal_check(Pass& pass, Id id, Rect r, std::string_view label, bool on);
// A selectable list row, filled when selected or hovered, its label clipped
// to it and its accessible name; true when clicked.
bool modal_row(Pass& pass, Id id, Rect r, std::string_view label, bool selected);

// The panel of a dialog of this size centred in the window, in whole pixels.
Rect modal_panel(const Rect& window, float width, float height);

// A field's text as typed text reaches it: nothing when every character is a
// control character; pasted text gives its first line without a trailing CR.
std::optional<std::string> modal_typed(std::string_view typed);
std::string first_line(std::string_view pasted);
// Whether the frame brings anything a dialog or field answers: keys, text,
// a paste, a press or a click. Only then does it ask for the next frame;
// a dialog at rest draws nothing.
bool has_input(const tavrinel_ui::ui::Interaction& ia);
// A dialog field holding `text`, the caret at its end.
LineEdit field_with(std::string_view text);
// One key for a dialog's one-line field, as the toolkit's field takes it:
// Ctrl+A selects all, Shift with the arrows, Home and End selects, Ctrl
// with them goes by words, Backspace and Delete (with Ctrl by words),
// Ctrl+C, X and V copy, cut and paste (a paste keeps its first line);
// Home and End only where the dialog lets the field have them. Enter,
// Escape, Tab, Up and Down stay the dialog's. A copy goes to the
// clipboard. True when the field took the key.
bool modal_edit_key(Pass& pass, LineEdit& field, const tavrinel_ui::ui::KeyPress& k, bool home_end);
// Typed text and a pasted text that came without its Ctrl+V, into the field.
void modal_field_text(Pass& pass, LineEdit& field);
// The frame's keys but those the field leaves (Enter, Escape, Tab, Up,
// Down and shortcuts), which stay queued for the routine, and its typed
// text, into `field`.
void modal_field_keys(Pass& pass, LineEdit& field, bool home_end);

// A field draws at most this many bytes either side of its caret: a pasted
// megabyte must not be measured and shaped every frame.
inline constexpr std::size_t FIELD_SHOWN_BYTES = 2048;

// A dialog's one-line field: its rounded box, its text, its caret, and
// whether it scrolls to the caret (one that does not is cut at its right
// edge); registered as a text field by `name`.
struct FieldShape {
    float inset = 8;
    float caret_top = 7;
    float caret_h = 16;
    bool scroll = true;
};
struct FieldDrawn {
    bool clicked = false;
    float caret_x = 0;  // the caret's left edge in the window
};
FieldDrawn draw_field(Pass& pass, Id id, Rect r, std::string_view name, const LineEdit& editor, bool focused,
                      const FieldShape& shape);
// The selection of a field drawn under its text, which starts at `x`
// (logical pixels in the window) and shows from byte `from` of the text.
void draw_field_selection(Pass& pass, const LineEdit& editor, float x, std::size_t from, Rect clip,
                          const tavrinel_ui::text::TextStyle& font);

}  // namespace tavrinel_vizaza::app

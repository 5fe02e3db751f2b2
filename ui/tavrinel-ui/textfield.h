#pragma once
// The one-line text field every program's name, search and form fields edit
// with: the text, caret and selection, the keys a person expects of such a
// field (select all, Shift with Home, End, arrows and Ctrl+arrows, word
// deletion, typing over a selection, cut, copy and paste), the mouse (click,
// drag, double-click on a word) and the drawing with its scroll.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-ui/geom.h"
#include "tavrinel-ui/text/style.h"
#include "tavrinel-ui/theme.h"
#include "tavrinel-ui/ui.h"

namespace tavrinel_ui::text {
class Fonts;
}

namespace tavrinel_ui::widgets {
struct Ui;
}

namespace tavrinel_ui::textfield {

struct LineEditOutput {
    std::optional<std::string> copied;  // for the caller to put on the clipboard
    bool changed = false;
    bool submitted = false;
    bool cancelled = false;
};

struct Drawn {
    ui::Hit hit;
    geom::Rect caret;
};

// Byte offsets on character boundaries; the selection runs between caret and
// anchor. The text never holds a control character.
struct LineEdit {
    std::string text;
    std::size_t caret = 0;
    std::size_t anchor = 0;
    std::uint32_t scroll = 0;
    bool dragging = false;

    void set_text(std::string_view value);
    void clear();
    std::string_view selected_text() const;
    // Replaces the selection; tabs and line feeds become spaces, other
    // control characters go. True when anything changed.
    bool insert(std::string_view typed);
    // One press; true when the field took it (the table in textfield.cpp).
    bool key(const ui::KeyPress& press, const std::optional<std::string>& clipboard, LineEditOutput& out);
    // The frame's presses, typed text and clipboard text: what the field does
    // not take (Tab, Up, Down, shortcuts) stays queued, in order.
    LineEditOutput input(ui::Interaction& interaction);
    // The field: hit region, mouse, scroll and paint inside `text_rect`;
    // the selected text over the theme slot `selection`.
    Drawn draw(widgets::Ui& ui, ui::Id id, geom::Rect frame, geom::Rect text_rect, std::string_view placeholder,
               const text::TextStyle& style, bool focused, std::size_t selection = widgets::slot::selection);
    // The same without the frame's fill and border, for a line that is part
    // of a larger card; `frame` is only the hit region.
    Drawn draw_unframed(widgets::Ui& ui, ui::Id id, geom::Rect frame, geom::Rect text_rect,
                        std::string_view placeholder, const text::TextStyle& style, bool focused,
                        std::size_t selection = widgets::slot::selection);
};

std::size_t word_left(std::string_view text, std::size_t at);
std::size_t word_right(std::string_view text, std::size_t at);
// The character boundary whose prefix is as wide as x is far (the left one on a tie).
std::size_t offset_at(std::string_view text, const text::Fonts& fonts, float x, const text::TextStyle& style);

}  // namespace tavrinel_ui::textfield

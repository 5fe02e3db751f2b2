/*
 * Draws small pieces that dialogs share and splits a frame's input between a dialog and the modal
 * routine around it. The drawing functions report what was clicked during the call and keep no
 * state of their own, so the caller holds the choice and passes it back as `chosen` or `current`.
 * The key and text functions change the frame's queues in place: a second call in the same frame
 * finds just what the first one left.
 */
#include "tavrinel-vizaza/app/dialogs/dialog_parts.h"

#include <algorithm>

#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app {

namespace key = tavrinel_platform::key;
using tavrinel_ui::text::TextStyle;

bool dialog_field(Pass& pass, Id id, Rect r, std::string_view name, const tavrinel_ui::textfield::LineEdit& editor,
                  bool focused, float inset) {
    return draw_field(pass, id, r, name, editor, focused, {.inset = inset}).clicked;
}

SwatchPick dialog_swatches(Pass& pass, std::string_view key, float x, float y, std::optional<std::uint32_t> current,
                           std::string_view none_label) {
    auto& ui = pass.ui;
    SwatchPick pick;
    const std::string base(key);
    if (modal_row(pass, Id::of(base + "999"), {x, y, 110, 22}, none_label, !current)) pick.kind = SwatchPick::None;
    constexpr char DIGITS[] = "0123456789ABCDEF";
    for (std::size_t j = 0; j < DIALOG_SWATCHES.size(); ++j) {
        const std::uint32_t rgb = DIALOG_SWATCHES[j];
        // Index 13 lands in column 3 of the second row, at x + 72 and y + 54.
        const Rect r{x + 24.f * static_cast<float>(j % 10), y + 30 + 24.f * static_cast<float>(j / 10), 20, 20};
        const Id sid = Id::of(base + std::to_string(j));
        const auto hit = ui.interaction.hit_focusable(sid, r, tavrinel_ui::ui::Cursor::Hand);
        std::string name = "#";
        // Shifts run from 20 down to 0, so the highest digit comes first and zeros are kept:
        // 0x002060 gives "#002060".
        for (int shift = 20; shift >= 0; shift -= 4) name += DIGITS[rgb >> shift & 0xF];
        ui.interaction.name(sid, name);
        ui.painter.fill_rect(r, tavrinel_ui::widgets::rgba(rgb << 8 | 0xFF));
        ui.painter.stroke_rrect(r, 0, 1, ui.color(colour::border));
        // 0xFFC000 stands in the palette twice, at 6 and 12, so both squares get the ring when it
        // is current.
        if (current == rgb || hit.hovered)
            ui.painter.stroke_rrect({r.x - 2, r.y - 2, r.w + 4, r.h + 4}, 0, 2, ui.color(colour::text));
        if (hit.clicked) pick = {SwatchPick::Color, rgb};
    }
    return pick;
}

bool dialog_radio(Pass& pass, Id id, Rect r, std::string_view label, bool chosen, float label_x) {
    auto& ui = pass.ui;
    const bool clicked = ui.interaction.hit_focusable(id, r, tavrinel_ui::ui::Cursor::Hand).clicked;
    ui.interaction.name(id, label);
    const float cx = r.x + 10;
    const float cy = r.y + 15;
    ui.painter.stroke_circle(cx, cy, 8, 1.5f, ui.color(chosen ? colour::brand : colour::border_strong));
    if (chosen) ui.painter.fill_circle(cx, cy, 4, ui.color(colour::brand));
    ui.push_clip(r);
    ui.painter.text(r.x + label_x, r.y + (r.h - 12 * 1.3f) / 2, label, TextStyle{12}, ui.color(colour::text));
    ui.pop_clip();
    return clicked;
}

std::vector<KeyPress> take_keys(Pass& pass) {
    auto& ia = pass.ui.interaction;
    std::vector<KeyPress> rest;
    std::vector<KeyPress> kept;
    // The exchange empties the shared list before the loop; what is kept becomes the new list
    // afterwards.
    for (const KeyPress& k : std::exchange(ia.keys, {})) {
        if (k.key == key::Enter || k.key == key::Escape)
            kept.push_back(k);
        else
            rest.push_back(k);
    }
    ia.keys = std::move(kept);
    return rest;
}

std::optional<std::string> take_typed(Pass& pass) {
    auto& ia = pass.ui.interaction;
    auto typed = modal_typed(ia.text);
    ia.text.clear();
    return typed;
}

bool edit_key(Pass& pass, tavrinel_ui::textfield::LineEdit& editor, const KeyPress& k, bool home_end) {
    return modal_edit_key(pass, editor, k, home_end);
}

}  // namespace tavrinel_vizaza::app

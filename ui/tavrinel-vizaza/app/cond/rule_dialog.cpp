/*
 * Runs the new-rule dialog one frame at a time on a record borrowed from `App::cond_dialog`.
 * `rule_dialog_frame` moves the record out, lets `contents` draw and edit it inside `modal_frame`,
 * and puts it back while the dialog remains open. Confirming returns it to the slot for a moment,
 * because `confirm_cond_dialog` works on the app's own record. Whether the slot is still full
 * after that call tells a refusal from a finished dialog.
 */
#include "tavrinel-vizaza/app/cond/rule_dialog.h"

#include <utility>

#include "tavrinel-vizaza/app/cond/icons.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app::cond_view {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::KeyPress;

const Id DIALOG = Id::of("vizaza.cond-rule");

constexpr float FIELD_W = 140, FIELD_H = 30;
constexpr float LOOK_ROW = 28, LOOK_STEP = 30;

bool has_second(const cond::CondDialog& d) {
    return d.sub_kind == cond::SUB_BETWEEN;
}

// A focus of 1 counts only when the second field exists; otherwise typing goes to the first,
// matching how `contents` draws them.
tavrinel_ui::textfield::LineEdit& focused(cond::CondDialog& d) {
    return d.focus == 1 && has_second(d) ? d.second : d.first;
}

void contents(cond::CondDialog& d, ModalKit& kit) {
    Pass& pass = kit.pass;
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const Rect p = kit.panel;
    const Rect first{p.x + 20, p.y + 56, FIELD_W, FIELD_H};
    if (draw_field(pass, DIALOG.with("first"), first, "Значение", d.first, d.focus == 0 || !has_second(d), {}).clicked)
        d.focus = 0;
    if (has_second(d)) {
        const Rect second{first.x + 150, first.y, FIELD_W, FIELD_H};
        if (draw_field(pass, DIALOG.with("second"), second, "И", d.second, d.focus == 1, {}).clicked) d.focus = 1;
    }
    const float looks_y = p.y + 100;
    ui.painter.text(p.x + 20, looks_y, "с", TextStyle{12}, ui.color(colour::text_secondary));
    for (std::size_t i = 0; i < cond::LOOKS.size(); ++i) {
        const auto& look = cond::LOOKS[i];
        const Rect row{p.x + 20, looks_y + 22 + LOOK_STEP * static_cast<float>(i), p.w - 40, LOOK_ROW};
        const Id rid = DIALOG.with("look").with(i);
        const auto hit = ia.hit_focusable(rid, row, tavrinel_ui::ui::Cursor::Hand);
        ia.name(rid, look.label);
        // The chosen look keeps its own colour even under the pointer. A click further down
        // changes `d.look` after this row is painted.
        if (d.look == i || hit.hovered)
            ui.painter.fill_rrect(row, 4, ui.color(d.look == i ? colour::accent_soft : colour::hover_soft));
        const Rect swatch{row.x + 6, row.y + 4, 40, LOOK_ROW - 8};
        ui.painter.fill_rect(swatch, cond::painter_color(look.fill));
        ui.painter.text_center(swatch, "Аа", TextStyle{12}, cond::painter_color(look.font));
        ui.painter.text(row.x + 56, row.y + (LOOK_ROW - 12 * 1.3f) / 2, look.label, TextStyle{12},
                        ui.color(colour::text));
        if (hit.clicked) d.look = static_cast<std::uint8_t>(i);
    }
    // The fields take the frame's typing here; Enter and Escape stay for
    // the routine's buttons.
    pass.fields_take_tab = true;
    // Typing is handled after the clicks above, so it lands in the field clicked in this same
    // frame.
    if (auto typed = modal_typed(ia.text)) focused(d).insert(*typed);
    ia.text.clear();
    std::vector<KeyPress> kept;
    for (const KeyPress& k : std::exchange(ia.keys, {})) {
        if (k.key == key::Enter || k.key == key::Escape)
            kept.push_back(k);
        else if (k.key == key::Tab && has_second(d))
            d.focus = d.focus == 0 ? 1 : 0;
        else
            modal_edit_key(pass, focused(d), k, true);
    }
    // Hands back only Enter and Escape; the other keys are used up here and cannot act twice.
    ia.keys = std::move(kept);
    modal_field_text(pass, focused(d));
}

}  // namespace

void rule_dialog_frame(App& app, Pass& pass) {
    if (!app.cond_dialog) return;
    cond::CondDialog d = std::move(*app.cond_dialog);
    app.cond_dialog.reset();
    // Needed by `modal_frame` only. The focus between the value fields is kept in `d.focus`, which
    // survives from frame to frame.
    std::size_t focus = 0;
    const ModalLook look{.title = cond::dialog_title(d.sub_kind), .width = DIALOG_WIDTH, .height = DIALOG_HEIGHT};
    bool closed = false;
    const ModalEnd end = modal_frame(
        app, pass, DIALOG, look, focus, [&](ModalKit& kit) { contents(d, kit); },
        [&]() -> std::optional<std::string> {
            // The window's rule of the dialog reads the record in its slot.
            app.cond_dialog = std::move(d);
            auto said = app.confirm_cond_dialog();
            if (app.cond_dialog) {
                // A full slot means the rule was not accepted: the record comes back to `d` for
                // further editing and the message goes to the modal routine.
                d = std::move(*app.cond_dialog);
                app.cond_dialog.reset();
                return said;
            }
            // The record is finished and `d` has been moved from, so the flag keeps the last line
            // from putting it back. Any message is said by the window, as the dialog no longer
            // shows it.
            closed = true;
            if (said) app.say(std::move(*said), true);
            return std::nullopt;
        });
    if (end == ModalEnd::Open && !closed) app.cond_dialog = std::move(d);
}

}  // namespace tavrinel_vizaza::app::cond_view

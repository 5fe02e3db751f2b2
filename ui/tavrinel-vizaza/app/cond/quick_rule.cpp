// The quick rule: one value (two for "between"), one of the menu's three
// looks, and OK turning them into a rule for `App::add_cond`.
#include "tavrinel-vizaza/app/cond/quick_rule.h"

#include <cstddef>
#include <string>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app {

namespace {

using tavrinel_ui::text::TextStyle;
using tavrinel_ui::widgets::rgba;

const Id QUICK = Id::of("vizaza.quick_rule");
constexpr float WIDTH = 500;
constexpr float HEIGHT = 280;
constexpr float FIELD_WIDTH = 140;
constexpr float FIELD_HEIGHT = 30;
constexpr float LOOK_ROW_WIDTH = 440;
constexpr float LOOK_ROW_HEIGHT = 28;
constexpr float LOOK_ROW_STEP = 30;

tavrinel_ui::color::Color opaque(std::uint32_t rgb) {
    return rgba((rgb << 8) | 0xFF);
}

// One look's row: chosen or hovered fill, the swatch with "Аа" in the
// look's colours, its name; true when clicked.
bool look_row(Pass& pass, Id id, Rect r, const cond::Look& look, bool chosen) {
    auto& ui = pass.ui;
    const auto hit = ui.interaction.hit_focusable(id, r, tavrinel_ui::ui::Cursor::Hand);
    ui.interaction.name(id, look.label);
    if (chosen || hit.hovered) ui.painter.fill_rrect(r, 4, ui.color(chosen ? colour::accent_soft : colour::hover_soft));
    const Rect swatch{r.x + 6, r.y + 5, 40, 18};
    ui.painter.fill_rect(swatch, opaque(look.fill));
    const TextStyle small{11};
    const float sample = ui.text_width("Аа", small);
    ui.painter.text(swatch.x + (swatch.w - sample) / 2, swatch.y + (swatch.h - small.size * 1.3f) / 2, "Аа", small,
                    opaque(look.font));
    ui.push_clip(r);
    ui.painter.text(r.x + 56, r.y + 6, look.label, TextStyle{12}, ui.color(colour::text));
    ui.pop_clip();
    return hit.clicked;
}

}  // namespace

void quick_rule_frame(App& app, Pass& pass) {
    if (!app.cond_dialog) return;
    auto& ui = pass.ui;
    const std::string title(cond::dialog_title(app.cond_dialog->sub_kind));
    const bool two = app.cond_dialog->sub_kind == cond::SUB_BETWEEN;
    std::size_t focus = two ? app.cond_dialog->focus : 0;
    const ModalLook look{.title = title, .width = WIDTH, .height = HEIGHT};
    // The record stays in place while the frame runs: the confirming call
    // reads it and closes it only once the rule is valid.
    const ModalEnd end = modal_frame(
        app, pass, QUICK, look, focus,
        [&](ModalKit& kit) {
            cond::CondDialog& d = *app.cond_dialog;
            const Rect p = kit.panel;
            kit.field("Значение", d.first, {p.x + 20, p.y + 56, FIELD_WIDTH, FIELD_HEIGHT});
            if (two) kit.field("И", d.second, {p.x + 170, p.y + 56, FIELD_WIDTH, FIELD_HEIGHT});
            ui.painter.text(p.x + 20, p.y + 102, "с", TextStyle{12}, ui.color(colour::text_secondary));
            for (std::size_t k = 0; k < cond::LOOKS.size(); ++k) {
                const Rect row{p.x + 40, p.y + 96 + LOOK_ROW_STEP * static_cast<float>(k), LOOK_ROW_WIDTH,
                               LOOK_ROW_HEIGHT};
                if (look_row(pass, QUICK.with("look").with(k), row, cond::LOOKS[k], d.look == k))
                    d.look = static_cast<std::uint8_t>(k);
            }
        },
        [&]() -> std::optional<std::string> { return app.confirm_cond_dialog(); });
    if (end == ModalEnd::Cancelled) app.cond_dialog.reset();
    if (end == ModalEnd::Open && app.cond_dialog) app.cond_dialog->focus = static_cast<std::uint8_t>(focus);
}

}  // namespace tavrinel_vizaza::app

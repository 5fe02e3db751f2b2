// The advanced filter dialog: the list, the criteria and, when copying, the
// destination, each an A1 reference typed or taken from the sheet.
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/filters/filters.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app {

namespace {

using tavrinel_ui::text::TextStyle;
using tavrinel_ui::widgets::ButtonStyle;

const Id ADV = Id::of("vizaza.adv_filter");
constexpr std::size_t DESTINATION = 2;

// Draws one of two exclusive choices. The button gets no label of its own: the tick and the text
// are painted over it at fixed offsets, so the text does not move when the tick appears, and the
// label is registered by name instead. Only the click is returned; the caller changes the state.
bool option(Pass& pass, Id id, Rect r, std::string_view label, bool on) {
    auto& ui = pass.ui;
    const bool clicked = ui.button(id, r, {}, {}, 14, on ? ButtonStyle::Primary : ButtonStyle::Outlined, false).clicked;
    ui.interaction.name(id, label);
    const auto ink = ui.color(on ? colour::surface : colour::text);
    if (on) ui.painter.icon("check", r.x + 18, r.y + r.h / 2, 14, ink);
    ui.painter.text(r.x + 34, r.y + (r.h - 14 * 1.3f) / 2, label, TextStyle{14}, ink);
    return clicked;
}

void contents(Pass& pass, AdvFilterDialog& d, ModalKit& kit) {
    auto& ui = pass.ui;
    const Rect& p = kit.panel;
    if (option(pass, ADV.with("in_place"), {p.x + 20, p.y + 48, 420, 32}, "Фильтровать список на месте", !d.copy))
        d.copy = false;
    if (option(pass, ADV.with("copy"), {p.x + 20, p.y + 84, 420, 32}, "Скопировать результат в другое место", d.copy)) {
        d.copy = true;
        // Focus counts the fields in the order of the editors array below, so the destination can
        // be typed into at once.
        d.focus = DESTINATION;
    }
    // The destination takes no typing while the rows are filtered in place.
    if (!d.copy && d.focus == DESTINATION) d.focus = 1;
    const std::string_view labels[3] = {"Исходный диапазон:", "Диапазон условий:", "Поместить результат в диапазон:"};
    tavrinel_ui::textfield::LineEdit* editors[3] = {&d.list, &d.criteria, &d.destination};
    const TextStyle font{12};
    for (std::size_t i = 0; i < 3; ++i) {
        // The fields stand 44 apart, at 128, 172 and 216 from the panel's top, which leaves room
        // for the check box at 268.
        const float y = p.y + 128 + 44.f * static_cast<float>(i);
        const bool enabled = i != DESTINATION || d.copy;
        ui.painter.text(p.x + 20, y + (30 - font.size * 1.3f) / 2, labels[i], font,
                        ui.color(enabled ? colour::text : colour::text_muted));
        const Rect field{p.x + 230, y, 210, 30};
        if (enabled) {
            kit.field(labels[i], *editors[i], field);
            continue;
        }
        // A disabled destination is painted by hand, since kit.field would make it editable. Its
        // text stays visible and is still registered with the interaction layer.
        ui.painter.fill_rrect(field, 4, ui.color(colour::surface_alt));
        ui.painter.stroke_rrect(field, 4, 1, ui.color(colour::border));
        // The clip keeps a long reference inside its box.
        ui.push_clip(field);
        ui.painter.text(field.x + 6, field.y + (30 - 13 * 1.3f) / 2, editors[i]->text, TextStyle{13},
                        ui.color(colour::text_muted));
        ui.pop_clip();
        ui.interaction.text_field(ADV.with("field").with(i), field, "Поместить результат в диапазон", editors[i]->text);
    }
    if (modal_check(pass, ADV.with("unique"), {p.x + 20, p.y + 268, 420, 24}, "Только уникальные записи", d.unique))
        d.unique = !d.unique;
}

}  // namespace

void App::open_adv_filter() {
    // A cell still being typed is committed first, so that current_region looks at the sheet with
    // that entry in it.
    commit_edit(0, 0);
    AdvFilterDialog d;
    if (auto region = current_region(anchor.row, anchor.col)) {
        d.list.set_text(region->a1());
    }
    // The dialog is filled in locally and stored last, replacing one that was already open
    // together with its texts.
    adv_filter = std::move(d);
}

void adv_filter_frame(App& app, Pass& pass) {
    if (!app.adv_filter) return;
    const ModalLook look{.title = "Расширенный фильтр", .width = 460, .height = 400, .shift_tab_back = true};
    modal_step(
        app, pass, app.adv_filter, ADV, look, [&](AdvFilterDialog& d, ModalKit& kit) { contents(pass, d, kit); },
        [&](AdvFilterDialog& d) -> std::optional<std::string> {
            auto rows = app.run_adv_filter(d);
            if (!rows) return rows.error();
            app.say(std::string(ADV_FILTER_DONE_TEXT) + std::to_string(*rows), false);
            return std::nullopt;
        });
}

}  // namespace tavrinel_vizaza::app

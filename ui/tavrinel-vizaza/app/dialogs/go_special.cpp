// The Go To Special dialog: the kind of cells to select and, for constants
// and formulas, which values count.
#include "tavrinel-vizaza/app/dialogs/go_special.h"

#include <string>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/dialogs/dialog_parts.h"
#include "tavrinel-vizaza/app/dialogs/nav_frames.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_ui::text::TextStyle;

const Id SPECIAL = Id::of("vizaza.go-special");
constexpr std::uint8_t KINDS = GO_SPECIAL_KINDS.size();

// Kinds are indexes into GO_SPECIAL_KINDS: 1 is constants, 2 is formulas. The switch in
// select_special uses the same numbers, so reordering the labels means changing both places.
bool takes_values(std::uint8_t kind) {
    return kind == 1 || kind == 2;
}

}  // namespace

void App::open_go_special() {
    commit_edit(0, 0);
    go_to_special = GoSpecial{};
}

std::string_view special_scope_text(const App& app) {
    const grid::Range sel = app.selection();
    const bool one_cell = app.extra_areas.empty() && sel.first_row == sel.last_row && sel.first_col == sel.last_col;
    return one_cell ? SPECIAL_SHEET_SCOPE_TEXT : SPECIAL_SELECTION_SCOPE_TEXT;
}

// Works on a copy of the state, with the member already reset. Only an Open end puts the copy
// back, so confirming or cancelling leaves the dialog closed.
void go_special_frame(App& app, Pass& pass) {
    if (!app.go_to_special) return;
    GoSpecial d = *app.go_to_special;
    app.go_to_special.reset();
    auto& ui = pass.ui;
    std::size_t focus = 0;
    std::optional<std::string> failed;
    const ModalLook look{.title = "Выделить группу ячеек", .width = 720, .height = 400};
    const ModalEnd end = modal_frame(
        app, pass, SPECIAL, look, focus,
        [&](ModalKit& kit) {
            const Rect p = kit.panel;
            for (std::uint8_t i = 0; i < KINDS; ++i) {
                // Four radios to a column: kind 5 gives 5 / 4 = 1 and 5 % 4 = 1, so it sits in the
                // second column, second row. The eleven kinds fill columns of 4, 4 and 3.
                const Rect r{p.x + 20 + 230.f * (i / 4), p.y + 50 + 34.f * (i % 4), 224, 30};
                if (dialog_radio(pass, SPECIAL.with("kind").with(i), r, GO_SPECIAL_KINDS[i], d.kind == i, 26))
                    d.kind = i;
            }
            const bool values = takes_values(d.kind);
            ui.painter.text(p.x + 20, p.y + 248, "Для констант и формул:", TextStyle{12},
                            ui.color(values ? colour::text_secondary : colour::text_muted));
            struct Flag {
                std::string_view label;
                bool& on;
                float x, y;
            };
            // Each entry holds a reference into d, so flipping f.on below changes the dialog's
            // state itself.
            const Flag flags[] = {{"Числа", d.numbers, 20, 274},
                                  {"Текст", d.text, 200, 274},
                                  {"Логические", d.logicals, 20, 302},
                                  {"Ошибки", d.errors, 200, 302}};
            for (const Flag& f : flags) {
                const Rect r{p.x + f.x, p.y + f.y, 170, 22};
                // modal_check comes first in the condition so that it is called for all kinds;
                // with a kind that takes no values, a click leaves the flag as it was.
                if (modal_check(pass, SPECIAL.with(f.label), r, f.label, f.on) && takes_values(d.kind)) f.on = !f.on;
            }
            ui.painter.text(p.x + 20, p.y + 330, special_scope_text(app), TextStyle{11}, ui.color(colour::text_muted));
            take_typed(pass);
            for (const KeyPress& k : take_keys(pass)) {
                // KINDS is added before the subtraction because -1 % 11 is -1 in C++: from kind 0,
                // (0 + 11 - 1) % 11 gives 10, the last one.
                if (k.key == key::Up) d.kind = static_cast<std::uint8_t>((d.kind + KINDS - 1) % KINDS);
                if (k.key == key::Down) d.kind = static_cast<std::uint8_t>((d.kind + 1) % KINDS);
            }
        },
        [&]() -> std::optional<std::string> { return std::nullopt; });
    if (end == ModalEnd::Open) {
        app.go_to_special = d;
        return;
    }
    if (end != ModalEnd::Confirmed) return;
    // The dialog state is already gone here, so a refusal is shown as a notice and the dialog
    // stays closed.
    const auto areas = app.select_special(d.kind, d.numbers, d.text, d.logicals, d.errors);
    if (areas)
        app.say("Выделено областей: " + std::to_string(*areas), false);
    else
        app.say(areas.error(), true);
}

}  // namespace tavrinel_vizaza::app

// The options dialog: filled from the window's settings, drawn and edited
// as a copy, written back on confirmation.
#include <algorithm>
#include <array>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/app/panels/context.h"

namespace tavrinel_vizaza::app {

namespace {

// Root of the dialog's widget ids: each control derives its own with `with`, and the direction
// buttons add their index so that the four differ.
const Id OPTIONS = Id::of("vizaza.options");
constexpr std::uint32_t MAX_NEW_SHEETS = 255;

// A button caption with the move it stands for as row and column deltas: {1, 0} is one row down,
// {0, -1} one column left. The pair has the form of settings.enter_move and is compared whole to
// find the active button.
struct Direction {
    std::string_view label;
    std::pair<std::int32_t, std::int32_t> steps;
};
constexpr std::array<Direction, 4> DIRECTIONS = {{
    {"Вниз", {1, 0}},
    {"Вправо", {0, 1}},
    {"Вверх", {-1, 0}},
    {"Влево", {0, -1}},
}};

}  // namespace

// Fills a fresh OptionsDialog, splitting the optional enter_move into a flag and a direction.
// new_sheet_count is copied as stored, with no range check here.
void App::open_options() {
    commit_edit(0, 0);
    OptionsDialog d;
    d.enter_move = settings.enter_move.has_value();
    // A switched-off move has no stored direction, so the dialog falls back to one row down;
    // ticking the box then has a direction to use.
    d.direction = settings.enter_move.value_or(std::pair{1, 0});
    d.new_sheet_count = settings.new_book_vizaza;
    d.fill_handle = settings.fill_handle;
    d.autocorrect = settings.autocorrect;
    options_dialog = d;
    file_view = false;
}

// Does nothing without a dialog. The copy is taken before the reset, which destroys the object the
// new settings are read from.
void App::confirm_options() {
    if (!options_dialog) return;
    const OptionsDialog d = *options_dialog;
    options_dialog.reset();
    // An unticked box stores nullopt and drops the chosen direction, so the next opening starts
    // from down again.
    settings.enter_move = d.enter_move ? std::optional(d.direction) : std::nullopt;
    // Keeps the stored count within 1 to 255 whatever the dialog was opened with: 0 becomes 1 and
    // 300 becomes 255.
    settings.new_book_vizaza = std::clamp<std::uint32_t>(d.new_sheet_count, 1, MAX_NEW_SHEETS);
    settings.fill_handle = d.fill_handle;
    settings.autocorrect = d.autocorrect;
}

// Runs one pass of the dialog. options_dialog must be set, as it is dereferenced at once; d refers
// into it, so edits last to the next pass without being written back. Confirming and cancelling
// both destroy what d refers to, so d must not be used after modal_frame has ended the dialog.
void options_frame(App& app, Pass& pass) {
    OptionsDialog& d = *app.options_dialog;
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    std::size_t focus = 0;
    const ModalLook look{.title = "Параметры Vizaza", .width = 580, .height = 400};
    const ModalEnd end = modal_frame(
        app, pass, OPTIONS, look, focus,
        [&](ModalKit& kit) {
            const float x = kit.panel.x, y = kit.panel.y;
            const tavrinel_ui::text::TextStyle heading{11, tavrinel_ui::text::Weight::SemiBold};
            ui.painter.text(x + 20, y + 52, "Правка", heading, ui.color(colour::text_secondary));
            if (modal_check(pass, OPTIONS.with("enter"), {x + 20, y + 78, 540, 24},
                            "Переход к другой ячейке после нажатия Enter", d.enter_move))
                d.enter_move = !d.enter_move;
            ui.painter.text(x + 42, y + 114, "Направление:", tavrinel_ui::text::TextStyle{12},
                            ui.color(d.enter_move ? colour::text : colour::text_muted));
            for (std::size_t i = 0; i < DIRECTIONS.size(); ++i) {
                const Direction& dir = DIRECTIONS[i];
                const Rect r{x + 150 + 96.f * i, y + 110, 88, 28};
                // While the move is off no direction is highlighted and clicks on these buttons
                // change nothing, but d.direction keeps its value and lights up again once the box
                // is ticked.
                const bool active = d.enter_move && d.direction == dir.steps;
                const auto hit = ui.button(
                    OPTIONS.with("direction").with(i), r, dir.label, {}, 12,
                    active ? tavrinel_ui::widgets::ButtonStyle::Primary : tavrinel_ui::widgets::ButtonStyle::Outlined,
                    false);
                ia.name(OPTIONS.with("direction").with(i), "Направление: " + std::string(dir.label));
                if (hit.clicked && d.enter_move) d.direction = dir.steps;
            }
            if (modal_check(pass, OPTIONS.with("fill"), {x + 20, y + 152, 540, 24},
                            "Разрешить маркер заполнения и перетаскивание ячеек", d.fill_handle))
                d.fill_handle = !d.fill_handle;
            if (modal_check(pass, OPTIONS.with("autocorrect"), {x + 20, y + 184, 540, 24},
                            "Автозамена при вводе: (c) → ©, ... → …, ДВе ПРописные", d.autocorrect))
                d.autocorrect = !d.autocorrect;
            ui.painter.text(x + 20, y + 228, "При создании новых книг", heading, ui.color(colour::text_secondary));
            ui.painter.text(x + 20, y + 262, "Число листов:", tavrinel_ui::text::TextStyle{12}, ui.color(colour::text));
            const Id fewer = OPTIONS.with("fewer"), more = OPTIONS.with("more");
            // Raising the count to at least 2 before subtracting keeps the unsigned number from
            // dropping below 1: 5 gives 4, while 1 and 0 both give 1.
            if (ui.button(fewer, {x + 220, y + 256, 32, 30}, "−", {}, 12, tavrinel_ui::widgets::ButtonStyle::Outlined,
                          false)
                    .clicked)
                d.new_sheet_count = std::max<std::uint32_t>(d.new_sheet_count, 2) - 1;
            ia.name(fewer, "Меньше листов");
            const std::string count = std::to_string(d.new_sheet_count);
            ui.painter.text(x + 274, y + 262, count, tavrinel_ui::text::TextStyle{12}, ui.color(colour::text));
            ia.label(OPTIONS.with("count"), {x + 258, y + 256, 48, 30}, "Число листов: " + count);
            if (ui.button(more, {x + 312, y + 256, 32, 28}, "+", {}, 12, tavrinel_ui::widgets::ButtonStyle::Outlined,
                          false)
                    .clicked)
                d.new_sheet_count = std::min(d.new_sheet_count + 1, MAX_NEW_SHEETS);
            ia.name(more, "Больше листов");
        },
        [&]() -> std::optional<std::string> { return std::nullopt; });
    if (end == ModalEnd::Confirmed)
        app.confirm_options();
    else if (end == ModalEnd::Cancelled)
        app.options_dialog.reset();
}

}  // namespace tavrinel_vizaza::app

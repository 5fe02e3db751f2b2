// The insert and delete cells dialog: four ways to make or close room.
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app {

namespace {

// Draws the dialog for one frame and acts on the answer. The arrow keys are taken out of the pass
// first, then modal_step runs the buttons, and the cells change only after it reports a confirmed
// end. The option number is the one App::apply_cells takes: 0 shifts sideways, 1 shifts down, 2
// works on whole rows and 3 on whole columns.
const Id CELLS = Id::of("vizaza.cells-dialog");

}  // namespace

void cells_dialog_frame(App& app, Pass& pass) {
    if (!app.cells_dialog) return;
    auto& ia = pass.ui.interaction;
    // Up and Down step through the options, wrapping.
    std::vector<tavrinel_ui::ui::KeyPress> keys;
    for (const auto& k : ia.keys) {
        // Adding 3 modulo 4 steps back without going below zero: option 0 gives 3, option 2 gives
        // 1.
        if (k.key == tavrinel_platform::key::Up)
            app.cells_dialog->option = static_cast<std::uint8_t>((app.cells_dialog->option + 3) % 4);
        else if (k.key == tavrinel_platform::key::Down)
            app.cells_dialog->option = static_cast<std::uint8_t>((app.cells_dialog->option + 1) % 4);
        else
            keys.push_back(k);
    }
    ia.keys = std::move(keys);
    // Copied out before modal_step, so the later call to apply_cells does not rely on the dialog
    // state once the dialog has ended.
    const bool insert = app.cells_dialog->insert;
    const ModalLook look{.title = insert ? "Добавление ячеек" : "Удаление ячеек", .width = 300, .height = 280};
    std::optional<std::uint8_t> chosen;
    const ModalEnd end = modal_step(
        app, pass, app.cells_dialog, CELLS, look,
        [&](CellsChoice& d, ModalKit& kit) {
            const auto& labels = d.insert ? CELLS_INSERT_OPTIONS : CELLS_DELETE_OPTIONS;
            for (std::uint8_t i = 0; i < 4; ++i) {
                // Options are 38 apart and 32 high, leaving a gap of 6; option 3 starts at 50 +
                // 114 = 164 and ends at 196, inside the height of 280.
                const Rect r{kit.panel.x + 20, kit.panel.y + 50 + 38.f * i, 260, 32};
                const Id id = CELLS.with("option").with(i);
                const bool on = d.option == i;
                if (pass.ui
                        .button(id, r, labels[i], on ? "check" : "", 12,
                                on ? tavrinel_ui::widgets::ButtonStyle::Primary
                                   : tavrinel_ui::widgets::ButtonStyle::Outlined,
                                false)
                        .clicked)
                    d.option = i;
                ia.name(id, labels[i]);
            }
        },
        [&](CellsChoice& d) -> std::optional<std::string> {
            chosen = d.option;
            return std::nullopt;
        });
    if (end == ModalEnd::Confirmed && chosen)
        if (auto failed = app.apply_cells(insert, *chosen)) app.say(*failed, true);
}

}  // namespace tavrinel_vizaza::app

// The row height and column width dialog: one number for the selected lines.
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/dialogs/dialog_parts.h"
#include "tavrinel-vizaza/app/dialogs/nav_frames.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app {

namespace {

const Id SIZE = Id::of("vizaza.size-dialog");

}  // namespace

// Serves both sizes: d.rows picks the label and title and is passed to apply_size with the typed
// text. The text goes there unparsed, so apply_size has to read the number and supply any error.
void size_frame(App& app, Pass& pass) {
    if (!app.size_dialog) return;
    format::SizeDialog d = std::move(*app.size_dialog);
    app.size_dialog.reset();
    auto& ui = pass.ui;
    const bool rows = d.rows;
    const std::string_view label = rows ? "Высота строки (пт):" : "Ширина столбца (знаков):";
    std::size_t focus = 0;
    const ModalLook look{.title = rows ? "Высота строки" : "Ширина столбца", .width = 340, .height = 160};
    const ModalEnd end = modal_frame(
        app, pass, SIZE, look, focus,
        [&](ModalKit& kit) {
            const Rect p = kit.panel;
            // Centres the label against the 30-high field, taking a line as 1.3 times the 12 size:
            // (30 - 15.6) / 2 = 7.2.
            ui.painter.text(p.x + 20, p.y + 52 + (30 - 12 * 1.3f) / 2, label, tavrinel_ui::text::TextStyle{12},
                            ui.color(colour::text));
            // The colon is cut off for the accessible name; it is one byte, so the UTF-8 text
            // stays whole.
            dialog_field(pass, SIZE.with("field"), {p.x + 210, p.y + 52, 110, 30}, label.substr(0, label.size() - 1),
                         d.editor, true);
            if (auto typed = take_typed(pass)) d.editor.insert(*typed);
            for (const KeyPress& k : take_keys(pass)) edit_key(pass, d.editor, k, true);
        },
        [&]() -> std::optional<std::string> { return app.apply_size(d.rows, d.editor.text); });
    if (end == ModalEnd::Open) app.size_dialog = std::move(d);
}

}  // namespace tavrinel_vizaza::app

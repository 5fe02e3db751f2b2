// The row height and column width dialog: one number for the selected lines.
#include "tavrinel-vizaza/app/dialogs/sizes.h"

#include <cmath>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/dialogs/dialog_parts.h"
#include "tavrinel-vizaza/app/dialogs/nav_frames.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/bridge/layout.h"

namespace tavrinel_vizaza::app {

namespace {

const Id SIZE = Id::of("vizaza.size-dialog");

}  // namespace

std::string size_text(double size) {
    // No line measures near this; beyond it the hundredths would overflow.
    if (!std::isfinite(size) || size < 0 || size > MAX_SHOWN_SIZE) return "0";
    const long long hundredths = std::llround(size * 100);
    std::string out = std::to_string(hundredths / 100);
    const long long rest = hundredths % 100;
    if (rest != 0) {
        out += ',';
        out += static_cast<char>('0' + rest / 10);
        if (rest % 10 != 0) out += static_cast<char>('0' + rest % 10);
    }
    return out;
}

void App::open_size_dialog(std::uint8_t axis) {
    commit_edit(0, 0);
    SizeDialog d;
    d.axis = axis == 1 ? 1 : 0;
    const auto size = d.axis == 1 ? book::row_height(book, active_sheet, cursor.row)
                                  : book::col_width(book, active_sheet, cursor.col);
    d.input.text = size_text(size && std::isfinite(*size) ? *size
                             : d.axis == 1                ? DEFAULT_ROW_POINTS
                                                          : DEFAULT_COL_CHARS);
    d.input.caret = d.input.text.size();
    size_dialog = std::move(d);
}

void size_frame(App& app, Pass& pass) {
    if (!app.size_dialog) return;
    SizeDialog d = std::move(*app.size_dialog);
    app.size_dialog.reset();
    auto& ui = pass.ui;
    const bool rows = d.axis == 1;
    const std::string_view label = rows ? "Высота строки (пт):" : "Ширина столбца (знаков):";
    std::size_t focus = 0;
    const ModalLook look{.title = rows ? "Высота строки" : "Ширина столбца", .width = 340, .height = 160};
    const ModalEnd end = modal_frame(
        app, pass, SIZE, look, focus,
        [&](ModalKit& kit) {
            const Rect p = kit.panel;
            ui.painter.text(p.x + 20, p.y + 52 + (30 - 12 * 1.3f) / 2, label, tavrinel_ui::text::TextStyle{12},
                            ui.color(colour::text));
            dialog_field(pass, SIZE.with("field"), {p.x + 210, p.y + 52, 110, 30}, label.substr(0, label.size() - 1),
                         d.input, true);
            if (auto typed = take_typed(pass)) d.input.insert(*typed);
            for (const KeyPress& k : take_keys(pass)) edit_key(d.input, k, true);
        },
        [&]() -> std::optional<std::string> { return app.apply_size(d.axis, d.input.text); });
    if (end == ModalEnd::Open) app.size_dialog = std::move(d);
}

}  // namespace tavrinel_vizaza::app

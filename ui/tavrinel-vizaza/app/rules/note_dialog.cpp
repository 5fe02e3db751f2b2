// The note editor: one line of text for the active cell's note, stored by
// "ОК" or Enter; an empty text removes the note.
#include <algorithm>
#include <string>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/app/rules/rule_frames.h"
#include "tavrinel-vizaza/app/rules/rules.h"
#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::app {

namespace {

using tavrinel_ui::text::TextStyle;

const Id NOTE = Id::of("vizaza.note");
constexpr float NOTE_WIDTH = 480;
constexpr float NOTE_HEIGHT = 200;

}  // namespace

namespace notes {

std::string editor_title(bool has_note, std::uint32_t row, std::uint32_t col) {
    return std::string(has_note ? "Изменить" : "Вставить") + " примечание — " + grid::cell_name(row, col);
}

}  // namespace notes

void App::open_note() {
    open_note_editor();
}

void note_frame(App& app, Pass& pass) {
    if (!app.note_editor) return;
    notes::NoteEditor e = std::move(*app.note_editor);
    app.note_editor.reset();
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const std::string title = notes::editor_title(app.book.comment(e.sheet, e.row, e.col).has_value(), e.row, e.col);
    const ModalLook look{.title = title, .width = std::min(pass.window.w - 32, NOTE_WIDTH), .height = NOTE_HEIGHT};
    std::size_t focus = 0;
    const ModalEnd end = modal_frame(
        app, pass, NOTE, look, focus,
        [&](ModalKit& kit) {
            const Rect p = kit.panel;
            const std::string author = "Автор: " + notes::author();
            ui.painter.text(p.x + 20, p.y + 44, author, TextStyle{11}, ui.color(colour::text_muted));
            ia.label(NOTE.with("author"), {p.x + 20, p.y + 44, p.w - 40, 20}, author);

            // Typed and pasted text first, then the editing keys: Enter and
            // Escape stay for the routine, Tab does nothing here.
            if (auto typed = modal_typed(std::exchange(ia.text, {}))) e.field.insert(*typed);
            if (ia.clipboard) e.field.insert(notes::pasted(*std::exchange(ia.clipboard, std::nullopt)));
            modal_field_keys(pass, e.field, true);

            const Rect field{p.x + 20, p.y + 70, p.w - 40, 34};
            const FieldDrawn drawn = draw_field(pass, NOTE.with("field"), field, "Текст примечания", e.field, true,
                                                {.caret_top = 8, .caret_h = 18, .scroll = false});
            pass.requests.ime_area = Rect{drawn.caret_x, field.y, 2, 34};
        },
        [&]() -> std::optional<std::string> { return app.confirm_note(e); });
    if (end == ModalEnd::Open) app.note_editor = std::move(e);
}

}  // namespace tavrinel_vizaza::app

/*
 * Shows a modal grid on which the user picks the rows and columns of a new table by pointer or
 * keyboard. Opening it stores a Picker in table_picker_state, and each pass then handles input,
 * paints the grid and either keeps the state for the next pass or drops it. A confirmed size goes
 * to the active document as one insert_table edit. The helpers at the top share one geometry, so
 * painting and hit testing agree on where a cell lies.
 */
#include "tavrinel-write/app/document/table_picker.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-platform/keys.h"
#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app {

namespace table_picker {

tavrinel_ui::geom::Rect box_at(float x, float y) {
    // Each cell brings a gap with it, and the last one's is taken off again. In the height,
    // HEADING stands in for the top padding.
    const float w = 2 * PADDING + static_cast<float>(COLUMNS) * (CELL + GAP) - GAP;
    const float h = HEADING + PADDING + static_cast<float>(ROWS) * (CELL + GAP) - GAP;
    return {x, y, w, h};
}

tavrinel_ui::geom::Rect square(const tavrinel_ui::geom::Rect& box, std::uint32_t row, std::uint32_t column) {
    return {box.x + PADDING + static_cast<float>(column) * (CELL + GAP),
            box.y + HEADING + static_cast<float>(row) * (CELL + GAP), CELL, CELL};
}

std::string size_text(std::uint32_t rows, std::uint32_t columns) {
    return "Таблица " + std::to_string(rows) + " × " + std::to_string(columns) + " (строки × столбцы)";
}

}  // namespace table_picker

// The anchor found flag is used up here, so a later opening does not reuse an old place. Without
// an anchor, placed stays false and the first pass picks a position by the pointer.
void App::open_table_picker() {
    table_picker::Picker p;
    p.placed = menu_anchor_found;
    p.x = menu_anchor.x;
    p.y = menu_anchor.y + menu_anchor.h + 2;
    table_picker_state = p;
    menu_anchor_found = false;
}

void App::table_picker_pass(Ui& ui) {
    if (!table_picker_state) return;
    namespace tp = table_picker;
    namespace key = tavrinel_platform::key;
    namespace slot = tavrinel_ui::widgets::slot;
    tp::Picker p = *table_picker_state;
    // The state is cleared up front and put back at the very end, so every early return below
    // closes the picker.
    table_picker_state.reset();
    ui::Interaction& ia = ui.interaction;
    if (!p.placed) {
        const ui::Point at = ia.pointer.value_or(ui::Point{});
        p.x = at.x + 40;
        p.y = at.y + 8;
        p.placed = true;
    }
    bool insert = false;
    // Takes all the pending keys out of the interaction, so code that runs later in the pass does
    // not see them. The loop goes on after Enter, so an arrow queued behind it still changes the
    // size.
    for (const ui::KeyPress& k : std::exchange(ia.keys, {})) {
        if (k.key == key::Escape) return;
        if (k.key == key::Enter || k.key == ' ') insert = true;
        if (k.key == key::Right) p.columns = std::min(p.columns + 1, tp::COLUMNS);
        if (k.key == key::Left) p.columns = std::max(p.columns - 1, 1u);
        if (k.key == key::Down) p.rows = std::min(p.rows + 1, tp::ROWS);
        if (k.key == key::Up) p.rows = std::max(p.rows - 1, 1u);
    }
    // Canvas pixels divided by the scale give the units in which the box is laid out.
    const float W = static_cast<float>(ui.painter.canvas.width()) / ui.painter.scale;
    const float H = static_cast<float>(ui.painter.canvas.height()) / ui.painter.scale;
    const ui::Id id = ui::Id::of("table-picker");
    if (ia.block(id.with("scrim"), {0, 0, W, H}).clicked) return;
    Rect box = tp::box_at(p.x, p.y);
    // The inner max keeps the upper bound from falling below 8, which std::clamp does not allow: a
    // window 200 wide and a box of 300 would give -108.
    box.x = std::round(std::clamp(box.x, 8.0f, std::max(W - box.w - 8, 8.0f)));
    box.y = std::round(std::clamp(box.y, 8.0f, std::max(H - box.h - 8, 8.0f)));
    p.x = box.x;
    p.y = box.y;
    const ui::Hit hit = ia.block(id, box);
    if (ia.pointer && box.contains(ia.pointer->x, ia.pointer->y))
        for (std::uint32_t r = 0; r < tp::ROWS; ++r)
            for (std::uint32_t c = 0; c < tp::COLUMNS; ++c) {
                const Rect s = tp::square(box, r, c);
                // The gaps count as the cell before them, so the lit size never flickers.
                if (ia.pointer->x >= s.x && ia.pointer->x < s.x + tp::CELL + tp::GAP && ia.pointer->y >= s.y &&
                    ia.pointer->y < s.y + tp::CELL + tp::GAP) {
                    // Cells count from 0 and sizes from 1, so the cell at row 2, column 3 stands
                    // for 3 × 4.
                    p.rows = r + 1;
                    p.columns = c + 1;
                }
            }
    // A click on the heading does not insert; one on the padding below it inserts the size last
    // lit.
    if (hit.clicked && ia.pointer && ia.pointer->y >= box.y + tp::HEADING) insert = true;

    ui.painter.under_rrect(box, 8, ui.color(slot::surface), [&] {
        for (int k = 1; k <= 8; ++k) {
            const float fk = static_cast<float>(k);
            ui.painter.fill_rrect({box.x - fk, box.y + 4 - fk, box.w + 2 * fk, box.h + 2 * fk}, 8 + fk,
                                  tavrinel_ui::widgets::Color::from_word(0x05000000));
        }
    });
    ui.painter.stroke_rrect(box, 8, 1, ui.color(slot::border));
    const std::string label = tp::size_text(p.rows, p.columns);
    ui.painter.text(box.x + tp::PADDING, box.y + 6, label, tavrinel_ui::widgets::TextStyle{12}, ui.color(slot::text));
    // The picker is modal: its grid is the one node a screen reader finds, with the size as its value.
    ia.passive(id.with("grid"), box, tavrinel_platform::Role::DataGrid, "Размер таблицы");
    ia.set_value(id.with("grid"), label);
    for (std::uint32_t r = 0; r < tp::ROWS; ++r)
        for (std::uint32_t c = 0; c < tp::COLUMNS; ++c) {
            const Rect s = tp::square(box, r, c);
            const bool lit = r < p.rows && c < p.columns;
            ui.painter.fill_rrect(s, 2, ui.color(lit ? slot::selected : slot::field));
            ui.painter.stroke_rrect(s, 2, 1, ui.color(lit ? slot::accent : slot::strong_border));
        }
    if (insert) {
        // Copied into plain values for the lambda to capture. The state is not put back on this
        // path, so the picker closes whether or not a document is active.
        const std::uint32_t rows = p.rows, columns = p.columns;
        if (active) apply([=](kernel::KernelDoc& d) { return d.insert_table(rows, columns); }, now);
        edit.doc_focus = true;
        // The folded group's pop-up it was opened from goes with it.
        if (popup && popup->kind == GROUP_POPUP) popup.reset();
        return;
    }
    table_picker_state = p;
}

}  // namespace tavrinel_write::app

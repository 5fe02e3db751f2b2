/*
 * Draws shortened text and a bordered grid of cells, and registers the text with the interaction
 * layer in its full wording. One routine does this for a single rectangle; the grid routine
 * repeats it cell by cell, under identities hashed from a prefix, row and column. Both take fonts
 * and colours from the Ui they are given and keep nothing between frames.
 */
#include "tavrinel-hub/app/pages/templates/grid.h"

namespace tavrinel_hub::template_gallery {

namespace {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::ui::Id;
using tavrinel_ui::ui::Role;

constexpr std::size_t SURFACE = 1, BORDER = 5, TEXT = 7;
constexpr float CELL_PAD = 4;

}  // namespace

void label(tavrinel_ui::widgets::Ui& ui, Id id, Rect r, std::string_view text, float size) {
    const TextStyle style{size};
    const auto& fonts = ui.painter.fonts;
    const std::string shown = fonts.elide(text, style, r.w, false);
    ui.painter.text(r.x, r.y + (r.h - fonts.line_height(style)) * 0.5f, shown, style, ui.color(TEXT));
    ui.interaction.passive(id, r, Role::Text, text);
}

Id cell_id(std::string_view prefix, std::size_t row, std::size_t column) {
    return Id{Id::offset_basis}.with(prefix).with(row).with(":").with(column);
}

void draw_grid(tavrinel_ui::widgets::Ui& ui, Rect r, const std::vector<std::vector<std::string>>& rows,
               std::string_view prefix) {
    ui.painter.fill_rect(r, ui.color(SURFACE));
    // With no rows the background alone is drawn, and the division by the row count below is never
    // reached.
    if (rows.empty()) return;
    const float cw = r.w / static_cast<float>(GRID_COLUMNS);
    const float rh = r.h / static_cast<float>(rows.size());
    const TextStyle style{GRID_TEXT_SIZE};
    const auto& fonts = ui.painter.fonts;
    const float line = fonts.line_height(style);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t col = 0; col < GRID_COLUMNS; ++col) {
            const Rect cell{r.x + static_cast<float>(col) * cw, r.y + static_cast<float>(row) * rh, cw, rh};
            // A row shorter than GRID_COLUMNS still gets its full set of cells, the rest of them
            // empty; values past the last column are not drawn.
            const std::string_view text =
                col < rows[row].size() ? std::string_view(rows[row][col]) : std::string_view();
            const Id id = cell_id(prefix, row, col);
            ui.push_clip(cell);
            const std::string shown = fonts.elide(text, style, cw - 2 * CELL_PAD, false);
            ui.painter.text(cell.x + CELL_PAD, cell.y + (rh - line) * 0.5f, shown, style, ui.color(TEXT));
            ui.interaction.passive(id, {cell.x + CELL_PAD, cell.y, cw - 2 * CELL_PAD, rh}, Role::Text, text);
            // The cell is registered as text first; the role, position and value are then set on
            // that same id.
            ui.interaction.set_role(id, Role::DataItem);
            ui.interaction.set_cell(id, static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col));
            ui.interaction.set_value(id, text);
            ui.pop_clip();
            // Stroked after the cell's clip is popped, so the clip does not cut the border.
            ui.painter.stroke_rrect(cell, 0, 1, ui.color(BORDER));
        }
    }
}

}  // namespace tavrinel_hub::template_gallery

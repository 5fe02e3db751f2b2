#pragma once
// The two small drawing routines of the template gallery: one line of text
// fitted to a rectangle, and a spreadsheet template's first rows as a grid
// of five columns whose cells are data items for screen readers.

#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ui/widgets.h"

namespace tavrinel_hub::template_gallery {

inline constexpr std::size_t GRID_COLUMNS = 5;
inline constexpr float GRID_TEXT_SIZE = 11;

// The text shortened with "…" to the width, vertically centred, named in full.
void label(tavrinel_ui::widgets::Ui& ui, tavrinel_ui::ui::Id id, tavrinel_ui::geom::Rect r, std::string_view text,
           float size);
// The identity of a grid cell: the prefix, the row, ":" and the column, hashed as one run.
tavrinel_ui::ui::Id cell_id(std::string_view prefix, std::size_t row, std::size_t column);
void draw_grid(tavrinel_ui::widgets::Ui& ui, tavrinel_ui::geom::Rect r,
               const std::vector<std::vector<std::string>>& rows, std::string_view prefix);

}  // namespace tavrinel_hub::template_gallery

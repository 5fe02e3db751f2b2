#pragma once
// Where the printed pages of the active sheet begin, over the normal grid:
// dashed lines at automatic page starts and area ends, solid lines at
// manual breaks.
#include <cstdint>
#include <vector>

#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/grid/sheet_view.h"

namespace tavrinel_vizaza::app::page_breaks {

// One print area of the pagination: its cells and the first row and
// column of each of its pages, ascending, the area's own first.
struct Area {
    grid::Range range;
    std::vector<std::uint32_t> row_starts;
    std::vector<std::uint32_t> col_starts;
};

std::vector<Area> areas(const std::vector<TavrinelPrintPage>& pages);

void paint(const App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g);

}  // namespace tavrinel_vizaza::app::page_breaks

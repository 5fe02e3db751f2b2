/*
 * Shows over the grid where printed pages of the active sheet would be cut. paint() asks the book
 * for a print job, areas() folds its pages into one entry per print area with sorted, distinct
 * start lines, and paint() then draws a line at each cut. Manual breaks become solid 2 px lines
 * and the others thin dashes. The job is requested on each call while page breaks are shown.
 */
#include "tavrinel-vizaza/app/grid/page_breaks.h"

#include <algorithm>
#include <map>

#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::app::page_breaks {

std::vector<Area> areas(const std::vector<TavrinelPrintPage>& pages) {
    // The ordered map returns the areas by ascending index, whatever order the pages come in.
    std::map<std::uint32_t, Area> by_index;
    for (const auto& p : pages) {
        auto [it, fresh] = by_index.try_emplace(p.area_index);
        Area& a = it->second;
        // The area's range is taken from its first page only; later pages of that area just add
        // their starts.
        if (fresh) a.range = grid::Range::make(p.area_row_first, p.area_col_first, p.area_row_last, p.area_col_last);
        a.row_starts.push_back(p.row_first);
        a.col_starts.push_back(p.col_first);
    }
    std::vector<Area> out;
    for (auto& [index, a] : by_index) {
        // Pages tile an area, so starts repeat: a 2 by 2 tiling with rows from 0 and 50 gives 0,
        // 0, 50, 50 after sorting, which is reduced to 0, 50.
        for (auto* v : {&a.row_starts, &a.col_starts}) {
            std::sort(v->begin(), v->end());
            v->erase(std::unique(v->begin(), v->end()), v->end());
        }
        out.push_back(std::move(a));
    }
    return out;
}

void paint(const App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g) {
    if (!app.show_page_breaks || !g.cells.width || !g.cells.height) return;
    auto job = app.book.print_job(app.active_sheet, app.book.page_setup(app.active_sheet), false);
    // The call can fail, or succeed with an empty job; both end the painting quietly.
    if (!job || !*job) return;
    const auto manual_rows = app.book.page_breaks(app.active_sheet, 1);
    const auto manual_cols = app.book.page_breaks(app.active_sheet, 0);
    const auto is_manual = [](const std::vector<std::uint32_t>& list, std::uint32_t i) {
        return std::find(list.begin(), list.end(), i) != list.end();
    };
    const Box& c = g.cells;
    const auto solid = ui.color(colour::brand), dash = ui.color(colour::text_muted);
    auto& p = ui.painter;
    for (const Area& a : areas((*job)->pages())) {
        // The area's edges are clamped to the visible cells, so lines span only what is on screen.
        // An area scrolled out of view ends up with no extent and is skipped.
        const float top = std::max(static_cast<float>(sheet_view::row_y(app, c, a.range.first_row)), c.y);
        const float bottom =
            std::min(static_cast<float>(sheet_view::row_y(app, c, a.range.last_row + 1)), c.y + c.height);
        const float left = std::max(static_cast<float>(sheet_view::col_x(app, c, a.range.first_col)), c.x);
        const float right =
            std::min(static_cast<float>(sheet_view::col_x(app, c, a.range.last_col + 1)), c.x + c.width);
        if (bottom <= top || right <= left) continue;
        // The first start is the area's own left edge and gets no line. Each area comes from at
        // least one page, so there is always a first element to skip. The column after the last
        // one is added to close the area: starts 0 and 5 with last column 7 give lines at 5 and 8.
        std::vector<std::uint32_t> cols(a.col_starts.begin() + 1, a.col_starts.end());
        cols.push_back(a.range.last_col + 1);
        for (std::uint32_t col : cols) {
            const float x = static_cast<float>(sheet_view::col_x(app, c, col));
            if (!(x > c.x && x < c.x + c.width)) continue;
            if (is_manual(manual_cols, col)) {
                p.fill_rect({x - 1, top, 2, bottom - top}, solid);
                continue;
            }
            // Dashes are 4 px with gaps of 3, and the last is cut to fit: a 16 px line has dashes
            // at 0, 7 and 14, the last 2 px long.
            for (float k = 0; k < bottom - top; k += 7)
                p.fill_rect({x - 0.5f, top + k, 1, std::min(4.f, bottom - top - k)}, dash);
        }
        std::vector<std::uint32_t> rows(a.row_starts.begin() + 1, a.row_starts.end());
        rows.push_back(a.range.last_row + 1);
        for (std::uint32_t row : rows) {
            const float y = static_cast<float>(sheet_view::row_y(app, c, row));
            // Cuts on or beyond the edge of the cell area are left out.
            if (!(y > c.y && y < c.y + c.height)) continue;
            if (is_manual(manual_rows, row)) {
                p.fill_rect({left, y - 1, right - left, 2}, solid);
                continue;
            }
            for (float k = 0; k < right - left; k += 7)
                p.fill_rect({left + k, y - 0.5f, std::min(4.f, right - left - k), 1}, dash);
        }
    }
}

}  // namespace tavrinel_vizaza::app::page_breaks

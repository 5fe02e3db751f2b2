#include "tavrinel-vizaza/app/dialogs/workbook_stats.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/grid/sheet_view.h"

namespace tavrinel_vizaza::app {

SheetCounts App::sheet_counts(std::uint32_t sheet) const {
    SheetCounts c;
    if (!book.handle()) return c;
    const auto [rows, cols] = book.used_range(sheet);
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t col = 0; col < cols; ++col) {
            const std::string input = book.input(sheet, r, col);
            if (input.empty()) continue;
            ++c.data_cells;
            if (input.front() == '=') ++c.formulas;
            c.has_data = true;
            c.last_row = std::max(c.last_row, r);
            c.last_col = std::max(c.last_col, col);
            if (book.hyperlink(sheet, r, col)) ++c.hyperlinks;
        }
    c.notes = book.comments(sheet).size();
    for (const auto& t : book.tables())
        if (t.sheet == sheet) ++c.tables;
    return c;
}

void App::open_workbook_stats() {
    commit_edit(0, 0);
    WorkbookStats stats;
    const std::uint32_t n = book.handle() ? book.sheet_count() : 0;
    for (std::uint32_t s = 0; s < n; ++s) {
        const SheetCounts c = sheet_counts(s);
        stats.total.data_cells += c.data_cells;
        stats.total.formulas += c.formulas;
        stats.total.tables += c.tables;
        stats.total.notes += c.notes;
        stats.total.hyperlinks += c.hyperlinks;
    }
    stats.sheets = n;
    stats.active = sheet_counts(active_sheet);
    workbook_stats = stats;
}

std::optional<std::string> App::zoom_to_selection() {
    commit_edit(0, 0);
    sync_cols();
    grid::Range sel = selection();
    const auto& list = active_sheet < merges.size() ? merges[active_sheet] : std::vector<grid::Range>{};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& m : list) {
            const bool overlaps = m.first_row <= sel.last_row && m.last_row >= sel.first_row &&
                                  m.first_col <= sel.last_col && m.last_col >= sel.first_col;
            const grid::Range wider{std::min(sel.first_row, m.first_row), std::min(sel.first_col, m.first_col),
                                    std::max(sel.last_row, m.last_row), std::max(sel.last_col, m.last_col)};
            if (overlaps && !(wider == sel)) {
                sel = wider;
                grew = true;
            }
        }
    }
    const grid::Axis& ca = sheet_view::cols_of(*this);
    const grid::Axis& ra = sheet_view::rows_of(*this);
    const double width = ca.offset_of(sel.last_col + 1) - ca.offset_of(sel.first_col);
    const double height = ra.offset_of(sel.last_row + 1) - ra.offset_of(sel.first_row);
    if (!(width > 0) || !(height > 0) || !(viewport.first > 0)) return std::string(NOTHING_TO_ZOOM_TEXT);
    const double fit = std::min(viewport.first / width, viewport.second / height);
    zoom = std::clamp(static_cast<float>(std::floor(fit * 100) / 100), FIT_ZOOM_MIN, FIT_ZOOM_MAX);
    const auto [fr, fc] = frozen();
    if (sel.first_col >= fc) scroll.first = ca.offset_of(sel.first_col) - ca.offset_of(fc);
    if (sel.first_row >= fr) scroll.second = ra.offset_of(sel.first_row) - ra.offset_of(fr);
    snap_scroll();
    return {};
}

}  // namespace tavrinel_vizaza::app

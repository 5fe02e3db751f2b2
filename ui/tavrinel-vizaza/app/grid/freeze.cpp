// Frozen rows and columns: the first scrolled lines, snapping the scroll to
// whole lines, and setting the counts in the workbook.
#include <algorithm>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/grid/sheet_view.h"
#include "tavrinel-vizaza/bridge/layout.h"
#include "tavrinel-vizaza/bridge/looks.h"

namespace tavrinel_vizaza::app {

// The scroll is counted from the end of the frozen block, so that block's offset is added before
// the lookup. With two frozen rows of 20 and a scroll of 50, the row at offset 90 is looked up.
// The max keeps the result out of the frozen rows and columns.
Cell App::first_scrolled() const {
    const auto [fr, fc] = frozen();
    const auto& ra = sheet_view::rows_of(*this);
    const auto& ca = sheet_view::cols_of(*this);
    return {std::max(fr, ra.index_at_offset(ra.offset_of(fr) + scroll.second)),
            std::max(fc, ca.index_at_offset(ca.offset_of(fc) + scroll.first))};
}

// Reverses first_scrolled(): the scroll becomes the distance from the frozen block to the start of
// that line. An axis with nothing frozen keeps its scroll as it is.
void App::snap_scroll() {
    const auto [fr, fc] = frozen();
    const Cell first = first_scrolled();
    const auto& ra = sheet_view::rows_of(*this);
    const auto& ca = sheet_view::cols_of(*this);
    if (fr > 0) scroll.second = ra.offset_of(first.row) - ra.offset_of(fr);
    if (fc > 0) scroll.first = ca.offset_of(first.col) - ca.offset_of(fc);
}

// The workbook is written first. If that fails, the app's own copy of the counts, the scroll and
// the split stay as they were.
book::Result<> App::set_freeze(std::uint32_t rows, std::uint32_t cols) {
    sync_cols();
    rows = std::min(rows, LAST_ROW);
    cols = std::min(cols, LAST_COL);
    book.invalidate();
    if (auto set = book::set_freeze(book, active_sheet, rows, cols); !set) return set;
    if (active_sheet < freezes.size()) freezes[active_sheet] = {rows, cols};
    scroll = {0, 0};
    if (rows > 0 || cols > 0) {
        split.reset();
        split_drag = 0;
    }
    dirty = true;
    return {};
}

bool App::show_gridlines() const {
    return book::gridlines(book, active_sheet);
}

book::Result<> App::toggle_gridlines() {
    book.invalidate();
    if (auto set = book::set_gridlines(book, active_sheet, !show_gridlines()); !set) return set;
    dirty = true;
    return {};
}

}  // namespace tavrinel_vizaza::app

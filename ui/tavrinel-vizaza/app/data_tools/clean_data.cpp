// Clean data: the edits that tidy a range's text cells, and their apply as
// one step.
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/data_tools/reshape.h"

namespace tavrinel_vizaza::app {

// Grows the selection until every area it meets lies inside it. From A1:B2, the areas B2:C3 and
// C3:D4 lead to A1:C3 and then A1:D4.
grid::Range tool_range(const App& app) {
    grid::Range r = app.selection();
    const std::vector<grid::Range> areas = app.sel_areas();
    // Another pass follows any growth, since an area skipped earlier may meet the larger range.
    // The range never shrinks, so the loop ends.
    for (bool grew = true; grew;) {
        grew = false;
        for (const grid::Range& a : areas) {
            const bool meets = a.first_row <= r.last_row && a.last_row >= r.first_row && a.first_col <= r.last_col &&
                               a.last_col >= r.first_col;
            if (!meets) continue;
            const grid::Range g{std::min(r.first_row, a.first_row), std::min(r.first_col, a.first_col),
                                std::max(r.last_row, a.last_row), std::max(r.last_col, a.last_col)};
            if (!(g == r)) r = g, grew = true;
        }
    }
    return r;
}

void App::open_clean_data() {
    commit_edit(0, 0);
    grid::Range r = tool_range(*this);
    // A single cell stands for the whole used range; on an empty sheet that falls back to the
    // first cell, as 0 - 1 would wrap.
    if (r.first_row == r.last_row && r.first_col == r.last_col) {
        const auto [rows, cols] = book.used_range(active_sheet);
        r = {0, 0, rows > 0 ? rows - 1 : 0, cols > 0 ? cols - 1 : 0};
    }
    clean_data_dialog = CleanDataDialog{CleanOptions{}, r.first_row, r.first_col, r.last_row, r.last_col};
}

std::vector<Edit> App::clean_edits(const CleanDataDialog& d) const {
    // Cells read from the kernel at once, whole rows at a time.
    constexpr std::uint64_t READ_CELLS = 65'536;
    std::vector<Edit> edits;
    // Counts cells looked at, not edits made, so the limit bounds the reading even when little
    // needs tidying.
    std::uint64_t visited = 0;
    const std::uint32_t width = d.last_col - d.first_col + 1;
    // Whole rows per read: a width of 100 gives 655. Wider than 65,536 would give 0, raised to 1
    // so the loop advances.
    const auto chunk = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, READ_CELLS / width));
    for (std::uint32_t from = d.first_row; from <= d.last_row && visited < CLEAN_DATA_MAX_CELLS;) {
        const std::uint32_t to = std::min(d.last_row, from + (chunk - 1));
        const auto cells = book.range_cells(active_sheet, from, d.first_col, to, d.last_col);
        for (std::size_t k = 0; k < cells.size() && visited < CLEAN_DATA_MAX_CELLS; ++k, ++visited) {
            const book::CellRead& c = cells[k];
            // Formulas are left alone even when their result is text; an edit would replace them
            // with a constant.
            if (!std::holds_alternative<book::TextValue>(c.value) || c.input.starts_with('=')) continue;
            auto input = clean_data::clean_input(c.text, d.options);
            if (!input) continue;
            Edit e;
            e.input = std::move(*input);
            e.sheet = active_sheet;
            // Cells come row by row: with width 3, `k` 7 is two rows down and one column in.
            e.row = from + static_cast<std::uint32_t>(k / width);
            e.col = d.first_col + static_cast<std::uint32_t>(k % width);
            edits.push_back(std::move(e));
        }
        if (to == d.last_row) break;
        from = to + 1;
    }
    return edits;
}

std::expected<std::uint32_t, std::string> App::apply_clean_data(const CleanDataDialog& dialog) {
    std::vector<Edit> edits = clean_edits(dialog);
    const auto count = static_cast<std::uint32_t>(edits.size());
    // With nothing to change, `apply` is not called and no step is made.
    if (count == 0) return 0;
    if (auto failed = apply(std::move(edits))) return std::unexpected(std::move(*failed));
    return count;
}

}  // namespace tavrinel_vizaza::app

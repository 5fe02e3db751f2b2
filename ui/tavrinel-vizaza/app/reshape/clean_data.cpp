// Clean data: the edits that tidy a range's text cells, and their apply as
// one step.
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/reshape/reshape.h"

namespace tavrinel_vizaza::app {

// Widens the selection to cover the areas that overlap it, directly or through one another. With
// B2:C3 selected and the areas C3:D5 and D5:E6, the result is B2:E6. The pass is repeated after
// growth because the larger range may now meet an area that was skipped before, and it ends
// because the range can only grow.
grid::Range tool_range(const App& app) {
    grid::Range r = app.selection();
    const std::vector<grid::Range> areas = app.sel_areas();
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
    // A single cell stands for the whole used range. used_range gives counts, so the last index is
    // one less, and the test for 0 keeps an empty sheet at A1.
    if (r.first_row == r.last_row && r.first_col == r.last_col) {
        const auto [rows, cols] = book.used_range(active_sheet);
        r = {0, 0, rows > 0 ? rows - 1 : 0, cols > 0 ? cols - 1 : 0};
    }
    clean_data_dialog = CleanDataDialog{CleanOptions{}, r.first_row, r.first_col, r.last_row, r.last_col};
}

// Builds the edits without applying them. Formulas, values that are not text and cells for which
// clean_input returns nothing are passed over. The last column must not lie before the first,
// since the unsigned width would wrap.
std::vector<Edit> App::clean_edits(const CleanDataDialog& d) const {
    std::vector<Edit> edits;
    std::uint32_t visited = 0;
    const std::uint32_t width = d.last_col - d.first_col + 1;
    for (std::uint32_t row = d.first_row; row <= d.last_row && visited < CLEAN_DATA_MAX_CELLS; ++row) {
        // One read a row, cut where the cap runs out.
        const std::uint32_t take = std::min(width, CLEAN_DATA_MAX_CELLS - visited);
        const auto cells = book.range_cells(active_sheet, row, d.first_col, row, d.first_col + take - 1);
        visited += take;
        for (std::uint32_t k = 0; k < take && k < cells.size(); ++k) {
            const book::CellRead& c = cells[k];
            if (!std::holds_alternative<book::TextValue>(c.value) || c.input.starts_with('=')) continue;
            auto input = clean_data::clean_input(c.text, d.options);
            if (!input) continue;
            Edit e;
            e.input = std::move(*input);
            e.sheet = active_sheet;
            e.row = row;
            e.col = d.first_col + k;
            edits.push_back(std::move(e));
        }
        // Leaves before ++row, which would wrap to 0 if the last row were the largest possible
        // number.
        if (row == d.last_row) break;
    }
    return edits;
}

// Returns how many cells were changed, or the message if the edits are refused. With nothing to
// clean it returns 0 without calling apply().
std::expected<std::uint32_t, std::string> App::apply_clean_data(const CleanDataDialog& dialog) {
    std::vector<Edit> edits = clean_edits(dialog);
    // Counted before the edits are moved away.
    const auto count = static_cast<std::uint32_t>(edits.size());
    if (count == 0) return 0;
    if (auto failed = apply(std::move(edits))) return std::unexpected(std::move(*failed));
    return count;
}

}  // namespace tavrinel_vizaza::app

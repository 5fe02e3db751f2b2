/*
 * Collects the active sheet's errors for the check panel and adds the selected cells to the watch
 * window. Opening the check scans the sheet, moves the cursor to a finding and stores the list
 * with its position. The watch list is kept apart, remembers the sheet of its cells and grows by a
 * bounded number per call.
 */
#include "tavrinel-vizaza/app/audit/error_check.h"

#include <algorithm>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/model/auditing.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::app {

std::vector<error_check::Found> App::find_errors() const {
    std::vector<error_check::Found> out;
    const auto [rows, cols] = book.used_range(active_sheet);
    // A row at a time: the scan stops at the cap without reading the rest.
    for (std::uint32_t row = 0; row < rows && out.size() < error_check::MAX_FINDINGS; ++row) {
        const auto read = book.range_cells(active_sheet, row, 0, row, cols - 1);
        for (std::uint32_t col = 0; col < read.size() && out.size() < error_check::MAX_FINDINGS; ++col) {
            const book::CellRead& cell = read[col];
            // The input is not looked at here, so a formula whose result is numeric text is
            // reported too.
            if (std::holds_alternative<book::TextValue>(cell.value)) {
                const std::string_view shown = eval_formula::trim_space(cell.text);
                if (!shown.empty() && fill::parse_number(shown)) out.push_back({row, col, error_check::NumberAsText{}});
            } else if (std::holds_alternative<book::ErrorValue>(cell.value)) {
                // An error value typed in as a constant is not reported.
                if (cell.input.starts_with('=')) out.push_back({row, col, error_check::FormulaError{cell.text}});
            }
        }
    }
    return out;
}

std::expected<void, std::string> App::open_error_check() {
    commit_edit(0, 0);
    auto findings = find_errors();
    if (findings.empty()) return std::unexpected(std::string(error_check::NO_ERRORS_TEXT));
    const Cell at = active_cell();
    // Findings are in row order, so this is the first at or after the active cell. From row 3,
    // column 2, findings at (1,5), (3,0) and (3,4) give index 2. With none left it wraps to the
    // first.
    const auto first = std::find_if(findings.begin(), findings.end(), [&](const error_check::Found& f) {
        return std::pair{f.row, f.col} >= std::pair{at.row, at.col};
    });
    const std::size_t index = first == findings.end() ? 0 : static_cast<std::size_t>(first - findings.begin());
    cursor = anchor = {findings[index].row, findings[index].col};
    reveal();
    error_check_state = error_check::ErrorCheck{std::move(findings), index};
    return {};
}

void App::toggle_watch() {
    if (watch_window) {
        watch_window.reset();
    } else {
        watch_window = watch::WatchWindow{};
    }
}

std::size_t App::add_watch() {
    grid::Range box = grid::Range::make(cursor.row, cursor.col, anchor.row, anchor.col);
    const auto& sheet_merges = active_sheet < merges.size() ? merges[active_sheet] : std::vector<grid::Range>{};
    // Widens the box until no merged area sticks out of it. One pass may not do, since growing
    // over one merge can reach another listed earlier. The test for an unchanged box ends the
    // loop.
    for (bool grew = true; grew;) {
        grew = false;
        for (const grid::Range& m : sheet_merges) {
            const bool overlaps = m.first_row <= box.last_row && m.last_row >= box.first_row &&
                                  m.first_col <= box.last_col && m.last_col >= box.first_col;
            if (!overlaps) continue;
            const grid::Range wider{std::min(box.first_row, m.first_row), std::min(box.first_col, m.first_col),
                                    std::max(box.last_row, m.last_row), std::max(box.last_col, m.last_col)};
            if (wider == box) continue;
            box = wider;
            grew = true;
        }
    }
    if (!watch_window) watch_window = watch::WatchWindow{};
    auto& items = watch_window->items;
    std::size_t added = 0;
    for (std::uint32_t row = box.first_row; row <= box.last_row && added < watch::ADD_LIMIT; ++row)
        for (std::uint32_t col = box.first_col; col <= box.last_col && added < watch::ADD_LIMIT; ++col) {
            const watch::Watched w{active_sheet, row, col};
            // Cells already watched do not count towards the limit, so repeated calls on 250 new
            // cells add 100, 100 and 50.
            if (std::find(items.begin(), items.end(), w) != items.end()) continue;
            items.push_back(w);
            ++added;
        }
    if (added > 0) watch_window->selected = items.size() - 1;
    return added;
}

}  // namespace tavrinel_vizaza::app

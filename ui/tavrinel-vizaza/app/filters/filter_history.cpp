// Capturing and restoring a sheet's filter for undo.
#include <algorithm>
#include <vector>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/steps.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app {
namespace {

// Each hiding call refreshes the whole sheet's row visibility, so past this
// many runs the rows go back in one call over the recorded range instead.
constexpr std::size_t ROW_RUNS_ONE_BY_ONE = 64;

// A null pointer means the work can't be cancelled.
bool cancelled(const Cancel* cancel) {
    return cancel && cancel->requested();
}

// Neighbouring rows, both ends included, that need the same change.
struct Run {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    bool hide = false;
};

}  // namespace

FilterState FilterState::capture(const book::Book& book, std::uint32_t sheet, std::uint32_t first_row,
                                 std::uint32_t last_row, std::optional<AutoFilter> filter) {
    FilterState s;
    // Without a filter only the hidden rows are recorded.
    if (filter)
        for (std::uint32_t col = filter->range.first_col;; ++col) {
            std::vector<std::string> list = book.filter_values(sheet, col);
            std::vector<std::uint32_t> dates = book.filter_dates(sheet, col);
            // An empty list is stored on purpose: an entry without texts or dates tells restore
            // that the column shows nothing, while no entry means it has no value list.
            if (!list.empty() || !dates.empty() || book.filter_value_list(sheet, col)) {
                s.values.emplace(col, std::move(list));
                if (!dates.empty()) s.dates.emplace(col, std::move(dates));
            }
            if (col == filter->range.last_col) break;
        }
    last_row = std::min(last_row, LAST_ROW);
    if (first_row <= last_row) s.hidden_rows = book::hidden_lines(book, sheet, true, first_row, last_row);
    s.filter = std::move(filter);
    return s;
}

// Drops the current filter, sets the range, value lists and conditions, and mends the rows last.
// Cancelling returns CANCELLED_TEXT and leaves the steps already taken in place.
book::Result<> FilterState::restore(book::Book& book, std::uint32_t sheet, std::uint32_t first_row,
                                    std::uint32_t last_row, const Cancel* cancel) const {
    const auto stop = [] { return book::Result<>(std::unexpected(std::string(CANCELLED_TEXT))); };
    if (cancelled(cancel)) return stop();
    if (auto r = book.set_autofilter(sheet, std::nullopt); !r) return r;
    if (filter) {
        if (auto r = book.set_autofilter(sheet, filter->range); !r) return r;
        for (const auto& [col, list] : values) {
            if (cancelled(cancel)) return stop();
            const auto dated = dates.find(col);
            if (!list.empty()) {
                if (auto r = book.set_filter_values(sheet, col, list); !r) return r;
            } else if (dated == dates.end()) {
                if (auto r = book.set_filter_none_selected(sheet, col); !r) return r;
            }
            if (dated != dates.end())
                if (auto r = book.set_filter_dates(sheet, col, dated->second); !r) return r;
        }
        for (const auto& [col, cond] : filter->conds) {
            if (cancelled(cancel)) return stop();
            if (auto r = book.set_filter_cond(sheet, col, cond); !r) return r;
        }
    }
    last_row = std::min(last_row, LAST_ROW);
    if (last_row < first_row) return {};
    // Read after the filter calls, so whatever they did to the rows is counted in the comparison.
    const std::vector<std::uint32_t> present = book::hidden_lines(book, sheet, true, first_row, last_row);
    std::vector<Run> runs;
    // Both lists must be ascending: the cursors only move forward as the rows are walked.
    auto want = hidden_rows.begin(), now = present.begin();
    for (std::uint32_t row = first_row;; ++row) {
        if (cancelled(cancel)) return stop();
        while (want != hidden_rows.end() && *want < row) ++want;
        while (now != present.end() && *now < row) ++now;
        const bool hide = want != hidden_rows.end() && *want == row;
        const bool hidden = now != present.end() && *now == row;
        // For rows 2 to 6 with 3, 4, 6 wanted and 4, 5 hidden now, row 3 is hidden, 5 shown and 6
        // hidden. That makes three runs, as row 4 already fits and 5 and 6 differ in direction.
        if (hide != hidden) {
            if (!runs.empty() && runs.back().last + 1 == row && runs.back().hide == hide)
                runs.back().last = row;
            else
                runs.push_back({row, row, hide});
        }
        if (row == last_row) break;
    }
    if (cancelled(cancel)) return stop();
    if (runs.size() > ROW_RUNS_ONE_BY_ONE) {
        // This call takes the full set of rows to hide in the range, not the differences, so the
        // recorded rows are used and cut to the range.
        std::vector<std::uint32_t> wanted;
        for (std::uint32_t row : hidden_rows)
            if (row >= first_row && row <= last_row) wanted.push_back(row);
        return book.set_hidden_rows(sheet, first_row, last_row, wanted);
    }
    for (const Run& run : runs)
        if (auto r = book.set_hidden(sheet, true, run.first, run.last, run.hide); !r) return r;
    return {};
}

}  // namespace tavrinel_vizaza::app

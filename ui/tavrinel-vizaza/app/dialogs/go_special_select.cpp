// Go To Special's selection: the cells of one kind within the scope,
// merged into rectangles, at most so many cells looked at and areas kept.
#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/auditing.h"

namespace tavrinel_vizaza::app {

namespace {

using CellList = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

bool contains(const grid::Range& r, std::uint32_t row, std::uint32_t col) {
    return row >= r.first_row && row <= r.last_row && col >= r.first_col && col <= r.last_col;
}

// The value kinds the flags let through: numbers, text, logicals, errors.
bool kind_taken(const book::CellValue& v, bool numbers, bool text, bool logicals, bool errors) {
    if (std::holds_alternative<double>(v)) return numbers;
    if (std::holds_alternative<book::TextValue>(v)) return text;
    if (std::holds_alternative<bool>(v)) return logicals;
    if (std::holds_alternative<book::ErrorValue>(v)) return errors;
    // A value of none of the four types is refused whatever the flags say.
    return false;
}

// Row by row, at most the cap of cells.
template <typename F>
void visit(const grid::Range& r, std::uint64_t& budget, F&& f) {
    // The budget counts visited cells, not taken ones, and both loops test it, so the walk can end
    // in mid-row. With 200,000 and a range 1,000 columns wide, the first 200 rows are seen.
    for (std::uint32_t row = r.first_row; row <= r.last_row && budget > 0; ++row)
        for (std::uint32_t col = r.first_col; col <= r.last_col && budget > 0; ++col) {
            --budget;
            f(row, col);
        }
}

// Runs of lines from `first` to `last` that are not hidden.
std::vector<std::pair<std::uint32_t, std::uint32_t>> visible_runs(const book::Book& book, std::uint32_t sheet,
                                                                  bool rows, std::uint32_t first, std::uint32_t last) {
    const auto hidden = book::hidden_lines(book, sheet, rows, first, last);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
    // Held in 64 bits so that last + 1 cannot wrap to 0 when last is the largest 32-bit value.
    std::uint64_t at = first;
    for (std::size_t h = 0; at <= last; ++h) {
        const std::uint64_t stop = h < hidden.size() ? hidden[h] : std::uint64_t{last} + 1;
        if (stop > at) runs.emplace_back(static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(stop - 1));
        at = std::max(at, stop + 1);
    }
    return runs;
}

}  // namespace

// Works in two passes: neighbouring cells of a row become runs, then a run with the same columns
// as an area ending on the row above extends that area. Cells (0,0), (0,1), (1,0), (1,1), (2,0)
// give one 2 by 2 area and the single cell (2,0).
std::vector<grid::Range> go_special::cells_to_areas(CellList cells) {
    // The run pass compares a cell with the last run alone, so it needs row and column order. A
    // repeated cell would start a second run over the first; overlapping conditional formats can
    // produce such repeats.
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    std::vector<grid::Range> runs;
    for (const auto& [row, col] : cells) {
        if (!runs.empty() && runs.back().first_row == row && runs.back().last_col + 1 == col)
            runs.back().last_col = col;
        else
            runs.push_back({row, col, row, col});
    }
    // Names an area that can still grow: its exact columns and its present bottom row.
    struct Key {
        std::uint32_t first_col, last_col, last_row;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        std::size_t operator()(const Key& k) const {
            // Both columns are packed into one 64-bit number, so different column pairs stay
            // distinct before mixing. Equal hashes are harmless, as operator== settles them.
            return std::hash<std::uint64_t>{}((std::uint64_t{k.first_col} << 32 | k.last_col) * 0x9E3779B97F4A7C15ull ^
                                              k.last_row);
        }
    };
    std::vector<grid::Range> areas;
    // The values are indexes into areas, since references would dangle when the vector grows.
    std::unordered_map<Key, std::size_t, Hash> open;
    for (const grid::Range& run : runs) {
        // Row 0 has no row above it, and first_row - 1 would wrap around.
        if (run.first_row > 0) {
            const auto found = open.find({run.first_col, run.last_col, run.first_row - 1});
            if (found != open.end()) {
                const std::size_t i = found->second;
                // The bottom row is part of the key, so a grown area has to be entered again under
                // its new row; otherwise the run on the next row would not find it.
                open.erase(found);
                areas[i].last_row = run.first_row;
                open[{run.first_col, run.last_col, run.first_row}] = i;
                continue;
            }
        }
        open[{run.first_col, run.last_col, run.last_row}] = areas.size();
        areas.push_back(run);
    }
    return areas;
}

// A single selected cell means the whole used range; otherwise the selected areas are clipped to
// it. A sheet with nothing used gives an empty scope, which also keeps rows - 1 and cols - 1 from
// wrapping.
std::vector<grid::Range> App::special_scope() const {
    const auto areas = sel_areas();
    const auto [rows, cols] = book.used_range(active_sheet);
    if (rows == 0 || cols == 0) return {};
    if (areas.size() == 1 && areas[0].first_row == areas[0].last_row && areas[0].first_col == areas[0].last_col)
        return {grid::Range{0, 0, rows - 1, cols - 1}};
    std::vector<grid::Range> out;
    for (grid::Range a : areas) {
        // Areas starting past the used range must go before the clipping: with 10 used rows, an
        // area on rows 20 to 30 would get last_row 9, below its first row.
        if (a.first_row >= rows || a.first_col >= cols) continue;
        a.last_row = std::min(a.last_row, rows - 1);
        a.last_col = std::min(a.last_col, cols - 1);
        out.push_back(a);
    }
    return out;
}

// The kinds either collect single cells, merged afterwards by cells_to_areas, or put rectangles
// straight into found. Both paths meet at the end, where the area cap and the selection are
// applied. Returns the number of areas selected, or the refusal text.
std::expected<std::uint32_t, std::string> App::select_special(std::uint8_t kind, bool numbers, bool text, bool logicals,
                                                              bool errors) {
    commit_edit(0, 0);
    const std::uint32_t sheet = active_sheet;
    const Cell active = active_cell();
    const auto areas = sel_areas();
    const bool one_cell =
        areas.size() == 1 && areas[0].first_row == areas[0].last_row && areas[0].first_col == areas[0].last_col;
    const auto [used_rows, used_cols] = book.used_range(sheet);
    std::vector<grid::Range> found;
    CellList cells;
    switch (kind) {
        case 0:
            // Comments are tested against the selected areas themselves, not special_scope, so a
            // comment outside the used range is found too.
            for (const auto& [row, col] : book.comments(sheet))
                if (one_cell || std::any_of(areas.begin(), areas.end(),
                                            [&](const grid::Range& a) { return contains(a, row, col); }))
                    cells.emplace_back(row, col);
            found = go_special::cells_to_areas(std::move(cells));
            break;
        case 1:
        case 2:
        case 3:
        case 6:
            for (const grid::Range& r : special_scope()) {
                // The budget starts anew for each range, so three large areas may look at 600,000
                // cells together.
                std::uint64_t budget = MAX_SPECIAL_CELLS;
                visit(r, budget, [&](std::uint32_t row, std::uint32_t col) {
                    bool take = false;
                    if (kind == 6) {
                        take = book.validation_at_cell(sheet, row, col).has_value();
                    } else {
                        const std::string input = book.input(sheet, row, col);
                        // The two comparisons must agree: "=A1" starts with '=' and passes for
                        // kind 2, while "12" does not and passes for kind 1. Blank input counts
                        // for kind 3 alone.
                        if (kind == 3)
                            take = input.empty();
                        else if (!input.empty() && (input.front() == '=') == (kind == 2)) {
                            const book::CellValue v = book.value(sheet, row, col);
                            // A formula giving "" shows nothing: an empty result.
                            const bool blank_text =
                                std::holds_alternative<book::TextValue>(v) && book.text(sheet, row, col).empty();
                            take = !blank_text && kind_taken(v, numbers, text, logicals, errors);
                        }
                    }
                    if (take) cells.emplace_back(row, col);
                });
            }
            found = go_special::cells_to_areas(std::move(cells));
            break;
        case 4:
            // An active cell outside the used range has no region here; found stays empty and ends
            // in the refusal.
            if (active.row < used_rows && active.col < used_cols)
                if (auto region = current_region(active.row, active.col)) found.push_back(*region);
            break;
        case 5:
            // The last cell is the bottom right corner of the used range, taken without looking at
            // its content.
            if (used_rows > 0 && used_cols > 0)
                found.push_back({used_rows - 1, used_cols - 1, used_rows - 1, used_cols - 1});
            break;
        case 7:
            if (sheet < cond_rules.size())
                for (const CondRule& rule : cond_rules[sheet])
                    for (const grid::Range& rr : rule.ranges)
                        for (const grid::Range& s : special_scope()) {
                            // The overlap of the rule's range and the scope: rows 0-99 against
                            // rows 50-149 give 50-99. When they do not meet, a first index exceeds
                            // its last and the pair is skipped.
                            const grid::Range cut{std::max(rr.first_row, s.first_row),
                                                  std::max(rr.first_col, s.first_col),
                                                  std::min(rr.last_row, s.last_row), std::min(rr.last_col, s.last_col)};
                            if (cut.first_row > cut.last_row || cut.first_col > cut.last_col) continue;
                            std::uint64_t budget = MAX_SPECIAL_CELLS;
                            visit(cut, budget,
                                  [&](std::uint32_t row, std::uint32_t col) { cells.emplace_back(row, col); });
                        }
            found = go_special::cells_to_areas(std::move(cells));
            break;
        case 8:
            // Takes the references written in the active cell's own formula, without following
            // them further. They are kept as they come, not merged.
            for (const trace::RefItem& ref : trace::formula_refs(book.input(sheet, active.row, active.col)))
                if (!ref.qualified) found.push_back(ref.range);
            break;
        case 9: {
            // Dependents are looked for over the whole used range, whatever is selected. With
            // nothing used, this falls back to cell (0,0) instead of wrapping below zero.
            const grid::Range used{0, 0, used_rows > 0 ? used_rows - 1 : 0, used_cols > 0 ? used_cols - 1 : 0};
            std::uint64_t budget = MAX_SPECIAL_CELLS;
            visit(used, budget, [&](std::uint32_t row, std::uint32_t col) {
                const std::string input = book.input(sheet, row, col);
                if (!input.starts_with('=')) return;
                for (const trace::RefItem& ref : trace::formula_refs(input))
                    if (!ref.qualified && contains(ref.range, active.row, active.col)) {
                        cells.emplace_back(row, col);
                        // Leaves the lambda, not the method: one matching reference is enough, and
                        // the walk goes on to the next cell.
                        return;
                    }
            });
            found = go_special::cells_to_areas(std::move(cells));
            break;
        }
        case 10:
            for (const grid::Range& a : areas) {
                // The sum is made in 64 bits so that it cannot wrap. Since the end is inclusive,
                // up to MAX_SPECIAL_CELLS + 1 lines are examined in each direction.
                const auto last_row = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>(a.last_row, std::uint64_t{a.first_row} + MAX_SPECIAL_CELLS));
                const auto last_col = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>(a.last_col, std::uint64_t{a.first_col} + MAX_SPECIAL_CELLS));
                const auto row_runs = visible_runs(book, sheet, true, a.first_row, last_row);
                if (row_runs.empty()) continue;
                const auto col_runs = visible_runs(book, sheet, false, a.first_col, last_col);
                for (const auto& [r0, r1] : row_runs) {
                    for (const auto& [c0, c1] : col_runs) {
                        found.push_back({r0, c0, r1, c1});
                        // This break leaves just the column loop, hence the same test after it for
                        // the row loop. The loop over areas still goes on, and each further area
                        // with visible cells can add one rectangle.
                        if (found.size() >= MAX_SPECIAL_AREAS) break;
                    }
                    if (found.size() >= MAX_SPECIAL_AREAS) break;
                }
            }
            break;
        default:
            break;
    }
    // Refused before select_areas is called, so the selection stays as it was.
    if (found.empty()) return std::unexpected(std::string(SPECIAL_NONE_TEXT));
    // Cuts the list before it is selected and counted: 5,000 rectangles are selected and reported
    // as 4,000.
    if (found.size() > MAX_SPECIAL_AREAS) found.resize(MAX_SPECIAL_AREAS);
    select_areas(found);
    reveal();
    return static_cast<std::uint32_t>(found.size());
}

}  // namespace tavrinel_vizaza::app

/*
 * Computes the table that results from adding or removing rows and columns or merging cells,
 * working on a copy and returning it with the row and cell for the caret. Cells of different rows
 * are matched by grid column, counted from grid_before and the spans, never by index; ranges have
 * an inclusive last row and an exclusive end column. Column edits and merges change the grid or
 * spans first, then refit cell widths to them, then settle the vertical merges, and each step
 * reads what the one before left. An edit that would leave no cells, or a merge that cannot be
 * made, gives no value.
 */
#include "tavrinel-edit/commands/table_grid.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "tavrinel-edit/commands/tables.h"

namespace tavrinel_edit::editor::tables {

namespace {

using Starts = std::vector<std::vector<std::uint64_t>>;

// A span of 0 counts as 1, so every cell moves the column count on and no two cells of a row start
// at the same column.
std::uint64_t span_of(const tm::TableCell& cell) {
    return std::max<std::uint64_t>(cell.span, 1);
}

// Values above 65535 stop there; a plain cast would turn 65536 into 0.
std::uint16_t narrow(std::uint64_t v) {
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(v, std::numeric_limits<std::uint16_t>::max()));
}

// One past the last column the cells cover, without grid_after: grid_before 1 and spans 2 and 1
// give 4.
std::uint64_t row_end(const tm::TableRow& row) {
    std::uint64_t end = row.grid_before;
    for (const auto& cell : row.cells) end += span_of(cell);
    return end;
}

// Only an exact start matches; a column in the middle of a cell or in a gap gives none.
std::optional<std::uint64_t> starting_at(const Starts& starts, std::uint64_t row, std::uint64_t start) {
    if (row >= starts.size()) return std::nullopt;
    const auto& s = starts[row];
    const auto it = std::find(s.begin(), s.end(), start);
    if (it == s.end()) return std::nullopt;
    return static_cast<std::uint64_t>(it - s.begin());
}

// Whether the row below carries the vertical merge of `cell` on.
bool continues(const tm::Table& t, const Starts& starts, std::uint64_t row, std::uint64_t cell) {
    // The cell below must start at the same column, have the same span and be marked Continue. The
    // merge state of `cell` itself is not looked at, so callers test that first.
    if (row + 1 >= t.rows.size()) return false;
    const auto below = starting_at(starts, row + 1, starts[row][cell]);
    if (!below) return false;
    const auto& next = t.rows[row + 1].cells[*below];
    return next.vmerge == tm::VMerge::Continue && span_of(next) == span_of(t.rows[row].cells[cell]);
}

// The first and last rows a cell's vertical merge covers.
std::pair<std::uint64_t, std::uint64_t> rows_of(const tm::Table& t, const Starts& starts, std::uint64_t row,
                                                std::uint64_t cell) {
    const std::uint64_t start = starts[row][cell];
    std::uint64_t top = row;
    // Climbs while the current cell is a Continue and the one above belongs to the same merge. For
    // Restart, Continue, Continue in rows 2 to 4, asking from row 3 gives {2, 4}.
    for (auto c = cell; top > 0 && t.rows[top].cells[c].vmerge == tm::VMerge::Continue;) {
        const auto above = starting_at(starts, top - 1, start);
        if (!above || t.rows[top - 1].cells[*above].vmerge == tm::VMerge::None ||
            !continues(t, starts, top - 1, *above))
            break;
        --top;
        c = *above;
    }
    std::uint64_t bottom = row;
    // continues has just found a cell at this start in the next row, so the lookup there has a
    // value.
    for (auto c = cell; t.rows[bottom].cells[c].vmerge != tm::VMerge::None && continues(t, starts, bottom, c);)
        c = *starting_at(starts, ++bottom, start);
    return {top, bottom};
}

// Empty means no blocks or one paragraph without inlines. Two empty paragraphs, or a table, count
// as content.
bool is_empty_cell(const tm::TableCell& cell) {
    if (cell.blocks.size() != 1) return cell.blocks.empty();
    const auto* p = cell.blocks[0].paragraph();
    return p && p->inlines.empty();
}

tm::Block empty_like(const tm::TableCell& cell) {
    tm::Paragraph p;
    for (const auto& b : cell.blocks)
        if (const auto* first = b.paragraph()) {
            // Style and properties come from the first paragraph directly in the cell; a cell that
            // holds only tables gives a plain paragraph.
            p.style = first->style;
            p.props = first->props;
            break;
        }
    return p;
}

// A cell shaped like `like`, one column wide, holding one empty paragraph.
tm::TableCell cell_like(const tm::TableCell& like) {
    tm::TableCell cell;
    cell.width = like.width;
    cell.margins = like.margins;
    cell.borders = like.borders;
    cell.fill = like.fill;
    cell.valign = like.valign;
    // Copying the merge state row by row makes a column added beside a vertical merge merged over
    // the same rows.
    cell.vmerge = like.vmerge;
    cell.blocks.push_back(empty_like(like));
    return cell;
}

// A width for every grid column the rows use, so that new widths can be
// summed over any cell's span.
std::vector<tm::Length> full_grid(const tm::Table& t) {
    std::uint64_t columns = t.grid.size();
    for (const auto& row : t.rows) columns = std::max(columns, row_end(row) + row.grid_after);
    std::vector<tm::Length> grid = t.grid;
    // Missing columns take the last known width, or zero when there is no grid: widths 100 and 200
    // with a row reaching column 4 become 100, 200, 200, 200.
    const tm::Length pad = grid.empty() ? tm::Length{} : grid.back();
    grid.resize(columns, pad);
    return grid;
}

// A cell that has a width keeps the sum of the grid columns it spans.
void fit_widths(tm::Table& t) {
    const auto starts = cell_starts(t);
    for (std::size_t r = 0; r < t.rows.size(); ++r)
        for (std::size_t i = 0; i < t.rows[r].cells.size(); ++i) {
            auto& cell = t.rows[r].cells[i];
            if (!cell.width) continue;
            __int128 sum = 0;
            // Columns past the end of the grid add nothing. The sum is kept in 128 bits and
            // clamped at the end, so large widths cannot overflow.
            for (auto g = starts[r][i]; g < starts[r][i] + span_of(cell) && g < t.grid.size(); ++g)
                sum += t.grid[g].emu;
            cell.width = tm::Length{static_cast<std::int64_t>(std::clamp<__int128>(
                sum, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()))};
        }
}

// The nearest row to `row` that has cells, and its cell covering `column`
// or its last; the table has such a row.
Edited caret_in(tm::Table table, std::uint64_t row, std::uint64_t column) {
    // The table must have at least one row, or the subtraction would wrap. The clamp matters after
    // the last rows were deleted: row 4 of a table now 4 rows long becomes row 3.
    row = std::min<std::uint64_t>(row, table.rows.size() - 1);
    for (std::uint64_t d = 0; d < table.rows.size(); ++d)
        for (const std::uint64_t r : {row + d, row - std::min(row, d)}) {
            if (r >= table.rows.size() || table.rows[r].cells.empty()) continue;
            const auto cell = cell_covering(table, r, column).value_or(table.rows[r].cells.size() - 1);
            return Edited{std::move(table), r, cell};
        }
    return Edited{std::move(table), 0, 0};
}

bool has_cells(const tm::Table& t) {
    return std::any_of(t.rows.begin(), t.rows.end(), [](const tm::TableRow& r) { return !r.cells.empty(); });
}

}  // namespace

// Rows without cells still get an empty entry, so out[r][i] always belongs to rows[r].cells[i].
// The result is stale once spans, cells or rows change.
Starts cell_starts(const tm::Table& table) {
    Starts out;
    out.reserve(table.rows.size());
    for (const auto& row : table.rows) {
        std::vector<std::uint64_t> s;
        s.reserve(row.cells.size());
        std::uint64_t at = row.grid_before;
        for (const auto& cell : row.cells) {
            s.push_back(at);
            at += span_of(cell);
        }
        out.push_back(std::move(s));
    }
    return out;
}

std::optional<std::uint64_t> cell_covering(const tm::Table& table, std::uint64_t row, std::uint64_t column) {
    if (row >= table.rows.size()) return std::nullopt;
    std::uint64_t at = table.rows[row].grid_before;
    for (std::uint64_t i = 0; i < table.rows[row].cells.size(); ++i) {
        const std::uint64_t next = at + span_of(table.rows[row].cells[i]);
        // Half-open test: a cell at column 2 with span 2 covers 2 and 3. Columns in the gaps
        // before or after the cells give none.
        if (at <= column && column < next) return i;
        at = next;
    }
    return std::nullopt;
}

// Both cells must exist, as the indexes are not checked. The order of the two does not matter: a
// cell on columns 2 and 3 with one on column 0 gives begin 0 and end 4 either way.
CellRange range_of(const tm::Table& table, std::uint64_t row_a, std::uint64_t cell_a, std::uint64_t row_b,
                   std::uint64_t cell_b) {
    const auto starts = cell_starts(table);
    const std::uint64_t a = starts[row_a][cell_a], b = starts[row_b][cell_b];
    const std::uint64_t a_end = a + span_of(table.rows[row_a].cells[cell_a]);
    const std::uint64_t b_end = b + span_of(table.rows[row_b].cells[cell_b]);
    return {std::min(row_a, row_b), std::max(row_a, row_b), std::min(a, b), std::max(a_end, b_end)};
}

Edited with_row(const tm::Table& table, std::uint64_t row, bool below, std::uint64_t column) {
    tm::Table t = table;
    const std::uint64_t at = below ? row + 1 : row;
    tm::TableRow added = row_after(t.rows[row]);
    if (at < t.rows.size()) {
        // A reference into t.rows, so it must not be used after the insert below, which may move
        // the rows.
        const auto& next = t.rows[at];
        // Inside the header run the new row is a header row too.
        if (next.header == true) added.header = true;
        const auto starts = cell_starts(t);
        std::uint64_t start = added.grid_before;
        for (auto& cell : added.cells) {
            if (const auto i = starting_at(starts, at, start)) {
                const auto& there = next.cells[*i];
                // The new row lands inside a vertical merge when the cell under it is a Continue
                // of the same start and span; without the mark here that merge would be cut in
                // two. A Restart below begins its own merge and is left alone.
                if (there.vmerge == tm::VMerge::Continue && span_of(there) == span_of(cell))
                    cell.vmerge = tm::VMerge::Continue;
            }
            start += span_of(cell);
        }
    }
    t.rows.insert(t.rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(added));
    return caret_in(std::move(t), at, column);
}

Edited with_column(const tm::Table& table, std::uint64_t row, std::uint64_t cell, bool right) {
    tm::Table t = table;
    const auto starts = cell_starts(t);
    const std::uint64_t start = starts[row][cell], span = span_of(t.rows[row].cells[cell]);
    // The new column's grid index: beside a cell at column 2 with span 2 it is 4 on the right and
    // 2 on the left.
    const std::uint64_t column = right ? start + span : start;
    std::vector<tm::Length> grid = full_grid(t);
    // The width is that of the neighbouring column on the caret's side. A span is at least 1, so
    // `column - 1` cannot wrap.
    const std::uint64_t like = right ? column - 1 : column;
    const tm::Length width = like < grid.size() ? grid[like] : tm::Length{};
    const __int128 total = std::accumulate(grid.begin(), grid.end(), __int128{0},
                                           [](__int128 s, const tm::Length& l) { return s + l.emu; });
    grid.insert(grid.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(column, grid.size())), width);
    if (total > 0 && width.emu > 0) {
        // Rounded on the running sum, so the table keeps its width exactly.
        const __int128 wider = total + width.emu;
        __int128 sum = 0, shown = 0;
        for (auto& g : grid) {
            sum += g.emu;
            // Adding half the divisor rounds to the nearest unit. Two columns of 100 with a third
            // of 100 added scale to 67, 66 and 67, which is again 200.
            const __int128 next = (sum * total + wider / 2) / wider;
            g.emu = static_cast<std::int64_t>(next - shown);
            shown = next;
        }
    }
    // Must come before the rows are changed, as new cells take their width from t.grid[column].
    t.grid = std::move(grid);

    std::uint64_t caret = cell;
    for (std::uint64_t r = 0; r < t.rows.size(); ++r) {
        auto& this_row = t.rows[r];
        auto& cells = this_row.cells;
        // The row begins to the right of the new column, so only its leading gap grows.
        if (column < this_row.grid_before) {
            this_row.grid_before = narrow(this_row.grid_before + 1);
            continue;
        }
        const auto add = [&](std::uint64_t i, const tm::TableCell& source) {
            // The new cell is built before the insert because `source` may refer to an element of
            // `cells`, which the insert can move.
            tm::TableCell made = cell_like(source);
            made.width = t.grid[column];
            cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(i), std::move(made));
            return i;
        };
        std::optional<std::uint64_t> placed;
        std::uint64_t at = this_row.grid_before;
        for (std::uint64_t i = 0; i < cells.size() && !placed; ++i) {
            const std::uint64_t next = at + span_of(cells[i]);
            if (at == column) {
                // The new cell takes after the cell on the caret's side.
                placed = add(i, cells[right && i > 0 ? i - 1 : i]);
            } else if (at < column && column < next) {
                // The column falls inside a spanning cell, which widens instead of being split: a
                // cell on columns 1 to 3 with the new column at 2 goes from span 3 to 4.
                cells[i].span = narrow(span_of(cells[i]) + 1);
                placed = i;
            }
            at = next;
        }
        // A row ending exactly at the new column gets a cell at its end. One that ends sooner
        // grows its trailing gap if it has one, and otherwise stays as it is.
        if (!placed && column == at && !cells.empty())
            placed = add(cells.size(), cells.back());
        else if (!placed && column > at && this_row.grid_after > 0)
            this_row.grid_after = narrow(this_row.grid_after + 1);
        if (r == row && placed) caret = *placed;
    }
    fit_widths(t);
    settle_merges(t);
    return Edited{std::move(t), row, caret};
}

std::optional<Edited> without_rows(const tm::Table& table, std::uint64_t first, std::uint64_t last,
                                   std::uint64_t column) {
    tm::Table t = table;
    last = std::min<std::uint64_t>(last, t.rows.size() - 1);
    t.rows.erase(t.rows.begin() + static_cast<std::ptrdiff_t>(first),
                 t.rows.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    // Rows that hold no cells do not count as a table worth keeping.
    if (!has_cells(t)) return std::nullopt;
    // If the row that began a vertical merge went, its continuing cells now have nothing above
    // them and need a new start.
    settle_merges(t);
    // Index `first` now names the row that followed the deleted ones, or is clamped to the last
    // row.
    return caret_in(std::move(t), first, column);
}

std::optional<Edited> without_columns(const tm::Table& table, std::uint64_t begin, std::uint64_t end,
                                      std::uint64_t row) {
    tm::Table t = table;
    const auto overlap = [&](std::uint64_t a, std::uint64_t b) {
        const std::uint64_t lo = std::max(a, begin), hi = std::min(b, end);
        // Compared before subtracting because the values are unsigned; ranges that do not meet
        // give 0.
        return hi > lo ? hi - lo : 0;
    };
    for (auto& r : t.rows) {
        // Read before grid_before shrinks: overlaps are measured in the old columns throughout the
        // row.
        std::uint64_t at = r.grid_before;
        r.grid_before = narrow(r.grid_before - overlap(0, r.grid_before));
        std::vector<tm::TableCell> kept;
        for (auto& cell : r.cells) {
            const std::uint64_t span = span_of(cell), gone = overlap(at, at + span);
            at += span;
            if (gone == span) continue;
            // A cell partly in the cut keeps its content and loses the columns cut: with columns 1
            // and 2 going, a cell on 2 to 4 goes from span 3 to 2.
            cell.span = narrow(span - gone);
            kept.push_back(std::move(cell));
        }
        r.grid_after = narrow(r.grid_after - overlap(at, at + r.grid_after));
        r.cells = std::move(kept);
    }
    // Rows left without cells go; the caret's row index counts the rows kept above it.
    std::uint64_t row_now = 0;
    // Counted before the empty rows are erased: for row 3 with row 1 left empty, rows 0 and 2
    // count and the caret's row becomes 2.
    for (std::uint64_t r = 0; r < std::min<std::uint64_t>(row, t.rows.size()); ++r)
        if (!t.rows[r].cells.empty()) ++row_now;
    std::erase_if(t.rows, [](const tm::TableRow& r) { return r.cells.empty(); });
    if (t.rows.empty()) return std::nullopt;
    // The grid is cut before fit_widths, which sums the remaining columns. A grid shorter than
    // `begin` has nothing to cut.
    if (begin < t.grid.size())
        t.grid.erase(t.grid.begin() + static_cast<std::ptrdiff_t>(begin),
                     t.grid.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(end, t.grid.size())));
    fit_widths(t);
    settle_merges(t);
    return caret_in(std::move(t), row_now, begin);
}

std::optional<Edited> merged(const tm::Table& table, CellRange range) {
    if (range.last >= table.rows.size() || range.first > range.last || range.begin >= range.end) return std::nullopt;
    const auto starts = cell_starts(table);
    // Widen until every cell the range touches lies inside it whole.
    for (bool grew = true; grew;) {
        grew = false;
        for (std::uint64_t r = range.first; r <= range.last; ++r)
            for (std::uint64_t i = 0; i < table.rows[r].cells.size(); ++i) {
                const std::uint64_t s = starts[r][i], e = s + span_of(table.rows[r].cells[i]);
                if (e <= range.begin || s >= range.end) continue;
                const auto [top, bottom] = rows_of(table, starts, r, i);
                const CellRange wider{std::min(range.first, top), std::max(range.last, bottom),
                                      std::min(range.begin, s), std::max(range.end, e)};
                if (wider != range) {
                    range = wider;
                    grew = true;
                }
            }
    }
    // Each row fills the range with its cells, no gap: its first cell there and their count.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> inside;
    std::uint64_t cells = 0;
    for (std::uint64_t r = range.first; r <= range.last; ++r) {
        std::uint64_t first = 0, count = 0, covered = 0;
        for (std::uint64_t i = 0; i < table.rows[r].cells.size(); ++i) {
            const std::uint64_t s = starts[r][i];
            if (s < range.begin || s >= range.end) continue;
            if (count == 0) first = i;
            ++count;
            covered += span_of(table.rows[r].cells[i]);
        }
        // A row that starts late or ends early inside the range covers fewer columns than the
        // range has, and the merge is given up.
        if (count == 0 || covered != range.end - range.begin) return std::nullopt;
        inside.emplace_back(first, count);
        cells += count;
    }
    // Cells are counted per row, so one already merged over two rows counts as two.
    if (cells < 2) return std::nullopt;

    tm::Table t = table;
    std::vector<tm::Block> content;
    // Content is gathered row by row and left to right. Empty cells are skipped so that they leave
    // no blank paragraphs in the merged cell.
    for (std::uint64_t r = range.first; r <= range.last; ++r) {
        const auto [first, count] = inside[r - range.first];
        for (std::uint64_t i = first; i < first + count; ++i) {
            auto& cell = t.rows[r].cells[i];
            if (is_empty_cell(cell)) continue;
            for (auto& b : cell.blocks) content.push_back(std::move(b));
        }
    }
    for (std::uint64_t r = range.first; r <= range.last; ++r) {
        const auto [first, count] = inside[r - range.first];
        auto& row_cells = t.rows[r].cells;
        // Taken from the original table, since the blocks in the copy may already have been moved
        // out and the paragraph style is read from them.
        tm::TableCell one = cell_like(table.rows[r].cells[first]);
        one.span = narrow(range.end - range.begin);
        if (r == range.first) {
            one.vmerge = range.last > range.first ? tm::VMerge::Restart : tm::VMerge::None;
            // With nothing gathered, the empty paragraph from cell_like stays, so the cell still
            // has a place for the caret.
            if (!content.empty()) one.blocks = std::move(content);
        } else {
            one.vmerge = tm::VMerge::Continue;
        }
        // The run is replaced at its own index, so the cells on either side keep their order and
        // inside[0].first is the merged cell's index for the caret.
        row_cells.erase(row_cells.begin() + static_cast<std::ptrdiff_t>(first),
                        row_cells.begin() + static_cast<std::ptrdiff_t>(first + count));
        row_cells.insert(row_cells.begin() + static_cast<std::ptrdiff_t>(first), std::move(one));
    }
    fit_widths(t);
    settle_merges(t);
    return Edited{std::move(t), range.first, inside[0].first};
}

// Makes the merge marks agree with the cells as they now stand. It does not change spans, so the
// starts taken here hold for both passes.
void settle_merges(tm::Table& table) {
    const auto starts = cell_starts(table);
    for (std::uint64_t r = 0; r < table.rows.size(); ++r)
        for (std::uint64_t i = 0; i < table.rows[r].cells.size(); ++i) {
            auto& cell = table.rows[r].cells[i];
            if (cell.vmerge != tm::VMerge::Continue) continue;
            const auto above = r > 0 ? starting_at(starts, r - 1, starts[r][i]) : std::nullopt;
            const bool joined = above && table.rows[r - 1].cells[*above].vmerge != tm::VMerge::None &&
                                span_of(table.rows[r - 1].cells[*above]) == span_of(cell);
            // A Continue with no matching merged cell above becomes the start of its own merge:
            // Continue, Continue left after the top row was deleted turns into Restart, Continue.
            if (!joined) cell.vmerge = tm::VMerge::Restart;
        }
    // Runs second so that it also sees the starts made above: a lone Continue first becomes
    // Restart, then None, as nothing below carries it on.
    for (std::uint64_t r = 0; r < table.rows.size(); ++r)
        for (std::uint64_t i = 0; i < table.rows[r].cells.size(); ++i)
            if (table.rows[r].cells[i].vmerge == tm::VMerge::Restart && !continues(table, starts, r, i))
                table.rows[r].cells[i].vmerge = tm::VMerge::None;
}

}  // namespace tavrinel_edit::editor::tables

/*
 * Cuts a table row into vertical parts that fit the room left in a column, and repeats header rows
 * in the column that follows. A RowState carries the progress between calls: for each cell, the
 * next slice to place and, if a nested row was cut, that row's own state. Taking a part advances
 * the state, so the same state must be passed again for the next part until it reports finished.
 * Nested rows go through the same code recursively. Coordinates within a part start at its
 * top-left corner, and only header repetition writes to the flow.
 */
#include "tavrinel-layout/pages/row_split.h"

#include <algorithm>

namespace tavrinel_layout::document {

namespace {

Length L(std::int64_t v) {
    return Length{v};
}

// Takes the items by value, so a caller can move a list it built or copy one out of a const slice,
// which leaves the row box unchanged.
void emit_at(std::vector<PageItem>& out, std::vector<PageItem> items, std::int64_t x, std::int64_t y) {
    for (PageItem& item : items) {
        translate(item, L(x), L(y));
        out.push_back(std::move(item));
    }
}

// With no state, or one too short for the cell, the cell counts as not started.
std::size_t next_of(const RowState* state, std::size_t cell) {
    return state && cell < state->next.size() ? state->next[cell] : 0;
}

}  // namespace

RowState RowState::fresh(const RowBox& row) {
    RowState s;
    s.next.assign(row.cells.size(), 0);
    s.nested.resize(row.cells.size());
    return s;
}

bool RowState::finished(const RowBox& row) const {
    for (std::size_t i = 0; i < row.cells.size(); ++i)
        if (next_of(this, i) < row.cells[i].slices.size()) return false;
    return true;
}

void mark_repeated(std::vector<PageItem>& items) {
    for (PageItem& item : items)
        if (auto* g = std::get_if<Glyphs>(&item)) g->repeated = true;
}

// The tallest cell decides, margins included; a cell with no slices left counts its margins only.
// A nested row counts with its own next piece, not its full height, so margins of 10 and 10 around
// a nested piece of 30 give 50.
Length row_next_height(const RowBox& row, const RowState* state) {
    std::int64_t best = 0;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        const CellBox& cell = row.cells[i];
        const std::size_t k = next_of(state, i);
        std::int64_t h = 0;
        if (k < cell.slices.size()) {
            const CellSlice& slice = cell.slices[k];
            if (const auto* nested = std::get_if<NestedRow>(&slice.content)) {
                const RowState* inner =
                    state && i < state->nested.size() && state->nested[i] ? &*state->nested[i] : nullptr;
                h = row_next_height(nested->row, inner).emu;
            } else {
                h = slice.height.emu;
            }
        }
        best = std::max(best, cell.margin_top.emu + h + cell.margin_bottom.emu);
    }
    return L(best);
}

// Fills the cells independently, so they may stop at different slices. With margins of 10 and 10,
// touching slices of 40 each and 100 available, room ends at 90: two slices end exactly there, the
// third waits, and the part is 100 high. A forced part can come out higher than the room
// available.
RowPart take_part(const RowBox& row, RowState& state, Length available, bool force) {
    if (state.next.size() != row.cells.size()) state.next.resize(row.cells.size(), 0);
    if (state.nested.size() != row.cells.size()) state.nested.resize(row.cells.size());
    std::vector<PageItem> content;
    std::int64_t part_height = 0;
    bool placed = false;

    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        const CellBox& cell = row.cells[i];
        const std::int64_t mt = cell.margin_top.emu, mb = cell.margin_bottom.emu;
        if (state.next[i] >= cell.slices.size()) {
            part_height = std::max(part_height, mt + mb);
            continue;
        }
        const std::int64_t ox = cell.x.emu + cell.margin_left.emu;
        const std::int64_t room_end = available.emu - mb;
        std::int64_t y = mt, content_end = mt;
        bool first = true;

        // Places a nested row in part at y; false when nothing of it fitted.
        auto place_nested = [&](const NestedRow& nested, RowState& inner, bool at_top) {
            // Force is handed down only for the first slice in this cell; a nested row further
            // down can wait for the next part.
            RowPart part = take_part(nested.row, inner, L(room_end - y), force && at_top);
            if (!part.placed) return false;
            emit_at(content, std::move(part.items), ox, y);
            content_end = y + part.height.emu;
            y = content_end;
            placed = true;
            return true;
        };
        auto place_whole = [&](const CellSlice& slice) {
            if (const auto* items = std::get_if<std::vector<PageItem>>(&slice.content))
                emit_at(content, *items, ox, y);
            else
                emit_at(content, row_items(std::get<NestedRow>(slice.content).row), ox, y);
            content_end = y + slice.height.emu;
            y = content_end;
            ++state.next[i];
            placed = true;
        };

        while (state.next[i] < cell.slices.size()) {
            const std::size_t k = state.next[i];
            const CellSlice& slice = cell.slices[k];
            if (!first && k > 0) {
                const CellSlice& prev = cell.slices[k - 1];
                // Keeps the gap the slices had in the unsplit cell: a slice at 170 after one
                // ending at 150 moves down 20. The first slice of a part skips this and starts at
                // the top margin.
                y += std::max<std::int64_t>(slice.y.emu - (prev.y.emu + prev.height.emu), 0);
            }
            const bool at_top = first;
            first = false;
            const auto* nested = std::get_if<NestedRow>(&slice.content);
            std::optional<RowState>& inner = state.nested[i];

            // A nested table continuing at the top of a part gets its own headers again, but only
            // if they and the next piece fit. Slice 0 is excluded, as nothing of the cell precedes
            // it.
            if (nested && at_top && k != 0 && nested->headers && !nested->headers->empty()) {
                std::int64_t sum = 0;
                for (const RowBox& h : *nested->headers) sum += h.height.emu;
                const std::int64_t next = row_next_height(nested->row, inner ? &*inner : nullptr).emu;
                if (y + sum + next <= room_end) {
                    for (const RowBox& h : *nested->headers) {
                        std::vector<PageItem> items = row_items(h);
                        mark_repeated(items);
                        emit_at(content, std::move(items), ox, y);
                        y += h.height.emu;
                    }
                }
            }

            if (nested && inner) {
                // A nested row the last part finished places nothing here; the
                // slice after it is then the first of the part and is forced.
                if (!place_nested(*nested, *inner, at_top)) first = at_top;
                // An unfinished nested row ends this cell's share, since later slices must stay
                // below it.
                if (!inner->finished(nested->row)) break;
                inner.reset();
                ++state.next[i];
                continue;
            }
            const bool fits = y + slice.height.emu <= room_end;
            bool split = false;
            if (at_top && force) {
                // Force still leaves an exact-height row whole, but it overrides cant_split for
                // one that is too high.
                if (!nested || nested->row.exact || fits) {
                    place_whole(slice);
                    continue;
                }
                split = true;
            } else if (fits) {
                place_whole(slice);
                continue;
            } else {
                split = nested && !nested->row.cant_split && !nested->row.exact;
            }
            if (split) {
                RowState fresh = RowState::fresh(nested->row);
                if (place_nested(*nested, fresh, at_top)) {
                    // The state is kept only once something was placed; otherwise the slice is
                    // offered again untouched in the next part.
                    inner = std::move(fresh);
                } else if (at_top && force) {
                    // A nested row with nothing to split (no slices at all) would
                    // otherwise never be placed, and the table never end.
                    place_whole(slice);
                    continue;
                }
            }
            break;
        }
        // Uses the end of the placed content rather than y, so a gap before a slice that did not
        // fit adds no height.
        part_height = std::max(part_height, content_end + mb);
    }

    RowPart part;
    part.height = L(part_height);
    part.placed = placed;
    // Shading and borders wait until here because they need the height of the tallest cell.
    // Shading goes in ahead of the content, borders after it.
    for (const CellBox& cell : row.cells)
        if (cell.shading) part.items.push_back(Rect{cell.x, {}, cell.width, part.height, *cell.shading});
    for (PageItem& item : content) part.items.push_back(std::move(item));
    push_borders(row.cells, part.height, part.items);
    return part;
}

void next_table_column(Flow& flow, std::span<const RowBox> headers, Length table_x, Length next_height) {
    // The column must change first, because the header check measures the room from the new
    // position.
    flow.advance_column();
    repeat_headers(flow, headers, table_x, next_height);
}

void repeat_headers(Flow& flow, std::span<const RowBox> headers, Length table_x, Length next_height) {
    if (headers.empty()) return;

    std::int64_t sum = 0;
    for (const RowBox& h : headers) sum += h.height.emu;
    // Room for notes already on the page is taken off the column. With the foot at 1000, 150
    // reserved and y at 400, 450 remain, so headers of 300 and a next piece of 200 are left out
    // altogether.
    const std::int64_t reserved = flow.notes.empty() ? 0 : flow.note_separator.emu + flow.notes_height.emu;
    if (sum + next_height.emu > flow.foot().emu - reserved - flow.y.emu) return;

    for (const RowBox& h : headers) {
        std::vector<PageItem> items = row_items(h);
        mark_repeated(items);
        // A page must exist before its item count is read as the start of this header's unit.
        if (!flow.page) flow.new_page();
        const std::size_t first = flow.page->items.size();
        const Length x = L(flow.column_x(flow.column).emu + table_x.emu);
        flow.emit_clipped(std::move(items), x, flow.y, false, L(0));
        flow.units.push_back({first, flow.page->items.size(), flow.y, h.height, flow.column, flow.column_break});
        // The first header's unit takes the column break flag; clearing it keeps later units from
        // carrying it too.
        flow.column_break = false;
        flow.y = L(flow.y.emu + h.height.emu);
        flow.at_column_top = false;
    }
}

}  // namespace tavrinel_layout::document

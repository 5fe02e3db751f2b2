#pragma once
// A table row that does not fit the rest of a column is placed in parts:
// each part holds what fits of every cell, boxed and shaded by itself, and
// the state says where each cell (and each nested row) stopped.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "tavrinel-layout/pages/flow.h"
#include "tavrinel-layout/tables/table_layout.h"

namespace tavrinel_layout::document {

struct RowState {
    std::vector<std::size_t> next;                // per cell, the first slice not yet placed
    std::vector<std::optional<RowState>> nested;  // per cell, a nested row placed in part

    static RowState fresh(const RowBox& row);
    bool finished(const RowBox& row) const;
};

struct RowPart {
    std::vector<PageItem> items;  // from the part's top-left corner, x from the table's left edge
    Length height;
    bool placed = false;
};

// `force`: a cell whose next slice is at its top places it even when it does not fit.
RowPart take_part(const RowBox& row, RowState& state, Length available, bool force);
// The height of the next piece that cannot be split.
Length row_next_height(const RowBox& row, const RowState* state);
// Moves to the next column, or a new page after the last one, and repeats the
// header rows there when they and the next piece fit.
void next_table_column(Flow& flow, std::span<const RowBox> headers, Length table_x, Length next_height);
// The repeating half of that, at the top of a column just opened.
void repeat_headers(Flow& flow, std::span<const RowBox> headers, Length table_x, Length next_height);

// Marks every glyph run as part of a repeated header row.
void mark_repeated(std::vector<PageItem>& items);

}  // namespace tavrinel_layout::document

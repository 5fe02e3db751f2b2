#pragma once
// Table rows: the style, column widths, borders, margins, cell contents and
// heights of a table as one box per row, and a row as page items relative to
// its top-left corner. Cell contents are unsplittable slices: one text line,
// or one row of a nested table.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "tavrinel-layout/context/flat_blocks.h"
#include "tavrinel-layout/context/layout_context.h"
#include "tavrinel-layout/para_box.h"

namespace tavrinel_layout::document {

using tavrinel_text_model::Block;
using tavrinel_text_model::Table;
using tavrinel_text_model::styles::Border;

// Nesting deeper than this is left out of the layout.
inline constexpr std::size_t MAX_TABLE_DEPTH = 16;
// 108 twips: the left and right cell margin nobody specified.
inline constexpr std::int64_t DEFAULT_CELL_MARGIN = 68580;

struct CellBox;

struct RowBox {
    std::vector<CellBox> cells;
    Length height;
    bool exact = false;
    bool cant_split = false;
};

struct NestedRow {
    RowBox row;
    // The nested table's header rows, stored once; empty for a header row itself.
    std::shared_ptr<const std::vector<RowBox>> headers;
};

using SliceContent = std::variant<std::vector<PageItem>, NestedRow>;

struct CellSlice {
    SliceContent content;
    std::vector<NoteBox> notes;
    std::vector<Float> floats;
    Length y;  // inside the cell's content area
    Length height;
};

struct CellBox {
    std::optional<Border> top, right, bottom, left;
    std::vector<CellSlice> slices;
    std::optional<Color> shading;
    Length x;  // from the table's left edge
    Length width;
    Length margin_top, margin_right, margin_bottom, margin_left;
    Length content_height;
    std::uint8_t valign = 0;  // 0 top, 1 centre, else bottom
};

struct CellBlocks {
    std::vector<CellSlice> slices;
    Length height;
};

std::vector<RowBox> table_rows(const Ctx& ctx, const Table& table, Length width, std::size_t depth);
// Only the rows `only` marks, the others left empty; `before_row` is told each row laid out before it starts.
std::vector<RowBox> table_rows(const Ctx& ctx, const Table& table, Length width, std::size_t depth,
                               const std::vector<bool>& only, const std::function<void(std::size_t row)>& before_row);
// A slice of a story is laid out in place: its paragraphs keep their identity on the page.
CellBlocks layout_cell_blocks(const Ctx& ctx, std::span<const Block> blocks, Length width, std::size_t depth);
std::vector<PageItem> row_items(const RowBox& row);
// Each slice's items moved down by its y; notes and floats are left out.
std::vector<PageItem> flat_items(const std::vector<CellSlice>& slices);
void push_borders(const std::vector<CellBox>& cells, Length row_height, std::vector<PageItem>& out);

}  // namespace tavrinel_layout::document

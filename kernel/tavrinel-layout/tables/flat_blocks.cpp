/*
 * Lays out blocks that stand outside a page's flow and flattens them into one list of items
 * measured from their common top. `flat_blocks` gets the slices from `layout_cell_blocks`, and
 * `flat_items` moves each slice's items down to its place.
 */
#include "tavrinel-layout/context/flat_blocks.h"

#include "tavrinel-layout/tables/table_layout.h"

namespace tavrinel_layout::document {

std::vector<PageItem> flat_items(const std::vector<CellSlice>& slices) {
    std::vector<PageItem> out;
    for (const CellSlice& slice : slices) {
        const std::size_t first = out.size();
        if (const auto* items = std::get_if<std::vector<PageItem>>(&slice.content))
            out.insert(out.end(), items->begin(), items->end());
        else {
            std::vector<PageItem> row = row_items(std::get<NestedRow>(slice.content).row);
            out.insert(out.end(), std::make_move_iterator(row.begin()), std::make_move_iterator(row.end()));
        }
        // Items arrive measured from their own slice's top. Starting at `first` shifts just the
        // ones added now; earlier items already have their offset.
        for (std::size_t i = first; i < out.size(); ++i) translate(out[i], Length{}, slice.y);
    }
    return out;
}

FlatBlocks flat_blocks(const Ctx& ctx, const std::vector<Block>& blocks, Length width) {
    CellBlocks laid = layout_cell_blocks(ctx, blocks, width, 0);
    return {flat_items(laid.slices), laid.height};
}

}  // namespace tavrinel_layout::document

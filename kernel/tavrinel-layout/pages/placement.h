#pragma once
// One story placed down the page flow: paragraphs line by line under the
// spacing, keep, widow and note rules, tables row by row (split where they
// may be), framed groups and anchored objects as floats.
#include <functional>
#include <vector>

#include "tavrinel-layout/context/layout_context.h"
#include "tavrinel-layout/pages/flow.h"
#include "tavrinel-layout/tables/table_layout.h"

namespace tavrinel_layout::document {

// At most this many paragraphs of a keep-with-next chain are measured.
inline constexpr std::size_t MAX_KEEP_CHAIN = 16;
// The left cell margin that older documents hang a table out by.
inline constexpr std::int64_t LEGACY_TABLE_OUTDENT = 68580;

void place_blocks(const Ctx& ctx, Flow& flow, const std::vector<tavrinel_text_model::Block>& blocks);

// Called before each block the loop starts (not inside frame groups); false stops there.
using BlockHook = std::function<bool(std::size_t index)>;
// From blocks[from]; false when the hook stopped it.
bool place_blocks_from(const Ctx& ctx, Flow& flow, const std::vector<tavrinel_text_model::Block>& blocks,
                       std::size_t from, const BlockHook& before);

// The notes referred to anywhere in a row, nested rows included, in cell order.
std::vector<NoteBox> row_notes(const RowBox& row);

}  // namespace tavrinel_layout::document

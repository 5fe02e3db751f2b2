#pragma once
// Block lists that never split across pages, laid out as one flat list of
// items: note bodies, text boxes, framed groups, headers and footers. Nested
// content recurses through this one seam: the paragraph boxes and the page
// flow call it, the table layout (which lays out a cell's blocks) defines it.
#include <cstdint>
#include <vector>

#include "tavrinel-layout/context/layout_context.h"

namespace tavrinel_layout::document {

using tavrinel_text_model::Block;

// Cell and text box content is never laid out narrower than a point.
inline constexpr std::int64_t MIN_CONTENT_WIDTH = 12700;

struct FlatBlocks {
    std::vector<PageItem> items;
    Length height;
};

FlatBlocks flat_blocks(const Ctx& ctx, const std::vector<Block>& blocks, Length width);

}  // namespace tavrinel_layout::document

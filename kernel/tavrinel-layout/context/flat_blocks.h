#pragma once
// Block lists that never split across pages as one flat list of items (note
// bodies, text boxes, framed groups, headers and footers), and a header or
// footer story as the items of one page.
#include <vector>

#include "tavrinel-layout/context/layout_context.h"
#include "tavrinel-layout/tables/table_layout.h"
#include "tavrinel-text-model/sections.h"

namespace tavrinel_layout::document {

struct FlatBlocks {
    std::vector<PageItem> items;
    Length height;
};

struct ChromeItems {
    std::vector<PageItem> behind;  // painted under the body
    std::vector<PageItem> front;
};

// Each slice's items moved down by its y; notes and floats are left out.
std::vector<PageItem> flat_items(const std::vector<CellSlice>& slices);
FlatBlocks flat_blocks(const Ctx& ctx, const std::vector<Block>& blocks, Length width);
// Page coordinates; header and footer floats push no text aside.
ChromeItems chrome_items(const Ctx& ctx, const std::vector<Block>& story,
                         const tavrinel_text_model::SectionProps& props, bool footer);
void place_headers_footers(Page& page, std::vector<PageItem> behind, std::vector<PageItem> front, RegionKind kind);

// a ÷ b rounded to the nearest, halves away from zero; b > 0.
std::int64_t div_round(std::int64_t a, std::int64_t b);

}  // namespace tavrinel_layout::document

#pragma once
// A header or footer story as the items of one page.
#include <vector>

#include "tavrinel-layout/context/layout_context.h"
#include "tavrinel-text-model/sections.h"

namespace tavrinel_layout::document {

using tavrinel_text_model::Block;

struct ChromeItems {
    std::vector<PageItem> behind;  // painted under the body
    std::vector<PageItem> front;
};

// Page coordinates; header and footer floats push no text aside.
ChromeItems chrome_items(const Ctx& ctx, const std::vector<Block>& story,
                         const tavrinel_text_model::SectionProps& props, bool footer);
void place_headers_footers(Page& page, std::vector<PageItem> behind, std::vector<PageItem> front, RegionKind kind);

}  // namespace tavrinel_layout::document

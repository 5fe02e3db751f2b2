/*
 * Lays out a header or footer story as one column between the side margins, moves it to page
 * coordinates and splits it into items behind and in front of the body. place_headers_footers then
 * files the two lists on a page.
 */
#include "tavrinel-layout/pages/chrome.h"

#include "tavrinel-layout/pages/floats.h"
#include "tavrinel-layout/tables/table_layout.h"

namespace tavrinel_layout::document {

ChromeItems chrome_items(const Ctx& ctx, const std::vector<Block>& story,
                         const tavrinel_text_model::SectionProps& props, bool footer) {
    const std::int64_t x0 = props.margin_left.emu + props.gutter.emu;
    const std::int64_t width = props.page_width.emu - x0 - props.margin_right.emu;
    CellBlocks laid = layout_cell_blocks(ctx, story, Length{width}, 0);
    // A footer is placed by its bottom edge, so its laid-out height must be known first: page
    // 1000, content 60 and distance 50 give a top of 890.
    const std::int64_t y0 =
        footer ? props.page_height.emu - laid.height.emu - props.footer_distance.emu : props.header_distance.emu;
    ChromeItems out;
    out.front = flat_items(laid.slices);
    for (PageItem& item : out.front) translate(item, Length{x0}, Length{y0});
    for (const CellSlice& slice : laid.slices) {
        for (const Float& f : slice.floats) {
            // A float takes its own slice's top, already in page coordinates, as its paragraph
            // position.
            const Position at = float_position_in(props, Length{x0}, Length{width}, f, Length{y0 + slice.y.emu});
            auto& target = f.behind ? out.behind : out.front;
            for (const PageItem& item : f.items) {
                target.push_back(item);
                translate(target.back(), at.x, at.y);
            }
        }
    }
    return out;
}

void place_headers_footers(Page& page, std::vector<PageItem> behind, std::vector<PageItem> front, RegionKind kind) {
    // Items behind must come first in the page's list to be painted under the rest.
    page.prepend(std::move(behind), kind);
    page.append(std::move(front), kind);
}

}  // namespace tavrinel_layout::document

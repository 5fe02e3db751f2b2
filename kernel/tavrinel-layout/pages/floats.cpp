/*
 * Finds where floating objects and frames stand on the page, which area they keep clear of body
 * text, and hands their items to the flow. The position comes first, as the exclusion is derived
 * from it; the exclusion then joins the flow's band or wrap list. A frame is a run of paragraphs
 * laid out like a cell and turned into a Float, so that it shares the positioning and the choice
 * between band and wrap.
 */
#include "tavrinel-layout/pages/floats.h"

#include <algorithm>

#include "tavrinel-layout/boxes/piece_lines.h"
#include "tavrinel-layout/tables/table_layout.h"

namespace tavrinel_layout::document {

namespace {

Length L(std::int64_t v) {
    return Length{v};
}

// With base 100, range 1000 and size 200, code 1 centres at 500 and code 2 ends flush at 900.
// OFFSET ignores range and size, and any other code gives the base itself.
std::int64_t aligned(std::uint8_t align, std::int64_t base, std::int64_t range, std::int64_t size,
                     std::int64_t offset) {
    switch (align) {
        case 1:
            return base + div_round(range - size, 2);
        case 2:
            return base + range - size;
        case Float::OFFSET:
            return base + offset;
        default:
            return base;
    }
}

// Square and tight wrapping become a band where the free side is too narrow for text.
ObjectExclusion classify(std::uint8_t wrap, Exclusion rect, Exclusion wrapped, Position at, const Float& f,
                         Length column_x, Length column_width) {
    // Room left in the column on either side; it is negative where the float reaches past the
    // column's edge.
    const std::int64_t free_left = at.x.emu - column_x.emu;
    const std::int64_t free_right = column_x.emu + column_width.emu - at.x.emu - f.width.emu;
    switch (wrap) {
        case 1:
            return {ObjectExclusion::Kind::Band, rect};
        case 2:
        case 3:
            // One side with enough room is enough to wrap. In a column 1000 wide, a float 200 wide
            // at 300 leaves 300 and 500, and the 500 decides.
            if (std::max(free_left, free_right) >= MIN_WRAP_ROOM) return {ObjectExclusion::Kind::Wrap, wrapped};
            return {ObjectExclusion::Kind::Band, rect};
        default:
            return {};
    }
}

}  // namespace

Position float_position_in(const tavrinel_text_model::SectionProps& props, Length column_x, Length column_width,
                           const Float& f, Length para_y) {
    // Horizontal base by rel_x: 0 is the whole page, 2 to 4 the column, anything else the area
    // between the side margins, gutter left out.
    std::int64_t base_x = 0, range_x = props.page_width.emu;
    if (f.rel_x == 2 || f.rel_x == 3 || f.rel_x == 4) {
        base_x = column_x.emu, range_x = column_width.emu;
    } else if (f.rel_x != 0) {
        base_x = props.margin_left.emu + props.gutter.emu;
        range_x = props.page_width.emu - props.margin_right.emu - base_x;
    }
    // Vertical base by rel_y: 0 is the page, 1 the area between the top and bottom margins,
    // anything else the paragraph's own top.
    std::int64_t base_y = para_y.emu, range_y = 0;
    if (f.rel_y == 0) {
        base_y = 0, range_y = props.page_height.emu;
    } else if (f.rel_y == 1) {
        base_y = props.margin_top.emu;
        range_y = props.page_height.emu - props.margin_top.emu - props.margin_bottom.emu;
    }
    return {L(aligned(f.align_x, base_x, range_x, f.width.emu, f.x.emu)),
            L(aligned(f.align_y, base_y, range_y, f.height.emu, f.y.emu))};
}

ObjectExclusion float_exclusion(const Float& f, Position at, Length column_x, Length column_width) {
    // A float behind the text pushes nothing aside.
    if (f.behind) return {};
    const std::int64_t top = at.y.emu - f.dist_top.emu;
    const std::int64_t bottom = at.y.emu + f.height.emu + f.dist_bottom.emu;
    const Exclusion rect{at.x, L(at.x.emu + f.width.emu), L(top), L(bottom)};
    // Only the wrapped rectangle has the gap at its sides; a band has no text beside it. The
    // distances above and below are in both.
    const Exclusion wrapped{L(at.x.emu - WRAP_GAP), L(at.x.emu + f.width.emu + WRAP_GAP), L(top), L(bottom)};
    return classify(f.wrap, rect, wrapped, at, f, column_x, column_width);
}

void add_exclusion(Flow& flow, const ObjectExclusion& e) {
    if (e.kind == ObjectExclusion::Kind::Band) flow.band_exclusions.push_back(e.rect);
    if (e.kind == ObjectExclusion::Kind::Wrap) flow.wrap_exclusions.push_back(e.rect);
}

void emit_float(Flow& flow, const Float& f, Position at, Length column_x, Length column_width) {
    // The items are relative to the float's own corner and f is const, so a copy is moved into
    // place.
    std::vector<PageItem> items = f.items;
    for (PageItem& item : items) translate(item, at.x, at.y);
    add_exclusion(flow, float_exclusion(f, at, column_x, column_width));
    // The page must be open before it is dereferenced below.
    if (!flow.page) flow.new_page();
    Page& page = *flow.page;
    if (!f.behind) {
        for (PageItem& item : items) page.items.push_back(std::move(item));
        return;
    }
    const std::size_t n = items.size();
    if (n == 0) return;
    // Going in front of everything already on the page puts these items underneath it.
    page.items.insert(page.items.begin(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    // Regions and units hold index ranges into page.items, so each moves up by the number
    // inserted: with 2 new items a unit of 3 to 7 becomes 5 to 9. Without this they would point at
    // the wrong items.
    for (Region& r : page.regions) r.start += n, r.end += n;
    for (Unit& u : flow.units) u.first += n, u.end += n;
}

Float frame_float(const tavrinel_text_model::styles::Frame& frame, std::vector<PageItem> items, Length content_height,
                  Length column_width) {
    using tavrinel_text_model::styles::FrameHeight;
    Length height = content_height;
    if (frame.height) {
        // An exact height holds whatever the content; any other kind is a minimum, so a value of
        // 500 gives 500 for content of 300 and 700 for content of 700.
        height = frame.height->kind == FrameHeight::Kind::Exact ? frame.height->value
                                                                : std::max(content_height, frame.height->value);
    }
    // Filled by position, so this order must follow Float's members. A frame without a width of
    // its own takes the column's.
    return Float{std::move(items),
                 frame.x,
                 frame.y,
                 frame.v_space,
                 frame.v_space,
                 float_align(frame.align_x),
                 float_align(frame.align_y),
                 static_cast<std::uint8_t>(frame.rel_x),
                 static_cast<std::uint8_t>(frame.rel_y),
                 static_cast<std::uint8_t>(frame.wrap),
                 false,
                 frame.width.value_or(column_width),
                 height};
}

ObjectExclusion frame_exclusion(const tavrinel_text_model::styles::Frame& frame, const Float& f, Position at,
                                Length column_x, Length column_width) {
    // The frame's own spaces take the place of the wrap gap, so one rectangle serves for both band
    // and wrap.
    const Exclusion rect{L(at.x.emu - frame.h_space.emu), L(at.x.emu + f.width.emu + frame.h_space.emu),
                         L(at.y.emu - frame.v_space.emu), L(at.y.emu + f.height.emu + frame.v_space.emu)};
    return classify(f.wrap, rect, rect, at, f, column_x, column_width);
}

// Takes in the paragraphs after start that resolve to an equal frame, and places them as one box.
// Returns the index of the first block after the group, at least start + 1, so a caller that goes
// on from there always advances.
std::size_t place_frame_group(const Ctx& ctx, Flow& flow, const std::vector<tavrinel_text_model::Block>& blocks,
                              std::size_t start, const tavrinel_text_model::styles::Frame& frame) {
    std::size_t end = start + 1;
    while (end < blocks.size()) {
        const tavrinel_text_model::Paragraph* p = blocks[end].paragraph();
        // A block that is not a paragraph ends the group.
        if (!p) break;
        const auto resolved = ctx.resolve_para_with(p->style, nullptr, *p);
        if (!resolved.frame || !(*resolved.frame == frame)) break;
        ++end;
    }
    // Laid out where they stand, not as a copy: the lines name their source paragraphs.
    const std::span<const tavrinel_text_model::Block> group(blocks.data() + start, end - start);
    const Length column_x = flow.column_x(flow.column), column_width = flow.column_width();
    // The same fallback as in frame_float, so that the text is laid out at the width the float is
    // given.
    const Length width = frame.width.value_or(column_width);
    // Layout comes before positioning because aligning the frame vertically needs its height.
    const CellBlocks laid = layout_cell_blocks(ctx, group, width, 0);
    const Float f = frame_float(frame, flat_items(laid.slices), laid.height, column_width);
    // The space still pending above the next block is added to y, so the frame starts where its
    // paragraph would.
    const Position at =
        float_position_in(flow.props, column_x, column_width, f, L(flow.y.emu + flow.pending_space.emu));
    add_exclusion(flow, frame_exclusion(frame, f, at, column_x, column_width));
    flow.emit_clipped(f.items, at.x, at.y, false, L(0));
    return end;
}

}  // namespace tavrinel_layout::document

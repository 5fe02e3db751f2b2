/*
 * Checks how a floating object or a positioned frame gets its place, which room it denies to the
 * text, and what putting it on the page does to the flow. The tests follow that path: a position
 * comes from references and alignments, an exclusion comes from that position and the column, and
 * the items then go onto the page together with the exclusion. Frames join the path by being
 * turned into a float first. Lengths are whole EMU, 914400 to the inch, so results are compared
 * exactly.
 */
#include "tavrinel-layout/pages/floats.h"

#include <gtest/gtest.h>

#include "model_builder.h"
#include "tavrinel-layout/context/flat_blocks.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_layout::document;
using layout_test::INCH;
namespace tm = tavrinel_text_model;

Length L(std::int64_t v) {
    return Length{v};
}

// The fixed offsets 100 and 50 count only in rows aligned by `Float::OFFSET`. In the other rows
// they must leave no trace, so a stray 100 or 50 in a result means the offset was added to an
// alignment.
Float object(std::uint8_t rel_x, std::uint8_t align_x, std::uint8_t rel_y, std::uint8_t align_y, std::int64_t width,
             std::int64_t height) {
    Float f;
    f.rel_x = rel_x, f.align_x = align_x, f.rel_y = rel_y, f.align_y = align_y;
    f.width = L(width), f.height = L(height);
    f.x = L(100), f.y = L(50);
    return f;
}

TEST(FloatPosition, AgainstEachReference) {
    // The second of two columns, so column and margin differ.
    const Length column_x = L(4114800);
    // The numbers come from the default page of 7772400 by 10058400 with margins of 914400. Right
    // on the page is 7772400 - 1000 = 7771400; centred between the margins is 914400 + (5943600 -
    // 1000) / 2 = 3885700. Vertically a paragraph is a reference without height at 2000000: the
    // end alignment puts the object's bottom there, its top at 1999000, and the centre puts half
    // of the object above it.
    struct Case {
        const char* what;
        std::uint8_t rel_x, align_x, rel_y, align_y;
        std::int64_t width, height, column_width;
        std::int64_t x, y;
    } cases[] = {
        {"page left, page top", 0, 0, 0, 0, 1000, 1000, 2743200, 0, 0},
        {"page right, page bottom", 0, 2, 0, 2, 1000, 1000, 2743200, 7771400, 10057400},
        {"page centre", 0, 1, 0, 1, 1000, 1000, 2743200, 3885700, 5028700},
        {"margin start, margin offset", 1, 0, 1, Float::OFFSET, 1000, 1000, 2743200, 914400, 914450},
        {"margin centre", 1, 1, 1, 1, 1000, 1000, 2743200, 914400 + 2971300, 914400 + 4114300},
        {"a line counts as the margin", 5, Float::OFFSET, 5, 0, 1000, 1000, 2743200, 914500, 2000000},
        {"column end", 2, 2, 3, 2, 1000, 1000, 2743200, 4114800 + 2742200, 2000000 - 1000},
        {"paragraph and character mean the column", 3, 0, 4, Float::OFFSET, 1000, 1000, 2743200, 4114800, 2000050},
        {"character offset", 4, Float::OFFSET, 3, 0, 1000, 1000, 2743200, 4114900, 2000000},
        {"a centred free width of 3 gives 2", 2, 1, 3, 0, 2743200, 1000, 2743203, 4114802, 2000000},
        {"paragraph-relative centred 2 in sits 1 in above", 3, 0, 3, 1, 1000, 2 * INCH, 2743200, 4114800,
         2000000 - INCH},
        {"unknown alignment is the start", 2, 7, 3, 9, 1000, 1000, 2743200, 4114800, 2000000},
    };
    const tm::SectionProps props;
    for (const Case& c : cases) {
        const Float f = object(c.rel_x, c.align_x, c.rel_y, c.align_y, c.width, c.height);
        const Position at = float_position_in(props, column_x, L(c.column_width), f, L(2000000));
        EXPECT_EQ(at.x.emu, c.x) << c.what;
        EXPECT_EQ(at.y.emu, c.y) << c.what;
    }
}

TEST(FloatExclusion, WrapBesideOrBandBelow) {
    // A 6 in column.
    const Length column_x = L(914400), column_width = L(6 * INCH);
    using K = ObjectExclusion::Kind;
    // One inch of free column is the threshold, and exactly one inch is enough: 6 - 5 = 1 in
    // wraps, 6 - 5.1 = 0.9 in makes a band. The third row moves the object 1 in to the right, so
    // the whole free inch lies on its left.
    struct Case {
        const char* what;
        std::uint8_t wrap;
        bool behind;
        std::int64_t x, width;
        K kind;
    } cases[] = {
        {"square with 1 in free wraps", 2, false, 914400, 5 * INCH, K::Wrap},
        {"square with 0.9 in free is a band", 2, false, 914400, 5 * INCH + INCH / 10, K::Band},
        {"room on the left counts too", 2, false, 914400 + INCH, 5 * INCH, K::Wrap},
        {"tight as square", 3, false, 914400, 5 * INCH + INCH / 10, K::Band},
        {"tight with room wraps", 3, false, 914400, INCH, K::Wrap},
        {"top and bottom is always a band", 1, false, 914400, INCH, K::Band},
        {"none pushes nothing", 0, false, 914400, INCH, K::None},
        {"behind pushes nothing", 2, true, 914400, INCH, K::None},
    };
    for (const Case& c : cases) {
        Float f;
        f.wrap = c.wrap, f.behind = c.behind;
        f.width = L(c.width), f.height = L(1000);
        // The distances differ so that swapping them would show: the area runs from 5000 - 10 =
        // 4990 to 5000 + 1000 + 20 = 6020.
        f.dist_top = L(10), f.dist_bottom = L(20);
        const ObjectExclusion e = float_exclusion(f, {L(c.x), L(5000)}, column_x, column_width);
        EXPECT_EQ(e.kind, c.kind) << c.what;
        if (e.kind == K::None) continue;
        // Text beside the object keeps `WRAP_GAP` away on both sides. A band has no text beside
        // it, so its rectangle keeps the object's own left and right edges.
        const std::int64_t gap = e.kind == K::Wrap ? WRAP_GAP : 0;
        EXPECT_EQ(e.rect.left.emu, c.x - gap) << c.what;
        EXPECT_EQ(e.rect.right.emu, c.x + c.width + gap) << c.what;
        EXPECT_EQ(e.rect.top.emu, 5000 - 10) << c.what;
        EXPECT_EQ(e.rect.bottom.emu, 5000 + 1000 + 20) << c.what;
    }
}

TEST(EmitFloat, BehindGoesFirstAndRangesFollow) {
    // Two body rectangles of widths 1 and 2 belong to units 0 and 1, and one of width 3 is a
    // footnote. The widths serve as labels: after an insertion, a unit's index must still lead to
    // the rectangle emitted for it.
    Flow flow;
    flow.new_page();
    flow.emit_clipped({Rect{L(0), L(0), L(1), L(1), 0}, Rect{L(0), L(0), L(2), L(2), 0}}, L(0), L(0), false, L(0));
    flow.units.push_back({0, 1, L(0), L(1), 0, false});
    flow.units.push_back({1, 2, L(1), L(1), 0, false});
    flow.region = 2;
    flow.emit_clipped({Rect{L(0), L(0), L(3), L(3), 0}}, L(0), L(0), false, L(0));
    flow.region = BODY_REGION;

    Float behind;
    behind.behind = true, behind.wrap = 2;
    behind.items = {Ellipse{{}, 0xff0000u, L(0), L(0), L(10), L(10)}, Ellipse{{}, 0xffu, L(5), L(5), L(10), L(10)}};
    emit_float(flow, behind, {L(1000), L(2000)}, L(914400), L(5943600));
    // Two items went in at the front, so the rest moved up by two: the units from [0, 1) and [1,
    // 2) to [2, 3) and [3, 4), the footnote region from [2, 3) to [4, 5). An index left unshifted
    // would point at the wrong item.
    ASSERT_EQ(flow.page->items.size(), 5u);
    EXPECT_EQ(std::get<Ellipse>(flow.page->items[0]).x.emu, 1000);
    EXPECT_EQ(std::get<Ellipse>(flow.page->items[1]).y.emu, 2005);
    EXPECT_EQ(std::get<Rect>(flow.page->items[flow.units[0].first]).width.emu, 1);
    EXPECT_EQ(std::get<Rect>(flow.page->items[flow.units[1].first]).width.emu, 2);
    EXPECT_EQ(flow.units[1].end, 4u);
    EXPECT_EQ(flow.page->regions, (std::vector<Region>{{4, 5, RegionKind::Footnotes}}));
    EXPECT_TRUE(flow.wrap_exclusions.empty());
    EXPECT_TRUE(flow.band_exclusions.empty());

    // An object in front is appended instead, at index 5, so no unit index moves and unit 0 keeps
    // the 2 it got from the first insertion.
    Float front;
    front.wrap = 1;
    front.width = L(100), front.height = L(100);
    front.items = {Rect{L(0), L(0), L(4), L(4), 0}};
    emit_float(flow, front, {L(3000), L(4000)}, L(914400), L(5943600));
    ASSERT_EQ(flow.page->items.size(), 6u);
    EXPECT_EQ(std::get<Rect>(flow.page->items[5]).x.emu, 3000);
    EXPECT_EQ(flow.units[0].first, 2u);
    ASSERT_EQ(flow.band_exclusions.size(), 1u);
    EXPECT_EQ(flow.band_exclusions[0].top.emu, 4000);
}

TEST(EmitFloat, OpensAPageWhenNoneIsOpen) {
    // There is no page yet, so `emit_float` has to open one before it can place anything.
    Flow flow;
    Float f;
    f.items = {Rect{L(0), L(0), L(4), L(4), 0}};
    emit_float(flow, f, {L(10), L(20)}, L(914400), L(5943600));
    ASSERT_TRUE(flow.page);
    EXPECT_EQ(flow.page->items.size(), 1u);
}

// The horizontal space of 1000 and the vertical one of 2000 differ so that the tests can tell
// which ended up on which side. No alignment is set, so the position falls back to an offset.
tm::styles::Frame frame_of(std::optional<tm::styles::FrameHeight> height, tm::Wrap wrap) {
    tm::styles::Frame f;
    f.width = L(2 * INCH);
    f.height = height;
    f.rel_x = tm::styles::AnchorRel::Margin;
    f.rel_y = tm::styles::AnchorRel::Paragraph;
    f.wrap = wrap;
    f.h_space = L(1000);
    f.v_space = L(2000);
    return f;
}

TEST(FrameFloat, HeightRules) {
    using H = tm::styles::FrameHeight;
    // `AtLeast` takes the larger of rule and content, so half an inch of content still gives 1 in.
    // `Exact` keeps 1 in even for 2 in of content.
    struct Case {
        const char* what;
        std::optional<H> height;
        std::int64_t content, expected;
    } cases[] = {
        {"at least, taller content", H{H::Kind::AtLeast, L(INCH)}, 2 * INCH, 2 * INCH},
        {"at least, shorter content", H{H::Kind::AtLeast, L(INCH)}, INCH / 2, INCH},
        {"exact, whatever the content", H{H::Kind::Exact, L(INCH)}, 2 * INCH, INCH},
        {"no rule, the content", std::nullopt, 3 * INCH, 3 * INCH},
    };
    for (const Case& c : cases) {
        const Float f = frame_float(frame_of(c.height, tm::Wrap::Square), {}, L(c.content), L(5943600));
        EXPECT_EQ(f.height.emu, c.expected) << c.what;
        EXPECT_EQ(f.width.emu, 2 * INCH) << c.what;
        EXPECT_EQ(f.dist_top.emu, 2000) << c.what;
        EXPECT_EQ(f.dist_bottom.emu, 2000) << c.what;
        EXPECT_EQ(f.align_x, Float::OFFSET) << c.what;
        EXPECT_EQ(f.rel_x, 1) << c.what;
        EXPECT_EQ(f.rel_y, 3) << c.what;
        EXPECT_EQ(f.wrap, 2) << c.what;
        EXPECT_FALSE(f.behind) << c.what;
    }
    tm::styles::Frame no_width = frame_of(std::nullopt, tm::Wrap::None);
    no_width.width.reset();
    no_width.align_x = tm::styles::Alignment::Center;
    const Float f = frame_float(no_width, {}, L(0), L(5943600));
    EXPECT_EQ(f.width.emu, 5943600) << "the column width";
    EXPECT_EQ(f.align_x, 1);
}

TEST(FrameExclusion, UsesTheFrameDistances) {
    using K = ObjectExclusion::Kind;
    using W = tm::Wrap;
    // A float's rectangle is widened only when text wraps, but a frame's is widened by its own
    // horizontal space for a band too: the one 5.1 in wide also starts at 914400 - 1000 = 913400.
    struct Case {
        const char* what;
        W wrap;
        std::int64_t width;
        K kind;
    } cases[] = {
        {"around with room", W::Square, 2 * INCH, K::Wrap},
        {"around without room", W::Square, 5 * INCH + INCH / 10, K::Band},
        {"not beside", W::TopBottom, INCH, K::Band},
        {"none", W::None, INCH, K::None},
    };
    for (const Case& c : cases) {
        tm::styles::Frame frame = frame_of(std::nullopt, c.wrap);
        frame.width = L(c.width);
        const Float f = frame_float(frame, {}, L(INCH), L(6 * INCH));
        const ObjectExclusion e = frame_exclusion(frame, f, {L(914400), L(5000)}, L(914400), L(6 * INCH));
        EXPECT_EQ(e.kind, c.kind) << c.what;
        if (e.kind == K::None) continue;
        EXPECT_EQ(e.rect.left.emu, 914400 - 1000) << c.what;
        EXPECT_EQ(e.rect.right.emu, 914400 + c.width + 1000) << c.what;
        EXPECT_EQ(e.rect.top.emu, 5000 - 2000) << c.what;
        EXPECT_EQ(e.rect.bottom.emu, 5000 + INCH + 2000) << c.what;
    }
}

// The frame is a property of the paragraph, not a container, so paragraphs that share one have to
// be grouped by comparing their frames.
tm::Block framed(std::string words, const tm::styles::Frame& frame) {
    tm::ParaProps props;
    props.frame = frame;
    return layout_test::para({layout_test::text(std::move(words))}, props);
}

TEST(FrameGroup, EqualFramesFormOneFrameThatLeavesTheFlowAlone) {
    const tm::styles::Frame frame = frame_of(std::nullopt, tm::Wrap::TopBottom);
    tm::styles::Frame other = frame;
    other.v_space = L(2001);
    const std::vector<tm::Block> blocks = {framed("one", frame), framed("two", frame), framed("three", other),
                                           layout_test::para({layout_test::text("body")})};
    layout_test::Laid laid(layout_test::doc_with(blocks));
    Flow flow;
    flow.new_page();
    // The frame's top is the flow position plus the space still pending, 2000000 + 100000 =
    // 2100000. Both must stay as they are, since the body paragraph that follows has yet to use
    // them.
    flow.y = L(2000000);
    flow.pending_space = L(100000);

    // The return value is the index of the first block after the group, not a count: from 0 the
    // group ends before 2, and from 2 it ends before 3, where an unframed paragraph stands.
    EXPECT_EQ(place_frame_group(laid.ctx, flow, blocks, 0, frame), 2u);
    const FlatBlocks alone = flat_blocks(laid.ctx, {blocks[0]}, L(2 * INCH));
    const FlatBlocks both = flat_blocks(laid.ctx, {blocks[0], blocks[1]}, L(2 * INCH));
    ASSERT_GT(both.height.emu, alone.height.emu);
    ASSERT_EQ(flow.page->items.size(), both.items.size());
    ASSERT_EQ(flow.band_exclusions.size(), 1u);
    EXPECT_EQ(flow.band_exclusions[0].top.emu, 2100000 - 2000);
    EXPECT_EQ(flow.band_exclusions[0].bottom.emu, 2100000 + both.height.emu + 2000);
    EXPECT_EQ(flow.band_exclusions[0].left.emu, 914400 - 1000);
    EXPECT_EQ(flow.y.emu, 2000000);
    EXPECT_EQ(flow.pending_space.emu, 100000);
    EXPECT_TRUE(flow.units.empty());

    EXPECT_EQ(place_frame_group(laid.ctx, flow, blocks, 2, other), 3u) << "a different frame starts anew";
}

// The lines of a frame name the paragraphs they come from, as body lines do,
// not copies gone once the frame is placed.
TEST(FrameGroup, LinesNameTheirOwnParagraphs) {
    const tm::styles::Frame frame = frame_of(std::nullopt, tm::Wrap::TopBottom);
    const std::vector<tm::Block> blocks = {framed("one", frame), framed("two", frame)};
    layout_test::Laid laid(layout_test::doc_with(blocks));
    Flow flow;
    flow.new_page();
    ASSERT_EQ(place_frame_group(laid.ctx, flow, blocks, 0, frame), 2u);
    std::vector<std::uintptr_t> sources;
    for (const PageItem& item : flow.page->items)
        if (const auto* map = std::get_if<TextMap>(&item)) sources.push_back(map->source->paragraph);
    // Addresses are compared, so `blocks` must be the very vector passed to `place_frame_group`
    // and still be alive here.
    const std::vector<std::uintptr_t> want = {reinterpret_cast<std::uintptr_t>(blocks[0].paragraph()),
                                              reinterpret_cast<std::uintptr_t>(blocks[1].paragraph())};
    EXPECT_EQ(sources, want);
}

}  // namespace TAVRINEL_FILE_LOCAL

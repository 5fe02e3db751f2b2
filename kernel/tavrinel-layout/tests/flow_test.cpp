/*
 * Checks the flow that carries a page while text is laid out: where the columns and the body area
 * lie, what opening a page resets, and how items, notes and column separators get onto it. Items
 * are appended to the page, units remember which range of items a placed line owns, and regions
 * mark ranges outside the body. These ranges are indices, so column balancing, which moves and
 * drops items already placed, has to keep items, units and regions in step. The balancing tests
 * place their lines first and then look at where the units ended up.
 */
#include "tavrinel-layout/pages/flow.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_layout::document;

Length L(std::int64_t v) {
    return Length{v};
}

Flow two_columns(bool separator = false) {
    Flow flow;
    flow.props.columns = 2;
    flow.props.column_separator = separator;
    flow.new_page();
    return flow;
}

// Places one line-high rectangle at the flow's position as a unit of its own.
void place_line(Flow& flow, std::int64_t height, bool column_break = false, std::int64_t space_before = 0) {
    // A break sends the line to the top of the next column and ignores `space_before`. Without one
    // the column never changes here, however full it gets; spreading the lines is left to
    // `balance_columns`.
    if (column_break) {
        ++flow.column;
        flow.y = flow.column_top;
    } else {
        flow.y = L(flow.y.emu + space_before);
    }
    const std::size_t first = flow.page->items.size();
    flow.emit_clipped({Rect{L(0), L(0), L(100), L(height), 0}}, flow.column_x(flow.column), flow.y, false, L(0));
    // The unit's y is taken after the space before, so that space shows only as a gap between one
    // unit's bottom and the next one's top.
    flow.units.push_back({first, flow.page->items.size(), flow.y, L(height), flow.column, column_break});
    flow.y = L(flow.y.emu + height);
}

std::vector<int> lines_per_column(const Flow& flow) {
    std::vector<int> out;
    for (const Unit& u : flow.units) {
        if (u.column >= out.size()) out.resize(u.column + 1, 0);
        ++out[u.column];
    }
    return out;
}

TEST(FlowGeometry, ColumnWidthAndX) {
    // The width is what margins of 914400, the gutter and the gaps leave, divided by the columns:
    // (7772400 - 2 * 914400 - 457200) / 2 = 2743200, and the second column starts at 914400 +
    // 2743200 + 457200 = 4114800. One EMU more leaves 5486401, whose half 2743200.5 becomes
    // 2743201. On the narrow page nothing is left, so the columns get the minimum of 91440.
    struct Case {
        const char* what;
        std::int64_t page_width, gutter, gap;
        std::uint16_t columns;
        std::int64_t width, x1;
    } cases[] = {
        {"one column", 7772400, 0, 457200, 1, 5943600, 914400},
        {"zero counts as one", 7772400, 0, 457200, 0, 5943600, 914400},
        {"two columns", 7772400, 0, 457200, 2, 2743200, 4114800},
        {"half rounds away from zero", 7772401, 0, 457200, 2, 2743201, 4114801},
        {"gutter shifts every column", 7772400, 100000, 457200, 2, 2693200, 4164800},
        {"narrow page keeps the minimum", 1828800, 0, 0, 3, 91440, 1005840},
        {"column beyond the last sits on the last", 7772400, 0, 457200, 2, 2743200, 4114800},
    };
    for (const Case& c : cases) {
        Flow flow;
        flow.props.page_width = L(c.page_width);
        flow.props.gutter = L(c.gutter);
        flow.props.column_spacing = L(c.gap);
        flow.props.columns = c.columns;
        EXPECT_EQ(flow.column_width().emu, c.width) << c.what;
        // Column 7 of 2 is clamped to the last column. The single-column rows ask for column 1 and
        // are clamped the same way, to column 0.
        const std::uint16_t second = std::string(c.what).starts_with("column beyond") ? 7 : 1;
        EXPECT_EQ(flow.column_x(second).emu, c.x1) << c.what;
        EXPECT_EQ(flow.column_x(0).emu, 914400 + c.gutter) << c.what;
    }
}

TEST(FlowNewPage, BodyAreaFromTheBands) {
    // A header can only push the body's top down and a footer only push its bottom up; otherwise
    // the margins hold. The footer stands 457200 above the page's edge, so one 800000 high ends
    // the body at 10058400 - 457200 - 800000 = 8801200. One of 200000 would allow 9401200, and the
    // margin's 9144000 wins.
    struct Case {
        const char* what;
        std::int64_t header_bottom, footer_height;
        std::int64_t top, bottom;
    } cases[] = {
        {"no header or footer", 0, 0, 914400, 9144000},
        {"header below the margin pushes the body down", 1200000, 0, 1200000, 9144000},
        {"header above the margin leaves it", 800000, 0, 914400, 9144000},
        {"tall footer lifts the bottom", 0, 800000, 914400, 8801200},
        {"short footer leaves the margin", 0, 200000, 914400, 9144000},
    };
    for (const Case& c : cases) {
        Flow flow;
        flow.bands[0] = {L(c.header_bottom), L(c.footer_height)};
        flow.new_page();
        EXPECT_EQ(flow.body_top.emu, c.top) << c.what;
        EXPECT_EQ(flow.body_bottom.emu, c.bottom) << c.what;
        EXPECT_EQ(flow.y, flow.body_top) << c.what;
        EXPECT_EQ(flow.column_top, flow.body_top) << c.what;
        EXPECT_EQ(flow.max_bottom, flow.body_top) << c.what;
    }
}

TEST(FlowNewPage, FirstAndLaterPagesOfASection) {
    Flow flow;
    // The first page of a section takes band 0 and later ones take band 1, so the body's top goes
    // back from 2000000 to the margin on the second page.
    flow.bands[0] = {L(2000000), L(0)};
    flow.bands[1] = {L(0), L(0)};
    flow.section = 3;
    flow.new_page();
    EXPECT_EQ(flow.body_top.emu, 2000000);
    EXPECT_FALSE(flow.moved);
    ASSERT_TRUE(flow.page);
    EXPECT_EQ(flow.page->width.emu, 7772400);
    EXPECT_EQ(flow.page->height.emu, 10058400);

    // Each field is set to something other than its fresh value, so the checks after the second
    // `new_page` can show it being reset. A leftover would act on the wrong page: an old unit, for
    // one, would name items of the closed page.
    flow.column = 1;
    flow.pending_space = L(5);
    flow.at_column_top = false;
    flow.prev_style = {PrevStyle::Kind::Named, "Heading1"};
    flow.prev_contextual = true;
    flow.units.push_back({});
    flow.wrap_exclusions.push_back({});
    flow.band_exclusions.push_back({});
    flow.new_page();
    EXPECT_EQ(flow.body_top.emu, 914400);
    EXPECT_EQ(flow.pages.size(), 1u);
    EXPECT_TRUE(flow.moved);
    EXPECT_EQ(flow.column, 0);
    EXPECT_EQ(flow.pending_space.emu, 0);
    EXPECT_TRUE(flow.at_column_top);
    EXPECT_EQ(flow.prev_style, PrevStyle{});
    EXPECT_FALSE(flow.prev_contextual);
    EXPECT_TRUE(flow.units.empty());
    EXPECT_TRUE(flow.wrap_exclusions.empty());
    EXPECT_TRUE(flow.band_exclusions.empty());
    ASSERT_EQ(flow.page_starts.size(), 2u);
    EXPECT_EQ(flow.page_starts[0].section, 3u);
    EXPECT_TRUE(flow.page_starts[0].first);
    EXPECT_FALSE(flow.page_starts[1].first);
}

TEST(FlowCloseRegion, SeparatorLines) {
    // A line stands at the middle of each gap up to the column reached: 914400 + 2743200 + 457200
    // / 2 = 3886200. Three columns are 1676400 wide, which gives 2819400 and 4953000.
    struct Case {
        const char* what;
        std::uint16_t columns;
        bool separator;
        std::uint16_t column;
        std::vector<std::int64_t> xs;
    } cases[] = {
        {"one line per boundary reached", 2, true, 1, {3886200}},
        {"three columns, all reached", 3, true, 2, {2819400, 4953000}},
        {"nothing beyond the first column", 2, true, 0, {}},
        {"switched off", 2, false, 1, {}},
        {"single column", 1, true, 0, {}},
    };
    for (const Case& c : cases) {
        Flow flow;
        flow.props.columns = c.columns;
        flow.props.column_separator = c.separator;
        flow.new_page();
        flow.max_bottom = L(3000000);  // a deeper earlier column
        flow.column = c.column;
        flow.y = L(2000000);
        flow.close_region();
        flow.close_region();  // a closed region draws nothing more
        std::vector<std::int64_t> xs;
        for (const PageItem& item : flow.page->items) {
            const Rect& r = std::get<Rect>(item);
            xs.push_back(r.x.emu);
            EXPECT_EQ(r.y.emu, 914400) << c.what;
            EXPECT_EQ(r.height.emu, 3000000 - 914400) << c.what;
            EXPECT_EQ(r.width.emu, 6350) << c.what;
        }
        EXPECT_EQ(xs, c.xs) << c.what;
        EXPECT_TRUE(flow.page->regions.empty()) << c.what;
    }
}

TEST(FlowCloseRegion, LineReachesTheLowestColumn) {
    Flow flow = two_columns(true);
    // Here the current column is the deepest, so closing the region must raise `max_bottom` to the
    // current y before it draws the line.
    flow.y = L(5000000);
    flow.column = 1;
    flow.close_region();
    ASSERT_EQ(flow.page->items.size(), 1u);
    EXPECT_EQ(std::get<Rect>(flow.page->items[0]).height.emu, 5000000 - 914400);
    EXPECT_EQ(flow.max_bottom.emu, 5000000);
}

TEST(FlowEmit, TranslatesClipsAndRecordsRegions) {
    Flow flow;
    flow.emit_clipped({Rect{L(1), L(2), L(3), L(4), 0}}, L(10), L(20), false, L(0));
    ASSERT_TRUE(flow.page) << "emitting opens a page";
    const Rect& r = std::get<Rect>(flow.page->items[0]);
    EXPECT_EQ(r.x.emu, 11);
    EXPECT_EQ(r.y.emu, 22);
    EXPECT_TRUE(flow.page->regions.empty()) << "body items are in no region";

    // The clip top is in the items' frame: the first picture ends on it and goes.
    flow.region = 2;
    flow.emit_clipped({Image{"a.png", L(0), L(0), L(100), L(500)}, Image{"b.png", L(0), L(500), L(100), L(500)},
                       Rect{L(0), L(0), L(5), L(5), 0}},
                      L(0), L(1000), true, L(500));
    // Only pictures are dropped for the clip: the rectangle, from 0 to 5 and so above 500 as well,
    // stays and lands at 1000.
    ASSERT_EQ(flow.page->items.size(), 3u);
    EXPECT_EQ(std::get<Image>(flow.page->items[1]).media, "b.png");
    EXPECT_EQ(std::get<Image>(flow.page->items[1]).y.emu, 1500);
    EXPECT_EQ(std::get<Rect>(flow.page->items[2]).y.emu, 1000);
    // This picture runs from 0 to 1000 and crosses the clip at 500. It becomes a drawing whose
    // image keeps its full place from 1000 on, while the clip shows only the lower half, from 1500
    // for 500.
    flow.emit_clipped({Image{"c.png", L(0), L(0), L(100), L(1000)}}, L(0), L(1000), true, L(500));
    const Drawing& cut = std::get<Drawing>(flow.page->items[3]);
    EXPECT_EQ(cut.clip.y.emu, 1500);
    EXPECT_EQ(cut.clip.height.emu, 500);
    EXPECT_EQ(cut.transform.f.emu, 1000);
    EXPECT_EQ(flow.page->regions, (std::vector<Region>{{1, 4, RegionKind::Footnotes}}));
}

TEST(FlowNotes, PlacedAtTheFootUnderTheSeparator) {
    Flow flow = two_columns();
    flow.note_separator = L(152400);
    flow.separator_items = {Rect{L(0), L(73025), L(1828800), L(6350), 0}};
    flow.notes.push_back({{Rect{L(0), L(0), L(10), L(10), 0}}, L(200000)});
    flow.notes.push_back({{Rect{L(0), L(0), L(10), L(10), 0}}, L(300000)});
    flow.notes_height = L(500000);
    flow.column = 1;
    flow.emit_clipped({Rect{L(0), L(0), L(1), L(1), 0}}, L(0), L(0), false, L(0));
    flow.flush_notes();
    // The notes are measured up from the body's bottom: the separator's area starts at 9144000 -
    // 152400 - 500000 = 8491600, and the notes follow under it in order. They start at the left
    // margin although the current column is 1.
    const std::int64_t top = 9144000 - 152400 - 500000;
    ASSERT_EQ(flow.page->items.size(), 4u);
    std::vector<std::pair<std::int64_t, std::int64_t>> at;
    for (std::size_t i = 1; i < 4; ++i) {
        const Rect& r = std::get<Rect>(flow.page->items[i]);
        at.push_back({r.x.emu, r.y.emu});
    }
    EXPECT_EQ(at, (std::vector<std::pair<std::int64_t, std::int64_t>>{
                      {914400, top + 73025}, {914400, top + 152400}, {914400, top + 152400 + 200000}}));
    EXPECT_EQ(flow.page->regions, (std::vector<Region>{{1, 4, RegionKind::Footnotes}}));
    EXPECT_TRUE(flow.notes.empty());
    EXPECT_EQ(flow.notes_height.emu, 0);
}

TEST(FlowNotes, FlushedIntoTheirOwnPageWhenItCloses) {
    Flow flow;
    flow.new_page();
    flow.notes.push_back({{Rect{L(0), L(0), L(10), L(10), 0}}, L(100)});
    flow.notes_height = L(100);
    // Closing a page flushes its notes first; flushed afterwards, they would land on the new page.
    flow.new_page();
    ASSERT_EQ(flow.pages.size(), 1u);
    EXPECT_EQ(flow.pages[0].items.size(), 1u);
    EXPECT_TRUE(flow.page->items.empty());
}

TEST(FlowBalance, EvensOutColumns) {
    struct Case {
        const char* what;
        int lines;
        int break_before;  // -1: none
        std::vector<int> per_column;
    } cases[] = {
        {"ten equal lines", 10, -1, {5, 5}},      {"nine lines, the first column longer", 9, -1, {5, 4}},
        {"one line stays", 1, -1, {1}},           {"a column break starts the second column", 10, 8, {8, 2}},
        {"an early column break", 10, 2, {2, 8}},
    };
    for (const Case& c : cases) {
        Flow flow = two_columns();
        for (int k = 0; k < c.lines; ++k) place_line(flow, 1000, k == c.break_before);
        flow.balance_columns();
        EXPECT_EQ(lines_per_column(flow), c.per_column) << c.what;
        // Each column starts at the region's top and its lines touch.
        for (std::size_t k = 0; k < flow.units.size(); ++k) {
            const Unit& u = flow.units[k];
            const bool starts = k == 0 || flow.units[k - 1].column != u.column;
            const std::int64_t want = starts ? 914400 : flow.units[k - 1].y.emu + 1000;
            EXPECT_EQ(u.y.emu, want) << c.what << " unit " << k;
            const Rect& r = std::get<Rect>(flow.page->items[u.first]);
            EXPECT_EQ(r.y, u.y) << c.what << " unit " << k;
            EXPECT_EQ(r.x, flow.column_x(u.column)) << c.what << " unit " << k;
        }
        EXPECT_EQ(flow.column, flow.units.back().column) << c.what;
        // The flow goes on below the longest column, not the last one: with 8 and 2 lines that is
        // 914400 + 8000.
        EXPECT_EQ(flow.y.emu, 914400 + 1000 * *std::max_element(c.per_column.begin(), c.per_column.end())) << c.what;
        EXPECT_EQ(flow.max_bottom, flow.y) << c.what;
    }
}

TEST(FlowBalance, GlyphRunsKeepTheirGlyphs) {
    // Items that stay where they are must come through the compaction whole,
    // moved or not.
    for (const int lines : {1, 4}) {
        Flow flow = two_columns();
        for (int k = 0; k < lines; ++k) {
            Glyphs g;
            g.size = L(1000);
            g.glyphs = {{{0, 1}, L(0), L(0), 1}, {{1, 2}, L(500), L(0), 2}};
            const std::size_t first = flow.page->items.size();
            flow.emit_clipped({g}, flow.column_x(flow.column), flow.y, false, L(0));
            flow.units.push_back({first, flow.page->items.size(), flow.y, L(1000), flow.column, false});
            flow.y = L(flow.y.emu + 1000);
        }
        flow.balance_columns();
        ASSERT_EQ(flow.page->items.size(), std::size_t(lines)) << lines;
        for (const PageItem& item : flow.page->items) EXPECT_EQ(std::get<Glyphs>(item).glyphs.size(), 2u) << lines;
    }
}

TEST(FlowBalance, SpacingIsKeptInsideAColumnAndDroppedAtItsTop) {
    Flow flow = two_columns();
    for (int k = 0; k < 4; ++k) place_line(flow, 1000, false, 500);
    flow.balance_columns();
    ASSERT_EQ(lines_per_column(flow), (std::vector<int>{2, 2}));
    // The third line, 3500 below the top before balancing, becomes the first of column 1 and loses
    // its 500; the fourth keeps its distance of 1500 to it. The first line was placed with 500
    // above it at the region's top and keeps them.
    std::vector<std::int64_t> ys;
    for (const Unit& u : flow.units) ys.push_back(u.y.emu - 914400);
    EXPECT_EQ(ys, (std::vector<std::int64_t>{500, 2000, 0, 1500}));
}

TEST(FlowBalance, LeftAloneBesideAWrappingFloatOrWhenItCannotFit) {
    for (int variant = 0; variant < 3; ++variant) {
        Flow flow = two_columns();
        for (int k = 0; k < 6; ++k) place_line(flow, 1000, variant == 2 && k > 0 && k % 2 == 0);
        if (variant == 0) flow.wrap_exclusions.push_back({L(0), L(100), L(0), L(100)});
        if (variant == 1) flow.band_exclusions.push_back({L(0), L(100), L(0), L(100)});
        const std::vector<Unit> before = flow.units;
        const Length y = flow.y;
        flow.balance_columns();
        ASSERT_EQ(flow.units.size(), before.size());
        for (std::size_t k = 0; k < before.size(); ++k) {
            EXPECT_EQ(flow.units[k].y, before[k].y) << variant;
            EXPECT_EQ(flow.units[k].column, before[k].column) << variant;
        }
        EXPECT_EQ(flow.y, y) << variant;
    }
}

TEST(FlowBalance, PicturesCutAboveTheTopGoAndRegionsFollow) {
    Flow flow = two_columns();
    // A unit carried from above the region's top: its picture is wholly above.
    const std::size_t first = flow.page->items.size();
    // Emitted 2000 above the body's top, the picture 100 high lies wholly outside the body and
    // goes. The rectangle also ends above it, at 913400, but is no picture and stays.
    flow.emit_clipped({Drawing{Picture{"p.png", {}, false}, Affine{L(100), L(0), L(0), L(100), L(0), L(0)},
                               Clip{L(0), L(0), L(100), L(100)}},
                       Rect{L(0), L(0), L(100), L(1000), 0}},
                      flow.column_x(0), L(914400 - 2000), false, L(0));
    flow.units.push_back({first, flow.page->items.size(), L(914400), L(1000), 0, false});
    flow.y = L(914400 + 1000);
    place_line(flow, 1000);
    flow.region = 2;
    flow.emit_clipped({Rect{L(0), L(0), L(1), L(1), 0}}, L(0), L(9000000), false, L(0));
    flow.region = BODY_REGION;
    flow.balance_columns();
    // One of four items is gone, so unit 0 shrinks from [0, 2) to [0, 1), unit 1 moves from [2, 3)
    // to [1, 2), and the footnote region from [3, 4) to [2, 3).
    ASSERT_EQ(flow.page->items.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<Rect>(flow.page->items[0]));
    EXPECT_EQ(flow.units[0].first, 0u);
    EXPECT_EQ(flow.units[0].end, 1u);
    EXPECT_EQ(flow.units[1].first, 1u);
    EXPECT_EQ(flow.units[1].end, 2u);
    EXPECT_EQ(flow.page->regions, (std::vector<Region>{{2, 3, RegionKind::Footnotes}}));
}

}  // namespace TAVRINEL_FILE_LOCAL

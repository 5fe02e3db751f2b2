// Printed pages: the canvas's lines and dashes, fills, data bars and table
// styles, gridlines, borders, headings, merged ranges across runs, drawings
// and placeholders, page choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include "print_paint_support.h"
#include "tavrinel-calc-xlsx/package/passthrough.h"
#include "tavrinel-calc-xlsx/package/table_styles.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
using namespace paint_test;
namespace sd = tavrinel_ffi::sheet_drawing;
using tavrinel_calc_xlsx::style::LineStyle;

// In points. One EMU is about 0.00008 points, so positions rounded to whole EMU stay within the
// tolerance.
constexpr double EPS = 1e-4;

struct Seg {
    double start, end;
};

// Along-edge extents of a horizontal line's rectangles, and their common height.
std::vector<Seg> along(const std::vector<ld::PageItem>& items, bool horizontal) {
    std::vector<Seg> out;
    for (const auto& item : items) {
        // std::get throws for another kind of item, so the canvas must have drawn nothing but
        // rectangles.
        const auto& r = std::get<ld::Rect>(item);
        out.push_back(horizontal ? Seg{pt(r.x), pt(r.x) + pt(r.width)} : Seg{pt(r.y), pt(r.y) + pt(r.height)});
    }
    return out;
}

TEST(Canvas, BorderSidesByStyleCode) {
    // Dashes and gaps are multiples of the line width. Code 4 is 0.75 wide with dashes of three
    // widths and gaps of one, so 10 points hold 0-2.25, 3-5.25, 6-8.25 and a last dash cut at 10.
    // Widths shrink with the scale but not below 0.25: code 1 at 0.2 would be 0.15. The two lines
    // of code 6 stand two line widths either side of the edge, 1 point at full scale and 0.5 at
    // 0.4. Codes 0 and 14 draw nothing.
    const struct {
        std::uint8_t code;
        double scale, length;
        std::vector<Seg> dashes;
        std::vector<double> centres;  // across the edge, at y = 100
        double width;
    } cases[] = {
        {0, 1, 10, {}, {}, 0},
        {1, 1, 10, {{0, 10}}, {100}, 0.75},
        {1, 0.2, 10, {{0, 10}}, {100}, 0.25},
        {2, 1, 10, {{0, 10}}, {100}, 1.5},
        {3, 1, 10, {{0, 10}}, {100}, 2.25},
        {4, 1, 10, {{0, 2.25}, {3, 5.25}, {6, 8.25}, {9, 10}}, {100, 100, 100, 100}, 0.75},
        {5, 1, 3, {{0, 0.75}, {1.5, 2.25}}, {100, 100}, 0.75},
        {6, 1, 10, {{0, 10}, {0, 10}}, {99, 101}, 0.5},
        {6, 0.4, 10, {{0, 10}, {0, 10}}, {99.5, 100.5}, 0.25},
        {7, 1, 10, {{0, 10}}, {100}, 0.25},
        {9, 1, 10, {{0, 3}, {4.5, 7.5}, {9, 10}}, {100, 100, 100}, 0.75},
        {11, 1, 5, {{0, 3}, {4.5, 5}}, {100, 100}, 0.75},
        {8, 1, 10, {{0, 4.5}, {6, 10}}, {100, 100}, 1.5},
        {13, 1, 7, {{0, 4.5}, {6, 7}}, {100, 100}, 1.5},
        {14, 1, 10, {}, {}, 0},
    };
    for (const auto& c : cases) {
        // Converted to int because a uint8_t would be printed as a character.
        SCOPED_TRACE(int(c.code));
        sp::Canvas canvas;
        sp::border_side(canvas, true, 0, 100, c.length, c.code, 0x123456, c.scale);
        const auto segs = along(canvas.items, true);
        // Has to be an ASSERT, since the loop uses the same index for the expected dashes and
        // centres.
        ASSERT_EQ(segs.size(), c.dashes.size());
        for (std::size_t i = 0; i < segs.size(); ++i) {
            EXPECT_NEAR(segs[i].start, c.dashes[i].start, EPS);
            EXPECT_NEAR(segs[i].end, c.dashes[i].end, EPS);
            const auto& r = std::get<ld::Rect>(canvas.items[i]);
            EXPECT_NEAR(pt(r.height), c.width, EPS);
            // Only the middle of the line is fixed to the edge, so a thicker line grows to both
            // sides.
            EXPECT_NEAR(pt(r.y) + pt(r.height) / 2, c.centres[i], EPS);
            EXPECT_EQ(r.color, 0x123456u);
        }
    }
}

TEST(Canvas, VerticalLinesAreCentredAcrossXAndEmptyOnesDrawNothing) {
    sp::Canvas canvas;
    canvas.line(false, 20, 30, 2, 1).solid(5);
    // The zero length, the zero width and the segment that ends before it starts must add no item,
    // which leaves the single rectangle from above.
    canvas.line(false, 20, 30, 2, 1).solid(0);
    canvas.line(true, 20, 30, 0, 1).solid(5);
    canvas.line(true, 20, 30, 1, 1).segment(4, 3);
    ASSERT_EQ(canvas.items.size(), 1u);
    const auto& r = std::get<ld::Rect>(canvas.items[0]);
    EXPECT_NEAR(pt(r.x), 19, EPS);
    EXPECT_NEAR(pt(r.y), 30, EPS);
    EXPECT_NEAR(pt(r.width), 2, EPS);
    EXPECT_NEAR(pt(r.height), 5, EPS);
}

// This and style() return references into the book itself, so a test can set what it needs without
// going through the C interface.
tavrinel_ffi::sheet::SheetLayout& layout(const Book& b) {
    return *b.b->layout_of(0);
}

tavrinel_ffi::sheet::CellStyle& style(const Book& b, std::uint32_t row, std::uint32_t col) {
    return b.b->cell_styles[{0, row, col}];
}

TEST_F(Painted, GridlinesKeepAQuarterPointAtSmallScales) {
    // The line is half a point times the scale, at least 0.25: 40 % would give 0.2 and is raised,
    // while 200 % gives 1.
    for (auto [scale, width] : {std::pair{40u, 0.25}, {100u, 0.5}, {200u, 1.0}}) {
        Book b;
        put(b, 0, 0, "a");
        put(b, 2, 2, "x");
        layout(b).page_setup.grid_lines = true;
        layout(b).page_setup.scale = scale;
        const auto pages = render(b);
        ASSERT_EQ(pages.size(), 1u);
        const auto grid = boxes(pages[0], 0x808080);
        ASSERT_FALSE(grid.empty());
        // Two outer edges, then a right and a bottom edge for each of the 3 × 3 cells.
        EXPECT_EQ(grid.size(), 2u + 18u) << scale;
        // The smaller side is the thickness, whichever way the line runs.
        for (const auto& g : grid) EXPECT_NEAR(std::min(g.w, g.h), width, EPS) << scale;
    }
}

TEST_F(Painted, AConditionalFillHidesTheStyleFill) {
    Book b;
    put(b, 0, 0, "1");
    put(b, 0, 1, "2");
    style(b, 0, 0).fill = 0xFF0000;
    style(b, 0, 1).fill = 0x0000FF;
    tavrinel_calc_xlsx::cond::CondFormat rule;
    // Covers A1 only; B1 is the control that keeps its own fill.
    rule.areas = {{0, 0, 0, 0}};
    rule.kind.v = tavrinel_calc_xlsx::cond::CondKind::Expression{"TRUE"};
    rule.style.fill_color = 0x00FF00;
    layout(b).cond_formats.push_back(rule);
    b.b->changed();
    const auto pages = render(b);
    ASSERT_EQ(pages.size(), 1u);
    // The cell's own red must not be painted at all, not merely be covered by the green.
    EXPECT_TRUE(boxes(pages[0], 0xFF0000).empty());
    ASSERT_EQ(boxes(pages[0], 0x00FF00).size(), 1u);
    ASSERT_EQ(boxes(pages[0], 0x0000FF).size(), 1u);
    const auto p = prepared(b);
    const Box fill = boxes(pages[0], 0x00FF00)[0];
    EXPECT_NEAR(fill.x, p.pages[0].origin_x, EPS);
    EXPECT_NEAR(fill.y, p.pages[0].origin_y, EPS);
    // A1 starts at the page origin and has the default size of 48 × 15 points.
    EXPECT_NEAR(fill.w, 48, EPS);
    EXPECT_NEAR(fill.h, 15, EPS);
}

TEST_F(Painted, ADataBarStandsOnePointInAndTakesItsShareOfTheInnerWidth) {
    Book b;
    namespace cond = tavrinel_calc_xlsx::cond;
    put(b, 0, 0, "0");
    put(b, 1, 0, "5");
    put(b, 2, 0, "10");
    // A column of w characters is 7w + 5 pixels wide. Solved for 60 points, which are 80 pixels,
    // that is 75 / 7, about 10.71 characters.
    ASSERT_EQ(tavrinel_book_set_col_width(b, 0, 0, 0, 60.0 / 0.75 / 7 - 5.0 / 7), 0) << last();
    cond::CondFormat rule;
    rule.areas = {{0, 0, 2, 0}};
    rule.kind.v =
        cond::CondKind::DataBar{cond::Point{cond::Point::Min{}}, cond::Point{cond::Point::Max{}}, 0x638EC6, {}};
    layout(b).cond_formats.push_back(rule);
    b.b->changed();
    const auto pages = render(b);
    ASSERT_EQ(pages.size(), 1u);
    const auto p = prepared(b);
    // Three quarters of 0x638EC6 over the paper; the lowest value, 0, has no bar.
    const auto bars = boxes(pages[0], 0x8AAAD4);
    ASSERT_EQ(bars.size(), 2u);
    // bars[0] belongs to the second row, since the first has none. One point is left free on each
    // side, so 58 of 60 points are usable and 5 out of 10 takes 29 of them; the height is 15 - 2 =
    // 13.
    EXPECT_NEAR(bars[0].x, p.pages[0].origin_x + 1, EPS);
    EXPECT_NEAR(bars[0].y, p.pages[0].origin_y + 15 + 1, EPS);
    EXPECT_NEAR(bars[0].w, 58 * 0.5, EPS);
    EXPECT_NEAR(bars[0].h, 13, EPS);
}

TEST_F(Painted, DataBarsPrintAsTheGridDrawsThem) {
    namespace cond = tavrinel_calc_xlsx::cond;
    using cond::BarAxis;
    // Bar colours three quarters over the paper: 0x638EC6 and the negative 0xFF0000.
    constexpr std::uint32_t BLUE = 0x8AAAD4, RED = 0xFF4040, AXIS = 0x102030;
    // from and to are shares of the 58 usable points, counted from the left edge whichever way the
    // bar runs.
    struct Bar {
        double from, to;
        std::uint32_t color;
    };
    struct Case {
        const char* name;
        std::optional<cond::BarLook> look;
        std::vector<const char*> values;
        std::vector<std::optional<Bar>> bars;
        std::optional<double> axis;
    };
    auto look = [](BarAxis axis, bool right_to_left) { return cond::BarLook{0xFF0000, AXIS, right_to_left, axis}; };
    // With -5 to 10 the span is 15, so the axis stands at 5 / 15 = 1/3 and the value 5 reaches
    // from there to 2/3. Right to left mirrors this, with the axis at 2/3. A middle axis gives
    // both signs half the cell: 5 against a largest size of 10 covers half of its half, 0.5 to
    // 0.75. With the axis off, lengths go by size alone and -10 fills the width. Without negatives
    // bars start at zero, so 5 beside 10 is half and not empty.
    const Case cases[] = {
        {"plain: from zero to the highest",
         std::nullopt,
         {"0", "5", "10"},
         {std::nullopt, Bar{0, 0.5, BLUE}, Bar{0, 1, BLUE}},
         std::nullopt},
        {"negative beside the axis",
         look(BarAxis::Automatic, false),
         {"-5", "5", "10"},
         {Bar{0, 1.0 / 3, RED}, Bar{1.0 / 3, 2.0 / 3, BLUE}, Bar{1.0 / 3, 1, BLUE}},
         1.0 / 3},
        {"no negative, no axis",
         look(BarAxis::Automatic, false),
         {"5", "10"},
         {Bar{0, 0.5, BLUE}, Bar{0, 1, BLUE}},
         std::nullopt},
        {"mid-cell axis", look(BarAxis::Middle, false), {"-10", "5"}, {Bar{0, 0.5, RED}, Bar{0.5, 0.75, BLUE}}, 0.5},
        {"right to left",
         look(BarAxis::Automatic, true),
         {"-5", "10"},
         {Bar{2.0 / 3, 1, RED}, Bar{0, 2.0 / 3, BLUE}},
         2.0 / 3},
        {"axis off: negatives from the left",
         look(BarAxis::None, false),
         {"-10", "5"},
         {Bar{0, 1, RED}, Bar{0, 0.5, BLUE}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book b;
        for (std::uint32_t r = 0; r < c.values.size(); ++r) put(b, r, 0, c.values[r]);
        ASSERT_EQ(tavrinel_book_set_col_width(b, 0, 0, 0, 60.0 / 0.75 / 7 - 5.0 / 7), 0) << last();
        cond::CondFormat rule;
        rule.areas = {{0, 0, static_cast<std::uint32_t>(c.values.size() - 1), 0}};
        rule.kind.v =
            cond::CondKind::DataBar{cond::Point{cond::Point::Min{}}, cond::Point{cond::Point::Max{}}, 0x638EC6, c.look};
        layout(b).cond_formats.push_back(rule);
        b.b->changed();
        const auto pages = render(b);
        ASSERT_EQ(pages.size(), 1u);
        const auto p = prepared(b);
        const double x0 = p.pages[0].origin_x + 1, y0 = p.pages[0].origin_y;
        for (std::size_t r = 0; r < c.values.size(); ++r) {
            SCOPED_TRACE(c.values[r]);
            const double top = y0 + 15.0 * static_cast<double>(r);
            // The page's rectangles are sorted back to their rows by their top edge. The lower
            // bound is included and the upper is not, so a box on the boundary counts for one row
            // only.
            std::vector<Box> bars, axis;
            for (const Box& box : boxes(pages[0])) {
                if (box.y < top || box.y >= top + 15) continue;
                if (box.color == AXIS)
                    axis.push_back(box);
                else
                    bars.push_back(box);
            }
            if (!c.bars[r]) {
                EXPECT_TRUE(bars.empty());
            } else {
                ASSERT_EQ(bars.size(), 1u);
                EXPECT_NEAR(bars[0].x, x0 + 58 * c.bars[r]->from, EPS);
                EXPECT_NEAR(bars[0].w, 58 * (c.bars[r]->to - c.bars[r]->from), EPS);
                EXPECT_NEAR(bars[0].y, top + 1, EPS);
                EXPECT_NEAR(bars[0].h, 13, EPS);
                EXPECT_EQ(bars[0].color, c.bars[r]->color);
            }
            // Axis dashes must be there exactly when the case names an axis position.
            EXPECT_EQ(axis.empty(), !c.axis);
            for (const Box& dash : axis) {
                // The -1 stands in when the case expects no axis, so stray dashes fail the check
                // and do not read an empty optional.
                EXPECT_NEAR(dash.x + dash.w / 2, x0 + 58 * c.axis.value_or(-1), EPS);
                // The axis is drawn as short dashes, so a single line down the whole cell would
                // fail here.
                EXPECT_LE(dash.h, 1.5 + EPS);
            }
        }
    }
}

TEST_F(Painted, ADataBarIsBlendedOverTheFillBeneath) {
    namespace cond = tavrinel_calc_xlsx::cond;
    // own is the cell's fill and conditional the fill of a rule; bar is the blended colour
    // expected on top.
    struct Case {
        std::optional<std::uint32_t> own, conditional;
        std::uint32_t bar;
    };
    // Over white the blue channel 0xC6 becomes 0xD4, over black 0x94. The third case has a white
    // cell under a black conditional fill and expects the black result, so the bar is blended with
    // the fill really shown. The single value 4 is lowest and highest at once and still gets a
    // bar.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 0x8AAAD4},
        {0x000000, std::nullopt, 0x4A6A94},
        {0xFFFFFF, 0x000000, 0x4A6A94},
    };
    for (const Case& c : cases) {
        Book b;
        put(b, 0, 0, "4");
        if (c.own) style(b, 0, 0).fill = *c.own;
        cond::CondFormat bar;
        bar.areas = {{0, 0, 0, 0}};
        bar.kind.v =
            cond::CondKind::DataBar{cond::Point{cond::Point::Min{}}, cond::Point{cond::Point::Max{}}, 0x638EC6, {}};
        // The fill rule is added ahead of the bar rule, and both apply to the cell.
        if (c.conditional) {
            cond::CondFormat fill;
            fill.areas = {{0, 0, 0, 0}};
            fill.kind.v = cond::CondKind::Expression{"TRUE"};
            fill.style.fill_color = *c.conditional;
            layout(b).cond_formats.push_back(fill);
        }
        layout(b).cond_formats.push_back(bar);
        b.b->changed();
        const auto pages = render(b);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(boxes(pages[0], c.bar).size(), 1u) << std::hex << c.bar;
    }
}

TEST_F(Painted, AMergedRangeReachingIntoARunPaintsFromItsTopLeftCell) {
    Book b;
    put(b, 1, 1, "merged");
    put(b, 5, 4, "end");
    // Merges B2:D4 while only B3:E6 is printed. The top-left cell, which holds the text and the
    // fill, is therefore not on the page.
    ASSERT_EQ(tavrinel_book_merge(b, 0, 1, 1, 3, 3), 0) << last();
    style(b, 1, 1).fill = 0xFF0000;
    layout(b).page_setup.grid_lines = true;
    ASSERT_EQ(tavrinel_book_set_print_ranges(b, 0, "B3:E6", ""), 0) << last();
    const auto pages = render(b);
    ASSERT_EQ(pages.size(), 1u);
    const auto p = prepared(b);
    const double x0 = p.pages[0].origin_x, y0 = p.pages[0].origin_y;
    const auto fill = boxes(pages[0], 0xFF0000);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_NEAR(fill[0].x, x0, EPS);
    EXPECT_NEAR(fill[0].y, y0, EPS);
    // Of the merged range three columns and two rows are on the page, 144 × 30 points, painted as
    // one rectangle and not cell by cell.
    EXPECT_NEAR(fill[0].w, 3 * 48, EPS);
    EXPECT_NEAR(fill[0].h, 2 * 15, EPS);
    EXPECT_NE(joined(pages[0]).find("merged"), std::string::npos);
    // No gridline inside the merged part of the run (x0..x0+144, y0..y0+30).
    for (const auto& g : boxes(pages[0], 0x808080)) {
        const double cx = g.x + g.w / 2, cy = g.y + g.h / 2;
        // Lines along the border of the merged part are allowed, so the check leaves one point
        // free all round.
        EXPECT_FALSE(cx > x0 + 1 && cx < x0 + 143 && cy > y0 + 1 && cy < y0 + 29) << cx << " " << cy;
    }
}

TEST_F(Painted, BordersOfNeighboursAreBothDrawnTheLaterLast) {
    Book b;
    put(b, 0, 0, "a");
    put(b, 0, 1, "b");
    // The right side of A1 and the left side of B1 are the same edge.
    style(b, 0, 0).borders[1] = {LineStyle::Thin, 0x111111};
    style(b, 0, 1).borders[0] = {LineStyle::Thick, 0x222222};
    const auto pages = render(b);
    ASSERT_EQ(pages.size(), 1u);
    std::vector<Box> sides;
    for (const auto& r : boxes(pages[0]))
        if (r.color == 0x111111 || r.color == 0x222222) sides.push_back(r);
    ASSERT_EQ(sides.size(), 2u);
    // boxes() keeps the order of painting, so the thick line comes after the thin one and covers
    // it.
    EXPECT_EQ(sides[0].color, 0x111111u);
    EXPECT_EQ(sides[1].color, 0x222222u);
    // Both are centred on the shared edge; only their widths differ, 0.75 and 2.25.
    EXPECT_NEAR(sides[0].x + sides[0].w / 2, sides[1].x + sides[1].w / 2, EPS);
    EXPECT_NEAR(sides[0].w, 0.75, EPS);
    EXPECT_NEAR(sides[1].w, 2.25, EPS);
}

TEST_F(Painted, HeadingsSkipHiddenColumnsAndStandOutsideTheFirstRuns) {
    Book b;
    put(b, 5, 3, "x");
    // Column B gets a fill and a text before it is hidden. It is one of the title columns, so
    // neither may turn up in the repeated part.
    style(b, 0, 1).fill = 0xFF0000;
    put(b, 0, 1, "hidden");
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 0, 1, 1, 1), 0) << last();
    layout(b).page_setup.headings = true;
    // Row 1 and columns A:B repeat beside the area C5:D6, which gives two runs of columns, A and
    // C:D, and two of rows, 1 and 5:6.
    ASSERT_EQ(tavrinel_book_set_print_ranges(b, 0, "C5:D6", "$1:$1,$A:$B"), 0) << last();
    const auto pages = render(b);
    ASSERT_EQ(pages.size(), 1u);
    const auto p = prepared(b);
    const auto& page = p.pages[0];
    const std::string all = joined(pages[0]);
    SCOPED_TRACE(all);
    for (const char* label : {"A|", "C|", "D|", "1|", "5|", "6|"})
        EXPECT_NE(all.find(label), std::string::npos) << label;
    EXPECT_EQ(all.find("B|"), std::string::npos);
    EXPECT_EQ(all.find("hidden"), std::string::npos);
    EXPECT_TRUE(boxes(pages[0], 0xFF0000).empty());
    const auto heads = boxes(pages[0], 0xF2F2F2);
    // The corner, letters A, C, D and numbers 1, 5, 6.
    ASSERT_EQ(heads.size(), 7u);
    int corner = 0;
    for (const auto& h : heads) {
        // Headings stand flush with the page origin, letters along the top and numbers down the
        // left. Only the corner does both, so exactly one box may count there.
        const bool left = std::abs(h.x - page.origin_x) < EPS, top = std::abs(h.y - page.origin_y) < EPS;
        EXPECT_TRUE(left || top);
        corner += left && top;
    }
    EXPECT_EQ(corner, 1);
}

TEST_F(Painted, OnePageOfSeveral) {
    Book b;
    put(b, 0, 0, "first");
    put(b, 120, 0, "last");
    const auto p = prepared(b);
    // Row index 120 makes 121 rows of 15 points, 1,815 in all, which need three pages.
    ASSERT_EQ(p.pages.size(), 3u);
    const auto all = sp::render_prepared(*b.b, 0, *fonts(), p, false, 0);
    EXPECT_EQ(all.size(), 3u);
    // With the flag set only the page at this zero-based index is painted, and it must match the
    // same page from the full run.
    const auto one = sp::render_prepared(*b.b, 0, *fonts(), p, true, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].width.emu, all[1].width.emu);
    EXPECT_EQ(one[0].items.size(), all[1].items.size());
    // An index equal to the page count gives an empty result, as does a set without pages.
    EXPECT_TRUE(sp::render_prepared(*b.b, 0, *fonts(), p, true, 3).empty());
    EXPECT_TRUE(sp::render_prepared(*b.b, 0, *fonts(), sp::Prepared{}, false, 0).empty());
}

TEST_F(Painted, PlaceholderHalfOutsideTheRunKeepsItsTextCentredOnTheWhole) {
    Book b;
    put(b, 0, 0, "a");
    put(b, 1, 1, "x");
    // Not const: the graphics are filled in by hand between the cut and the painting, so no
    // drawing has to be stored in the book.
    auto p = prepared(b);
    ASSERT_EQ(p.pages.size(), 1u);
    const auto& page = p.pages[0];
    const double x0 = page.origin_x, y0 = page.origin_y;
    // 96 × 60 points starting 48 points left of the sheet's first column.
    const std::int64_t e = 12'700;
    p.graphics.columns.default_size = 48 * e;
    p.graphics.rows.default_size = 15 * e;
    // The corners are in EMU from the sheet's own origin, so a negative left side lies outside the
    // first column.
    p.graphics.placeholders.push_back({"Фигура «Звезда»", -48 * e, 0, 48 * e, 60 * e});
    const auto pages = sp::render_prepared(*b.b, 0, *fonts(), p, false, 0);
    ASSERT_EQ(pages.size(), 1u);
    const auto fill = boxes(pages[0], 0xF3F4F6);
    ASSERT_EQ(fill.size(), 1u);
    // Of the 96 × 60 points, the left half lies before the run and everything below 30 points
    // after its second row, so 48 × 30 remain.
    EXPECT_NEAR(fill[0].x, x0, EPS);
    EXPECT_NEAR(fill[0].w, 48, EPS);
    EXPECT_NEAR(fill[0].h, 30, EPS);  // the run's cell area ends after two rows
    // One rectangle for each side of the frame.
    EXPECT_EQ(boxes(pages[0], 0x9CA3AF).size(), 4u);
    bool label = false, note = false;
    for (const auto& t : texts(pages[0])) {
        if (t.color == 0x374151) label = true;
        if (t.color == 0x6B7280) note = true;
        if (t.color == 0x374151 || t.color == 0x6B7280) {
            // The whole placeholder is centred on the run's left edge, so centred text would begin
            // before it. No glyph may start there beyond a small tolerance.
            EXPECT_GE(t.left, x0 - 0.02);
            EXPECT_NEAR(t.size, 9, EPS);
        }
    }
    EXPECT_TRUE(label);
    EXPECT_TRUE(note);
}

TEST_F(Painted, DrawingsAreScaledIntoTheRunAndClippedToItsCells) {
    Book b;
    put(b, 0, 0, "a");
    put(b, 3, 3, "x");
    layout(b).page_setup.scale = 50;
    auto p = prepared(b);
    ASSERT_EQ(p.pages.size(), 1u);
    const std::int64_t e = 12'700;
    // Sizes are given unscaled, 48 × 15 points a cell; the 50 % comes in only when the page is
    // painted.
    p.graphics.columns.default_size = 48 * e;
    p.graphics.rows.default_size = 15 * e;
    sd::Graphic shape;
    shape.kind = sd::ShapeKind{sd::Outline{2 * e, 0x0000FF}, 0xFF0000, false};
    // Stretches the shape to 100 × 50 points and puts it at (48, 15), the top-left corner of B2.
    shape.transform = {100 * e, 0, 0, 50 * e, 48 * e, 15 * e};
    shape.bounds = {48 * e, 15 * e, 148 * e, 65 * e};
    p.graphics.items.push_back(shape);
    sd::Graphic outside = shape;
    // Only the bounds differ from the first shape. They lie far past the 192 × 60 points of cells,
    // so the bounds alone must keep it off the page.
    outside.bounds = {1000 * e, 1000 * e, 1100 * e, 1100 * e};
    p.graphics.items.push_back(outside);
    const auto pages = sp::render_prepared(*b.b, 0, *fonts(), p, false, 0);
    ASSERT_EQ(pages.size(), 1u);
    std::vector<ld::Drawing> drawn;
    for (const auto& item : pages[0].items)
        if (const auto* d = std::get_if<ld::Drawing>(&item)) drawn.push_back(*d);
    ASSERT_EQ(drawn.size(), 1u);
    const auto& d = drawn[0];
    const auto& page = p.pages[0];
    EXPECT_EQ(d.transform.a.emu, 50 * e);
    EXPECT_EQ(d.transform.d.emu, 25 * e);
    // The page origin and the scaled offset are rounded to whole EMU separately and then added;
    // the offset is 48 × 0.5 = 24 points across and 7.5 down.
    EXPECT_EQ(d.transform.e.emu, std::llround(page.origin_x * e) + 24 * e);
    EXPECT_EQ(d.transform.f.emu, std::llround(page.origin_y * e) + std::llround(7.5 * e));
    // The outline is scaled like the shape, from 2 points to 1.
    EXPECT_EQ(std::get<ld::Shape>(d.kind).outline->width.emu, e);
    EXPECT_EQ(d.clip.x.emu, std::llround(page.origin_x * e));
    // The clip is the area of the run's cells: four columns of 24 points and four rows of 7.5.
    EXPECT_EQ(d.clip.width.emu, 4 * 24 * e);
    EXPECT_EQ(d.clip.height.emu, std::llround(4 * 7.5 * e));
}
namespace tables_print {

// The colour of the rectangle that covers exactly cell (row, col) of a
// page of 48 × 15 point cells.
std::optional<std::uint32_t> fill_at(const ld::Page& page, const TavrinelPrintPage& at, std::uint32_t row,
                                     std::uint32_t col) {
    // A later match replaces an earlier one because later rectangles are painted on top. Nothing
    // of the cell's exact size means no fill.
    std::optional<std::uint32_t> out;
    for (const Box& b : boxes(page))
        if (std::fabs(b.x - (at.origin_x + 48.0 * col)) < EPS && std::fabs(b.y - (at.origin_y + 15.0 * row)) < EPS &&
            std::fabs(b.w - 48) < EPS && std::fabs(b.h - 15) < EPS)
            out = b.color;
    return out;
}

// Whether a line of `color` runs along the left (or top) edge of the cell.
bool rule_at(const ld::Page& page, const TavrinelPrintPage& at, std::uint32_t row, std::uint32_t col, bool horizontal,
             std::uint32_t color) {
    const double x = at.origin_x + 48.0 * col, y = at.origin_y + 15.0 * row;
    // A rule may be drawn as one long line, so it has to cover the cell's edge and may go beyond
    // it. Its middle must lie on the edge. Right and bottom edges are asked for as the left or top
    // of the next cell.
    for (const Box& b : boxes(page, color)) {
        if (horizontal && std::fabs(b.y + b.h / 2 - y) < EPS && b.x <= x + EPS && b.x + b.w >= x + 48 - EPS)
            return true;
        if (!horizontal && std::fabs(b.x + b.w / 2 - x) < EPS && b.y <= y + EPS && b.y + b.h >= y + 15 - EPS)
            return true;
    }
    return false;
}

struct Cell {
    std::uint32_t row, col;
    std::optional<std::uint32_t> fill;
};

// A six-row table over A1:B6: a header, four data rows and totals.
void table(const Book& b) {
    put(b, 0, 0, "Имя");
    put(b, 0, 1, "Сумма");
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 0, 0, 4, 1, 1, nullptr, nullptr), 0) << last();
    // The table is made over rows 0 to 4, and the totals are added below it as row 5.
    ASSERT_EQ(tavrinel_book_set_table_totals(b, 0, 1), 0) << last();
}

}  // namespace tables_print

TEST_F(Painted, BuiltInTableStylesPrintAsTheGridDrawsThem) {
    using namespace tables_print;
    constexpr std::uint32_t ACCENT = 0x4472C4, BAND = 0xDAE3F3, OWN = 0x00FF00;
    struct Case {
        const char* name;
        bool stripes;
        std::vector<Cell> cells;
    };
    // Rows 1 and 3 carry the band, rows 2 and 4 stay bare. The totals row has no fill, nor has row
    // 6, which lies outside the table. B2 has a fill of its own, which wins over the band and also
    // shows without one.
    const Case cases[] = {
        {"banded rows",
         true,
         {{0, 0, ACCENT},
          {0, 1, ACCENT},
          {1, 0, BAND},
          {2, 0, std::nullopt},
          {3, 1, BAND},
          {4, 0, std::nullopt},
          {5, 0, std::nullopt},
          {1, 1, OWN},
          {6, 0, std::nullopt}}},
        {"no bands", false, {{0, 1, ACCENT}, {1, 0, std::nullopt}, {3, 1, std::nullopt}, {1, 1, OWN}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book b;
        table(b);
        // Draws the printed range down to row 6, so the page reaches past the table's end.
        put(b, 6, 0, "below");
        ASSERT_EQ(tavrinel_book_set_table_style(b, 0, "TableStyleMedium2", 0, 0, c.stripes, 0), 0) << last();
        style(b, 1, 1).fill = OWN;
        b.b->changed();
        const auto pages = render(b);
        ASSERT_EQ(pages.size(), 1u);
        const auto p = prepared(b);
        for (const Cell& cell : c.cells)
            EXPECT_EQ(fill_at(pages[0], p.pages[0], cell.row, cell.col), cell.fill) << cell.row << "," << cell.col;
    }
}

TEST_F(Painted, CustomTableStylesPrintPartByPart) {
    using namespace tables_print;
    namespace ts = tavrinel_calc_xlsx::table_styles;
    using tavrinel_calc_xlsx::style::Line;
    constexpr std::uint32_t EDGE = 0x111111, HEADER = 0x222222, TOTALS = 0x333333, FIRST = 0x444444, STRIPE = 0xCCE5FF,
                            OWN_EDGE = 0x00AA00;
    // Builds one part of a style. Parts made without rules get default lines, so in this style
    // only the whole table draws edges.
    auto element = [](const char* type, std::optional<std::uint32_t> fill, std::array<Line, 4> rules = {}) {
        ts::Element e;
        e.type = type;
        e.look.fill_color = fill;
        e.rules = rules;
        return e;
    };
    ts::TableStyle mine;
    mine.name = "Mine";
    const Line edge{LineStyle::Thin, EDGE};
    mine.elements = {element("wholeTable", std::nullopt, {edge, edge, edge, edge}), element("firstRowStripe", STRIPE),
                     element("headerRow", HEADER), element("totalRow", TOTALS), element("firstColumn", FIRST)};
    Book b;
    table(b);
    auto kept = std::make_shared<tavrinel_calc_xlsx::compat::Passthrough>();
    kept->table_styles.styles.push_back(mine);
    // The style has to be in the book before the next call refers to it by name.
    b.b->passthrough = kept;
    ASSERT_EQ(tavrinel_book_set_table_style(b, 0, "Mine", 1, 0, 1, 0), 0) << last();
    // The left edge of A3 is also the table's outer edge, so two rules compete for it there.
    style(b, 2, 0).borders[0] = {LineStyle::Thin, OWN_EDGE};
    b.b->changed();
    const auto pages = render(b);
    ASSERT_EQ(pages.size(), 1u);
    const auto p = prepared(b);
    const auto& page = p.pages[0];

    // The header over the first column, the first column over the stripes,
    // the second stripe and the whole table unfilled.
    const Cell fills[] = {{0, 0, HEADER},       {0, 1, HEADER}, {1, 0, FIRST},  {1, 1, STRIPE},
                          {2, 1, std::nullopt}, {3, 1, STRIPE}, {5, 0, TOTALS}, {5, 1, TOTALS}};
    // The totals beat the first column at A6 just as the header does at A1, and B2 shows the
    // stripe where the first column does not reach.
    for (const Cell& cell : fills)
        EXPECT_EQ(fill_at(pages[0], page, cell.row, cell.col), cell.fill) << cell.row << "," << cell.col;

    // The whole table's rules on its outer edges only; a cell's own border wins.
    struct Rule {
        std::uint32_t row, col;
        bool horizontal;
        std::uint32_t color;
        bool drawn;
    };
    // {3, 2} is the right edge of column B and {6, 0} the bottom of the totals row, both given
    // through the cell beyond. {3, 1} and {3, 0} are inner edges and must stay empty. At {2, 0}
    // the cell's colour has to be there and the table's colour missing, not just hidden.
    const Rule rules[] = {
        {1, 0, false, EDGE, true},     {3, 2, false, EDGE, true},  {0, 1, true, EDGE, true},
        {6, 0, true, EDGE, true},      {3, 1, false, EDGE, false}, {3, 0, true, EDGE, false},
        {2, 0, false, OWN_EDGE, true}, {2, 0, false, EDGE, false},
    };
    for (const Rule& r : rules)
        EXPECT_EQ(rule_at(pages[0], page, r.row, r.col, r.horizontal, r.color), r.drawn)
            << r.row << "," << r.col << (r.horizontal ? " top " : " left ") << std::hex << r.color;
}

}  // namespace TAVRINEL_FILE_LOCAL

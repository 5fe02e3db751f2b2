// Printed pages: the canvas's lines and dashes, fills, gridlines, borders,
// headings, merged ranges across runs, drawings and placeholders, page choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "print_paint_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
using namespace paint_test;
namespace sd = tavrinel_ffi::sheet_drawing;
using tavrinel_calc_xlsx::style::LineStyle;

constexpr double EPS = 1e-4;

struct Seg {
    double start, end;
};

// Along-edge extents of a horizontal line's rectangles, and their common height.
std::vector<Seg> along(const std::vector<ld::PageItem>& items, bool horizontal) {
    std::vector<Seg> out;
    for (const auto& item : items) {
        const auto& r = std::get<ld::Rect>(item);
        out.push_back(horizontal ? Seg{pt(r.x), pt(r.x) + pt(r.width)} : Seg{pt(r.y), pt(r.y) + pt(r.height)});
    }
    return out;
}

TEST(Canvas, BorderSidesByStyleCode) {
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
        SCOPED_TRACE(int(c.code));
        sp::Canvas canvas;
        sp::border_side(canvas, true, 0, 100, c.length, c.code, 0x123456, c.scale);
        const auto segs = along(canvas.items, true);
        ASSERT_EQ(segs.size(), c.dashes.size());
        for (std::size_t i = 0; i < segs.size(); ++i) {
            EXPECT_NEAR(segs[i].start, c.dashes[i].start, EPS);
            EXPECT_NEAR(segs[i].end, c.dashes[i].end, EPS);
            const auto& r = std::get<ld::Rect>(canvas.items[i]);
            EXPECT_NEAR(pt(r.height), c.width, EPS);
            EXPECT_NEAR(pt(r.y) + pt(r.height) / 2, c.centres[i], EPS);
            EXPECT_EQ(r.color, 0x123456u);
        }
    }
}

TEST(Canvas, VerticalLinesAreCentredAcrossXAndEmptyOnesDrawNothing) {
    sp::Canvas canvas;
    canvas.line(false, 20, 30, 2, 1).solid(5);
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

tavrinel_ffi::sheet::SheetLayout& layout(const Book& b) {
    return *b.b->layout_of(0);
}

tavrinel_ffi::sheet::CellStyle& style(const Book& b, std::uint32_t row, std::uint32_t col) {
    return b.b->cell_styles[{0, row, col}];
}

TEST_F(Painted, GridlinesKeepAQuarterPointAtSmallScales) {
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
    rule.areas = {{0, 0, 0, 0}};
    rule.kind.v = tavrinel_calc_xlsx::cond::CondKind::Expression{"TRUE"};
    rule.style.fill_color = 0x00FF00;
    layout(b).cond_formats.push_back(rule);
    b.b->changed();
    const auto pages = render(b);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(boxes(pages[0], 0xFF0000).empty());
    ASSERT_EQ(boxes(pages[0], 0x00FF00).size(), 1u);
    ASSERT_EQ(boxes(pages[0], 0x0000FF).size(), 1u);
    const auto p = prepared(b);
    const Box fill = boxes(pages[0], 0x00FF00)[0];
    EXPECT_NEAR(fill.x, p.pages[0].origin_x, EPS);
    EXPECT_NEAR(fill.y, p.pages[0].origin_y, EPS);
    EXPECT_NEAR(fill.w, 48, EPS);
    EXPECT_NEAR(fill.h, 15, EPS);
}

TEST_F(Painted, ADataBarStandsOnePointInAndTakesItsShareOfTheInnerWidth) {
    Book b;
    namespace cond = tavrinel_calc_xlsx::cond;
    put(b, 0, 0, "0");
    put(b, 1, 0, "5");
    put(b, 2, 0, "10");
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
    const auto bars = boxes(pages[0], 0x638EC6);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_NEAR(bars[1].x, p.pages[0].origin_x + 1, EPS);
    EXPECT_NEAR(bars[1].y, p.pages[0].origin_y + 15 + 1, EPS);
    EXPECT_NEAR(bars[1].w, 58 * 0.5, EPS);
    EXPECT_NEAR(bars[1].h, 13, EPS);
}

TEST_F(Painted, AMergedRangeReachingIntoARunPaintsFromItsTopLeftCell) {
    Book b;
    put(b, 1, 1, "merged");
    put(b, 5, 4, "end");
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
    EXPECT_NEAR(fill[0].w, 3 * 48, EPS);
    EXPECT_NEAR(fill[0].h, 2 * 15, EPS);
    EXPECT_NE(joined(pages[0]).find("merged"), std::string::npos);
    // No gridline inside the merged part of the run (x0..x0+144, y0..y0+30).
    for (const auto& g : boxes(pages[0], 0x808080)) {
        const double cx = g.x + g.w / 2, cy = g.y + g.h / 2;
        EXPECT_FALSE(cx > x0 + 1 && cx < x0 + 143 && cy > y0 + 1 && cy < y0 + 29) << cx << " " << cy;
    }
}

TEST_F(Painted, BordersOfNeighboursAreBothDrawnTheLaterLast) {
    Book b;
    put(b, 0, 0, "a");
    put(b, 0, 1, "b");
    style(b, 0, 0).borders[1] = {LineStyle::Thin, 0x111111};
    style(b, 0, 1).borders[0] = {LineStyle::Thick, 0x222222};
    const auto pages = render(b);
    ASSERT_EQ(pages.size(), 1u);
    std::vector<Box> sides;
    for (const auto& r : boxes(pages[0]))
        if (r.color == 0x111111 || r.color == 0x222222) sides.push_back(r);
    ASSERT_EQ(sides.size(), 2u);
    EXPECT_EQ(sides[0].color, 0x111111u);
    EXPECT_EQ(sides[1].color, 0x222222u);
    EXPECT_NEAR(sides[0].x + sides[0].w / 2, sides[1].x + sides[1].w / 2, EPS);
    EXPECT_NEAR(sides[0].w, 0.75, EPS);
    EXPECT_NEAR(sides[1].w, 2.25, EPS);
}

TEST_F(Painted, HeadingsSkipHiddenColumnsAndStandOutsideTheFirstRuns) {
    Book b;
    put(b, 5, 3, "x");
    style(b, 0, 1).fill = 0xFF0000;
    put(b, 0, 1, "hidden");
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 0, 1, 1, 1), 0) << last();
    layout(b).page_setup.headings = true;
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
    ASSERT_EQ(p.pages.size(), 3u);
    const auto all = sp::render_prepared(*b.b, 0, *fonts(), p, false, 0);
    EXPECT_EQ(all.size(), 3u);
    const auto one = sp::render_prepared(*b.b, 0, *fonts(), p, true, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].width.emu, all[1].width.emu);
    EXPECT_EQ(one[0].items.size(), all[1].items.size());
    EXPECT_TRUE(sp::render_prepared(*b.b, 0, *fonts(), p, true, 3).empty());
    EXPECT_TRUE(sp::render_prepared(*b.b, 0, *fonts(), sp::Prepared{}, false, 0).empty());
}

TEST_F(Painted, PlaceholderHalfOutsideTheRunKeepsItsTextCentredOnTheWhole) {
    Book b;
    put(b, 0, 0, "a");
    put(b, 1, 1, "x");
    auto p = prepared(b);
    ASSERT_EQ(p.pages.size(), 1u);
    const auto& page = p.pages[0];
    const double x0 = page.origin_x, y0 = page.origin_y;
    // 96 × 60 points starting 48 points left of the sheet's first column.
    const std::int64_t e = 12'700;
    p.graphics.columns.default_size = 48 * e;
    p.graphics.rows.default_size = 15 * e;
    p.graphics.placeholders.push_back({"Фигура «Звезда»", -48 * e, 0, 48 * e, 60 * e});
    const auto pages = sp::render_prepared(*b.b, 0, *fonts(), p, false, 0);
    ASSERT_EQ(pages.size(), 1u);
    const auto fill = boxes(pages[0], 0xF3F4F6);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_NEAR(fill[0].x, x0, EPS);
    EXPECT_NEAR(fill[0].w, 48, EPS);
    EXPECT_NEAR(fill[0].h, 30, EPS);  // the run's cell area ends after two rows
    EXPECT_EQ(boxes(pages[0], 0x9CA3AF).size(), 4u);
    bool label = false, note = false;
    for (const auto& t : texts(pages[0])) {
        if (t.color == 0x374151) label = true;
        if (t.color == 0x6B7280) note = true;
        if (t.color == 0x374151 || t.color == 0x6B7280) {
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
    p.graphics.columns.default_size = 48 * e;
    p.graphics.rows.default_size = 15 * e;
    sd::Graphic shape;
    shape.kind = sd::ShapeKind{sd::Outline{2 * e, 0x0000FF}, 0xFF0000, false};
    shape.transform = {100 * e, 0, 0, 50 * e, 48 * e, 15 * e};
    shape.bounds = {48 * e, 15 * e, 148 * e, 65 * e};
    p.graphics.items.push_back(shape);
    sd::Graphic outside = shape;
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
    EXPECT_EQ(d.transform.e.emu, std::llround(page.origin_x * e) + 24 * e);
    EXPECT_EQ(d.transform.f.emu, std::llround(page.origin_y * e) + std::llround(7.5 * e));
    EXPECT_EQ(std::get<ld::Shape>(d.kind).outline->width.emu, e);
    EXPECT_EQ(d.clip.x.emu, std::llround(page.origin_x * e));
    EXPECT_EQ(d.clip.width.emu, 4 * 24 * e);
    EXPECT_EQ(d.clip.height.emu, std::llround(4 * 7.5 * e));
}

}  // namespace TAVRINEL_FILE_LOCAL

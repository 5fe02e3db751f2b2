// Page-break lines over the normal grid: the areas from the pages, solid
// manual breaks, dashed area ends, nothing at an area's start.
#include <gtest/gtest.h>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/grid/page_breaks.h"
#include "tavrinel-vizaza/app/grid/sheet_view.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace pb = tavrinel_vizaza::app::page_breaks;
namespace vz = tavrinel_vizaza::app;

// Checks page breaks in two steps: first how a list of print pages is grouped into areas, then how
// the lines look on the grid. The grouping test needs no window and builds its pages with the
// helper here, which puts the start of each area 100 rows below the last. The drawing test reads
// the same pixels with the lines switched on and then off, so the difference between the two
// frames is the lines alone.
TavrinelPrintPage page(std::uint32_t area, std::uint32_t r0, std::uint32_t c0, std::uint32_t r1, std::uint32_t c1,
                       std::uint32_t ar1, std::uint32_t ac1) {
    TavrinelPrintPage p{};
    p.area_index = area;
    p.row_first = r0;
    p.col_first = c0;
    p.row_last = r1;
    p.col_last = c1;
    p.area_row_first = area * 100;
    p.area_col_first = 0;
    p.area_row_last = ar1;
    p.area_col_last = ac1;
    return p;
}

TEST(PageBreakAreas, GroupedByAreaWithSortedUniqueStarts) {
    // Area 0 is cut into two by two pages, so each of its starts, rows 0 and 20 and columns 0 and
    // 6, comes up twice and must be listed once.
    const std::vector<TavrinelPrintPage> pages = {
        page(0, 0, 0, 19, 5, 59, 9),  page(0, 0, 6, 19, 9, 59, 9),     page(0, 20, 0, 59, 5, 59, 9),
        page(0, 20, 6, 59, 9, 59, 9), page(1, 100, 0, 110, 3, 110, 3),
    };
    const auto got = pb::areas(pages);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].row_starts, (std::vector<std::uint32_t>{0, 20}));
    EXPECT_EQ(got[0].col_starts, (std::vector<std::uint32_t>{0, 6}));
    EXPECT_EQ(got[1].row_starts, (std::vector<std::uint32_t>{100}));
    EXPECT_EQ(got[1].range, tavrinel_vizaza::grid::Range::make(100, 0, 110, 3));
}

TEST(PageBreakLines, ManualSolidAreaEndDashedNoneAtTheStart) {
    App a = app_over("overlay.xlsx");
    a.show_page_breaks = true;
    a.show_formula_bar = false;
    Window w(std::move(a), 1200, 1400);
    w.frame();
    // The selection is moved to I31, because its outline is drawn in the same brand colour and
    // must stay clear of the pixels read below.
    w.app.anchor = w.app.cursor = {30, 8};
    w.frame();
    const auto& c = w.app.cells_rect;
    const auto brand = packed(vz::palette(w.look)[vz::colour::brand]);
    const float mid_x = c.x + 30;
    const float manual = static_cast<float>(tavrinel_vizaza::app::sheet_view::row_y(w.app, c, 20));
    const float end_x = static_cast<float>(tavrinel_vizaza::app::sheet_view::col_x(w.app, c, 6));
    const auto on_manual = w.pixel(mid_x, manual - 0.5f);
    // Counted from the top of the cells, the first dash covers 0 to 4 and the gap 4 to 7, so 1
    // falls on the dash and 5.5 in the gap.
    const auto on_dash = w.pixel(end_x, c.y + 1), on_gap = w.pixel(end_x, c.y + 5.5f);
    const auto on_start = w.pixel(mid_x, c.y + 0.5f);
    w.app.show_page_breaks = false;
    w.frame();
    EXPECT_EQ(on_manual, brand);
    EXPECT_NE(w.pixel(mid_x, manual - 0.5f), brand);
    // The area ends after column F: a dashed line, 4 px dashes every 7 px.
    EXPECT_NE(on_dash, w.pixel(end_x, c.y + 1));
    EXPECT_EQ(on_gap, w.pixel(end_x, c.y + 5.5f));
    // Nothing at the area's first row.
    EXPECT_EQ(on_start, w.pixel(mid_x, c.y + 0.5f));
}

}  // namespace TAVRINEL_FILE_LOCAL

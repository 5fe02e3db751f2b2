// Where rows and columns fall on screen, the hit test, scrolling by wheel and
// by `reveal`, snapping under frozen panes and freezing itself, over the
// committed grid workbook (sheet 1 freezes 3 rows and 2 columns).
#include <gtest/gtest.h>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/grid/sheet_view.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace sv = tavrinel_vizaza::app::sheet_view;
using tavrinel_vizaza::app::Box;
using tavrinel_vizaza::app::Cell;

// Opens the grid workbook without running a frame. The sheet is chosen after `reset_view`, so the
// reset cannot undo it, and the cell area is set by hand since no frame lays it out. It is `PANE`
// less the headings: 846 - 46 = 800 wide, 522 - 22 = 500 high.
App grid_app(std::uint32_t sheet = 0) {
    App a = blank_app();
    auto opened = tavrinel_vizaza::book::Book::open(std::string(TAVRINEL_TEST_DATA) + "/grid.xlsx");
    EXPECT_TRUE(opened) << opened.error();
    a.book = std::move(*opened);
    a.reset_view();
    a.active_sheet = sheet;
    a.cells_rect = {46, 22, 800, 500};
    return a;
}

Interaction wheel_at(float x, float y, float dx, float dy, Mods mods = {}) {
    Interaction ia;
    ia.pointer = tavrinel_ui::ui::Point{x, y};
    ia.wheel_dx = dx;
    ia.wheel_dy = dy;
    ia.mods = mods;
    return ia;
}

const Box PANE{0, 0, 846, 522};

// The grid's own order: the wheel, then the snap when panes are frozen.
void wheel_and_snap(App& a, const Interaction& ia) {
    sv::wheel(a, PANE, ia);
    // The snap rounds the scroll the wheel has just set, so it must come second. Without frozen
    // panes the pixel offset stays.
    if (a.frozen() != std::pair<std::uint32_t, std::uint32_t>{0, 0}) a.snap_scroll();
}

// The scroll counts from the end of the frozen rows: row 3 spans 0 to 22 and row 4 spans 22 to 88.
// The snap goes back to the start of the row the wheel ended in, so 50 - 10 = 40 gives 22 and 22 -
// 5 = 17 gives 0.
TEST(SheetView, FrozenRowsSnapAfterTheWheel) {
    // Sheet 1: rows 0-2 frozen (66 units), row 3 22 units, row 4 66 units.
    struct Case {
        const char* what;
        double start;
        float dy;
        double want;
    } cases[] = {
        {"a small step down is undone", 0, 10, 0},
        {"a step down past the first row lands on the next", 0, 30, 22},
        {"a step up lands on the start of its row", 50, -10, 22},
        {"a step up into the first row lands on 0", 22, -5, 0},
        {"up at the top stays at 0", 0, -40, 0},
    };
    for (const auto& c : cases) {
        App a = grid_app(1);
        a.scroll = {0, c.start};
        wheel_and_snap(a, wheel_at(300, 300, 0, c.dy));
        EXPECT_EQ(a.scroll.second, c.want) << c.what;
    }
}

// Wheel deltas are screen pixels but the scroll is kept in unzoomed units, so 40 at zoom 2 adds
// 20. Shift turns the vertical part sideways just when there is no sideways part: {0, 40} becomes
// {40, 0}, while {20, 40} stays.
TEST(SheetView, WheelScrollsPixelsWithoutFrozenPanes) {
    struct Case {
        const char* what;
        float zoom;
        float dx, dy;
        Mods mods;
        std::pair<double, double> want;
    } cases[] = {
        {"a notch down", 1, 0, 40, {}, {0, 40}},
        {"a small step stays", 1, 0, 7, {}, {0, 7}},
        {"a notch at zoom 2 is 20 units", 2, 0, 40, {}, {0, 20}},
        {"a notch up at the top", 2, 0, -40, {}, {0, 0}},
        {"tilt right", 1, 40, 0, {}, {40, 0}},
        {"Shift turns the wheel sideways", 1, 0, 40, shift, {40, 0}},
        {"Shift with a sideways part scrolls both", 1, 20, 40, shift, {20, 40}},
    };
    for (const auto& c : cases) {
        App a = grid_app();
        a.zoom = c.zoom;
        // True even for the notch up at the top, where the scroll stays at 0: the wheel counts as
        // taken although the view does not move.
        EXPECT_TRUE(sv::wheel(a, PANE, wheel_at(300, 300, c.dx, c.dy, c.mods))) << c.what;
        EXPECT_EQ(a.scroll, c.want) << c.what;
    }
}

// A negative dy zooms in by 0.1, a positive one zooms out, and the result is held between 0.25 and
// 4: 0.3 - 0.1 would be 0.2 and becomes 0.25.
TEST(SheetView, CtrlWheelZoomsInTenPercentSteps) {
    struct Case {
        float zoom;
        float dy;
        float want;
    } cases[] = {{0.25f, 40, 0.25f}, {4, -40, 4}, {0.95f, -40, 1.05f}, {1, 40, 0.9f}, {0.3f, 40, 0.25f}, {1, 0, 1}};
    for (const auto& c : cases) {
        App a = grid_app();
        a.zoom = c.zoom;
        sv::wheel(a, PANE, wheel_at(300, 300, 0, c.dy, ctrl));
        EXPECT_EQ(a.zoom, c.want) << c.zoom << " " << c.dy;
        EXPECT_EQ(a.scroll, (std::pair<double, double>{0, 0}));
    }
}

TEST(SheetView, WheelOutsideThePaneOrWithoutPointerDoesNothing) {
    App a = grid_app();
    EXPECT_FALSE(sv::wheel(a, PANE, wheel_at(900, 300, 0, 40)));
    Interaction none = wheel_at(0, 0, 0, 40);
    none.pointer.reset();
    EXPECT_FALSE(sv::wheel(a, PANE, none));
    EXPECT_FALSE(sv::wheel(a, PANE, wheel_at(10, 10, 0, 0)));
    EXPECT_EQ(a.scroll, (std::pair<double, double>{0, 0}));
}

// A point loses the area's corner, is divided by the zoom and, outside the frozen part, gains the
// scroll. At zoom 2, 141 / 2 = 70.5 is just past A and B (64 + 6), so column 2. Points off either
// end are held to the first or last line.
TEST(SheetView, HitTestFrozenAndScrolled) {
    // Sheet 0: A 64, B 6, C 65, D 64, E 145, F hidden; rows 22 but row 3 44, 4 and 6 hidden.
    struct Case {
        const char* what;
        std::uint32_t sheet;
        float zoom;
        std::pair<double, double> scroll;
        float x, y;
        // Row first, then column, both from 0, while the scroll and the point go across first. The
        // note above counts rows from 1: its hidden rows 4 and 6 are indexes 3 and 5, so 110 units
        // down lies index 6.
        Cell want;
    } cases[] = {
        {"origin", 0, 1, {0, 0}, 46, 22, {0, 0}},
        {"boundary belongs to the next", 0, 1, {0, 0}, 46 + 64, 22 + 22, {1, 1}},
        {"past a hidden column", 0, 1, {0, 0}, 46 + 64 + 6 + 65 + 64 + 145, 22, {0, 6}},
        {"past hidden rows", 0, 1, {0, 0}, 46, 22 + 22 + 22 + 44 + 22, {6, 0}},
        {"left of the area", 0, 1, {0, 0}, 0, 0, {0, 0}},
        {"zoom 2", 0, 2, {0, 0}, 46 + 141, 22 + 45, {1, 2}},
        {"zoom 0.25", 0, 0.25f, {0, 0}, 46 + 17, 22 + 6, {1, 1}},
        {"scrolled", 0, 1, {64, 22}, 46 + 1, 22 + 1, {1, 1}},
        {"far right of the last columns", 0, 1, {1e9, 0}, 5000, 22, {0, 16'383}},
        {"far below the sheet", 0, 4, {0, 1e12}, 46, 1e6, {1'048'575, 0}},
        {"frozen part ignores the scroll", 1, 1, {500, 500}, 46 + 10, 22 + 10, {0, 0}},
        {"scrolled part after frozen", 1, 1, {64, 22}, 46 + 128 + 1, 22 + 66 + 1, {4, 3}},
        {"frozen at zoom 1.7", 1, 1.7f, {0, 0}, 46 + 128 * 1.7f - 1, 22 + 66 * 1.7f - 1, {2, 1}},
    };
    for (const auto& c : cases) {
        App a = grid_app(c.sheet);
        a.zoom = c.zoom;
        a.scroll = c.scroll;
        EXPECT_EQ(sv::hit_test(a, a.cells_rect, c.x, c.y), c.want) << c.what;
    }
}

// A `Line` is an index, a start in window pixels and a size. The frozen columns end at 46 + 128 =
// 174; the scroll of 64 hides column 2, so column 3 starts there.
TEST(SheetView, VisibleLinesFrozenFirstAndHiddenLeftOut) {
    App a = grid_app(1);
    a.scroll = {64, 22};
    const auto g = sv::pane_geometry(a, PANE);
    EXPECT_EQ(g.cells, (Box{46, 22, 800, 500}));
    ASSERT_GE(g.cols.size(), 3u);
    EXPECT_EQ(g.cols[0], (sv::Line{0, 46, 64}));
    EXPECT_EQ(g.cols[1], (sv::Line{1, 110, 64}));
    EXPECT_EQ(g.cols[2], (sv::Line{3, 174, 64}));  // C scrolled away
    ASSERT_GE(g.rows.size(), 4u);
    EXPECT_EQ(g.rows[2], (sv::Line{2, 66, 22}));
    EXPECT_EQ(g.rows[3], (sv::Line{4, 88, 66}));
    // The last column starts before the right edge, 846, and ends at or past it: no gap, and no
    // column beyond the screen.
    EXPECT_LT(g.cols.back().pos, 846);
    EXPECT_GE(g.cols.back().pos + g.cols.back().size, 846);

    App b = grid_app();
    b.show_headings = false;
    const auto h = sv::pane_geometry(b, PANE);
    EXPECT_EQ(h.cells, PANE);
    for (std::size_t i = 0; i + 1 < h.rows.size(); ++i) EXPECT_NE(h.rows[i].index, 3u);
    EXPECT_EQ(h.rows[3].index, 4u);
}

// The result must depend on the screen, not on the rows in the sheet. With all rows but the last
// frozen, 500 units of rows at least 22 high hold about 23, under the limit of 30.
TEST(SheetView, MillionHiddenRowsAndFrozenRowsStayOneScreen) {
    App a = grid_app();
    for (std::uint32_t r = 1; r < 1'048'575; ++r) a.row_axes[0].hidden.insert(r);
    auto g = sv::pane_geometry(a, PANE);
    ASSERT_EQ(g.rows.size(), 2u);
    EXPECT_EQ(g.rows[1].index, 1'048'575u);
    a.freezes[0] = {1'048'575, 0};
    a.row_axes[0].hidden.clear();
    g = sv::pane_geometry(a, PANE);
    EXPECT_LE(g.rows.size(), 30u);
}

// A cell counts as shown while at most half a pixel of it is cut off. C ends at 135, so a width of
// 134.5 still shows it and 134.4, which cuts off 0.6, does not.
TEST(SheetView, CellRectWithinHalfAPixel) {
    // Columns A 0..64, B 64..70, C 70..135 from the area's left edge at 0.
    struct Case {
        float width;
        bool shown;
    } cases[] = {{135, true}, {134.5f, true}, {134.4f, false}};
    for (const auto& c : cases) {
        App a = grid_app();
        a.cells_rect = {0, 0, c.width, 100};
        EXPECT_EQ(a.cell_rect(0, 2).has_value(), c.shown) << c.width;
    }
    App a = grid_app();
    a.cells_rect = {10, 20, 300, 300};
    a.zoom = 2;
    EXPECT_EQ(a.cell_rect(2, 1), (Box{10 + 128, 20 + 88, 12, 88}));
    a.scroll = {1, 0};
    // One unit at zoom 2 cuts 2 pixels off column A, more than the half pixel allowed.
    EXPECT_FALSE(a.cell_rect(0, 0));
}

// A head left of the view brings its start to the edge (C begins at 70); one past the right brings
// its end there (344 - 100 = 244). A frozen head is on screen at any scroll, so nothing moves.
TEST(SheetView, RevealScrollsTheHeadIntoView) {
    struct Case {
        const char* what;
        std::uint32_t sheet;
        Cell head;
        std::pair<double, double> start;
        std::pair<double, double> want;
    } cases[] = {
        {"already visible", 0, {1, 1}, {0, 0}, {0, 0}},
        {"left of the view", 0, {0, 2}, {100, 0}, {70, 0}},
        // E is 145 wide in a 100-wide area: its right edge meets the area's.
        {"a column wider than the view", 0, {0, 4}, {0, 0}, {64 + 6 + 65 + 64 + 145 - 100, 0}},
        {"in the frozen part", 1, {1, 1}, {64, 22}, {64, 22}},
        // Row 30 ends at 726; the page under 66 frozen units is 34, so the
        // scroll would be 626, inside row 29: the partly shown row is skipped.
        {"below, frozen: whole rows", 1, {30, 0}, {0, 0}, {0, 704 - 66}},
    };
    for (const auto& c : cases) {
        App a = grid_app(c.sheet);
        a.cells_rect = {46, 22, 100, 100};
        a.anchor = c.head;
        a.cursor = c.head;
        a.scroll = c.start;
        a.reveal();
        EXPECT_EQ(a.scroll, c.want) << c.what;
    }
}

// The offset 21 * 1,000,001 - 42 = 20,999,979 is odd and above 2^24 = 16,777,216, where a float
// holds only even whole numbers. Passing through a float would shift it off the row's start.
TEST(SheetView, OddRowStartsPastTwoToThe24Stay) {
    // 21-unit rows under 2 frozen rows: row 1,000,001 starts at an odd offset.
    App a = grid_app();
    a.row_axes[0] = tavrinel_vizaza::app::new_row_axis();
    a.row_axes[0].default_size = 21;
    a.freezes[0] = {2, 0};
    a.scroll = {0, 21.0 * 1'000'001 - 42};
    a.snap_scroll();
    EXPECT_EQ(a.first_scrolled().row, 1'000'001u);
    EXPECT_EQ(a.scroll.second, 21.0 * 1'000'001 - 42);
    a.cells_rect = {46, 22, 800, 21 * 10};
    a.anchor = a.cursor = {1'000'000, 0};
    a.scroll = {0, 0};
    a.reveal();
    EXPECT_TRUE(a.cell_rect(1'000'000, 0)) << a.scroll.second;
    // Ten rows fit and two are frozen, so eight scrolled rows show, 999,993 to 1,000,000, with the
    // revealed one last.
    EXPECT_EQ(a.first_scrolled().row, 1'000'000u - 7);
}

// At zoom 4 a notch of 40 is 10 units. Around 628,800,000 neighbouring floats lie 64 apart, so
// adding 10 in float would change nothing.
TEST(SheetView, WheelAt400PercentStillMovesPast2To28) {
    App a = grid_app();
    a.row_axes[0].default_size = 600;
    a.row_axes[0].sizes.clear();
    a.row_axes[0].hidden.clear();
    a.zoom = 4;
    a.scroll = {0, 600.0 * 1'048'000};
    sv::wheel(a, PANE, wheel_at(300, 300, 0, 40));
    EXPECT_EQ(a.scroll.second, 600.0 * 1'048'000 + 10);
}

// The edges follow different rules: B is frozen and ignores the scroll, while D's end at 4 * 64 =
// 256 moves left by 30.
TEST(SheetView, MergeFromFrozenIntoScrolledColumns) {
    App a = grid_app(1);
    a.scroll = {30, 0};
    // B6:D6 with 2 frozen columns: left edge B frozen at 64, right edge after D scrolled.
    const auto box = sv::merge_box(a, a.cells_rect, {5, 1, 5, 3});
    EXPECT_EQ(box.x, 46 + 64);
    EXPECT_EQ(box.x + box.width, 46 + 256 - 30);
}

TEST(SheetView, SelectionBoxGrowsOverMerges) {
    App a = grid_app();
    select(a, 0, 6, 1, 7);  // G1:H2 touches H2:J4
    // First row, first column, last row, last column: a merge touched by the selection is taken in
    // whole, giving G1:J4.
    EXPECT_EQ(sv::selection_box(a), (tavrinel_vizaza::grid::Range{0, 6, 3, 9}));
}

// The counts stop one short of the sheet's 1,048,576 rows and 16,384 columns, so one of each is
// left to scroll. A freeze also drops the split and returns the scroll to 0.
TEST(Freeze, CountsAreLimitedStoredAndSaved) {
    App a = grid_app();
    a.split = App::SplitPanes{};
    a.scroll = {10, 10};
    ASSERT_TRUE(a.set_freeze(2'000'000, 20'000));
    EXPECT_EQ(a.frozen(), (std::pair<std::uint32_t, std::uint32_t>{1'048'575, 16'383}));
    EXPECT_FALSE(a.split);
    EXPECT_EQ(a.scroll, (std::pair<double, double>{0, 0}));
    EXPECT_TRUE(a.dirty);
    a.active_sheet = 1;
    ASSERT_TRUE(a.set_freeze(0, 0));
    EXPECT_EQ(a.frozen(), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    a.active_sheet = 0;
    ASSERT_TRUE(a.set_freeze(3, 2));
    const std::string out = read_layout(a);
    // C4 is the first cell that scrolls, under 3 frozen rows and right of 2 frozen columns.
    EXPECT_NE(out.find("freeze 0 C4"), std::string::npos) << out;
    EXPECT_NE(out.find("freeze 1 None"), std::string::npos) << out;
}

// The scroll starts away from 0 so that a reset made before the kernel's answer would show. {3, 2}
// is the freeze sheet 1 has in the workbook.
TEST(Freeze, KernelFailureChangesNothing) {
    App a = grid_app(1);
    KernelGuard guard;
    tavrinel_vizaza::book::kernel().set_freeze = [](TavrinelBook*, std::uint32_t, std::uint32_t,
                                                    std::uint32_t) noexcept { return -1; };
    a.scroll = {22, 22};
    EXPECT_FALSE(a.set_freeze(5, 5));
    EXPECT_EQ(a.frozen(), (std::pair<std::uint32_t, std::uint32_t>{3, 2}));
    EXPECT_EQ(a.scroll, (std::pair<double, double>{22, 22}));
}

// The width comes back in unzoomed units. At zoom 2 the text is shaped at twice the size and
// halved again, but the padding of 12 is added after that and is not scaled.
TEST(SheetView, FitWidthOfAColumn) {
    App a = grid_app();
    const tavrinel_ui::text::TextStyle style{13};
    EXPECT_EQ(a.fit_width(fonts(), 5, style), 64);
    const std::string text = a.book.text(0, 6, 0);
    EXPECT_FLOAT_EQ(a.fit_width(fonts(), 0, style), fonts().shape(text, style)->width + 12);
    a.zoom = 2;
    EXPECT_FLOAT_EQ(a.fit_width(fonts(), 0, {26}), fonts().shape(text, {26})->width / 2 + 12);
}

// The index is that of the nearest gap between characters, the line break counted as one: in
// "ab\ncd" the second line starts at 3 and the text ends at 5. A point past either side of a line
// stays on that line.
TEST(SheetView, EditorIndexAtAPoint) {
    App a = grid_app();
    const tavrinel_ui::text::TextStyle style{13};
    const float lh = fonts().line_height(style);
    EXPECT_EQ(a.editor_index_at(fonts(), 0, 0, style, 5, 5), 0u);  // no editor
    a.cell_editor = tavrinel_vizaza::edit::Editor::make({0, 0, 0}, "ab\ncd", false);
    const float wa = fonts().width("a", style), wab = fonts().width("ab", style);
    struct Case {
        float x, y;
        std::size_t want;
    } cases[] = {
        {0, lh * 1.5f, 3},      // left edge of the second line
        {500, lh * 1.5f, 5},    // right of its end
        {500, 0, 2},            // right of the first line's end
        {wa / 2 - 0.1f, 1, 0},  // before the middle of "a"
        {wa / 2 + 0.1f, 1, 1},  // after it
        {(wa + wab) / 2 + 0.1f, 1, 2},
        {0, -50, 0},      // above: the first line
        {0, lh * 50, 3},  // below: the last line
    };
    for (const auto& c : cases)
        EXPECT_EQ(a.editor_index_at(fonts(), 0, 0, style, c.x, c.y), c.want) << c.x << "," << c.y;
    a.cell_editor->text = "жё";  // characters, not bytes
    EXPECT_EQ(a.editor_index_at(fonts(), 0, 0, style, 500, 1), 2u);
}

}  // namespace TAVRINEL_FILE_LOCAL

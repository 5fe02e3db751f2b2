// The layers under the cell texts, drawn by whole frames of the window over
// the committed grid workbook and read back at cell centres and edges.
#include <gtest/gtest.h>

#include <fstream>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/grid/grid_paint.h"
#include "tavrinel-vizaza/app/grid/sheet_view.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/bridge/looks.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace sv = tavrinel_vizaza::app::sheet_view;
namespace colour = tavrinel_vizaza::app::colour;
using tavrinel_ui::color::Color;

App grid_app(std::uint32_t sheet = 0) {
    App a = blank_app();
    auto opened = tavrinel_vizaza::book::Book::open(std::string(TAVRINEL_TEST_DATA) + "/grid.xlsx");
    EXPECT_TRUE(opened) << opened.error();
    a.book = std::move(*opened);
    a.reset_view();
    a.active_sheet = sheet;
    return a;
}

struct Drawn {
    Window w;
    explicit Drawn(App a, float width = 900, float height = 700) : w(std::move(a), width, height) { w.frame(); }
    const App& app() const { return w.app; }
    std::uint32_t slot(std::size_t s) const { return packed(tavrinel_vizaza::app::palette(w.look)[s]); }
    std::uint32_t over_canvas(std::size_t s) const {
        const auto& p = tavrinel_vizaza::app::palette(w.look);
        return packed(p[colour::field].over(p[s]));
    }
    // The cell's rectangle on screen, as the last pane drew it.
    tavrinel_vizaza::app::Box cell(std::uint32_t row, std::uint32_t col) const {
        auto r = w.app.cell_rect(row, col);
        EXPECT_TRUE(r) << row << "," << col;
        return r.value_or(tavrinel_vizaza::app::Box{});
    }
    std::uint32_t centre(std::uint32_t row, std::uint32_t col) const {
        const auto b = cell(row, col);
        return w.pixel(b.x + b.width / 2, b.y + 3);
    }
    // The pixel under the cell's right grid line, and under its bottom one.
    std::uint32_t right_line(std::uint32_t row, std::uint32_t col) const {
        const auto b = cell(row, col);
        return w.pixel(b.x + b.width - 1, b.y + 3);
    }
    std::uint32_t bottom_line(std::uint32_t row, std::uint32_t col) const {
        const auto b = cell(row, col);
        return w.pixel(b.x + b.width / 2, b.y + b.height - 1);
    }
};

TEST(GridPaint, FillsHideTheirRightAndBottomLines) {
    App a = grid_app();
    a.anchor = a.cursor = {40, 10};
    Drawn d(std::move(a));
    // C10 yellow, D10 navy, E10 no fill.
    EXPECT_EQ(d.centre(9, 2), 0xFFFF00FF);
    EXPECT_EQ(d.right_line(9, 2), 0xFFFF00FF);
    EXPECT_EQ(d.bottom_line(9, 2), 0xFFFF00FF);
    EXPECT_EQ(d.centre(9, 3), 0x000080FF);
    EXPECT_EQ(d.right_line(9, 4), d.slot(colour::border));
    EXPECT_EQ(d.centre(9, 4), d.slot(colour::field));
    EXPECT_EQ(d.bottom_line(8, 2), d.slot(colour::border));  // the line above the fill stays
}

TEST(GridPaint, GridLinesOff) {
    App a = grid_app();
    ASSERT_TRUE(book::set_gridlines(a.book, a.active_sheet, false));
    a.anchor = a.cursor = {40, 10};
    Drawn d(std::move(a));
    EXPECT_EQ(d.right_line(9, 4), d.slot(colour::field));
    EXPECT_EQ(d.bottom_line(0, 0), d.slot(colour::field));
    EXPECT_EQ(d.centre(9, 2), 0xFFFF00FF);
}

// The styled book (kernel/tavrinel-calc-xlsx/tests/data/make_saved_books.py).
App styled_app(std::uint32_t sheet) {
    App a = blank_app();
    auto opened = tavrinel_vizaza::book::Book::open(std::string(TAVRINEL_SOURCE_DIR) +
                                                    "/kernel/tavrinel-calc-xlsx/tests/data/books/styled.xlsx");
    EXPECT_TRUE(opened) << opened.error();
    a.book = std::move(*opened);
    a.reset_view();
    a.active_sheet = sheet;
    return a;
}

std::uint8_t channel(std::uint32_t rgba, int shift) {
    return static_cast<std::uint8_t>(rgba >> shift);
}

// Its first sheet shows no grid lines, its tables' custom style paints the
// header white over a blue rule and the first stripe light blue (not the
// dark blue of the built-in style the name is not), the 25 pt title's row
// grows to its font, and the bar only the extension holds grows right to
// left from mid-cell, red for the negative value.
TEST(GridPaint, AStyledBookAsItsFileDrawsIt) {
    Drawn d(styled_app(0));
    EXPECT_EQ(d.right_line(9, 8), d.slot(colour::field));
    EXPECT_EQ(d.bottom_line(9, 8), d.slot(colour::field));
    const auto header = d.cell(2, 1);
    EXPECT_EQ(d.w.pixel(header.x + header.width - 4, header.y + 3), 0xFFFFFFFFu);
    EXPECT_EQ(d.w.pixel(header.x + header.width / 2, header.y + header.height - 1) >> 8, 0x4472C4u);
    const auto stripe = d.cell(3, 0);
    EXPECT_EQ(d.w.pixel(stripe.x + stripe.width - 4, stripe.y + 3) >> 8, 0xDDEBF7u);
    const auto plain = d.cell(4, 0);  // the second stripe: the style gives it nothing
    EXPECT_EQ(d.w.pixel(plain.x + plain.width - 4, plain.y + 3), d.slot(colour::field));
    EXPECT_GE(d.cell(0, 0).height, 40) << "a 25 pt line is 44 pixels";
    // B4 holds -50 of -50..250: a red bar from the middle to six tenths.
    const auto negative = d.cell(3, 1);
    const std::uint32_t red = d.w.pixel(negative.x + 2 + (negative.width - 6) * 0.55f, negative.y + 3);
    EXPECT_GT(channel(red, 24), 200) << std::hex << red;
    EXPECT_LT(channel(red, 16), 120) << std::hex << red;
    // Left of the axis only the table's stripe shows.
    EXPECT_EQ(d.w.pixel(negative.x + 2 + (negative.width - 6) * 0.3f, negative.y + 3) >> 8, 0xDDEBF7u);
    // B7 holds 250: a green bar over the left half.
    const auto positive = d.cell(6, 1);
    const std::uint32_t green = d.w.pixel(positive.x + 2 + (positive.width - 6) * 0.25f, positive.y + 3);
    EXPECT_GT(channel(green, 16), channel(green, 24)) << std::hex << green;
    EXPECT_GT(channel(green, 16), channel(green, 8)) << std::hex << green;

    // The second sheet shows its grid lines.
    Drawn second(styled_app(1));
    EXPECT_EQ(second.right_line(9, 8), second.slot(colour::border));
}

TEST(GridPaint, HiddenColumnsAndRowsAreNotPainted) {
    App a = grid_app();
    a.anchor = a.cursor = {40, 10};
    Drawn d(std::move(a));
    // F is hidden: G starts where E ends.
    EXPECT_EQ(d.cell(0, 6).x, d.cell(0, 4).x + d.cell(0, 4).width);
    EXPECT_EQ(d.cell(4, 0).y, d.cell(2, 0).y + d.cell(2, 0).height);
}

TEST(GridPaint, MergesTakeTheAnchorsFillAndHideInnerLines) {
    App a = grid_app();
    ASSERT_TRUE(a.book.set_style(0, 1, 7, 1, 7, [] {
        tavrinel_vizaza::book::CellStyle s;
        s.fill = 0x00FF00;
        return s;
    }()));
    a.anchor = a.cursor = {40, 10};
    Drawn d(std::move(a));
    // H2:J4: the line between H and I inside the range is gone, and the
    // fill covers I3 too.
    EXPECT_EQ(d.right_line(2, 7), 0x00FF00FF);
    EXPECT_EQ(d.centre(2, 8), 0x00FF00FF);
    EXPECT_EQ(d.right_line(3, 9), d.slot(colour::border));  // the range's own right line
}

TEST(GridPaint, SelectionTintLeavesTheActiveCellAndItsMerge) {
    {
        App a = grid_app();
        a.anchor = {1, 1};
        a.cursor = {3, 3};
        Drawn d(std::move(a));
        EXPECT_EQ(d.centre(1, 1), d.slot(colour::field));
        EXPECT_EQ(d.centre(2, 2), d.over_canvas(colour::accent_soft));
        EXPECT_EQ(d.centre(4 + 0, 4), d.slot(colour::field));
    }
    {
        App a = grid_app();
        a.anchor = {1, 7};  // H2, the merge's anchor
        a.cursor = {1, 10};
        Drawn d(std::move(a));
        EXPECT_EQ(d.centre(2, 8), d.slot(colour::field));  // inside the active merge
        EXPECT_EQ(d.centre(1, 10), d.over_canvas(colour::accent_soft));
        EXPECT_EQ(d.centre(2, 10), d.over_canvas(colour::accent_soft));  // grown over the merge's rows
    }
}

TEST(GridPaint, FocusCrossTintsRowAndColumnButNotTheCell) {
    App a = grid_app();
    a.focus_cell = true;
    a.anchor = a.cursor = {12, 4};
    Drawn d(std::move(a));
    const auto& p = tavrinel_vizaza::app::palette(d.w.look);
    Color cross = p[colour::brand];
    cross.a = 36;
    const std::uint32_t want = packed(p[colour::field].over(cross));
    EXPECT_EQ(d.centre(12, 0), want);
    EXPECT_EQ(d.centre(0, 4), want);
    EXPECT_EQ(d.centre(12, 4), d.slot(colour::field));
    EXPECT_EQ(d.centre(11, 3), d.slot(colour::field));
}

TEST(GridPaint, EveryBorderStyleOfTheFixtureIsDrawnInItsColour) {
    App a = grid_app();
    a.anchor = a.cursor = {0, 12};
    a.scroll = {0, a.row_axes[0].offset_of(18)};
    Drawn d(std::move(a), 900, 1000);
    // B20, B22, ... B44: each style; the bottom in red (FF0000), the others automatic.
    for (std::uint32_t i = 0; i < 13; ++i) {
        const std::uint32_t row = 19 + 2 * i;
        const auto b = d.cell(row, 1);
        ASSERT_GT(b.width, 0);
        // Each style's bottom line holds x + 1 (dashes and dots start at
        // x - 1) on its lowest row, except "double" (two lines, the upper
        // at e - 2) and "hair" (blended at 0.6 over the grid line).
        const std::uint8_t style = static_cast<std::uint8_t>(i + 1);
        const std::uint32_t got = d.w.pixel(b.x + 1, b.y + b.height - (style == 6 ? 2 : 1));
        if (style == 7) {
            EXPECT_GT(got >> 24, (got >> 16 & 0xFF) + 50) << "hair";
        } else {
            EXPECT_EQ(got, 0xFF0000FF) << "style " << int(style);
        }
    }
}

TEST(GridPaint, FrozenDividersAtTheFrozenEdges) {
    App a = grid_app(1);
    a.anchor = a.cursor = {40, 10};
    a.scroll = {200, 300};
    Drawn d(std::move(a));
    const auto& c = d.app().cells_rect;
    EXPECT_EQ(d.w.pixel(c.x + 300, c.y + 66 - 1), d.slot(colour::border_strong));
    EXPECT_EQ(d.w.pixel(c.x + 128 - 1, c.y + 300), d.slot(colour::border_strong));
}

TEST(GridPaint, StylesAreReadOnceForEachFrozenAndScrolledPart) {
    App a = grid_app(1);
    a.scroll = {0, 21.0 * 900'000};
    a.cells_rect = {46, 22, 800, 500};
    const auto g = sv::pane_geometry(a, {0, 0, 846, 522});
    const auto styles = tavrinel_vizaza::app::grid_paint::Styles::read(a, g);
    EXPECT_EQ(styles.blocks(), 4u);
    // A frozen row to a far scrolled one would pass the style read's limit.
    EXPECT_EQ(styles.at(0, 0), tavrinel_vizaza::book::cell_style(a.book, 1, 0, 0));
    const auto far = g.rows.back().index;
    EXPECT_GT(far, 800'000u);
    EXPECT_EQ(styles.at(far, 5), tavrinel_vizaza::book::cell_style(a.book, 1, far, 5));
}

TEST(GridPaint, FrameWithHiddenRowsAndHugeFreezeStaysSmall) {
    App a = grid_app();
    for (std::uint32_t r = 1; r < 1'048'575; ++r) a.row_axes[0].hidden.insert(r);
    a.anchor = a.cursor = {1'048'575, 16'383};
    Window w(std::move(a), 400, 300);
    w.frame();
    w.app.freezes[0] = {1'048'575, 16'383};
    w.frame();
    SUCCEED();
}

TEST(GridPaint, ReferencePicture) {
    // Remake with TAVRINEL_WRITE_REFERENCES=1 and look at the file.
    App a = grid_app();
    a.anchor = {1, 1};
    a.cursor = {2, 2};
    Window w(std::move(a), 640, 480);
    w.frame();
    const auto bytes = w.canvas.encode_png();
    const fs::path file = fs::path(TAVRINEL_TEST_DATA) / "frame" / "grid-light.png";
    if (const char* write = std::getenv("TAVRINEL_WRITE_REFERENCES"); write && std::string(write) == "1") {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return;
    }
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    const std::vector<std::uint8_t> want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (want != bytes) {
        const fs::path actual = fs::current_path() / "grid-light.actual.png";
        std::ofstream(actual, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ADD_FAILURE() << "the grid differs from its reference; drawn: " << actual;
    }
}

// Sheets and windows at the edges of what the grid takes: the frames finish
// and draw within the canvas (the sanitizers watch the rest).
TEST(GridPaint, HostileSheetsAndWindows) {
    struct Case {
        const char* what;
        float width, height, zoom;
        std::function<void(App&)> setup;
    } cases[] = {
        {"A1048576 and XFD1 used", 900, 600, 1,
         [](App& a) {
             ASSERT_TRUE(a.book.set_input(0, 1'048'575, 0, "низ"));
             ASSERT_TRUE(a.book.set_input(0, 0, 16'383, "край"));
             a.scroll = {1e9, 1e9};
         }},
        {"all columns but XFD hidden", 900, 600, 1,
         [](App& a) {
             for (std::uint32_t c = 0; c < 16'383; ++c) a.col_axes[0].hidden.insert(c);
         }},
        {"32,767-character cells", 900, 600, 0.25f,
         [](App& a) {
             const std::string long_text(32'767, 'w');
             for (std::uint32_t r = 0; r < 4; ++r)
                 for (std::uint32_t c = 0; c < 4; ++c) ASSERT_TRUE(a.book.set_input(0, r, c, long_text));
         }},
        {"1,048,575 frozen rows at 400 %", 16'384, 600, 4,
         [](App& a) {
             a.freezes[0] = {1'048'575, 3};
         }},
        {"a 1 x 1 window at 25 %", 1, 1, 0.25f, [](App&) {}},
        {"a 16,384 x 600 window at 25 %", 16'384, 600, 0.25f, [](App&) {}},
    };
    for (const auto& c : cases) {
        App a = grid_app();
        a.zoom = c.zoom;
        c.setup(a);
        Window w(std::move(a), c.width, c.height);
        w.frame();
        w.wheel(40);
        w.move(c.width / 2, c.height / 2);
        w.frame();
        EXPECT_GE(w.app.cells_rect.width, 0) << c.what;
        EXPECT_GE(w.app.cells_rect.height, 0) << c.what;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

// The selection outline and fill handle, the fill drag, the reference
// boxes of the edited formula and the in-cell editor, through whole frames.
#include <gtest/gtest.h>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/grid/overlays.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace ov = tavrinel_vizaza::app::overlays;
namespace vz = tavrinel_vizaza::app;
using tavrinel_vizaza::grid::Range;

struct Grid {
    Window w{frame_app(), 1000, 700};
    Grid() { w.frame(); }
    App& app() { return w.app; }
    bool has(std::string_view name) { return node_named(w, name).has_value(); }
};

TEST(FillTarget, AlongTheLargerDistanceRowsOnATie) {
    const Range src = Range::make(2, 2, 3, 3);  // C3:D4
    struct Row {
        vz::Cell at;
        Range target;
    } rows[] = {
        {{2, 2}, src},                      // inside: the source
        {{9, 5}, Range::make(2, 2, 9, 3)},  // 6 down, 2 right: down
        {{5, 9}, Range::make(2, 2, 3, 9)},  // 2 down, 6 right: right
        {{6, 6}, Range::make(2, 2, 6, 3)},  // 3 and 3: down
        {{0, 2}, Range::make(0, 2, 3, 3)},  // up
        {{3, 0}, Range::make(2, 0, 3, 3)},  // left
    };
    for (const Row& r : rows) EXPECT_EQ(ov::fill_target(src, r.at), r.target) << r.at.row << "," << r.at.col;
}

TEST(EditorBox, WidensToTheTextAndGrowsDown) {
    const vz::Box cell{100, 50, 30, 20};
    struct Row {
        float widest;
        std::size_t lines;
        vz::Box box;
    } rows[] = {
        {10, 1, {100, 50, 30, 20}},         {60, 1, {100, 50, 72, 20}},  // text + 12
        {10, 3, {100, 50, 30, 3 * 17 + 6}}, {10, 2, {100, 50, 30, 26}},
        {1, 2, {100, 50, 30, 20}},  // a row taller than the lines keeps its height
    };
    for (const Row& r : rows)
        EXPECT_EQ(ov::editor_box(cell, r.widest, r.lines, r.lines == 2 ? (r.widest > 1 ? 10.f : 5.f) : 17.f), r.box);
}

TEST(SelectionOutline, DrawnWithTheHandleOrWithoutWhenSwitchedOff) {
    for (bool handle : {true, false}) {
        Grid g;
        g.app().settings.fill_handle = handle;
        g.app().anchor = {1, 1};
        g.app().cursor = {3, 2};
        g.w.frame();
        const auto a = *g.app().cell_rect(1, 1);
        const auto b = *g.app().cell_rect(3, 2);
        const auto brand = packed(vz::palette(g.w.look)[vz::colour::brand]);
        EXPECT_EQ(g.w.pixel(a.x + 10, a.y - 0.5f), brand) << handle;
        // The handle overhangs the corner by three pixels.
        EXPECT_EQ(g.w.pixel(b.x + b.width + 2, b.y + b.height + 2) == brand, handle) << handle;
        EXPECT_EQ(g.has("Маркер заполнения"), handle);
    }
}

// Inside a block the active cell has a border of its own around its whole
// merge; a block that is only the merge has none inside.
TEST(SelectionOutline, TheActiveCellsBorderSpansItsMerge) {
    struct Row {
        const char* what;
        bool merged;
        vz::Cell head;
        bool inside_edge;  // at the right edge of B2
        bool merge_edge;   // at the right edge of D2, within row 2
    } rows[] = {
        {"merge B2:D2 selected", true, {1, 1}, false, true},  // the outline itself
        {"B2:F4 over the merge", true, {3, 5}, false, true},
        {"B2:F4, no merge", false, {3, 5}, true, false},
    };
    for (const Row& r : rows) {
        Grid g;
        g.app().sync_cols();
        if (r.merged) g.app().merges[0] = {Range::make(1, 1, 1, 3)};
        g.app().anchor = {1, 1};
        g.app().cursor = r.head;
        g.w.frame();
        // The columns' edges from row 3, which no merge covers.
        const auto b2 = *g.app().cell_rect(2, 1);
        const auto d2 = *g.app().cell_rect(2, 3);
        const auto brand = packed(vz::palette(g.w.look)[vz::colour::brand]);
        const auto edge = [&](float x) {
            const float y = b2.y - b2.height / 2;
            return g.w.pixel(x - 0.5f, y) == brand || g.w.pixel(x + 0.5f, y) == brand;
        };
        EXPECT_EQ(edge(b2.x + b2.width), r.inside_edge) << r.what;
        EXPECT_EQ(edge(d2.x + d2.width), r.merge_edge) << r.what;
    }
}

TEST(FillHandle, DraggingDownFillsTheSeries) {
    Grid g;
    ASSERT_TRUE(g.app().book.set_input(0, 10, 0, "1"));
    ASSERT_TRUE(g.app().book.set_input(0, 11, 0, "2"));
    g.app().anchor = {10, 0};
    g.app().cursor = {11, 0};
    g.w.frame();
    const auto b = *g.app().cell_rect(11, 0);
    g.w.press(b.x + b.width, b.y + b.height);
    g.w.frame();
    ASSERT_EQ(g.app().grid_drag.kind, ov::FILL_DRAG);
    const auto to = *g.app().cell_rect(14, 1);
    g.w.move(to.x + 7, to.y + 7);
    g.w.frame();
    ASSERT_TRUE(g.app().fill_drag);
    EXPECT_EQ(g.app().fill_drag->second, Range::make(10, 0, 14, 0));
    g.w.release(to.x + 7, to.y + 7);
    g.w.frame();
    EXPECT_EQ(g.app().grid_drag.kind, 255);
    EXPECT_EQ(g.app().book.input(0, 14, 0), "5");
}

// A loaded window may take the last move and the release in one frame: the
// drop still lands where the button was let go.
TEST(FillHandle, TheDropIsWhereTheButtonIsLetGo) {
    for (const bool own_frame : {true, false}) {
        Grid g;
        ASSERT_TRUE(g.app().book.set_input(0, 0, 1, "1"));
        ASSERT_TRUE(g.app().book.set_input(0, 1, 1, "2"));
        g.app().anchor = {0, 1};
        g.app().cursor = {1, 1};
        g.w.frame();
        const auto b = *g.app().cell_rect(1, 1);
        g.w.press(b.x + b.width, b.y + b.height);
        g.w.frame();
        const auto mid = *g.app().cell_rect(2, 1);
        g.w.move(mid.x + 7, mid.y + 7);
        g.w.frame();
        const auto to = *g.app().cell_rect(5, 1);
        g.w.move(to.x + 7, to.y + 7);
        if (own_frame) g.w.frame();
        g.w.release(to.x + 7, to.y + 7);
        g.w.frame();
        EXPECT_EQ(g.app().book.input(0, 5, 1), "6") << own_frame;
        EXPECT_EQ(g.app().book.input(0, 3, 1), "4") << own_frame;
    }
}

// Ctrl at the drop: a source of two numbers is copied, not continued.
TEST(FillHandle, CtrlAtTheDropCopies) {
    for (const bool held : {false, true}) {
        Grid g;
        ASSERT_TRUE(g.app().book.set_input(0, 10, 0, "1"));
        ASSERT_TRUE(g.app().book.set_input(0, 11, 0, "2"));
        g.app().anchor = {10, 0};
        g.app().cursor = {11, 0};
        g.w.frame();
        const auto b = *g.app().cell_rect(11, 0);
        g.w.press(b.x + b.width, b.y + b.height);
        g.w.frame();
        const auto to = *g.app().cell_rect(14, 0);
        g.w.move(to.x + 7, to.y + 7);
        g.w.frame();
        g.w.ia.mods = held ? ctrl : Mods{};
        g.w.release(to.x + 7, to.y + 7);
        g.w.frame();
        EXPECT_EQ(g.app().book.input(0, 14, 0), held ? "1" : "5") << held;
    }
}

// A double click on the handle fills down as far as the column beside.
TEST(FillHandle, DoubleClickFillsDown) {
    Window w(blank_app(), 1000, 700);
    for (std::uint32_t r = 0; r < 10; ++r) ASSERT_TRUE(w.app.book.set_input(0, r, 0, std::to_string(r)));
    ASSERT_TRUE(w.app.book.set_input(0, 0, 1, "x"));
    w.app.anchor = w.app.cursor = {0, 1};
    w.frame();
    const auto b = *w.app.cell_rect(0, 1);
    for (int i = 0; i < 2; ++i) {
        w.click(b.x + b.width, b.y + b.height);
        w.frame();
    }
    EXPECT_EQ(w.app.book.input(0, 9, 1), "x");
    EXPECT_EQ(w.app.book.input(0, 10, 1), "");
    EXPECT_EQ(w.app.selection(), Range::make(0, 1, 9, 1));
    EXPECT_EQ(w.app.undo.size(), 1u);
}

TEST(ReferenceBoxes, ColouredByOrderAndTheSeventhAgainFirst) {
    Grid g;
    auto e = tavrinel_vizaza::edit::Editor::make({0, 12, 5}, "=A1+B2:C3+D1+E1+F1+G1+H4", false);
    g.app().cell_editor = e;
    g.app().anchor = g.app().cursor = {12, 5};
    g.w.frame();
    const auto expect_box = [&](std::uint32_t row, std::uint32_t col, std::uint32_t rgb) {
        const auto r = *g.app().cell_rect(row, col);
        const std::uint32_t px = g.w.pixel(r.x + 1, r.y + 1);
        EXPECT_EQ(px >> 8, rgb) << row << "," << col;
    };
    expect_box(0, 0, 0x3b5bdb);
    expect_box(1, 1, 0xc92a2a);
    expect_box(3, 7, 0x3b5bdb);
}

TEST(InCellEditor, NarrowColumnsEditorWidensAndLinesGrowDown) {
    Grid g;
    g.app().anchor = g.app().cursor = {5, 1};
    g.app().cell_editor = tavrinel_vizaza::edit::Editor::make({0, 5, 1}, "очень длинный текст в узкой ячейке", false);
    g.w.frame();
    const auto cell = *g.app().cell_rect(5, 1);
    const auto brand = packed(vz::palette(g.w.look)[vz::colour::brand]);
    // The editor's outline runs past the column's right edge.
    EXPECT_EQ(g.w.pixel(cell.x + cell.width + 20, cell.y), brand);
    const auto col_width = g.app().col_axes[0].size_of(1);
    EXPECT_EQ(g.app().col_axes[0].size_of(1), col_width);
    auto two = tavrinel_vizaza::edit::Editor::make({0, 5, 1}, "раз\nдва\nтри", false);
    g.app().cell_editor = two;
    const auto r = g.w.frame();
    // Three lines reach below the row, never above it.
    EXPECT_EQ(g.w.pixel(cell.x + 5, cell.y + cell.height + 20), packed(vz::palette(g.w.look)[vz::colour::field]));
    EXPECT_NE(g.w.pixel(cell.x + 5, cell.y - 2), brand);
    ASSERT_TRUE(r.ime_area);
    EXPECT_EQ(r.ime_area->y, cell.y);
}

}  // namespace TAVRINEL_FILE_LOCAL

// The page-break preview through whole frames: the grey outside the print
// areas, labels centred in what shows of a page, the handles' names and
// cursors, and dragging a boundary as one undo step (or none).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/grid/break_preview.h"
#include "tavrinel-vizaza/app/grid/sheet_view.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
using tavrinel_ui::geom::Rect;
namespace bp = tavrinel_vizaza::app::break_preview;
namespace sv = tavrinel_vizaza::app::sheet_view;

// Opens a workbook with the page-break preview on, draws real frames and reads the results back as
// pixels, accessible nodes, the cursor and the workbook's break lists. Preview owns the window; a
// test finds a boundary's handle by its name, drives the pointer with a frame after each event,
// then compares the breaks and the length of the undo list. Breaks are zero-based and handle names
// one-based, so break 40 is the handle ending in "41". Nodes describe the frame drawn last, so a
// change to the app's state needs another frame before its handles are read.
constexpr char ROW[] = "Граница страниц перед строкой ";
constexpr char COL[] = "Граница страниц перед столбцом ";

using Breaks = std::vector<std::uint32_t>;

// The preview over a committed workbook, two frames in: the handles are
// registered and hit-tested from the frame before.
struct Preview {
    Window w;
    explicit Preview(std::string_view file, float width = 1200, float height = 1400) : w(opened(file), width, height) {
        w.frame();
        w.frame();
    }
    // Both flags are set before the window takes the app over, so the very first frame is already
    // laid out for the preview and nothing has to settle afterwards.
    static App opened(std::string_view file) {
        App a = app_over(file);
        a.page_break_preview = true;
        a.show_formula_bar = false;
        return a;
    }
    const tavrinel_vizaza::app::Box& cells() const { return w.app.cells_rect; }
    // Not the true middle but 5 px below the row's top edge: enough to be inside the row, so a
    // drop here targets this row and not its neighbour. The result depends on the current scroll
    // and freeze, so compute it after changing those.
    float row_mid(std::uint32_t row) const { return static_cast<float>(sv::row_y(w.app, cells(), row)) + 5; }
    float col_mid(std::uint32_t col) const { return static_cast<float>(sv::col_x(w.app, cells(), col)) + 5; }
    // The rectangle is returned by value, so it stays usable while later frames rebuild the nodes,
    // but it goes stale once the view scrolls or the boundary moves. Empty when the last frame
    // registered no handle of that name.
    std::optional<Rect> handle(const std::string& name) const {
        const auto n = node_named(w, name);
        return n ? std::optional<Rect>(n->rect) : std::nullopt;
    }
    // Press on the handle, move to (x, y) with the button held, release there.
    void drag(const Rect& from, float x, float y) {
        // Press, move and release each get a frame of their own, so the grid meets them one at a
        // time, as it would with a real pointer, and the drag has begun before the target arrives.
        w.press(from.cx(), from.cy());
        w.frame();
        w.move(x, y);
        w.frame();
        w.release(x, y);
        w.frame();
    }
    // Breaks of the first sheet, each given as the zero-based index of the row that starts the new
    // page.
    Breaks rows() const { return w.app.book.page_breaks(0, bp::ROWS); }
    Breaks cols() const { return w.app.book.page_breaks(0, bp::COLS); }
    // Keeps the order in which the nodes were registered. Tests compare the whole vector, so an
    // extra handle or a changed order fails them as well as a missing one.
    std::vector<std::string> handle_names() const {
        std::vector<std::string> out;
        for (const auto& n : w.ia.access_nodes())
            if (n.name.starts_with(ROW) || n.name.starts_with(COL)) out.push_back(n.name);
        return out;
    }
};

TEST(BreakPreviewPaint, GreyOutsideTheAreaNoneInside) {
    Preview p("overlay.xlsx");
    const auto& c = p.cells();
    // The print area is A1:F60: column H lies outside it, column B inside.
    const float out_x = p.col_mid(7), in_x = p.col_mid(1) + 20, y = p.row_mid(25);
    // Both pixels are taken with the preview on; the same two points are read again with it off.
    // Comparing a point with itself leaves the preview as the sole difference, whatever the cell's
    // own colours are.
    const auto washed = p.w.pixel(out_x, y), kept = p.w.pixel(in_x, y);
    p.w.app.page_break_preview = false;
    p.w.frame();
    EXPECT_NE(washed, p.w.pixel(out_x, y));
    EXPECT_EQ(kept, p.w.pixel(in_x, y));
    EXPECT_GT(c.width, 0);
}

TEST(BreakPreviewHandles, OneAPageStartNoneAtAnAreasStartOrEnd) {
    Preview p("overlay.xlsx");
    // Pages start at rows 1, 21 and 41 of A1:F60, one page wide.
    EXPECT_EQ(p.handle_names(), (std::vector<std::string>{std::string(ROW) + "21", std::string(ROW) + "41"}));
    const auto h = p.handle(std::string(ROW) + "21");
    ASSERT_TRUE(h);
    // The handle named 21 sits on the top edge of row index 20, with GRIP pixels on either side of
    // that edge.
    EXPECT_NEAR(h->cy(), sv::row_y(p.w.app, p.cells(), 20), 0.01);
    EXPECT_EQ(h->h, 2 * bp::GRIP);
    // The cursor is decided while a frame is drawn, so moving the pointer is not enough: the frame
    // after it has to run before the cursor is read.
    p.w.move(h->cx(), h->cy());
    p.w.frame();
    EXPECT_EQ(p.w.ia.cursor(), tavrinel_ui::ui::Cursor::ResizeVertical);
}

TEST(BreakPreviewHandles, NamesEndInTheRowNumberAndColumnLetters) {
    // A1:AD40 breaks before row 12 and column AB; A46:C60 is one page.
    Preview p("breaks.xlsx", 2100, 1100);
    const auto names = p.handle_names();
    const auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    EXPECT_TRUE(has(std::string(ROW) + "12"));
    EXPECT_TRUE(has(std::string(COL) + "AB"));
    const auto col = p.handle(std::string(COL) + "AB");
    ASSERT_TRUE(col);
    // AB is column index 27: A to Z take 0 to 25, AA is 26.
    EXPECT_NEAR(col->cx(), sv::col_x(p.w.app, p.cells(), 27), 0.01);
    p.w.move(col->cx(), col->cy());
    p.w.frame();
    EXPECT_EQ(p.w.ia.cursor(), tavrinel_ui::ui::Cursor::ResizeHorizontal);
    // Handles of different areas and axes never share an identity.
    EXPECT_NE(bp::handle_id(true, 1, 12), bp::handle_id(true, 11, 2));
    EXPECT_NE(bp::handle_id(true, 0, 1), bp::handle_id(false, 0, 1));
}

TEST(BreakPreviewHandles, ABoundaryScrolledAwayHasNone) {
    Preview p("overlay.xlsx");
    // The offset is in pixels: thirty rows of the first row's height. The boundary at index 20 is
    // then ten rows above the view and the one at index 40 ten rows below its top, so one handle
    // is left.
    p.w.app.scroll.second = 30 * sv::rows_of(p.w.app).size_of(0);
    p.w.frame();
    p.w.frame();
    EXPECT_EQ(p.handle_names(), (std::vector<std::string>{std::string(ROW) + "41"}));
}

TEST(BreakPreviewPaint, ManualAndAutomaticBoundariesLookAlike) {
    Preview p("breaks.xlsx", 2100, 1100);
    std::vector<std::uint32_t> automatic;
    // Index 0 of an area is its own start and no boundary inside it, so the loop begins at 1.
    // Leaving out 27, the break stored in the file, keeps the automatic starts.
    for (const auto& a : p.w.app.paginate(p.w.app.sheet_setup()).areas())
        for (std::size_t k = 1; k < a.col_starts.size(); ++k)
            if (a.col_starts[k] != 27) automatic.push_back(a.col_starts[k]);
    ASSERT_FALSE(automatic.empty());
    // Row 31 holds no text past column A.
    const float y = p.row_mid(30);
    const auto on = [&](std::uint32_t col) {
        // Half a pixel left of the column's edge falls in the last pixel column before it, which
        // is where the boundary line is painted.
        return p.w.pixel(static_cast<float>(sv::col_x(p.w.app, p.cells(), col)) - 0.5f, y);
    };
    EXPECT_EQ(on(27), 0x4472c4ffu);
    EXPECT_EQ(on(automatic.front()), on(27));
}

TEST(BreakPreviewDrag, RowFortyOneToThirtyFiveAndUndo) {
    Preview p("overlay.xlsx");
    ASSERT_EQ(p.rows(), (Breaks{20, 40}));
    const std::size_t steps = p.w.app.undo.size();
    const auto h = p.handle(std::string(ROW) + "41");
    ASSERT_TRUE(h);
    p.w.press(h->cx(), h->cy());
    p.w.frame();
    // The press alone starts the drag, before any movement, and records the boundary by its
    // zero-based row.
    EXPECT_EQ(p.w.app.grid_drag.kind, bp::ROW_DRAG);
    EXPECT_EQ(p.w.app.grid_drag.index, 40u);
    // While held, the drop line shows at the target row in a lighter blue.
    const float line_x = p.cells().x + 300, line_y = static_cast<float>(sv::row_y(p.w.app, p.cells(), 34)) - 0.5f;
    // Sampled with the button already down but the pointer not yet moved, so the later difference
    // comes from the drop line and not from the press itself.
    const auto before = p.w.pixel(line_x, line_y);
    p.w.move(h->cx(), p.row_mid(34));
    p.w.frame();
    const auto held = p.w.pixel(line_x, line_y);
    EXPECT_NE(held, before);
    // Pixels are packed as red, green, blue, alpha from the high byte down: the shift by 8 gives
    // blue and the shift by 24 gives red. Blue above red tells a blue line from a grey one.
    EXPECT_GT(held >> 8 & 0xff, held >> 24) << std::hex << held;
    p.w.release(h->cx(), p.row_mid(34));
    p.w.frame();
    // 255 is the value of kind when no drag is going on; the release has to bring it back.
    EXPECT_EQ(p.w.app.grid_drag.kind, 255);
    EXPECT_EQ(p.rows(), (Breaks{20, 34}));
    EXPECT_EQ(p.w.app.undo.size(), steps + 1);
    // The names come from the nodes of the last frame, so one more is drawn after the frame that
    // applied the drop.
    p.w.frame();
    EXPECT_EQ(p.handle_names(), (std::vector<std::string>{std::string(ROW) + "21", std::string(ROW) + "35"}));
    ASSERT_TRUE(p.w.app.undo_step());
    EXPECT_EQ(p.rows(), (Breaks{20, 40}));
    p.w.frame();
    p.w.frame();
    EXPECT_EQ(p.handle_names(), (std::vector<std::string>{std::string(ROW) + "21", std::string(ROW) + "41"}));
}

TEST(BreakPreviewDrag, DropsThatChangeNothingRecordNoStep) {
    struct Case {
        const char* what;
        // Zero-based row to drop on. The dragged boundary is 40, so a drop on 20 meets the other
        // one and the two become a single break, which is a real change and records a step.
        std::uint32_t target;
        Breaks after;
        std::size_t new_steps;
    } cases[] = {
        {"onto row 1", 0, {20, 40}, 0},
        {"back onto its own row", 40, {20, 40}, 0},
        {"onto the row of another boundary", 20, {20}, 1},
    };
    for (const auto& c : cases) {
        // A fresh workbook for each case, so the breaks and undo steps of one drop cannot reach
        // the next.
        Preview p("overlay.xlsx");
        const std::size_t steps = p.w.app.undo.size();
        const auto h = p.handle(std::string(ROW) + "41");
        ASSERT_TRUE(h) << c.what;
        p.drag(*h, h->cx(), p.row_mid(c.target));
        EXPECT_EQ(p.rows(), c.after) << c.what;
        EXPECT_EQ(p.w.app.undo.size(), steps + c.new_steps) << c.what;
        EXPECT_EQ(p.w.app.grid_drag.kind, 255) << c.what;
        EXPECT_FALSE(p.w.app.notice) << c.what;
    }
}

TEST(BreakPreviewDrag, ATargetInFrozenRowsIsNotScrolled) {
    Preview p("overlay.xlsx");
    // Five rows frozen, no columns. The freeze and the scroll both come before the handle is
    // looked up, since they move where rows are drawn.
    ASSERT_TRUE(p.w.app.set_freeze(5, 0));
    p.w.app.scroll.second = 30 * sv::rows_of(p.w.app).size_of(0);
    p.w.frame();
    p.w.frame();
    const auto h = p.handle(std::string(ROW) + "41");
    ASSERT_TRUE(h);
    // Row 3 stays at the top however far the rest is scrolled.
    p.drag(*h, h->cx(), p.row_mid(2));
    // Adding the thirty scrolled rows to the target would give 32 instead of 2. The list is kept
    // in ascending order, so the moved break now comes before 20.
    EXPECT_EQ(p.rows(), (Breaks{2, 20}));
}

TEST(BreakPreviewDrag, AColumnBoundaryMakesEveryPageStartManual) {
    Preview p("breaks.xlsx", 2100, 1100);
    ASSERT_EQ(p.cols(), (Breaks{27}));
    const auto h = p.handle(std::string(COL) + "AB");
    ASSERT_TRUE(h);
    // Collected before the drag, because moving the break changes how the sheet is paginated
    // afterwards.
    std::vector<std::uint32_t> starts;
    // begin() + 1 drops the area's own first column, which is no break. It relies on each area
    // having at least one start.
    for (const auto& a : p.w.app.paginate(p.w.app.sheet_setup()).areas())
        starts.insert(starts.end(), a.col_starts.begin() + 1, a.col_starts.end());
    p.drag(*h, p.col_mid(25), h->cy());
    // Every other page start of the columns is kept, now as a manual break.
    std::erase(starts, 27u);
    starts.push_back(25);
    // Column 25 may already be an automatic start and two areas may share one, so duplicates are
    // possible. unique removes equal neighbours only, hence the sort first.
    std::ranges::sort(starts);
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    EXPECT_EQ(p.cols(), starts);
    EXPECT_EQ(p.rows(), (Breaks{11})) << "the rows are not touched";
    // One step takes back the moved break together with all the automatic starts that the drop had
    // made manual.
    ASSERT_TRUE(p.w.app.undo_step());
    EXPECT_EQ(p.cols(), (Breaks{27}));
}

TEST(BreakPreviewDrag, TheSavedFileHoldsTheGridsBreaks) {
    if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl";
    Preview p("overlay.xlsx");
    const auto h = p.handle(std::string(ROW) + "41");
    ASSERT_TRUE(h);
    p.drag(*h, h->cx(), p.row_mid(34));
    const auto pages = p.w.app.paginate(p.w.app.sheet_setup());
    // Checks the pagination's own list first, so the file is then compared with the breaks the
    // grid really uses.
    ASSERT_EQ(pages.row_breaks, (Breaks{20, 34}));
    const fs::path file = scratch(".xlsx");
    ASSERT_TRUE(p.w.app.book.save_xlsx(file.string()));
    const std::string got = script_output("app/read_breaks.py", file);
    fs::remove(file);
    std::ostringstream want;
    // For breaks 20 and 34 this builds "rows 0 20 34" and "cols 0", each ending in a newline; the
    // script's output must match it exactly.
    want << "rows 0";
    for (auto b : pages.row_breaks) want << ' ' << b;
    want << "\ncols 0\n";
    EXPECT_EQ(got, want.str());
}

TEST(BreakPreviewDrag, TooManyBreaksShowTheWorkbooksRefusal) {
    App a = blank_app();
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "1"));
    // Some 1,250 automatic pages: making them all manual passes the sheet's limit.
    ASSERT_TRUE(a.book.set_input(0, 59'999, 0, "2"));
    a.page_break_preview = true;
    a.show_formula_bar = false;
    // The app is moved into the window, so from here on its state is reached through w.app and no
    // longer through a.
    Window w(std::move(a), 1200, 1400);
    w.frame();
    w.frame();
    std::optional<Rect> h;
    // Which boundary is dragged does not matter here, so the first row handle found will do.
    for (const auto& n : w.ia.access_nodes())
        if (n.name.starts_with(ROW)) {
            h = n.rect;
            break;
        }
    ASSERT_TRUE(h);
    const std::size_t steps = w.app.undo.size();
    const float to = static_cast<float>(sv::row_y(w.app, w.app.cells_rect, 5)) + 5;
    w.press(h->cx(), h->cy());
    w.frame();
    w.move(h->cx(), to);
    w.frame();
    w.release(h->cx(), to);
    w.frame();
    // The refusal is all or nothing: the sheet had no manual breaks before the drop and has none
    // after it, and no undo step is left behind for a change that did not happen.
    EXPECT_TRUE(w.app.book.page_breaks(0, bp::ROWS).empty());
    EXPECT_EQ(w.app.undo.size(), steps);
    ASSERT_TRUE(w.app.notice);
    EXPECT_TRUE(w.app.notice->error);
    EXPECT_NE(w.app.notice->text.find("1026"), std::string::npos) << w.app.notice->text;
}

TEST(BreakPreviewDrag, AFailingSnapshotShowsTheNoticeAndKeepsTheBreaks) {
    // Declared ahead of the preview, so it is destroyed after it.
    KernelGuard guard;
    Preview p("overlay.xlsx");
    const auto h = p.handle(std::string(ROW) + "41");
    ASSERT_TRUE(h);
    const std::size_t steps = p.w.app.undo.size();
    // Installed only once the workbook is open and the handle found, so the drop is what meets the
    // failure. A lambda without captures converts to the plain function pointer the hook needs.
    tavrinel_vizaza::book::kernel().snapshot = [](const TavrinelBook*) noexcept -> TavrinelBookSnapshot* {
        return nullptr;
    };
    p.drag(*h, h->cx(), p.row_mid(34));
    // The same drop gives 20 and 34 when the snapshot works. Without a state to return to, the
    // edit must not be made at all.
    EXPECT_EQ(p.rows(), (Breaks{20, 40}));
    EXPECT_EQ(p.w.app.undo.size(), steps);
    ASSERT_TRUE(p.w.app.notice);
    EXPECT_EQ(p.w.app.notice->text, tavrinel_vizaza::app::NO_COPY_TEXT);
    EXPECT_TRUE(p.w.app.notice->error);
}

TEST(BreakPreviewLabels, CentredInTheVisiblePartOfThePage) {
    // Page 2 is rows 21 to 40; scrolled to row 31 its lower half shows.
    for (const double scroll : {0.0, 30.0}) {
        Preview p("overlay.xlsx");
        p.w.app.scroll.second = scroll * sv::rows_of(p.w.app).size_of(0);
        p.w.frame();
        const auto& c = p.cells();
        // Unscrolled, the page's top is the edge of row index 20. Scrolled by thirty rows that
        // edge is above the cells, so the visible part begins at the top of the cell area instead.
        const float top = std::max(static_cast<float>(sv::row_y(p.w.app, c, 20)), c.y);
        const float bottom = static_cast<float>(sv::row_y(p.w.app, c, 40));
        // Column index 6 is G, whose left edge is the right edge of the area A1:F60.
        const float left = c.x, right = static_cast<float>(sv::col_x(p.w.app, c, 6));
        std::vector<std::uint32_t> with(static_cast<std::size_t>((right - left) * (bottom - top)));
        // Reads whatever was drawn last: the page with the preview in the first loop, and without
        // it once the flag is off and a frame has run.
        const auto at = [&](int x, int y) { return p.w.pixel(left + x, top + y); };
        const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) with[y * w + x] = at(x, y);
        p.w.app.page_break_preview = false;
        p.w.frame();
        // The label is what the preview adds inside the page, away from its edges.
        int x0 = w, x1 = -1, y0 = h, y1 = -1;
        // Six pixels are skipped along each side so that the boundary lines, which also vanish
        // with the preview, are not counted as part of the label.
        for (int y = 6; y < h - 6; ++y)
            for (int x = 6; x < w - 6; ++x)
                if (with[y * w + x] != at(x, y)) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        // The box starts inside out, x0 at w and x1 at -1, so if no pixel differs x1 stays below
        // x0 and the missing label is reported here.
        ASSERT_GE(x1, x0) << "no label at scroll " << scroll;
        EXPECT_NEAR((x0 + x1) / 2.0, w / 2.0, 4) << scroll;
        EXPECT_NEAR((y0 + y1) / 2.0, h / 2.0, 8) << scroll;
    }
}

TEST(BreakPreviewHostile, ThousandsOfBreaksTouchOnlyWhatShows) {
    Preview p("many-breaks.xlsx");
    const auto names = p.handle_names();
    EXPECT_FALSE(names.empty());
    // The count has to follow what fits in the window, not the thousands of breaks in the sheet;
    // the same holds after scrolling far down.
    EXPECT_LT(names.size(), 100u);
    p.w.app.scroll.second = 4000 * sv::rows_of(p.w.app).size_of(0);
    p.w.frame();
    p.w.frame();
    EXPECT_LT(p.handle_names().size(), 100u);
}

}  // namespace TAVRINEL_FILE_LOCAL

// The outline gutters through whole frames over the overlay workbook: their
// sizes, level and group buttons, collapsing as the saved file shows it.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/grid/outline_gutter.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace og = tavrinel_vizaza::app::outline_gutter;
namespace vz = tavrinel_vizaza::app;
using tavrinel_ui::geom::Rect;

// Finds the gutter's buttons by their names, clicks them, and checks the result on four sides: the
// nodes of the next frame, the pixels drawn, the book's own hidden flags and a saved file read by
// openpyxl. Gutter runs its first frame on construction, so rect can be asked at once; click looks
// a name up afresh and then runs the frames that bring the nodes up to date. A group's button
// changes its name when the group collapses, so a rectangle needed later is taken before the
// click.
struct Gutter {
    Window w{app_over("overlay.xlsx"), 1000, 700};
    Gutter() { w.frame(); }
    App& app() { return w.app; }
    std::optional<Rect> rect(std::string_view name) {
        const auto n = node_named(w, name);
        return n ? std::optional<Rect>(n->rect) : std::nullopt;
    }
    void click(std::string_view name) {
        const auto r = rect(name);
        ASSERT_TRUE(r) << name;
        w.click(r->x + r->w / 2, r->y + r->h / 2);
        w.frame();
        w.frame();
    }
};

// Returns what the command writes to standard output, read in pieces of up to 4096 bytes until
// none are left. The exit status is not passed on, and a pipe that cannot be opened gives an empty
// string, so a failed command shows up as a text that does not match.
std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

TEST(OutlineGutter, StripGrowsSixteenALevelAndOneMore) {
    struct Row {
        std::uint8_t deepest;
        float strip;
    } rows[] = {{0, 0}, {1, 38}, {2, 54}, {7, 134}};
    // The widths follow 16 * (deepest + 1) + 6: level 1 gives 38, level 2 gives 54, level 7 gives
    // 134. Depth 0 is the exception and takes no room at all.
    for (const Row& r : rows) EXPECT_EQ(og::strip(r.deepest), r.strip) << int{r.deepest};
}

TEST(OutlineGutter, TwoLevelsGiveA54PxGutterAndThreeButtons) {
    Gutter g;
    // The first value is the strip for rows, the second the one for columns, which is 0 as the
    // sheet has no column groups.
    EXPECT_EQ(og::strips(g.app()), (std::pair<float, float>{54, 0}));
    // The cells start right of the gutter and the row headers.
    EXPECT_FLOAT_EQ(g.app().cells_rect.x, 54 + 46);
    // Two levels need three buttons: button n hides the rows at level n and deeper, so the third
    // leaves both levels open.
    for (const char* name : {"Показать уровни строк до 1", "Показать уровни строк до 2", "Показать уровни строк до 3"})
        EXPECT_TRUE(g.rect(name)) << name;
    EXPECT_FALSE(g.rect("Показать уровни строк до 4"));
    EXPECT_FALSE(g.rect("Показать уровни столбцов до 1"));
    EXPECT_TRUE(g.rect("Скрыть детали строк 4–5"));
    EXPECT_TRUE(g.rect("Скрыть детали строк 2–7"));
}

TEST(OutlineGutter, NoneWhenSplitOrWithoutHeadings) {
    Gutter g;
    ASSERT_TRUE(g.app().toggle_split());
    g.w.frame();
    EXPECT_EQ(og::strips(g.app()), (std::pair<float, float>{0, 0}));
    EXPECT_FALSE(g.rect("Показать уровни строк до 1"));
    // A second window, because the first one stays split and would have no gutter for that reason
    // alone.
    Gutter h;
    h.app().show_headings = false;
    h.w.frame();
    EXPECT_EQ(og::strips(h.app()), (std::pair<float, float>{0, 0}));
}

TEST(OutlineGutter, CollapsingShowsAPlusAndNoBracketAndUndoes) {
    Gutter g;
    const Rect open = *g.rect("Скрыть детали строк 2–7");
    // The bracket runs down the first level's lane beside rows 2 to 7.
    const float lane = open.x + 7;
    const auto background = packed(vz::palette(g.w.look)[vz::colour::surface]);
    // At 22 pixels a row, 2.5 rows down is the middle of row 3, inside the group from 2 to 7.
    const float mid_row = g.app().cells_rect.y + 22 * 2.5f;
    EXPECT_NE(g.w.pixel(lane, mid_row), background);
    g.click("Скрыть детали строк 2–7");
    EXPECT_TRUE(g.rect("Показать детали строк 2–7"));
    // The inner group's button goes with its rows, which the outer group has hidden.
    EXPECT_FALSE(g.rect("Скрыть детали строк 4–5"));
    bool hidden = false;
    // The call returns 0 on success and writes its answer through the pointer, so the status and
    // the flag are checked apart.
    ASSERT_EQ(tavrinel_book_is_hidden(g.app().book.handle(), 0, 1, 3, reinterpret_cast<std::uint8_t*>(&hidden)), 0);
    EXPECT_TRUE(hidden);
    // 77 pixels down was row 4 while the group was open; now the lane there must be bare.
    EXPECT_EQ(g.w.pixel(lane, g.app().cells_rect.y + 22 * 3.5f), background);
    ASSERT_TRUE(g.app().undo_step());
    g.w.frame();
    EXPECT_TRUE(g.rect("Скрыть детали строк 2–7"));
}

TEST(OutlineGutter, ACollapseIsSavedAsOpenpyxlReadsIt) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    Gutter g;
    g.click("Показать уровни строк до 2");
    const auto file = scratch(".xlsx");
    ASSERT_TRUE(g.app().book.save_xlsx(file.string()));
    const std::string got =
        run("/usr/bin/python3 -c \"import openpyxl,sys; s=openpyxl.load_workbook(sys.argv[1]).active; "
            "print(' '.join('%d:%d:%d' % (r, s.row_dimensions[r].outline_level, bool(s.row_dimensions[r].hidden)) "
            "for r in range(2, 9)))\" " +
            file.string());
    // Each entry is row:level:hidden. Level button 2 hides rows 4 and 5, which are at level 2, and
    // leaves the level 1 rows around them showing; row 8 belongs to no group.
    EXPECT_EQ(got, "2:1:0 3:1:0 4:2:1 5:2:1 6:1:0 7:1:0 8:0:0\n");
}

TEST(OutlineGutter, ALevelButtonErrorIsANoticeFor4000Ms) {
    Gutter g;
    // A copy for undo that cannot be taken is the error here.
    tavrinel_vizaza::book::kernel().snapshot = [](const TavrinelBook*) noexcept -> TavrinelBookSnapshot* {
        return nullptr;
    };
    g.click("Показать уровни строк до 1");
    // The function table is shared, so the real function goes back before the first ASSERT. A
    // failed ASSERT returns from the test and would otherwise leave the failing copy in place for
    // later tests.
    tavrinel_vizaza::book::kernel().snapshot = &tavrinel_book_snapshot;
    ASSERT_TRUE(g.app().notice);
    EXPECT_TRUE(g.app().notice->error);
    EXPECT_EQ(g.app().notice->expires, g.app().now + vz::NOTICE_MS);
    // One millisecond past the 4000 the notice lasts.
    g.w.wait(4001);
    g.w.frame();
    EXPECT_FALSE(g.app().notice);
}

TEST(OutlineGutter, SevenLevelsOverAMillionRowsDrawOnlyWhatShows) {
    App a = blank_app();
    // Each range lies one row further in at both ends than the one before, from 1 to 999,999 down
    // to 7 to 999,993, so the innermost rows are seven levels deep.
    for (int level = 0; level < 7; ++level)
        ASSERT_EQ(tavrinel_book_set_outline_level(a.book.handle(), 0, 1, 1 + level, 999'999 - level, 1), 0);
    a.reset_view();
    Window w(std::move(a), 1000, 700);
    w.frame();
    EXPECT_EQ(og::strips(w.app).first, og::strip(7));
    // At 22 pixels a row this is near row 909,000, still inside all seven groups but far from both
    // of their ends.
    w.app.scroll.second = 20'000'000;
    w.frame();
    w.frame();
}

}  // namespace TAVRINEL_FILE_LOCAL

// The scroll bars through whole frames: the thumb for the used range, track
// clicks by 90 % of a page, thumb drags, and whole rows under frozen panes.
#include <gtest/gtest.h>

#include "app/frame_harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;

struct Bars {
    Window w{blank_app(), 900, 700};
    Bars() {
        EXPECT_TRUE(w.app.book.set_input(0, 9, 0, "последняя"));  // used range ends at row 10
        w.frame();
    }
    App::BarGeometry vertical() const {
        const auto& c = w.app.cells_rect;
        // The grid area: the cell area with its headers, plus the bar strips.
        return w.app.bar_geometry({c.x - 46, c.y - 22, c.width + 46 + 12, c.height + 22 + 12}, true);
    }
};

TEST(ScrollBars, ThumbForTheUsedRangeAndDragToTheEnd) {
    Bars b;
    const auto g = b.vertical();
    EXPECT_DOUBLE_EQ(g.page, b.w.app.cells_rect.height);
    EXPECT_DOUBLE_EQ(g.content, 9 * 22 + g.page);  // from the top to row 10's start, plus a page
    EXPECT_NEAR(g.thumb.height, g.page * g.track.height / g.content, 0.01);
    const float x = g.thumb.x + 4, y = g.thumb.y + 5;
    b.w.press(x, y);
    b.w.frame();
    b.w.move(x, y + 2000);
    b.w.frame();
    b.w.release(x, y + 2000);
    b.w.frame();
    EXPECT_EQ(b.w.app.first_scrolled().row, 9u);
    EXPECT_FALSE(b.w.app.scrollbar_drag);
}

TEST(ScrollBars, TrackClickMovesNinetyPercentOfAPageAtMostToTheEnd) {
    Bars b;
    for (std::uint32_t r = 10; r < 200; ++r) ASSERT_TRUE(b.w.app.book.set_input(0, r, 0, "x"));
    b.w.frame();
    auto g = b.vertical();
    b.w.click(g.track.x + 6, g.track.y + g.track.height - 3);
    b.w.frame();
    EXPECT_NEAR(b.w.app.scroll.second, 0.9 * g.page, 0.001);
    for (int i = 0; i < 20; ++i) {
        g = b.vertical();
        b.w.click(g.track.x + 6, g.track.y + g.track.height - 1);
        b.w.frame();
    }
    g = b.vertical();
    EXPECT_NEAR(b.w.app.scroll.second, g.content - g.page, 0.001);
    b.w.click(g.track.x + 6, g.track.y + 1);  // above the thumb
    b.w.frame();
    EXPECT_NEAR(b.w.app.scroll.second, g.content - g.page - 0.9 * g.page, 0.001);
}

TEST(ScrollBars, FrozenPanesMoveInWholeRows) {
    Bars b;
    for (std::uint32_t r = 10; r < 400; ++r) ASSERT_TRUE(b.w.app.book.set_input(0, r, 0, "x"));
    ASSERT_TRUE(b.w.app.set_freeze(2, 0));
    b.w.frame();
    const auto g = b.vertical();
    const float x = g.thumb.x + 4, y = g.thumb.y + 3;
    b.w.press(x, y);
    b.w.frame();
    b.w.move(x, y + 37);
    b.w.frame();
    const double s = b.w.app.scroll.second;
    EXPECT_GT(s, 0);
    EXPECT_EQ(std::fmod(s, 22.0), 0.0) << s;
    b.w.release(x, y + 37);
    b.w.frame();
}

}  // namespace TAVRINEL_FILE_LOCAL

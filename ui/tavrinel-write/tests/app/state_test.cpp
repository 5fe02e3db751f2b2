// The window's tabs: serials, the active index, the untitled numbers, the
// close queue without prompts, and the zoom's bounds.
#include <gtest/gtest.h>

#include <random>

#include "window.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

using tavrinel_write::app::Cmd;

TEST(AppState, NewAppHasNoTabAndSerialOne) {
    App app("0.9.4");
    EXPECT_FALSE(app.active);
    // Serials start at 1, which lets the tests below use 0 for "no document".
    EXPECT_EQ(app.next_serial, 1u);
    EXPECT_EQ(app.zoom, 1.0f);
    EXPECT_EQ(app.view_mode, 1);
    EXPECT_EQ(app.kernel_version, "0.9.4");
    EXPECT_EQ(app.window_title(), "Quobrix — Quobrix Duver");
}

TEST(AppState, SerialsAreNeverReused) {
    Window w;
    w.app.new_doc();
    w.app.new_doc();
    // new_doc returns nothing to check here; the first notice is printed to tell why a tab is
    // missing. The ASSERT keeps the indexing below from running past the end.
    ASSERT_EQ(w.app.docs.size(), 2u) << (w.app.notices.empty() ? "" : w.app.notices[0]);
    EXPECT_EQ(w.app.docs[0].serial, 1u);
    EXPECT_EQ(w.app.docs[1].serial, 2u);
    // Index 0 twice closes both tabs, because the second moves down once the first is gone.
    w.app.close_doc(0, w.renderer);
    w.app.close_doc(0, w.renderer);
    EXPECT_FALSE(w.app.active);
    w.app.new_doc();
    // Two counters behave differently here: the serial goes on to 3, while the number in the title
    // starts again at 1 since no open tab uses it.
    EXPECT_EQ(w.app.docs[0].serial, 3u);
    EXPECT_EQ(w.app.docs[0].title, "Документ 1");
}

TEST(AppState, NewTabIsActiveFocusedAndFresh) {
    Window w;
    w.app.new_doc();
    const auto& d = w.app.docs[0];
    EXPECT_EQ(w.app.active, 0u);
    EXPECT_TRUE(w.app.edit.doc_focus);
    EXPECT_FALSE(d.modified);
    EXPECT_FALSE(d.path);
    EXPECT_FALSE(d.password);
    EXPECT_EQ(d.revision, 0u);
    EXPECT_GE(d.page_count, 1u);
    // The ru-RU page is A4, read from the kernel in EMU.
    EXPECT_NEAR(d.page_w, 595.3f, 0.1f);
    EXPECT_NEAR(d.page_h, 841.9f, 0.1f);
}

TEST(AppState, PageSizeFallsBackToA4) {
    tavrinel_write::app::Doc d;
    // Compared exactly, since these are the defaults of a Doc that no kernel has filled in.
    EXPECT_EQ(d.page_w, 595.3f);
    EXPECT_EQ(d.page_h, 841.9f);
}

TEST(AppState, UntitledNumbersFillTheFirstGap) {
    struct Case {
        std::vector<std::string> open;
        std::string next;
    };
    // Only a title that matches in full takes a number. The last case leaves 1 free, because a
    // suffix or a small first letter makes it a different title.
    const Case cases[] = {
        {{}, "Документ 1"},
        {{"Документ 1"}, "Документ 2"},
        {{"Документ 1", "Документ 3"}, "Документ 2"},
        {{"Документ 2"}, "Документ 1"},
        {{"Документ 1 (копия)", "документ 1"}, "Документ 1"},
    };
    for (const auto& c : cases) {
        Window w;
        for (const auto& title : c.open) {
            w.app.new_doc();
            // The title is overwritten after creation, so the set of open titles does not depend
            // on the numbers new_doc handed out.
            w.app.docs.back().title = title;
        }
        w.app.new_doc();
        EXPECT_EQ(w.app.docs.back().title, c.next);
    }
}

TEST(AppState, ClosingRepairsTheActiveTab) {
    struct Case {
        std::size_t tabs, active, close;
        std::optional<std::size_t> active_after;
        std::uint64_t active_serial;  // 0: none
    };
    // The tabs have serials 1, 2, 3 from left to right. In the second case serial 2 at index 1 is
    // closed: the index stays 1 and now means serial 3. In the first the index drops to 0 so that
    // serial 2 stays active.
    const Case cases[] = {
        {3, 1, 0, 0, 2},  // left of the active one: the same document stays
        {3, 1, 1, 1, 3},  // the active one: the next moves in
        {3, 2, 2, 1, 2},  // the active last one: the new last
        {3, 0, 2, 0, 1},  // right of it: unchanged
        {1, 0, 0, std::nullopt, 0},
        {2, 0, 5, 0, 1},  // past the end: nothing
    };
    for (const auto& c : cases) {
        Window w;
        for (std::size_t i = 0; i < c.tabs; ++i) w.app.new_doc();
        w.app.active = c.active;
        w.app.close_doc(c.close, w.renderer);
        EXPECT_EQ(w.app.active, c.active_after) << c.tabs << " " << c.active << " " << c.close;
        if (c.active_serial) EXPECT_EQ(w.app.docs[*w.app.active].serial, c.active_serial);
    }
}

TEST(AppState, ActiveNeverPastTheEnd) {
    Window w;
    // The fixed seed gives the same steps in each run, so the step number in a failure message is
    // enough to find it again.
    std::mt19937 rng(7);
    for (int step = 0; step < 10000; ++step) {
        const int what = static_cast<int>(rng() % 3);
        // With six tabs open, a 0 does not end the step: it falls through to the last branch and
        // moves the active index instead.
        if (what == 0 && w.app.docs.size() < 6) {
            w.app.new_doc();
        } else if (what == 1) {
            // There are at most six tabs but the index goes up to 7, so closing past the end and
            // closing with no tabs are both covered.
            w.app.close_doc(rng() % 8, w.renderer);
        } else if (!w.app.docs.empty()) {
            w.app.active = rng() % w.app.docs.size();
        }
        if (w.app.docs.empty())
            ASSERT_FALSE(w.app.active) << step;
        else
            ASSERT_TRUE(w.app.active && *w.app.active < w.app.docs.size()) << step;
    }
}

TEST(AppState, ZoomStaysInBounds) {
    struct Case {
        float start;
        Cmd cmd;
        float want;
    };
    // NaN compares false with both bounds, so a plain clamp would let it through; it has to end at
    // 0.25. Infinity added to 2 ends at the upper bound.
    const Case cases[] = {
        {5.0f, Cmd::zoom_by(0.1f), 5.0f},  {0.25f, Cmd::zoom_by(-0.1f), 0.25f},  {1.0f, Cmd::zoom_to(7), 5.0f},
        {1.0f, Cmd::zoom_to(0.1f), 0.25f}, {1.0f, Cmd::zoom_to(-3), 0.25f},      {1.0f, Cmd::zoom_by(0.1f), 1.1f},
        {1.0f, Cmd::zoom_to(NAN), 0.25f},  {2.0f, Cmd::zoom_by(INFINITY), 5.0f}, {1.0f, Cmd::zoom_to(1.0f), 1.0f},
    };
    for (const auto& c : cases) {
        App app("");
        app.zoom = c.start;
        app.run(c.cmd);
        EXPECT_FLOAT_EQ(app.zoom, c.want) << c.start;
    }
    App app("");
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> step(-10, 10);
    // The zoom carries over from one round to the next. Steps of up to 10 either way are wider
    // than the whole range, so both bounds are hit often, through run as well as through act.
    for (int i = 0; i < 1000; ++i) {
        app.run(i % 2 ? Cmd::zoom_by(step(rng)) : Cmd::zoom_to(step(rng)));
        using tavrinel_write::app::Action;
        app.act(Action{i % 2 ? Action::ZoomBy : Action::ZoomTo, 0, step(rng)});
        ASSERT_GE(app.zoom, 0.25f);
        ASSERT_LE(app.zoom, 5.0f);
    }
}

TEST(AppState, InputWithNoTabIsDropped) {
    Window w;
    w.h.type("текст");
    w.h.paste("вставка");
    w.h.key(ui_test::key::Enter);
    w.h.key('b', ui_test::ctrl);
    w.frame();
    // The input must vanish without a trace: no tab opened for it, no notice, and no error left
    // behind for a later tab.
    EXPECT_TRUE(w.app.docs.empty());
    EXPECT_TRUE(w.app.notices.empty());
    EXPECT_FALSE(w.app.edit.last_error);
    EXPECT_EQ(w.last.title, "Quobrix — Quobrix Duver");
}

TEST(AppState, QuitWithNoTabsClosesOnTheNextFrame) {
    Window w;
    w.app.request_quit();
    EXPECT_TRUE(w.app.closing);
    EXPECT_TRUE(w.frame().close_window);
    // The frame that reports close_window also clears the request, so the window is not asked to
    // close again by the same one.
    EXPECT_FALSE(w.app.closing);
}

TEST(AppState, QuitWithCleanTabsClosesThemAllInOrder) {
    Window w;
    for (int i = 0; i < 3; ++i) w.app.new_doc();
    w.app.request_quit();
    // The queue holds serials because indices shift as tabs close: after the first is gone, serial
    // 2 sits at index 0.
    EXPECT_EQ(w.app.closing->queue, (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_TRUE(w.frame().close_window);
    EXPECT_TRUE(w.app.docs.empty());
    EXPECT_FALSE(w.app.active);
}

TEST(AppState, CloseQueueStopsAtAModifiedTab) {
    Window w;
    for (int i = 0; i < 3; ++i) w.app.new_doc();
    w.app.docs[1].modified = true;
    w.app.request_quit();
    EXPECT_FALSE(w.frame().close_window);
    // The first is closed at once; the prompt waits on the second.
    ASSERT_EQ(w.app.docs.size(), 2u);
    EXPECT_EQ(w.app.docs[0].serial, 2u);
    // The tab the prompt asks about has to be the active one, so that the user sees which document
    // is meant.
    EXPECT_EQ(w.app.active, 0u);
    ASSERT_TRUE(w.app.closing);
    EXPECT_EQ(w.app.closing->prompt_for, 2u);
    EXPECT_EQ(w.app.prompt_serial(), 2u);
    // "Не сохранять" closes it and the third, then the window.
    EXPECT_TRUE(w.app.work_close_queue(tavrinel_write::app::closing::Answer::DontSave, w.renderer));
    EXPECT_TRUE(w.app.docs.empty());
}

TEST(AppState, CloseQueueCancelKeepsTheRest) {
    Window w;
    for (int i = 0; i < 3; ++i) w.app.new_doc();
    w.app.docs[1].modified = true;
    w.app.request_quit();
    w.frame();
    // Cancel drops the quit together with the queue, so the next frame must not take it up again.
    // The tab closed before the prompt stays closed, which leaves two.
    EXPECT_FALSE(w.app.work_close_queue(tavrinel_write::app::closing::Answer::Cancel, w.renderer));
    EXPECT_FALSE(w.app.closing);
    EXPECT_EQ(w.app.docs.size(), 2u);
    EXPECT_FALSE(w.frame().close_window);
}

TEST(AppState, RequestCloseMapsIndicesToSerials) {
    Window w;
    for (int i = 0; i < 3; ++i) w.app.new_doc();
    w.app.request_close({2, 7, 0, 2}, false);
    // Index 2 becomes serial 3 and 0 becomes 1, while 7 names no tab and is left out. The repeat
    // stays in the queue; by its turn serial 3 is already closed and it is passed over, so only
    // serial 2 remains.
    EXPECT_EQ(w.app.closing->queue, (std::vector<std::uint64_t>{3, 1, 3}));
    EXPECT_FALSE(w.app.closing->quit);
    EXPECT_FALSE(w.frame().close_window);
    ASSERT_EQ(w.app.docs.size(), 1u);
    EXPECT_EQ(w.app.docs[0].serial, 2u);
    // A new request replaces the running one.
    w.app.docs[0].modified = true;
    w.app.request_close({0}, false);
    w.frame();
    // The queue is just what was asked for. With an empty list and quit set, the window closes
    // without a prompt, although a modified tab is still open.
    w.app.request_close({}, true);
    EXPECT_TRUE(w.app.closing->queue.empty());
    EXPECT_TRUE(w.frame().close_window);
    EXPECT_EQ(w.app.docs.size(), 1u);
}

TEST(AppState, ToggleStates) {
    Window w;
    w.app.new_doc();
    struct Case {
        std::uint8_t kind, arg;
        bool want;
    };
    w.app.view_mode = 2;
    w.app.theme_choice = 1;
    w.app.nav_pane_shown = false;
    w.app.marks_shown = true;
    // Some kinds compare their argument with the state set above: with view_mode 2, {3, 2} is
    // checked and {3, 1} is not. For kind 4 the argument 255 stands for no theme chosen, so it
    // turns true only after the reset below.
    const Case cases[] = {
        {0, 0, false}, {1, 0, false}, {2, 0, false}, {3, 2, true}, {3, 1, false}, {4, 1, true},   {4, 255, false},
        {5, 0, false}, {6, 0, true},  {7, 0, true},  {8, 0, true}, {10, 0, true}, {13, 0, false}, {14, 0, false},
    };
    // The casts to int make the message show numbers; a uint8_t would be printed as a character.
    for (const auto& c : cases) EXPECT_EQ(w.app.checked(c.kind, c.arg), c.want) << int(c.kind) << " " << int(c.arg);
    w.app.theme_choice.reset();
    EXPECT_TRUE(w.app.checked(4, 255));
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

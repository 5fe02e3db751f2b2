// The frame pass over a real window: its table of regions, the entry, the
// end of the frame and its wake-ups.
#include "frame_harness.h"
#include "testing/contrast.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace vz = tavrinel_vizaza::app;

// Drives whole frames of a window without a display and checks what each one leaves behind: the
// returned requests, sampled pixels and the app state. A test feeds input into the Window, runs a
// frame, and reads the results, so what is fed takes effect only in the next call to frame.
// Wake-ups come in two kinds that are checked apart: repaint asks for another frame at once,
// repaint_after for one after some milliseconds. The palette tests compare colour tables directly
// and need no window. Most cases sit in tables, with a fresh Window per row so nothing carries
// over.
tavrinel_vizaza::grid::Range grid_range(std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
    return tavrinel_vizaza::grid::Range::make(r1, c1, r2, c2);
}

TEST(FrameRegions, EachRegionBuiltOrWaiting) {
    struct Row {
        int number;
        const char* subsystem;
        bool built;
    } rows[] = {
        {1, "frame", true},      {2, "formula bar", true}, {3, "grid", true},        {4, "grid", true},
        {5, "grid", true},       {6, "grid", true},        {7, "find", true},        {8, "panels", true},
        {9, "panels", true},     {10, "sheet tabs", true}, {11, "status bar", true}, {12, "title bar", true},
        {13, "ribbon", true},    {14, "dialogs", true},    {15, "dialogs", true},    {16, "dialogs", true},
        {17, "dialogs", true},   {18, "dialogs", true},    {19, "history", true},    {20, "dialogs", true},
        {21, "file view", true}, {22, "file view", true},  {23, "import", true},     {24, "frame", true},
        {25, "frame", true},
    };
    // Rows are matched to regions by position, so inserting or reordering a region means changing
    // this table at the same index. The size is asserted first because the loop below indexes both
    // tables with one counter.
    const auto table = vz::regions();
    ASSERT_EQ(table.size(), std::size(rows));
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].name);
        EXPECT_EQ(table[i].number, rows[i].number);
        EXPECT_EQ(table[i].subsystem, rows[i].subsystem);
        EXPECT_EQ(table[i].built, rows[i].built);
        // The built flag and the presence of a step function must agree: a region marked built
        // without a step, or the reverse, fails here.
        EXPECT_EQ(static_cast<bool>(table[i].step), rows[i].built);
    }
}

TEST(Frame, FirstFramePaintsTheBackgroundAndTheGridBand) {
    Window w(blank_app(), 800, 600);
    const Requests r = w.frame();
    EXPECT_EQ(r.title, "Книга1 — Quobrix Vizaza");
    const auto& theme = vz::palette(Look::Light);
    // The title bar and the status bar are filled with the surface.
    EXPECT_EQ(w.pixel(5, 5), packed(theme[vz::colour::surface]));
    // The grid band lies between the formula bar (ends at 192) and the tabs.
    EXPECT_EQ(w.pixel(400, 300), packed(theme[vz::colour::field]));
    // Ten pixels above the bottom edge of the 600-high window, inside the status bar. The scale is
    // 1, so logical coordinates are pixel coordinates.
    EXPECT_EQ(w.pixel(400, 590), packed(theme[vz::colour::surface]));
}

TEST(Palette, BrandSlotsAreTheSpreadsheetsAndTheRestTheToolkits) {
    using tavrinel_ui::widgets::THEMES;
    // Colours are written as 0xRRGGBBAA, the order packed() produces. The soft green is opaque in
    // the light look but has alpha 0x29 in the other two, so the last byte matters in the
    // comparison.
    struct Case {
        Look look;
        std::uint32_t brand, strong, soft;
    } cases[] = {
        {Look::Light, 0x1e8e5aff, 0x007546ff, 0xdcf4e4ff},
        {Look::Dark, 0x4ea173ff, 0x7bba94ff, 0x1e8e5a29},
        {Look::HighContrast, 0x278551ff, 0x2b854eff, 0x1e8e5a29},
    };
    for (const auto& c : cases) {
        const auto& p = vz::palette(c.look);
        const auto& toolkit = THEMES[static_cast<std::size_t>(c.look)];
        EXPECT_EQ(packed(p[20]), c.brand);
        EXPECT_EQ(packed(p[21]), c.strong);
        EXPECT_EQ(packed(p[22]), c.soft);
        // Slots 20 to 22 are the brand ones checked above; 0 to 19 and 23 to 24 must equal the
        // toolkit's theme exactly. A change to a toolkit colour therefore passes, while an
        // override of any other slot fails with its number.
        for (std::size_t i = 0; i < 25; ++i)
            if (i < 20 || i > 22) EXPECT_EQ(packed(p[i]), packed(toolkit[i])) << "slot " << i;
    }
}

// The greens of the high-contrast look carry white marks and labels (the
// primary buttons, the badges, the checked boxes) and are drawn as marks
// and icons on the black surfaces: both ways they keep 4.5:1.
TEST(Palette, HighContrastGreensReadApart) {
    const auto& p = vz::palette(Look::HighContrast);
    const tavrinel_testing::Rgb white{255, 255, 255};
    // Drops the alpha, so a translucent colour has to be blended before it comes here. That is why
    // the last row combines the field with the soft green first: its raw channels would be
    // measured as if it were opaque.
    const auto rgb = [](tavrinel_ui::color::Color c) { return tavrinel_testing::Rgb{c.r, c.g, c.b}; };
    struct Case {
        const char* what;
        tavrinel_testing::Rgb ink, ground;
    } cases[] = {
        {"white on the green", white, rgb(p[vz::colour::brand])},
        {"white on the strong green", white, rgb(p[vz::colour::brand_strong])},
        {"the green on the background", rgb(p[vz::colour::brand]), rgb(p[vz::colour::background])},
        {"the green on the surface", rgb(p[vz::colour::brand]), rgb(p[vz::colour::surface])},
        {"the strong green on the surface", rgb(p[vz::colour::brand_strong]), rgb(p[vz::colour::surface])},
        {"text on the soft green", rgb(p[vz::colour::text]), rgb(p[vz::colour::field].over(p[vz::colour::brand_soft]))},
    };
    for (const auto& c : cases) EXPECT_GE(tavrinel_testing::contrast_ratio(c.ink, c.ground), 4.5) << c.what;
}

// The two sets of slot names the window's drawing code is written against.
TEST(Palette, SlotNamesOfBothNamingsPointAtOneNumber) {
    // The two namings use some words for different slots: border is 5 for the frame but 6 for the
    // grid, and text_muted is 9 for the frame but 8 for the grid. Moving drawing code from one
    // naming to the other by name alone would change its colours.
    struct Case {
        const char* name;
        std::size_t slot;
        std::size_t number;
    } cases[] = {
        // As the frame and its dialogs name them.
        {"background", vz::colour::background, 0},
        {"surface", vz::colour::surface, 1},
        {"border", vz::colour::border, 5},
        {"border_strong", vz::colour::border_strong, 6},
        {"text", vz::colour::text, 7},
        {"text_secondary", vz::colour::text_secondary, 8},
        {"text_muted", vz::colour::text_muted, 9},
        {"accent_soft", vz::colour::accent_soft, 10},
        {"hover_soft", vz::colour::hover_soft, 13},
        {"shadow", vz::colour::shadow, 15},
        {"danger", vz::colour::danger, 18},
        {"brand", vz::colour::brand, 20},
        {"brand_soft", vz::colour::brand_soft, 22},
        {"navy", vz::colour::navy, 24},
        // As the grid and the formatting name them.
        {"header", vz::colour::surface_alt, 2},
        {"canvas", vz::colour::field, 4},
        {"gridline", vz::colour::border, 5},
        {"border (grid)", vz::colour::border_strong, 6},
        {"text_muted (grid)", vz::colour::text_secondary, 8},
        {"text_faint", vz::colour::text_muted, 9},
        {"selection_tint", vz::colour::accent_soft, 10},
        {"hover_tint", vz::colour::hover_soft, 13},
        {"vizaza_accent", vz::colour::brand, 20},
        {"accent_tint", vz::colour::brand_soft, 22},
    };
    for (const auto& c : cases) EXPECT_EQ(c.slot, c.number) << c.name;
}

TEST(Frame, RunningJobShowsOnlyItsViewAndWakesIn50Ms) {
    Window w(frame_app(), 800, 600);
    w.app.bulk_job = vz::BulkJob{};
    w.frame();
    w.click(400, 300);
    const Requests r = w.frame();
    EXPECT_EQ(r.repaint_after, 50u);
    // Only the wake-up: a repaint at once every frame would spin the window.
    EXPECT_FALSE(r.repaint);
    // The click at (400, 300) falls where the grid would be, yet the cursor stays on A1, because
    // the grid takes no input while a job runs.
    EXPECT_EQ(w.app.cursor, (vz::Cell{0, 0}));
    // No band was drawn: above the job's card the window keeps its background.
    EXPECT_EQ(w.pixel(400, 50), packed(vz::palette(Look::Light)[vz::colour::background]));
    // F9 and typed text are swallowed too. Without a job, typed text would open the cell editor,
    // so an empty cell_editor shows that the keys did not get through.
    w.key(key::function_key(9));
    w.type("x");
    w.frame();
    EXPECT_FALSE(w.app.notice);
    EXPECT_FALSE(w.app.cell_editor);
}

TEST(Frame, TitleMarksAChangedWorkbook) {
    Window w(blank_app());
    w.type("5");
    w.frame();
    // Text and Enter go into separate frames: the first opens the editor with 5, the second
    // commits it, which leaves one undo step and the dot in the title.
    w.key(key::Enter);
    const Requests changed = w.frame();
    ASSERT_EQ(w.app.undo.size(), 1u);
    EXPECT_EQ(changed.title, "Книга1 • — Quobrix Vizaza");
    // The undo step is still there, so the title must follow the dirty flag and not the length of
    // the undo list.
    w.app.dirty = false;
    EXPECT_EQ(w.frame().title, "Книга1 — Quobrix Vizaza");
}

TEST(Frame, NoticeWakesTheWindowAtItsExpiryAndIsGoneThen) {
    struct Case {
        const char* shows;
        std::int64_t expires_in;
        std::uint64_t wake;
    } cases[] = {
        {"three seconds ahead", 3000, 3010},
        {"already past", -500, 10},
        {"just now", 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        Window w(blank_app());
        w.frame();
        w.app.notice =
            vz::Notice{"x", false, static_cast<std::uint64_t>(static_cast<std::int64_t>(w.clock) + c.expires_in)};
        const Requests r = w.frame();
        if (c.expires_in > 0) {
            // The wake-up comes 10 ms after the expiry, 3000 + 10 = 3010, so the frame it triggers
            // already finds the notice expired. That frame drops the notice and asks for no
            // further wake-up.
            EXPECT_EQ(r.repaint_after, c.wake);
            w.wait(c.wake);
            const Requests later = w.frame();
            EXPECT_FALSE(w.app.notice);
            EXPECT_FALSE(later.repaint_after);
        } else {
            // Expired before the frame: dropped in its head, no wake-up.
            EXPECT_FALSE(w.app.notice);
            // An expiry equal to the present time counts as expired, so the row with 0 ends here
            // as well as the one with -500.
            EXPECT_FALSE(r.repaint_after);
        }
    }
    // A notice that stays until replaced asks for no wake-up.
    Window w(blank_app());
    w.app.say_until_replaced("stays");
    EXPECT_FALSE(w.frame().repaint_after);
}

TEST(Frame, RecoveryWakesByTheAutosaveInterval) {
    // Not modified, so nothing is written: only the wake-up is looked at.
    struct Case {
        std::optional<std::uint64_t> interval;
        // An unset interval gives 5 seconds. A set one is used within limits: 0 is raised to 1000
        // so the window does not spin, and 120000 is cut to 60000.
        std::uint64_t wake;
    } cases[] = {{std::nullopt, 5000}, {0, 1000}, {5000, 5000}, {120'000, 60'000}};
    for (const auto& c : cases) {
        Window w(blank_app());
        w.app.recovery.store = "/nonexistent-recovery-store";
        w.app.recovery.interval = c.interval;
        // The 99 appears only in the failure message, where it marks the row whose interval is
        // unset.
        EXPECT_EQ(w.frame().repaint_after, c.wake) << c.interval.value_or(99);
    }
    // No recovery store is set here, and without one there is nothing to wake up for.
    Window off(blank_app());
    EXPECT_FALSE(off.frame().repaint_after);
}

TEST(Frame, ExtraAreasWhoseAnchorMovedAreClearedAtTheNextEntry) {
    Window w(frame_app());
    // The last area given becomes the current selection, held in anchor and cursor, and the one
    // before it goes to extra_areas, hence a size of 1.
    w.app.select_areas({grid_range(0, 0, 1, 1), grid_range(4, 4, 5, 5)});
    w.frame();
    EXPECT_EQ(w.app.extra_areas.size(), 1u);
    // Writes anchor and cursor directly, as code that knows nothing of added areas would. The next
    // frame notices that the anchor is no longer the one the extra areas belong to and drops them.
    w.app.anchor = w.app.cursor = {9, 9};
    w.frame();
    EXPECT_TRUE(w.app.extra_areas.empty());
}

// What the end of the frame sees: only the head and the end run, so input
// no region takes is still there.
TEST(Frame, PendingInputAsksForRepaint) {
    vz::Plan plan;
    // Copies a real region and replaces only its step, so the plan stays well formed. The
    // replacement does nothing but register a hit area from (200, 200) to (400, 400): (300, 300)
    // is on it and (100, 100) is off it.
    vz::Region target = vz::regions()[1];
    target.step = [](vz::App&, vz::Pass& pass) {
        pass.ui.interaction.hit(tavrinel_ui::ui::Id::of("test.target"), {200, 200, 200, 200},
                                tavrinel_platform::Cursor::Arrow);
    };
    // The first and last regions are kept because they are the head and the end of the frame, and
    // the end decides whether to ask for a repaint.
    plan.regions = {vz::regions().front(), target, vz::regions().back()};
    struct Case {
        const char* input;
        std::function<void(Window&)> feed;
        bool repaint;
    } cases[] = {
        {"nothing", [](Window&) {}, false},
        {"held button", [](Window& w) { w.press(300, 300); }, true},
        {"keys", [](Window& w) { w.key(key::Down); }, true},
        {"text", [](Window& w) { w.type("a"); }, true},
        {"wheel", [](Window& w) { w.wheel(-40); }, true},
        {"click on a region", [](Window& w) { w.click(300, 300); }, true},
        {"click on nothing", [](Window& w) { w.click(100, 100); }, true},
        {"release after a drag off the region",
         [&plan](Window& w) {
             // The press gets a frame of its own, so the release arrives as the end of a drag
             // already under way and not as part of a click.
             w.press(300, 300);
             w.frame(plan);
             w.release(100, 100);
         },
         true},
        {"the pointer moved with the button up", [](Window& w) { w.move(100, 100); }, false},
    };
    for (const auto& c : cases) {
        Window w(blank_app());
        // One frame runs before the input, so the row with no input measures a window that has
        // already been drawn.
        w.frame(plan);
        c.feed(w);
        EXPECT_EQ(w.frame(plan).repaint, c.repaint) << c.input;
    }
}

// A notch that only scrolled the sheet was drawn whole: a second frame
// would draw the same pixels and delay the next notch.
TEST(Frame, AWheelAsksForTheFrameAfterOnlyWhenItLeftSomethingUndrawn) {
    struct Case {
        const char* input;
        std::function<void(Window&)> feed;
        bool repaint;
    } cases[] = {
        {"a notch over the grid", [](Window& w) { w.wheel(40); }, false},
        {"a notch with Shift",
         [](Window& w) {
             // Sets the modifiers without a key event. The harness's key() would also queue a key
             // press, and a pending key asks for a repaint by itself.
             w.ia.mods = shift;
             w.wheel(40);
         },
         false},
        {"a notch with Ctrl zooms",
         [](Window& w) {
             w.ia.mods = ctrl;
             w.wheel(-40);
         },
         true},
        {"a notch over a split sheet",
         [](Window& w) {
             ASSERT_TRUE(w.app.toggle_split());
             // Draws the split before the notch, so the repaint measured later belongs to the
             // wheel and not to the toggle.
             w.frame();
             w.wheel(40);
         },
         true},
        {"a notch with a right click",
         [](Window& w) {
             w.move(700, 500);
             w.ia.on_context_menu(tavrinel_ui::ui::Point{700, 500});
             w.wheel(40);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        Window w(frame_app());
        w.frame();
        w.move(600, 400);
        c.feed(w);
        // Taken after the feed, because the wheel only accumulates there; the scroll itself
        // changes inside the next frame.
        const auto before = w.app.scroll;
        const Requests r = w.frame();
        EXPECT_EQ(r.repaint, c.repaint);
        if (c.repaint) continue;
        EXPECT_NE(w.app.scroll, before);
        // A copy is needed because the next frame draws into the same canvas; comparing the buffer
        // with itself would always succeed.
        const std::vector<std::uint8_t> drawn(w.canvas.data().begin(), w.canvas.data().end());
        EXPECT_FALSE(w.frame().repaint);
        EXPECT_TRUE(std::ranges::equal(w.canvas.data(), drawn));
    }
}

TEST(Frame, TinyAndVeryWideWindowsDrawWithinTheirBuffer) {
    struct Case {
        float w, h;
    } cases[] = {{1, 1}, {16384, 600}, {3, 200}};
    for (const auto& c : cases) {
        Window w(frame_app(), c.w, c.h);
        w.type("7");
        w.frame();
        w.key(key::Enter);
        const Requests r = w.frame();
        EXPECT_EQ(w.app.book.input(0, 0, 0), "7") << c.w << "x" << c.h;
        // The name is not frame.xlsx: app_over puts the opened book into a blank app, which keeps
        // its own title.
        EXPECT_EQ(r.title, "Книга1 • — Quobrix Vizaza");
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

namespace TAVRINEL_FILE_LOCAL {

// Three notches over whatever covers the sheet: the surface may scroll,
// the sheet behind it stays where it was.
TEST(Frame, OpenSurfacesKeepTheWheelFromTheSheet) {
    struct Case {
        const char* what;
        std::function<void(Window&)> open;
        bool scrolls;
    } cases[] = {
        {"nothing open", [](Window&) {}, true},
        {"Файл's print page",
         [](Window& w) {
             vz::Requests r;
             w.app.run(vz::cmd::Print{}, r);
         },
         false},
        {"Go To", [](Window& w) { w.app.open_goto(); }, false},
        {"the command search", [](Window& w) { w.app.command_search = vz::App::CommandSearch{}; }, false},
        {"the undo list", [](Window& w) { w.app.undo_list_open = true; }, false},
    };
    for (const auto& c : cases) {
        Window w(blank_app());
        w.frame();
        c.open(w);
        // The surface is drawn once before the wheel turns, so it is in place when the first notch
        // arrives.
        w.frame();
        w.move(420, 500);
        for (int notch = 0; notch < 3; ++notch) {
            w.wheel(40);
            w.frame();
        }
        // The second part of scroll is the one a plain notch changes. The row with nothing open
        // proves that the same three notches at this point do move the sheet, so a zero in the
        // other rows means the wheel was held back.
        EXPECT_EQ(w.app.scroll.second > 0, c.scrolls) << c.what << ": " << w.app.scroll.second;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

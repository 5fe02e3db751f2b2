// The head of the frame: key tips, the shortcut step, the ribbon pop-out,
// the bands and the active cell's style.
#include "frame_harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace vz = tavrinel_vizaza::app;
using tavrinel_ui::geom::Rect;

// Counts what reaches the two replaced steps of the plan. The plan's lambdas hold a reference to
// it, so it must outlive the plan.
struct Recorder {
    std::u32string pressed;
    int shortcut_runs = 0;
};

// The replaced steps only record: a key tip letter starts no command and leaves the level alone,
// so a test sees just what the frame itself does.
vz::Plan recording(Recorder& r) {
    vz::Plan plan;
    plan.keytip_press = [&r](vz::App&, char32_t c) { r.pressed += c; };
    plan.shortcuts = [&r](vz::App&, vz::Pass&) { ++r.shortcut_runs; };
    return plan;
}

// The open close warning keeps the key tips from starting, and since they stay off, the shortcut
// step is not held back.
TEST(KeyTips, WithADialogOpenTheKeyTipKeyShowsNoneAndShortcutsStillRun) {
    Recorder rec;
    const auto plan = recording(rec);
    Window w(blank_app());
    w.app.close_warning = true;
    w.key(key::AltTap);
    w.frame(plan);
    EXPECT_EQ(w.app.keytip_level, vz::KEYTIPS_OFF);
    EXPECT_EQ(rec.shortcut_runs, 1);
}

// The frame that shows the tips runs no shortcuts, and after the second tap and one more frame the
// count is 1, not 2: the tap that turns the tips off does not reach the shortcuts as well.
TEST(KeyTips, KeyTipKeyTogglesAndTheShortcutStepWaits) {
    Recorder rec;
    const auto plan = recording(rec);
    Window w(blank_app());
    w.key(key::AltTap);
    const Requests r = w.frame(plan);
    EXPECT_EQ(w.app.keytip_level, vz::KEYTIPS_TABS);
    EXPECT_TRUE(r.repaint);
    EXPECT_EQ(rec.shortcut_runs, 0);
    w.key(key::AltTap);
    w.frame(plan);
    EXPECT_EQ(w.app.keytip_level, vz::KEYTIPS_OFF);
    w.frame(plan);
    EXPECT_EQ(rec.shortcut_runs, 1);
}

// Each letter of the text goes to the key tips, spaces and control
// characters left out, so two-letter tips complete within one frame.
TEST(KeyTips, EveryNonSpaceCharacterOfTheTextIsPressed) {
    Recorder rec;
    const auto plan = recording(rec);
    Window w(blank_app());
    w.key(key::AltTap);
    w.frame(plan);
    // Four characters besides one tab: two spaces, then two letters around the tab. Only the
    // letters are recorded, in their order, and the text does not open the cell editor.
    w.type("  г\tв");
    w.frame(plan);
    EXPECT_EQ(rec.pressed, U"гв");
    EXPECT_FALSE(w.app.cell_editor);
    EXPECT_EQ(w.app.keytip_level, vz::KEYTIPS_TABS);
}

// Escape undoes the first of these that is there: the typed prefix, the open menu, the level. With
// "Ф" typed and a menu open just the prefix goes; the menu and the level wait for further presses.
TEST(KeyTips, EscapeStepsBackOneThingAtATime) {
    struct Case {
        const char* state;
        std::uint8_t level;
        const char* prefix;
        bool menu;
        std::uint8_t level_after;
        bool menu_after;
    } cases[] = {
        {"half-typed prefix", vz::KEYTIPS_COMMANDS, "Ф", true, vz::KEYTIPS_COMMANDS, true},
        {"menu open", vz::KEYTIPS_COMMANDS, "", true, vz::KEYTIPS_COMMANDS, false},
        {"commands", vz::KEYTIPS_COMMANDS, "", false, vz::KEYTIPS_TABS, false},
        {"tabs", vz::KEYTIPS_TABS, "", false, vz::KEYTIPS_OFF, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        Window w(blank_app());
        w.app.keytip_level = c.level;
        w.app.keytip_prefix = c.prefix;
        if (c.menu) w.app.ribbon_menu = vz::App::RibbonMenu{};
        w.key(key::Escape);
        w.frame();
        EXPECT_EQ(w.app.keytip_level, c.level_after);
        EXPECT_TRUE(w.app.keytip_prefix.empty());
        EXPECT_EQ(w.app.ribbon_menu.has_value(), c.menu_after);
    }
    // Both in one frame: the menu closes, then the level steps back.
    Window w(blank_app());
    w.app.keytip_level = vz::KEYTIPS_COMMANDS;
    w.app.ribbon_menu = vz::App::RibbonMenu{};
    w.key(key::Escape);
    w.key(key::Escape);
    // One frame handles both presses in turn, and the second must see the state left by the first.
    // Acting on the state from the frame's start would close the menu twice and keep the level.
    w.frame();
    EXPECT_FALSE(w.app.ribbon_menu);
    EXPECT_EQ(w.app.keytip_level, vz::KEYTIPS_TABS);
}

// A key that means nothing to the key tips ends them and is used up, so the same Down does not
// also move the cursor.
TEST(KeyTips, OtherNamedKeysAndAPressTurnThemOff) {
    Window w(blank_app());
    w.app.keytip_level = vz::KEYTIPS_TABS;
    w.key(key::Down);
    w.frame();
    EXPECT_EQ(w.app.keytip_level, vz::KEYTIPS_OFF);
    // The Down was taken by the key tips, not the grid.
    EXPECT_EQ(w.app.cursor, (vz::Cell{0, 0}));
    w.app.keytip_level = vz::KEYTIPS_TABS;
    w.press(400, 400);
    w.frame();
    EXPECT_EQ(w.app.keytip_level, vz::KEYTIPS_OFF);
}

// The popped-out ribbon takes its top edge but not its bottom one: 161 is inside and 162 already
// outside. A press in the title bar above it closes it too.
TEST(Ribbon, APressOutsideTheFullRibbonClearsThePopOut) {
    struct Case {
        float x, y;
        bool popped_after;
    } cases[] = {
        {400, 100, true},  // inside the full ribbon (36 to 162)
        {400, 161, true},
        {400, 162, false},  // below it
        {400, 20, false},   // the title bar
    };
    for (const auto& c : cases) {
        Window w(blank_app());
        w.app.ribbon_collapsed = true;
        w.app.ribbon_popped = true;
        w.press(c.x, c.y);
        w.frame();
        EXPECT_EQ(w.app.ribbon_popped, c.popped_after) << c.y;
    }
    // The pop-out only has a meaning for a collapsed ribbon, so with the ribbon expanded a frame
    // clears the flag without any press.
    Window expanded(blank_app());
    expanded.app.ribbon_popped = true;
    expanded.frame();
    EXPECT_FALSE(expanded.app.ribbon_popped);
}

// Title, ribbon and formula bar are laid from the top, tabs and status from the bottom, and the
// grid gets the rest: 900 - 24 - 28 = 848, less 192 is 656. At 244 the fixed bands use up the
// height and the grid is 0. At 100 the ribbon is cut to 100 - 36 = 64 and the bands after it are
// empty.
TEST(Bands, HeightsOfEachBandForShortWindows) {
    struct Case {
        float h;
        bool collapsed;
        bool bar;
        bool expanded;
        // top and height of title, ribbon, formula bar, grid, tabs, status
        float v[12];
    } cases[] = {
        {900, false, true, false, {0, 36, 36, 126, 162, 30, 192, 656, 848, 28, 876, 24}},
        {300, false, true, false, {0, 36, 36, 126, 162, 30, 192, 56, 248, 28, 276, 24}},
        {244, false, true, false, {0, 36, 36, 126, 162, 30, 192, 0, 192, 28, 220, 24}},
        {100, false, true, false, {0, 36, 36, 64, 100, 0, 100, 0, 100, 0, 100, 0}},
        {30, false, true, false, {0, 30, 30, 0, 30, 0, 30, 0, 30, 0, 30, 0}},
        {1, false, true, false, {0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}},
        {0, false, true, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {900, false, true, true, {0, 36, 36, 126, 162, 90, 252, 596, 848, 28, 876, 24}},
        {900, false, false, false, {0, 36, 36, 126, 162, 0, 162, 686, 848, 28, 876, 24}},
        {900, true, true, false, {0, 36, 36, 35, 71, 30, 101, 747, 848, 28, 876, 24}},
        {300, true, true, true, {0, 36, 36, 35, 71, 90, 161, 87, 248, 28, 276, 24}},
        {244, true, false, false, {0, 36, 36, 35, 71, 0, 71, 121, 192, 28, 220, 24}},
        {100, true, true, true, {0, 36, 36, 35, 71, 29, 100, 0, 100, 0, 100, 0}},
    };
    for (const auto& c : cases) {
        const vz::Bands b = vz::bands_for({0, 0, 640, c.h}, c.collapsed, c.bar, c.expanded);
        const Rect got[] = {b.title, b.ribbon, b.formula_bar, b.grid, b.sheet_tabs, b.status};
        for (int i = 0; i < 6; ++i) {
            // The table holds pairs, so band i has its top at 2 * i and its height right after it.
            // Empty bands keep the full width.
            EXPECT_EQ(got[i].y, c.v[2 * i]) << "height " << c.h << " band " << i;
            EXPECT_EQ(got[i].h, c.v[2 * i + 1]) << "height " << c.h << " band " << i;
            EXPECT_EQ(got[i].w, 640);
        }
    }
}

// A comparison with NaN is false, so these checks also demand that a NaN or infinite window size
// never comes out as a NaN band.
TEST(Bands, HostileWindowSizesGiveNoNegativeBand) {
    const float sizes[] = {
        -5, 0, 1, 1e-30f, 16384, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float h : sizes)
        for (float wd : sizes) {
            const vz::Bands b = vz::bands_for({0, 0, wd, h}, false, true, false);
            for (const Rect& r : {b.title, b.ribbon, b.formula_bar, b.grid, b.sheet_tabs, b.status}) {
                EXPECT_GE(r.h, 0) << wd << "x" << h;
                EXPECT_GE(r.w, 0) << wd << "x" << h;
            }
        }
}

TEST(ActiveStyle, FollowsTheActiveCellAndIsTheDefaultWhenTheReadFails) {
    KernelGuard guard;
    Window w(frame_app());
    w.app.cursor = w.app.anchor = {2, 2};
    w.frame();
    EXPECT_TRUE(w.app.active_style.bold);
    EXPECT_EQ(w.app.active_style.font, "Arial");
    w.app.cursor = w.app.anchor = {0, 0};
    w.frame();
    EXPECT_FALSE(w.app.active_style.bold);
    // Back to the bold cell before the read is made to fail: a read that went through would give
    // bold Arial, so the default style shows that the failure was noticed.
    w.app.cursor = w.app.anchor = {2, 2};
    tavrinel_vizaza::book::kernel().cell_style = [](const TavrinelBook*, std::uint32_t, std::uint32_t, std::uint32_t,
                                                    TavrinelCellStyle*) noexcept { return -1; };
    w.frame();
    EXPECT_EQ(w.app.active_style, tavrinel_vizaza::book::CellStyle{});
}

}  // namespace TAVRINEL_FILE_LOCAL

// Pop-up menus through the frame harness: the keyboard, placement near the
// window's edges, dismissal and what reaches beneath.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ui_test;
using namespace tavrinel_ui::menu;
using tavrinel_ui::widgets::Size;

const Id menu_id = Id::of("context");
using Kind = MenuOutcome::Kind;

// Only 0, 1 and 4 can be chosen: 2 is a separator and 3 is disabled, yet both keep their index.
// The expected highlights and outcomes below count on these positions.
const std::vector<MenuItem> edit_menu = {
    {"Вырезать", "Ctrl+X", true},  // 0
    {"Копировать", "Ctrl+C", true},
    MenuItem::line(),  // 2
    {"Вставить", "Ctrl+V", false},
    {"Выделить всё", "Ctrl+A", true},  // 4
};

// One open menu with its window, state and latest outcome. Input queued on h takes effect at the
// next frame(), which may change state. The members' order matters: state is built from the
// constructor's menu before items moves that vector away, and members are initialised in the order
// they are declared.
struct MenuRun {
    Harness h;
    MenuState state;
    std::vector<MenuItem> items;
    MenuOutcome last;
    MenuRun(std::vector<MenuItem> menu, float x = 20, float y = 20, bool keyboard = false, float w = 400,
            float hgt = 300, float scale = 1)
        : h(w, hgt, scale), state(MenuState::open(x, y, keyboard, menu)), items(std::move(menu)) {
        // A first frame lays the menu out, so box() has a rectangle to return and the pointer
        // tests have coordinates to aim at.
        frame();
    }
    MenuOutcome frame() {
        h.frame([&](Ui& ui) { last = ui.menu(menu_id, state, items); });
        return last;
    }
    // Needs a frame that drew the menu: the optional is dereferenced unchecked.
    Rect box() const { return *h.ia.rect_of(menu_id.with("box")); }
};

// Opened by keyboard, the menu highlights its first selectable item, so a line and a disabled item
// in front give 2. Opened by pointer, or with nothing selectable, it highlights none.
TEST(Menu, OpeningHighlight) {
    struct Case {
        std::vector<MenuItem> items;
        bool keyboard;
        std::optional<std::size_t> want;
    } cases[] = {
        {edit_menu, true, 0},
        {edit_menu, false, {}},
        {{MenuItem::line(), {"Нет", "", false}, {"Да", "", true}}, true, 2},
        {{MenuItem::line(), {"Нет", "", false}}, true, {}},
        {{}, true, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(MenuState::open(5, 5, c.keyboard, c.items).highlight, c.want);
}

// Moves go round the selectable items 0, 1 and 4 only: Down from 1 lands on 4, and Down again
// wraps to 0. From no highlight, Down starts at the first and Up at the last.
TEST(Menu, KeyboardMoves) {
    struct Case {
        const char* what;
        std::optional<std::size_t> from;
        std::vector<std::pair<std::uint32_t, Mods>> keys;
        std::optional<std::size_t> want;
    } cases[] = {
        {"Down from none", {}, {{key::Down, {}}}, 0},
        {"Up from none", {}, {{key::Up, {}}}, 4},
        {"Down skips the line and the disabled item", 1, {{key::Down, {}}}, 4},
        {"Down wraps from the last", 4, {{key::Down, {}}}, 0},
        {"Up wraps from the first", 0, {{key::Up, {}}}, 4},
        {"Shift+Up moves too", 4, {{key::Up, shift}}, 1},
        {"Shift+Down does nothing", 0, {{key::Down, shift}}, 0},
        {"Tab forwards", 0, {{key::Tab, {}}}, 1},
        {"Shift+Tab backwards", 0, {{key::Tab, shift}}, 4},
        {"Home", 4, {{key::Home, {}}}, 0},
        {"End", 0, {{key::End, {}}}, 4},
        {"A highlight past the end moves as none", 9, {{key::Down, {}}}, 0},
        {"Other keys are consumed", 1, {{'x', {}}, {key::Left, {}}}, 1},
    };
    for (const Case& c : cases) {
        MenuRun run(edit_menu);
        run.h.ia.keep_tab = true;  // else Tab moves the keyboard focus between the items
        run.state.highlight = c.from;
        for (const auto& [k, m] : c.keys) run.h.key(k, m);
        EXPECT_EQ(run.frame().kind, Kind::Open) << c.what;
        EXPECT_EQ(run.state.highlight, c.want) << c.what;
        // Keys the menu has no use for are swallowed too, so nothing beneath it can act on them.
        EXPECT_TRUE(run.h.ia.keys.empty());
    }
}

// With no item to land on, or no items at all, the movement and choice keys must neither set a
// highlight nor close the menu. Escape still has to work, or the keyboard could not leave it.
TEST(Menu, NothingSelectable) {
    const std::vector<std::vector<MenuItem>> menus = {
        {MenuItem::line(), {"Нет", "Ctrl+N", false}, MenuItem::line(), {"Никак", "", false}}, {}};
    for (const auto& items : menus) {
        MenuRun run(items, 20, 20, true);
        for (std::uint32_t k : {key::Down, key::Up, key::Home, key::End, key::Enter, std::uint32_t{' '}}) {
            run.h.key(k);
            EXPECT_EQ(run.frame().kind, Kind::Open);
            EXPECT_EQ(run.state.highlight, std::nullopt);
        }
        run.h.key(key::Escape);
        EXPECT_EQ(run.frame().kind, Kind::Dismissed);
    }
}

// All keys of a case arrive in one frame and are taken in order. Down then Enter chooses 1,
// because the highlight has moved by the time Enter is read. Escape does not end the reading: an
// Enter after it turns the outcome into Chosen. A dismissal reports index 0, not the highlight,
// which Down had moved to 1.
TEST(Menu, Choosing) {
    struct Case {
        const char* what;
        std::optional<std::size_t> highlight;
        std::vector<std::uint32_t> keys;
        MenuOutcome want;
    } cases[] = {
        {"Enter", 1, {key::Enter}, {Kind::Chosen, 1}},
        {"Space", 4, {' '}, {Kind::Chosen, 4}},
        {"Enter on a disabled position", 3, {key::Enter}, {}},
        {"Enter on the line", 2, {key::Enter}, {}},
        {"Enter past the end", 5, {key::Enter}, {}},
        {"Down then Escape", 0, {key::Down, key::Escape}, {Kind::Dismissed, 0}},
        {"Escape then Enter", 0, {key::Escape, key::Enter}, {Kind::Chosen, 0}},
        {"Down then Enter", 0, {key::Down, key::Enter}, {Kind::Chosen, 1}},
    };
    for (const Case& c : cases) {
        MenuRun run(edit_menu);
        run.state.highlight = c.highlight;
        for (std::uint32_t k : c.keys) run.h.key(k, k == key::Enter ? ctrl : Mods{});  // any modifiers
        EXPECT_EQ(run.frame(), c.want) << c.what;
    }
}

// The menu's top left corner goes to the given point. On an axis where it would pass the window's
// edge less a margin of 4, it flips to the other side of the point: x = 390 becomes 390 - size.w.
// Reaching the margin exactly still counts as fitting. A point left of the window is kept as it
// is, so -30 stays -30.
TEST(Menu, Placement) {
    MenuRun probe(edit_menu);
    // The size is measured, not written down, as the width depends on the fonts. It can only be
    // asked for inside a frame, where a Ui exists.
    const Size size = [&] {
        Size s;
        probe.h.frame([&](Ui& ui) { s = ui.menu_size(edit_menu); });
        return s;
    }();
    const float W = 400, H = 300;
    struct Case {
        const char* what;
        float x, y;
        float want_x, want_y;
    } cases[] = {
        {"room below and right", 20, 20, 20, 20},
        {"bottom-right corner", 390, 290, 390 - size.w, 290 - size.h},
        {"right edge", 390, 20, 390 - size.w, 20},
        {"bottom edge", 20, 290, 20, 290 - size.h},
        {"fits exactly at the margin", W - 4 - size.w, H - 4 - size.h, W - 4 - size.w, H - 4 - size.h},
        {"a half rounds away from zero", 20.5f, 30.5f, 21, 31},
        {"left edge", -30, 20, -30, 20},
    };
    for (const Case& c : cases) {
        MenuRun run(edit_menu, c.x, c.y);
        const Rect box = run.box();
        EXPECT_EQ(box.x, c.want_x) << c.what;
        EXPECT_EQ(box.y, c.want_y) << c.what;
        EXPECT_EQ(box.w, size.w);
        EXPECT_EQ(box.h, size.h);
    }
    // A window too small for the menu: never nearer than 4 to the left or top.
    for (const auto& [x, y] : {std::pair{100.0f, 100.0f}, {150.0f, 10.0f}, {10.0f, 150.0f}}) {
        MenuRun run(edit_menu, x, y, false, 160, 160);
        // 156 is the window's 160 less the margin. The menu is at least 180 wide, so each x flips:
        // 100 - 180 is negative, and the limit of 4 takes over.
        EXPECT_EQ(run.box().x, x + size.w > 156 ? std::max(x - size.w, 4.0f) : x);
        EXPECT_GE(run.box().x, 4);
        EXPECT_GE(run.box().y, 4);
    }
    // At scale 2 the window is measured in logical pixels.
    MenuRun scaled(edit_menu, 390, 290, false, 400, 300, 2);
    EXPECT_EQ(scaled.box().x, 390 - size.w);
}

TEST(Menu, PointerHighlightsAndChooses) {
    MenuRun run(edit_menu);
    const Rect box = run.box();
    // Offsets from the top of the box: 6 of padding, 30 for each item, 9 for the line, and 15 to
    // reach the middle of a row. Item 1 is thus at 51 and the disabled item at 90.
    const float item1_y = box.y + 6 + 30 + 15, disabled_y = box.y + 6 + 60 + 9 + 15;
    run.h.move(box.x + 30, item1_y);
    run.frame();
    EXPECT_EQ(run.state.highlight, 1u);
    run.h.move(box.x + 30, disabled_y);
    run.frame();
    EXPECT_EQ(run.state.highlight, 1u);  // never highlighted by the pointer
    // A click on a disabled item is inside the menu, so it neither chooses nor dismisses.
    run.h.click(box.x + 30, disabled_y);
    EXPECT_EQ(run.frame().kind, Kind::Open);
    run.h.click(box.x + 30, item1_y);
    EXPECT_EQ(run.frame(), (MenuOutcome{Kind::Chosen, 1}));
}

// The click at (20, 20) is inside the button and outside the menu, which opens at (200, 100). The
// button is called before the menu in each frame, so it must already be denied the click when the
// menu has yet to report its dismissal.
TEST(Menu, ClickOutsideDismissesWithoutReachingBeneath) {
    MenuRun run(edit_menu, 200, 100);
    bool beneath_clicked = false;
    const auto frame = [&] {
        run.h.frame([&](Ui& ui) {
            beneath_clicked = ui.button(Id::of("under"), {10, 10, 60, 24}, "Под", "", 16,
                                        tavrinel_ui::widgets::ButtonStyle::Plain, false)
                                  .clicked;
            run.last = ui.menu(menu_id, run.state, run.items);
        });
    };
    // Lays out the button together with the menu before the click; the constructor's frame held
    // the menu alone.
    frame();
    run.h.click(20, 20);
    frame();
    EXPECT_EQ(run.last.kind, Kind::Dismissed);
    EXPECT_FALSE(beneath_clicked);
}

TEST(Menu, OnlyItemsAreAccessible) {
    MenuRun run(edit_menu);
    run.h.frame([&](Ui& ui) {
        ui.button(Id::of("under"), {10, 10, 60, 24}, "Под", "", 16, tavrinel_ui::widgets::ButtonStyle::Plain, false);
        ui.menu(menu_id, run.state, run.items);
    });
    std::vector<std::string> lines;
    for (const auto& n : run.h.nodes())
        lines.push_back(std::to_string(static_cast<int>(n.role)) + " " + n.name + (n.disabled ? " disabled" : ""));
    // The button beneath and the separator are absent, while the disabled item is listed and
    // marked as such. Names carry the label without its shortcut.
    EXPECT_EQ(lines, (std::vector<std::string>{"7 Вырезать", "7 Копировать", "7 Вставить disabled", "7 Выделить всё"}));
    // Tab traversal stays inside the menu: its first enabled item.
    run.h.key(key::Tab);
    run.frame();
    // The item's id is built from its index in the whole list, separator included. keep_tab is not
    // set in this test, so Tab moves the focus. Two steps back from item 0 wrap to 4 and then
    // reach 3.
    EXPECT_EQ(run.h.ia.focused_id(), menu_id.with("item").with(0));
    run.h.key(key::Tab, shift);
    run.h.key(key::Tab, shift);
    run.frame();
    EXPECT_EQ(run.h.ia.focused_id(), menu_id.with("item").with(3));  // disabled items take focus too
    run.h.key(key::Enter);
    EXPECT_EQ(run.frame().kind, Kind::Open);  // but are never chosen
}

// The height is 12 of padding, 30 for each item and 9 for each line: one item and a line give 12 +
// 30 + 9 = 51. The width is the label plus 40, plus the shortcut and 32 more if there is one,
// rounded up and never below 180. The window is only 10 by 10, so its size must not limit the
// result.
TEST(Menu, Size) {
    Harness h(10, 10);
    h.frame([&](Ui& ui) {
        const float label = ui.text_width("Копировать", {13}), shortcut = ui.text_width("Ctrl+C", {12});
        struct Case {
            std::vector<MenuItem> items;
            Size want;
        } cases[] = {
            {{}, {180, 12}},
            {{{"Копировать", "Ctrl+C", true}}, {std::max(180.0f, std::ceil(label + 40 + shortcut + 32)), 42}},
            {{{"Копировать", "", true}, MenuItem::line()}, {180, 51}},
            {{{std::string(60, 'W'), "", true}}, {std::ceil(ui.text_width(std::string(60, 'W'), {13}) + 40), 42}},
        };
        for (const Case& c : cases) EXPECT_EQ(ui.menu_size(c.items), c.want);
    });
}

// All 101 keys are handled in a single frame. Every third item is disabled, 0 and 9999 among them,
// so End has to step back to 9998. The last key before Enter is End, as i = 99 is odd.
TEST(Menu, TenThousandItems) {
    std::vector<MenuItem> items;
    for (int i = 0; i < 10000; ++i) items.push_back({"Пункт " + std::to_string(i), i % 7 ? "" : "Ctrl+K", i % 3 != 0});
    MenuRun run(items, 10, 10, true, 400, 300);
    for (int i = 0; i < 100; ++i) run.h.key(i % 2 ? key::End : key::Up);
    run.h.key(key::Enter);
    const MenuOutcome out = run.frame();
    ASSERT_EQ(out.kind, Kind::Chosen);
    EXPECT_TRUE(items[out.index].selectable());
}

}  // namespace TAVRINEL_FILE_LOCAL

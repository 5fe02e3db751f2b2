// The interaction state through the frame harness: identities, clicks and
// double clicks, focus traversal, activation, modal blocking, hover and the
// accessibility list, and input meant to break it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ui_test;
using tavrinel_platform::Cursor;
using tavrinel_ui::ui::KeyPress;
using tavrinel_ui::ui::Role;

// Within one layer Tab follows the order of registration, so over row it runs A, B, C.
const Id A = Id::of("a"), B = Id::of("b"), C = Id::of("c");

struct Element {
    Id id;
    Rect rect;
};

// Three buttons in a row, each answering from the previous frame.
const std::vector<Element> row = {{A, {10, 10, 40, 20}}, {B, {60, 10, 40, 20}}, {C, {110, 10, 40, 20}}};

// What one frame answered, copied out so that a test can check it after the frame has ended.
struct Frame {
    std::map<std::uint64_t, Hit> hits;
    std::vector<KeyPress> left_over;  // keys still queued after the frame code
    // An id that was not registered gives a default Hit, where at alone would throw.
    Hit operator[](Id id) const { return hits.count(id.value) ? hits.at(id.value) : Hit{}; }
};

// Runs one frame that registers the elements in the given order, each focusable and named. Input
// queued beforehand is answered in this frame, against the rectangles of the frame before. That is
// why tests call it once before their first click or key: the first call just puts the elements in
// place.
Frame run(Harness& h, const std::vector<Element>& elements) {
    Frame out;
    h.frame([&](Ui& ui) {
        for (const Element& e : elements) {
            out.hits[e.id.value] = ui.interaction.hit_focusable(e.id, e.rect, Cursor::Hand);
            ui.interaction.name(e.id, e.id.debug());
        }
        // Copied inside the frame, because keys still queued are dropped when it ends.
        out.left_over = ui.interaction.keys;
    });
    return out;
}

// Queued Tab and arrow keys need a frame to take effect, so this runs one before it reads the
// focus.
std::optional<Id> focus_after(Harness& h, const std::vector<Element>& elements) {
    run(h, elements);
    return h.ia.focused_id();
}

TEST(Id, HashesAndExtensions) {
    struct Case {
        // with carries the hash on over the decimal text of its argument, so "item" extended by 1
        // equals "item1" and "row" extended by -12 equals "row-12". The two chained ids at the end
        // both hash "row112" and are therefore equal.
        Id got;
        std::uint64_t want;
    } cases[] = {
        {Id::of(""), 0xcbf29ce484222325ull},
        {Id::of("a"), 0xaf63dc4c8601ec8cull},
        {Id::of("item").with(1), Id::of("item1").value},
        {Id::of("item").with(std::size_t{0}), Id::of("item0").value},
        {Id::of("menu").with("scrim"), Id::of("menuscrim").value},
        {Id::of("row").with(-12), Id::of("row-12").value},
        // Kept as the hash is defined: the toolkit never extends by two numbers in a row.
        {Id::of("row").with(1).with(12), Id::of("row").with(11).with(2).value},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got.value, c.want);
    EXPECT_EQ(Id{42}.debug(), "Id(42)");
}

// Extensions by two numbers in a row can collide; the harness catches two
// widgets that end up sharing an identity.
TEST(Harness, FailsAFrameThatRegistersOneIdentityTwice) {
    const Id first = Id::of("row").with(1).with(12), second = Id::of("row").with(11).with(2);
    // The macro passes when its block raises exactly one non-fatal failure that contains the given
    // text, so the complaint of the harness does not fail this test.
    EXPECT_NONFATAL_FAILURE(
        {
            Harness h(100, 50);
            h.frame([&](Ui& ui) {
                ui.interaction.hit(first, {0, 0, 10, 10}, Cursor::Hand);
                // Same identity as the call before but another rectangle, which is what the
                // harness reports.
                ui.interaction.hit(second, {20, 0, 10, 10}, Cursor::Hand);
            });
        },
        "registered with two rectangles");
}

TEST(Interaction, PressOnOneReleaseOnAnotherClicksNeither) {
    Harness h(200, 50);
    run(h, row);
    // Inside A, which spans x 10 to 50 and y 10 to 30; the release at x = 70 falls inside B.
    h.press(20, 20);
    EXPECT_TRUE(run(h, row)[A].pressed);
    h.release(70, 20);
    // The release itself clears the held press, before any further frame has run.
    EXPECT_FALSE(h.ia.pressed);
    const Frame f = run(h, row);
    EXPECT_FALSE(f[A].clicked);
    EXPECT_FALSE(f[B].clicked);
    EXPECT_FALSE(f[A].pressed);
}

TEST(Interaction, DoubleClicks) {
    // Clicks up to and including 400 ms apart form a pair, and 401 ms is too late. A finished pair
    // is not extended: of three clicks 100 ms apart the second is double and the third is single.
    struct Case {
        std::vector<std::uint64_t> gaps;  // before each click after the first
        std::vector<bool> doubles;        // per click
    } cases[] = {
        {{400}, {false, true}},
        {{401}, {false, false}},
        {{0}, {false, true}},
        {{100, 100}, {false, true, false}},  // a third quick click starts a new pair
        {{100, 100, 100}, {false, true, false, true}},
    };
    for (const Case& c : cases) {
        Harness h(200, 50);
        run(h, row);
        std::vector<bool> got;
        // n gaps lie between n + 1 clicks, hence <=, and no wait comes before the first click.
        for (std::size_t i = 0; i <= c.gaps.size(); ++i) {
            if (i) h.wait(c.gaps[i - 1]);
            h.click(20, 20);
            // Each click gets its own frame, so every one is answered separately.
            const Frame f = run(h, row);
            EXPECT_TRUE(f[A].clicked);
            got.push_back(f[A].double_clicked);
        }
        EXPECT_EQ(got, c.doubles) << "first gap " << c.gaps[0];
    }
}

TEST(Interaction, ADoubleClickIsTwoClicksAtOnePlace) {
    // One element, the second click 100 ms after the first and moved by
    // (dx, dy): a quick click elsewhere on a grid picks another cell.
    struct Case {
        float dx, dy;
        bool doubles;
    } cases[] = {
        {0, 0, true}, {4, 0, true}, {0, -4, true}, {-4, 4, true}, {5, 0, false}, {0, 5, false}, {25, 0, false},
    };
    for (const Case& c : cases) {
        Harness h(200, 50);
        run(h, row);
        h.click(20, 20);
        EXPECT_FALSE(run(h, row)[A].double_clicked);
        h.wait(100);
        // Even the largest move ends at x = 45, still inside A, so the click itself counts in
        // every case and just the pairing differs.
        h.click(20 + c.dx, 20 + c.dy);
        const Frame f = run(h, row);
        EXPECT_TRUE(f[A].clicked) << c.dx << ", " << c.dy;
        EXPECT_EQ(f[A].double_clicked, c.doubles) << c.dx << ", " << c.dy;
    }
}

TEST(Interaction, AClockThatGoesBackCountsAsNoTime) {
    Harness h(200, 50);
    run(h, row);
    h.click(20, 20);
    run(h, row);
    // The second click is now stamped earlier than the first. The gap is taken as zero, so the two
    // still pair; a plain unsigned difference would wrap to a huge gap.
    h.clock -= 5000;
    h.click(20, 20);
    EXPECT_TRUE(run(h, row)[A].double_clicked);
}

TEST(Interaction, TabTraversal) {
    struct Case {
        const char* what;
        std::vector<Mods> tabs;
        std::optional<Id> start;  // reached by Tab presses first
        Id want;
    } cases[] = {
        {"Tab from nothing", {Mods{}}, {}, A},        {"Shift+Tab from nothing", {shift}, {}, C},
        {"Tab wraps from the last", {Mods{}}, C, A},  {"Shift+Tab wraps from the first", {shift}, A, C},
        {"Tab twice", {Mods{}, Mods{}}, {}, B},       {"Shift+Tab from the middle", {shift}, B, A},
        {"Ctrl+Tab is not traversal", {ctrl}, {}, A},
    };
    for (const Case& c : cases) {
        Harness h(200, 50);
        run(h, row);
        // Tab is pressed one frame at a time until the wanted element has the focus. The loop ends
        // because every start is in row.
        if (c.start) {
            h.key(key::Tab);
            while (focus_after(h, row) != c.start) h.key(key::Tab);
        }
        // With A focused, Ctrl+Tab must stay in the queue and leave the focus where it is, so this
        // case also checks the remaining keys.
        if (c.tabs[0] == ctrl) {
            h.key(key::Tab);
            focus_after(h, row);
            h.key(key::Tab, ctrl);
            EXPECT_EQ(run(h, row).left_over.size(), 1u) << c.what;
            EXPECT_EQ(h.ia.focused_id(), c.want) << c.what;
            continue;
        }
        // All presses are queued for a single frame, so two Tabs from nothing go to A and then to
        // B within it.
        for (Mods m : c.tabs) h.key(key::Tab, m);
        EXPECT_EQ(focus_after(h, row), c.want) << c.what;
    }
}

TEST(Interaction, PressAnywhereRemovesFocus) {
    Harness h(200, 50);
    run(h, row);
    h.key(key::Tab);
    h.key(key::Tab);
    ASSERT_EQ(focus_after(h, row), B);
    h.press(190, 45);  // empty space
    h.release(190, 45);
    EXPECT_EQ(focus_after(h, row), std::nullopt);
    // The stored focus is gone as well, not merely its visible mark.
    EXPECT_FALSE(h.ia.focus);
    h.key(key::Tab);
    // Traversal begins anew at A; had the place of B been remembered, Tab would have gone to C.
    EXPECT_EQ(focus_after(h, row), A);
    h.press(190, 45);
    // Here the press and the key reach the same frame. The press clears the focus first, so
    // Shift+Tab starts from nothing and picks the last element.
    h.key(key::Tab, shift);
    EXPECT_EQ(focus_after(h, row), C);
}

TEST(Interaction, KeepTabLeavesTabToTheProgram) {
    Harness h(200, 50);
    run(h, row);
    // With this set, Tab does not move the focus, and both presses stay in the queue for the frame
    // code.
    h.ia.keep_tab = true;
    h.key(key::Tab);
    h.key(key::Tab, shift);
    std::optional<KeyPress> taken;
    h.frame([&](Ui& ui) {
        for (const Element& e : row) ui.interaction.hit_focusable(e.id, e.rect, Cursor::Hand);
        // Takes the Shift+Tab that is second in the queue and leaves the plain Tab before it.
        taken = ui.interaction.take_key([](const KeyPress& k) { return k.shift; });
        EXPECT_EQ(ui.interaction.keys.size(), 1u);
    });
    EXPECT_EQ(taken, (KeyPress{key::Tab, true}));
    EXPECT_FALSE(h.ia.focus);
    EXPECT_TRUE(h.ia.keys.empty());  // dropped by end
}

TEST(Interaction, EmptyAndClippedElementsAreNeitherFocusableNorAccessible) {
    Harness h(200, 50);
    const Id empty = Id::of("empty"), clipped = Id::of("clipped"), thin = Id::of("thin");
    // Three ways to have no visible area: no size at all, width without height, and a place beyond
    // the clip, which ends at x = 100 while the element starts at 120. The clip must be popped
    // before A is registered, so that A is not tied to it.
    const auto draw = [&](Ui& ui) {
        ui.interaction.hit_focusable(empty, {10, 10, 0, 0}, Cursor::Hand);
        ui.interaction.name(empty, "empty");
        ui.interaction.hit_focusable(thin, {30, 10, 20, 0}, Cursor::Hand);
        ui.interaction.name(thin, "thin");
        ui.push_clip({0, 0, 100, 50});
        ui.interaction.hit_focusable(clipped, {120, 10, 20, 20}, Cursor::Hand);
        ui.interaction.name(clipped, "clipped");
        ui.pop_clip();
        ui.interaction.hit_focusable(A, {60, 10, 20, 20}, Cursor::Hand);
        ui.interaction.name(A, "a");
    };
    h.frame(draw);
    h.key(key::Tab);
    h.frame(draw);
    EXPECT_EQ(h.ia.focused_id(), A);
    h.key(key::Tab);
    h.frame(draw);
    // With one entry in the order, a further Tab wraps round to the same element.
    EXPECT_EQ(h.ia.focused_id(), A);  // the only entry
    const auto nodes = h.nodes();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].name, "a");
}

TEST(Interaction, Activation) {
    // Space and Enter activate when pressed alone; each modifier tried with them prevents it.
    struct Case {
        std::uint32_t key;
        Mods mods;
        bool activates;
    } cases[] = {
        {' ', {}, true},          {key::Enter, {}, true},     {' ', shift, false},
        {' ', ctrl, false},       {key::Enter, shift, false}, {key::Enter, ctrl, false},
        {key::Enter, alt, false}, {key::Enter, logo, false},  {'a', {}, false},
    };
    for (const Case& c : cases) {
        Harness h(200, 50);
        run(h, row);
        h.key(key::Tab);
        // The Tab needs its own frame, so that A already has visible focus when the key under test
        // arrives.
        run(h, row);
        h.key(c.key, c.mods);
        const Frame f = run(h, row);
        EXPECT_EQ(f[A].clicked, c.activates) << c.key;
        // The focus stays on A whether or not the key activated it.
        EXPECT_TRUE(f[A].focused);
        EXPECT_FALSE(f[B].clicked);
    }
}

TEST(Interaction, ActivationNeedsVisibleFocus) {
    Harness h(200, 50);
    run(h, row);
    // Set directly and not through a key, so the focus is stored but not shown. Enter then
    // activates nothing and is left for the program.
    h.ia.focus = A;  // focus without the keyboard having shown it
    h.key(key::Enter);
    const Frame f = run(h, row);
    EXPECT_FALSE(f[A].clicked);
    EXPECT_FALSE(f[A].focused);
    EXPECT_EQ(f.left_over.size(), 1u);
}

TEST(Interaction, TwoEntersActivateOnce) {
    Harness h(200, 50);
    run(h, row);
    h.key(key::Tab);
    run(h, row);
    h.key(key::Enter);
    h.key(key::Enter);
    // Both presses reach one frame: the first activates A, and the second is not swallowed but
    // stays queued for the frame code.
    const Frame f = run(h, row);
    EXPECT_TRUE(f[A].clicked);
    ASSERT_EQ(f.left_over.size(), 1u);
    EXPECT_EQ(f.left_over[0].key, key::Enter);
}

// Pressing Space queues a key and also types " ". When the key activates a button, that character
// is removed, or it would be typed into a text as well. Text other than exactly one space is left
// whole.
TEST(Interaction, SpaceActivationEatsTheTypedSpace) {
    struct Case {
        std::string typed, left;
    } cases[] = {{" ", ""}, {"  ", "  "}, {"x", "x"}};
    for (const Case& c : cases) {
        Harness h(200, 50);
        run(h, row);
        h.key(key::Tab);
        run(h, row);
        h.key(' ');
        h.type(c.typed);
        std::string seen;
        // This frame registers no button, so the activation and the removal of the space have
        // taken place before the frame code runs.
        h.frame([&](Ui& ui) { seen = ui.interaction.text; });
        EXPECT_EQ(seen, c.left);
    }
}

TEST(Interaction, BlockConfinesTabAndAccessibility) {
    Harness h(300, 200);
    const Id dialog = Id::of("dialog"), ok = Id::of("ok"), cancel = Id::of("cancel");
    const auto draw = [&](Ui& ui) {
        for (const Element& e : row) {
            ui.interaction.hit_focusable(e.id, e.rect, Cursor::Hand);
            ui.interaction.name(e.id, "under");
        }
        // The dialog and its buttons are on a higher layer than the row, and its block covers the
        // entire window, so what was registered beneath cannot be reached.
        ui.interaction.layer = 1;
        // The buttons come after the block and on its layer, which keeps them usable while the row
        // beneath is shut out.
        ui.interaction.block(dialog, {0, 0, 300, 200});
        ui.interaction.hit_focusable(ok, {100, 100, 40, 20}, Cursor::Hand);
        ui.interaction.name(ok, "OK");
        ui.interaction.hit_focusable(cancel, {150, 100, 40, 20}, Cursor::Hand);
        ui.interaction.name(cancel, "Отмена");
    };
    h.frame(draw);
    std::vector<std::optional<Id>> seen;
    for (int i = 0; i < 3; ++i) {
        h.key(key::Tab);
        h.frame(draw);
        seen.push_back(h.ia.focused_id());
    }
    // The third Tab wraps from the last dialog button to the first and skips the three buttons of
    // the row.
    EXPECT_EQ(seen, (std::vector<std::optional<Id>>{ok, cancel, ok}));
    const auto nodes = h.nodes();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].name, "OK");
    EXPECT_EQ(nodes[1].name, "Отмена");
    // The point is inside A, but in the last drawn frame the dialog's region lay above it and so
    // receives the click.
    h.click(20, 20);  // on a button beneath the dialog
    bool clicked_beneath = false;
    h.frame([&](Ui& ui) {
        clicked_beneath = ui.interaction.hit_focusable(A, row[0].rect, Cursor::Hand).clicked;
        ui.interaction.block(dialog, {0, 0, 300, 200});
    });
    EXPECT_FALSE(clicked_beneath);
}

TEST(Interaction, FocusOrderFollowsLayers) {
    Harness h(300, 100);
    // Registered in the layer order 2, 0, 1. The focus order sorts by layer first, which gives A,
    // B, C instead of C, A, B.
    const auto draw = [&](Ui& ui) {
        ui.interaction.layer = 2;
        ui.interaction.hit_focusable(C, {0, 0, 10, 10}, Cursor::Hand);
        ui.interaction.layer = 0;
        ui.interaction.hit_focusable(A, {20, 0, 10, 10}, Cursor::Hand);
        ui.interaction.layer = 1;
        ui.interaction.hit_focusable(B, {40, 0, 10, 10}, Cursor::Hand);
    };
    h.frame(draw);
    std::vector<Id> order;
    for (const auto& e : h.ia.previous_focus_order()) order.push_back(e.id);
    EXPECT_EQ(order, (std::vector<Id>{A, B, C}));
}

// Arrow Right prefers the button whose vertical extent overlaps, even when a
// button down and to the right is nearer by centre distance.
TEST(Interaction, ArrowsPreferTheOverlappingNeighbour) {
    const Id start = Id::of("start"), far = Id::of("far"), near = Id::of("near"), up = Id::of("up");
    // start and far both span y 10 to 30, while near begins at y 32 and does not overlap them. Its
    // centre is about 55 from that of start, against 190 for far, and still far must win. The
    // element named up lies below start, so it is the target of Down.
    const std::vector<Element> layout = {
        {start, {10, 10, 40, 20}}, {near, {60, 32, 40, 20}}, {far, {200, 10, 40, 20}}, {up, {10, 60, 40, 20}}};
    // Shift makes no difference to an arrow, while Ctrl keeps it from moving the focus.
    struct Case {
        std::uint32_t arrow;
        Mods mods;
        std::optional<Id> want;
    } cases[] = {
        {key::Right, {}, far}, {key::Right, shift, far},
        {key::Down, {}, up},   {key::Left, {}, start},  // nothing to the left: focus stays
        {key::Up, {}, start},  {key::Right, ctrl, start},
    };
    for (const Case& c : cases) {
        Harness h(300, 100);
        run(h, layout);
        h.key(key::Tab);
        // The arrows need an element to start from, so Tab first puts the focus on start.
        ASSERT_EQ(focus_after(h, layout), start);
        h.key(c.arrow, c.mods);
        EXPECT_EQ(focus_after(h, layout), c.want) << c.arrow;
    }
}

TEST(Interaction, HoverStartTimesAndBlocking) {
    Harness h(200, 50);
    run(h, row);
    h.wait(5);
    h.move(20, 20);
    run(h, row);
    ASSERT_TRUE(h.ia.hover);
    EXPECT_EQ(h.ia.hover->id, A);
    // The time at which the pointer came onto A; the checks below compare against it.
    const std::uint64_t start = h.ia.hover->ms;
    h.wait(300);
    h.move(25, 22);
    EXPECT_TRUE(run(h, row)[A].hovered);
    // A move within the same element must not restart the time, although 300 ms have passed.
    EXPECT_EQ(h.ia.hover->ms, start);  // still the same element
    h.move(70, 20);
    run(h, row);
    EXPECT_EQ(h.ia.hover->id, B);
    // Crossing to another element starts the time again at the current clock.
    EXPECT_EQ(h.ia.hover->ms, h.clock);

    h.press(70, 20);
    h.release(70, 20);
    const Frame after = run(h, row);
    // A click suspends the timed hover, but the hovered flag of the element, checked next, remains
    // true.
    EXPECT_FALSE(h.ia.hover);  // blocked while the pointer stays on what was pressed
    EXPECT_TRUE(after[B].hovered);
    // Moving onto another element lifts the block.
    h.move(20, 20);
    run(h, row);
    EXPECT_EQ(h.ia.hover->id, A);
    EXPECT_FALSE(h.ia.hover_blocked);
    h.leave();
    run(h, row);
    EXPECT_FALSE(h.ia.hover);
}

TEST(Interaction, LaterRegionsLieOnTop) {
    Harness h(200, 50);
    const std::vector<Element> stacked = {{A, {0, 0, 100, 50}}, {B, {20, 10, 30, 20}}};
    // Registers both regions before the pointer moves, since cursor and hover are answered from
    // the frame before.
    h.frame([&](Ui& ui) {
        ui.interaction.hit(A, stacked[0].rect, Cursor::Text);
        ui.interaction.hit(B, stacked[1].rect, Cursor::ResizeHorizontal);
    });
    struct Case {
        float x, y;
        Cursor cursor;
        bool a, b;
    } cases[] = {{25, 15, Cursor::ResizeHorizontal, false, true},
                 {5, 5, Cursor::Text, true, false},
                 {150, 5, Cursor::Arrow, false, false},
                 {50, 15, Cursor::Text, true, false}};  // the right edge is outside
    for (const Case& c : cases) {
        h.move(c.x, c.y);
        // Read straight after the move with no frame between, so the cursor follows the pointer at
        // once over the last known regions.
        EXPECT_EQ(h.ia.cursor(), c.cursor);
        Hit a, b;
        h.frame([&](Ui& ui) {
            a = ui.interaction.hit(A, stacked[0].rect, Cursor::Text);
            b = ui.interaction.hit(B, stacked[1].rect, Cursor::ResizeHorizontal);
        });
        // Only the topmost region is hovered: at (25, 15) both contain the point, but B was
        // registered later, so A gets nothing. At x = 50 the point is just outside B, which spans
        // 20 up to but not including 50.
        EXPECT_EQ(a.hovered, c.a) << c.x;
        EXPECT_EQ(b.hovered, c.b) << c.x;
    }
    h.leave();
    EXPECT_EQ(h.ia.cursor(), Cursor::Arrow);
}

TEST(Interaction, ContextMenuRequests) {
    Harness h(200, 50);
    run(h, row);
    // A request with a point goes to the element under that point, here B.
    h.context_menu(tavrinel_ui::ui::Point{70, 20});
    Frame f = run(h, row);
    EXPECT_TRUE(f[B].context_menu);
    // One frame uses up the request, so it cannot open a menu again in the next.
    EXPECT_FALSE(h.ia.context_menu_at);
    h.key(key::Tab);
    run(h, row);
    // A request without a point comes from the keyboard and goes to the focused element, here A.
    h.context_menu(std::nullopt);
    ASSERT_TRUE(h.ia.context_menu_at);
    EXPECT_TRUE(h.ia.context_menu_at->keyboard);
    f = run(h, row);
    EXPECT_TRUE(f[A].context_menu);
}

TEST(Interaction, AccessNodes) {
    // Without the harness: one identity registered twice is what it checks for.
    Interaction h;
    const Id grid = Id::of("grid"), field = Id::of("field"), nameless = Id::of("nameless");
    {
        // begin and end are called by hand here, the work that frame does in the other tests.
        h.begin();
        auto& ia = h;
        ia.hit_focusable(A, {0, 0, 10, 10}, Cursor::Hand);
        ia.name(A, "first");
        // An empty name does not erase an earlier one, while a later non-empty name replaces it.
        ia.name(A, "");  // ignored
        ia.name(A, "second");
        // Focusable but given no name, so it yields no accessibility node.
        ia.hit_focusable(nameless, {0, 20, 10, 10}, Cursor::Hand);
        ia.passive(grid, {20, 0, 50, 50}, Role::DataItem, "B2");
        ia.set_cell(grid, 1, 1);
        ia.set_value(grid, "42");
        ia.label(B, {0, 60, 40, 10}, "");  // no name: nothing
        ia.hit_focusable(field, {50, 60, 60, 16}, Cursor::Text);
        ia.text_field(field, {50, 60, 60, 16}, "Имя", "Вера");  // one node with its click region
        ia.disable_accessibility(field);
        // A second rectangle for the same identity gives a second node. Both carry the name
        // "second", as a name belongs to the identity and not to the rectangle.
        ia.hit_focusable(A, {0, 80, 10, 10}, Cursor::Hand);
        h.end();
    }
    std::vector<std::string> lines;
    for (const auto& n : h.access_nodes()) lines.push_back(node_line(n));
    const std::vector<std::string> want = {
        "0\tsecond\t\t0,0,10,10\t-\t-\t-",
        "6\tB2\t42\t20,0,50,50\t-\t-\t1:1",
        "4\tИмя\tВера\t50,60,60,16\t-\tdisabled\t-",
        "0\tsecond\t\t0,80,10,10\t-\t-\t-",
    };
    EXPECT_EQ(lines, want);
    EXPECT_EQ(h.name_of(A), "second");
    // Of two rectangles for one identity the last registered is returned.
    EXPECT_EQ(h.rect_of(A), (Rect{0, 80, 10, 10}));
    EXPECT_EQ(h.rect_of(C), std::nullopt);
}

// The spreadsheet's shortcut predicates, over one queue.
TEST(Interaction, TakeKeyWithShortcutPredicates) {
    // The Cyrillic letter Й shares a key with Q on the usual Russian layout, so the shortcut
    // accepts both letters in either case.
    const auto ctrl_q = [](const KeyPress& k) {
        const std::uint32_t q[] = {'q', 'Q', U'Й', U'й'};
        return k.ctrl && !k.shift && !k.alt && std::find(std::begin(q), std::end(q), k.key) != std::end(q);
    };
    // Setting bit 0x20 turns 'C' (0x43) into 'c' (0x63), so one comparison covers both cases.
    const auto ctrl_c = [](const KeyPress& k) { return k.ctrl && !k.shift && !k.alt && (k.key | 0x20) == 'c'; };
    const auto escape = [](const KeyPress& k) { return k.key == key::Escape; };
    const auto alt_shift_arrow = [](const KeyPress& k) {
        return k.alt && k.shift && !k.ctrl && (k.key == key::Left || k.key == key::Right);
    };
    // Accepts '*' with or without Shift, but '8' only with Shift, where many layouts have the
    // star.
    const auto star = [](const KeyPress& k) {
        return k.ctrl && ((k.key == '*' && !k.shift) || (k.key == '8' && k.shift) || k.key == '*');
    };
    struct Case {
        // The flags after the key code are, in order, Shift, Ctrl and Alt.
        KeyPress key;
        bool q, c, esc, arrow, st;
    } cases[] = {
        {{'q', false, true}, true, false, false, false, false},
        {{'Q', false, true}, true, false, false, false, false},
        {{U'Й', false, true}, true, false, false, false, false},
        {{U'й', false, true}, true, false, false, false, false},
        {{'q', true, true}, false, false, false, false, false},
        {{'q', false, true, true}, false, false, false, false, false},
        {{'q'}, false, false, false, false, false},
        {{'C', false, true}, false, true, false, false, false},
        {{'c', true, true}, false, false, false, false, false},
        {{key::Escape, true, true, true, true}, false, false, true, false, false},
        {{key::Left, true, false, true}, false, false, false, true, false},
        {{key::Right, true, true, true}, false, false, false, false, false},
        {{'8', true, true}, false, false, false, false, true},
        {{'*', false, true}, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        Interaction ia;
        // The press under test stands between two others, so take_key has to look past the head of
        // the queue. The queue is filled again before each predicate, because a successful take
        // changes it.
        ia.keys = {{'x'}, c.key, {'y'}};
        EXPECT_EQ(ia.take_key(ctrl_q).has_value(), c.q) << c.key.key;
        ia.keys = {{'x'}, c.key, {'y'}};
        EXPECT_EQ(ia.take_key(ctrl_c).has_value(), c.c) << c.key.key;
        ia.keys = {{'x'}, c.key, {'y'}};
        EXPECT_EQ(ia.take_key(escape).has_value(), c.esc) << c.key.key;
        ia.keys = {{'x'}, c.key, {'y'}};
        EXPECT_EQ(ia.take_key(alt_shift_arrow).has_value(), c.arrow) << c.key.key;
        ia.keys = {{'x'}, c.key, {'y'}};
        const bool took = ia.take_key(star).has_value();
        EXPECT_EQ(took, c.st) << c.key.key;
        if (took) {
            EXPECT_EQ(ia.keys, (std::vector<KeyPress>{{'x'}, {'y'}}));  // order of the others kept
        }
    }
    Interaction ia;
    ia.keys = {{'a'}, {'b'}, {'a', true}};
    // One call takes the first match only: the later 'a' with Shift also satisfies the predicate
    // and must remain.
    EXPECT_EQ(ia.take_key([](const KeyPress& k) { return k.key == 'a'; }), (KeyPress{'a'}));
    EXPECT_EQ(ia.keys, (std::vector<KeyPress>{{'b'}, {'a', true}}));
}

TEST(Interaction, HostileInputStaysBounded) {
    Harness h(400, 400);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // 100000 regions of one pixel, then three with NaN or infinite sides, then the ordinary row,
    // which must still work after them.
    const auto draw = [&](Ui& ui) {
        for (int i = 0; i < 100000; ++i)
            ui.interaction.hit(Id::of("r").with(i), {static_cast<float>(i % 400), 300, 1, 1}, Cursor::Arrow);
        ui.interaction.hit_focusable(Id::of("nan"), {nan, 0, 400, 400}, Cursor::Hand);
        ui.interaction.hit_focusable(Id::of("inf"), {-inf, -inf, inf, inf}, Cursor::Hand);
        ui.interaction.hit_focusable(Id::of("wide"), {0, 0, inf, 400}, Cursor::Hand);
        for (const Element& e : row) ui.interaction.hit_focusable(e.id, e.rect, Cursor::Hand);
    };
    h.frame(draw);
    EXPECT_EQ(h.ia.previous_focus_order().size(), 3u);  // the non-finite ones are no area
    // Thousands of focus moves in a single frame, by Tab and arrows in turn.
    for (int i = 0; i < 10000; ++i) h.key(i % 3 == 0 ? key::Tab : i % 3 == 1 ? key::Right : key::Left);
    // The infinite rectangle named wide would contain this point if it counted as an area, and the
    // click would then have a target.
    h.click(200, 200);  // only non-finite rectangles lie here
    h.frame(draw);
    EXPECT_FALSE(h.ia.clicked);
    EXPECT_TRUE(h.ia.keys.empty());
    // Comparisons with NaN are false, so such a pointer lies in no rectangle and hovers over
    // nothing.
    h.move(nan, nan);
    h.frame(draw);
    EXPECT_FALSE(h.ia.hover);
    h.press(nan, 20);
    h.release(inf, 20);
    h.frame(draw);
    // A press and release at non-finite positions must not leave a press held.
    EXPECT_FALSE(h.ia.pressed);
}

}  // namespace TAVRINEL_FILE_LOCAL

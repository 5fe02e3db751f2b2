// The shared widgets through the frame harness: what each draws and answers
// in its edge cases, and the zoom control's arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ui_test;
using namespace tavrinel_ui::widgets;
using tavrinel_raster::pixmap::Pixmap;
using tavrinel_ui::text::Weight;

// Pixel-exact, with no tolerance. The sizes are compared first because std::equal is given no end
// for b and would read past it if b were the smaller canvas.
bool same(const Pixmap& a, const Pixmap& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.data().begin(), a.data().end(), b.data().begin());
}

// Text measured in these tests uses size11 for the lines of large buttons and size12 for ordinary
// and small ones.
const TextStyle size11{11}, size12{12};

TEST(Button, NeitherLabelNorIconDrawsOnlyTheBackground) {
    const Rect r{10, 10, 60, 24};
    for (ButtonStyle style : {ButtonStyle::Plain, ButtonStyle::Outlined, ButtonStyle::Primary}) {
        Harness drawn(100, 50), expected(100, 50);
        drawn.frame([&](Ui& ui) { ui.button(Id::of("b"), r, "", "", 16, style, false); });
        // The expected picture is painted by hand with the same painter. Plain has no branch here,
        // so its button must leave the frame exactly as an empty one.
        expected.frame([&](Ui& ui) {
            if (style == ButtonStyle::Outlined) {
                ui.painter.fill_rrect(r, 6, ui.color(slot::surface));
                ui.painter.stroke_rrect(r, 6, 1, ui.color(slot::strong_border));
            } else if (style == ButtonStyle::Primary) {
                ui.painter.fill_rrect(r, 6, ui.color(slot::strong_accent));
            }
        });
        EXPECT_TRUE(same(drawn.canvas, expected.canvas)) << static_cast<int>(style);
        // With neither label nor icon there is nothing to name the button by, and it must publish
        // no accessible node.
        EXPECT_TRUE(drawn.nodes().empty());
    }
}

// The label wins when both are given; the icon's name stands in when the label is empty, so an
// icon-only "save" button is still announced as "save".
TEST(Button, NamesComeFromLabelOrIcon) {
    struct Case {
        std::string label, icon, name;
    } cases[] = {{"Открыть", "open", "Открыть"}, {"", "save", "save"}, {"Сохранить", "", "Сохранить"}};
    for (const Case& c : cases) {
        Harness h(200, 50);
        h.frame([&](Ui& ui) {
            ui.button(Id::of("b"), {10, 10, 120, 24}, c.label, c.icon, 16, ButtonStyle::Plain, false);
        });
        const auto nodes = h.nodes();
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(nodes[0].name, c.name);
    }
}

TEST(SmallButton, DisabledKeepsHoverAndPressButNeverClicks) {
    const Id id = Id::of("paste");
    // Makes a frame function that stores the button's answer in the caller's hit. enabled is
    // captured by value because the parameter is gone once draw returns, while hit refers to a
    // variable that outlives the frames.
    const auto draw = [&](bool enabled, Hit& hit) {
        return [&, enabled](Ui& ui) {
            hit = ui.small_button_enabled(id, 10, 10, "Вставить", "paste", false, false, enabled).hit;
        };
    };
    for (bool enabled : {false, true}) {
        Hit hit;
        // idle never receives input, so its canvas is the unhovered picture that h is compared
        // with once the pointer is over the button.
        Harness idle(200, 50), h(200, 50);
        idle.frame(draw(enabled, hit));
        h.frame(draw(enabled, hit));
        h.move(20, 20);
        h.frame(draw(enabled, hit));
        EXPECT_TRUE(hit.hovered);
        EXPECT_EQ(same(h.canvas, idle.canvas), !enabled) << "hover fill only when enabled";
        h.press(20, 20);
        h.frame(draw(enabled, hit));
        EXPECT_TRUE(hit.pressed);
        h.release(20, 20);
        h.frame(draw(enabled, hit));
        // A press and a release over the button make a click only when it is enabled, although
        // hover and press were reported in both passes.
        EXPECT_EQ(hit.clicked, enabled);
        const auto nodes = h.nodes();
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(nodes[0].disabled, !enabled);
        // Not by the keyboard either.
        h.key(key::Tab);
        h.frame(draw(enabled, hit));
        h.key(key::Enter);
        h.frame(draw(enabled, hit));
        // Focus is expected in both passes: a disabled button is still a Tab stop, and Enter on it
        // is what must have no effect.
        EXPECT_TRUE(hit.focused);
        EXPECT_EQ(hit.clicked, enabled);
    }
}

TEST(LargeButton, WidthAndTwoLineWrap) {
    Harness h(10, 10);
    h.frame([&](Ui& ui) {
        struct Case {
            std::string label;
            bool dropdown;
            std::size_t lines;
            float width;  // 0: 12 + the widest line, between the limits
        } cases[] = {
            {"", false, 0, 44},
            {"Вид", false, 1, 44},
            {"Вставить", true, 1, 0},
            {"Перекрёстная ссылка", false, 2, 76},
            {"Нумерованный многоуровневый список заголовков документа", false, 2, 76},
        };
        // Zero in the width column means the width is computed from the measured lines, so that
        // row does not depend on the font's metrics. The fixed rows sit at the limits: an empty
        // label would need 12 and is raised to 44, long ones are held at 76.
        for (const Case& c : cases) {
            const auto lines = ui.large_label(c.label, c.dropdown);
            EXPECT_EQ(lines.size(), c.lines) << c.label;
            float widest = 0;
            for (const auto& l : lines) widest = std::max(widest, ui.text_width(l, size11));
            const float width = ui.large_button_width(c.label, c.dropdown);
            if (c.width)
                EXPECT_EQ(width, c.width) << c.label;
            else
                EXPECT_EQ(width, std::clamp(12 + widest, 44.0f, 76.0f)) << c.label;
        }
        const auto marked = ui.large_label("Вставить", true);
        // Compares the tail of the last line with the mark, since the mark has to follow the text
        // wherever wrapping ends.
        EXPECT_EQ(marked.back().substr(marked.back().size() - std::string(dropdown_mark).size()), dropdown_mark);
        // A third line's worth is elided into the second.
        const auto cut = ui.large_label("Нумерованный многоуровневый список заголовков документа", false);
        EXPECT_EQ(cut.size(), 2u);
        EXPECT_NE(cut[1].find("…"), std::string::npos);
    });
}

TEST(Sizes, ButtonAndSmallButtonWidths) {
    Harness h(10, 10);
    h.frame([&](Ui& ui) {
        // Label widths are measured in the same frame and the expected sizes built from them, so
        // the table checks the padding and not the font. A 16-pixel icon beside a label adds 22,
        // and an absent height comes out as 24.
        const float open = ui.text_width("Открыть", size12);
        TextStyle medium = size12;
        // Primary labels are expected to be measured at medium weight, the other labelled rows at
        // the regular one.
        medium.weight = Weight::Medium;
        const float open_medium = ui.text_width("Открыть", medium);
        struct Case {
            std::string label;
            bool icon;
            float icon_size;
            ButtonStyle style;
            std::optional<float> height;
            Size want;
        } cases[] = {
            {"", false, 16, ButtonStyle::Plain, {}, {8, 24}},
            {"", true, 16, ButtonStyle::Plain, {}, {24, 24}},
            {"Открыть", true, 16, ButtonStyle::Icon, 30, {30, 30}},
            {"", true, 16, ButtonStyle::Icon, {}, {24, 24}},
            {"Открыть", false, 16, ButtonStyle::Plain, {}, {open + 20, 24}},
            {"Открыть", true, 16, ButtonStyle::Outlined, 28, {open + 20 + 22, 28}},
            {"Открыть", false, 16, ButtonStyle::Primary, {}, {open_medium + 20, 24}},
        };
        for (const Case& c : cases)
            EXPECT_EQ(ui.button_size(c.label, c.icon, c.icon_size, c.style, c.height), c.want) << c.label;
        // Guards the table above: if both weights measured the same, the Primary row would pass
        // even with the wrong weight.
        EXPECT_NE(open, open_medium);

        // Label and mark are measured as one string, as the expected width covers both; the
        // padding is 12, or 34 with an icon.
        const float mark = ui.text_width(std::string("Открыть") + std::string(dropdown_mark), size12);
        struct Small {
            bool icon, dropdown;
            float want;
        } small[] = {
            {false, false, open + 12}, {true, false, open + 34}, {false, true, mark + 12}, {true, true, mark + 34}};
        for (const Small& c : small) EXPECT_EQ(ui.small_button_width("Открыть", c.icon, c.dropdown), c.want);
    });
}

// Whole percents with halves going up: 0.125 is 12.5 and reads "13 %". The smallest case reads "1
// %", not zero.
TEST(Zoom, PercentageText) {
    struct Case {
        float zoom;
        const char* text;
    } cases[] = {{1.25f, "125 %"}, {1, "100 %"}, {0.25f, "25 %"}, {5, "500 %"}, {0.125f, "13 %"}, {0.005f, "1 %"}};
    for (const Case& c : cases) EXPECT_EQ(zoom_text(c.zoom), c.text) << c.zoom;
}

constexpr float zx = 300, zy = 20;  // the control's right edge and centre

// One zoom control in its own window. The control is handed the same zoom every frame and its
// answer goes to last, never back into zoom, so each test sees the result of a single step from
// the starting value.
struct ZoomRun {
    Harness h{320, 40};
    float zoom;
    ZoomChange last;
    // Draws once before any input, so the control's parts have been laid out when the first click
    // or key arrives.
    explicit ZoomRun(float z) : zoom(z) { frame(); }
    void frame() {
        h.frame([&](Ui& ui) { last = ui.zoom_control(Id::of("zoom"), zx, zy, zoom); });
    }
};

// Offset -53 hits plus, -203 minus and -20 the percentage. The buttons step by 0.1 and stop at the
// limits, so 4.95 goes to 5 and 0.3 to 0.25; the percentage returns to 1.
TEST(Zoom, ButtonsAndPercentage) {
    struct Case {
        float zoom;
        float click_x;  // relative to the right edge
        float want;
    } cases[] = {
        {4.95f, -53, 5},      {1, -53, 1.1f}, {0.3f, -203, 0.25f}, {1, -203, 0.9f},
        {0.25f, -203, 0.25f}, {5, -53, 5},    {2.5f, -20, 1},
    };
    for (const Case& c : cases) {
        ZoomRun run(c.zoom);
        run.h.click(zx + c.click_x, zy);
        run.frame();
        // Also holds at a limit: minus at 0.25 reports a change although the value stays 0.25, so
        // changed means a part was used, not that the number differs.
        EXPECT_TRUE(run.last.changed) << c.zoom;
        EXPECT_FLOAT_EQ(run.last.zoom, c.want) << c.zoom << " at " << c.click_x;
        EXPECT_EQ(run.last.width, 212);
    }
    ZoomRun idle(1.25f);
    idle.frame();
    EXPECT_FALSE(idle.last.changed);
    EXPECT_EQ(idle.last.zoom, 1.25f);
}

TEST(Zoom, Track) {
    struct Case {
        float press_x, drag_x;  // relative to the track's left end
        float want;
    } cases[] = {{0, 0, 0.25f},    {60, 60, 1},      {100, 120, 5}, {100, 400, 5},
                 {10, -50, 0.25f}, {30, 30, 0.625f}, {90, 90, 3}};
    for (const Case& c : cases) {
        ZoomRun run(1.5f);
        run.h.move(zx - 188 + c.press_x, zy);
        run.h.press(zx - 188 + c.press_x, zy);
        // The drag happens before the next frame is drawn, so the answer must follow the last
        // pointer position and not the place of the press.
        run.h.move(zx - 188 + c.drag_x, zy);
        run.frame();
        EXPECT_TRUE(run.last.changed);
        EXPECT_FLOAT_EQ(run.last.zoom, c.want) << c.press_x << " " << c.drag_x;
    }
}

// Two parts acting in one frame: the mouse presses or clicks one while the
// keyboard activates another.
TEST(Zoom, Precedence) {
    struct Case {
        const char* what;
        float mouse_x;  // relative to the right edge
        bool hold;      // pressed and still down, else clicked
        unsigned tabs;  // Tab presses to reach the keyboard's part
        bool shift_tab;
        float want;
    } cases[] = {
        {"minus over track", -150, true, 1, true, 0.9f},
        {"track over plus", -128, true, 2, false, 1},
        {"plus over percentage", -53, false, 1, false, 1.1f},
    };
    // Each row's wanted value tells the two parts apart. At -150 the pointer is 38 along the
    // track, which alone would give 0.725, yet minus must win with 0.9. At -128 it is 60 along,
    // giving 1 where plus would give 1.1.
    for (const Case& c : cases) {
        ZoomRun run(1);
        run.h.move(zx + c.mouse_x, zy);
        run.h.press(zx + c.mouse_x, zy);
        if (!c.hold) run.h.release(zx + c.mouse_x, zy);
        // Focus runs percentage, plus, track, minus: one Tab reaches the percentage, two reach
        // plus, and a single Shift+Tab goes round to minus.
        for (unsigned i = 0; i < c.tabs; ++i) run.h.key(key::Tab, c.shift_tab ? shift : Mods{});
        run.h.key(' ');
        run.frame();
        EXPECT_TRUE(run.last.changed) << c.what;
        EXPECT_FLOAT_EQ(run.last.zoom, c.want) << c.what;
    }
}

// Nodes come in focus order, from the right edge leftwards. The percentage carries the current
// value in its name, which sets it apart from the track.
TEST(Zoom, AccessibleNames) {
    ZoomRun run(1);
    std::vector<std::string> names;
    for (const auto& n : run.h.nodes()) names.push_back(n.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Масштаб 100 %", "Увеличить масштаб", "Масштаб", "Уменьшить масштаб"}));
}

TEST(FocusRing, OnlyAfterTab) {
    const auto draw = [](Ui& ui) {
        ui.button(Id::of("a"), {20, 10, 60, 24}, "Да", "", 16, ButtonStyle::Plain, false);
        ui.focus_ring();
    };
    Harness plain(120, 50);
    plain.frame(draw);
    Harness h(120, 50);
    h.frame(draw);
    EXPECT_TRUE(same(h.canvas, plain.canvas));
    h.key(key::Tab);
    h.frame(draw);
    EXPECT_FALSE(same(h.canvas, plain.canvas));
    // The ring's left side, 3 pixels out.
    const auto px = [&](std::uint32_t x, std::uint32_t y) {
        const auto d = h.canvas.data();
        const std::size_t at = (std::size_t{y} * h.canvas.width() + x) * 4;
        return tavrinel_ui::color::Color{d[at], d[at + 1], d[at + 2], d[at + 3]};
    };
    // The button's left edge is at 20, so 17 is 3 out, and 22 is the middle of its height, well
    // away from the corners.
    EXPECT_EQ(px(17, 22), THEMES[0][slot::accent]);
    // A press on empty space, outside the button, must take the ring away again.
    h.press(110, 45);
    h.frame(draw);
    EXPECT_TRUE(same(h.canvas, plain.canvas));
}

TEST(Clip, WidgetOutsideThePushedClipIsUnreachable) {
    Hit hit;
    const auto draw = [&](Ui& ui) {
        ui.push_clip({0, 0, 50, 50});
        // The button spans 100 to 140 and the clip ends at 50. The pointer at (110, 15) is inside
        // the button's own rectangle, so only the clip can keep it from answering.
        hit = ui.button(Id::of("out"), {100, 10, 40, 20}, "Нет", "", 16, ButtonStyle::Plain, false);
        ui.pop_clip();
        ui.pop_clip();  // an empty stack stays empty
        ui.push_clip({0, 0, 50, 50});
        ui.push_clip({60, 0, 50, 50});  // does not meet the first: nothing passes
        // Lies wholly inside the second clip, so it would be reachable if a pushed clip replaced
        // the earlier one instead of being intersected with it.
        ui.button(Id::of("cut"), {60, 30, 40, 10}, "", "", 16, ButtonStyle::Plain, false);
        ui.pop_clip();
        ui.pop_clip();
    };
    Harness h(200, 60);
    h.frame(draw);
    h.move(110, 15);
    h.frame(draw);
    EXPECT_FALSE(hit.hovered);
    h.press(110, 15);
    h.frame(draw);
    EXPECT_FALSE(hit.pressed);
    h.release(110, 15);
    h.key(key::Tab);
    h.frame(draw);
    EXPECT_FALSE(hit.clicked);
    EXPECT_FALSE(hit.focused);
    // Covers the second button too, whose own answer is not kept: after Tab, nothing at all may
    // hold the focus.
    EXPECT_FALSE(h.ia.focus);
    EXPECT_TRUE(h.nodes().empty());
}

TEST(Combo, ElidesButNamesTheWholeText) {
    Harness h(200, 40);
    // Far too long for a field 100 wide; the accessible name must still be the text passed in, not
    // the part that fits.
    const std::string long_name = "Очень длинное название шрифта для поля";
    h.frame([&](Ui& ui) { ui.combo(Id::of("font"), {10, 8, 100, 24}, long_name, Family::Ui, false); });
    const auto nodes = h.nodes();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].name, long_name);
}

}  // namespace TAVRINEL_FILE_LOCAL

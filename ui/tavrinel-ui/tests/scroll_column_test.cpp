// The scrolling column through the harness: ten 28-high buttons 34 apart in
// a room 150 high, so the content is 346 high, the largest offset 196 and a
// page 110.
#include <gtest/gtest.h>

#include <optional>

#include "harness.h"
#include "tavrinel-ui/scroll_column.h"
#include "tavrinel-ui/textfield.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ui_test;
using tavrinel_ui::scroll_column::ScrollColumn;
using tavrinel_ui::widgets::ButtonStyle;

constexpr Rect ROOM{20, 20, 200, 150};
constexpr float CONTENT = 346, LARGEST = CONTENT - 150, PAGE = 150 - 40;

struct Column {
    Harness h{400, 300};
    ScrollColumn column;
    // A field among the buttons (before the fourth), and a pop-up drawn over
    // the room's lower half after the column.
    bool with_field = false, with_popup = false;
    tavrinel_ui::textfield::LineEdit field;
    std::optional<std::size_t> clicked;
    float top = 0;

    Column() { frame(); }
    void frame() {
        clicked.reset();
        h.frame([&](Ui& ui) {
            top = column.begin(ui, Id::of("col"), ROOM);
            float y = top + 6;
            for (std::size_t i = 0; i < 10; ++i) {
                if (with_field && i == 3) {
                    const bool focused = ui.interaction.focused_id() == Id::of("field");
                    ui.interaction.text_field(Id::of("field"), {26, y, 150, 28}, "Поле", field, focused);
                    field.draw(ui, Id::of("field"), {26, y, 150, 28}, {32, y + 4, 138, 20}, {}, {12}, focused);
                    y += 34;
                }
                if (ui.button(Id::of("item").with(i), {26, y, 150, 28}, "Пункт", {}, 0, ButtonStyle::Outlined, false)
                        .clicked)
                    clicked = i;
                y += 34;
            }
            column.end(ui, y);
            if (with_popup) ui.interaction.hit(Id::of("popup"), {20, 120, 200, 100}, tavrinel_ui::ui::Cursor::Arrow);
            ui.button(Id::of("after"), {260, 20, 100, 28}, "После", {}, 0, ButtonStyle::Outlined, false);
            ui.focus_ring();
        });
    }
    void key(std::uint32_t code, Mods mods = {}) {
        h.key(code, mods);
        frame();
    }
    float item_y(std::size_t i) const { return top + 6 + 34 * static_cast<float>(i); }
};

TEST(ScrollColumn, WheelOverTheColumnOnly) {
    struct Case {
        float x, y, dy;
        float offset;
        bool consumed;
        bool popup = false;
    } cases[] = {
        {100, 100, 40, 40, true},       {100, 100, 120, 120, true}, {100, 100, 400, LARGEST, true},  // stops at the end
        {100, 100, -40, 0, true},                                                                    // and at the top
        {100, 22, 40, 40, true},         // over the gap above the first button
        {300, 100, 40, 0, false},        // beside the column
        {100, 260, 40, 0, false},        // below it
        {100, 150, 40, 0, false, true},  // over a pop-up on top of it
        {100, 60, 40, 40, true, true},   // over the column beside the pop-up
    };
    for (const Case& c : cases) {
        Column col;
        col.with_popup = c.popup;
        col.frame();
        col.h.move(c.x, c.y);
        col.frame();
        col.h.wheel(0, c.dy);
        float left = 0;
        col.h.frame([&](Ui& ui) {
            const float top = col.column.begin(ui, Id::of("col"), ROOM);
            left = ui.interaction.wheel_dy;
            col.column.end(ui, top + CONTENT);
        });
        EXPECT_EQ(col.column.offset, c.offset) << c.x << "," << c.y << " " << c.dy;
        EXPECT_EQ(left, c.consumed ? 0 : c.dy) << c.x << "," << c.y << " " << c.dy;
    }
}

TEST(ScrollColumn, ContentThatFitsDoesNotScrollNorDrawABar) {
    Harness h(400, 300);
    ScrollColumn column;
    for (int i = 0; i < 3; ++i) {
        if (i == 2) {
            h.move(100, 100);
            h.wheel(0, 40);
            h.key(key::PageDown);
        }
        h.frame([&](Ui& ui) {
            const float top = column.begin(ui, Id::of("col"), ROOM);
            ui.button(Id::of("one"), {26, top + 6, 150, 28}, "Пункт", {}, 0, ButtonStyle::Outlined, false);
            column.end(ui, top + 40);
            if (i == 2) EXPECT_EQ(ui.interaction.wheel_dy, 40);
        });
    }
    EXPECT_EQ(column.offset, 0);
    EXPECT_FALSE(column.scrollable());
    EXPECT_FALSE(h.ia.rect_of(Id::of("col").with(".thumb")));
}

TEST(ScrollColumn, PageKeysHomeAndEnd) {
    struct Step {
        std::uint32_t key;
        float offset;
    };
    // With the pointer over the column and the keyboard nowhere.
    {
        Column col;
        col.h.move(100, 100);
        col.frame();
        for (const Step& s : {Step{key::PageDown, PAGE}, Step{key::PageDown, LARGEST},
                              Step{key::PageUp, LARGEST - PAGE}, Step{key::Home, LARGEST - PAGE}}) {
            col.key(s.key);
            EXPECT_EQ(col.column.offset, s.offset) << s.key;
        }
        col.key(key::PageDown, ctrl);  // a shortcut is not the column's
        EXPECT_EQ(col.column.offset, LARGEST - PAGE);
    }
    // With the keyboard on a button inside it.
    {
        Column col;
        col.key(key::Tab);
        for (const Step& s :
             {Step{key::End, LARGEST}, Step{key::Home, 0}, Step{key::PageDown, PAGE}, Step{key::PageDown, LARGEST}}) {
            col.key(s.key);
            EXPECT_EQ(col.column.offset, s.offset) << s.key;
        }
    }
    // Neither: the keys stay for someone else.
    {
        Column col;
        col.h.move(300, 100);
        col.frame();
        col.h.key(key::PageDown);
        std::size_t left = 0;
        col.h.frame([&](Ui& ui) {
            const float top = col.column.begin(ui, Id::of("col"), ROOM);
            col.column.end(ui, top + CONTENT);
            left = ui.interaction.keys.size();
        });
        EXPECT_EQ(col.column.offset, 0);
        EXPECT_EQ(left, 1u);
    }
}

TEST(ScrollColumn, HomeAndEndStayAFieldsOwn) {
    Column col;
    col.with_field = true;
    col.frame();
    for (int i = 0; i < 4; ++i) col.key(key::Tab);  // the field
    ASSERT_EQ(col.h.ia.focused_id(), Id::of("field"));
    col.h.type("абв");
    col.frame();
    col.key(key::Home);
    EXPECT_EQ(col.field.caret, 0u);
    const float at = col.column.offset;
    col.key(key::End);
    EXPECT_EQ(col.field.caret, col.field.text.size());
    EXPECT_EQ(col.column.offset, at);
    col.key(key::PageDown);  // no field takes a page
    EXPECT_GT(col.column.offset, at);
}

// Tab walks into the hidden buttons in their order, each brought into view
// whole with the margin, and the ring drawn round it; Shift+Tab walks back.
TEST(ScrollColumn, KeyboardFocusScrollsItIntoView) {
    Column col;
    for (std::size_t i = 0; i < 10; ++i) {
        col.key(key::Tab);
        ASSERT_EQ(col.h.ia.focused_id(), Id::of("item").with(i)) << i;
        const float y = col.item_y(i);
        EXPECT_GE(y, ROOM.y) << i;
        EXPECT_LE(y + 28, ROOM.y + ROOM.h) << i;
    }
    EXPECT_EQ(col.column.offset, LARGEST);
    col.key(key::Tab);  // out of the column: it stays where it was
    EXPECT_EQ(col.h.ia.focused_id(), Id::of("after"));
    EXPECT_EQ(col.column.offset, LARGEST);
    col.key(key::Tab, shift);
    col.key(key::Home);
    EXPECT_EQ(col.column.offset, 0);
    col.key(key::Up);  // the arrows reach the hidden ones too
    EXPECT_EQ(col.h.ia.focused_id(), Id::of("item").with(8));
    EXPECT_EQ(col.item_y(8) + 28 + 8, ROOM.y + ROOM.h);
    // A focused button scrolled away by the wheel stays away, and stays focused.
    col.h.move(100, 100);
    col.h.wheel(0, -400);
    col.frame();
    EXPECT_EQ(col.column.offset, 0);
    EXPECT_EQ(col.h.ia.focused_id(), Id::of("item").with(8));
    // Enter presses the focused one wherever it is.
    col.key(key::Enter);
    EXPECT_EQ(col.clicked, 8u);
}

TEST(ScrollColumn, HiddenButtonsKeepTheirPlaceButNotTheAccessibilityTree) {
    Column col;
    std::size_t in_order = 0;
    for (const auto& e : col.h.ia.previous_focus_order()) in_order += e.id == Id::of("item").with(9);
    EXPECT_EQ(in_order, 1u);
    for (const auto& n : col.h.nodes()) EXPECT_NE(n.id, Id::of("item").with(9));
}

TEST(ScrollColumn, TheBarDragsAndPages) {
    Column col;
    const Rect thumb = *col.h.ia.rect_of(Id::of("col").with(".thumb"));
    const Rect track = *col.h.ia.rect_of(Id::of("col").with(".track"));
    EXPECT_EQ(thumb.x, ROOM.x + ROOM.w - tavrinel_ui::scroll_column::BAR_WIDTH);
    EXPECT_EQ(track.y, ROOM.y + 2);
    EXPECT_FLOAT_EQ(thumb.h, track.h * ROOM.h / CONTENT);
    // Dragged by half its travel: half the largest offset.
    const float travel = track.h - thumb.h;
    col.h.move(thumb.cx(), thumb.cy());
    col.h.press(thumb.cx(), thumb.cy());
    col.frame();
    col.h.move(thumb.cx(), thumb.cy() + travel / 2);
    col.frame();
    EXPECT_FLOAT_EQ(col.column.offset, LARGEST / 2);
    col.h.move(thumb.cx(), thumb.cy() + 5 * travel);  // past the end
    col.frame();
    EXPECT_EQ(col.column.offset, LARGEST);
    col.h.release(thumb.cx(), thumb.cy() + 5 * travel);
    col.frame();
    // A click on the track above the thumb goes a page up.
    col.h.click(track.cx(), track.y + 4);
    col.frame();
    EXPECT_EQ(col.column.offset, LARGEST - PAGE);
}

TEST(ScrollColumn, ShorterContentPullsTheOffsetBack) {
    Column col;
    col.h.move(100, 100);
    col.h.wheel(0, 400);
    col.frame();
    EXPECT_EQ(col.column.offset, LARGEST);
    for (int i = 0; i < 2; ++i)
        col.h.frame([&](Ui& ui) {
            const float top = col.column.begin(ui, Id::of("col"), ROOM);
            col.column.end(ui, top + 250);
        });
    EXPECT_EQ(col.column.offset, 100);
}

}  // namespace TAVRINEL_FILE_LOCAL

// Tooltips and link hints: the delay and its wake-up on the injected
// clock, the box's place at the window's edges, the bookmark line, and no
// tooltip while a pop-up is open.
#include "tavrinel-write/app/ribbon/tooltips.h"

#include <gtest/gtest.h>

#include "ribbon.h"
#include "tavrinel-write/app/canvas/geometry.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace tooltips = tavrinel_write::app::tooltips;
using tavrinel_ui::geom::Rect;

// Finds the tooltip among the drawn nodes by its identity, so a test has to run a frame after
// moving the pointer or the clock before it asks. An empty result means that no tooltip was drawn.
std::optional<std::string> tooltip(const Window& w) {
    for (const auto& n : w.h.nodes())
        if (n.id == tavrinel_ui::ui::Id::of("tooltip")) return n.name;
    return std::nullopt;
}

TEST(RibbonTooltips, BoxPlace) {
    struct Case {
        Rect control;
        float box_w, w, h;
        Rect want;
    };
    // The box is 24 high, centred on the control and 6 below it: a control at x 100, 40 wide, has
    // its centre at 120, and a box of 60 starts at 90. Below a control ending at 590 the box would
    // reach 620 of 600, so it goes above, at 570 - 6 - 24 = 540. At the sides a margin of 4 is
    // kept, 800 - 60 - 4 = 736 on the right. A box wider than the window keeps the left margin and
    // runs over on the right.
    const Case cases[] = {
        {{100, 100, 40, 20}, 60, 800, 600, {90, 126, 60, 24}},
        {{100, 570, 40, 20}, 60, 800, 600, {90, 540, 60, 24}},  // at the bottom: above
        {{0, 100, 10, 20}, 60, 800, 600, {4, 126, 60, 24}},
        {{790, 100, 10, 20}, 60, 800, 600, {736, 126, 60, 24}},
        {{10, 10, 10, 10}, 900, 800, 600, {4, 26, 900, 24}},
        {{100, 546, 40, 24}, 60, 800, 600, {90, 576, 60, 24}},  // just fits below
    };
    for (const auto& c : cases)
        EXPECT_EQ(tooltips::tooltip_box(c.control, c.box_w, c.w, c.h), c.want) << c.control.x << " " << c.control.y;
}

TEST(RibbonTooltips, LinkLines) {
    // A "#" counts as a bookmark only as the first character; inside a web address it changes
    // nothing. A bare "#" still gives the bookmark line, with an empty name, and an empty address
    // stays empty.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"#глава", "Перейти к закладке «глава»"},
        {"#", "Перейти к закладке «»"},
        {"https://example.org/#x", "https://example.org/#x"},
        {"mailto:a@b", "mailto:a@b"},
        {"", ""},
    };
    for (const auto& [address, want] : cases) EXPECT_EQ(tooltips::link_line(address), want) << address;
}

TEST(RibbonTooltips, DelayAndWake) {
    Window w(1280, 500);
    w.frame();
    const auto paste = *w.node("Вставить");
    w.h.wait(0);
    w.h.move(paste.x + paste.w / 2, paste.y + paste.h / 2);
    w.frame();
    w.h.wait(500);
    w.frame();
    EXPECT_FALSE(tooltip(w));
    ASSERT_TRUE(w.last.wake_after);
    // The delay is 600: after 500 the frame asks to be woken in the remaining 100, or the tooltip
    // would not show while the pointer rests.
    EXPECT_EQ(*w.last.wake_after, 100u);
    w.h.wait(100);
    w.frame();
    EXPECT_EQ(tooltip(w), "Вставить");
    // A disabled control says it is not there yet.
    const auto painter = *w.node("Формат по образцу");
    // Moving to another control starts the delay again, so a full 600 is waited here.
    w.h.move(painter.x + painter.w / 2, painter.y + painter.h / 2);
    w.frame();
    w.h.wait(600);
    w.frame();
    EXPECT_EQ(tooltip(w), "Формат по образцу — Появится в версии 1.0");
    // A held button hides it.
    w.h.press(painter.x + 2, painter.y + 2);
    w.frame();
    EXPECT_FALSE(tooltip(w));
}

TEST(RibbonTooltips, NoneOverAPopupOrWithKeyTips) {
    Window w(1280, 500);
    w.frame();
    const auto cut = *w.node("Вырезать");
    w.app.show_symbols();
    w.h.wait(0);
    w.h.move(cut.x + 4, cut.y + 4);
    w.frame();
    // Longer than the delay of 600, so only the open pop-up can be what holds the tooltip back.
    w.h.wait(700);
    w.frame();
    EXPECT_FALSE(tooltip(w));
    w.app.popup.reset();
    // Level 0 already counts as key tips showing. The pop-up is gone and the pointer still rests
    // on the control, so this checks the key tips alone.
    w.app.keytip_level = 0;
    w.frame();
    w.h.wait(700);
    w.frame();
    EXPECT_FALSE(tooltip(w));
}

TEST(RibbonTooltips, BottomControlGetsItAbove) {
    // The notice's close button sits near the window's bottom.
    Window w(700, 260);
    w.frame();
    const auto collapse = *w.node("Свернуть ленту");
    w.h.wait(0);
    w.h.move(collapse.x + 4, collapse.y + 4);
    w.frame();
    w.h.wait(600);
    w.frame();
    EXPECT_EQ(tooltip(w), "Свернуть ленту (Ctrl+F1)");
    // Gives an empty rectangle when no tooltip was drawn.
    const auto box = [&] {
        for (const auto& n : w.h.nodes())
            if (n.id == tavrinel_ui::ui::Id::of("tooltip")) return n.rect;
        return Rect{};
    }();
    // The same gap of 6 under the control as in BoxPlace.
    EXPECT_EQ(box.y, collapse.y + collapse.h + 6);
}

std::optional<tavrinel_ui::ui::AccessNode> hint_of(const Window& w) {
    for (const auto& n : w.h.nodes())
        if (n.id == tavrinel_ui::ui::Id::of("link-hint")) return n;
    return std::nullopt;
}

TEST(RibbonTooltips, LinkHint) {
    for (const auto& [address, line] :
         {std::pair<std::string, std::string>{"#итоги", "Перейти к закладке «итоги»"},
          std::pair<std::string, std::string>{"https://example.org", "https://example.org"}}) {
        Window w(800, 500);
        w.app.new_doc();
        w.frame();
        // The bookmark goes in first, so that "#итоги" has a target when the link is made.
        w.app.apply([&](tavrinel_write::kernel::KernelDoc& d) { return d.insert_bookmark("итоги"); }, w.app.now);
        w.app.apply([&](tavrinel_write::kernel::KernelDoc& d) { return d.insert_link(address, std::string("ссылка")); },
                    w.app.now);
        ASSERT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
        w.frame();
        // Just before the caret, which ends the link.
        float x = 0, y = 0;
        {
            // The document stays locked for this block only; the guard is released before the next
            // frames are drawn.
            auto guard = w.app.docs[0].document->lock();
            const auto c = (*guard)->caret_rect();
            ASSERT_TRUE(c);
            const float s = tavrinel_write::app::canvas::scale(w.app.zoom);
            const auto page = w.app.page_rect(0, static_cast<std::uint32_t>(c->page));
            // The caret's place is in EMU from the page's corner, so it is scaled by the zoom and
            // added to the page's place in the window. Going 12 to the left puts the pointer on
            // the link's text, and half the caret's height puts it in the middle of the line.
            x = page.x + tavrinel_write::app::canvas::from_emu(c->x, s) - 12;
            y = page.y + tavrinel_write::app::canvas::from_emu(c->y + c->height / 2, s);
        }
        w.h.move(x, y);
        w.frame();
        w.frame();
        const auto hint = hint_of(w);
        ASSERT_TRUE(hint) << address;
        EXPECT_EQ(hint->name, line);
        EXPECT_EQ(hint->rect.h, 40);
        // The hint hangs 12 to the right of the pointer and 22 below it.
        EXPECT_EQ(hint->rect.x, x + 12);
        EXPECT_EQ(hint->rect.y, y + 22);
        // Not over a pop-up.
        w.app.show_symbols();
        w.frame();
        EXPECT_FALSE(hint_of(w));
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

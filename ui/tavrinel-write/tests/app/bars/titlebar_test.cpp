// The title row: how the tabs share the strip, the undo and redo buttons,
// the window buttons, and reference frames of the row.
#include <gtest/gtest.h>

#include "app/window.h"
#include "tavrinel-write/app/bars/titlebar.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace tb = tavrinel_write::app::titlebar;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::widgets::Look;
using tavrinel_write::kernel::KernelDoc;

TEST(TitleRow, SearchWidth) {
    // The width is a step, not a slope: nothing up to 899, then 320 from 900 on however wide the
    // window is.
    const std::pair<float, float> cases[] = {{0, 0},      {899, 0}, {900, 320}, {700, 0},
                                             {1000, 320}, {840, 0}, {1280, 320}};
    for (const auto& [w, b] : cases) EXPECT_EQ(tb::search_width(w), b) << w;
    EXPECT_EQ(tb::search_width(900), 320);
}

TEST(TitleRow, StripCaps) {
    struct Case {
        float width, right;
        std::vector<float> natural;
        std::optional<std::size_t> active;
        std::vector<float> want;
    };
    const float mark = 12;
    // A lone tab 300 wide gets 386 / 2 = 193, which lies between 120 and 220, while one of 200
    // fits and is not stretched. Five tabs of 200 share the row at 136.4 each. Twelve in 400 px
    // would get less than 36 each, so the lower limit holds and they take more than the row has.
    const Case cases[] = {
        // One tab, wide: capped at max(F / 2, 120), never over 220.
        {1280, 1142, {300}, 0, {193}},  // F = (1280 - 320) / 2 - 12 - 82 = 386
        {1920, 1782, {200}, 0, {200}},
        {1920, 1782, {500}, 0, {220}},
        // Narrow: shared equally, none under 36.
        {800, 800, {200, 200, 200}, 1, {200, 200, 200}},
        {800, 800, {300, 300, 300}, 1, {220, 220, 220}},
        {800, 800, std::vector<float>(5, 200), 1, std::vector<float>(5, (698 - 16) / 5.0f)},
        {400, 400, std::vector<float>(12, 150), 0, std::vector<float>(12, 36)},
        {800, 800, {60, 200}, 1, {60, 200}},
    };
    for (const auto& c : cases) {
        const auto s = tb::strip({c.width, c.right, mark, c.natural, c.active});
        // The loop below indexes both lists together, so their lengths must agree first.
        ASSERT_EQ(s.widths.size(), c.want.size());
        for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_FLOAT_EQ(s.widths[i], c.want[i]) << c.width << " " << i;
        for (const float w : s.widths) {
            // The lower limit applies to shrinking only. A tab that is naturally narrower than 36
            // is not widened to it, hence the smaller of the two.
            EXPECT_GE(w, std::min(36.0f, *std::min_element(c.natural.begin(), c.natural.end())));
            EXPECT_LE(w, 220);
        }
    }
}

Window with_tabs(std::size_t n, float width, float height = 36, float scale = 1, Look look = Look::Light) {
    Window w(width, height, scale, look);
    for (std::size_t i = 0; i < n; ++i) w.app.new_doc();
    return w;
}

// Collects the nodes of one name in the order they are reported. The tabs' close buttons share a
// name, so a lookup that gives a single node could not count them.
std::vector<tavrinel_ui::ui::AccessNode> named(const Window& w, std::string_view name) {
    std::vector<tavrinel_ui::ui::AccessNode> out;
    for (const auto& n : w.h.nodes())
        if (n.name == name) out.push_back(n);
    return out;
}

TEST(TitleRow, NarrowWindow) {
    // One pixel below the width at which the search box appears, and here the undo and redo
    // buttons are gone as well.
    Window w(899, 300);
    for (int i = 0; i < 5; ++i) w.app.new_doc();
    w.frame();
    EXPECT_FALSE(w.node("Отменить"));
    EXPECT_FALSE(w.node("Вернуть"));
    float widest = 0, narrowest = 1e9f;
    for (int i = 1; i <= 5; ++i) {
        const auto r = w.node("Документ " + std::to_string(i));
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->y, 4);
        EXPECT_EQ(r->h, 28);
        widest = std::max(widest, r->w);
        narrowest = std::min(narrowest, r->w);
    }
    // Five tabs still keep the strip's lower limit when laid out in a real window.
    EXPECT_GE(narrowest, 36);
    const auto first = w.node("Документ 1");
    EXPECT_EQ(first->x, 12 + 28);
}

TEST(TitleRow, CloseButtonsAndDots) {
    // Twelve tabs in a narrow row: the inactive ones are below 48 px.
    Window w(700, 36);
    for (int i = 0; i < 12; ++i) w.app.new_doc();
    w.frame();
    const auto closes = named(w, "Закрыть документ");
    ASSERT_EQ(closes.size(), 1u) << "only the active tab keeps its close button";
    const auto active = w.node("Документ 12");
    // The one button left lies to the right of the active tab's start, and the newest document is
    // the active one.
    EXPECT_GT(closes[0].rect.x, active->x);
    // Wide tabs each have one.
    Window wide(1920, 36);
    for (int i = 0; i < 3; ++i) wide.app.new_doc();
    wide.frame();
    EXPECT_EQ(named(wide, "Закрыть документ").size(), 3u);
    // A new document's dot is filled in the accent colour from the start.
    const auto tab = *wide.node("Документ 3");
    // Samples a point inside the dot, 13 px across and 14 down from the tab's corner, and compares
    // it with the accent of the theme in use.
    const auto px = wide.h.canvas.pixel(static_cast<std::uint32_t>(tab.x + 13), static_cast<std::uint32_t>(tab.y + 14));
    const auto accent = tavrinel_ui::widgets::THEMES[0][tavrinel_ui::widgets::slot::accent];
    ASSERT_TRUE(px);
    EXPECT_EQ((*px)[0], accent.r);
    EXPECT_EQ((*px)[1], accent.g);
    EXPECT_EQ((*px)[2], accent.b);
}

TEST(TitleRow, TabClicksAndNewTab) {
    Window w(1280, 300);
    w.app.new_doc();
    w.app.new_doc();
    w.frame();
    const auto first = *w.node("Документ 1");
    w.h.click(first.x + 20, first.y + 14);
    w.frame();
    // The last document made was active until now, so index 0 can only come from the click.
    EXPECT_EQ(w.app.active, 0u);
    const auto plus = *w.node("Новый документ");
    w.h.click(plus.x + 12, plus.y + 12);
    w.frame();
    EXPECT_EQ(w.app.docs.size(), 3u);
    EXPECT_EQ(w.app.active, 2u);
    // Another frame, so the close buttons are read with the third tab laid out.
    w.frame();
    const auto closes = named(w, "Закрыть документ");
    ASSERT_FALSE(closes.empty());
    const auto c = closes[0].rect;
    // This is the first tab's button, though the third tab is active: closing does not need the
    // tab to be selected first.
    w.h.click(c.x + c.w / 2, c.y + c.h / 2);
    w.frame();
    // The clean first tab goes through the close queue at once.
    EXPECT_EQ(w.app.docs.size(), 2u);
    EXPECT_FALSE(w.app.closing);
}

TEST(TitleRow, UndoAndRedo) {
    Window w(1280, 300);
    w.app.new_doc();
    w.frame();
    const auto undo = named(w, "Отменить");
    ASSERT_EQ(undo.size(), 1u);
    EXPECT_TRUE(undo[0].disabled);
    // The centre of this rect is 1280 - 67 + 13 = 1280 - 54 across and 5 + 13 = 18 down, the point
    // clicked below.
    EXPECT_EQ(undo[0].rect, (Rect{1280 - 67, 5, 26, 26}));
    EXPECT_EQ(w.app.tooltip_text(w.h.ia, tavrinel_ui::ui::Id::of("undo-btn").with(0)), "Отменить");
    // A click on the disabled button must do nothing, and the word typed next must still reach the
    // document.
    w.h.click(1280 - 54, 18);
    w.frame();
    w.h.type("слово");
    w.frame();
    w.frame();
    std::optional<tavrinel_ui::ui::AccessNode> live;
    // Once there is a step to undo, its description follows the verb. The trailing space tells
    // this name from the bare one of the disabled button.
    for (const auto& n : w.h.nodes())
        if (n.name.starts_with("Отменить ")) live = n;
    ASSERT_TRUE(live);
    EXPECT_FALSE(live->disabled);
    w.h.click(1280 - 54, 18);
    w.frame();
    // One click takes back the whole word, not just its last letter.
    EXPECT_EQ(joined(w.app, 0), "");
    w.frame();
    bool redo_live = false;
    for (const auto& n : w.h.nodes()) redo_live = redo_live || (n.name.starts_with("Вернуть ") && !n.disabled);
    EXPECT_TRUE(redo_live);
    w.h.click(1280 - 26, 18);
    w.frame();
    EXPECT_EQ(joined(w.app, 0), "слово");
    // The labels themselves.
    const auto [u, r] = w.app.undo_redo_labels();
    ASSERT_TRUE(u);
    EXPECT_TRUE(u->starts_with("Отменить "));
    // The redo has used up the only step, so undo has a label again and redo has none.
    EXPECT_FALSE(r);
}

TEST(TitleRow, WindowButtons) {
    Window w(1280, 300);
    w.app.new_doc();
    w.frame();
    EXPECT_FALSE(w.node("Свернуть"));
    EXPECT_EQ(w.node("Отменить")->x, 1280 - 67);
    // The window's own buttons are off until this flag is set, and the undo button then sits near
    // the right edge.
    w.app.window_buttons = true;
    auto r = w.frame();
    EXPECT_EQ(*w.node("Свернуть"), (Rect{1280 - 138, 0, 46, 35}));
    EXPECT_EQ(*w.node("Развернуть"), (Rect{1280 - 92, 0, 46, 35}));
    EXPECT_EQ(*w.node("Закрыть"), (Rect{1280 - 46, 0, 46, 35}));
    // Three buttons of 46 px take 138, and the undo button moves left by just that much.
    EXPECT_EQ(w.node("Отменить")->x, 1280 - 138 - 67);
    w.app.window_maximised = true;
    w.frame();
    EXPECT_TRUE(w.node("Восстановить"));
    // The clicks go to the buttons' centres: 138 - 23 = 115, 92 - 23 = 69 and 46 - 23 = 23 px from
    // the right edge.
    w.h.click(1280 - 115, 18);
    // The request comes back from the frame that handles the click, so that frame's result is the
    // one to check.
    EXPECT_TRUE(w.frame().minimise);
    w.h.click(1280 - 69, 18);
    EXPECT_TRUE(w.frame().toggle_maximised);
    // Close asks to quit; the clean tab closes at once and so does the window.
    w.h.click(1280 - 23, 18);
    EXPECT_TRUE(w.frame().close_window);
    EXPECT_TRUE(w.app.docs.empty());
    // A double click on the empty row (right of the search box) toggles the maximised state.
    Window d(1280, 300);
    d.frame();
    // Two clicks at one point, each in a frame of its own, make the double click. The request
    // comes with the second.
    d.h.click(1000, 18);
    d.frame();
    d.h.click(1000, 18);
    EXPECT_TRUE(d.frame().toggle_maximised);
}

TEST(TitleRow, ReferenceFrames) {
    const std::pair<Look, const char*> looks[] = {
        {Look::Light, "light"}, {Look::Dark, "dark"}, {Look::HighContrast, "contrast"}};
    // Three tab counts, three looks and two scales make 18 reference frames.
    for (const std::size_t tabs : {1u, 3u, 12u})
        for (const auto& [look, look_name] : looks)
            for (const float scale : {1.0f, 2.0f}) {
                Window w(1280, 36, scale, look);
                for (std::size_t i = 0; i < tabs; ++i) w.app.new_doc();
                if (tabs == 3) {
                    // The middle tab gets a long title and a path and is made active, so these
                    // frames show an active tab with neighbours on both sides.
                    w.app.docs[1].title = "Годовой отчёт о деятельности за 2026 год";
                    w.app.docs[1].path = "/tmp/report.docx";
                    w.app.active = 1;
                }
                w.app.window_buttons = true;
                w.frame();
                w.frame();
                // Each combination has its own name, such as "titlebar-3-dark-2", so no two share
                // a reference.
                const std::string name = "titlebar-" + std::to_string(tabs) + "-" + look_name + "-" +
                                         std::to_string(static_cast<int>(scale));
                // Takes the nodes' text along with the pixels, so a changed name or position can
                // show up as well as a changed drawing.
                check_reference(w.h.canvas, node_text(w.h), name);
            }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

// The window's panes, gallery cards, document tabs and toggles: where they
// put things, what they answer, and the widths they promise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ui_test;
using namespace tavrinel_ui::widgets;
using tavrinel_ui::text::Weight;

// Looks at the regions of the frame already drawn, so a test must run a frame before asking.
bool has_region(const Interaction& ia, Id id) {
    for (const auto& r : ia.previous_regions())
        if (r.id == id) return true;
    return false;
}

// The result points into the given vector, which must outlive its use. With duplicate names the
// first match wins.
const AccessNode* node_named(const std::vector<AccessNode>& nodes, std::string_view name) {
    for (const auto& n : nodes)
        if (n.name == name) return &n;
    return nullptr;
}

// An inactive tab gets its close button from width 48 up, with 47.5 pinning the boundary, while an
// active one has it even at 40.
TEST(DocTab, CloseButtonByWidthAndState) {
    struct Case {
        float width;
        bool active;
        bool close;
    } cases[] = {{40, false, false}, {40, true, true}, {47.5f, false, false}, {48, false, true}, {160, false, true}};
    for (const auto& c : cases) {
        Harness h(300, 40);
        const Id id = Id::of("doc");
        DocTab tab;
        const auto draw = [&](Ui& ui) { tab = ui.doc_tab(id, {10, 4, c.width, 30}, "Отчёт", c.active, false); };
        // The first frame registers the regions that the click lands on; the second one reports
        // the answer into tab.
        h.frame(draw);
        // Pointer on the close button's place, clicked.
        h.click(10 + c.width - 6 - 9, 19);
        h.frame(draw);
        EXPECT_EQ(has_region(h.ia, id.with("close")), c.close) << c.width << " " << c.active;
        EXPECT_EQ(tab.close.clicked, c.close) << c.width << " " << c.active;
        // The pointer rests where the button would be, so this also shows that a hidden button
        // answers nothing at all, not just no click.
        if (!c.close) EXPECT_EQ(tab.close, Hit{}) << c.width;
        if (c.close) EXPECT_NE(node_named(h.nodes(), "Закрыть документ"), nullptr);
    }
}

TEST(DocTab, TitlesKeepBothEnds) {
    const std::string title = "Годовой отчёт о деятельности предприятия за 2026 год.docx";
    const auto& f = fonts();
    // The limit works out at 108, too narrow for the whole title.
    const std::string shown = f.elide(title, {12, Weight::Medium}, 160 - 24 - 4 - 24, true);
    EXPECT_NE(shown, title);
    // Two bytes, because the Cyrillic letter takes two in UTF-8; the final x takes one.
    EXPECT_EQ(shown.substr(0, 2), "Г");
    EXPECT_EQ(shown.substr(shown.size() - 1), "x");
    EXPECT_NE(shown.find("…"), std::string::npos);

    // The whole title stays the accessible name; hostile titles draw.
    for (const std::string& t : {title, std::string(1 << 20, 'w'), std::string("\xff\xfe\xc3 \xe2\x82")}) {
        // The titles include a mebibyte of one letter and bytes that are not valid UTF-8; each has
        // to get through a full frame and still yield a node.
        Harness h(300, 40);
        h.frame([&](Ui& ui) { ui.doc_tab(Id::of("doc"), {10, 4, 160, 30}, t, true, true); });
        const auto nodes = h.nodes();
        ASSERT_FALSE(nodes.empty());
        EXPECT_EQ(nodes[0].role, tavrinel_platform::Role::TabItem);
    }
}

// A tab is its title's width plus 58, capped at 220. The empty title gives the bare 58, and the
// weight counts because heavier text measures wider.
TEST(DocTab, WidthRule) {
    Harness h(10, 10);
    h.frame([&](Ui& ui) {
        const float short_w = ui.doc_tab_width("Отчёт", Weight::Regular);
        EXPECT_EQ(short_w, ui.text_width("Отчёт", {12}) + 58);
        EXPECT_GT(ui.doc_tab_width("Отчёт", Weight::SemiBold), short_w);
        EXPECT_EQ(ui.doc_tab_width(std::string(1 << 20, 'w'), Weight::Medium), 220);
        EXPECT_EQ(ui.doc_tab_width("", Weight::Regular), 58);
    });
}

TEST(Toggle, WidthsAndSwatch) {
    Harness h(200, 60);
    Sized icon_toggle, text_toggle;
    const Color red{200, 30, 30, 255};
    h.frame([&](Ui& ui) {
        // 26 is the least width. A label that needs more gets its text width plus 12.
        EXPECT_EQ(ui.toggle_width("", "", {12}), 26);
        EXPECT_EQ(ui.toggle_width("Ж", "bold", {12}), 26);
        EXPECT_EQ(ui.toggle_width("Очень длинная", "", {12}), ui.text_width("Очень длинная", {12}) + 12);
        icon_toggle = ui.toggle(Id::of("b"), 10, 10, "", "bold", {12}, true, red);
        text_toggle = ui.toggle(Id::of("t"), 60, 10, "Абв", "", {12}, false, std::nullopt);
    });
    EXPECT_EQ(icon_toggle.width, 26);
    EXPECT_EQ(h.ia.rect_of(Id::of("b")), (Rect{10, 10, 26, 24}));
    // The width of this one follows its text, so only the fixed height is compared.
    EXPECT_EQ(h.ia.rect_of(Id::of("t"))->h, 24);
    // The bar: 14 by 3, its bottom 6 above the toggle's bottom, centred.
    const auto red_at = [&](std::uint32_t x, std::uint32_t y) {
        const auto p = h.canvas.pixel(x, y);
        return p && (*p)[0] == 200 && (*p)[1] == 30 && (*p)[2] == 30;
    };
    // The toggle spans y 10 to 34, so the bar ends at 28 and starts at 25. Its centre is x 23, and
    // 7 to each side gives 16 to 30.
    for (std::uint32_t y = 25; y < 28; ++y)
        for (std::uint32_t x = 16; x < 30; ++x) EXPECT_TRUE(red_at(x, y)) << x << "," << y;
    // One pixel beyond each side, then above and below, proves that the bar is no larger.
    for (std::uint32_t x : {15u, 30u}) EXPECT_FALSE(red_at(x, 26)) << x;
    EXPECT_FALSE(red_at(22, 24));
    EXPECT_FALSE(red_at(22, 28));
}

TEST(SidePanel, BodyBelowTitleAndTabs) {
    const std::string_view tabs[] = {"Заголовки", "Страницы"};
    struct Case {
        std::span<const std::string_view> tabs;
        // Measured from the panel's top. The tab row accounts for the difference of 32.
        float body_top;
    } cases[] = {{{}, 46}, {tabs, 78}};
    for (const auto& c : cases) {
        Harness h(320, 400);
        SidePanel panel;
        h.frame([&](Ui& ui) {
            panel = ui.side_panel(Id::of("nav"), {20, 30, 260, 300}, "Навигация", c.tabs, 0, true);
        });
        // The body is inset 12 on the left and right and ends 10 above the panel's bottom. Without
        // tabs it starts at 76 and is 330 - 66 - 20 = 244 high, ending at 320; with tabs it is 212
        // high and ends there too.
        EXPECT_EQ(panel.body, (Rect{32, 30 + c.body_top, 236, 30 + 300 - (30 + c.body_top - 10) - 20}))
            << c.tabs.size();
    }
}

TEST(SidePanel, TabsAndCloseAnswer) {
    // The empty third label checks that a nameless tab does not upset the row.
    const std::string_view tabs[] = {"Заголовки", "Страницы", ""};
    Harness h(320, 400);
    SidePanel panel;
    const auto draw = [&](Ui& ui) {
        panel = ui.side_panel(Id::of("nav"), {0, 0, 260, 300}, "Навигация", tabs, 0, false);
    };
    h.frame(draw);
    // The place comes from the drawn frame, since tab widths depend on the text. The row's 36 +
    // 32, plus a gap of 10, gives the body top of 78 tested above.
    const Rect second = *h.ia.rect_of(Id::of("nav").with("tab").with(1));
    EXPECT_EQ(second.y, 36);
    EXPECT_EQ(second.h, 32);
    h.click(second.x + 3, second.y + 3);
    h.frame(draw);
    EXPECT_EQ(panel.clicked_tab, std::optional<std::size_t>(1));
    EXPECT_FALSE(panel.closed);

    // Hits 240, 18, in the close button at the top right.
    h.click(260 - 32 + 12, 6 + 12);
    h.frame(draw);
    EXPECT_TRUE(panel.closed);
    // The earlier tab click must not linger: an answer lasts for one frame.
    EXPECT_FALSE(panel.clicked_tab);

    // Kept in a variable because the nodes found below point into it.
    const auto nodes = h.nodes();
    ASSERT_NE(node_named(nodes, "Закрыть панель"), nullptr);
    ASSERT_NE(node_named(nodes, "Навигация"), nullptr);
    EXPECT_EQ(node_named(nodes, "Навигация")->role, tavrinel_platform::Role::Text);
    EXPECT_EQ(node_named(nodes, "Страницы")->role, tavrinel_platform::Role::TabItem);
}

TEST(StyleCard, NamedWhenItHasAName) {
    for (const std::string name : {"Заголовок 1", ""}) {
        Harness h(200, 100);
        h.frame([&](Ui& ui) {
            ui.style_card(Id::of("card"), {10, 10, 120, 64}, name, "АаБбВв", {16, Weight::SemiBold},
                          Color{30, 60, 120, 255}, true);
        });
        const auto nodes = h.nodes();
        // With an empty name the card must not show up under the other case's name.
        EXPECT_EQ(node_named(nodes, "Заголовок 1") != nullptr, !name.empty());
        // Checked for both names, so a card without one still has its region.
        EXPECT_TRUE(h.ia.rect_of(Id::of("card")).has_value());
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

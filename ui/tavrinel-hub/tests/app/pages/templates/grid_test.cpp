/*
 * Draws the template grid and labels into a test harness and checks the accessibility nodes,
 * backed by a few pixels where no node exists. Expected positions follow from five equal columns
 * with 4 of padding on each side of a text, and from rows that split the height evenly. Shortened
 * drawing must not alter the names and values the nodes carry.
 */
#include "tavrinel-hub/app/pages/templates/grid.h"

#include <gtest/gtest.h>

#include "harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::template_gallery;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::ui::AccessNode;
using tavrinel_ui::ui::Id;
using tavrinel_ui::ui::Role;
using Rows = std::vector<std::vector<std::string>>;

// One frame on a fresh harness. The default rectangle is 500 wide, so a column is 100 and a lone
// row takes the full height of 60.
std::vector<AccessNode> grid_nodes(const Rows& rows, std::string_view prefix, Rect r = {10, 20, 500, 60}) {
    ui_test::Harness h(600, 200);
    h.frame([&](auto& ui) { draw_grid(ui, r, rows, prefix); });
    return h.nodes();
}

TEST(TemplateGrid, Cells) {
    EXPECT_TRUE(grid_nodes({}, "template-preview-cell").empty()) << "no rows: the background alone";

    // A row of two texts has five cells; the toolkit keeps nameless nodes
    // out of the tree, so the three empty ones are drawn but not listed.
    const auto two = grid_nodes({{"Статья", "Сумма"}}, "template-preview-cell");
    ASSERT_EQ(two.size(), 2u);
    struct Want {
        std::string value;
        float x;
    };
    // Column c starts at 10 + 100c and its text 4 further in: 14, then 114. The width is 100 − 8 =
    // 92.
    const Want want[] = {{"Статья", 14}, {"Сумма", 114}};
    for (std::size_t c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const auto& n = two[c];
        EXPECT_EQ(n.role, Role::DataItem);
        EXPECT_EQ(n.name, want[c].value);
        EXPECT_EQ(n.value, want[c].value);
        EXPECT_EQ(n.id, cell_id("template-preview-cell", 0, c));
        ASSERT_TRUE(n.cell.has_value());
        EXPECT_EQ(n.cell->row, 0u);
        EXPECT_EQ(n.cell->column, c);
        EXPECT_FLOAT_EQ(n.rect.x, want[c].x);
        EXPECT_FLOAT_EQ(n.rect.w, 92);
        EXPECT_FLOAT_EQ(n.rect.h, 60);
    }
    // The empty cells are bordered: the line between the third and fourth
    // cells (x = 310) is not the surface.
    ui_test::Harness h(600, 200);
    h.frame([&](auto& ui) { draw_grid(ui, {10, 20, 500, 60}, {{"a", "b"}}, "p"); });
    const auto surface = tavrinel_ui::widgets::THEMES[0][1];
    // The third cell spans x 210 to 310, so 250 lies well inside it. A border may land on either
    // side of the edge, hence the two pixels at 309 and 310.
    const auto inside = h.canvas.pixel(250, 50), line_left = h.canvas.pixel(309, 50),
               line_right = h.canvas.pixel(310, 50);
    ASSERT_TRUE(inside && line_left && line_right);
    EXPECT_EQ((*inside)[0], surface.r);
    EXPECT_TRUE((*line_left)[0] != surface.r || (*line_right)[0] != surface.r);
    // Rows share the height; cells past the fifth are not drawn.
    const auto three = grid_nodes({{"a", "b", "c", "d", "e", "f"}, {}, {"x"}}, "p");
    // Five nodes from the first row, none from the empty second, one from the third. The last
    // one's top is 20 + 2 × 60 / 3 = 60.
    ASSERT_EQ(three.size(), 6u);
    EXPECT_EQ(three[4].value, "e");
    EXPECT_FLOAT_EQ(three[5].rect.y, 60);
    EXPECT_FLOAT_EQ(three[5].rect.h, 20);
    EXPECT_EQ(three[5].value, "x");
    EXPECT_EQ(three[5].cell->row, 2u);
}

TEST(TemplateGrid, TheCellIdentityIsOneRunOfBytes) {
    EXPECT_EQ(cell_id("template-preview-cell", 12, 3), Id::of("template-preview-cell12:3"));
    // The colon keeps 1:23 and 12:3 apart; without it both would end in 123.
    EXPECT_NE(cell_id("template-preview-cell", 1, 23), cell_id("template-preview-cell", 12, 3));
    const auto preview = grid_nodes({{"a"}}, "template-preview-cell");
    const auto thumb = grid_nodes({{"a"}}, "template-thumbnail-cell");
    // The prefix separates a preview and a thumbnail that show the same cell.
    EXPECT_NE(preview[0].id, thumb[0].id);
    EXPECT_EQ(thumb[0].id, Id::of("template-thumbnail-cell0:0"));
}

TEST(TemplateGrid, LongTextsShortenButKeepTheirNames) {
    const std::string wide = "Очень длинное название статьи расходов на весь квартал";
    ui_test::Harness h(400, 100);
    std::string shown;
    h.frame([&](auto& ui) {
        draw_grid(ui, {0, 0, 300, 30}, {{wide}}, "p");
        // A column is 300 / 5 = 60 wide, less 4 on both sides. The fonts are reached through the
        // frame's painter, so the shortening is computed inside the callback.
        shown = ui.painter.fonts.elide(wide, {GRID_TEXT_SIZE}, 60 - 8, false);
    });
    EXPECT_TRUE(shown.ends_with("…"));
    EXPECT_NE(shown, wide);
    EXPECT_EQ(h.nodes()[0].name, wide);
    EXPECT_EQ(h.nodes()[0].value, wide);
}

TEST(TemplateGrid, ALabelIsNamedInFull) {
    ui_test::Harness h(400, 100);
    h.frame([&](auto& ui) {
        label(ui, Id::of("fits"), {10, 10, 300, 20}, "Деловое письмо", 13);
        label(ui, Id::of("long"), {10, 40, 40, 20}, "Деловое письмо с длинным хвостом", 13);
    });
    const auto nodes = h.nodes();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].role, Role::Text);
    EXPECT_EQ(nodes[0].name, "Деловое письмо");
    EXPECT_EQ(nodes[1].name, "Деловое письмо с длинным хвостом");
    EXPECT_FLOAT_EQ(nodes[1].rect.w, 40);
}

}  // namespace TAVRINEL_FILE_LOCAL

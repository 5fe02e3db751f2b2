// The dependency graph: the active cell with two levels of precedents and
// dependents, each node a way to go there.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tavrinel-ui/text/plural.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/panels/side_panels.h"

namespace tavrinel_vizaza::app::side_panels {

using dep_graph::Node;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;

namespace {

namespace plural = tavrinel_ui::text::plural;
// Draws the dependency graph card for the active cell, while the app holds a graph state, and
// moves the selection when a node is clicked. Each frame takes a fresh graph and sorts it into
// five columns: second-level precedents, precedents, the cell itself, dependents and second-level
// dependents. Edges are painted first, then the boxes over them, with titles and details worked
// out from the workbook as each box is drawn. A click is only noted during drawing and carried out
// after the last box, so the whole frame shows one state of the app.
constexpr plural::Forms CELLS{"ячейка", "ячейки", "ячеек"};

// A column draws at most this many boxes; the rest are only counted in a line under the last box.
constexpr std::size_t DRAWN_NODES = 6;
constexpr float NODE_W = 132, NODE_H = 40, NODE_STEP = 48;

// In the second-level columns the two vectors run in parallel: parents[i] is the index, in the
// neighbouring first-level column, of the node that nodes[i] hangs on.
struct Column {
    std::vector<Node> nodes;
    std::vector<std::size_t> parents;  // second-level columns only
};

// The sheet's name is added only for a node on another sheet. An index past the last sheet gives
// "?" in its place, so the name is not asked for a sheet that is not there.
std::string node_title(const App& app, const Node& n) {
    const std::string a1 = grid::Range{n.first_row, n.first_col, n.last_row, n.last_col}.a1();
    if (n.sheet == app.active_sheet) return a1;
    const std::string sheet = n.sheet < app.book.sheet_count() ? app.book.sheet_name(n.sheet) : std::string("?");
    return sheet + "!" + a1;
}

// One cell shows its text, a larger range the number of its cells.
std::string node_detail(const App& app, const Node& n) {
    if (n.first_row == n.last_row && n.first_col == n.last_col)
        return n.sheet < app.book.sheet_count() ? app.book.text(n.sheet, n.first_row, n.first_col) : std::string{};
    // Widened to 64 bits before the arithmetic, since rows times columns of a large range can pass
    // 32 bits. B2:C4 gives (4 - 2 + 1) * (3 - 2 + 1) = 6.
    const std::uint64_t cells =
        (std::uint64_t{n.last_row} - n.first_row + 1) * (std::uint64_t{n.last_col} - n.first_col + 1);
    return plural::counted(cells, CELLS);
}

// Selects the node's whole range, on its own sheet. A node of a sheet that no longer exists does
// nothing.
void go_to(App& app, const Node& n) {
    if (n.sheet >= app.book.sheet_count()) return;
    if (n.sheet != app.active_sheet) {
        app.switch_sheet(n.sheet);
        // The switch may not have taken place; selecting anyway would put this range on the wrong
        // sheet.
        if (n.sheet != app.active_sheet) return;
    }
    // Any additional selected areas are dropped, so that the node's range is the whole selection.
    app.extra_areas.clear();
    app.anchor = {n.first_row, n.first_col};
    app.cursor = {n.last_row, n.last_col};
    app.reveal();
}

}  // namespace

void graph_frame(App& app, Pass& pass) {
    if (!app.dep_graph_state) return;
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const dep_graph::Graph g = app.active_dep_graph();
    const Cell at = app.active_cell();
    const Node root{at.row, at.col, at.row, at.col, app.active_sheet};
    std::array<Column, 5> columns;
    // Nodes and parents are pushed together to keep their indices equal.
    for (const auto& [n, parent] : g.second_precedents) {
        columns[0].nodes.push_back(n);
        columns[0].parents.push_back(parent);
    }
    columns[1].nodes = g.precedents;
    columns[2].nodes = {root};
    columns[3].nodes = g.dependents;
    for (const auto& [n, parent] : g.second_dependents) {
        columns[4].nodes.push_back(n);
        columns[4].parents.push_back(parent);
    }
    // At least two rows, because the message for a cell without links stands in the second row,
    // under the cell's own box.
    const std::size_t tallest = std::max({g.precedents.size(), g.second_precedents.size(), g.dependents.size(),
                                          g.second_dependents.size(), std::size_t{2}});
    const float rows = static_cast<float>(std::min(tallest, DRAWN_NODES));
    const Rect win = pass.window;
    const float w = std::max(0.f, std::min(win.w - 40, 820.f));
    // 76 is the 66 px above the first box plus what the last row needs: with six rows the card is
    // 364 high, the last box ends at 346 and the 18 px line with the remaining count ends exactly
    // at 364.
    const float h = rows * NODE_STEP + 76;
    // Centred across the window, with its bottom 16 px above the sheet tabs, so a taller graph
    // grows upwards.
    const Rect c{win.x + (win.w - w) / 2, pass.bands.sheet_tabs.y - 16 - h, w, h};
    const std::string title = "Граф зависимостей — " + grid::cell_name(at.row, at.col) + ": влияющих " +
                              std::to_string(g.precedents.size()) + ", зависимых " +
                              std::to_string(g.dependents.size());
    // The state is dropped and the frame ends here, before the rest of the card is drawn; the
    // repaint then shows the window without it.
    if (card(ui, GRAPH_CARD, c, title, "Закрыть граф зависимостей")) {
        app.dep_graph_state.reset();
        pass.requests.repaint = true;
        return;
    }
    const float x0 = c.x + 14;
    // The distance between the left edges of two columns: the width left over after five boxes and
    // the margins is shared among four gaps. At the full 820 px that is (820 - 28 - 660) / 4 = 33
    // px of gap, so a step of 165.
    const float step = (w - 28 - 5 * NODE_W) / 4 + NODE_W;
    const auto column_x = [&](std::size_t k) { return x0 + static_cast<float>(k) * step; };
    const auto node_y = [&](std::size_t i) { return c.y + 66 + NODE_STEP * static_cast<float>(i); };
    TextStyle head{11};
    head.weight = Weight::SemiBold;
    const TextStyle small{11};
    const std::string_view heads[5] = {"Влияющие 2", "Влияющие", "Ячейка", "Зависимые", "Зависимые 2"};
    for (std::size_t k = 0; k < 5; ++k)
        ui.painter.text_left({column_x(k), c.y + 44, NODE_W, 18}, heads[k], head, ui.color(colour::text_secondary));

    // Edges first, under the boxes: from the facing edges, 20 px below the tops.
    const auto edge = [&](std::size_t from_col, std::size_t from, std::size_t to_col, std::size_t to) {
        const float y0 = node_y(from) + 20, y1 = node_y(to) + 20;
        ui.painter.line(column_x(from_col) + NODE_W, y0, column_x(to_col), y1, 1, ui.color(colour::border_strong));
    };
    // Edges and boxes both take their limit from here, so no edge leads to a box that is not
    // drawn.
    const auto drawn = [&](std::size_t k) { return std::min(columns[k].nodes.size(), DRAWN_NODES); };
    for (std::size_t i = 0; i < drawn(1); ++i) edge(1, i, 2, 0);
    for (std::size_t i = 0; i < drawn(3); ++i) edge(2, 0, 3, i);
    // A parent past the drawn boxes, such as index 7 when six are drawn, has no box to meet, so
    // its child stands without an edge.
    for (std::size_t i = 0; i < drawn(0); ++i)
        if (columns[0].parents[i] < drawn(1)) edge(0, i, 1, columns[0].parents[i]);
    for (std::size_t i = 0; i < drawn(4); ++i)
        if (columns[4].parents[i] < drawn(3)) edge(3, columns[4].parents[i], 4, i);

    // A copy of the node, not a reference, filled in the loop and used once drawing is over.
    std::optional<Node> go;
    for (std::size_t k = 0; k < 5; ++k) {
        for (std::size_t i = 0; i < drawn(k); ++i) {
            const Node& n = columns[k].nodes[i];
            const Rect box{column_x(k), node_y(i), NODE_W, NODE_H};
            // The identity is made of column and position, so the same range appearing in two
            // columns still has two separate hit regions.
            const Id id = GRAPH_CARD.with("node").with(k).with(i);
            const std::string first = node_title(app, n);
            // The middle box is the active cell itself: it is registered and named like the
            // others, but has the plain arrow and ignores clicks.
            const auto hit = ia.hit_focusable(id, box, k == 2 ? Cursor::Arrow : Cursor::Hand);
            ia.name(id, "Узел " + first);
            if (k == 2) {
                ui.painter.fill_rrect(box, 6, ui.color(colour::accent_soft));
                ui.painter.stroke_rrect(box, 6, 1, ui.color(colour::brand));
            } else {
                ui.painter.fill_rrect(box, 6, ui.color(hit.hovered ? colour::hover_soft : colour::background));
                ui.painter.stroke_rrect(box, 6, 1, ui.color(colour::border));
            }
            ui.painter.text_left({box.x + 6, box.y + 2, 120, 18}, ui.painter.fonts.elide(first, head, 120, false), head,
                                 ui.color(colour::text));
            ui.painter.text_left({box.x + 6, box.y + 20, 120, 16},
                                 ui.painter.fonts.elide(node_detail(app, n), small, 120, false), small,
                                 ui.color(colour::text_secondary));
            if (hit.clicked && k != 2) go = n;
        }
        // Nine nodes draw six boxes and a line with the number 3, directly below the sixth box.
        if (columns[k].nodes.size() > DRAWN_NODES) {
            const std::string more = "ещё " + std::to_string(columns[k].nodes.size() - DRAWN_NODES);
            const Rect r{column_x(k), node_y(DRAWN_NODES - 1) + NODE_H, NODE_W, 18};
            ui.painter.text_left(r, more, small, ui.color(colour::text_muted));
            ia.label(GRAPH_CARD.with("more").with(k), r, more);
        }
    }
    // The first-level lists are enough to test, since a second-level node hangs on one of them.
    if (g.precedents.empty() && g.dependents.empty()) {
        constexpr std::string_view EMPTY = "У ячейки нет ни влияющих, ни зависимых";
        const Rect r{c.x, node_y(1), c.w, 18};
        ui.painter.text_center(r, EMPTY, small, ui.color(colour::text_muted));
        ia.label(GRAPH_CARD.with("empty"), r, EMPTY);
    }
    if (go) {
        go_to(app, *go);
        pass.requests.repaint = true;
    }
}

}  // namespace tavrinel_vizaza::app::side_panels

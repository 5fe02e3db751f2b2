/*
 * Builds the data of the dependency graph panel, two levels in both directions from the active
 * cell. What a cell uses is read straight from its formula, while what uses it comes from a
 * reverse map made by scanning the workbook's formulas. That map lives in dep_graph_state and is
 * rebuilt when edit_revision moves on, so moving the cursor costs no scan. Closing the panel
 * discards it.
 */
#include "tavrinel-vizaza/app/audit/dep_graph.h"

#include <algorithm>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/audit/circular.h"

namespace tavrinel_vizaza::app {

using dep_graph::Graph;
using dep_graph::Key;
using dep_graph::Node;

// Ranges stay as written, not clamped to the used range. References to unknown sheets are left
// out, and =A1+A1 gives one node.
std::vector<Node> App::ref_nodes(const Key& cell) const {
    std::vector<Node> out;
    for (const circular::SheetRef& ref : circular::refs_with_sheets(book.input(cell.sheet, cell.row, cell.col))) {
        std::uint32_t sheet = cell.sheet;
        if (ref.sheet) {
            const auto found = circular::sheet_named(book, *ref.sheet);
            if (!found) continue;
            sheet = *found;
        }
        const grid::Range& r = ref.range;
        const Node node{r.first_row, r.first_col, r.last_row, r.last_col, sheet};
        if (std::find(out.begin(), out.end(), node) == out.end()) out.push_back(node);
    }
    return out;
}

void App::toggle_dep_graph() {
    if (dep_graph_state) {
        dep_graph_state.reset();
    } else {
        dep_graph_state = dep_graph::DepGraph{};
    }
}

Graph App::active_dep_graph() {
    if (!dep_graph_state) return {};
    auto& state = *dep_graph_state;
    if (!state.built || state.generation != edit_revision) {
        state.dependents.clear();
        for (const auto& c : circular::formula_cells(book, dep_graph::MAP_SCAN_CELLS)) {
            const Key formula{c.sheet, c.row, c.col};
            for (Node n : ref_nodes(formula)) {
                const auto [node_rows, node_cols] = book.used_range(n.sheet);
                // Cuts whole-column references down to the used rows: A:A over 10 rows ends at row
                // 9. The max with 1 keeps an empty sheet from wrapping, and a reference wholly
                // outside the used range is skipped.
                n.last_row = std::min(n.last_row, std::max(node_rows, 1u) - 1);
                n.last_col = std::min(n.last_col, std::max(node_cols, 1u) - 1);
                if (n.first_row > n.last_row || n.first_col > n.last_col) continue;
                std::uint64_t mapped = 0;
                // Both loops test the count, so a range 1,000 columns wide stops after 20 rows.
                for (std::uint32_t row = n.first_row; row <= n.last_row && mapped < dep_graph::MAP_CELLS_PER_REF; ++row)
                    for (std::uint32_t col = n.first_col; col <= n.last_col && mapped < dep_graph::MAP_CELLS_PER_REF;
                         ++col, ++mapped) {
                        auto& list = state.dependents[Key{n.sheet, row, col}];
                        // =A1+SUM(A1:A3) reaches A1 twice but is listed there once.
                        if (std::find(list.begin(), list.end(), formula) == list.end()) list.push_back(formula);
                    }
            }
        }
        state.built = true;
        state.generation = edit_revision;
    }
    const Cell at = active_cell();
    return dep_graph_of({active_sheet, at.row, at.col}, state.dependents);
}

Graph App::dep_graph_of(const Key& root, const dep_graph::DependentsMap& map) const {
    Graph g;
    g.precedents = ref_nodes(root);
    for (std::size_t i = 0; i < g.precedents.size(); ++i) {
        const Node& p = g.precedents[i];
        // A range of several cells is not expanded into a second level.
        if (p.first_row != p.last_row || p.first_col != p.last_col) continue;
        for (const Node& n : ref_nodes({p.sheet, p.first_row, p.first_col})) {
            const bool seen = std::any_of(g.second_precedents.begin(), g.second_precedents.end(),
                                          [&](const auto& e) { return e.first == n; });
            // The index names the parent in precedents. A node reached through two parents keeps
            // the first.
            if (!seen) g.second_precedents.emplace_back(n, i);
        }
    }
    const auto single = [](const Key& k) { return Node{k.row, k.col, k.row, k.col, k.sheet}; };
    if (const auto found = map.find(root); found != map.end())
        for (const Key& k : found->second) g.dependents.push_back(single(k));
    for (std::size_t i = 0; i < g.dependents.size(); ++i) {
        const Node& d = g.dependents[i];
        const auto found = map.find({d.sheet, d.first_row, d.first_col});
        if (found == map.end()) continue;
        for (const Key& k : found->second) {
            // On a cycle the root would otherwise show up as its own second-level dependent.
            if (k == root) continue;
            const Node n = single(k);
            const bool seen = std::any_of(g.second_dependents.begin(), g.second_dependents.end(),
                                          [&](const auto& e) { return e.first == n; });
            if (!seen) g.second_dependents.emplace_back(n, i);
        }
    }
    return g;
}

}  // namespace tavrinel_vizaza::app

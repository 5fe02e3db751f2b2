// Bulk formula entry: one parse per distinct relative text, one graph pass.
#include <stdexcept>

#include "tavrinel-calc/book.h"
#include "tavrinel-calc/formula_cache.h"

namespace tavrinel_calc::book {

std::expected<void, InputError> Workbook::set_formulas(std::size_t s, std::span<const FormulaText> batch) {
    if (s >= sheets.size()) throw std::out_of_range("set_formulas: sheet index outside the workbook");
    // Held for this batch alone: a reader's sheet has few distinct forms.
    FormulaCache cache(std::size_t(1) << 30);
    std::vector<CellTree> trees;
    trees.reserve(batch.size());
    for (const FormulaText& f : batch) {
        std::string_view text = f.text;
        if (!text.empty() && text[0] == '=') text.remove_prefix(1);
        auto t = cache.tree(text, f.row, f.col);
        if (!t) return std::unexpected(InputError{std::string(t.error().message), t.error().pos});
        trees.push_back(std::move(*t));
    }

    // Store every cell, then enter the graph once per cell as it stands.
    for (std::size_t i = 0; i < batch.size(); ++i) {
        std::uint32_t r = batch[i].row, c = batch[i].col;
        remove_formula(s, r, c);
        touch_spill(s, r, c);
        Cell cell;
        cell.formula = std::make_unique<Formula>();
        cell.formula->expr = std::move(trees[i].expr);
        cell.formula->offsets = trees[i].offsets;
        sheets[s].cells.set(r, c, std::move(cell));
    }
    for (const FormulaText& f : batch) {
        graph::CellKey k{s, f.row, f.col};
        if (graph.has_formula(k)) continue;
        const Formula* formula = formula_at(s, f.row, f.col);
        graph::Precedents p = graph::precedents(*this, s, f.row, f.col, *formula->expr, formula->offsets);
        graph.insert(k, std::move(p.areas), p.is_volatile, p.pinned);
        // Row-major batches arrive in key order: the hint makes each insertion constant time.
        dirty.insert(dirty.end(), k);
    }
    for (const FormulaText& f : batch) changed(s, f.row, f.col);
    return {};
}

}  // namespace tavrinel_calc::book

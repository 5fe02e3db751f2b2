// Bulk formula entry: one parse per distinct relative text, one graph pass.
#include <algorithm>
#include <stdexcept>

#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/book/formula_cache.h"
#include "tavrinel-calc/book/name_index.h"

namespace tavrinel_calc::book {

namespace {

// The entries of a batch that stand, in the order their cells first
// appear: a cell given twice keeps its place and takes its later text.
template <class Entry>
std::vector<std::uint32_t> standing(std::span<Entry> batch) {
    std::vector<std::uint32_t> out;
    out.reserve(batch.size());
    bool ascending = true;
    for (std::size_t i = 1; i < batch.size() && ascending; ++i)
        ascending = pack(batch[i - 1].row, batch[i - 1].col) < pack(batch[i].row, batch[i].col);
    if (ascending) {
        for (std::size_t i = 0; i < batch.size(); ++i) out.push_back(std::uint32_t(i));
        return out;
    }
    struct Mixed {
        std::size_t operator()(std::uint64_t k) const { return graph::cell_hash(0, packed_row(k), packed_col(k)); }
    };
    graph::KeyMap<std::uint64_t, std::uint32_t, Mixed> place;
    place.reserve(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
        auto [at, fresh] = place.position(pack(batch[i].row, batch[i].col));
        if (fresh) {
            place.value_at(at) = std::uint32_t(out.size());
            out.push_back(std::uint32_t(i));
        } else {
            out[place.value_at(at)] = std::uint32_t(i);
        }
    }
    return out;
}

}  // namespace

std::expected<void, InputError> Workbook::set_formulas(std::size_t s, std::span<const FormulaText> batch) {
    if (s >= sheets.size()) throw std::out_of_range("set_formulas: sheet index outside the workbook");
    // Held for this batch alone: a reader's sheet has few distinct forms.
    FormulaCache cache(std::size_t(1) << 30, parser::Origin::Stored);
    std::vector<FormulaTree> trees;
    trees.reserve(batch.size());
    for (const FormulaText& f : batch) {
        std::string_view text = f.text;
        if (!text.empty() && text[0] == '=') text.remove_prefix(1);
        auto t = cache.tree(text, f.row, f.col);
        if (!t) return std::unexpected(InputError{std::string(t.error().message), t.error().pos});
        trees.push_back({f.row, f.col, std::move(t->expr), t->offsets});
    }
    set_formula_trees(s, trees);
    return {};
}

void Workbook::set_formula_trees(std::size_t s, std::span<FormulaTree> batch) {
    if (s >= sheets.size()) throw std::out_of_range("set_formula_trees: sheet index outside the workbook");
    const std::vector<std::uint32_t> cells = standing(batch);
    // Without spills no stored formula can cover these cells.
    const bool spilling = !spills.empty() || !sheets[s].spill_anchors.empty();
    std::vector<const Formula*> stored;
    stored.reserve(cells.size());
    for (std::size_t k = 0; k < cells.size(); ++k) {
        std::uint32_t r = batch[cells[k]].row, c = batch[cells[k]].col;
        if (k == 0 || batch[cells[k - 1]].row != r) {
            std::size_t run = 1;
            while (k + run < cells.size() && batch[cells[k + run]].row == r) ++run;
            sheets[s].cells.reserve_row(r, run);
        }
        if (formula_at(s, r, c)) remove_formula(s, r, c);
        if (spilling) touch_spill(s, r, c);
        Cell cell;
        cell.formula = std::make_unique<Formula>();
        cell.formula->expr = std::move(batch[cells[k]].expr);
        cell.formula->offsets = batch[cells[k]].offsets;
        stored.push_back(cell.formula.get());
        sheets[s].cells.set(r, c, std::move(cell));
    }

    // Formulas already there that read these cells must be computed again;
    // when there are none, every reader is in the batch and pending anyway.
    const bool others = !graph->formulas.empty();
    graph.own().formulas.reserve(graph->formulas.size() + cells.size());
    dirty.reserve(dirty.size() + cells.size());
    // The graph is entered in slices, so that the precedents found on the
    // way stay few.
    constexpr std::size_t SLICE = 32768;
    graph::PrecedentWalk walk(*this);
    eval::NameScope name_scope(names);
    std::vector<graph::Area> areas;
    std::vector<graph::Graph::NewFormula> entering;
    areas.reserve(std::min(cells.size(), SLICE) * 4);
    entering.reserve(std::min(cells.size(), SLICE));
    for (std::size_t from = 0; from < cells.size(); from += SLICE) {
        areas.clear();
        entering.clear();
        for (std::size_t k = from; k < std::min(cells.size(), from + SLICE); ++k) {
            std::uint32_t r = batch[cells[k]].row, c = batch[cells[k]].col;
            const Formula& f = *stored[k];
            auto first = std::uint32_t(areas.size());
            graph::PrecedentFlags flags = walk.run(s, r, c, *f.expr, f.offsets, areas);
            entering.push_back({{s, r, c}, first, std::uint32_t(areas.size()), flags.is_volatile, flags.pinned});
        }
        graph.own().insert_batch(entering, areas);
        for (std::size_t i = 0; i < entering.size(); ++i) {
            if (i + 8 < entering.size()) dirty.prefetch(entering[i + 8].cell);
            dirty.insert(entering[i].cell);
        }
    }
    if (others)
        for (const FormulaTree& f : batch) changed(s, f.row, f.col);
}

}  // namespace tavrinel_calc::book

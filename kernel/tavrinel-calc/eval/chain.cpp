// One input tried on the formulas between it and a target alone: a search
// that writes the input many times pays for the chain, not for the whole
// recalculation of everything the input feeds.
#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrinel-calc/eval/chain.h"

#include "tavrinel-calc/book/name_index.h"
#include "tavrinel-calc/eval/budget.h"
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/eval/levels.h"

namespace tavrinel_calc::eval {

namespace {

using graph::CellKey;

struct Chain {
    std::vector<CellKey> cells;  // the order to compute them in
    bool whole = false;
};

// What the input feeds, in an order where each formula follows what it
// reads; only those the target reads, itself included. Not whole where the
// walk meets what only a recalculation decides.
Chain chain_to(const book::Workbook& book, const CellKey& input, const CellKey& target) {
    std::unordered_map<CellKey, std::uint32_t, graph::KeyHash> index;
    std::vector<CellKey> nodes;
    std::vector<std::vector<std::uint32_t>> readers;
    std::vector<std::uint32_t> incoming;
    std::vector<CellKey> work{input}, deps;
    while (!work.empty()) {
        const CellKey k = work.back();
        work.pop_back();
        const auto from = index.find(k);
        deps.clear();
        book.graph->direct_dependents(k, deps);
        for (const CellKey& d : deps) {
            if (d.sheet >= book.sheets.size()) return {};
            const book::Formula* f = book.formula_at(d.sheet, d.row, d.col);
            if (!f || holds_array(*f)) return {};
            auto [at, fresh] = index.try_emplace(d, static_cast<std::uint32_t>(nodes.size()));
            if (fresh) {
                nodes.push_back(d);
                readers.emplace_back();
                incoming.push_back(0);
                work.push_back(d);
            }
            if (from != index.end()) {
                readers[from->second].push_back(at->second);
                ++incoming[at->second];
            }
        }
    }
    const auto t = index.find(target);
    if (t == index.end()) return {};
    std::vector<std::uint32_t> order, ready;
    for (std::uint32_t i = 0; i < nodes.size(); ++i)
        if (incoming[i] == 0) ready.push_back(i);
    while (!ready.empty()) {
        const std::uint32_t p = ready.back();
        ready.pop_back();
        order.push_back(p);
        for (std::uint32_t q : readers[p])
            if (--incoming[q] == 0) ready.push_back(q);
    }
    if (order.size() != nodes.size()) return {};  // a cycle
    // Backwards: a formula is needed when the target, or one it feeds, is.
    std::vector<bool> needed(nodes.size(), false);
    needed[t->second] = true;
    for (auto i = order.rbegin(); i != order.rend(); ++i)
        for (std::uint32_t q : readers[*i])
            if (needed[q]) {
                needed[*i] = true;
                break;
            }
    Chain out{{}, true};
    for (std::uint32_t i : order)
        if (needed[i]) out.cells.push_back(nodes[i]);
    return out;
}

struct TrialCall {
    book::Workbook& book;
    const std::vector<CellKey>& cells;
    bool bounded = false;
};

void compute_chain(void* p) {
    auto& call = *static_cast<TrialCall*>(p);
    book::Workbook& book = call.book;
    std::shared_ptr<ArrayBudget> shared = budget_for(book);
    BudgetScope budget(shared);
    NameScope names(book.names);
    for (const CellKey& k : call.cells) {
        book::Formula* f = book.formula_at(k.sheet, k.row, k.col);
        if (!f) continue;
        f->state = book::FormulaState::Pending;
        Eval ev(book, k.sheet, k.row, k.col);
        ev.compute(k.sheet, k.row, k.col);
    }
    call.bounded = shared->stopped() || shared->refused();
}

}  // namespace

std::optional<Value> chain_trial(book::Workbook& book, std::size_t s, std::uint32_t r, std::uint32_t c, double x,
                                 std::uint32_t tr, std::uint32_t tc) {
    if (s >= book.sheets.size() || !book.dirty.empty() || book.deferred_rest || !book.circular.empty() ||
        !book.graph->volatile_cells.empty() || !book.spills.empty() || !book.sheets[s].spill_anchors.empty())
        return std::nullopt;
    const book::Cell* in = std::as_const(book.sheets[s].cells).find(r, c);
    if (!in || in->formula || !in->value.is_number()) return std::nullopt;
    const Chain chain = chain_to(book, {s, r, c}, {s, tr, tc});
    if (!chain.whole) return std::nullopt;
    book.sheets[s].cells.find(r, c)->value = Value(x);
    book.range_cache = std::make_unique<RangeCache>();
    TrialCall call{book, chain.cells};
    try {
        run_on_recalc_thread(compute_chain, &call);
    } catch (...) {
        book.range_cache.reset();
        throw;
    }
    book.range_cache.reset();
    // A bound met may answer #CALC! where the recalculation's order would
    // not: the caller types the input instead.
    if (call.bounded) return std::nullopt;
    return book.value(s, tr, tc);
}

}  // namespace tavrinel_calc::eval

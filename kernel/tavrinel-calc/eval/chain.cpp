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
    std::vector<CellKey> fed;    // every formula the input feeds
    bool whole = false;
};

// What the input feeds, in an order where each formula follows what it
// reads; only those the target reads, itself included. Not whole where the
// walk meets what only a recalculation decides. The edges lie in one flat
// list: a search calls this on each try, and a list per formula was most
// of its time.
Chain chain_to(const book::Workbook& book, const CellKey& input, const CellKey& target) {
    constexpr std::uint32_t INPUT = 0xFFFF'FFFF;
    std::unordered_map<CellKey, std::uint32_t, graph::KeyHash> index;
    std::vector<CellKey> nodes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;  // (read, reader)
    std::vector<std::uint32_t> work{INPUT};
    std::vector<CellKey> deps;
    while (!work.empty()) {
        const std::uint32_t from = work.back();
        work.pop_back();
        deps.clear();
        book.graph->direct_dependents(from == INPUT ? input : nodes[from], deps);
        for (const CellKey& d : deps) {
            auto [at, fresh] = index.try_emplace(d, static_cast<std::uint32_t>(nodes.size()));
            if (fresh) {
                if (d.sheet >= book.sheets.size()) return {};
                const book::Formula* f = book.formula_at(d.sheet, d.row, d.col);
                if (!f || holds_array(*f)) return {};
                nodes.push_back(d);
                work.push_back(at->second);
            }
            if (from != INPUT) edges.emplace_back(from, at->second);
        }
    }
    const auto t = index.find(target);
    if (t == index.end()) return {};
    const auto n = static_cast<std::uint32_t>(nodes.size());
    // The readers of node i: readers[start[i], start[i + 1]).
    std::vector<std::uint32_t> start(n + 1, 0), incoming(n, 0), readers(edges.size());
    for (const auto& [read, reader] : edges) {
        ++start[read + 1];
        ++incoming[reader];
    }
    for (std::uint32_t i = 0; i < n; ++i) start[i + 1] += start[i];
    {
        std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
        for (const auto& [read, reader] : edges) readers[fill[read]++] = reader;
    }
    std::vector<std::uint32_t> order, ready;
    order.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i)
        if (incoming[i] == 0) ready.push_back(i);
    while (!ready.empty()) {
        const std::uint32_t p = ready.back();
        ready.pop_back();
        order.push_back(p);
        for (std::uint32_t e = start[p]; e < start[p + 1]; ++e)
            if (--incoming[readers[e]] == 0) ready.push_back(readers[e]);
    }
    if (order.size() != n) return {};  // a cycle
    // Backwards: a formula is needed when the target, or one it feeds, is.
    std::vector<bool> needed(n, false);
    needed[t->second] = true;
    for (auto i = order.rbegin(); i != order.rend(); ++i)
        for (std::uint32_t e = start[*i]; e < start[*i + 1]; ++e)
            if (needed[readers[e]]) {
                needed[*i] = true;
                break;
            }
    Chain out{{}, {}, true};
    for (std::uint32_t i : order)
        if (needed[i]) out.cells.push_back(nodes[i]);
    out.fed = std::move(nodes);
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

// What chain_to checked of each formula the input feeds, where only values
// changed since: the graph's edges are what a kept chain reuses.
bool still_whole(const book::Workbook& book, const Chain& chain) {
    for (const CellKey& d : chain.fed) {
        if (d.sheet >= book.sheets.size()) return false;
        const book::Formula* f = book.formula_at(d.sheet, d.row, d.col);
        if (!f || holds_array(*f)) return false;
    }
    return true;
}

}  // namespace

struct TrialChain {
    CellKey input, target;
    const void* graph = nullptr;
    Chain chain;
};

bool keep_trial_values(book::Workbook& book, const TrialChain& kept, double tried, std::size_t s, std::uint32_t r,
                       std::uint32_t c) {
    if (kept.input != CellKey{s, r, c} || kept.graph != book.graph.identity() || book.deferred_rest ||
        s >= book.sheets.size())
        return false;
    const book::Cell* in = std::as_const(book.sheets[s].cells).find(r, c);
    if (!in || in->formula || !in->value.is_number() || in->value.number() != tried) return false;
    for (const CellKey& k : kept.chain.cells) {
        book::Formula* f = book.formula_at(k.sheet, k.row, k.col);
        if (!f) continue;
        f->state = book::FormulaState::Done;
        book.dirty.erase(k);
    }
    return true;
}

std::optional<Value> chain_trial(book::Workbook& book, std::size_t s, std::uint32_t r, std::uint32_t c, double x,
                                 std::uint32_t tr, std::uint32_t tc, std::shared_ptr<const TrialChain>& kept) {
    if (s >= book.sheets.size() || !book.dirty.empty() || book.deferred_rest || !book.circular.empty() ||
        !book.graph->volatile_cells.empty() || !book.spills.empty() || !book.sheets[s].spill_anchors.empty())
        return std::nullopt;
    const book::Cell* in = std::as_const(book.sheets[s].cells).find(r, c);
    if (!in || in->formula || !in->value.is_number()) return std::nullopt;
    const CellKey input{s, r, c}, target{s, tr, tc};
    if (!kept || kept->input != input || kept->target != target || kept->graph != book.graph.identity() ||
        !still_whole(book, kept->chain)) {
        kept.reset();
        Chain chain = chain_to(book, input, target);
        if (!chain.whole) return std::nullopt;
        kept = std::make_shared<const TrialChain>(TrialChain{input, target, book.graph.identity(), std::move(chain)});
    }
    book.sheets[s].cells.find(r, c)->value = Value(x);
    book.range_cache = std::make_unique<RangeCache>();
    TrialCall call{book, kept->chain.cells};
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

// One input tried on the formulas between it and a target alone: a search
// that writes the input many times pays for the chain, not for the whole
// recalculation of everything the input feeds.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "tavrinel-calc/eval/chain.h"

#include "tavrinel-calc/book/name_index.h"
#include "tavrinel-calc/eval/budget.h"
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/eval/levels.h"
#include "tavrinel-calc/graph/key_map.h"

namespace tavrinel_calc::eval {

namespace {

using graph::CellKey;

struct Chain {
    std::vector<CellKey> cells;  // the order to compute them in
    std::vector<CellKey> fed;    // every formula the input feeds
    std::vector<bool> on_chain;  // of each of `fed`: whether it is one of `cells`
    bool whole = false;
};

bool same_number(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// What the input feeds, in an order where each formula follows what it
// reads; only those the target reads, itself included. Not whole where the
// walk meets what only a recalculation decides. The edges lie in one flat
// list: a search calls this on each try, and a list per formula was most
// of its time.
Chain chain_to(const book::Workbook& book, const CellKey& input, const CellKey& target) {
    constexpr std::uint32_t INPUT = 0xFFFF'FFFF;
    // A node's number is its position in the index: no node allocated per formula.
    graph::KeyMap<CellKey, std::uint32_t, graph::KeyHash> index;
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
            const auto [position, fresh] = index.position(d);
            const auto at = static_cast<std::uint32_t>(position);
            if (fresh) {
                index.value_at(position) = at;
                if (d.sheet >= book.sheets.size()) return {};
                const book::Formula* f = book.formula_at(d.sheet, d.row, d.col);
                if (!f || holds_array(*f)) return {};
                nodes.push_back(d);
                work.push_back(at);
            }
            if (from != INPUT) edges.emplace_back(from, at);
        }
    }
    const std::uint32_t* t = index.find(target);
    if (!t) return {};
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
    needed[*t] = true;
    for (auto i = order.rbegin(); i != order.rend(); ++i)
        for (std::uint32_t e = start[*i]; e < start[*i + 1]; ++e)
            if (needed[readers[e]]) {
                needed[*i] = true;
                break;
            }
    Chain out{{}, {}, {}, true};
    for (std::uint32_t i : order)
        if (needed[i]) out.cells.push_back(nodes[i]);
    out.fed = std::move(nodes);
    out.on_chain = std::move(needed);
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
    if (call.cells.empty()) return;
    // One evaluator for the whole chain: each formula sets its own place.
    Eval ev(book, call.cells.front().sheet, call.cells.front().row, call.cells.front().col);
    for (const CellKey& k : call.cells) {
        if (ev.cancelled()) break;
        // Found once: evaluating writes no cell, so the store goes to this one.
        book::Cell* cell = book.sheets[k.sheet].cells.find(k.row, k.col);
        book::Formula* f = cell ? cell->formula.get() : nullptr;
        if (!f) continue;
        f->state = book::FormulaState::InProgress;
        // The tree is read through the formula, not a counted copy of it: a
        // chain holds no spill or array, so no store in it replaces a formula,
        // and the count of a tree a whole filled column shares is the hot spot.
        Value v(ErrorKind::Calc);
        if (f->expr && ev.depth < MAX_DEPTH) {
            ev.sheet = k.sheet;
            ev.row = k.row;
            ev.col = k.col;
            ev.offsets = f->offsets;
            ev.origin = k;
            ev.frame = ev.bindings.size();
            ev.outer = nullptr;
            ++ev.depth;
            v = Eval::result(ev.operand(*f->expr));
            --ev.depth;
            ev.bindings.resize(ev.frame);
        }
        store_in(book, k.sheet, k.row, k.col, cell, std::move(v));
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

bool store_tried(book::Workbook& book, const TrialChain& kept, double tried, std::size_t s, std::uint32_t r,
                 std::uint32_t c, double x) {
    if (!same_number(x, tried) || kept.input != CellKey{s, r, c} || kept.graph != book.graph.identity() ||
        !book.dirty.empty() || book.deferred_rest || s >= book.sheets.size() || !book.spills.empty() ||
        !book.sheets[s].spill_anchors.empty()) {
        book.set_value(s, r, c, Value(x));
        return false;
    }
    const book::Cell* in = std::as_const(book.sheets[s].cells).find(r, c);
    if (!in || in->formula || !in->value.is_number() || !same_number(in->value.number(), tried)) {
        book.set_value(s, r, c, Value(x));
        return false;
    }
    // The cell holds the number already: what storing it would mark, but
    // the chain, whose formulas hold what a recalculation gives them.
    for (std::size_t i = 0; i < kept.chain.fed.size(); ++i) {
        if (kept.chain.on_chain[i]) continue;
        const CellKey& d = kept.chain.fed[i];
        book::Formula* f = book.formula_at(d.sheet, d.row, d.col);
        if (!f) continue;
        f->state = book::FormulaState::Pending;
        book.dirty.insert(d);
    }
    return true;
}

std::span<const CellKey> fed_cells(const TrialChain& kept) {
    return kept.chain.fed;
}

std::optional<Value> chain_trial(book::Workbook& book, std::size_t s, std::uint32_t r, std::uint32_t c, double x,
                                 std::uint32_t tr, std::uint32_t tc, std::shared_ptr<const TrialChain>& kept,
                                 std::optional<double> last) {
    if (s >= book.sheets.size() || !book.dirty.empty() || book.deferred_rest || !book.circular.empty() ||
        !book.graph->volatile_cells.empty() || !book.spills.empty() || !book.sheets[s].spill_anchors.empty())
        return std::nullopt;
    const book::Cell* in = std::as_const(book.sheets[s].cells).find(r, c);
    if (!in || in->formula || !in->value.is_number()) return std::nullopt;
    const CellKey input{s, r, c}, target{s, tr, tc};
    if (!kept || kept->input != input || kept->target != target || kept->graph != book.graph.identity() ||
        !still_whole(book, kept->chain)) {
        kept.reset();
        last.reset();
        Chain chain = chain_to(book, input, target);
        if (!chain.whole) return std::nullopt;
        kept = std::make_shared<const TrialChain>(TrialChain{input, target, book.graph.identity(), std::move(chain)});
        // Nothing waits: the values are those of the number the cell holds.
        last = in->value.number();
    }
    // A try of the number the chain was last computed from gives what it holds.
    if (last && same_number(*last, x) && same_number(in->value.number(), x)) return book.value(s, tr, tc);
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

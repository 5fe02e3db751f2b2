#include "tavrinel-calc/eval/pass_graph.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdexcept>

#include "tavrinel-calc/eval/levels.h"
#include "tavrinel-calc/eval/pool.h"

namespace tavrinel_calc::eval {

using graph::Area;
using graph::CellKey;

namespace {

// Cells ahead whose slot in the set of waiting cells is fetched while one
// is added: a large set's slots lie far apart in memory.
constexpr std::size_t PREFETCH_AHEAD = 8;

// Runs a thread's share is cut into, so threads that started late or met
// heavier cells still end together.
constexpr std::size_t RUNS_PER_THREAD = 8;

// [begin, end) of run `k` of `runs` over n items.
std::pair<std::size_t, std::size_t> run_bounds(std::size_t n, std::size_t runs, std::size_t k) {
    return {n * k / runs, n * (k + 1) / runs};
}

// The depth-first walk along the dependents of every pending formula.
bool walked_cycle(const book::Workbook& book) {
    constexpr std::uint8_t OPEN = 1, CLOSED = 2;
    graph::KeyMap<CellKey, std::uint8_t, graph::KeyHash> mark;
    mark.reserve(book.dirty.size());
    struct Step {
        CellKey key;
        std::vector<CellKey> next;
        std::size_t at = 0;
    };
    std::vector<Step> path;
    bool cycle = false;
    book.dirty.for_each([&](const CellKey& start) {
        if (cycle || mark.find(start)) return;
        mark[start] = OPEN;
        path.push_back({start, {}, 0});
        book.graph->direct_dependents(start, path.back().next);
        while (!path.empty() && !cycle) {
            Step& top = path.back();
            if (top.at == top.next.size()) {
                mark[top.key] = CLOSED;
                path.pop_back();
                continue;
            }
            const CellKey k = top.next[top.at++];
            if (const std::uint8_t* m = mark.find(k)) {
                if (*m == OPEN) cycle = true;
                continue;
            }
            mark[k] = OPEN;
            Step step{k, {}, 0};
            book.graph->direct_dependents(k, step.next);
            path.push_back(std::move(step));
        }
        path.clear();
    });
    return cycle;
}

}  // namespace

std::size_t graph_threads(const book::Workbook& book, std::size_t cells) {
    if (cells < book.parallel_from) return 1;
    return recalc_threads(book);
}

void spread(std::size_t n, std::size_t threads,
            const std::function<void(std::size_t, std::size_t, std::size_t)>& body) {
    if (n == 0) return;
    if (threads > 1 && WorkerPool::shared().run(n, threads, body)) return;
    body(0, 0, n);
}

std::vector<CellKey> sorted_cells(const graph::CellSet& set, std::size_t threads) {
    std::vector<CellKey> out;
    out.reserve(set.size());
    set.for_each([&](const CellKey& k) { out.push_back(k); });
    // Cells are mostly marked in key order: check before sorting.
    if (std::is_sorted(out.begin(), out.end())) return out;
    if (threads <= 1) {
        std::sort(out.begin(), out.end());
        return out;
    }
    // A run a thread, sorted at once, then merged in pairs: the keys are
    // distinct, so any way of sorting gives the one order.
    const std::size_t runs = threads;
    const auto at = [&](std::size_t k) { return out.begin() + std::ptrdiff_t(run_bounds(out.size(), runs, k).first); };
    const auto end_of = [&](std::size_t k) { return k >= runs ? out.end() : at(k); };
    spread(runs, threads, [&](std::size_t, std::size_t b, std::size_t e) {
        for (std::size_t k = b; k < e; ++k) std::sort(at(k), end_of(k + 1));
    });
    for (std::size_t width = 1; width < runs; width *= 2) {
        const std::size_t pairs = (runs + 2 * width - 1) / (2 * width);
        spread(pairs, threads, [&](std::size_t, std::size_t b, std::size_t e) {
            for (std::size_t p = b; p < e; ++p) {
                const std::size_t lo = p * 2 * width, mid = lo + width;
                if (mid < runs) std::inplace_merge(at(lo), at(mid), end_of(mid + width));
            }
        });
    }
    return out;
}

bool pending_cycle(const book::Workbook& book, std::size_t threads) {
    if (threads <= 1) return walked_cycle(book);
    // The pending formulas and their dependents as positions: a formula that
    // turned pending made its dependents pending too, so each lies in the
    // set; where one does not, the walk decides.
    const std::vector<CellKey> cells = sorted_cells(book.dirty, threads);
    const std::size_t n = cells.size();
    const std::size_t runs = threads * RUNS_PER_THREAD;
    std::vector<std::vector<std::uint32_t>> targets(runs), counts(runs);
    std::atomic<bool> outside{false};
    spread(runs, threads, [&](std::size_t, std::size_t b, std::size_t e) {
        std::vector<CellKey> deps;
        for (std::size_t k = b; k < e; ++k) {
            const auto [first, last] = run_bounds(n, runs, k);
            for (std::size_t i = first; i < last; ++i) {
                deps.clear();
                book.graph->direct_dependents(cells[i], deps);
                counts[k].push_back(std::uint32_t(deps.size()));
                for (const CellKey& d : deps) {
                    auto it = std::lower_bound(cells.begin(), cells.end(), d);
                    if (it == cells.end() || *it != d) {
                        outside.store(true, std::memory_order_relaxed);
                        return;
                    }
                    targets[k].push_back(std::uint32_t(it - cells.begin()));
                }
            }
        }
    });
    if (outside.load()) return walked_cycle(book);
    // A cycle is what a topological sort of the set cannot place.
    std::vector<std::uint32_t> incoming(n, 0), start(n + 1, 0), next;
    next.reserve(n);
    {
        std::size_t i = 0, t = 0;
        for (std::size_t k = 0; k < runs; ++k) {
            for (std::uint32_t c : counts[k]) start[++i] = std::uint32_t(t += c);
            for (std::uint32_t d : targets[k]) ++incoming[d];
        }
    }
    std::vector<std::uint32_t> flat;
    flat.reserve(start[n]);
    for (std::size_t k = 0; k < runs; ++k) flat.insert(flat.end(), targets[k].begin(), targets[k].end());
    for (std::uint32_t i = 0; i < n; ++i)
        if (incoming[i] == 0) next.push_back(i);
    std::size_t placed = 0;
    while (!next.empty()) {
        const std::uint32_t p = next.back();
        next.pop_back();
        ++placed;
        for (std::uint32_t e = start[p]; e < start[p + 1]; ++e)
            if (--incoming[flat[e]] == 0) next.push_back(flat[e]);
    }
    return placed < n;
}

}  // namespace tavrinel_calc::eval

namespace tavrinel_calc::book {

// A cell read by many formulas (a rate, a date) hands its readers to the
// pool: the look-up of each formula and its mark, one at once for each, are
// what costs; the set of waiting cells and the walk on take them in order.
void Workbook::changed(std::size_t s, std::uint32_t r, std::uint32_t c) {
    std::vector<graph::CellKey> deps;
    // Most cells are read by no formula: then nothing is allocated. A file
    // reader stores its values this way, a million at a time.
    graph->direct_dependents({s, r, c}, deps);
    if (deps.empty()) return;
    deps.clear();
    std::vector<graph::CellKey> work{{s, r, c}};
    std::vector<Formula*> found;
    std::vector<FormulaState> before;
    while (!work.empty()) {
        graph::CellKey k = work.back();
        work.pop_back();
        deps.clear();
        graph->direct_dependents(k, deps);
        const std::size_t threads = eval::graph_threads(*this, deps.size());
        const bool pooled = threads > 1 && std::none_of(deps.begin(), deps.end(), [&](const graph::CellKey& d) {
                                return d.sheet >= sheets.size();
                            });
        if (pooled) {
            // Marked at once; of a formula listed twice one thread finds it
            // not pending and follows it on, the others find it pending: the
            // same formulas are marked, at most walked in another order.
            // Pages a copy shares are made this book's own here first, so
            // that no worker copies one.
            for (const graph::CellKey& d : deps) sheets[d.sheet].cells.own_row(d.row);
            found.assign(deps.size(), nullptr);
            before.assign(deps.size(), FormulaState::Pending);
            eval::spread(deps.size(), threads, [&](std::size_t, std::size_t b, std::size_t e) {
                for (std::size_t i = b; i < e; ++i) {
                    Formula* f = formula_at(deps[i].sheet, deps[i].row, deps[i].col);
                    found[i] = f;
                    if (f) before[i] = std::atomic_ref<FormulaState>(f->state).exchange(FormulaState::Pending);
                }
            });
            // Grown by at least half again, so many waves of readers do not
            // each move the whole set.
            dirty.reserve(std::max(dirty.size() + deps.size(), dirty.size() * 3 / 2));
        }
        for (std::size_t at = 0; at < deps.size(); ++at) {
            const graph::CellKey& d = deps[at];
            if (d.sheet >= sheets.size()) throw std::logic_error("changed: dependent outside the workbook");
            Formula* f = pooled ? found[at] : formula_at(d.sheet, d.row, d.col);
            if (!f) continue;
            bool was_pending = pooled ? before[at] == FormulaState::Pending : f->state == FormulaState::Pending;
            f->state = FormulaState::Pending;
            if (pooled && at + eval::PREFETCH_AHEAD < deps.size()) dirty.prefetch(deps[at + eval::PREFETCH_AHEAD]);
            dirty.insert(d);
            if (was_pending) continue;
            if (f->spill) {
                for (std::uint32_t i = 0; i < f->spill->rows; ++i)
                    for (std::uint32_t j = 0; j < f->spill->cols; ++j) work.push_back({d.sheet, d.row + i, d.col + j});
            } else if (graph->column_read(d.sheet, d.col)) {
                // A formula in a column no formula reads has no dependants to walk.
                work.push_back(d);
            }
        }
    }
}

}  // namespace tavrinel_calc::book

namespace tavrinel_calc::eval {

bool PassGraph::index() {
    // A column no formula reads holds no cell another reads: left out, a
    // pass whose cells are read by none looks up no precedents at all.
    const graph::Graph& g = *book.graph;
    std::pair<std::size_t, std::uint32_t> last{SIZE_MAX, 0};
    bool read = false;
    for (std::uint32_t i = 0; i < batch.size(); ++i) {
        if (stop()) return false;
        const std::pair<std::size_t, std::uint32_t> column{batch[i].sheet, batch[i].col};
        if (column != last) {
            last = column;
            read = g.column_read(column.first, column.second);
        }
        if (read) by_column[column].emplace_back(batch[i].row, i);
    }
    return true;
}

void PassGraph::reads_of(std::uint32_t i, std::vector<Area>& areas, std::vector<std::uint32_t>& out) const {
    areas.clear();
    if (by_column.empty()) return;
    if (!book.graph->precedent_areas(batch[i], areas)) return;
    for (const Area& a : areas) {
        auto it = by_column.lower_bound({a.sheet, a.col1});
        for (; it != by_column.end() && it->first.first == a.sheet && it->first.second <= a.col2; ++it) {
            const auto& rows = it->second;
            auto r = std::lower_bound(rows.begin(), rows.end(), std::pair<std::uint32_t, std::uint32_t>{a.row1, 0});
            for (; r != rows.end() && r->first <= a.row2; ++r) {
                if (stop()) return;
                if (r->second != i) out.push_back(r->second);
            }
        }
    }
}

bool PassGraph::edges() {
    const std::size_t n = batch.size();
    unresolved.assign(n, 0);
    successors.assign(n, {});
    // What each cell reads, found at once on the pool, then recorded in
    // batch order as the thread alone records it.
    const std::size_t runs = threads <= 1 ? 1 : threads * RUNS_PER_THREAD;
    std::vector<std::vector<std::uint32_t>> reads(runs), counts(runs);
    spread(runs, threads, [&](std::size_t, std::size_t b, std::size_t e) {
        std::vector<Area> areas;
        for (std::size_t k = b; k < e; ++k) {
            const auto [first, last] = run_bounds(n, runs, k);
            for (std::size_t i = first; i < last; ++i) {
                if (stop()) return;
                const std::size_t before = reads[k].size();
                reads_of(std::uint32_t(i), areas, reads[k]);
                counts[k].push_back(std::uint32_t(reads[k].size() - before));
            }
        }
    });
    if (stop()) return false;
    std::uint32_t i = 0;
    for (std::size_t k = 0; k < runs; ++k) {
        std::size_t at = 0;
        for (std::uint32_t c : counts[k]) {
            for (std::uint32_t e = 0; e < c; ++e) successors[reads[k][at++]].push_back(i);
            unresolved[i] += c;
            ++i;
        }
    }
    return true;
}

bool PassGraph::ordering() {
    std::vector<std::uint32_t> ready;
    for (std::size_t k = batch.size(); k-- > 0;)
        if (unresolved[k] == 0) ready.push_back(std::uint32_t(k));
    std::vector<bool> placed(batch.size(), false);
    while (!ready.empty()) {
        if (stop()) return false;
        std::uint32_t p = ready.back();
        ready.pop_back();
        order.push_back(batch[p]);
        placed[p] = true;
        for (std::uint32_t s : successors[p])
            if (--unresolved[s] == 0) ready.push_back(s);
    }
    if (order.size() < batch.size())
        for (std::size_t k = 0; k < batch.size(); ++k)
            if (!placed[k]) order.push_back(batch[k]);
    return true;
}

bool PassGraph::leveled(std::vector<std::vector<CellKey>>& levels) const {
    std::vector<std::uint32_t> unresolved = this->unresolved;
    std::vector<std::uint32_t> frontier, next;
    for (std::uint32_t k = 0; k < batch.size(); ++k)
        if (unresolved[k] == 0) frontier.push_back(k);
    while (!frontier.empty()) {
        if (stop()) return false;
        std::vector<CellKey>& level = levels.emplace_back();
        next.clear();
        for (std::uint32_t p : frontier) {
            level.push_back(batch[p]);
            for (std::uint32_t s : successors[p])
                if (--unresolved[s] == 0) next.push_back(s);
        }
        frontier.swap(next);
    }
    return true;
}

}  // namespace tavrinel_calc::eval

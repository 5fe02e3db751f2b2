#include "tavrinel-calc/eval/levels.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "tavrinel-calc/book/name_index.h"
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/eval/pass_graph.h"
#include "tavrinel-calc/eval/pool.h"

namespace tavrinel_calc::eval {

namespace {

// Runs a level's stores are cut into for the pool.
constexpr std::size_t RUNS_PER_THREAD = 8;

void compute_in_turn(book::Workbook& book, const graph::CellKey& k) {
    if (k.sheet >= book.sheets.size()) throw std::logic_error("recalculation: sheet index outside the workbook");
    const book::Formula* f = std::as_const(book).formula_at(k.sheet, k.row, k.col);
    if (!f || f->state != book::FormulaState::Pending) return;
    Eval ev(book, k.sheet, k.row, k.col);
    ev.compute(k.sheet, k.row, k.col);
}

struct Slot {
    Value value;
    bool ready = false;
};

class LevelRun {
  public:
    LevelRun(book::Workbook& book, std::size_t threads) : book_(book), threads_(threads), caches_(threads) {
        seen_clears_ = book.range_cache ? book.range_cache->clears : 0;
    }

    // False where the pass is to go on in turn from here: the level, or what
    // of it is not stored, met what only the order in turn decides.
    // On `threads` threads, or all of the run's when 0.
    bool run(const std::vector<graph::CellKey>& level, std::size_t threads) {
        if (threads == 0) threads = threads_;
        ArrayBudget* main = current_budget();
        if (!main || !book_.range_cache) return false;
        if (book_.range_cache->clears != seen_clears_) {
            for (RangeCache& c : caches_) c.clear();
            seen_clears_ = book_.range_cache->clears;
        }
        budgets_.clear();
        for (std::size_t t = 0; t < threads; ++t) {
            auto b = std::make_shared<ArrayBudget>(book_.array_budget);
            b->set_work(main->calls_left(), main->steps_left());
            b->watch(book_.cancel);
            budgets_.push_back(std::move(b));
        }
        slots_.assign(level.size(), {});
        const std::function<void(std::size_t, std::size_t, std::size_t)> body = [&](std::size_t t, std::size_t begin,
                                                                                    std::size_t end) {
            BudgetScope budget(budgets_[t]);
            NameScope names(book_.names);
            for (std::size_t i = begin; i < end; ++i) work(t, level[i], slots_[i]);
        };
        if (threads == 1)
            body(0, 0, level.size());
        else if (!WorkerPool::shared().run(level.size(), threads, body))
            return false;
        std::uint64_t calls = 0, steps = 0;
        for (const auto& b : budgets_) {
            // A worker that met a bound of its own may have answered #CALC!
            // where the thread in turn would not, or the other way round.
            if (b->stopped() || b->refused()) return false;
            calls += b->calls_spent();
            steps += b->steps_spent();
        }
        if (!main->draw(calls, steps)) return false;
        return commit(level, threads);
    }

  private:
    void work(std::size_t t, const graph::CellKey& k, Slot& slot) {
        if (k.sheet >= book_.sheets.size()) return;
        const book::Formula* f = std::as_const(book_).formula_at(k.sheet, k.row, k.col);
        if (!f || f->state != book::FormulaState::Pending || holds_array(*f)) return;
        Eval ev(book_, k.sheet, k.row, k.col);
        ev.on_worker = true;
        ev.worker_cache = &caches_[t];
        Value v;
        try {
            v = ev.formula_result(*f, k.sheet, k.row, k.col);
        } catch (...) {
            return;  // computed in turn, where the error takes its usual way
        }
        if (ev.deferred || v.is_array()) return;
        keep(v);
        slot.value = std::move(v);
        slot.ready = true;
    }

    // Stores the results in level order up to the first formula the
    // workers left; false there. The values stored so far read only cells
    // computed before, so any order stores the same.
    bool commit(const std::vector<graph::CellKey>& level, std::size_t threads) {
        std::size_t from = threads > 1 ? commit_plain(level, threads) : 0;
        for (std::size_t i = from; i < level.size(); ++i) {
            if (book_.cancelled()) return true;
            const graph::CellKey& k = level[i];
            const book::Formula* f = std::as_const(book_).formula_at(k.sheet, k.row, k.col);
            if (!f || f->state != book::FormulaState::Pending) continue;
            if (!slots_[i].ready) return false;
            store(book_, k.sheet, k.row, k.col, std::move(slots_[i].value));
        }
        return true;
    }

    // Stores at once, on the pool, the results before the first formula
    // that is not a plain one to store: one left by the workers, or one that
    // holds or held an array. With no blocked spill in the book such a
    // store writes its own cell alone. Gives where the rest starts.
    std::size_t commit_plain(const std::vector<graph::CellKey>& level, std::size_t threads) {
        if (!book_.spills.empty()) return 0;
        const std::size_t n = level.size();
        const std::size_t runs = threads * RUNS_PER_THREAD;
        std::vector<std::size_t> stops(runs, n);
        const auto bounds = [&](std::size_t k) { return std::pair{n * k / runs, n * (k + 1) / runs}; };
        spread(runs, threads, [&](std::size_t, std::size_t b, std::size_t e) {
            for (std::size_t k = b; k < e; ++k)
                for (std::size_t i = bounds(k).first; i < bounds(k).second; ++i) {
                    const graph::CellKey& c = level[i];
                    const book::Formula* f = std::as_const(book_).formula_at(c.sheet, c.row, c.col);
                    if (!f || f->state != book::FormulaState::Pending) continue;
                    if (!slots_[i].ready || f->spill || f->array) {
                        stops[k] = i;
                        break;
                    }
                }
        });
        const std::size_t limit = *std::min_element(stops.begin(), stops.end());
        // Pages a copy shares are made this book's own here first, so that
        // no worker copies one.
        for (std::size_t i = 0; i < limit; ++i) book_.sheets[level[i].sheet].cells.own_row(level[i].row);
        spread(runs, threads, [&](std::size_t, std::size_t b, std::size_t e) {
            for (std::size_t k = b; k < e; ++k)
                for (std::size_t i = bounds(k).first; i < std::min(bounds(k).second, limit); ++i) {
                    if (book_.cancelled()) return;
                    const graph::CellKey& c = level[i];
                    book::Cell* cell = book_.sheets[c.sheet].cells.find(c.row, c.col);
                    if (!cell || !cell->formula || cell->formula->state != book::FormulaState::Pending) continue;
                    if (book_.progress) book_.progress->done.fetch_add(1, std::memory_order_relaxed);
                    cell->value = slots_[i].value;
                    cell->formula->result = std::move(slots_[i].value);
                    cell->formula->state = book::FormulaState::Done;
                }
        });
        return limit;
    }

    book::Workbook& book_;
    std::size_t threads_;
    std::vector<RangeCache> caches_;
    std::vector<std::shared_ptr<ArrayBudget>> budgets_;
    std::vector<Slot> slots_;
    std::uint64_t seen_clears_ = 0;
};

}  // namespace

bool holds_array(const book::Formula& f) {
    return f.spill || f.array || f.result.is_array();
}

std::size_t recalc_threads(const book::Workbook& book) {
    std::size_t pool = WorkerPool::shared().threads();
    return book.recalc_threads ? std::min<std::size_t>(book.recalc_threads, pool) : pool;
}

void run_levels(book::Workbook& book, const std::vector<std::vector<graph::CellKey>>& levels,
                const std::vector<graph::CellKey>& order) {
    LevelRun run(book, recalc_threads(book));
    for (const auto& level : levels) {
        if (book.cancelled()) return;
        std::size_t threads = level.size() < book.parallel_from ? 1 : 0;
        if (!run.run(level, threads)) break;
    }
    // In turn from the first formula that needs it: what is left pending, in
    // the order of the recalculation thread.
    for (const graph::CellKey& k : order) {
        if (book.cancelled()) return;
        compute_in_turn(book, k);
    }
}

}  // namespace tavrinel_calc::eval

// Recalculation: dependency-ordered passes over the pending formulas on a
// large-stack thread, with on-demand computation of what the graph cannot see.
#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>

#include "tavrinel-calc/book/name_index.h"
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/eval/levels.h"

namespace tavrinel_calc::eval {

namespace {

struct ThreadCall {
    void (*f)(void*);
    void* arg;
    std::exception_ptr error;
};

void* thread_main(void* p) {
    auto* call = static_cast<ThreadCall*>(p);
    try {
        call->f(call->arg);
    } catch (...) {
        call->error = std::current_exception();
    }
    return nullptr;
}

// Rows of one (sheet, column) of the batch, ascending, with their batch positions.
using ColumnRows = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

struct Pass {
    book::Workbook& book;
    std::vector<CellKey> batch;
    std::map<std::pair<std::size_t, std::uint32_t>, ColumnRows> by_column;
    std::vector<std::uint32_t> unresolved;
    std::vector<std::vector<std::uint32_t>> successors;
    std::vector<CellKey> order;

    bool stop() const { return book.cancelled(); }

    // False when cancelled.
    bool index() {
        for (std::uint32_t i = 0; i < batch.size(); ++i) {
            if (stop()) return false;
            by_column[{batch[i].sheet, batch[i].col}].emplace_back(batch[i].row, i);
        }
        return true;
    }

    bool edges() {
        unresolved.assign(batch.size(), 0);
        successors.assign(batch.size(), {});
        std::vector<Area> areas;
        for (std::uint32_t i = 0; i < batch.size(); ++i) {
            if (stop()) return false;
            areas.clear();
            if (!book.graph.precedent_areas(batch[i], areas)) continue;
            for (const Area& a : areas) {
                auto it = by_column.lower_bound({a.sheet, a.col1});
                for (; it != by_column.end() && it->first.first == a.sheet && it->first.second <= a.col2; ++it) {
                    const ColumnRows& rows = it->second;
                    auto r =
                        std::lower_bound(rows.begin(), rows.end(), std::pair<std::uint32_t, std::uint32_t>{a.row1, 0});
                    for (; r != rows.end() && r->first <= a.row2; ++r) {
                        if (stop()) return false;
                        std::uint32_t j = r->second;
                        if (j == i) continue;
                        successors[j].push_back(i);
                        ++unresolved[i];
                    }
                }
            }
        }
        return true;
    }

    bool ordering() {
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

    // The cells by level, each one past the highest level of the batch's
    // cells it reads; cells on cycles are in none. Before `ordering`, which
    // uses up the counts.
    bool leveled(std::vector<std::vector<CellKey>>& levels) {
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
};

void pass_loop(void* p) {
    auto& book = *static_cast<book::Workbook*>(p);
    BudgetScope budget(budget_for(book));
    NameScope names(book.names);
    for (int passes = 0; passes < MAX_PASSES; ++passes) {
        if (book.dirty.empty() || book.cancelled()) return;
        Pass pass{book, book.dirty.sorted(), {}, {}, {}, {}};
        book.dirty.clear();
        if (book.range_cache) book.range_cache->clear();
        if (!pass.index() || !pass.edges()) continue;
        // A volatile formula may read what the graph does not see, on demand
        // and across cycles, where only the order in turn decides the result.
        if (pass.batch.size() >= book.parallel_from && book.graph.volatile_cells.empty() && recalc_threads(book) > 1) {
            std::vector<std::vector<CellKey>> levels;
            if (!pass.leveled(levels) || !pass.ordering()) continue;
            run_levels(book, levels, pass.order);
            continue;
        }
        if (!pass.ordering()) continue;
        for (const CellKey& k : pass.order) {
            if (book.cancelled()) return;
            if (k.sheet >= book.sheets.size())
                throw std::logic_error("recalculation: sheet index outside the workbook");
            const book::Formula* f = book.formula_at(k.sheet, k.row, k.col);
            if (!f || f->state != book::FormulaState::Pending) continue;
            Eval ev(book, k.sheet, k.row, k.col);
            ev.compute(k.sheet, k.row, k.col);
        }
    }
}

}  // namespace

std::shared_ptr<ArrayBudget> budget_for(const book::Workbook& book) {
    auto b = std::make_shared<ArrayBudget>(book.array_budget);
    b->set_work(book.work_calls, book.work_steps);
    b->watch(book.cancel);
    return b;
}

void run_on_recalc_thread(void (*f)(void*), void* arg) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, RECALC_STACK);
    ThreadCall call{f, arg, nullptr};
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, thread_main, &call);
    pthread_attr_destroy(&attr);
    if (rc != 0) throw std::runtime_error(std::string("поток пересчёта / recalculation thread: ") + std::strerror(rc));
    pthread_join(thread, nullptr);
    if (call.error) std::rethrow_exception(call.error);
}

book::RecalcStatus recalc_inner(book::Workbook& book) {
    if (book.cancelled()) return book::RecalcStatus::Complete;
    book.circular.clear();
    std::vector<CellKey> vol(book.graph.volatile_cells.begin(), book.graph.volatile_cells.end());
    for (const CellKey& k : vol) {
        if (book::Formula* f = book.formula_at(k.sheet, k.row, k.col)) {
            f->state = book::FormulaState::Pending;
            book.dirty.insert(k);
        }
        book.changed(k.sheet, k.row, k.col);
    }
    if (book.dirty.empty()) return book::RecalcStatus::Complete;
    book.range_cache = std::make_unique<RangeCache>();
    try {
        run_on_recalc_thread(pass_loop, &book);
    } catch (...) {
        book.range_cache.reset();
        throw;
    }
    book.range_cache.reset();
    // Cells still pending after the last pass keep stale values: the caller must know.
    bool incomplete = !book.cancelled() && !book.dirty.empty();
    return incomplete ? book::RecalcStatus::Incomplete : book::RecalcStatus::Complete;
}

void Eval::compute(std::size_t s, std::uint32_t r, std::uint32_t c) {
    if (cancelled()) return;
    if (s >= book.sheets.size()) throw std::logic_error("compute: sheet index outside the workbook");
    book::Formula* f = book.formula_at(s, r, c);
    if (!f) return;
    f->state = book::FormulaState::InProgress;
    Value v = formula_result(*f, s, r, c);
    store(book, s, r, c, std::move(v));
}

Value Eval::formula_result(const book::Formula& f, std::size_t s, std::uint32_t r, std::uint32_t c) {
    std::shared_ptr<const ast::Expr> expr = f.expr;
    if (depth >= MAX_DEPTH || !expr) return Value(ErrorKind::Calc);
    // The cell's formula sees none of the names of the evaluation it interrupts.
    std::size_t saved_frame = frame;
    const std::vector<Binding>* saved_outer = outer;
    frame = bindings.size();
    outer = nullptr;
    std::size_t saved_sheet = sheet;
    std::uint32_t saved_row = row, saved_col = col;
    bool saved_offsets = offsets;
    CellKey saved_origin = origin;
    sheet = s;
    row = r;
    col = c;
    offsets = f.offsets;
    origin = {s, r, c};
    ++depth;
    Value v = result(deref(eval(*expr)));
    --depth;
    bindings.resize(frame);
    frame = saved_frame;
    outer = saved_outer;
    sheet = saved_sheet;
    row = saved_row;
    col = saved_col;
    offsets = saved_offsets;
    origin = saved_origin;
    return v;
}

Value Eval::cell_value(std::size_t s, std::uint32_t r, std::uint32_t c) {
    if (cancelled()) return Value(ErrorKind::Calc);
    if (s >= book.sheets.size()) return Value(ErrorKind::Ref);
    observe_cell(s, r, c);
    book::Sheet& sh = book.sheets[s];
    if (book::Cell* cell = sh.cells.find(r, c)) {
        if (cell->formula) {
            if (cell->formula->state != book::FormulaState::Done && defer()) return Value(ErrorKind::Calc);
            if (cell->formula->state == book::FormulaState::InProgress) {
                CellKey k{s, r, c};
                if (std::find(book.circular.begin(), book.circular.end(), k) == book.circular.end())
                    book.circular.push_back(k);
            } else if (cell->formula->state == book::FormulaState::Pending) {
                compute(s, r, c);
                cell = sh.cells.find(r, c);
                if (!cell) return Value();
            }
        }
        return cell->value;
    }
    auto it = sh.spill_anchors.find(book::pack(r, c));
    if (it != sh.spill_anchors.end()) {
        std::uint32_t ar = book::packed_row(it->second), ac = book::packed_col(it->second);
        const book::Formula* f = book.formula_at(s, ar, ac);
        if (f && f->state != book::FormulaState::Done && defer()) return Value(ErrorKind::Calc);
        if (f && f->state == book::FormulaState::Pending) compute(s, ar, ac);
    }
    return book.value(s, r, c);
}

Value Eval::result(Value v) {
    if (v.is_empty()) return Value(0.0);
    if (!v.is_array()) return v;
    const value::Array& a = v.array();
    if (a.rows == 1 && a.cols == 1) {
        const Value& only = a.values[0];
        return only.is_empty() ? Value(0.0) : only;
    }
    bool has_empty = false;
    for (const Value& x : a.values)
        if (x.is_empty()) {
            has_empty = true;
            break;
        }
    if (!has_empty) return v;
    value::Array out(a.rows, a.cols);
    for (std::size_t i = 0; i < a.values.size(); ++i) out.values[i] = a.values[i].is_empty() ? Value(0.0) : a.values[i];
    return Value::array(std::move(out));
}

}  // namespace tavrinel_calc::eval

// Recalculation: dependency-ordered passes over the pending formulas on a
// large-stack thread, with on-demand computation of what the graph cannot see.
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>

#include "tavrinel-calc/book/name_index.h"
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/eval/levels.h"
#include "tavrinel-calc/eval/pass_graph.h"
#include "tavrinel-calc/graph/key_map.h"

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

// Set on a kept recalculation thread, whose own recalculations start a
// thread of their own.
thread_local bool on_kept_thread = false;

// The recalculation thread a calling thread keeps: a search that recalculates
// a hundred times paid a thread start and a fresh stack for each. Kept only
// where the address space is not limited, where holding the reserve costs
// nothing; ended with the calling thread.
class KeptThread {
  public:
    static std::unique_ptr<KeptThread> start() {
        auto t = std::unique_ptr<KeptThread>(new KeptThread);
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, RECALC_STACK);
        const int rc = pthread_create(&t->thread_, &attr, main, t.get());
        pthread_attr_destroy(&attr);
        if (rc != 0) return nullptr;
        return t;
    }

    ~KeptThread() {
        {
            std::lock_guard lock(m_);
            stopping_.store(true, std::memory_order_release);
        }
        wake_.notify_one();
        pthread_join(thread_, nullptr);
    }

    // Whether the thread is this process's.
    bool ours() const { return ::getpid() == process_; }

    void run(void (*f)(void*), void* arg) {
        ThreadCall call{f, arg, nullptr};
        {
            std::lock_guard lock(m_);
            call_.store(&call, std::memory_order_release);
        }
        wake_.notify_one();
        if (!spin_until([&] { return call_.load(std::memory_order_acquire) == nullptr; })) {
            std::unique_lock lock(m_);
            done_.wait(lock, [&] { return call_.load(std::memory_order_acquire) == nullptr; });
        }
        if (call.error) std::rethrow_exception(call.error);
    }

  private:
    KeptThread() = default;

    static void* main(void* p) {
        on_kept_thread = true;
        static_cast<KeptThread*>(p)->serve();
        return nullptr;
    }

    void serve() {
        const Stack stack = own_stack();
        for (;;) {
            const auto given = [&] {
                return call_.load(std::memory_order_acquire) != nullptr || stopping_.load(std::memory_order_acquire);
            };
            if (!spin_until(given)) {
                std::unique_lock lock(m_);
                wake_.wait(lock, given);
            }
            ThreadCall* call = call_.load(std::memory_order_acquire);
            if (!call) return;
            thread_main(call);
            {
                std::lock_guard lock(m_);
                call_.store(nullptr, std::memory_order_release);
            }
            done_.notify_one();
            // A deep recalculation's stack pages go back, as a thread's
            // did when it ended. The page at the top of the deep part tells
            // whether a job reached it: most stay above, and giving back
            // hundreds of mebibytes of untouched stack after each of a data
            // table's ten thousand jobs cost a tenth of its time.
            if (stack.deep_size && deep_part_touched(stack)) ::madvise(stack.low, stack.deep_size, MADV_DONTNEED);
        }
    }

    // Each side looks for the other's hand-over a while before it sleeps:
    // on an idle machine waking a sleeping thread took about 45 µs each way,
    // seven times a data table's whole work when its ten thousand small jobs
    // came a few microseconds apart.
    template <class Ready>
    static bool spin_until(const Ready& ready) {
        const auto until = std::chrono::steady_clock::now() + HAND_OVER_SPIN;
        while (!ready()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::yield();
        }
        return true;
    }

    // The stack below the loop's own frames, with a margin for the calls it
    // makes between jobs; the thread's data lies above them.
    struct Stack {
        void* low = nullptr;
        std::size_t deep_size = 0;
    };
    static Stack own_stack() {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return {};
        void* low = nullptr;
        std::size_t size = 0;
        const int rc = pthread_attr_getstack(&attr, &low, &size);
        pthread_attr_destroy(&attr);
        const auto from = reinterpret_cast<std::uintptr_t>(low);
        const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        if (rc != 0 || here < from + KEPT_STACK_MARGIN) return {};
        return {low, (here - KEPT_STACK_MARGIN - from) / PAGE * PAGE};
    }

    static bool deep_part_touched(const Stack& stack) {
        unsigned char resident = 1;
        void* top = static_cast<char*>(stack.low) + stack.deep_size - PAGE;
        return ::mincore(top, PAGE, &resident) != 0 || (resident & 1) != 0;
    }

    static constexpr std::size_t KEPT_STACK_MARGIN = 1ull << 20;
    static constexpr std::size_t PAGE = 4096;
    // Several times the wake-up it saves, and too short to matter to a
    // machine that is busy with other work.
    static constexpr std::chrono::microseconds HAND_OVER_SPIN{200};

    pthread_t thread_{};
    pid_t process_ = ::getpid();
    std::mutex m_;
    std::condition_variable wake_, done_;
    std::atomic<ThreadCall*> call_{nullptr};
    std::atomic<bool> stopping_{false};
};

void compute_in_turn(book::Workbook& book, const std::vector<CellKey>& order) {
    for (const CellKey& k : order) {
        if (book.cancelled()) return;
        if (k.sheet >= book.sheets.size()) throw std::logic_error("recalculation: sheet index outside the workbook");
        const book::Formula* f = std::as_const(book).formula_at(k.sheet, k.row, k.col);
        if (!f || f->state != book::FormulaState::Pending) continue;
        Eval ev(book, k.sheet, k.row, k.col);
        ev.compute(k.sheet, k.row, k.col);
    }
}

// A volatile formula may read what the graph does not see, on demand and
// across cycles, where only the order in turn decides the result.
bool pooled(const book::Workbook& book, std::size_t cells) {
    return cells >= book.parallel_from && book.graph->volatile_cells.empty() && recalc_threads(book) > 1;
}

void compute(book::Workbook& book, const std::vector<std::vector<CellKey>>& levels, const std::vector<CellKey>& order,
             std::size_t cells) {
    if (pooled(book, cells))
        run_levels(book, levels, order);
    else
        compute_in_turn(book, order);
}

struct LoopCall {
    book::Workbook& book;
    std::span<const Area> first;
    // The work a recalculation's rest may still do, when this is that rest.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> work;
    // Set when the budget stopped an evaluation or refused a fit.
    bool bounded = false;
};

// Functions that give one value whatever their arguments hold.
constexpr std::string_view FOLDING[] = {"SUM",     "AVERAGE",    "COUNT",  "COUNTA",   "COUNTBLANK", "MIN", "MAX",
                                        "PRODUCT", "SUMPRODUCT", "CONCAT", "TEXTJOIN", "AND",        "OR"};
// Functions that give one value when the arguments that are not ranges
// hold one value: those at `from`, every `step` after it and, for a
// lookup value at 0, every one from 2 on.
struct Lookup {
    std::string_view name;
    std::size_t from, step;
    bool one_at(std::size_t i) const {
        return i == from || (i > from && (i - from) % step == 0) || (from == 0 && i >= 2);
    }
};
constexpr Lookup LOOKUPS[] = {
    {"VLOOKUP", 0, 2},    {"HLOOKUP", 0, 2},   {"MATCH", 0, 2},    {"COUNTIF", 1, 2},
    {"SUMIF", 1, 2},      {"AVERAGEIF", 1, 2}, {"COUNTIFS", 1, 2}, {"SUMIFS", 2, 2},
    {"AVERAGEIFS", 2, 2}, {"MAXIFS", 2, 2},    {"MINIFS", 2, 2},
};
// Functions that give one value when every argument holds one.
constexpr std::string_view ELEMENTWISE[] = {
    "IF",       "IFERROR", "IFNA",    "NOT",     "ROUND", "ROUNDUP",     "ROUNDDOWN", "ABS",  "INT",   "MOD",
    "SQRT",     "EXP",     "LN",      "LOG",     "LOG10", "POWER",       "SIGN",      "LEN",  "UPPER", "LOWER",
    "TRIM",     "LEFT",    "RIGHT",   "MID",     "TEXT",  "VALUE",       "DATE",      "YEAR", "MONTH", "DAY",
    "ISNUMBER", "ISTEXT",  "ISBLANK", "ISERROR", "ISNA",  "CONCATENATE", "EXACT",     "REPT", "TRUNC", "PI",
};

bool named(std::string_view name, std::span<const std::string_view> list) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Whether the formula gives one value whatever the cells hold, so that it
// cannot come to spill over cells a formula computed before it has read.
// Sure only of the forms below: anything else may give an array.
bool one_value(const ast::Expr& e) {
    using E = ast::Expr;
    return std::visit(
        [](const auto& n) -> bool {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, E::Number> || std::is_same_v<T, E::Text> || std::is_same_v<T, E::Bool> ||
                          std::is_same_v<T, E::Error> || std::is_same_v<T, E::Missing>) {
                return true;
            } else if constexpr (std::is_same_v<T, E::Ref>) {
                return n.ref.kind == ast::RefKind::Cell;
            } else if constexpr (std::is_same_v<T, E::Unary> || std::is_same_v<T, E::Paren>) {
                return n.operand && one_value(*n.operand);
            } else if constexpr (std::is_same_v<T, E::Implicit>) {
                return n.operand && (std::holds_alternative<E::Ref>(n.operand->node) || one_value(*n.operand));
            } else if constexpr (std::is_same_v<T, E::Binary>) {
                return n.op != ast::BinOp::Range && n.op != ast::BinOp::Isect && n.left && n.right &&
                       one_value(*n.left) && one_value(*n.right);
            } else if constexpr (std::is_same_v<T, E::Call>) {
                const std::string_view name = n.func.name.view();
                if (named(name, FOLDING)) return true;
                for (const Lookup& l : LOOKUPS)
                    if (l.name == name) {
                        for (std::size_t i = 0; i < n.args.size(); ++i)
                            if (l.one_at(i) && !one_value(n.args[i])) return false;
                        return true;
                    }
                if (!named(name, ELEMENTWISE)) return false;
                for (const E& a : n.args)
                    if (!one_value(a)) return false;
                return true;
            } else {
                return false;
            }
        },
        e.node);
}

enum class First : std::uint8_t { NotTried, Done, Deferred };

// Past this many cells the part shown reads most of the pass: it is
// computed with the pass, which sees the whole graph anyway.
constexpr std::size_t MAX_FIRST_CELLS = 50'000;

// Computes the pending formulas in `first` and what they read before the
// pass is taken, walking back from them alone; Deferred when the rest is
// left waiting in `book.dirty`, Done when nothing waits, NotTried (with
// whatever was computed stored) where the rest goes on in the pass.
First first_cells(book::Workbook& book, std::span<const Area> first, const ArrayBudget& budget) {
    if (!book.graph->volatile_cells.empty()) return First::NotTried;
    graph::CellSet seen;
    std::vector<CellKey> part;
    std::vector<std::vector<std::uint32_t>> reads;  // positions in `part` each reads
    const auto pending = [&](std::size_t s, std::uint32_t r, std::uint32_t c, const book::Cell& cell) {
        return cell.formula && cell.formula->state == book::FormulaState::Pending && seen.insert({s, r, c});
    };
    graph::KeyMap<CellKey, std::uint32_t, graph::KeyHash> index;
    const auto add = [&](const CellKey& k) {
        index[k] = std::uint32_t(part.size());
        part.push_back(k);
        reads.emplace_back();
    };
    for (const Area& a : first) {
        if (a.sheet >= book.sheets.size()) continue;
        book.sheets[a.sheet].cells.for_each_in(a.row1, a.col1, a.row2, a.col2,
                                               [&](std::uint32_t r, std::uint32_t c, const book::Cell& cell) {
                                                   if (pending(a.sheet, r, c, cell)) add({a.sheet, r, c});
                                               });
    }
    std::vector<Area> areas;
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (book.cancelled() || part.size() > MAX_FIRST_CELLS) return First::NotTried;
        const CellKey k = part[i];
        const book::Formula* f = std::as_const(book).formula_at(k.sheet, k.row, k.col);
        if (!f || holds_array(*f)) return First::NotTried;
        areas.clear();
        if (!book.graph->precedent_areas(k, areas)) continue;
        for (const Area& a : areas) {
            if (a.sheet >= book.sheets.size()) continue;
            book.sheets[a.sheet].cells.for_each_in(
                a.row1, a.col1, a.row2, a.col2, [&](std::uint32_t r, std::uint32_t c, const book::Cell& cell) {
                    if (pending(a.sheet, r, c, cell)) add({a.sheet, r, c});
                    if (cell.formula && cell.formula->state == book::FormulaState::Pending)
                        if (const std::uint32_t* j = index.find({a.sheet, r, c}))
                            if (*j != i) reads[i].push_back(*j);
                });
        }
    }
    // Levels of the part; a cycle through it leaves the order to the pass.
    std::vector<std::uint32_t> unresolved(part.size(), 0);
    std::vector<std::vector<std::uint32_t>> readers(part.size());
    for (std::uint32_t i = 0; i < part.size(); ++i)
        for (std::uint32_t j : reads[i]) {
            readers[j].push_back(i);
            ++unresolved[i];
        }
    std::vector<std::vector<CellKey>> levels;
    std::vector<CellKey> order;
    std::vector<std::uint32_t> frontier, next;
    for (std::uint32_t i = 0; i < part.size(); ++i)
        if (unresolved[i] == 0) frontier.push_back(i);
    while (!frontier.empty()) {
        std::vector<CellKey>& level = levels.emplace_back();
        next.clear();
        for (std::uint32_t p : frontier) {
            level.push_back(part[p]);
            order.push_back(part[p]);
            for (std::uint32_t s : readers[p])
                if (--unresolved[s] == 0) next.push_back(s);
        }
        frontier.swap(next);
    }
    if (order.size() != part.size()) return First::NotTried;
    // What waits must give one value and hold no array, so that nothing it
    // stores later covers or frees a cell read already.
    std::vector<CellKey> rest;
    rest.reserve(book.dirty.size());
    std::unordered_map<const ast::Expr*, bool> single;
    bool may_wait = true;
    book.dirty.for_each([&](const CellKey& k) {
        if (!may_wait || seen.contains(k)) return;
        const book::Formula* f = std::as_const(book).formula_at(k.sheet, k.row, k.col);
        if (!f) return;
        if (holds_array(*f)) {
            may_wait = false;
            return;
        }
        const ast::Expr* e = f->expr.get();
        auto [it, fresh] = single.try_emplace(e, false);
        if (fresh) it->second = e && one_value(*e);
        may_wait = it->second;
        rest.push_back(k);
    });
    if (!may_wait || pending_cycle(book, graph_threads(book, book.dirty.size()))) return First::NotTried;
    const std::size_t before = book.dirty.size();
    compute(book, levels, order, order.size());
    if (book.cancelled()) return First::Done;
    bool now = budget.stopped() || budget.refused() || book.dirty.size() != before;
    for (const CellKey& k : order) {
        if (now) break;
        const book::Formula* f = std::as_const(book).formula_at(k.sheet, k.row, k.col);
        now = !f || f->state != book::FormulaState::Done || holds_array(*f);
    }
    if (now) return First::NotTried;
    for (const CellKey& k : order) book.dirty.erase(k);
    if (rest.empty()) return First::Done;
    std::vector<CellKey> batch = std::move(rest);
    const std::size_t waiting = batch.size();
    batch.insert(batch.end(), order.begin(), order.end());
    book.deferred_rest = book::DeferredRest{std::move(batch), waiting, budget.calls_left(), budget.steps_left()};
    return First::Deferred;
}

void pass_loop(void* p) {
    auto& call = *static_cast<LoopCall*>(p);
    book::Workbook& book = call.book;
    std::shared_ptr<ArrayBudget> shared = budget_for(book);
    if (call.work) shared->set_work(call.work->first, call.work->second);
    BudgetScope budget(shared);
    NameScope names(book.names);
    const auto done = [&] { call.bounded = shared->stopped() || shared->refused(); };
    if (!call.first.empty() && first_cells(book, call.first, *shared) == First::Deferred) return;
    for (int passes = 0; passes < MAX_PASSES; ++passes) {
        if (book.dirty.empty() || book.cancelled()) return done();
        const std::size_t threads = graph_threads(book, book.dirty.size());
        PassGraph pass{book, sorted_cells(book.dirty, threads), threads, {}, {}, {}, {}};
        book.dirty.clear();
        if (book.progress) book.progress->total.fetch_add(pass.batch.size(), std::memory_order_relaxed);
        if (book.range_cache) book.range_cache->clear();
        if (!pass.index() || !pass.edges()) continue;
        if (pooled(book, pass.batch.size())) {
            std::vector<std::vector<CellKey>> levels;
            if (!pass.leveled(levels) || !pass.ordering()) continue;
            run_levels(book, levels, pass.order);
            continue;
        }
        if (!pass.ordering()) continue;
        compute_in_turn(book, pass.order);
    }
    done();
}

void run_passes(LoopCall& call) {
    book::Workbook& book = call.book;
    book.range_cache = std::make_unique<RangeCache>();
    try {
        run_on_recalc_thread(pass_loop, &call);
    } catch (...) {
        book.range_cache.reset();
        throw;
    }
    book.range_cache.reset();
}

}  // namespace

std::shared_ptr<ArrayBudget> budget_for(const book::Workbook& book) {
    auto b = std::make_shared<ArrayBudget>(book.array_budget);
    b->set_work(book.work_calls, book.work_steps);
    b->watch(book.cancel);
    return b;
}

void run_on_recalc_thread(void (*f)(void*), void* arg) {
    if (!on_kept_thread) {
        thread_local std::unique_ptr<KeptThread> kept;
        // A child forked from this thread has no kept thread, only its record.
        if (kept && !kept->ours()) (void)kept.release();
        if (!kept && recalc_stack_size() == RECALC_STACK) kept = KeptThread::start();
        if (kept) return kept->run(f, arg);
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, recalc_stack_size());
    ThreadCall call{f, arg, nullptr};
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, thread_main, &call);
    pthread_attr_destroy(&attr);
    if (rc != 0) throw ThreadUnavailable(std::string("поток пересчёта / recalculation thread: ") + std::strerror(rc));
    pthread_join(thread, nullptr);
    if (call.error) std::rethrow_exception(call.error);
}

book::RecalcStatus recalc_inner(book::Workbook& book, std::span<const Area> first) {
    if (book.cancelled()) return book::RecalcStatus::Complete;
    LoopCall call{book, first, std::nullopt, false};
    // The rest of a recalculation that computed a part first goes on within
    // its budget, unless what waits has changed since: then it is a new one.
    std::optional<book::DeferredRest> rest = std::exchange(book.deferred_rest, std::nullopt);
    if (rest && rest->pending == book.dirty.size()) {
        call.first = {};
        call.work = std::pair{rest->calls, rest->steps};
    } else {
        rest.reset();
    }
    if (!rest) {
        book.circular.clear();
        std::vector<CellKey> vol(book.graph->volatile_cells.begin(), book.graph->volatile_cells.end());
        for (const CellKey& k : vol) {
            if (book::Formula* f = book.formula_at(k.sheet, k.row, k.col)) {
                f->state = book::FormulaState::Pending;
                book.dirty.insert(k);
            }
            book.changed(k.sheet, k.row, k.col);
        }
    }
    if (book.dirty.empty()) return book::RecalcStatus::Complete;
    run_passes(call);
    // A rest that met a bound of the budget: which formulas answered #CALC!
    // is the order's, so the whole pass is computed again in its own order.
    if (rest && call.bounded && !book.cancelled()) {
        for (const CellKey& k : rest->batch)
            if (book::Formula* f = book.formula_at(k.sheet, k.row, k.col)) {
                f->state = book::FormulaState::Pending;
                book.dirty.insert(k);
            }
        LoopCall again{book, {}, std::nullopt, false};
        run_passes(again);
    }
    if (book.deferred_rest) return book::RecalcStatus::Complete;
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
    // Nothing writes the book while workers compute a level, so there the
    // tree needs no count of its own: a filled range's formulas share one
    // tree, and every worker counting it at once cost a fifth of the level.
    std::shared_ptr<const ast::Expr> held;
    if (!on_worker) held = f.expr;
    const ast::Expr* expr = on_worker ? f.expr.get() : held.get();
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
    // Read through the const lookup: the writing one copies a page a
    // snapshot shares, and the pool's workers read at once.
    if (const book::Cell* cell = std::as_const(sh.cells).find(r, c)) {
        if (cell->formula) {
            if (cell->formula->state != book::FormulaState::Done && defer()) return Value(ErrorKind::Calc);
            if (cell->formula->state == book::FormulaState::InProgress) {
                mark_circular(s, r, c);
            } else if (cell->formula->state == book::FormulaState::Pending) {
                compute(s, r, c);
                cell = std::as_const(sh.cells).find(r, c);
                if (!cell) return Value();
            }
        }
        return cell->value;
    }
    auto it = sh.spill_anchors.find(book::pack(r, c));
    if (it != sh.spill_anchors.end()) {
        std::uint32_t ar = book::packed_row(it->second), ac = book::packed_col(it->second);
        const book::Formula* f = std::as_const(book).formula_at(s, ar, ac);
        if (f && f->state != book::FormulaState::Done && defer()) return Value(ErrorKind::Calc);
        // A spilled cell of a formula being computed is as circular as its own cell.
        if (f && f->state == book::FormulaState::InProgress) mark_circular(s, ar, ac);
        if (f && f->state == book::FormulaState::Pending) compute(s, ar, ac);
    }
    return book.value(s, r, c);
}

void Eval::mark_circular(std::size_t s, std::uint32_t r, std::uint32_t c) {
    const CellKey k{s, r, c};
    if (std::find(book.circular.begin(), book.circular.end(), k) == book.circular.end()) book.circular.push_back(k);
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

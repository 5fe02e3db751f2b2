// The workbook's members that run the evaluator or copy its caches (see
// book.h): the book itself stands below the evaluator and never includes it.
#include <algorithm>

#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/book/memory.h"
#include "tavrinel-calc/eval/eval.h"

namespace tavrinel_calc::book {

// The book keeps its own copies of these limits because it doesn't include the evaluator; if one
// side changes alone, the build stops here.
static_assert(DEFAULT_ARRAY_BUDGET == eval::ArrayBudget::BYTES);
static_assert(DEFAULT_WORK_CALLS == eval::MAX_CALLS && DEFAULT_WORK_STEPS == eval::MAX_STEPS);

// Defaulted in this file rather than in the header: destroying or replacing `range_cache` needs
// the complete eval::RangeCache.
Workbook::Workbook() = default;
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

// The member list is written by hand because `range_cache` can't be copied by default. A member
// added to the class must be added here too, or copies silently start with its default value.
Workbook::Workbook(const Workbook& o)
    : graph::BookView(o),
      date_system(o.date_system),
      sheets(o.sheets),
      names(o.names),
      circular(o.circular),
      tables(o.tables),
      spills(o.spills),
      externals(o.externals),
      graph(o.graph),
      dirty(o.dirty),
      cancel(o.cancel),
      array_budget(o.array_budget),
      work_calls(o.work_calls),
      work_steps(o.work_steps),
      recalc_threads(o.recalc_threads),
      parallel_from(o.parallel_from),
      may_hold_arrays(o.may_hold_arrays),
      not_built(o.not_built),
      deferred_rest(o.deferred_rest) {
    // A deep copy, so the two books never share cache entries; a book without a cache gives a copy
    // without one.
    if (o.range_cache) range_cache = std::make_unique<eval::RangeCache>(*o.range_cache);
}

// Copies first and moves second: if copying throws, this book is still unchanged, and assigning a
// book to itself works.
Workbook& Workbook::operator=(const Workbook& o) {
    Workbook t(o);
    *this = std::move(t);
    return *this;
}

namespace {

// Arguments and result of one evaluation, passed through a void pointer. It lives on the caller's
// stack, so the run must be over before the caller returns.
struct EvaluateCall {
    Workbook* book;
    std::size_t s;
    std::uint32_t r, c;
    const ast::Expr* expr;
    Value out;
};

void evaluate_on_thread(void* p) {
    auto* call = static_cast<EvaluateCall*>(p);
    eval::Eval ev(*call->book, call->s, call->r, call->c);
    call->out = ev.implicit(ev.eval(*call->expr));
}

}  // namespace

Value Workbook::evaluate(std::size_t s, std::uint32_t r, std::uint32_t c, const ast::Expr& expr) {
    EvaluateCall call{this, s, r, c, &expr, {}};
    eval::run_on_recalc_thread(evaluate_on_thread, &call);
    return call.out;
}

RecalcStatus Workbook::recalc() {
    return eval::recalc_inner(*this, {});
}

RecalcStatus Workbook::recalc_first(std::span<const Area> first) {
    return eval::recalc_inner(*this, first);
}

// A book with nothing dirty answers without a scan, and an unknown sheet counts as not pending.
// Otherwise a formula in the area that is in any state but Done is enough.
bool Workbook::pending_in(const Area& a) const {
    if (dirty.empty() || a.sheet >= sheets.size()) return false;
    bool pending = false;
    sheets[a.sheet].cells.for_each_in(a.row1, a.col1, a.row2, a.col2, [&](std::uint32_t, std::uint32_t, const Cell& c) {
        if (c.formula && c.formula->state != FormulaState::Done) pending = true;
    });
    return pending;
}

// `flag` must not be null. It and `counts` hang on the book only for this pass. A flag raised just
// as the pass ends still counts as a cancellation: everything is marked dirty and the result is
// false.
bool Workbook::recalc_cancellable(std::shared_ptr<std::atomic<bool>> flag, std::shared_ptr<RecalcProgress> counts) {
    cancel = flag;
    progress = std::move(counts);
    (void)eval::recalc_inner(*this, {});
    // Read once, so the dirty marking and the returned answer agree even if another thread sets
    // the flag in between.
    bool was_set = flag->load();
    cancel.reset();
    progress.reset();
    if (was_set) mark_all_dirty();
    return !was_set;
}

namespace {

struct ListCall {
    Workbook* book;
    std::size_t s;
    std::uint32_t r, c;
    const ast::Expr* expr;
    std::size_t limit;
    std::vector<Value> out;
};

void evaluate_list_on_thread(void* p) {
    auto* call = static_cast<ListCall*>(p);
    Workbook& book = *call->book;
    eval::Eval ev(book, call->s, call->r, call->c);
    eval::Ev result = ev.eval(*call->expr);
    std::vector<Value>& out = call->out;
    // A LAMBDA that was not called has no value to list, so it gives a single #CALC!.
    if (result.is_lambda()) {
        out.push_back(Value(value::ErrorKind::Calc));
    } else if (result.is_value()) {
        const Value& v = result.value();
        if (!v.is_array()) {
            out.push_back(v);
            return;
        }
        const value::Array& a = v.array();
        // An array is cut to its first `limit` values, in stored order: 10 values with a limit of
        // 4 give 4.
        std::size_t n = std::min(call->limit, a.values.size());
        out.assign(a.values.begin(), a.values.begin() + std::ptrdiff_t(n));
    } else {
        for (const Area& a : result.areas()) {
            if (a.sheet >= book.sheets.size()) continue;
            // The end is tested after the body, so a last row or column at the type's maximum
            // can't wrap round and loop forever. This relies on row1 <= row2 and col1 <= col2.
            for (std::uint32_t row = a.row1;; ++row) {
                for (std::uint32_t col = a.col1;; ++col) {
                    // The limit spans all areas together, so this return ends the whole listing.
                    if (out.size() >= call->limit) return;
                    out.push_back(book.value(a.sheet, row, col));
                    if (col == a.col2) break;
                }
                if (row == a.row2) break;
            }
        }
    }
}

}  // namespace

std::vector<Value> Workbook::evaluate_list(std::size_t s, std::uint32_t r, std::uint32_t c, const ast::Expr& formula,
                                           std::size_t limit) {
    ListCall call{this, s, r, c, &formula, limit, {}};
    // On the recalculation stack: reading a pending cell may start a deep chain.
    eval::run_on_recalc_thread(evaluate_list_on_thread, &call);
    // `out` is a member of a local, which the language does not move on return by itself.
    return std::move(call.out);
}

void Workbook::drop_range_cache() {
    range_cache.reset();
}

}  // namespace tavrinel_calc::book

namespace tavrinel_calc::memory {

// Asked through a function because only code that sees the complete type can take its size.
std::size_t range_cache_object_size() {
    return sizeof(eval::RangeCache);
}

}  // namespace tavrinel_calc::memory

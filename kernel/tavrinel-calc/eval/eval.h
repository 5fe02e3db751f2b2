// The formula interpreter and recalculation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/book/name_index.h"
#include "tavrinel-calc/eval/budget.h"
#include "tavrinel-calc/eval/stack.h"
#include "tavrinel-calc/eval/thread_stack.h"
#include "tavrinel-calc/formula/ast.h"
#include "tavrinel-calc/functions/registry.h"
#include "tavrinel-calc/graph/graph.h"
#include "tavrinel-calc/value.h"

namespace tavrinel_calc::eval {

using graph::Area;
using graph::CellKey;
using value::ErrorKind;
using value::Value;

// Nested cell computations on one evaluator.
inline constexpr std::size_t MAX_DEPTH = 20'000;
// Nested defined-name and LAMBDA evaluations.
inline constexpr std::size_t MAX_NAME_DEPTH = 1'024;
// Passes of one recalculation.
inline constexpr int MAX_PASSES = 64;
// Ranges within this many rows and columns are read whole; larger ones are
// clipped to the used part of the sheet.
inline constexpr std::uint32_t CLIP_ROWS = 65'536;
inline constexpr std::uint32_t CLIP_COLS = 256;
// Ranges of at least this many cells are shared through the range cache.
inline constexpr std::uint64_t CACHE_MIN_CELLS = 64;
inline constexpr std::uint64_t CACHE_BUDGET = 20'000'000;
// A spill covers at most this many cells; a larger result is blocked (#SPILL!).
inline constexpr std::uint64_t MAX_SPILL_CELLS = 4'194'304;

// A fresh budget of memory and work for one recalculation (or one evaluation
// outside it), watching the workbook's cancel flag.
std::shared_ptr<ArrayBudget> budget_for(const book::Workbook& book);

struct Lambda;
using LambdaPtr = std::shared_ptr<const Lambda>;

class Ev {
  public:
    Ev() = default;
    Ev(Value v) : v_(std::move(v)) {}
    Ev(ErrorKind e) : v_(Value(e)) {}
    Ev(std::unexpected<ErrorKind> e) : v_(Value(e.error())) {}
    Ev(std::vector<Area> areas) : v_(std::move(areas)) {}
    Ev(LambdaPtr l) : v_(std::move(l)) {}

    bool is_value() const { return v_.index() == 0; }
    bool is_areas() const { return v_.index() == 1; }
    bool is_lambda() const { return v_.index() == 2; }
    const Value& value() const { return std::get<0>(v_); }
    Value& value() { return std::get<0>(v_); }
    const std::vector<Area>& areas() const { return std::get<1>(v_); }
    std::vector<Area>& areas() { return std::get<1>(v_); }
    const LambdaPtr& lambda() const { return std::get<2>(v_); }
    bool is_error() const { return is_value() && value().is_error(); }

  private:
    std::variant<Value, std::vector<Area>, LambdaPtr> v_;
};

struct Binding {
    value::Text name;
    Ev value;
};

struct Lambda {
    std::vector<value::Text> params;
    std::vector<Binding> captured;
    std::shared_ptr<const ast::Expr> body;
};

struct ExactIndex {
    std::optional<std::uint32_t> first_false;
    std::optional<std::uint32_t> first_true;
    std::vector<std::pair<double, std::uint32_t>> numbers;
    std::unordered_map<std::string, std::uint32_t> texts;

    static ExactIndex build(std::span<const Value> line);
    std::optional<std::uint32_t> find(const Value& v) const;
};

struct IndexKey {
    Area area;
    bool vertical;
    std::uint32_t line;
    friend bool operator==(const IndexKey&, const IndexKey&) = default;
};

struct IndexKeyHash {
    std::size_t operator()(const IndexKey& k) const {
        return graph::AreaHash()(k.area) ^ (std::size_t(k.line) * 31 + k.vertical);
    }
};

class RangeCache {
  public:
    std::unordered_map<Area, value::SharedArray, graph::AreaHash> arrays;
    std::unordered_map<IndexKey, std::shared_ptr<const ExactIndex>, IndexKeyHash> indexes;
    // Last occupied row and column per sheet: finding them walks every row,
    // and each lookup over a tall range clips it.
    std::unordered_map<std::size_t, std::pair<std::uint32_t, std::uint32_t>> extents;
    std::size_t cached_cells = 0;
    // Times cleared: a pool worker's own cache is stale once this moves.
    std::uint64_t clears = 0;
    void clear();
};

// The scalar function a lifted call applies per element combination.
struct Callee {
    const functions::Def* def = nullptr;
    date::DateSystem dates = date::DateSystem::Date1900;
    Value operator()(std::span<const Value> args) const;
};

class Eval {
  public:
    // The names in scope: `bindings` from `frame` on (parameters and LET
    // names of the innermost call, later ones hiding earlier ones), then what
    // the called LAMBDA captured. A call reads its captured names in place
    // rather than copying them, so it costs the same at any depth.
    std::vector<Binding> bindings;
    std::size_t frame = 0;
    const std::vector<Binding>* outer = nullptr;
    book::Workbook& book;
    std::size_t sheet = 0;
    std::size_t depth = 0;
    std::size_t name_depth = 0;
    CellKey origin;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    // The formula tree being computed is in offset form (see book::Formula):
    // its references are read at (row, col).
    bool offsets = false;
    // On a pool worker the evaluator reads only cells already computed and
    // writes nothing of the workbook's: it has a range cache of its own, and
    // a formula that would compute a cell on demand or record something is
    // `deferred` to the recalculation thread, its result thrown away.
    bool on_worker = false;
    bool deferred = false;
    RangeCache* worker_cache = nullptr;

    // Outside a recalculation the evaluator brings a budget of its own.
    Eval(book::Workbook& b, std::size_t s, std::uint32_t r, std::uint32_t c)
        : book(b), sheet(s), origin{s, r, c}, row(r), col(c) {
        if (!current_budget()) own_budget_.emplace(budget_for(b));
    }

    bool cancelled() const { return deferred || book.cancelled(); }
    RangeCache* range_cache() const { return on_worker ? worker_cache : book.range_cache.get(); }
    // Marks the evaluation deferred where it runs on a pool worker; true there.
    bool defer() {
        if (on_worker) deferred = true;
        return on_worker;
    }

    // Evaluator.
    Ev eval(const ast::Expr& e);
    Value deref(Ev ev);
    // deref(eval(e)), with a reference to one cell of the formula's own
    // sheet read in place: no list of areas made for it.
    Value operand(const ast::Expr& e);
    Value implicit(Ev ev);
    Value scalar(const ast::Expr& e) { return implicit(eval(e)); }

    // Calls.
    Ev lift(const Callee& f, std::span<const ast::Expr> args);
    Ev apply(const Lambda& l, std::span<const ast::Expr> args);
    Ev apply_inner(const Lambda& l, std::vector<Ev> args, const std::vector<bool>& omitted);
    bool is_omitted(std::string_view param) const;
    // The names in scope, innermost last: what a LAMBDA made here captures.
    std::vector<Binding> visible_bindings() const;
    Ev name(const ast::SheetRef& scope, std::string_view text);
    Ev external_ref(const ast::SheetRef::External& where, const ast::Reference& ref);
    // Reports each cell an evaluation reads or inspects; records nothing.
    void observe_cell(std::size_t, std::uint32_t, std::uint32_t) {}

    // Recalculation.
    void compute(std::size_t s, std::uint32_t r, std::uint32_t c);
    // The result of the cell's formula, neither stored nor marked.
    Value formula_result(const book::Formula& f, std::size_t s, std::uint32_t r, std::uint32_t c);
    Value cell_value(std::size_t s, std::uint32_t r, std::uint32_t c);
    static Value result(Value v);

    // Range reads.
    Area clip(Area a) const;
    // The cells of `a` holding something; `skip_anchor` leaves out the
    // cells spilled by the formula anchored there (packed).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> occupied(Area a,
                                                                  std::uint64_t skip_anchor = ~std::uint64_t{0}) const;
    // The part of `a` over the spill of the formula being computed, if any.
    std::optional<Area> own_spill_part(Area a) const;
    // Lists the formula at (s, r, c) as circular.
    void mark_circular(std::size_t s, std::uint32_t r, std::uint32_t c);
    Value area_array(Area a);
    Value area_shared(Area a);
    std::shared_ptr<const ExactIndex> exact_index(Area a, bool vertical, std::uint32_t line);

  private:
    class Scope;
    std::optional<BudgetScope> own_budget_;

    Ev call(const ast::Expr::Call& c);
    Ev binary_chain(const ast::Expr& e);
    Ev binary_step(const ast::Expr::Binary& b, Ev left);
};

Ev range_op(Ev left, Ev right);
Ev intersect_op(Ev left, Ev right);

template <class F>
Value map1(const Value& v, F&& f);
template <class F>
Value map2(const Value& a, const Value& b, F&& f);

// Broadcast shape rule: a dimension of 1 stretches, unequal sizes give the larger.
inline std::size_t combine(std::size_t acc, std::size_t n) {
    return acc == 1 ? n : n == 1 ? acc : std::max(acc, n);
}
// Element (i, j) of a broadcast operand, #N/A outside it.
const Value& broadcast_at(const value::Array& a, std::size_t i, std::size_t j);

std::string fold(std::string_view s);

// Stores a computed result into its formula cell, spilling arrays.
void store(book::Workbook& book, std::size_t s, std::uint32_t r, std::uint32_t c, Value v);
// The same where the caller found the cell already, in a page of the book's
// own (null where the sheet holds none there).
void store_in(book::Workbook& book, std::size_t s, std::uint32_t r, std::uint32_t c, book::Cell* cell, Value v);
// `first`: see Workbook::recalc_first; empty for the whole recalculation.
book::RecalcStatus recalc_inner(book::Workbook& book, std::span<const graph::Area> first);
// Runs `f` on a thread with the recalculation stack and waits for it;
// ThreadUnavailable when the thread cannot start.
void run_on_recalc_thread(void (*f)(void*), void* arg);

template <class F>
Value map1(const Value& v, F&& f) {
    if (!v.is_array()) return f(v);
    const value::Array& a = v.array();
    if (!array_fits(a.values.size())) return Value(ErrorKind::Calc);
    value::Array out(a.rows, a.cols);
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        if ((i & 0xFFF) == 0xFFF && !spend_polled(0x1000)) return Value(ErrorKind::Calc);
        out.values[i] = f(a.values[i]);
    }
    return array_result(std::move(out));
}

template <class F>
Value map2(const Value& a, const Value& b, F&& f) {
    if (!a.is_array() && !b.is_array()) return f(a, b);
    if (a.is_array() && b.is_array()) {
        const value::Array& x = a.array();
        const value::Array& y = b.array();
        std::size_t rows = combine(x.rows, y.rows), cols = combine(x.cols, y.cols);
        if (!array_fits(std::uint64_t(rows) * cols)) return Value(ErrorKind::Calc);
        value::Array out(rows, cols);
        for (std::size_t i = 0, done = 0; i < rows; ++i) {
            if ((done += cols) >= 0x1000) {
                if (!spend_polled(done)) return Value(ErrorKind::Calc);
                done = 0;
            }
            for (std::size_t j = 0; j < cols; ++j) out.at(i, j) = f(broadcast_at(x, i, j), broadcast_at(y, i, j));
        }
        return array_result(std::move(out));
    }
    const value::Array& arr = a.is_array() ? a.array() : b.array();
    if (!array_fits(arr.values.size())) return Value(ErrorKind::Calc);
    value::Array out(arr.rows, arr.cols);
    for (std::size_t i = 0; i < arr.values.size(); ++i) {
        if ((i & 0xFFF) == 0xFFF && !spend_polled(0x1000)) return Value(ErrorKind::Calc);
        out.values[i] = a.is_array() ? f(arr.values[i], b) : f(a, arr.values[i]);
    }
    return array_result(std::move(out));
}

}  // namespace tavrinel_calc::eval

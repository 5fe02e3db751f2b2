/*
 * Stores cells sparsely and keeps formulas, their dependency graph and their spilled arrays in
 * step while a workbook is edited. Rows below kRows live in fixed-size pages of column-sorted
 * vectors, later rows in a separate map. An edit drops the old formula with its graph entry,
 * stores the new content, and last marks the dependents pending and dirty for the next
 * recalculation. Workbook::value computes nothing: it reads the stored value or the array that
 * spilled over the cell. One-off evaluation runs on the recalculation thread and returns its
 * result through a call record.
 */
#include "tavrinel-calc/book.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "tavrinel-calc/coerce.h"
#include "tavrinel-calc/eval.h"

namespace tavrinel_calc::book {

// ---- CellMap

CellMap::CellMap(const CellMap& o) : beyond_(o.beyond_), size_(o.size_) {
    // Each page is cloned, so the two maps share no rows. Empty slots stay null, which keeps page
    // numbers lined up with row numbers.
    pages_.resize(o.pages_.size());
    for (std::size_t p = 0; p < o.pages_.size(); ++p)
        if (o.pages_[p]) pages_[p] = std::make_unique<Page>(*o.pages_[p]);
}

// The copy is finished before this map changes, so a failed allocation leaves it as it was, and
// assigning a map to itself works.
CellMap& CellMap::operator=(const CellMap& o) {
    CellMap t(o);
    *this = std::move(t);
    return *this;
}

// First entry at or after `col`, or the end. It relies on rows being sorted by column without
// duplicates, which every insertion must keep. Callers that modify the row turn the const iterator
// into a mutable one by its distance from cbegin().
CellMap::Row::const_iterator CellMap::lower(const Row& row, std::uint32_t col) {
    return std::lower_bound(row.begin(), row.end(), col, [](const Entry& e, std::uint32_t c) { return e.col < c; });
}

// Null means that no page covers the row; a row on an existing page comes back even when it is
// empty, so callers test both.
CellMap::Row* CellMap::row_of(std::uint32_t row) const {
    std::size_t p = row / kPageRows;
    if (p >= pages_.size() || !pages_[p]) return nullptr;
    return &pages_[p]->rows[row % kPageRows];
}

Cell* CellMap::find(std::uint32_t row, std::uint32_t col) {
    if (row >= kRows) {
        auto it = beyond_.find({row, col});
        return it == beyond_.end() ? nullptr : &it->second;
    }
    Row* r = row_of(row);
    // Cells are mostly entered and looked for at the end of their row.
    if (!r || r->empty() || r->back().col < col) return nullptr;
    auto it = lower(*r, col);
    if (it == r->end() || it->col != col) return nullptr;
    // Only `lower` made the iterator const; the row itself came from a mutable pointer.
    return &const_cast<Entry&>(*it).cell;
}

// Casting const away is sound here because the look-up modifies nothing, and the result is const
// again.
const Cell* CellMap::find(std::uint32_t row, std::uint32_t col) const { return const_cast<CellMap*>(this)->find(row, col); }

// Replaces the whole cell, formula included, and knows nothing of the dependency graph, so
// Workbook calls remove_formula first. The returned reference points into the row's vector and
// lasts until that row next gains or loses a cell. size_ grows only when the column was not there
// before.
Cell& CellMap::set(std::uint32_t row, std::uint32_t col, Cell cell) {
    if (row >= kRows) {
        auto [it, added] = beyond_.insert_or_assign({row, col}, std::move(cell));
        size_ += added;
        return it->second;
    }
    std::size_t p = row / kPageRows;
    if (p >= pages_.size()) pages_.resize(p + 1);
    if (!pages_[p]) pages_[p] = std::make_unique<Page>();
    Row& r = pages_[p]->rows[row % kPageRows];
    if (r.empty() || r.back().col < col) {
        ++size_;
        return r.emplace_back(Entry{col, std::move(cell)}).cell;
    }
    auto it = r.begin() + (lower(r, col) - r.cbegin());
    if (it != r.end() && it->col == col) {
        it->cell = std::move(cell);
        return it->cell;
    }
    ++size_;
    return r.insert(it, Entry{col, std::move(cell)})->cell;
}

// `count` is the number of cells still to come, not the total. With 10 cells, a capacity of 16 and
// a count of 10, the row grows to 32 rather than 20, so many small reservations do not each copy
// the row.
void CellMap::reserve_row(std::uint32_t row, std::size_t count) {
    if (row >= kRows) return;
    std::size_t p = row / kPageRows;
    if (p >= pages_.size()) pages_.resize(p + 1);
    if (!pages_[p]) pages_[p] = std::make_unique<Page>();
    Row& r = pages_[p]->rows[row % kPageRows];
    // Never less than doubling, whatever order the rows come in.
    if (r.capacity() < r.size() + count) r.reserve(std::max(r.size() + count, r.capacity() * 2));
}

bool CellMap::erase(std::uint32_t row, std::uint32_t col) {
    if (row >= kRows) {
        bool erased = beyond_.erase({row, col}) > 0;
        size_ -= erased;
        return erased;
    }
    Row* r = row_of(row);
    if (!r) return false;
    auto it = r->begin() + (lower(*r, col) - r->cbegin());
    if (it == r->end() || it->col != col) return false;
    r->erase(it);
    --size_;
    return true;
}

// Zero-based last row and last column in use, which need not meet in one cell. An empty map and a
// map with only cell (0, 0) both give {0, 0}. max_row is simply overwritten, which counts on rows
// being walked in ascending order, those in beyond_ last.
std::pair<std::uint32_t, std::uint32_t> CellMap::extent() const {
    std::uint32_t max_row = 0, max_col = 0;
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        if (!pages_[p]) continue;
        for (std::uint32_t i = 0; i < kPageRows; ++i) {
            const Row& r = pages_[p]->rows[i];
            if (r.empty()) continue;
            max_row = std::uint32_t(p * kPageRows + i);
            max_col = std::max(max_col, r.back().col);
        }
    }
    for (const auto& [key, cell] : beyond_) max_row = key.first, max_col = std::max(max_col, key.second);
    return {max_row, max_col};
}

// Inserts `delta` lines before `at`, or deletes -delta lines starting at `at`. Only cells move:
// formulas are not rewritten and the graph is not told, so that is left to the caller.
void CellMap::shift_lines(bool columns, std::uint32_t at, std::int64_t delta) {
    // Adding one before negating keeps the smallest int64 from overflowing; -3 gives -(-2) + 1 =
    // 3.
    const std::uint64_t n = delta < 0 ? std::uint64_t(-(delta + 1)) + 1 : std::uint64_t(delta);
    if (columns) {
        const std::uint64_t end = std::uint64_t(at) + n;
        for (auto& page : pages_) {
            if (!page) continue;
            for (Row& row : page->rows) {
                auto from = row.begin() + (lower(row, at) - row.cbegin());
                if (from == row.end()) continue;
                if (delta < 0) {
                    // Deleting 2 columns at 5 makes `end` 7: columns 5 and 6 are erased and column
                    // 8 becomes 6. Every later entry moves by the same amount, so the row stays
                    // sorted.
                    auto to = std::find_if(from, row.end(), [&](const Entry& e) { return e.col >= end; });
                    size_ -= std::size_t(to - from);
                    from = row.erase(from, to);
                    for (auto it = from; it != row.end(); ++it) it->col = std::uint32_t(it->col - n);
                } else {
                    // Cells that would land at kCols or beyond are dropped before the rest are
                    // renumbered. The row is sorted, so they form its tail.
                    auto past = std::find_if(from, row.end(), [&](const Entry& e) { return e.col + n >= kCols; });
                    size_ -= std::size_t(row.end() - past);
                    row.erase(past, row.end());
                    for (auto it = from; it != row.end(); ++it) it->col = std::uint32_t(it->col + n);
                }
            }
        }
        return;
    }
    const std::uint64_t last = std::uint64_t(pages_.size()) * kPageRows;  // one past the last row held
    if (at >= last) return;
    // The bound is tested in 64 bits before the row number is narrowed to 32.
    auto take = [&](std::uint64_t x) -> Row* { return x < last ? row_of(std::uint32_t(x)) : nullptr; };
    // Growing pages_ moves only the page pointers, not the pages, so a Row* obtained from `take`
    // stays valid across this call.
    auto place = [&](std::uint64_t x) -> Row& {
        std::size_t p = std::size_t(x / kPageRows);
        if (p >= pages_.size()) pages_.resize(p + 1);
        if (!pages_[p]) pages_[p] = std::make_unique<Page>();
        return pages_[p]->rows[x % kPageRows];
    };
    if (delta < 0) {
        const std::uint64_t end = std::uint64_t(at) + n;
        for (std::uint64_t x = at; x < std::min(end, last); ++x)
            if (Row* r = take(x)) size_ -= r->size(), r->clear();
        // Walks upward, so each target row has been cleared or moved away already. The swap moves
        // a whole row without touching its cells and leaves an empty row behind.
        for (std::uint64_t x = end; x < last; ++x)
            if (Row* r = take(x); r && !r->empty()) std::swap(place(x - n), *r);
        return;
    }
    // Walks downward from the last held row to `at` inclusive. With 2 rows inserted, row 9 goes to
    // 11 before row 7 goes to 9; the other direction would swap full rows with each other.
    for (std::uint64_t x = last; x-- > at;) {
        Row* r = take(x);
        if (!r || r->empty()) continue;
        if (x + n >= kRows) size_ -= r->size(), r->clear();
        else std::swap(place(x + n), *r);  // the row there has moved on already
    }
}

// ---- Workbook

Workbook::Workbook() = default;
// Defaulted in this file, where eval::RangeCache is a complete type, as the unique_ptr in
// range_cache needs in order to delete it.
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

// Written out because range_cache is a unique_ptr and has to be cloned. A member added to Workbook
// must be added to this list as well, or copies silently start with its default.
Workbook::Workbook(const Workbook& o)
    : date_system(o.date_system), sheets(o.sheets), names(o.names), circular(o.circular), tables(o.tables), spills(o.spills),
      externals(o.externals), graph(o.graph), dirty(o.dirty), cancel(o.cancel), array_budget(o.array_budget),
      work_calls(o.work_calls), work_steps(o.work_steps),
      may_hold_arrays(o.may_hold_arrays), not_built(o.not_built) {
    if (o.range_cache) range_cache = std::make_unique<eval::RangeCache>(*o.range_cache);
}

Workbook& Workbook::operator=(const Workbook& o) {
    Workbook t(o);
    *this = std::move(t);
    return *this;
}

// Rebuilds the graph from all formulas and marks them all pending, so the cost grows with the
// whole workbook. The name is not compared with existing ones; of equal names, sheet_by_name finds
// the first.
std::size_t Workbook::add_sheet(std::string name) {
    sheets.push_back(Sheet{std::move(name), {}, {}, {}, {}});
    graph = graph::Graph::rebuild(*this);
    mark_all_dirty();
    return sheets.size() - 1;
}

std::optional<std::size_t> Workbook::sheet_by_name(std::string_view name) const {
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (coerce::name_equal(sheets[i].name, name)) return i;
    return std::nullopt;
}

// `s` must be a valid sheet index, as it is not checked here. Null stands both for an absent cell
// and for a cell without a formula.
Formula* Workbook::formula_at(std::size_t s, std::uint32_t r, std::uint32_t c) {
    Cell* cell = sheets[s].cells.find(r, c);
    return cell ? cell->formula.get() : nullptr;
}

const Formula* Workbook::formula_at(std::size_t s, std::uint32_t r, std::uint32_t c) const {
    const Cell* cell = sheets[s].cells.find(r, c);
    return cell ? cell->formula.get() : nullptr;
}

// An expression in offset form is relative to its cell, so the cell's own position is needed to
// make it absolute. That builds a new tree on each call; an absolute one is returned shared.
ExprPtr Formula::tree(std::uint32_t row, std::uint32_t col) const {
    if (!expr || !offsets) return expr;
    return std::make_shared<const ast::Expr>(ast::from_offsets(*expr, row, col));
}

// Converts the stored tree once and for all. Clearing the flag matters: a tree already made
// absolute would otherwise be shifted again.
void Formula::settle(std::uint32_t row, std::uint32_t col) {
    if (!offsets) return;
    expr = tree(row, col);
    offsets = false;
}

// `expr` must not be null, since its precedents are read below. The sheet index is checked before
// anything changes.
void Workbook::set_formula_expr(std::size_t s, std::uint32_t r, std::uint32_t c, ExprPtr expr, bool offsets) {
    if (s >= sheets.size()) throw std::out_of_range("set_formula_expr: sheet index outside the workbook");
    // The old formula must leave the graph and give up its spill area before the new cell
    // overwrites the record of both.
    remove_formula(s, r, c);
    touch_spill(s, r, c);
    Cell cell;
    cell.formula = std::make_unique<Formula>();
    cell.formula->expr = expr;
    cell.formula->offsets = offsets;
    sheets[s].cells.set(r, c, std::move(cell));
    graph::Precedents p = graph::precedents(*this, s, r, c, *expr, offsets);
    graph.insert({s, r, c}, std::move(p.areas), p.is_volatile, p.pinned);
    // `changed` marks the dependents of a cell, not the cell itself, so the new formula is queued
    // here.
    dirty.insert({s, r, c});
    changed(s, r, c);
}

// Removes the whole cell, its value included, but leaves a cell without a formula alone.
// Dependents are not marked here; set_formula_expr and set_value call `changed` once the new
// content is in place.
void Workbook::remove_formula(std::size_t s, std::uint32_t r, std::uint32_t c) {
    if (s >= sheets.size()) throw std::out_of_range("remove_formula: sheet index outside the workbook");
    Cell* cell = sheets[s].cells.find(r, c);
    if (!cell || !cell->formula) return;
    // Comes first, while the formula still records how far it spilled; the extent is copied out
    // before the clearing starts.
    if (auto e = cell->formula->spill) clear_spill(s, r, c, e->rows, e->cols);
    graph.remove({s, r, c});
    dirty.erase({s, r, c});
    spills.erase({s, r, c});
    sheets[s].cells.erase(r, c);
}

ExprPtr Workbook::formula_expr(std::size_t s, std::uint32_t r, std::uint32_t c) const {
    if (s >= sheets.size()) throw std::out_of_range("formula_expr: sheet index outside the workbook");
    const Formula* f = formula_at(s, r, c);
    return f ? f->tree(r, c) : nullptr;
}

Value Workbook::value(std::size_t s, std::uint32_t r, std::uint32_t c) const {
    if (s >= sheets.size()) throw std::out_of_range("value: sheet index outside the workbook");
    const Sheet& sh = sheets[s];
    // A stored cell wins over a spill, even if its value is empty.
    if (const Cell* cell = sh.cells.find(r, c)) return cell->value;
    auto it = sh.spill_anchors.find(pack(r, c));
    if (it == sh.spill_anchors.end()) return Value();
    std::uint32_t ar = packed_row(it->second), ac = packed_col(it->second);
    const Formula* f = formula_at(s, ar, ac);
    if (!f || !f->result.is_array()) return Value();
    const value::Array& a = f->result.array();
    // The differences are unsigned, so a position above or left of the anchor wraps to a huge
    // number and fails here too. For an anchor at row 4 and a read of row 6, the array's row 2 is
    // taken.
    if (r - ar >= a.rows || c - ac >= a.cols) return Value();
    return a.at(r - ar, c - ac);
}

namespace {

// Arguments and result of one evaluation, passed through a void pointer. It lives on the caller's
// stack, so the caller must not return before the thread is done with it.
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

// Marks everything that depends on the cell, directly or through other formulas, using an explicit
// work list so that long chains do not deepen the call stack.
void Workbook::changed(std::size_t s, std::uint32_t r, std::uint32_t c) {
    std::vector<graph::CellKey> work{{s, r, c}};
    std::vector<graph::CellKey> deps;
    while (!work.empty()) {
        graph::CellKey k = work.back();
        work.pop_back();
        deps.clear();
        graph.direct_dependents(k, deps);
        for (const graph::CellKey& d : deps) {
            if (d.sheet >= sheets.size()) throw std::logic_error("changed: dependent outside the workbook");
            Formula* f = formula_at(d.sheet, d.row, d.col);
            if (!f) continue;
            // Read before the state is overwritten. A formula already pending is taken to have had
            // its dependents marked, so it is not followed again; this also ends the walk on
            // circular references.
            bool was_pending = f->state == FormulaState::Pending;
            f->state = FormulaState::Pending;
            dirty.insert(d);
            if (was_pending) continue;
            if (f->spill) {
                // Other formulas may read any cell of the spilled area, not just the anchor: a 3
                // by 1 spill at row 4 queues rows 4, 5 and 6.
                for (std::uint32_t i = 0; i < f->spill->rows; ++i)
                    for (std::uint32_t j = 0; j < f->spill->cols; ++j) work.push_back({d.sheet, d.row + i, d.col + j});
            } else {
                work.push_back(d);
            }
        }
    }
}

void Workbook::mark_all_dirty() {
    for (std::size_t s = 0; s < sheets.size(); ++s)
        sheets[s].cells.for_each_mut([&](std::uint32_t r, std::uint32_t c, Cell& cell) {
            if (!cell.formula) return;
            cell.formula->state = FormulaState::Pending;
            dirty.insert({s, r, c});
        });
}

RecalcStatus Workbook::recalc() { return eval::recalc_inner(*this); }

// `flag` must not be null. True means that it was still unset after the run; if it was set, even
// just as the run ended, all formulas become pending again, so a half-finished run is not taken
// for a complete one.
bool Workbook::recalc_cancellable(std::shared_ptr<std::atomic<bool>> flag) {
    cancel = flag;
    (void)eval::recalc_inner(*this);
    bool was_set = flag->load();
    // Dropped so that a later plain recalc does not stop on this old flag.
    cancel.reset();
    if (was_set) mark_all_dirty();
    return !was_set;
}

void Workbook::set_date_system(date::DateSystem system) {
    if (system == date_system) return;
    date_system = system;
    mark_all_dirty();
}

// An empty value erases the cell instead of storing a blank one. A bad sheet index makes
// remove_formula throw before sheets[s] is used.
void Workbook::set_value(std::size_t s, std::uint32_t r, std::uint32_t c, Value v) {
    remove_formula(s, r, c);
    touch_spill(s, r, c);
    if (v.is_empty()) sheets[s].cells.erase(r, c);
    else sheets[s].cells.set(r, c, Cell(std::move(v)));
    changed(s, r, c);
}

bool Workbook::set_row_visibility(std::size_t s, std::set<std::uint32_t> hidden, std::set<std::uint32_t> filter) {
    if (s >= sheets.size()) return false;
    std::set<std::uint32_t> filtered;
    // Only rows that are also hidden count as filtered: hidden {2, 9, 11} with filter {2, 5, 9}
    // gives {2, 9}.
    std::set_intersection(hidden.begin(), hidden.end(), filter.begin(), filter.end(),
                          std::inserter(filtered, filtered.end()));
    Sheet& sh = sheets[s];
    if (sh.hidden_rows == hidden && sh.filtered_rows == filtered) return false;
    sh.hidden_rows = std::move(hidden);
    sh.filtered_rows = std::move(filtered);
    // The graph records no precedent for row visibility.
    mark_all_dirty();
    return true;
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
    if (result.is_lambda()) {
        out.push_back(Value(value::ErrorKind::Calc));
    } else if (result.is_value()) {
        const Value& v = result.value();
        // An array is cut to `limit` values in its storage order; any other value is a list of
        // one.
        if (!v.is_array()) {
            out.push_back(v);
            return;
        }
        const value::Array& a = v.array();
        std::size_t n = std::min(call->limit, a.values.size());
        out.assign(a.values.begin(), a.values.begin() + std::ptrdiff_t(n));
    } else {
        for (const Area& a : result.areas()) {
            if (a.sheet >= book.sheets.size()) continue;
            // The loops leave on equality after the body, so an area that ends at the largest
            // 32-bit number cannot wrap around. They need row1 <= row2 and col1 <= col2. Cells
            // come out row by row, and blank ones count towards the limit.
            for (std::uint32_t row = a.row1;; ++row) {
                for (std::uint32_t col = a.col1;; ++col) {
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
    // A member of a local is not moved implicitly on return, so std::move spares a copy of the
    // list.
    return std::move(call.out);
}

}  // namespace tavrinel_calc::book

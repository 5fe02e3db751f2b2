/*
 * Holds a workbook's cells in pages that copies share until one of them writes, and keeps
 * formulas, graph and spills consistent through edits. Const look-ups leave pages shared, while
 * writes to paged rows first give the map its own copy of the page. An edit takes off the old
 * formula, stores the content and then has the cell's dependents marked pending. Where a change
 * cannot be traced through the graph, such as a new date system, every formula is marked instead.
 * Read-only methods lend out names and formula trees without copying them.
 */
#include "tavrinel-calc/book/book.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "tavrinel-calc/book/name_index.h"
#include "tavrinel-calc/casefold.h"

namespace tavrinel_calc::book {

// ---- CellMap

// The pages are shared; each side copies one on its first write to it.
CellMap::CellMap(const CellMap& o) = default;
CellMap& CellMap::operator=(const CellMap& o) = default;

// Binary search for the first entry not left of `col`. It holds only while each row is sorted by
// column with no column twice.
CellMap::Row::const_iterator CellMap::lower(const Row& row, std::uint32_t col) {
    return std::lower_bound(row.begin(), row.end(), col, [](const Entry& e, std::uint32_t c) { return e.col < c; });
}

// For reading only: it neither creates nor copies a page. A null result means no page, while an
// existing page may still give an empty row.
const CellMap::Row* CellMap::row_of(std::uint32_t row) const {
    std::size_t p = row / PAGE_ROWS;
    if (p >= pages_.size() || !pages_[p]) return nullptr;
    return &pages_[p]->rows[row % PAGE_ROWS];
}

// Takes a page number, not a row number, and creates the page if there is none. It may replace a
// shared page with a copy, so pointers into that page taken earlier through row_of or the const
// `find` must not be used for writing afterwards.
CellMap::Page& CellMap::own(std::size_t p) {
    if (p >= pages_.size()) pages_.resize(p + 1);
    return tavrinel_base::own_shared(pages_[p]);
}

const Cell* CellMap::find(std::uint32_t row, std::uint32_t col) const {
    if (row >= ROWS) {
        auto it = beyond_.find({row, col});
        return it == beyond_.end() ? nullptr : &it->second;
    }
    const Row* r = row_of(row);
    // Cells are mostly entered and looked for at the end of their row.
    if (!r || r->empty() || r->back().col < col) return nullptr;
    auto it = lower(*r, col);
    if (it == r->end() || it->col != col) return nullptr;
    return &it->cell;
}

// The caller may write through the result, so a hit on a shared page has to copy that page; use
// the const overload where reading is enough.
Cell* CellMap::find(std::uint32_t row, std::uint32_t col) {
    if (row >= ROWS) {
        auto it = beyond_.find({row, col});
        return it == beyond_.end() ? nullptr : &it->second;
    }
    // A miss copies no page.
    const Cell* seen = std::as_const(*this).find(row, col);
    if (!seen) return nullptr;
    const std::size_t p = row / PAGE_ROWS;
    // With one owner the cell can be handed out in place. use_count() is only a relaxed read, so
    // the acquire fence makes another thread's last use of the page, before it let go, happen
    // before the writes that follow here.
    if (pages_[p].use_count() == 1) {
        std::atomic_thread_fence(std::memory_order_acquire);
        return const_cast<Cell*>(seen);
    }
    Page& page = own(p);
    Row& r = page.rows[row % PAGE_ROWS];
    // Searched again because `seen` points into the old page, which other maps still hold.
    return &r[std::size_t(lower(r, col) - r.cbegin())].cell;
}

// Overwrites a cell already at that column, formula and all, without telling the graph. size_
// counts cells, so it changes only when a column is new to the row. The reference is good until
// the row or its page next changes.
Cell& CellMap::set(std::uint32_t row, std::uint32_t col, Cell cell) {
    if (row >= ROWS) {
        auto [it, added] = beyond_.insert_or_assign({row, col}, std::move(cell));
        size_ += added;
        return it->second;
    }
    Row& r = own(row / PAGE_ROWS).rows[row % PAGE_ROWS];
    if (r.empty() || r.back().col < col) {
        ++size_;
        return r.emplace_back(col, std::move(cell)).cell;
    }
    auto it = r.begin() + (lower(r, col) - r.cbegin());
    if (it != r.end() && it->col == col) {
        it->cell = std::move(cell);
        return it->cell;
    }
    ++size_;
    return r.insert(it, Entry{col, std::move(cell)})->cell;
}

// `count` is added to the cells already there. A row with 6 cells, a capacity of 8 and a count of
// 3 grows to 16, not 9. Rows from ROWS on have no vector to reserve.
void CellMap::reserve_row(std::uint32_t row, std::size_t count) {
    if (row >= ROWS) return;
    Row& r = own(row / PAGE_ROWS).rows[row % PAGE_ROWS];
    // Never less than doubling, whatever order the rows come in.
    if (r.capacity() < r.size() + count) r.reserve(std::max(r.size() + count, r.capacity() * 2));
}

bool CellMap::erase(std::uint32_t row, std::uint32_t col) {
    if (row >= ROWS) {
        bool erased = beyond_.erase({row, col}) > 0;
        size_ -= erased;
        return erased;
    }
    // Looked up through the const overload, so that erasing an absent cell does not copy a shared
    // page. After this test the entry is known to exist, and the position found below needs no
    // check.
    if (!std::as_const(*this).find(row, col)) return false;
    Row& r = own(row / PAGE_ROWS).rows[row % PAGE_ROWS];
    r.erase(r.begin() + (lower(r, col) - r.cbegin()));
    --size_;
    return true;
}

// Adds a run of new cells in one step; the cells are moved out of `run`. For paged rows its
// columns must ascend, and the row may hold no cell between the first and the last of them,
// because the run goes in as one block and each cell is counted as new.
void CellMap::put_run(std::uint32_t row, std::vector<std::pair<std::uint32_t, Cell>>& run) {
    if (run.empty()) return;
    if (row >= ROWS) {
        for (auto& [col, cell] : run) set(row, col, std::move(cell));
        return;
    }
    Row& r = own(row / PAGE_ROWS).rows[row % PAGE_ROWS];
    const std::size_t at = std::size_t(lower(r, run.front().first) - r.cbegin());
    r.reserve(r.size() + run.size());
    for (auto& [col, cell] : run) r.push_back(Entry{col, std::move(cell)});
    // Brings the appended run to its place: columns 1, 2, 9 with a run of 4, 5 have `at` = 2, and
    // 1, 2, 9, 4, 5 becomes 1, 2, 4, 5, 9.
    std::rotate(r.begin() + std::ptrdiff_t(at), r.end() - std::ptrdiff_t(run.size()), r.end());
    size_ += run.size();
}

// The last used row and the last used column, found separately, so the corner cell itself may be
// absent. {0, 0} also stands for an empty map.
std::pair<std::uint32_t, std::uint32_t> CellMap::extent() const {
    std::uint32_t max_row = 0, max_col = 0;
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        if (!pages_[p]) continue;
        for (std::uint32_t i = 0; i < PAGE_ROWS; ++i) {
            const Row& r = pages_[p]->rows[i];
            if (r.empty()) continue;
            max_row = std::uint32_t(p * PAGE_ROWS + i);
            max_col = std::max(max_col, r.back().col);
        }
    }
    for (const auto& [key, cell] : beyond_) max_row = key.first, max_col = std::max(max_col, key.second);
    return {max_row, max_col};
}

// A positive `delta` opens a gap before `at`, a negative one removes lines from `at` on. Formulas
// and graph entries keep their old positions until the caller adjusts them.
void CellMap::shift_lines(bool columns, std::uint32_t at, std::int64_t delta) {
    // Written this way so that the most negative delta does not overflow when its sign is turned.
    const std::uint64_t n = delta < 0 ? std::uint64_t(-(delta + 1)) + 1 : std::uint64_t(delta);
    if (columns) {
        const std::uint64_t end = std::uint64_t(at) + n;
        for (std::size_t p = 0; p < pages_.size(); ++p) {
            if (!pages_[p]) continue;
            // A page with nothing from `at` on stays shared.
            const bool moves = std::ranges::any_of(
                pages_[p]->rows, [&](const Row& row) { return !row.empty() && row.back().col >= at; });
            if (!moves) continue;
            for (Row& row : own(p).rows) {
                auto from = row.begin() + (lower(row, at) - row.cbegin());
                if (from == row.end()) continue;
                if (delta < 0) {
                    // For 3 columns deleted at 2, `end` is 5: columns 2 to 4 go, and column 5
                    // becomes 2.
                    auto to = std::find_if(from, row.end(), [&](const Entry& e) { return e.col >= end; });
                    size_ -= std::size_t(to - from);
                    from = row.erase(from, to);
                    for (auto it = from; it != row.end(); ++it) it->col = std::uint32_t(it->col - n);
                } else {
                    // The first entry pushed to COLS or past it; it and all after it are lost, and
                    // size_ must drop by as many.
                    auto past = std::find_if(from, row.end(), [&](const Entry& e) { return e.col + n >= COLS; });
                    size_ -= std::size_t(row.end() - past);
                    row.erase(past, row.end());
                    for (auto it = from; it != row.end(); ++it) it->col = std::uint32_t(it->col + n);
                }
            }
        }
        return;
    }
    const std::uint64_t last = std::uint64_t(pages_.size()) * PAGE_ROWS;  // one past the last row held
    if (at >= last) return;
    // A held row to empty or move away; its page made this map's own.
    auto take = [&](std::uint64_t x) -> Row* {
        // Tested on the shared page first, so rows with nothing to move cause no copy.
        const Row* seen = x < last ? row_of(std::uint32_t(x)) : nullptr;
        if (!seen || seen->empty()) return nullptr;
        return &own(std::size_t(x / PAGE_ROWS)).rows[x % PAGE_ROWS];
    };
    // The target page is made this map's own too, since the swap writes to both rows. If both rows
    // are on one page, `take` has already made it so, and the pointer it returned stays valid.
    auto place = [&](std::uint64_t x) -> Row& { return own(std::size_t(x / PAGE_ROWS)).rows[x % PAGE_ROWS]; };
    if (delta < 0) {
        const std::uint64_t end = std::uint64_t(at) + n;
        for (std::uint64_t x = at; x < std::min(end, last); ++x)
            if (Row* r = take(x)) size_ -= r->size(), r->clear();
        // Ascending order guarantees an empty target: it was cleared above or has already moved up
        // itself. What the swap leaves in row x is therefore empty.
        for (std::uint64_t x = end; x < last; ++x)
            if (Row* r = take(x)) std::swap(place(x - n), *r);
        return;
    }
    // Starts at the last held row and ends with `at` itself; the decrement inside the test keeps
    // the unsigned counter from wrapping when `at` is 0.
    for (std::uint64_t x = last; x-- > at;) {
        Row* r = take(x);
        if (!r) continue;
        if (x + n >= ROWS)
            size_ -= r->size(), r->clear();
        else
            std::swap(place(x + n), *r);  // the row there has moved on already
    }
}

// ---- Workbook

std::size_t Workbook::add_sheet(std::string name) {
    // Every formula is put through the graph again and marked pending, so many sheets are costly
    // to add once formulas exist. The index returned is the new last one.
    sheets.push_back(Sheet{std::move(name), {}, {}, {}, {}});
    graph = graph::Graph::rebuild(*this);
    mark_all_dirty();
    return sheets.size() - 1;
}

std::optional<std::size_t> Workbook::sheet_by_name(std::string_view name) const {
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (casefold::name_equal(sheets[i].name, name)) return i;
    return std::nullopt;
}

// The tree is lent, not copied: the pointer is good only while the defined name keeps its
// expression. An unknown name and a name without a tree both give an empty result. The scope
// returned is that of the definition found, not the one asked for.
graph::BookView::NameTree Workbook::name_tree(std::optional<std::size_t> scope, std::string_view name) const {
    const DefinedName* def = eval::find_name(names, scope, name);
    if (!def || !def->expr) return {};
    return {def->expr.get(), def->scope};
}

// `out` is written only when the reference resolves; on false it keeps what the caller had in it.
bool Workbook::table_area(std::string_view text, std::size_t sheet, std::uint32_t row, std::uint32_t col,
                          Area& out) const {
    auto area = tables::resolve(tables, text, sheet, row, col);
    if (!area) return false;
    out = *area;
    return true;
}

// Trees are passed as stored. When the last argument is true the references are relative to (r,
// c), and the visitor has to apply that position itself; this avoids building a tree for each
// cell. The NameScope lives until the whole walk is over.
void Workbook::for_each_formula(const FormulaVisit& visit) const {
    eval::NameScope scope(names);
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        sheets[s].cells.for_each([&](std::uint32_t r, std::uint32_t c, const Cell& cell) {
            if (cell.formula && cell.formula->expr) visit(s, r, c, *cell.formula->expr, cell.formula->offsets);
        });
    }
}

// The index `s` is the caller's to check. This overload may copy a shared page, as its result can
// be written through.
Formula* Workbook::formula_at(std::size_t s, std::uint32_t r, std::uint32_t c) {
    Cell* cell = sheets[s].cells.find(r, c);
    return cell ? cell->formula.get() : nullptr;
}

const Formula* Workbook::formula_at(std::size_t s, std::uint32_t r, std::uint32_t c) const {
    const Cell* cell = sheets[s].cells.find(r, c);
    return cell ? cell->formula.get() : nullptr;
}

// The position must be that of the cell holding the formula, or the references land elsewhere.
// Only offset trees cost a new allocation.
ExprPtr Formula::tree(std::uint32_t row, std::uint32_t col) const {
    if (!expr || !offsets) return expr;
    return std::make_shared<const ast::Expr>(ast::from_offsets(*expr, row, col));
}

void Formula::settle(std::uint32_t row, std::uint32_t col) {
    if (!offsets) return;
    expr = tree(row, col);
    // Together with the line above, this keeps tree and flag in agreement; a second call then does
    // nothing.
    offsets = false;
}

// Needs a non-null `expr`. The order matters: the old formula leaves first, the cell is stored,
// the graph learns its precedents, and only then are the dependents marked.
void Workbook::set_formula_expr(std::size_t s, std::uint32_t r, std::uint32_t c, ExprPtr expr, bool offsets) {
    if (s >= sheets.size()) throw std::out_of_range("set_formula_expr: sheet index outside the workbook");
    remove_formula(s, r, c);
    touch_spill(s, r, c);
    Cell cell;
    cell.formula = std::make_unique<Formula>();
    cell.formula->expr = expr;
    cell.formula->offsets = offsets;
    sheets[s].cells.set(r, c, std::move(cell));
    graph::Precedents p = graph::precedents(*this, s, r, c, *expr, offsets);
    // Writing to the graph goes through own(), reading through the arrow, in the same way as with
    // the cell pages.
    graph.own().insert({s, r, c}, std::move(p.areas), p.is_volatile, p.pinned);
    dirty.insert({s, r, c});
    changed(s, r, c);
}

// Does nothing for a cell holding a plain value; otherwise the cell goes entirely, together with
// its spill, its graph entry and its place in `dirty`. Marking the dependents is left to the
// caller, which stores new content first.
void Workbook::remove_formula(std::size_t s, std::uint32_t r, std::uint32_t c) {
    if (s >= sheets.size()) throw std::out_of_range("remove_formula: sheet index outside the workbook");
    Cell* cell = sheets[s].cells.find(r, c);
    if (!cell || !cell->formula) return;
    if (auto e = cell->formula->spill) clear_spill(s, r, c, e->rows, e->cols);
    graph.own().remove({s, r, c});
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
    // Any stored cell answers for itself; the spill is consulted only where there is none.
    if (const Cell* cell = sh.cells.find(r, c)) return cell->value;
    auto it = sh.spill_anchors.find(pack(r, c));
    if (it == sh.spill_anchors.end()) return Value();
    std::uint32_t ar = packed_row(it->second), ac = packed_col(it->second);
    const Formula* f = formula_at(s, ar, ac);
    if (!f || !f->result.is_array()) return Value();
    const value::Array& a = f->result.array();
    // Guards against an anchor entry that reaches beyond the present array. Unsigned subtraction
    // turns a position before the anchor into a very large one, which is refused as well.
    if (r - ar >= a.rows || c - ac >= a.cols) return Value();
    return a.at(r - ar, c - ac);
}

void Workbook::mark_all_dirty() {
    for (std::size_t s = 0; s < sheets.size(); ++s)
        sheets[s].cells.for_each_mut([&](std::uint32_t r, std::uint32_t c, Cell& cell) {
            if (!cell.formula) return;
            cell.formula->state = FormulaState::Pending;
            dirty.insert({s, r, c});
        });
}

void Workbook::set_date_system(date::DateSystem system) {
    if (system == date_system) return;
    date_system = system;
    mark_all_dirty();
}

void Workbook::set_value(std::size_t s, std::uint32_t r, std::uint32_t c, Value v) {
    // Most stores land on no formula: then the look-up alone.
    const Cell* old = s < sheets.size() ? sheets[s].cells.find(r, c) : nullptr;
    // A bad index is sent to remove_formula on purpose: it throws out_of_range before the lines
    // below index `sheets`. `old` may dangle after this call and is not used again.
    if (s >= sheets.size() || (old && old->formula)) remove_formula(s, r, c);
    // Nothing has spilled before the first recalculation.
    if (!spills.empty() || !sheets[s].spill_anchors.empty()) touch_spill(s, r, c);
    if (v.is_empty())
        sheets[s].cells.erase(r, c);
    else
        sheets[s].cells.set(r, c, Cell(std::move(v)));
    // A file reader stores its values before the graph holds a formula.
    if (!graph->no_dependents()) changed(s, r, c);
}

// Gives a formula that still awaits calculation a value to show meanwhile. The state stays
// Pending, so the next recalculation still computes it, and no dependents are marked. Arrays,
// calculated formulas and plain cells are left alone without an error.
void Workbook::keep_stored_value(std::size_t s, std::uint32_t r, std::uint32_t c, Value v) {
    if (s >= sheets.size()) return;
    Cell* cell = sheets[s].cells.find(r, c);
    if (cell && cell->formula && cell->formula->state == FormulaState::Pending && !v.is_array())
        cell->value = std::move(v);
}

bool Workbook::set_row_visibility(std::size_t s, std::set<std::uint32_t> hidden, std::set<std::uint32_t> filter) {
    if (s >= sheets.size()) return false;
    std::set<std::uint32_t> filtered;
    // A file reader's filter rows are hidden rows already: then they are
    // the intersection, and a million rows are not copied again.
    if (std::includes(hidden.begin(), hidden.end(), filter.begin(), filter.end()))
        filtered = std::move(filter);
    else
        std::set_intersection(hidden.begin(), hidden.end(), filter.begin(), filter.end(),
                              std::inserter(filtered, filtered.end()));
    Sheet& sh = sheets[s];
    // Both sets are compared before the old ones are replaced, so setting the same rows again
    // returns false and does not make every formula pending.
    if (sh.hidden_rows == hidden && sh.filtered_rows == filtered) return false;
    sh.hidden_rows = std::move(hidden);
    sh.filtered_rows = std::move(filtered);
    // The graph records no precedent for row visibility.
    mark_all_dirty();
    return true;
}

}  // namespace tavrinel_calc::book

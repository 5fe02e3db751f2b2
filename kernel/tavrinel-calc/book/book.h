// The formula engine's workbook: sheets, cells, formulas, names and the
// bookkeeping of recalculation.
#pragma once

#include <array>
#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrinel-base/cancel.h"
#include "tavrinel-base/copy_on_write.h"
#include "tavrinel-calc/book/memory.h"
#include "tavrinel-calc/book/tables.h"
#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/formula/adjust.h"
#include "tavrinel-calc/formula/ast.h"
#include "tavrinel-calc/graph/cell_set.h"
#include "tavrinel-calc/graph/graph.h"
#include "tavrinel-calc/value.h"
#include "tavrinel-wire/wire.h"

namespace tavrinel_calc::eval {
class RangeCache;
}
namespace tavrinel_calc::locale {
struct Locale;
}

namespace tavrinel_calc::book {

using value::Value;
using ExprPtr = std::shared_ptr<const ast::Expr>;
using graph::Area;

// Sheet limits: rows 0..1,048,575, columns 0..16,383.
inline constexpr std::uint32_t ROWS = graph::GRID_ROWS;
inline constexpr std::uint32_t COLS = graph::GRID_COLS;
// A legacy array formula covers at most this many cells.
inline constexpr std::uint64_t MAX_LEGACY_CELLS = 16'777'216;
// 50,000,000 elements of 24 bytes; see eval::ArrayBudget.
inline constexpr std::uint64_t DEFAULT_ARRAY_BUDGET = 50'000'000 * sizeof(value::Value);
// The work one recalculation may do; see eval::MAX_CALLS and eval::MAX_STEPS.
inline constexpr std::uint64_t DEFAULT_WORK_CALLS = 100'000'000;
inline constexpr std::uint64_t DEFAULT_WORK_STEPS = 200'000'000'000;
// A dependency level of fewer formulas is computed on the recalculation
// thread alone: handing it to the pool costs some tens of microseconds, the
// time of a few hundred simple formulas.
inline constexpr std::uint32_t DEFAULT_PARALLEL_FROM = 256;

enum class FormulaState : std::uint8_t { Done = 0, Pending = 1, InProgress = 2 };

struct Extent {
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    friend bool operator==(const Extent&, const Extent&) = default;
};

struct Formula {
    ExprPtr expr;
    Value result;
    std::optional<Extent> spill;
    std::optional<Extent> array;
    FormulaState state = FormulaState::Pending;
    // `expr` is in offset form (ast::to_offsets): its relative references
    // count from the cell, so a filled range shares one tree and a cell
    // moved with what it reads keeps it. False for a tree as written.
    bool offsets = false;

    // The tree as written for this formula's cell at (row, col).
    ExprPtr tree(std::uint32_t row, std::uint32_t col) const;
    // Gives the cell a tree as written, before an edit rewrites it.
    void settle(std::uint32_t row, std::uint32_t col);

    // Written as the tree of the cell at (row, col).
    void put(tavrinel_wire::Bytes& out, std::uint32_t row, std::uint32_t col) const;
    static tavrinel_wire::Result<Formula> take(tavrinel_wire::Reader& r);
};

struct Cell {
    Value value;
    std::unique_ptr<Formula> formula;

    Cell() = default;
    explicit Cell(Value v) : value(std::move(v)) {}
    Cell(const Cell& o) : value(o.value), formula(o.formula ? std::make_unique<Formula>(*o.formula) : nullptr) {}
    Cell(Cell&&) noexcept = default;
    Cell& operator=(const Cell& o) {
        Cell t(o);
        *this = std::move(t);
        return *this;
    }
    Cell& operator=(Cell&&) noexcept = default;

    void put(tavrinel_wire::Bytes& out, std::uint32_t row, std::uint32_t col) const;
    static tavrinel_wire::Result<Cell> take(tavrinel_wire::Reader& r);
};

// Ordered map (row, column) -> Cell. Rows are grouped in pages so that a
// lookup is two indexings and a short search within one row.
//
// A copy shares the pages and each side copies a page on its first write to
// it, so a snapshot costs a list of pointers. A shared page is never
// written: the writer copies any page whose count is above one, and only the
// map's own thread can add a holder (by copying the map), so a count of one
// seen there stays one. The counts are atomic, so a copy read or dropped on
// another thread while this one writes sees whole pages only.
class CellMap {
  public:
    CellMap() = default;
    CellMap(const CellMap& o);
    CellMap& operator=(const CellMap& o);
    CellMap(CellMap&&) noexcept = default;
    CellMap& operator=(CellMap&&) noexcept = default;

    // The cell to write, its page made this map's own first.
    Cell* find(std::uint32_t row, std::uint32_t col);
    const Cell* find(std::uint32_t row, std::uint32_t col) const;
    Cell& set(std::uint32_t row, std::uint32_t col, Cell cell);
    // Makes the page holding `row` this map's own, if one holds it: threads
    // may then write cells of that row through `find` at once, as none of
    // them has to copy the page.
    void own_row(std::uint32_t row) {
        if (row < ROWS && row / PAGE_ROWS < pages_.size() && pages_[row / PAGE_ROWS]) own(row / PAGE_ROWS);
    }
    // Room for `count` more cells in a row of the sheet, so that a row
    // entered cell by cell grows once.
    void reserve_row(std::uint32_t row, std::size_t count);
    bool erase(std::uint32_t row, std::uint32_t col);
    // Hands f(row, col, cell) each cell of rows r1..r2 and columns c1..c2,
    // in key order, to move from, then drops them with one erase a row: a
    // cell at a time shifted the rest of its row for every cell.
    template <class F>
    void take_in(std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2, F&& f) {
        for (std::uint64_t r = r1; r <= r2 && r < ROWS; ++r) {
            const std::size_t p = std::size_t(r / PAGE_ROWS);
            if (p >= pages_.size()) return;
            if (!pages_[p]) {
                r = (p + 1) * PAGE_ROWS - 1;
                continue;
            }
            // A row with nothing in the columns copies no page.
            const Row& seen = pages_[p]->rows[r % PAGE_ROWS];
            const auto lo = lower(seen, c1);
            if (lo == seen.end() || lo->col > c2) continue;
            const std::size_t at = std::size_t(lo - seen.begin());
            Row& row = own(p).rows[r % PAGE_ROWS];
            const auto first = row.begin() + std::ptrdiff_t(at);
            auto last = first;
            for (; last != row.end() && last->col <= c2; ++last) f(std::uint32_t(r), last->col, std::move(last->cell));
            size_ -= std::size_t(last - first);
            row.erase(first, last);
        }
    }
    // Moves in the cells of `run`, by ascending column, into a row that
    // holds nothing from the run's first column to its last: one insertion
    // for the run, not one a cell.
    void put_run(std::uint32_t row, std::vector<std::pair<std::uint32_t, Cell>>& run);
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // One past the last row a page can hold: no cell of the sheet lies
    // from there to the sheet's end.
    std::uint64_t rows_paged() const { return std::uint64_t(pages_.size()) * PAGE_ROWS; }
    // Largest row and largest column over all cells; the map must not be empty.
    std::pair<std::uint32_t, std::uint32_t> extent() const;

    // Moves whole lines: those from `at` on move by `delta` (rows, or columns
    // when `columns`); deleted lines and lines pushed past the sheet are
    // dropped. Cells are moved as rows or entries, never re-inserted.
    void shift_lines(bool columns, std::uint32_t at, std::int64_t delta);
    // Whether cells past the sheet (from a damaged snapshot) are held.
    bool has_beyond() const { return !beyond_.empty(); }

    // Calls f(row, col, cell) in key order, rows past the sheet included.
    template <class F>
    void for_each(F&& f) const {
        for (std::size_t p = 0; p < pages_.size(); ++p) {
            if (!pages_[p]) continue;
            const Page& page = *pages_[p];
            for (std::uint32_t i = 0; i < PAGE_ROWS; ++i)
                for (const auto& e : page.rows[i]) f(std::uint32_t(p * PAGE_ROWS + i), e.col, e.cell);
        }
        for (const auto& [key, cell] : beyond_) f(key.first, key.second, cell);
    }
    // The same with the cells to write: every page is made this map's own.
    template <class F>
    void for_each_mut(F&& f) {
        for (std::size_t p = 0; p < pages_.size(); ++p) {
            if (!pages_[p]) continue;
            Page& page = own(p);
            for (std::uint32_t i = 0; i < PAGE_ROWS; ++i)
                for (auto& e : page.rows[i]) f(std::uint32_t(p * PAGE_ROWS + i), e.col, e.cell);
        }
        for (auto& [key, cell] : beyond_) f(key.first, key.second, cell);
    }
    // Calls f(row, col, cell) for the cells of rows r1..r2 and columns c1..c2, in key order.
    template <class F>
    void for_each_in(std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2, F&& f) const {
        for (std::uint32_t r = r1; r <= r2;) {
            std::size_t p = r / PAGE_ROWS;
            if (p >= pages_.size()) return;
            if (!pages_[p]) {
                r = std::uint32_t((p + 1) * PAGE_ROWS);
                if (r == 0) return;
                continue;
            }
            const Row& row = pages_[p]->rows[r % PAGE_ROWS];
            auto it = lower(row, c1);
            for (; it != row.end() && it->col <= c2; ++it) f(r, it->col, it->cell);
            if (r == r2) break;
            ++r;
        }
    }

  private:
    friend void memory::heap(const CellMap& cells, memory::Counter& c);
    friend void memory::mark(const CellMap& cells, memory::Counter& c);
    static constexpr std::uint32_t PAGE_ROWS = 1024;
    struct Entry {
        std::uint32_t col;
        Cell cell;
    };
    using Row = std::vector<Entry>;
    struct Page {
        std::array<Row, PAGE_ROWS> rows;
    };
    static Row::const_iterator lower(const Row& row, std::uint32_t col);
    // The row to read; null where no page holds it.
    const Row* row_of(std::uint32_t row) const;
    // Page `p` to write: made when absent, copied when another map shares it.
    Page& own(std::size_t p);

    std::vector<std::shared_ptr<Page>> pages_;
    // Rows past the sheet, which only a damaged snapshot holds until its
    // check refuses it; kept apart so that they cost no pages.
    std::map<std::pair<std::uint32_t, std::uint32_t>, Cell> beyond_;
    std::size_t size_ = 0;
};

inline std::uint64_t pack(std::uint32_t row, std::uint32_t col) {
    return (std::uint64_t(row) << 32) | col;
}
inline std::uint32_t packed_row(std::uint64_t k) {
    return std::uint32_t(k >> 32);
}
inline std::uint32_t packed_col(std::uint64_t k) {
    return std::uint32_t(k);
}

struct Sheet {
    std::string name;
    CellMap cells;
    // Covered cell (packed row, col) -> anchor (packed row, col).
    std::unordered_map<std::uint64_t, std::uint64_t> spill_anchors;
    std::set<std::uint32_t> hidden_rows;
    std::set<std::uint32_t> filtered_rows;

    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Sheet> take(tavrinel_wire::Reader& r);
};

struct DefinedName {
    std::string name;
    bool hidden = false;
    std::optional<std::size_t> scope;
    ExprPtr expr;

    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<DefinedName> take(tavrinel_wire::Reader& r);
};

struct ExternalSheet {
    std::string name;
    std::map<std::pair<std::uint32_t, std::uint32_t>, Value> cells;

    friend bool operator==(const ExternalSheet&, const ExternalSheet&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<ExternalSheet> take(tavrinel_wire::Reader& r);
};

struct ExternalBook {
    std::string name;
    std::vector<ExternalSheet> sheets;

    friend bool operator==(const ExternalBook&, const ExternalBook&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<ExternalBook> take(tavrinel_wire::Reader& r);
};

// One name of a bulk definition (`Workbook::define_names`).
struct NameDefinition {
    std::string name;
    std::optional<std::size_t> scope;
    std::string formula;
    bool hidden = false;
};

// One formula of a bulk entry (`Workbook::set_formulas`): its cell and its
// text, with or without the leading "=".
struct FormulaText {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    std::string_view text;
};

// One formula of a bulk entry already parsed (`Workbook::set_formula_trees`):
// its cell and its tree, in offset form when `offsets` (see Formula).
struct FormulaTree {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    std::shared_ptr<const ast::Expr> expr;
    bool offsets = false;
};

// How a recalculation ended: Incomplete when it stopped at its pass limit
// with formulas still pending, whose values are then stale.
enum class RecalcStatus : std::uint8_t { Complete, Incomplete };

// How far a recalculation has come, read by another thread while it runs:
// formulas computed, and formulas its passes took up so far (a later pass
// may add some).
using RecalcProgress = tavrinel_base::Progress;

// What a recalculation that computed a part first (`Workbook::recalc_first`)
// left for its rest: the cells of its pass, how many of them are still
// pending, and the work its budget had left.
struct DeferredRest {
    std::vector<graph::CellKey> batch;
    std::size_t pending = 0;
    std::uint64_t calls = 0;
    std::uint64_t steps = 0;
};

// A refused sheet, band or block edit, or a refused snapshot: the message.
using EditResult = std::expected<void, std::string>;

// A formula text that did not parse: bilingual message and byte position
// after the "=" (in the text as typed, for a localized entry).
struct InputError {
    std::string message;
    std::size_t position = 0;
    std::string display() const { return message; }
    // The message in the user's words for `typed`, the formula with its "=":
    // the character it stopped at, quoted when it is the unexpected one,
    // and its number counted in characters from the "=", as typed.
    std::string described(std::string_view typed) const;
    // The same as a refusal of the entry: "ошибка в формуле: … / formula error: …".
    std::string refusal(std::string_view typed) const;
};

// A workbook: its sheets of cells, defined names, tables, spills and linked
// books, the dependency graph over them and the state of recalculation.
// Members are defined by concern, each group in its own source:
//   book/book.cpp         cell maps; construction, cells, values and
//                         dirtiness; what the graph reads (BookView)
//   book/sheets.cpp       sheets: names, order, deletion, sheet qualifiers
//   book/restructure.cpp  inserting, deleting and moving rows, columns, cells
//   book/book_text.cpp    formulas entered as text, and printed back
//   book/bulk.cpp         many formulas of one sheet at once (file readers)
//   book/input.cpp        typed input
//   book/names.cpp        defined names
//   book/tables.cpp       tables
//   book/external.cpp     cached values of linked workbooks
//   book/snapshot.cpp     the snapshot form (put, take, accept_snapshot)
//   eval/spill.cpp        spills and array formulas
//   eval/pass_graph.cpp   the formulas a change makes pending (changed)
//   eval/workbook_eval.cpp  recalculation, evaluate, evaluate_list; making,
//                         copying and destroying a workbook (its range cache
//                         is the evaluator's type)
class Workbook : public graph::BookView {
  public:
    date::DateSystem date_system = date::DateSystem::Date1900;
    std::vector<Sheet> sheets;
    std::vector<DefinedName> names;
    std::vector<graph::CellKey> circular;
    std::vector<tables::Table> tables;
    std::unordered_map<graph::CellKey, graph::Area, graph::KeyHash> spills;
    std::vector<ExternalBook> externals;
    // Shared by a copy until either side changes a formula or a line.
    tavrinel_base::CopyOnWrite<graph::Graph> graph;
    graph::CellSet dirty;
    std::shared_ptr<std::atomic<bool>> cancel;
    // Counted into while a recalculation that reports its progress runs.
    std::shared_ptr<RecalcProgress> progress;
    std::unique_ptr<eval::RangeCache> range_cache;
    // Bytes the arrays and texts of one recalculation may hold at once: the
    // evaluator's default budget (eval::ArrayBudget::BYTES, which it checks
    // is this number).
    std::uint64_t array_budget = DEFAULT_ARRAY_BUDGET;
    // Calls and loop steps one recalculation may spend (eval::MAX_CALLS and
    // eval::MAX_STEPS, which it checks are these numbers).
    std::uint64_t work_calls = DEFAULT_WORK_CALLS;
    std::uint64_t work_steps = DEFAULT_WORK_STEPS;
    // Threads a recalculation may use, the pool's all when 0; with 1 every
    // formula is computed in the one dependency order of the recalculation
    // thread, the reference the pool's results equal. Levels of fewer than
    // `parallel_from` formulas stay on that thread.
    std::uint32_t recalc_threads = 0;
    std::uint32_t parallel_from = DEFAULT_PARALLEL_FROM;
    // False only while no formula can hold a spilled or legacy array extent
    // (set when one may, cleared by a band edit that finds none): such
    // edits may then skip looking for one.
    bool may_hold_arrays = true;
    // Functions met during evaluation that have no body yet; each answered #NAME?.
    std::set<std::uint16_t> not_built;
    // Set while the rest of a recalculation waits (see recalc_first).
    std::optional<DeferredRest> deferred_rest;

    Workbook();
    Workbook(const Workbook& o);
    Workbook& operator=(const Workbook& o);
    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;
    ~Workbook();

    // Sheets.
    std::size_t add_sheet(std::string name);
    std::optional<std::size_t> sheet_by_name(std::string_view name) const override;
    EditResult check_sheet_name(std::string_view name, std::optional<std::size_t> may_bear) const;
    EditResult rename_sheet(std::size_t s, std::string_view name);
    EditResult move_sheet(std::size_t from, std::size_t to);
    EditResult delete_sheet(std::size_t s);
    // Rewrites every sheet qualifier of every formula and name; `f` is called
    // once per qualifier, in cell order and then name order.
    void map_all_sheet_refs(const std::function<ast::SheetMap(const ast::SheetRef&)>& f);
    // Drops everything keyed by sheet index and rebuilds it; all formulas pending.
    void rebuild_after_sheets();

    // Rows and columns. `at` and `delta` as in ast::restructure_band; the
    // cross range limits the change to part of the band.
    EditResult restructure_band(std::size_t s, bool columns, std::uint32_t at, std::int64_t delta,
                                std::optional<std::pair<std::uint32_t, std::uint32_t>> cross);
    EditResult insert_rows(std::size_t s, std::uint32_t at, std::uint32_t count);
    EditResult insert_cols(std::size_t s, std::uint32_t at, std::uint32_t count);
    EditResult delete_rows(std::size_t s, std::uint32_t at, std::uint32_t count);
    EditResult delete_cols(std::size_t s, std::uint32_t at, std::uint32_t count);
    EditResult shift_cells(std::size_t s, bool vertical, std::uint32_t at, std::int64_t delta, std::uint32_t first,
                           std::uint32_t last);
    EditResult move_range(std::size_t from_sheet, Area block, std::size_t to_sheet, std::uint32_t to_row,
                          std::uint32_t to_col);
    // Rows first..last of columns c1..c2 take the cells of `sources` (rows of
    // that block, each once) in order, as they are: values kept, formulas
    // shifted as a fill shifts them; the rows past the sources are emptied.
    // Nothing else follows: references into the block read the new cells.
    // Refused with nothing changed where an array or a spill could be met.
    // `formulas`, when given, gets the cells given a formula.
    EditResult carry_rows(std::size_t s, std::uint32_t first, std::uint32_t last, std::uint32_t c1, std::uint32_t c2,
                          std::span<const std::uint32_t> sources,
                          std::vector<std::pair<std::uint32_t, std::uint32_t>>* formulas = nullptr);

    // Rows hidden on a sheet and those of them hidden by a filter; true when
    // either set changed.
    bool set_row_visibility(std::size_t s, std::set<std::uint32_t> hidden, std::set<std::uint32_t> filter);

    // Formula cells and calculation entry points.
    std::expected<void, InputError> set_formula(std::size_t s, std::uint32_t r, std::uint32_t c, std::string_view text);
    // `offsets`: the tree is in offset form (see Formula).
    void set_formula_expr(std::size_t s, std::uint32_t r, std::uint32_t c, ExprPtr expr, bool offsets = false);
    // Enters many formulas of one sheet as a file reader delivers them: each
    // distinct text, taken relative to its cell, is parsed once, and the
    // graph is filled in one pass. The first text that does not parse is
    // returned with nothing entered; a cell given twice takes the later text.
    std::expected<void, InputError> set_formulas(std::size_t s, std::span<const FormulaText> batch);
    // The same for trees a reader has parsed already, so that none is parsed
    // twice; the trees are moved out of the batch.
    void set_formula_trees(std::size_t s, std::span<FormulaTree> batch);
    void remove_formula(std::size_t s, std::uint32_t r, std::uint32_t c);
    std::optional<std::string> formula(std::size_t s, std::uint32_t r, std::uint32_t c) const;
    ExprPtr formula_expr(std::size_t s, std::uint32_t r, std::uint32_t c) const;
    Value value(std::size_t s, std::uint32_t r, std::uint32_t c) const;
    // Runs on the recalculation thread, so deep on-demand chains cannot
    // exhaust the caller's stack.
    Value evaluate(std::size_t s, std::uint32_t r, std::uint32_t c, const ast::Expr& expr);
    void changed(std::size_t s, std::uint32_t r, std::uint32_t c);
    void mark_all_dirty();
    // Finishes a rest left by recalc_first first, as one recalculation with it.
    RecalcStatus recalc();
    // Recalculates the pending formulas in `first`, and what they read,
    // before the others; when the pass allows it (no volatile formula, no
    // cycle, no pending formula that holds or takes an array, the budget
    // not met) the others stay pending for `recalc`, which computes them
    // within what is left of the same budget, and `rest_deferred` is true.
    // The values are those of `recalc` in either case.
    RecalcStatus recalc_first(std::span<const Area> first);
    bool rest_deferred() const { return deferred_rest.has_value(); }
    // Whether a formula in the area waits for recalculation, so that its
    // value is not yet the computed one.
    bool pending_in(const Area& area) const;
    // Every pending formula computed unless the flag is set meanwhile; then
    // false, and every formula pending again. `progress`, when given, counts
    // what is computed as it goes.
    bool recalc_cancellable(std::shared_ptr<std::atomic<bool>> flag, std::shared_ptr<RecalcProgress> progress = {});
    void set_date_system(date::DateSystem system);

    // Typed input.
    std::expected<void, InputError> set_input(std::size_t s, std::uint32_t r, std::uint32_t c, std::string_view text);
    std::expected<void, InputError> set_input_in(std::size_t s, std::uint32_t r, std::uint32_t c, std::string_view text,
                                                 const locale::Locale& loc);
    void set_value(std::size_t s, std::uint32_t r, std::uint32_t c, Value v);
    // The value a file stored for the formula at the cell, shown until the
    // formula is computed; nothing for a cell without a pending formula.
    void keep_stored_value(std::size_t s, std::uint32_t r, std::uint32_t c, Value v);

    // Spills.
    void clear_spill(std::size_t s, std::uint32_t ar, std::uint32_t ac, std::uint32_t rows, std::uint32_t cols);
    void touch_spill(std::size_t s, std::uint32_t r, std::uint32_t c);
    std::optional<Extent> spill_size(std::size_t s, std::uint32_t r, std::uint32_t c) const;
    std::expected<void, InputError> set_array_formula(std::size_t s, std::uint32_t r, std::uint32_t c,
                                                      std::uint32_t rows, std::uint32_t cols, std::string_view text);

    // Names (scope: absent = workbook).
    std::expected<void, InputError> define_name(std::string name, std::optional<std::size_t> scope,
                                                std::string_view formula);
    // Defines many names with one graph rebuild, as a file reader delivers
    // them: the first failure is returned with nothing defined.
    std::expected<void, InputError> define_names(std::vector<NameDefinition> defs);
    bool remove_name(std::string_view name, std::optional<std::size_t> scope);
    void set_name_hidden(std::string_view name, std::optional<std::size_t> scope, bool hidden);

    // Tables.
    void add_table(tables::Table table);
    bool remove_table(std::string_view name);

    // Cached values of linked workbooks.
    void set_external_books(std::vector<ExternalBook> books);

    // The values a validation list formula offers, at most `limit` of them.
    std::vector<Value> evaluate_list(std::size_t s, std::uint32_t r, std::uint32_t c, const ast::Expr& formula,
                                     std::size_t limit);

    // Checks a workbook decoded from a snapshot and makes it ready for use;
    // on a message the workbook is unchanged.
    EditResult accept_snapshot();

    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Workbook> take(tavrinel_wire::Reader& r);

    // What the graph reads.
    NameTree name_tree(std::optional<std::size_t> scope, std::string_view name) const override;
    bool table_area(std::string_view text, std::size_t sheet, std::uint32_t row, std::uint32_t col,
                    Area& out) const override;
    void for_each_formula(const FormulaVisit& visit) const override;

    // Drops the range cache (its type is the evaluator's).
    void drop_range_cache();

    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
    Formula* formula_at(std::size_t s, std::uint32_t r, std::uint32_t c);
    const Formula* formula_at(std::size_t s, std::uint32_t r, std::uint32_t c) const;
};

}  // namespace tavrinel_calc::book

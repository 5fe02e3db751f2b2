// Dependency graph: which cells and ranges each formula reads, and the
// reverse question of which formulas a changed cell affects.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrinel-calc/formula/ast.h"
#include "tavrinel-calc/graph/book_view.h"
#include "tavrinel-calc/graph/key_map.h"
#include "tavrinel-calc/graph/line_ids.h"
#include "tavrinel-calc/graph/slab_list.h"
#include "tavrinel-wire/wire.h"

namespace tavrinel_calc::graph {

struct CellKey {
    std::size_t sheet = 0;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    friend auto operator<=>(const CellKey&, const CellKey&) = default;
};

struct Area {
    std::size_t sheet = 0;
    std::uint32_t row1 = 0;
    std::uint32_t col1 = 0;
    std::uint32_t row2 = 0;
    std::uint32_t col2 = 0;
    bool single() const { return row1 == row2 && col1 == col2; }
    std::uint64_t cells() const { return std::uint64_t(row2 - row1 + 1) * (col2 - col1 + 1); }
    bool contains(std::size_t s, std::uint32_t r, std::uint32_t c) const {
        return s == sheet && r >= row1 && r <= row2 && c >= col1 && c <= col2;
    }
    friend bool operator==(const Area&, const Area&) = default;
    friend auto operator<=>(const Area&, const Area&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Area> take(tavrinel_wire::Reader& r);
};

struct AreaHash {
    std::size_t operator()(const Area& a) const {
        std::uint64_t h = a.sheet * 0x9E3779B97F4A7C15ull;
        for (std::uint64_t x : {a.row1, a.col1, a.row2, a.col2}) h = (h ^ x) * 0x100000001B3ull;
        return std::size_t(h ^ (h >> 29));
    }
};

// Hashes of cells for KeyMap: mixed, except that cells of one row in an
// aligned run of four columns differ only in the lowest two bits. A filled
// range entered row by row then touches one run of slots per four cells
// rather than a slot anywhere in the table for each. Runs of eight cluster
// too much under linear probing.
inline std::size_t cell_hash(std::uint64_t sheet, std::uint32_t row, std::uint32_t col) {
    std::uint64_t x = ((std::uint64_t(row) << 32) | (col >> 2)) ^ (sheet * 0x9E3779B97F4A7C15ull);
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return std::size_t((x & ~std::uint64_t(3)) | (col & 3));
}

struct KeyHash {
    std::size_t operator()(const CellKey& k) const { return cell_hash(k.sheet, k.row, k.col); }
};

struct SheetColHash {
    std::size_t operator()(const std::pair<std::size_t, std::uint32_t>& k) const {
        return std::size_t(((std::uint64_t(k.first) << 32) ^ k.second) * 0x9E3779B97F4A7C15ull >> 16);
    }
};

// Ranges wider than this many columns are not indexed per column: those no
// taller than INDEXED_ROWS are indexed per row, the rest scanned linearly.
inline constexpr std::uint32_t INDEXED_COLUMNS = 64;
inline constexpr std::uint32_t INDEXED_ROWS = 64;
// Defined names followed by the precedent walk.
inline constexpr std::uint32_t NAME_DEPTH = 15;

// A cell as the graph keys it: its sheet and the ids of its row and column
// (LineIds), which stay the same while the cell moves with its lines.
struct LineKey {
    std::uint32_t sheet = 0;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    friend bool operator==(const LineKey&, const LineKey&) = default;
};

struct LineKeyHash {
    std::size_t operator()(const LineKey& k) const { return cell_hash(k.sheet, k.row, k.col); }
};

struct RangeEntry {
    Area area;
    LineKey formula;
};

// One precedent of a formula, in the order the walk found it: a cell by its
// line ids, or a range by its id in `ranges` (row RANGE, col the id).
struct Precedent {
    static constexpr std::uint32_t RANGE = 0xFFFF'FFFF;
    std::uint32_t sheet = 0;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    bool range() const { return row == RANGE; }
};

struct FormulaEntry {
    SlabList<Precedent> precedents;
};

// The line ids of one sheet.
struct SheetLines {
    LineIds rows;
    LineIds cols;
};

// Keys of cells and formulas are held in line ids, so a whole-line edit
// renumbers the line tables and the range areas, not every formula.
class Graph {
  public:
    std::vector<std::optional<RangeEntry>> ranges;
    std::vector<std::uint32_t> wide;
    KeyMap<LineKey, SlabList<LineKey>, LineKeyHash> cell_dependents;
    std::unordered_map<std::pair<std::size_t, std::uint32_t>, std::vector<std::uint32_t>, SheetColHash> column_ranges;
    // Wide and short ranges (a row of a sheet) by sheet and row.
    std::unordered_map<std::pair<std::size_t, std::uint32_t>, std::vector<std::uint32_t>, SheetColHash> row_ranges;
    KeyMap<LineKey, FormulaEntry, LineKeyHash> formulas;
    std::set<CellKey> volatile_cells;
    std::vector<SheetLines> lines;
    KeyMap<LineKey, bool, LineKeyHash> pinned;
    // Per sheet: the reach in rows and in columns (see `reach`).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reaches;

    // `pinned` as in Precedents.
    void insert(const CellKey& cell, std::span<const Area> areas, bool is_volatile, bool pinned = true);
    // One formula of `insert_batch`: its precedents are areas[first, end).
    struct NewFormula {
        CellKey cell;
        std::uint32_t first = 0;
        std::uint32_t end = 0;
        bool is_volatile = false;
        bool pinned = true;
    };
    // The same as inserting each formula in turn, for cells that hold no
    // formula in the graph, each given once; the lists the batch begins lie
    // in slabs (SlabList) instead of a block each.
    void insert_batch(std::span<const NewFormula> batch, std::span<const Area> areas);
    void remove(const CellKey& cell);
    static Graph rebuild(const BookView& book);
    // Renumbers the lines of one sheet after whole lines were inserted
    // (delta > 0) or deleted (delta < 0) at `at`: every key and area left in
    // the graph must lie wholly before `at` or wholly among the lines that move.
    void renumber(std::size_t sheet, bool columns, std::uint32_t at, std::int64_t delta);

    // The pinned formula cells (Precedents::pinned).
    std::vector<CellKey> pinned_cells() const;
    // How far the unpinned formulas of a sheet reach from their cells, in
    // rows and in columns: a whole-line edit changes none that stands
    // farther than this from the edited lines.
    std::uint32_t reach(std::size_t sheet, bool columns) const;
    // The precedent areas of a formula cell, in the order the walk found
    // them; false for a cell the graph holds no formula for.
    bool precedent_areas(const CellKey& cell, std::vector<Area>& out) const;
    // Direct dependents of one cell, in the collection order of the walk.
    void direct_dependents(const CellKey& c, std::vector<CellKey>& out) const;
    // Whether no cell has a dependant: then direct_dependents finds none.
    bool no_dependents() const {
        return cell_dependents.empty() && column_ranges.empty() && row_ranges.empty() && wide.empty();
    }
    // False where no formula reads any cell of the column: no cell of it
    // has a dependant.
    bool column_read(std::size_t sheet, std::uint32_t col) const {
        return !row_ranges.empty() || !wide.empty() || cells_read(key({sheet, 0, col})) ||
               column_ranges.contains({sheet, col});
    }

  private:
    // Per sheet, by column id: how many cells of the column are keys of
    // cell_dependents. Ids of inserted lines start at LineIds' fresh ids.
    struct ReadColumns {
        std::vector<std::uint32_t> born;
        std::vector<std::uint32_t> fresh;
    };
    std::vector<ReadColumns> read_columns_;
    std::uint32_t& read_count(const LineKey& k);
    bool cells_read(const LineKey& k) const;
    // A key is now in cell_dependents (+1) or no longer (-1).
    void note_read(const LineKey& k, int delta) { read_count(k) += std::uint32_t(delta); }

    void note_reach(const CellKey& cell, std::span<const Area> areas);
    // Files range `id` in the index its shape takes.
    void index_range(std::uint32_t id);
    // Gives the empty dependant lists from position `base` on, counts[i]
    // items for list base + i, their slices of one slab.
    void place_begun_lists(std::size_t base, std::span<const std::uint32_t> counts);
    Precedent add_range(const Area& a, const LineKey& self);
    LineKey key(const CellKey& c) const {
        if (c.sheet >= lines.size()) return {std::uint32_t(c.sheet), c.row, c.col};
        const SheetLines& l = lines[c.sheet];
        return {std::uint32_t(c.sheet), l.rows.id(c.row), l.cols.id(c.col)};
    }
    LineKey name(const CellKey& c) {
        if (c.sheet >= lines.size()) [[unlikely]]
            lines.resize(c.sheet + 1);
        SheetLines& l = lines[c.sheet];
        return {std::uint32_t(c.sheet), l.rows.name(c.row), l.cols.name(c.col)};
    }
    CellKey cell(const LineKey& k) const;
};

struct Precedents {
    std::vector<Area> areas;
    bool is_volatile = false;
    // A whole-line edit may have to look at the formula wherever it stands:
    // its tree is not in offset form, or holds something other than
    // relative references to its own sheet (an absolute coordinate, another
    // sheet, a name, a table, a call that reads its position or evaluates
    // other trees). The others need a look only near the edited lines.
    bool pinned = true;
};

// `offsets`: `expr` is in offset form (book::Formula), its relative
// references read at (row, col).
Precedents precedents(const BookView& book, std::size_t sheet, std::uint32_t row, std::uint32_t col,
                      const ast::Expr& expr, bool offsets = false);

struct PrecedentFlags {
    bool is_volatile = false;
    bool pinned = true;  // as in Precedents
};

// `precedents` for many formulas one after another. The cells of a filled
// range share a tree, so a tree is walked once and what the walk found is
// replayed per cell: only references read through an offset and tables
// depend on where the formula stands. Trees are known by their address, so
// every tree given must outlive the walk, as must the workbook's names.
class PrecedentWalk {
  public:
    explicit PrecedentWalk(const BookView& book) : book_(book) {}
    // Appends the formula's precedent areas to `areas`.
    PrecedentFlags run(std::size_t sheet, std::uint32_t row, std::uint32_t col, const ast::Expr& expr, bool offsets,
                       std::vector<Area>& areas);
    // `run` for a formula met alone, without the table of recent trees.
    static PrecedentFlags once(const BookView& book, std::size_t sheet, std::uint32_t row, std::uint32_t col,
                               const ast::Expr& expr, bool offsets, std::vector<Area>& areas);

  private:
    struct Work {
        const ast::Expr* node;
        std::size_t sheet;
        std::uint32_t name_depth;
    };
    // A reference (read through an offset or not) or, without one, a table.
    struct Step {
        const ast::Reference* ref = nullptr;
        std::string_view table;
        std::size_t sheet = 0;
        bool offsets = false;
    };
    // What the walk of one tree found, in the order found.
    struct Recipe {
        const ast::Expr* tree = nullptr;
        std::size_t sheet = 0;
        bool offsets = false;
        PrecedentFlags flags;
        std::vector<Step> steps;
    };
    static void record(const BookView& book, std::vector<Work>& work, std::size_t sheet, const ast::Expr& root,
                       bool offsets, Recipe& recipe);
    static void replay(const BookView& book, const Recipe& recipe, std::uint32_t row, std::uint32_t col,
                       std::vector<Area>& areas);
    static void reference(const BookView& book, const ast::Reference& ref, std::size_t sheet, bool offsets,
                          std::uint32_t row, std::uint32_t col, std::vector<Area>& out);

    const BookView& book_;
    std::vector<Work> work_;
    // The recipes of recent trees, by address.
    std::array<Recipe, 64> recent_{};
};

std::optional<std::vector<Area>> resolve_ref(const BookView& book, std::size_t sheet, const ast::Reference& ref);
// resolve_ref appending to `out`; false, with nothing appended, where it answers none.
bool resolve_into(const BookView& book, std::size_t sheet, const ast::Reference& ref, std::vector<Area>& out);

}  // namespace tavrinel_calc::graph

/*
 * Finds formula cells that depend on themselves and keeps the app's list of them current. A search
 * turns formulas into a directed graph, where an edge leads from a formula to a formula or a range
 * it reads, and the nodes on cycles become the answer. A full scan starts from the formulas
 * formula_cells collects, while the check after edits starts from the touched cells and the cycles
 * already known. Both store a sorted cycle_cells, which the status text and the list read. The
 * background variant touches no App state and hands its result over through CycleShared.
 */
#include "tavrinel-vizaza/app/audit/circular.h"

#include <algorithm>
#include <new>
#include <unordered_map>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

namespace {

bool before(const SheetCell& a, const SheetCell& b) {
    // Must order cells as FormulaCell does: cycle_cells keeps the order find_cycles sorted it in,
    // and check_cycles_after_edits binary searches it with this.
    return std::tie(a.sheet, a.row, a.col) < std::tie(b.sheet, b.row, b.col);
}

}  // namespace

}  // namespace tavrinel_vizaza::app

namespace tavrinel_vizaza::circular {

std::vector<FormulaCell> formula_cells(const book::Book& book, std::uint64_t budget) {
    std::vector<FormulaCell> out;
    for (std::uint32_t s = 0; s < book.sheet_count(); ++s) {
        const auto [rows, cols] = book.used_range(s);
        const std::uint64_t size = std::uint64_t{rows} * cols;
        // With a budget of 100 and sheets of 60, 50 and 40 cells, the first leaves 40, the second
        // is skipped and the third still fits.
        if (size > budget) continue;
        budget -= size;
        // An empty sheet must stop here, or rows - 1 and cols - 1 below would wrap around.
        if (size == 0) continue;
        const auto read = book.range_cells(s, 0, 0, rows - 1, cols - 1);
        // The cells come row by row, so index 7 in a sheet 3 columns wide is row 2, column 1.
        for (std::size_t i = 0; i < read.size(); ++i)
            if (read[i].input.starts_with('='))
                out.push_back({s, static_cast<std::uint32_t>(i / cols), static_cast<std::uint32_t>(i % cols)});
    }
    return out;
}

std::optional<std::uint32_t> sheet_named(const book::Book& book, std::string_view name) {
    const std::string wanted = tavrinel_unicode::casing::to_lower_utf8(name);
    for (std::uint32_t s = 0; s < book.sheet_count(); ++s)
        if (tavrinel_unicode::casing::to_lower_utf8(book.sheet_name(s)) == wanted) return s;
    return std::nullopt;
}

namespace {

struct RangeKey {
    std::uint32_t sheet, first_row, first_col, last_row, last_col;
    bool operator==(const RangeKey&) const = default;
};
struct RangeHash {
    std::size_t operator()(const RangeKey& k) const {
        std::uint64_t h = k.sheet;
        // Multiplying before each xor makes the hash depend on the order of the bounds.
        for (const std::uint32_t v : {k.first_row, k.first_col, k.last_row, k.last_col}) h = h * 0x100000001b3ull ^ v;
        return std::hash<std::uint64_t>{}(h);
    }
};
struct CellHash {
    std::size_t operator()(const FormulaCell& c) const {
        // The row takes bits 20 to 51 and the sheet starts at bit 52. A collision costs time but
        // not correctness, as the map compares whole keys.
        return std::hash<std::uint64_t>{}((std::uint64_t{c.sheet} << 52) ^ (std::uint64_t{c.row} << 20) ^ c.col);
    }
};

}  // namespace

std::vector<FormulaCell> find_cycles(const book::Book& book, const std::vector<FormulaCell>& start,
                                     std::uint32_t max_nodes, const std::atomic<bool>* stop) {
    constexpr std::uint32_t RANGE = ~std::uint32_t{0};  // the sheet of a range node's cell
    std::unordered_map<FormulaCell, std::uint32_t, CellHash> node_of;
    std::unordered_map<RangeKey, std::uint32_t, RangeHash> range_of;
    std::vector<FormulaCell> cells;  // a range node's entry has sheet RANGE
    std::vector<std::vector<std::uint32_t>> edges;
    std::vector<std::uint32_t> work;
    std::vector<std::string> sheet_names;  // in lower case, read once per search
    for (std::uint32_t s = 0; s < book.sheet_count(); ++s)
        sheet_names.push_back(tavrinel_unicode::casing::to_lower_utf8(book.sheet_name(s)));
    // Keeps cells and edges the same length, so one index serves both. Either vector may
    // reallocate here, so no reference into them may be held across a call.
    const auto new_node = [&](const FormulaCell& c) {
        const auto index = static_cast<std::uint32_t>(cells.size());
        cells.push_back(c);
        edges.emplace_back();
        return index;
    };
    // Also queues the cell, so its formula gets read. Range nodes go through new_node alone, since
    // their edges are filled on the spot.
    const auto add_cell = [&](const FormulaCell& c) {
        const std::uint32_t index = new_node(c);
        node_of.emplace(c, index);
        work.push_back(index);
        return index;
    };
    // The node of a formula cell `from` refers to; none past the limit.
    const auto cell_node = [&](const FormulaCell& c) -> std::optional<std::uint32_t> {
        // Looked up before the limit is tested, so that edges to known cells are still recorded
        // once the graph is full.
        if (const auto known = node_of.find(c); known != node_of.end()) return known->second;
        if (cells.size() >= max_nodes) return std::nullopt;
        return add_cell(c);
    };
    // The formula cells of a range, read row by row up to the per-reference budget.
    const auto each_formula = [&](std::uint32_t sheet, const grid::Range& r, const auto& take) {
        const std::uint64_t width = std::uint64_t{r.last_col} - r.first_col + 1;
        std::uint64_t budget = READ_PER_REF;
        for (std::uint32_t row = r.first_row; row <= r.last_row && budget > 0; ++row) {
            // The last row read may be cut short: a range of 30 columns and 2,000 rows gives 1,666
            // full rows and then 20 cells.
            const std::uint64_t count = std::min(width, budget);
            budget -= count;
            const auto last_col = static_cast<std::uint32_t>(r.first_col + count - 1);
            const auto read = book.range_cells(sheet, row, r.first_col, row, last_col);
            for (std::size_t i = 0; i < read.size(); ++i)
                if (read[i].input.starts_with('='))
                    take(FormulaCell{sheet, row, static_cast<std::uint32_t>(r.first_col + i)});
        }
    };
    // Duplicates in `start` and cells that hold no formula are dropped here, so callers may pass
    // any touched cells.
    for (const FormulaCell& c : start)
        if (!node_of.contains(c) && book.input(c.sheet, c.row, c.col).starts_with('=')) add_cell(c);
    while (!work.empty()) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) return {};
        const std::uint32_t node = work.back();
        work.pop_back();
        // A copy, because cells grows while this formula's references are followed.
        const FormulaCell at = cells[node];
        for (const SheetRef& ref : refs_with_sheets(book.input(at.sheet, at.row, at.col))) {
            std::uint32_t sheet = at.sheet;
            if (ref.sheet) {
                const std::string wanted = tavrinel_unicode::casing::to_lower_utf8(*ref.sheet);
                const auto found = std::find(sheet_names.begin(), sheet_names.end(), wanted);
                // A reference to a sheet that does not exist adds no edge.
                if (found == sheet_names.end()) continue;
                sheet = static_cast<std::uint32_t>(found - sheet_names.begin());
            }
            const auto [rows, cols] = book.used_range(sheet);
            grid::Range r = ref.range;
            // Cells past the used range hold no formulas. This test also catches a sheet with no
            // rows or columns before the subtractions below.
            if (r.first_row >= rows || r.first_col >= cols) continue;
            r.last_row = std::min(r.last_row, rows - 1);
            r.last_col = std::min(r.last_col, cols - 1);
            if (r.first_row == r.last_row && r.first_col == r.last_col) {
                const FormulaCell target{sheet, r.first_row, r.first_col};
                if (!node_of.contains(target) && !book.input(sheet, r.first_row, r.first_col).starts_with('='))
                    continue;
                if (const auto to = cell_node(target)) edges[node].push_back(*to);
                continue;
            }
            // The key is taken after clamping, so in a sheet of 50 rows A1:A100 and A1:A200 share
            // one node.
            const RangeKey key{sheet, r.first_row, r.first_col, r.last_row, r.last_col};
            if (const auto known = range_of.find(key); known != range_of.end()) {
                edges[node].push_back(known->second);
                continue;
            }
            if (cells.size() >= max_nodes) continue;
            const std::uint32_t range = new_node({RANGE, 0, 0});
            range_of.emplace(key, range);
            edges[node].push_back(range);
            each_formula(sheet, r, [&](const FormulaCell& target) {
                if (const auto to = cell_node(target)) edges[range].push_back(*to);
            });
        }
    }
    std::vector<FormulaCell> out;
    // With =SUM(A1:A3) in A1 the path runs from A1 to the range node and back to A1. The range
    // node is then dropped, as it is no cell to show.
    for (const std::uint32_t n : cyclic_nodes(edges))
        if (cells[n].sheet != RANGE) out.push_back(cells[n]);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace tavrinel_vizaza::circular

namespace tavrinel_vizaza::app {

std::vector<SheetCell> App::find_cycles(const std::vector<SheetCell>& start) const {
    std::vector<circular::FormulaCell> from;
    from.reserve(start.size());
    for (const SheetCell& c : start) from.push_back({c.sheet, c.row, c.col});
    std::vector<SheetCell> out;
    for (const auto& c : circular::find_cycles(book, from, circular::MAX_NODES)) out.push_back({c.sheet, c.row, c.col});
    return out;
}

void App::scan_circular() {
    std::vector<SheetCell> formulas;
    for (const auto& c : circular::formula_cells(book, circular::SCAN_CELLS))
        formulas.push_back({c.sheet, c.row, c.col});
    // The full scan replaces any pending partial check.
    cells_to_check.clear();
    cycles_revision = edit_revision;
    cycle_cells = find_cycles(formulas);
    new_cycle = !cycle_cells.empty();
}

// Searches again from the edited cells and the old cycles. Without the old ones, a cycle the edits
// do not reach would vanish from cycle_cells, which is replaced whole.
void App::check_cycles_after_edits() {
    cycles_revision = edit_revision;
    std::vector<SheetCell> start = std::move(cells_to_check);
    cells_to_check.clear();
    start.insert(start.end(), cycle_cells.begin(), cycle_cells.end());
    std::vector<SheetCell> found = find_cycles(start);
    // A cell that was not on a cycle before raises new_cycle. A list that shrinks or stays the
    // same does not.
    const bool grew = std::any_of(found.begin(), found.end(), [&](const SheetCell& c) {
        return !std::binary_search(cycle_cells.begin(), cycle_cells.end(), c, before);
    });
    cycle_cells = std::move(found);
    if (grew) new_cycle = true;
}

bool App::scan_beside() const {
    std::uint64_t used = 0;
    for (std::uint32_t s = 0; s < book.sheet_count(); ++s) {
        const auto [rows, cols] = book.used_range(s);
        used += std::uint64_t{rows} * cols;
    }
    return used > circular::FOREGROUND_SCAN_CELLS;
}

// `found` may be read only after `ready` is seen true with an acquire load, which pairs with the
// release store at the end. That store also runs when the search was abandoned or ran out of
// memory, with `found` empty, so a waiter still sees the end.
void scan_cycles_into(const book::Book& book, CycleShared& scan) {
    try {
        for (const auto& c : circular::find_cycles(book, circular::formula_cells(book, circular::BACKGROUND_SCAN_CELLS),
                                                   circular::BACKGROUND_MAX_NODES, &scan.abandon))
            scan.found.push_back({c.sheet, c.row, c.col});
    } catch (const std::bad_alloc&) {
        scan.found.clear();
    }
    scan.ready.store(true, std::memory_order_release);
}

std::optional<std::string> App::circular_status() const {
    if (cycle_cells.empty()) return std::nullopt;
    // The list is sorted, so this names the topmost, then leftmost, cell of the active sheet.
    // Cycles on other sheets give the text without an address.
    for (const SheetCell& c : cycle_cells)
        if (c.sheet == active_sheet)
            return std::string(circular::STATUS_TEXT) + ": " + grid::col_name(c.col) + std::to_string(c.row + 1);
    return std::string(circular::STATUS_TEXT);
}

void App::open_circular_list(std::uint64_t at) {
    commit_edit(0, 0);
    if (!cycle_cells.empty()) {
        circular_list = true;
        return;
    }
    say(std::string(circular::NONE_TEXT), false, at);
}

}  // namespace tavrinel_vizaza::app

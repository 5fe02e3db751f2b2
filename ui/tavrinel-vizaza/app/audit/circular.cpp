#include "tavrinel-vizaza/app/audit/circular.h"

#include <algorithm>
#include <unordered_map>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

namespace {

using dep_graph::Key;
using dep_graph::KeyHash;

bool before(const SheetCell& a, const SheetCell& b) {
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
        if (size > budget) continue;
        budget -= size;
        if (size == 0) continue;
        const auto read = book.range_cells(s, 0, 0, rows - 1, cols - 1);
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

}  // namespace tavrinel_vizaza::circular

namespace tavrinel_vizaza::app {

std::vector<SheetCell> App::find_cycles(const std::vector<SheetCell>& start) const {
    std::unordered_map<Key, std::uint32_t, KeyHash> node_of;
    std::vector<SheetCell> cells;
    std::vector<std::vector<std::uint32_t>> edges;
    std::vector<std::uint32_t> work;
    std::vector<std::string> sheet_names;  // in lower case, read once per search
    for (std::uint32_t s = 0; s < book.sheet_count(); ++s)
        sheet_names.push_back(tavrinel_unicode::casing::to_lower_utf8(book.sheet_name(s)));
    const auto add_node = [&](const SheetCell& c) {
        const auto index = static_cast<std::uint32_t>(cells.size());
        node_of.emplace(Key{c.sheet, c.row, c.col}, index);
        cells.push_back(c);
        edges.emplace_back();
        work.push_back(index);
        return index;
    };
    for (const SheetCell& c : start)
        if (!node_of.contains({c.sheet, c.row, c.col}) && book.input(c.sheet, c.row, c.col).starts_with('='))
            add_node(c);
    while (!work.empty()) {
        const std::uint32_t node = work.back();
        work.pop_back();
        const SheetCell at = cells[node];
        for (const circular::SheetRef& ref : circular::refs_with_sheets(book.input(at.sheet, at.row, at.col))) {
            std::uint32_t sheet = at.sheet;
            if (ref.sheet) {
                const std::string wanted = tavrinel_unicode::casing::to_lower_utf8(*ref.sheet);
                const auto found = std::find(sheet_names.begin(), sheet_names.end(), wanted);
                if (found == sheet_names.end()) continue;
                sheet = static_cast<std::uint32_t>(found - sheet_names.begin());
            }
            const auto [rows, cols] = book.used_range(sheet);
            grid::Range r = ref.range;
            if (r.first_row >= rows || r.first_col >= cols) continue;
            r.last_row = std::min(r.last_row, rows - 1);
            r.last_col = std::min(r.last_col, cols - 1);
            // Read whole rows at once, only as far as the per-reference budget.
            const std::uint64_t width = std::uint64_t{r.last_col} - r.first_col + 1;
            std::uint64_t budget = circular::READ_PER_REF;
            for (std::uint32_t row = r.first_row; row <= r.last_row && budget > 0; ++row) {
                const std::uint64_t take = std::min(width, budget);
                budget -= take;
                const auto last_col = static_cast<std::uint32_t>(r.first_col + take - 1);
                const auto read = book.range_cells(sheet, row, r.first_col, row, last_col);
                for (std::size_t i = 0; i < read.size(); ++i) {
                    if (!read[i].input.starts_with('=')) continue;
                    const SheetCell target{sheet, row, static_cast<std::uint32_t>(r.first_col + i)};
                    const auto known = node_of.find({target.sheet, target.row, target.col});
                    if (known != node_of.end()) {
                        edges[node].push_back(known->second);
                    } else if (cells.size() < circular::MAX_NODES) {
                        const std::uint32_t index = add_node(target);
                        edges[node].push_back(index);
                    }
                }
            }
        }
    }
    std::vector<SheetCell> out;
    for (const std::uint32_t n : circular::cyclic_nodes(edges)) out.push_back(cells[n]);
    std::sort(out.begin(), out.end(), before);
    return out;
}

void App::scan_circular() {
    std::vector<SheetCell> formulas;
    for (const auto& c : circular::formula_cells(book, circular::SCAN_CELLS))
        formulas.push_back({c.sheet, c.row, c.col});
    cells_to_check.clear();
    cycles_revision = edit_revision;
    cycle_cells = find_cycles(formulas);
    new_cycle = !cycle_cells.empty();
}

void App::check_cycles_after_edits() {
    cycles_revision = edit_revision;
    std::vector<SheetCell> start = std::move(cells_to_check);
    cells_to_check.clear();
    start.insert(start.end(), cycle_cells.begin(), cycle_cells.end());
    std::vector<SheetCell> found = find_cycles(start);
    const bool grew = std::any_of(found.begin(), found.end(), [&](const SheetCell& c) {
        return !std::binary_search(cycle_cells.begin(), cycle_cells.end(), c, before);
    });
    cycle_cells = std::move(found);
    if (grew) new_cycle = true;
}

std::optional<std::string> App::circular_status() const {
    if (cycle_cells.empty()) return std::nullopt;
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

// Row and column insertion and deletion, shifting part of a band, and moving
// a block of cells, with formulas, names, tables and hidden rows following.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <tuple>

#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/book/name_index.h"
#include "tavrinel-calc/casefold.h"
#include "tavrinel-calc/formula/adjust.h"

namespace tavrinel_calc::book {

namespace {

using ast::SheetMap;
using ast::SheetRef;
using Cross = std::optional<std::pair<std::uint32_t, std::uint32_t>>;

constexpr std::string_view PART_OF_ARRAY = "Нельзя изменить часть массива";
constexpr std::string_view PAST_EDGE = "ячейки вышли бы за край листа / cells would be pushed off the sheet";

// Accepts a qualifier naming `sheet`, and the unqualified one where `own` says
// the formula or name stands on that sheet.
ast::SheetTest qualifier_test(const std::string& sheet, bool own) {
    return [&sheet, own](const SheetRef& q) {
        if (q.is_own()) return own;
        auto* named = std::get_if<SheetRef::Named>(&q.v);
        return named && casefold::name_equal(named->name.view(), sheet);
    };
}

struct Band {
    bool columns;
    std::uint32_t at;
    std::int64_t delta;
    Cross cross;

    std::uint32_t limit() const { return columns ? COLS : ROWS; }
    std::uint32_t across_last() const { return columns ? ROWS - 1 : COLS - 1; }
    // First index after a deletion, saturating at 2^32 - 1.
    std::uint64_t end() const {
        return std::min<std::uint64_t>(std::uint64_t(at) + std::uint64_t(-delta), 4'294'967'295u);
    }
    std::uint32_t along(std::uint32_t r, std::uint32_t c) const { return columns ? c : r; }
    std::uint32_t across(std::uint32_t r, std::uint32_t c) const { return columns ? r : c; }
    bool in_cross(std::uint32_t x) const { return !cross || (x >= cross->first && x <= cross->second); }
    // The point rule: where index x goes, none when the cell is discarded.
    std::optional<std::uint32_t> point(std::uint32_t x) const {
        if (x < at) return x;
        if (delta > 0) {
            std::uint64_t moved = std::uint64_t(x) + std::uint64_t(delta);
            if (moved >= limit()) return std::nullopt;
            return std::uint32_t(moved);
        }
        if (x < end()) return std::nullopt;
        return std::uint32_t(std::uint64_t(x) - std::uint64_t(-delta));
    }
};

// A legacy array formula that the edit would cut: its range meets the
// changed part of the band without lying wholly inside or beyond it.
bool cuts_array(const Band& b, std::uint64_t a1, std::uint64_t a2, std::uint64_t b1, std::uint64_t b2) {
    std::uint32_t first = b.cross ? b.cross->first : 0, last = b.cross ? b.cross->second : b.across_last();
    if (!(a1 <= last && b2 >= b.at && a2 >= first)) return false;
    if (a1 < first || a2 > last || b1 < b.at) return true;
    return b.delta < 0 && b1 <= b.end() - 1 && b.end() - 1 < b2;
}

// Every refusal of a band edit, checked before anything changes.
EditResult check_band(const Sheet& sh, const Band& b, bool arrays) {
    bool part_of_array = false, past_edge = false;
    if (arrays)
        sh.cells.for_each([&](std::uint32_t r, std::uint32_t c, const Cell& cell) {
            if (!cell.formula || !cell.formula->array) return;
            const Extent& e = *cell.formula->array;
            std::uint64_t ar1 = r, ar2 = std::uint64_t(r) + e.rows - 1, ac1 = c, ac2 = std::uint64_t(c) + e.cols - 1;
            std::uint64_t x1 = b.columns ? ar1 : ac1, x2 = b.columns ? ar2 : ac2;
            std::uint64_t y1 = b.columns ? ac1 : ar1, y2 = b.columns ? ac2 : ar2;
            if (cuts_array(b, x1, x2, y1, y2)) part_of_array = true;
            // An array moved whole must still fit on the sheet.
            if (b.delta > 0 && y1 >= b.at && b.in_cross(b.across(r, c)) && y2 + std::uint64_t(b.delta) >= b.limit())
                past_edge = true;
        });
    if (part_of_array) return std::unexpected(std::string(PART_OF_ARRAY));
    if (b.delta <= 0) return {};
    // Cells, and cells showing a spill, that an insertion would push off the sheet.
    std::uint32_t first_lost = std::uint32_t(std::max<std::int64_t>(std::int64_t(b.limit()) - b.delta, 0));
    first_lost = std::max(first_lost, b.at);
    auto lost = [&](std::uint32_t r, std::uint32_t c) {
        return b.along(r, c) >= first_lost && b.in_cross(b.across(r, c));
    };
    auto mark = [&](std::uint32_t r, std::uint32_t c, const Cell&) {
        if (lost(r, c)) past_edge = true;
    };
    if (!b.columns)
        sh.cells.for_each_in(first_lost, 0, ROWS - 1, COLS - 1, mark);
    else
        sh.cells.for_each_in(0, first_lost, ROWS - 1, COLS - 1, mark);
    for (const auto& [covered, anchor] : sh.spill_anchors)
        if (lost(packed_row(covered), packed_col(covered))) past_edge = true;
    if (past_edge) return std::unexpected(std::string(PAST_EDGE));
    return {};
}

// The row-set rule: hidden rows follow an insertion up to the last row and
// are dropped by a deletion.
std::set<std::uint32_t> move_rows(const std::set<std::uint32_t>& rows, const Band& b) {
    std::set<std::uint32_t> out;
    for (std::uint32_t x : rows) {
        if (x < b.at)
            out.insert(x);
        else if (b.delta > 0)
            out.insert(std::uint32_t(std::min<std::uint64_t>(std::uint64_t(x) + std::uint64_t(b.delta), ROWS - 1)));
        else if (x >= b.end())
            out.insert(std::uint32_t(std::uint64_t(x) - std::uint64_t(-b.delta)));
    }
    return out;
}

ast::Expr restructured(const ast::Expr& e, const ast::SheetTest& test, const Band& b) {
    return ast::restructure_band(e, test, b.columns, b.at, b.delta, b.cross);
}

// What each tree of one sheet's formulas allows, worked out once per tree:
// the cells of a filled range share one. A few recent trees are kept, which
// is enough for cells met row by row.
class ReachMemo {
  public:
    ReachMemo(const ast::SheetTest& test, bool columns) : test_(test), columns_(columns) {}
    const ast::BandReach& of(const Formula& f) {
        std::uint64_t h = std::uint64_t(reinterpret_cast<std::uintptr_t>(f.expr.get())) * 0x9E3779B97F4A7C15ull;
        Slot& s = slots_[h >> 58];
        if (s.tree != f.expr || s.offsets != f.offsets)
            s = {f.expr, f.offsets, ast::band_reach(*f.expr, test_, columns_, f.offsets)};
        return s.reach;
    }

  private:
    // Held, so that no tree freed meanwhile leaves its address to another.
    struct Slot {
        ExprPtr tree;
        bool offsets = false;
        ast::BandReach reach;
    };
    const ast::SheetTest& test_;
    bool columns_;
    std::array<Slot, 64> slots_{};
};

// Moves the references of the formula at (r, c) after a whole-line edit;
// false when it reads other cells afterwards (its tree then rewritten).
// Trees are never changed where they lie: other cells, copies of the
// workbook and callers may hold the same one.
bool move_refs(Formula& f, ReachMemo& memo, const ast::SheetTest& test, const Band& b, std::uint32_t r, std::uint32_t c,
               std::int64_t cell_move) {
    if (!f.expr) return true;
    // In offset form the tree reads from the cell's line, so it moves with
    // the cell; as written, it names lines.
    const ast::BandReach& reach = memo.of(f);
    if (f.offsets ? reach.moves_with(b.along(r, c), cell_move, b.columns, b.at, b.delta) : reach.stays(b.at))
        return true;
    f.settle(r, c);
    auto copy = std::make_shared<ast::Expr>(*f.expr);
    if (ast::translate(*copy, test, b.columns, b.at, b.delta)) {
        f.expr = std::move(copy);
        return true;
    }
    f.expr = std::make_shared<ast::Expr>(restructured(*f.expr, test, b));
    return false;
}

// The formulas a whole-line edit of sheet `s` may change: the pinned ones
// wherever they stand, and on the edited sheet those close enough to the
// edited lines, or to the sheet's edge, for their references to meet them.
// Every other formula reads only cells of its own sheet through relative
// references, which move with it. In key order, each once.
std::vector<graph::CellKey> touched(const Workbook& wb, std::size_t s, const Band& b) {
    std::vector<graph::CellKey> out = wb.graph->pinned_cells();
    const std::int64_t reach = wb.graph->reach(s, b.columns), limit = b.limit();
    const std::int64_t edited_end = b.delta > 0 ? b.at : std::int64_t(std::min<std::uint64_t>(b.end(), limit));
    auto lines = [&](std::int64_t lo, std::int64_t up) {
        lo = std::max<std::int64_t>(lo, 0), up = std::min<std::int64_t>(up, limit - 1);
        if (lo > up) return;
        auto visit = [&](std::uint32_t r, std::uint32_t c, const Cell& cell) {
            if (cell.formula) out.push_back({s, r, c});
        };
        if (b.columns)
            wb.sheets[s].cells.for_each_in(0, std::uint32_t(lo), ROWS - 1, std::uint32_t(up), visit);
        else
            wb.sheets[s].cells.for_each_in(std::uint32_t(lo), 0, std::uint32_t(up), COLS - 1, visit);
    };
    const std::int64_t near_lo = std::int64_t(b.at) - reach, near_hi = edited_end + reach;
    lines(near_lo, near_hi);
    // Near the edge, relative references may be pushed off the sheet.
    if (b.delta > 0) lines(std::max(limit - b.delta - reach, near_hi + 1), limit - 1);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// A whole-line edit of a workbook without spills, legacy arrays or circular
// references: cells and the graph are renumbered in place; the formulas
// whose references meet the edit are returned (at their new places), out of
// the graph, to be computed again. None, with nothing changed, where it
// does not apply.
std::optional<std::vector<graph::CellKey>> move_lines(Workbook& wb, std::size_t s, const Band& b, bool arrays) {
    if (arrays || b.cross || !wb.spills.empty() || !wb.circular.empty() || wb.sheets[s].cells.has_beyond())
        return std::nullopt;
    const std::string target = wb.sheets[s].name;
    std::vector<ast::SheetTest> tests;
    std::vector<std::unique_ptr<ReachMemo>> memos;
    tests.reserve(wb.sheets.size());
    for (std::size_t i = 0; i < wb.sheets.size(); ++i) {
        tests.push_back(qualifier_test(target, i == s));
        memos.push_back(std::make_unique<ReachMemo>(tests.back(), b.columns));
    }
    std::vector<graph::CellKey> changed;
    for (graph::CellKey key : touched(wb, s, b)) {
        Formula* f = wb.formula_at(key.sheet, key.row, key.col);
        if (!f) continue;
        const std::size_t i = key.sheet;
        const std::uint32_t r = key.row, c = key.col;
        std::optional<std::uint32_t> line = i == s ? b.point(b.along(r, c)) : b.along(r, c);
        // A blocked spill may find room once lines move.
        bool spill_error = f->result.is_error() && f->result.error() == value::ErrorKind::Spill;
        std::int64_t cell_move = line ? std::int64_t(*line) - std::int64_t(b.along(r, c)) : 0;
        bool clean = line && move_refs(*f, *memos[i], tests[i], b, r, c, cell_move) && !spill_error;
        if (!clean) {
            wb.graph.own().remove(key);
            wb.dirty.erase(key);
        }
        if (!line) continue;
        (b.columns ? key.col : key.row) = *line;
        if (!clean) changed.push_back(key);
    }
    wb.sheets[s].cells.shift_lines(b.columns, b.at, b.delta);
    wb.graph.own().renumber(s, b.columns, b.at, b.delta);
    graph::CellSet dirty;
    dirty.reserve(wb.dirty.size());
    wb.dirty.for_each([&](graph::CellKey k) {
        if (k.sheet == s) {
            auto x = b.point(b.along(k.row, k.col));
            if (!x) return;
            (b.columns ? k.col : k.row) = *x;
        }
        dirty.insert(k);
    });
    wb.dirty = std::move(dirty);
    return changed;
}

// Whether any formula holds a spilled or legacy array extent: edits then
// take the full path, and the band check looks for arrays it would cut.
bool any_arrays(Workbook& wb) {
    if (!wb.may_hold_arrays) return false;
    for (const Sheet& sh : wb.sheets) {
        if (!sh.spill_anchors.empty()) return true;
        bool found = false;
        sh.cells.for_each([&](std::uint32_t, std::uint32_t, const Cell& cell) {
            if (cell.formula && (cell.formula->array || cell.formula->spill)) found = true;
        });
        if (found) return true;
    }
    wb.may_hold_arrays = false;
    return false;
}

// After move_lines and the names and tables: the formulas whose references
// met the edit re-enter the graph and are computed again with their dependants.
void settle_moved(Workbook& wb, const std::vector<graph::CellKey>& changed) {
    eval::NameScope names(wb.names);
    // One walk for them all: the cells of a filled range share a tree.
    graph::PrecedentWalk walk(wb);
    std::vector<graph::Area> areas;
    for (const graph::CellKey& k : changed) {
        Formula* f = wb.formula_at(k.sheet, k.row, k.col);
        if (!f) continue;
        f->state = FormulaState::Pending;
        wb.dirty.insert(k);
        if (!f->expr) continue;
        areas.clear();
        graph::PrecedentFlags p = walk.run(k.sheet, k.row, k.col, *f->expr, f->offsets, areas);
        wb.graph.own().insert(k, areas, p.is_volatile, p.pinned);
    }
    for (const graph::CellKey& k : changed) wb.changed(k.sheet, k.row, k.col);
}

}  // namespace

EditResult Workbook::restructure_band(std::size_t s, bool columns, std::uint32_t at, std::int64_t delta, Cross cross) {
    if (delta == 0 || s >= sheets.size()) return {};
    Band b{columns, at, delta, cross};
    const bool arrays = any_arrays(*this);
    if (auto ok = check_band(sheets[s], b, arrays); !ok) return ok;
    const std::string target = sheets[s].name;
    if (!columns && !cross) {
        sheets[s].hidden_rows = move_rows(sheets[s].hidden_rows, b);
        sheets[s].filtered_rows = move_rows(sheets[s].filtered_rows, b);
    }
    auto moved_in_place = move_lines(*this, s, b, arrays);
    for (std::size_t i = 0; i < sheets.size() && !moved_in_place; ++i) {
        ast::SheetTest test = qualifier_test(target, i == s);
        CellMap moved;
        sheets[i].cells.for_each_mut([&](std::uint32_t r, std::uint32_t c, Cell& cell) {
            if (cell.formula) {
                cell.formula->settle(r, c);
                if (cell.formula->expr)
                    cell.formula->expr = std::make_shared<ast::Expr>(restructured(*cell.formula->expr, test, b));
                cell.formula->spill.reset();
                cell.formula->state = FormulaState::Pending;
            }
            std::uint32_t nr = r, nc = c;
            if (i == s && b.in_cross(b.across(r, c))) {
                auto x = b.point(b.along(r, c));
                if (!x) return;
                (columns ? nc : nr) = *x;
            }
            moved.set(nr, nc, std::move(cell));
        });
        sheets[i].cells = std::move(moved);
        sheets[i].spill_anchors.clear();
    }
    for (DefinedName& n : names)
        if (n.expr)
            n.expr = std::make_shared<ast::Expr>(restructured(*n.expr, qualifier_test(target, n.scope == s), b));
    std::erase_if(tables, [&](tables::Table& t) {
        if (t.sheet != s) return false;
        Area& a = t.area;
        if (cross) {
            std::uint32_t x1 = columns ? a.row1 : a.col1, x2 = columns ? a.row2 : a.col2;
            if (x1 < cross->first || x2 > cross->second) return false;
        }
        std::uint32_t& y1 = columns ? a.col1 : a.row1;
        std::uint32_t& y2 = columns ? a.col2 : a.row2;
        auto span = ast::move_span(y1, y2, at, delta, b.limit());
        if (!span) return true;
        y1 = span->first;
        y2 = span->second;
        return false;
    });
    if (moved_in_place) {
        settle_moved(*this, *moved_in_place);
        return {};
    }
    spills.clear();
    circular.clear();
    dirty.clear();
    graph = graph::Graph::rebuild(*this);
    mark_all_dirty();
    return {};
}

EditResult Workbook::insert_rows(std::size_t s, std::uint32_t at, std::uint32_t count) {
    return restructure_band(s, false, at, std::int64_t(count), std::nullopt);
}
EditResult Workbook::insert_cols(std::size_t s, std::uint32_t at, std::uint32_t count) {
    return restructure_band(s, true, at, std::int64_t(count), std::nullopt);
}
EditResult Workbook::delete_rows(std::size_t s, std::uint32_t at, std::uint32_t count) {
    return restructure_band(s, false, at, -std::int64_t(count), std::nullopt);
}
EditResult Workbook::delete_cols(std::size_t s, std::uint32_t at, std::uint32_t count) {
    return restructure_band(s, true, at, -std::int64_t(count), std::nullopt);
}

EditResult Workbook::shift_cells(std::size_t s, bool vertical, std::uint32_t at, std::int64_t delta,
                                 std::uint32_t first, std::uint32_t last) {
    if (delta == 0 || s >= sheets.size()) return {};
    Band b{!vertical, at, delta, std::pair{first, last}};
    for (const tables::Table& t : tables) {
        if (t.sheet != s) continue;
        const Area& a = t.area;
        std::uint32_t a1 = vertical ? a.col1 : a.row1, a2 = vertical ? a.col2 : a.row2;
        std::uint32_t b1 = vertical ? a.row1 : a.col1, b2 = vertical ? a.row2 : a.col2;
        bool meets = a1 <= last && a2 >= first && b2 >= at;
        bool refused = meets && (a1 < first || a2 > last);
        // A vertical deletion that takes the table's first row but not its last.
        if (vertical && delta < 0 && a1 >= first && a2 <= last && b2 >= at && at <= b1 && b1 <= b.end() - 1 &&
            b2 > b.end() - 1)
            refused = true;
        if (refused)
            return std::unexpected("Нельзя сдвинуть ячейки таблицы «" + t.name + "»: сдвиг задевает её не целиком");
    }
    return restructure_band(s, !vertical, at, delta, std::pair{first, last});
}

namespace {

// A legacy array formula of `sh` whose range meets `rect` without lying inside it.
bool cuts_array_block(const Sheet& sh, const Area& rect) {
    bool cut = false;
    sh.cells.for_each([&](std::uint32_t r, std::uint32_t c, const Cell& cell) {
        if (!cell.formula || !cell.formula->array) return;
        std::uint64_t r2 = std::uint64_t(r) + cell.formula->array->rows - 1,
                      c2 = std::uint64_t(c) + cell.formula->array->cols - 1;
        bool meets = r <= rect.row2 && r2 >= rect.row1 && c <= rect.col2 && c2 >= rect.col1;
        bool inside = r >= rect.row1 && r2 <= rect.row2 && c >= rect.col1 && c2 <= rect.col2;
        if (meets && !inside) cut = true;
    });
    return cut;
}

}  // namespace

EditResult Workbook::move_range(std::size_t from, Area block, std::size_t to, std::uint32_t to_row,
                                std::uint32_t to_col) {
    if (from >= sheets.size() || to >= sheets.size() || block.row2 < block.row1 || block.col2 < block.col1)
        return std::unexpected(std::string("неверный блок / bad block"));
    std::uint64_t last_row = std::uint64_t(to_row) + (block.row2 - block.row1);
    std::uint64_t last_col = std::uint64_t(to_col) + (block.col2 - block.col1);
    if (last_row > ROWS - 1 || last_col > COLS - 1) return std::unexpected(std::string("Блок не помещается на листе"));
    if (from == to && to_row == block.row1 && to_col == block.col1) return {};
    block.sheet = from;
    Area dest{to, to_row, to_col, std::uint32_t(last_row), std::uint32_t(last_col)};
    if (cuts_array_block(sheets[from], block) || cuts_array_block(sheets[to], dest))
        return std::unexpected(std::string(PART_OF_ARRAY));

    const std::string source = sheets[from].name, target = sheets[to].name;
    const bool same = from == to;
    ast::Relocation reloc;
    reloc.row_delta = std::int64_t(to_row) - std::int64_t(block.row1);
    reloc.col_delta = std::int64_t(to_col) - std::int64_t(block.col1);
    reloc.top = block.row1, reloc.left = block.col1, reloc.bottom = block.row2, reloc.right = block.col2;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        reloc.on_source = qualifier_test(source, i == from);
        reloc.target =
            same ? std::nullopt
                 : std::optional<SheetRef>(i == to ? SheetRef{} : SheetRef{SheetRef::Named{ast::SharedText(target)}});
        sheets[i].cells.for_each_mut([&](std::uint32_t r, std::uint32_t c, Cell& cell) {
            if (!cell.formula) return;
            cell.formula->settle(r, c);
            if (cell.formula->expr)
                cell.formula->expr = std::make_shared<ast::Expr>(ast::relocate(*cell.formula->expr, reloc));
            cell.formula->spill.reset();
            cell.formula->state = FormulaState::Pending;
        });
    }
    reloc.target = same ? std::nullopt : std::optional<SheetRef>(SheetRef{SheetRef::Named{ast::SharedText(target)}});
    for (DefinedName& n : names) {
        reloc.on_source = qualifier_test(source, n.scope == from);
        if (n.expr) n.expr = std::make_shared<ast::Expr>(ast::relocate(*n.expr, reloc));
    }

    // A row at a time, in the order that takes each source row before
    // anything lands on it: no buffer of the whole block, which a large
    // block allocated and faulted in afresh on every move.
    std::vector<std::pair<std::uint32_t, Cell>> run;
    // Rows whose source and landing lie past every page take and land
    // nothing: a whole column's move walks only the rows held.
    const std::int64_t held = std::max(std::int64_t(sheets[from].cells.rows_paged()),
                                       std::int64_t(sheets[to].cells.rows_paged()) - reloc.row_delta);
    const std::uint32_t last = std::uint32_t(std::min<std::int64_t>(block.row2, held - 1));
    for (std::uint32_t k = 0; held > block.row1 && k <= last - block.row1; ++k) {
        const std::uint32_t r = same && reloc.row_delta > 0 ? last - k : block.row1 + k;
        const std::uint32_t at = std::uint32_t(r + reloc.row_delta);
        run.clear();
        sheets[from].cells.take_in(r, block.col1, r, block.col2, [&](std::uint32_t, std::uint32_t c, Cell&& cell) {
            run.emplace_back(std::uint32_t(c + reloc.col_delta), std::move(cell));
        });
        sheets[to].cells.take_in(at, dest.col1, at, dest.col2, [](std::uint32_t, std::uint32_t, Cell&&) {});
        if (run.empty()) continue;
        if (!same)
            for (auto& [c, cell] : run) {
                if (!cell.formula || !cell.formula->expr) continue;
                ast::Expr pinned = ast::pin_sheet(*cell.formula->expr, source);
                cell.formula->expr = std::make_shared<ast::Expr>(ast::map_sheets(pinned, [&](const SheetRef& q) {
                    auto* named = std::get_if<SheetRef::Named>(&q.v);
                    return named && casefold::name_equal(named->name.view(), target) ? SheetMap::replace(SheetRef{})
                                                                                     : SheetMap::keep();
                }));
            }
        sheets[to].cells.put_run(at, run);
    }
    for (tables::Table& t : tables) {
        if (t.sheet != from) continue;
        Area& a = t.area;
        if (a.row1 < block.row1 || a.row2 > block.row2 || a.col1 < block.col1 || a.col2 > block.col2) continue;
        a.row1 = std::uint32_t(a.row1 + reloc.row_delta), a.row2 = std::uint32_t(a.row2 + reloc.row_delta);
        a.col1 = std::uint32_t(a.col1 + reloc.col_delta), a.col2 = std::uint32_t(a.col2 + reloc.col_delta);
        t.sheet = a.sheet = to;
    }
    for (Sheet& sh : sheets) sh.spill_anchors.clear();
    spills.clear();
    circular.clear();
    dirty.clear();
    graph = graph::Graph::rebuild(*this);
    mark_all_dirty();
    return {};
}

EditResult Workbook::carry_rows(std::size_t s, std::uint32_t first, std::uint32_t last, std::uint32_t c1,
                                std::uint32_t c2, std::span<const std::uint32_t> sources,
                                std::vector<std::pair<std::uint32_t, std::uint32_t>>* formulas) {
    if (s >= sheets.size() || last < first || last >= ROWS || c2 < c1 || c2 >= COLS ||
        sources.size() > std::size_t(last - first) + 1)
        return std::unexpected(std::string("неверный блок / bad block"));
    std::vector<bool> listed(std::size_t(last - first) + 1, false);
    for (std::uint32_t r : sources) {
        if (r < first || r > last || listed[r - first])
            return std::unexpected(std::string("неверные строки блока / bad rows of the block"));
        listed[r - first] = true;
    }
    Sheet& sh = sheets[s];
    // A spill's cells are not cells of the map: such a block takes the edits' way.
    bool arrays = !spills.empty() || !sh.spill_anchors.empty();
    sh.cells.for_each_in(first, c1, last, c2, [&](std::uint32_t, std::uint32_t, const Cell& cell) {
        if (cell.formula && (cell.formula->array || cell.formula->spill || !cell.formula->expr)) arrays = true;
    });
    if (arrays) return std::unexpected(std::string(PART_OF_ARRAY));

    struct Taken {
        std::uint32_t col;
        Cell cell;
    };
    std::vector<std::vector<Taken>> rows(listed.size());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keys;
    sh.cells.for_each_in(first, c1, last, c2,
                         [&](std::uint32_t r, std::uint32_t c, const Cell&) { keys.emplace_back(r, c); });
    for (auto [r, c] : keys) {
        Cell* cell = sh.cells.find(r, c);
        if (cell->formula) {
            Cell kept;
            kept.formula = std::make_unique<Formula>();
            kept.formula->expr = cell->formula->tree(r, c);
            rows[r - first].push_back({c, std::move(kept)});
            remove_formula(s, r, c);
        } else {
            rows[r - first].push_back({c, std::move(*cell)});
            sh.cells.erase(r, c);
        }
    }
    std::vector<FormulaTree> trees;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> placed;
    for (std::size_t k = 0; k < sources.size(); ++k) {
        const std::uint32_t target = first + std::uint32_t(k);
        const std::int64_t dr = std::int64_t(target) - sources[k];
        for (Taken& t : rows[sources[k] - first]) {
            if (t.cell.formula) {
                ExprPtr tree = std::move(t.cell.formula->expr);
                if (dr != 0 && tree) tree = std::make_shared<const ast::Expr>(ast::shift(*tree, dr, 0));
                trees.push_back({target, t.col, std::move(tree), false});
                if (formulas) formulas->emplace_back(target, t.col);
            } else {
                sh.cells.set(target, t.col, std::move(t.cell));
                placed.emplace_back(target, t.col);
            }
        }
    }
    set_formula_trees(s, trees);
    // What read the block reads it again: the cells that left and the values that came.
    if (!graph->no_dependents()) {
        for (auto [r, c] : keys) changed(s, r, c);
        for (auto [r, c] : placed) changed(s, r, c);
    }
    return {};
}

}  // namespace tavrinel_calc::book

#include "tavrinel-calc-xlsx/convert/cells.h"

#include <algorithm>
#include <unordered_map>

#include "tavrinel-calc-xlsx/convert/legacy.h"
#include "tavrinel-calc-xlsx/sheet/filter_rows.h"
#include "tavrinel-calc/book/formula_cache.h"
#include "tavrinel-calc/format/display.h"
#include "tavrinel-calc/format/locale.h"
#include "tavrinel-calc/formula/adjust.h"

namespace tavrinel_calc_xlsx::convert {

namespace book = tavrinel_calc::book;
namespace ast = tavrinel_calc::ast;
using tavrinel_calc::value::Value;

bool in_grid(std::uint32_t row, std::uint32_t col) {
    return row < book::ROWS && col < book::COLS;
}

CoveredAreas::CoveredAreas(std::span<const CellData> cells) {
    for (const CellData& c : cells) {
        if (!c.formula || c.formula->second.tag != FormulaKind::Tag::Array) continue;
        auto area = sheet_layout::parse_area(c.formula->second.array_ref);
        if (!area || (area->first_row == area->last_row && area->first_col == area->last_col)) continue;
        areas_.push_back({*area, c.row, c.col});
    }
    std::stable_sort(areas_.begin(), areas_.end(),
                     [](const Area& a, const Area& b) { return a.area.first_row < b.area.first_row; });
    std::uint32_t reach = 0;
    for (const Area& a : areas_) reach_.push_back(reach = std::max(reach, a.area.last_row));
}

bool CoveredAreas::covers(std::uint32_t row, std::uint32_t col) const {
    // Areas starting at or above the row, walked upwards while one of them
    // may still reach down to it.
    auto end = std::upper_bound(areas_.begin(), areas_.end(), row,
                                [](std::uint32_t r, const Area& a) { return r < a.area.first_row; });
    for (auto i = std::size_t(end - areas_.begin()); i-- > 0;) {
        if (reach_[i] < row) break;
        const Area& a = areas_[i];
        if (a.area.contains(row, col) && !(a.row == row && a.col == col)) return true;
    }
    return false;
}

namespace {

std::string parse_failure(const tavrinel_calc::lexer::ParseError& e) {
    return std::string(e.message) + " (позиция " + std::to_string(e.pos) + ")";
}

// What one distinct tree of a sheet asks for, worked out once: trees of
// cells filled with one relative formula are shared.
struct TreeFacts {
    book::ExprPtr tree;  // held, so that its address names no other tree
    bool invalid_union = false;
    book::ExprPtr stored;  // with the implicit intersection where due
};

}  // namespace

void add_tables(book::Workbook& workbook, std::span<const tables::TableData> tables) {
    for (const tables::TableData& t : tables) {
        auto area = sheet_layout::parse_area(t.range);
        if (!area) continue;
        tavrinel_calc::tables::Table table;
        table.name = t.name;
        table.sheet = t.sheet;
        table.area = {t.sheet, area->first_row, area->first_col, area->last_row, area->last_col};
        table.header_rows = t.header_rows;
        table.totals_rows = t.totals_rows;
        table.columns = t.columns;
        workbook.add_table(std::move(table));
    }
}

void store_cells(book::Workbook& workbook, std::size_t sheet, std::string_view sheet_name,
                 std::span<const CellData> cells, import::Report& report, bool keep_stored) {
    const CoveredAreas covered(cells);
    // Held for this sheet alone: a sheet has few distinct relative forms.
    book::FormulaCache cache(std::size_t(1) << 28, tavrinel_calc::parser::Origin::Stored);
    std::unordered_map<const ast::Expr*, TreeFacts> facts;
    // Formulas stored as parsed go in one batch, which the workbook enters
    // in one pass without parsing them again. Anything else stored at or
    // before the batch's last cell enters the batch first, so that a cell
    // the file gives twice ends as its later entry says.
    std::vector<book::FormulaTree> batch;
    std::uint64_t batch_last = 0;
    auto flush = [&] {
        if (batch.empty()) return;
        workbook.set_formula_trees(sheet, batch);
        batch.clear();
    };
    auto before_store = [&](const CellData& c) {
        if (!batch.empty() && book::pack(c.row, c.col) <= batch_last) flush();
    };
    auto issue = [&](const CellData& c, std::string message, bool keep_value) {
        report.issues.push_back({c.formula->first, message.empty() ? std::string(import::msg::NOT_TAKEN) : message,
                                 import::CellPlace{std::string(sheet_name), c.row, c.col}});
        if (keep_value) {
            before_store(c);
            workbook.set_value(sheet, c.row, c.col, c.value);
        }
    };

    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CellData& c = cells[i];
        if (i == 0 || cells[i - 1].row != c.row) {
            // Room for the whole row at once, formulas included: a row
            // entered cell by cell would grow several times.
            std::size_t run = 1;
            while (i + run < cells.size() && cells[i + run].row == c.row) ++run;
            if (run > 1) workbook.sheets[sheet].cells.reserve_row(c.row, run);
        }
        if (!in_grid(c.row, c.col)) continue;
        if (!covered.empty() && covered.covers(c.row, c.col)) continue;
        if (!c.formula) {
            before_store(c);
            workbook.set_value(sheet, c.row, c.col, c.value);
            continue;
        }
        const auto& [text, kind] = *c.formula;
        std::string_view body = text;
        if (!body.empty() && body.front() == '=') body.remove_prefix(1);
        auto tree = cache.tree(body, c.row, c.col);
        if (!tree) {
            // Array and dynamic formulas are refused for the same reason.
            issue(c, parse_failure(tree.error()), true);
            continue;
        }
        auto [it, fresh] = facts.try_emplace(tree->expr.get());
        TreeFacts& f = it->second;
        if (fresh) {
            f.tree = tree->expr;
            f.invalid_union = import::invalid_union(*tree->expr);
            // The saving program narrows each range operand to this cell's
            // row or column first, and what is still an array gives its
            // first element.
            std::optional<ast::Expr> narrowed = narrow_operands(*tree->expr);
            if (!tree->expr->is<ast::Expr::Implicit>() && ast::may_return_array(*tree->expr))
                f.stored = std::make_shared<const ast::Expr>(
                    ast::Expr::Implicit{ast::Box(narrowed ? std::move(*narrowed) : ast::Expr(*tree->expr))});
            else if (narrowed)
                f.stored = std::make_shared<const ast::Expr>(std::move(*narrowed));
            else
                f.stored = tree->expr;
        }
        std::string message = f.invalid_union ? std::string(import::msg::UNION_OF_VALUES) : std::string();

        if (kind.tag == FormulaKind::Tag::Array) {
            before_store(c);
            std::uint32_t rows = 1, cols = 1;
            if (auto area = sheet_layout::parse_area(kind.array_ref)) {
                rows = area->last_row - area->first_row + 1;
                cols = area->last_col - area->first_col + 1;
            }
            if (auto stored = workbook.set_array_formula(sheet, c.row, c.col, rows, cols, body); !stored) {
                issue(c,
                      message.empty() ? parse_failure({std::uint32_t(stored.error().position), stored.error().message})
                                      : message,
                      true);
                continue;
            }
        } else if (c.dynamic || f.stored == f.tree) {
            batch.push_back({c.row, c.col, tree->expr, tree->offsets});
            batch_last = std::max(batch_last, book::pack(c.row, c.col));
        } else {
            before_store(c);
            workbook.set_formula_expr(sheet, c.row, c.col, f.stored, tree->offsets);
        }
        if (!message.empty()) issue(c, message, false);
    }
    flush();
    if (!keep_stored) return;
    for (const CellData& c : cells)
        if (c.formula && in_grid(c.row, c.col)) workbook.keep_stored_value(sheet, c.row, c.col, c.value);
}

std::set<std::uint32_t> filter_hidden_rows(const book::Workbook& workbook, std::size_t sheet,
                                           const sheet_layout::SheetLayout& layout, std::span<const CellData> cells,
                                           std::span<const std::string> xf_formats,
                                           std::span<const style::CellStyle> cell_styles) {
    std::set<std::uint32_t> out;
    const auto filters = filter::sheet_filters(workbook, sheet, layout);
    if (filters.empty() || layout.hidden_rows.empty()) return out;
    // Built on the first look at a cell: top-ten and date filters never look.
    std::optional<std::unordered_map<std::uint64_t, std::uint32_t>> styles;
    filter::CellView view = [&](std::uint32_t row, std::uint32_t col) {
        if (!styles) {
            styles.emplace();
            styles->reserve(cells.size());
            for (const CellData& c : cells) styles->insert_or_assign(book::pack(c.row, c.col), c.style);
        }
        std::optional<std::uint32_t> index;
        if (auto it = styles->find(book::pack(row, col)); it != styles->end()) index = it->second;
        std::string_view code = index && *index < xf_formats.size() ? std::string_view(xf_formats[*index]) : "General";
        const style::CellStyle* look = index && *index < cell_styles.size() ? &cell_styles[*index] : nullptr;
        Value v = workbook.value(sheet, row, col);
        filter::CellLook out{
            tavrinel_calc::display::display_in(v, code, tavrinel_calc::locale::EN, workbook.date_system),
            look ? look->fill : std::nullopt, look ? look->font_color : std::nullopt};
        return out;
    };
    for (const sheet_layout::AutoFilter& f : filters) {
        filter::RowFilter rows(workbook, sheet, f);
        for (std::uint32_t r : layout.hidden_rows)
            if (!rows.visible(r, view)) out.insert(r);
    }
    return out;
}

void set_filtered_rows(book::Workbook& workbook, std::size_t sheet, const std::set<std::uint32_t>& hidden,
                       std::set<std::uint32_t> filtered) {
    book::Sheet& sh = workbook.sheets[sheet];
    std::set<std::uint32_t>& held = sh.hidden_rows;
    // When the call is sure to change the sheet (hidden rows to take out,
    // none taken out yet), the workbook's own copy of the hidden rows can be
    // handed back to it; otherwise the plain call decides.
    bool changes = !filtered.empty() && sh.filtered_rows.empty() &&
                   std::includes(hidden.begin(), hidden.end(), filtered.begin(), filtered.end());
    if (!changes || held != hidden) {
        workbook.set_row_visibility(sheet, hidden, std::move(filtered));
        return;
    }
    std::set<std::uint32_t> rows = std::move(held);
    held.clear();
    workbook.set_row_visibility(sheet, std::move(rows), std::move(filtered));
}

}  // namespace tavrinel_calc_xlsx::convert

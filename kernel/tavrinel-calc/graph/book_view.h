// What the dependency graph reads of a workbook: its sheets by name, its
// defined names and tables, its formula cells and the grid's bounds. The
// graph stands below the workbook, which owns one and passes itself as this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace tavrinel_calc::ast {
class Expr;
}

namespace tavrinel_calc::graph {

// Sheet limits: rows 0..1,048,575, columns 0..16,383.
inline constexpr std::uint32_t GRID_ROWS = 1'048'576;
inline constexpr std::uint32_t GRID_COLS = 16'384;

struct Area;

class BookView {
  public:
    // A defined name's formula and the sheet it reads from (none: the sheet
    // of the reference that names it).
    struct NameTree {
        const ast::Expr* expr = nullptr;
        std::optional<std::size_t> scope;
    };
    using FormulaVisit = std::function<void(std::size_t sheet, std::uint32_t row, std::uint32_t col,
                                            const ast::Expr& expr, bool offsets)>;

    virtual std::optional<std::size_t> sheet_by_name(std::string_view name) const = 0;
    // The name as seen from `scope` (the sheet's own name first, then the
    // book's); no tree when there is none or it has no formula.
    virtual NameTree name_tree(std::optional<std::size_t> scope, std::string_view name) const = 0;
    // The area a structured reference names, read at (row, col) of `sheet`.
    virtual bool table_area(std::string_view text, std::size_t sheet, std::uint32_t row, std::uint32_t col,
                            Area& out) const = 0;
    // Every formula cell with a tree, sheet by sheet in key order; names may
    // be looked up meanwhile (and found fast).
    virtual void for_each_formula(const FormulaVisit& visit) const = 0;

  protected:
    ~BookView() = default;
};

}  // namespace tavrinel_calc::graph

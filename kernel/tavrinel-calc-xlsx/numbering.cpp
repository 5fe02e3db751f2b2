/*
 * Turns the optional "r" of rows and cells into zero-based positions, with counters standing in
 * where it is missing or unreadable. row() has to come before the cell() calls of its row, since
 * it sets the row they fall back to and restarts their columns.
 */
#include "tavrinel-calc-xlsx/numbering.h"

#include "tavrinel-calc-xlsx/attr_numbers.h"
#include "tavrinel-calc/formula/address.h"

namespace tavrinel_calc_xlsx::cells {

namespace {

// `attr("r")` inline: it runs for every row and cell of a sheet, in three
// readers.
std::optional<std::string_view> r_of(const tavrinel_xml::Element& e) {
    for (const auto& [name, value] : e.attrs) {
        if (named(name, "r")) return value;
    }
    return std::nullopt;
}

}  // namespace

std::uint32_t Numbering::row(const tavrinel_xml::Element& row_element) {
    return row(r_of(row_element));
}

std::uint32_t Numbering::row(std::optional<std::string_view> r) {
    auto n = r ? numbers::unsigned_as<std::uint32_t>(*r) : std::nullopt;
    // An "r" of "5" gives index 4, and a following row without one gets 5.
    row_ = n ? (*n == 0 ? 0 : *n - 1) : next_row_;
    next_row_ = after(row_);
    next_col_ = 0;
    return row_;
}

std::pair<std::uint32_t, std::uint32_t> Numbering::cell(const tavrinel_xml::Element& cell_element) {
    return cell(r_of(cell_element));
}

std::pair<std::uint32_t, std::uint32_t> Numbering::cell(std::optional<std::string_view> r) {
    std::pair<std::uint32_t, std::uint32_t> at{row_, next_col_};
    if (r) {
        if (auto a = tavrinel_calc::ast::parse_cell(*r))
            at = {std::uint32_t(a->row.index), std::uint32_t(a->col.index)};
    }
    // Just the column is carried on. In the row of index 4, a cell "C9" gives (8, 2), and the next
    // cell without "r" gives (4, 3).
    next_col_ = after(at.second);
    return at;
}

std::size_t cell_bound(const tavrinel_xml::Element& sheet_data) {
    std::size_t n = 0;
    for (const tavrinel_xml::Node& row : sheet_data.children) {
        if (const tavrinel_xml::Element* e = row.element()) n += e->children.size();
    }
    return n;
}

}  // namespace tavrinel_calc_xlsx::cells

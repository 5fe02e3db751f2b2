// The positions of the row elements of a sheetData and of the cells in them.
// The side model's row attributes, the cell reader and the shared-formula
// expansion all number through this one class, so heights, values and
// formulas cannot land on different rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "tavrinel-xml/element.h"

namespace tavrinel_calc_xlsx::cells {

// Whether an element or attribute name is `literal`, compared inline with no
// call: the cell walks check every attribute and child of every cell.
template <std::size_t N>
bool named(std::string_view name, const char (&literal)[N]) {
    return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

class Numbering {
  public:
    // The index of the next row element: its "r" less one ("0" counts as
    // "1"), or the one after the previous row element's when "r" is missing
    // or is no unsigned 32-bit decimal. Starts the row's cell count anew.
    std::uint32_t row(const tavrinel_xml::Element& row_element);
    // The same from the element's first "r" attribute, for readers without a tree.
    std::uint32_t row(std::optional<std::string_view> r);

    // The position (row, column) of the next cell of the current row: its
    // own "r" when that is a cell reference of the grid, otherwise the
    // current row and the column after the previous cell's.
    std::pair<std::uint32_t, std::uint32_t> cell(const tavrinel_xml::Element& cell_element);
    std::pair<std::uint32_t, std::uint32_t> cell(std::optional<std::string_view> r);

  private:
    // Counters stop at their largest value: a row "r" of 4294967295 followed
    // by rows without one must not wrap round to row 0.
    static std::uint32_t after(std::uint32_t i) { return i == UINT32_MAX ? i : i + 1; }

    std::uint32_t next_row_ = 0;
    std::uint32_t row_ = 0;
    std::uint32_t next_col_ = 0;
};

// The number of children of the row elements, at least the number of cells:
// for reserving.
std::size_t cell_bound(const tavrinel_xml::Element& sheet_data);

// Asks the memory for the attributes and children of a row element's
// cells without waiting for them.
inline void prefetch_row(const tavrinel_xml::Node& row_node) {
    const tavrinel_xml::Element* row = row_node.element();
    if (!row) return;
    for (const tavrinel_xml::Node& cell_node : row->children) {
        if (const tavrinel_xml::Element* cell = cell_node.element()) {
            __builtin_prefetch(cell->attrs.data());
            __builtin_prefetch(cell->children.data());
        }
    }
}

// Calls f(cell, row, column) for every "x:c" of every "x:row" of a sheetData,
// in document order and numbered as above; stops early when f returns false,
// and then returns false itself. A plain loop: it visits every cell.
template <class F>
bool each_cell(const tavrinel_xml::Element& sheet_data, F&& f) {
    Numbering numbering;
    const std::vector<tavrinel_xml::Node>& rows = sheet_data.children;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The walk waits on memory: each row's cells and each cell's
        // attributes and children are blocks of their own. Asking for the
        // next row's ahead of time hides much of that wait.
        if (i + 1 < rows.size()) prefetch_row(rows[i + 1]);
        const tavrinel_xml::Element* row = rows[i].element();
        if (!row || row->name != "x:row") continue;
        numbering.row(*row);
        for (const tavrinel_xml::Node& cell_node : row->children) {
            const tavrinel_xml::Element* cell = cell_node.element();
            if (!cell || cell->name != "x:c") continue;
            auto [r, c] = numbering.cell(*cell);
            if (!f(*cell, r, c)) return false;
        }
    }
    return true;
}

}  // namespace tavrinel_calc_xlsx::cells

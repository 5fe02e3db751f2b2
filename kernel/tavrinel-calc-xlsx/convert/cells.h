// The cells of one parsed sheet into the workbook: array ranges that cover
// their cells, the storing rules of formulas, and the import issues of the
// formulas the engine does not take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "tavrinel-calc-xlsx/cells/cell_data.h"
#include "tavrinel-calc-xlsx/convert/report.h"
#include "tavrinel-calc-xlsx/package/tables.h"
#include "tavrinel-calc-xlsx/sheet/area.h"
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"
#include "tavrinel-calc-xlsx/styles/cell_style.h"
#include "tavrinel-calc/book/book.h"

namespace tavrinel_calc_xlsx::convert {

// The cells that array formulas cover, held as their ranges: one formula
// over a whole sheet costs one rectangle, whatever its area.
class CoveredAreas {
  public:
    // The array formulas among `cells`; unreadable ranges cover nothing.
    explicit CoveredAreas(std::span<const CellData> cells);
    bool empty() const { return areas_.empty(); }
    // Inside some array range other than at that range's own formula cell.
    bool covers(std::uint32_t row, std::uint32_t col) const;

  private:
    struct Area {
        sheet_layout::Merge area;
        std::uint32_t row = 0;  // the array formula's cell
        std::uint32_t col = 0;
    };
    std::vector<Area> areas_;           // by first row
    std::vector<std::uint32_t> reach_;  // the largest last row up to each area
};

// Whether a position lies on the sheet; cells beyond it are never stored.
bool in_grid(std::uint32_t row, std::uint32_t col);

// Adds every table whose range reads; the others are left out silently.
void add_tables(tavrinel_calc::book::Workbook& workbook, std::span<const tables::TableData> tables);

// Stores the cells of sheet `sheet` by the conversion's rules and appends
// an issue for every formula the engine does not take as stored; with
// `keep_stored`, each pending formula shows the value the file stores.
void store_cells(tavrinel_calc::book::Workbook& workbook, std::size_t sheet, std::string_view sheet_name,
                 std::span<const CellData> cells, import::Report& report, bool keep_stored = false);

// The rows of `layout`'s hidden rows that its autofilter or a table's own
// filter takes out, with the cells shown in the format their style gives
// (the workbook must be calculated, or show its stored values); none
// without a filter.
std::set<std::uint32_t> filter_hidden_rows(const tavrinel_calc::book::Workbook& workbook, std::size_t sheet,
                                           const sheet_layout::SheetLayout& layout, std::span<const CellData> cells,
                                           std::span<const std::string> xf_formats,
                                           std::span<const style::CellStyle> cell_styles);

// Hands a sheet's filter-hidden rows to the workbook, whose hidden rows were
// set to `hidden` before: as set_row_visibility(sheet, hidden, filtered),
// without copying a sheet's worth of hidden rows again.
void set_filtered_rows(tavrinel_calc::book::Workbook& workbook, std::size_t sheet,
                       const std::set<std::uint32_t>& hidden, std::set<std::uint32_t> filtered);

}  // namespace tavrinel_calc_xlsx::convert

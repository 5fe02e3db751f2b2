// Table parts: a table's name, area, header and totals rows, columns and look.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"
#include "tavrinel-calc/book/book.h"

namespace tavrinel_calc_xlsx::write {

// One name per column of the area: the header cell's text, else the stored
// name, else "Столбец" n; made unique ignoring case with 2, 3, ... appended.
std::vector<std::string> table_columns(const tavrinel_calc::book::Workbook& book,
                                       const tavrinel_calc::tables::Table& table);

// The part of table number `id` (1-based over the package); `layout` may be
// null (the default look). `dxf` registers what the table's colour filters
// name.
std::string table_xml(const tavrinel_calc::book::Workbook& book, const tavrinel_calc::tables::Table& table,
                      std::size_t id, const sheet_layout::SheetLayout* layout, const cond::DxfRegistrar& dxf);

}  // namespace tavrinel_calc_xlsx::write

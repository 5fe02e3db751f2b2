// A parsed package into the formula engine's workbook, with the report of
// the formulas the engine does not take, and the look of each cell beside it.
#pragma once

#include <expected>

#include "tavrinel-calc-xlsx/convert/cell_maps.h"
#include "tavrinel-calc-xlsx/convert/report.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc/book/book.h"

namespace tavrinel_calc_xlsx {

struct Conversion {
    tavrinel_calc::book::Workbook workbook;
    import::Report report;
};

// What a pending formula shows until it is computed: nothing, or the value
// the file stores for it.
enum class Pending : std::uint8_t { Empty, Stored };

// Never fails: what cannot be converted is reported or left out. Formulas
// are left pending; with empty values the workbook is calculated here only
// when some sheet has hidden rows and an autofilter, to tell the rows the
// filter hides, and with stored values never (the filter reads those).
Conversion to_workbook_diagnosed(const XlsxBook& book, Pending pending = Pending::Empty);

// The number-format code of every cell not shown as "General", and the
// style of every cell whose style is not the default, by (sheet, row, col).
FormatMap cell_formats(const XlsxBook& book);
StyleMap cell_style_map(const XlsxBook& book);

namespace import {

// The workbook when every formula was taken, else the whole report.
std::expected<tavrinel_calc::book::Workbook, Report> to_workbook_checked(const XlsxBook& book);

}  // namespace import

}  // namespace tavrinel_calc_xlsx

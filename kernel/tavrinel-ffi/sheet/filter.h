#pragma once
// Autofilter row tests over the handle: what a cell shows to a filter, and
// the engine told which hidden rows the filter hides.

#include <cstdint>

#include "tavrinel-calc-xlsx/sheet/filter_rows.h"
#include "tavrinel-ffi/sheet/handle.h"

namespace tavrinel_ffi::sheet {

// The cell's displayed text with its font and fill colours.
tavrinel_calc_xlsx::filter::CellLook filter_look(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t row,
                                                 std::uint32_t col);

// Hands the engine the sheet's hidden rows and those of them the autofilter
// hides, recalculating when that changed; nothing for a sheet without side model.
void refresh_row_visibility(TavrinelBook& book, std::uint32_t sheet);

}  // namespace tavrinel_ffi::sheet

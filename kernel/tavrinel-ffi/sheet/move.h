#pragma once
// Moving a block of cells, on one sheet or to another, and copying one cell
// the way a fill does.

#include <cstdint>

#include "tavrinel-ffi/sheet/frame.h"

namespace tavrinel_ffi::sheet {

inline constexpr char BLOCK_DOES_NOT_FIT_TEXT[] = "Блок не помещается на листе";

// The map with the entries inside `from` on sheet `from_sheet` put at the
// same places of `to` on `to_sheet` (same size), what `to` held dropped.
FormatMap carried(const FormatMap& map, std::uint64_t from_sheet, Rect from, std::uint64_t to_sheet, Rect to);
StyleMap carried(const StyleMap& map, std::uint64_t from_sheet, Rect from, std::uint64_t to_sheet, Rect to);

}  // namespace tavrinel_ffi::sheet

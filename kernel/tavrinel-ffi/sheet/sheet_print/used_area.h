#pragma once
// What of a sheet prints when it has no print area: values, visible
// formats, merges and printed drawings.

#include <cstdint>
#include <optional>

#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/sheet_print/text.h"

namespace tavrinel_ffi::sheet::print {

// The smallest range holding everything that prints, or none. A drawing that
// cannot be measured makes it A1 to the furthest cell found otherwise.
std::optional<Area> used_area(const TavrinelBook& book, std::uint32_t sheet, const SheetLayout& layout);

}  // namespace tavrinel_ffi::sheet::print

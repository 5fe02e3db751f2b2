#pragma once
// The subtotal rows' one change of style: their cells made bold.
#include <cstdint>

#include "tavrinel-vizaza/bridge/core.h"

namespace tavrinel_vizaza::subtotals {

// Cells already bold are left as they are; the first failing write ends
// the call with its text, the cells before it staying bold.
book::Result<> bold_row(book::Book& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t first_col,
                        std::uint32_t last_col);

}  // namespace tavrinel_vizaza::subtotals

#pragma once
// The go-to-sheet list's state: the chosen row of the visible sheets and the
// first row shown.
#include <cstddef>

namespace tavrinel_vizaza::app {

struct SheetList {
    std::size_t selected = 0;
    std::size_t first = 0;
};

// Rows the list shows at once; more scroll.
inline constexpr std::size_t SHEET_LIST_ROWS = 12;

}  // namespace tavrinel_vizaza::app

#pragma once
// The window's operations on the selection that record undo steps of every
// kind: cell edits, lines, hidden lines, merges, notes and sheets. They are
// `App` members (app.h).
#include "tavrinel-vizaza/app/steps.h"

namespace tavrinel_vizaza::app {

// Merges the range (first row, first column, last row, last column), which
// empties every cell but the first, and centres the first cell.
book::Result<> merge_centred(book::Book& book, std::uint32_t sheet, const std::array<std::uint32_t, 4>& range);

}  // namespace tavrinel_vizaza::app

/*
 * Reads each cell's whole style and writes it back with bold set, one cell at a time, so other
 * attributes survive.
 */
#include "tavrinel-vizaza/bridge/subtotals.h"

#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::subtotals {

book::Result<> bold_row(book::Book& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t first_col,
                        std::uint32_t last_col) {
    // The 64-bit counter can pass the largest 32-bit last_col, so the loop ends there too.
    for (std::uint64_t col = first_col; col <= last_col; ++col) {
        const auto c = static_cast<std::uint32_t>(col);
        book::CellStyle style = book::cell_style(book, sheet, row, c);
        if (style.bold) continue;
        style.bold = true;
        if (auto done = book.set_style(sheet, row, c, row, c, style); !done) return done;
    }
    return {};
}

}  // namespace tavrinel_vizaza::subtotals

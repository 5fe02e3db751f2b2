/*
 * Passes structural edits to the kernel as plain integers, turning booleans into 1 or 0 and a
 * non-zero status into last_error(). The three edits call invalidate() ahead of the kernel call,
 * so it has happened even when the kernel then refuses. The query takes a const book and has no
 * error to return.
 */
#include "tavrinel-vizaza/bridge/structure.h"

#include "tavrinel-vizaza/bridge/kernel.h"

namespace tavrinel_vizaza::book {

Result<> shift_cells(Book& book, std::uint32_t sheet, const grid::Range& block, bool insert, bool down) {
    book.invalidate();
    if (kernel().shift_cells(book.handle(), sheet, block.first_row, block.first_col, block.last_row, block.last_col,
                             insert ? 1 : 0, down ? 1 : 0) != 0)
        return std::unexpected(last_error());
    return {};
}

Result<> set_outline_level(Book& book, std::uint32_t sheet, bool rows, std::uint32_t first, std::uint32_t last,
                           std::int32_t step) {
    book.invalidate();
    if (kernel().set_outline_level(book.handle(), sheet, rows ? 1 : 0, first, last, step) != 0)
        return std::unexpected(last_error());
    return {};
}

std::pair<bool, bool> outline_summary(const Book& book, std::uint32_t sheet) {
    std::uint8_t below = 1, right = 1;
    // On failure the pair is built afresh, so nothing the kernel may have written to either byte
    // is used.
    if (kernel().outline_summary(book.handle(), sheet, &below, &right) != 0) return {true, true};
    return {below != 0, right != 0};
}

Result<> set_outline_summary(Book& book, std::uint32_t sheet, bool below, bool right) {
    book.invalidate();
    if (kernel().set_outline_summary(book.handle(), sheet, below ? 1 : 0, right ? 1 : 0) != 0)
        return std::unexpected(last_error());
    return {};
}

}  // namespace tavrinel_vizaza::book

/*
 * Reads and writes a sheet's column widths, row heights and frozen panes through the kernel table.
 * A status other than 0 is a failure: the readers then give an empty optional without the reason,
 * the writers the kernel's last error.
 */
#include "tavrinel-vizaza/src/book/layout.h"

#include "tavrinel-vizaza/src/book/kernel.h"

namespace tavrinel_vizaza::book {

std::optional<double> col_width(const Book& book, std::uint32_t sheet, std::uint32_t col) {
    // This zero is only a place for the answer and is not returned on failure.
    double width = 0;
    if (kernel().col_width(book.handle(), sheet, col, &width) != 0) return std::nullopt;
    return width;
}

std::optional<double> row_height(const Book& book, std::uint32_t sheet, std::uint32_t row) {
    double height = 0;
    if (kernel().row_height(book.handle(), sheet, row, &height) != 0) return std::nullopt;
    return height;
}

Result<> set_col_width(Book& book, std::uint32_t sheet, std::uint32_t col, double characters) {
    // The column goes in twice, as first and last of a span, so just this one changes.
    if (kernel().set_col_width(book.handle(), sheet, col, col, characters) != 0) return std::unexpected(last_error());
    return {};
}

Result<> set_row_height(Book& book, std::uint32_t sheet, std::uint32_t row, double points) {
    if (kernel().set_row_height(book.handle(), sheet, row, row, points) != 0) return std::unexpected(last_error());
    return {};
}

Result<> set_freeze(Book& book, std::uint32_t sheet, std::uint32_t rows, std::uint32_t cols) {
    if (kernel().set_freeze(book.handle(), sheet, rows, cols) != 0) return std::unexpected(last_error());
    return {};
}

}  // namespace tavrinel_vizaza::book

/*
 * Carries layout reads and changes to the kernel through the shared table. Reads turn a failure
 * into an empty optional, while changes return the kernel's error text. The setters for a single
 * line pass through the setters for a run, so both take the same path.
 */
#include "tavrinel-vizaza/bridge/layout.h"

#include <algorithm>

#include "tavrinel-vizaza/bridge/kernel.h"

namespace tavrinel_vizaza::book {

std::optional<double> col_width(const Book& book, std::uint32_t sheet, std::uint32_t col) {
    double width = 0;
    if (kernel().col_width(book.handle(), sheet, col, &width) != 0) return std::nullopt;
    return width;
}

double ColWidths::of(std::uint32_t col) const {
    // The search needs own in ascending order. With own holding (2, 12) and (5, 20), column 5
    // gives 20, while column 3 also stops at the entry for 5, fails the key test and gets other.
    auto it = std::lower_bound(own.begin(), own.end(), col, [](const auto& e, std::uint32_t c) { return e.first < c; });
    return it != own.end() && it->first == col ? it->second : other;
}

std::optional<ColWidths> col_widths(const Book& book, std::uint32_t sheet) {
    ColWidths out;
    std::uint64_t count = 0;
    // The first call only learns the count and the common width. When the count is 0 the answer is
    // already complete.
    if (kernel().col_widths(book.handle(), sheet, &out.other, nullptr, nullptr, 0, &count) != 0) return std::nullopt;
    std::vector<std::uint32_t> cols(count);
    std::vector<double> widths(count);
    if (count > 0 &&
        kernel().col_widths(book.handle(), sheet, &out.other, cols.data(), widths.data(), count, &count) != 0)
        return std::nullopt;
    // The second call overwrites count, so it is held to the array size: a report of 5 after room
    // for 3 copies 3.
    count = std::min<std::uint64_t>(count, cols.size());
    out.own.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) out.own.emplace_back(cols[i], widths[i]);
    return out;
}

std::optional<double> row_height(const Book& book, std::uint32_t sheet, std::uint32_t row) {
    double height = 0;
    if (kernel().row_height(book.handle(), sheet, row, &height) != 0) return std::nullopt;
    return height;
}

Result<> set_col_width(Book& book, std::uint32_t sheet, std::uint32_t col, double characters) {
    return set_col_widths(book, sheet, col, col, characters);
}

Result<> set_row_height(Book& book, std::uint32_t sheet, std::uint32_t row, double points) {
    return set_row_heights(book, sheet, row, row, points);
}

Result<> set_col_widths(Book& book, std::uint32_t sheet, std::uint32_t first, std::uint32_t last, double characters) {
    if (kernel().set_col_width(book.handle(), sheet, first, last, characters) != 0)
        return std::unexpected(last_error());
    return {};
}

Result<> set_row_heights(Book& book, std::uint32_t sheet, std::uint32_t first, std::uint32_t last, double points) {
    if (kernel().set_row_height(book.handle(), sheet, first, last, points) != 0) return std::unexpected(last_error());
    return {};
}

Result<> set_freeze(Book& book, std::uint32_t sheet, std::uint32_t rows, std::uint32_t cols) {
    if (kernel().set_freeze(book.handle(), sheet, rows, cols) != 0) return std::unexpected(last_error());
    return {};
}

}  // namespace tavrinel_vizaza::book

/*
 * Passes workbook queries and edits to the kernel through the book's handle and turns status codes
 * into C++ results. Each edit runs book.invalidate() first, makes at most one kernel call and
 * gives last_error() when the status is not 0. Queries other than the two byte counts have no
 * error to give and fall back to a plain value, such as a default style, false, an empty list or
 * (0, 0). Nothing is cached here between calls.
 */
#include "tavrinel-vizaza/bridge/edits.h"

#include <algorithm>

#include "tavrinel-vizaza/bridge/kernel.h"

namespace tavrinel_vizaza::book {

Result<std::uint64_t> retained_bytes(const Snapshot& snapshot) {
    std::uint64_t bytes = 0;
    if (kernel().retained_bytes(snapshot.handle(), &bytes) != 0) return std::unexpected(last_error());
    return bytes;
}

Result<std::uint64_t> retained_apart(const Snapshot& copy, const Book& book) {
    std::uint64_t bytes = 0;
    if (kernel().retained_apart(copy.handle(), book.handle(), &bytes) != 0) return std::unexpected(last_error());
    return bytes;
}

std::optional<Kept> keep(const Book& book) {
    auto copy = book.snapshot();
    if (!copy) return std::nullopt;
    // This first weighing is used up here, as later retained_apart calls on the copy give only the
    // growth. With 4000 here and 300 later, the copy weighs 4300, so the caller has to add the
    // later figure to Kept::bytes.
    auto bytes = retained_apart(*copy, book);
    if (!bytes) return std::nullopt;
    return Kept{std::move(copy), *bytes};
}

CellStyle cell_style(const Book& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    TavrinelCellStyle record{};
    // A failed read looks the same to the caller as a cell with the default style.
    if (kernel().cell_style(book.handle(), sheet, row, col, &record) != 0) return CellStyle{};
    return CellStyle::from_ffi(record);
}

Result<> delete_sheet(Book& book, std::uint32_t sheet) {
    // Comes before the kernel call, so it has run even when the deletion then fails.
    book.invalidate();
    if (kernel().delete_sheet(book.handle(), sheet) != 0) return std::unexpected(last_error());
    return {};
}

std::uint64_t macro_count(const Book& book) {
    return book.handle() ? kernel().macro_count(book.handle()) : 0;
}

std::uint32_t validation_count(const Book& book, std::uint32_t sheet) {
    const int n = book.handle() ? kernel().validation_count(book.handle(), sheet) : 0;
    // A negative count becomes the largest 32-bit value: -1 gives 4294967295, which no caller can
    // take for "no rules".
    return n < 0 ? ~std::uint32_t{0} : static_cast<std::uint32_t>(n);
}

bool sheet_hidden(const Book& book, std::uint32_t sheet) {
    std::uint8_t hidden = 0;
    return kernel().sheet_hidden(book.handle(), sheet, &hidden) == 0 && hidden != 0;
}

Result<> set_sheet_hidden(Book& book, std::uint32_t sheet, bool hidden) {
    book.invalidate();
    if (kernel().set_sheet_hidden(book.handle(), sheet, hidden ? 1 : 0) != 0) return std::unexpected(last_error());
    return {};
}

Result<> insert_lines(Book& book, std::uint32_t sheet, bool rows, std::uint32_t at, std::uint32_t count) {
    book.invalidate();
    // Both kernel entries take the same arguments, so the flag picks the function and one call
    // with one error path serves rows and columns.
    const auto call = rows ? kernel().insert_rows : kernel().insert_cols;
    if (call(book.handle(), sheet, at, count) != 0) return std::unexpected(last_error());
    return {};
}

Result<> insert_rows_before(Book& book, std::uint32_t sheet, std::span<const std::uint32_t> rows) {
    book.invalidate();
    // All positions refer to the sheet before the call, so the caller does not shift later ones:
    // for {2, 5} the new rows end up at 2 and 6.
    if (kernel().insert_rows_before(book.handle(), sheet, rows.data(), static_cast<std::uint32_t>(rows.size())) != 0)
        return std::unexpected(last_error());
    return {};
}

Result<> delete_lines(Book& book, std::uint32_t sheet, bool rows, std::uint32_t at, std::uint32_t count) {
    book.invalidate();
    const auto call = rows ? kernel().delete_rows : kernel().delete_cols;
    if (call(book.handle(), sheet, at, count) != 0) return std::unexpected(last_error());
    return {};
}

bool line_hidden(const Book& book, std::uint32_t sheet, bool rows, std::uint32_t index) {
    std::uint8_t hidden = 0;
    // The status is tested first; a failed query reads as visible.
    return kernel().is_hidden(book.handle(), sheet, rows ? 1 : 0, index, &hidden) == 0 && hidden != 0;
}

std::vector<std::uint32_t> hidden_lines(const Book& book, std::uint32_t sheet, bool rows, std::uint32_t first,
                                        std::uint32_t last) {
    const std::uint8_t is_row = rows ? 1 : 0;
    std::uint64_t count = 0;
    // With no buffer and capacity 0 this pass only asks for the count, which sizes the vector for
    // the second pass.
    if (kernel().hidden_lines(book.handle(), sheet, is_row, first, last, nullptr, 0, &count) != 0) return {};
    std::vector<std::uint32_t> out(count);
    if (count > 0 && kernel().hidden_lines(book.handle(), sheet, is_row, first, last, out.data(), count, &count) != 0)
        return {};
    // The second pass writes count again. If 3 lines were announced and 2 arrive, the unused zero
    // at the end is cut; a larger count is capped at the 3 slots there are.
    out.resize(std::min<std::uint64_t>(count, out.size()));
    return out;
}

Result<> merge(Book& book, std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1, std::uint32_t row2,
               std::uint32_t col2) {
    book.invalidate();
    if (kernel().merge(book.handle(), sheet, row1, col1, row2, col2) != 0) return std::unexpected(last_error());
    return {};
}

Result<> move_range(Book& book, std::uint32_t sheet, const grid::Range& block, std::uint32_t to_sheet,
                    std::uint32_t to_row, std::uint32_t to_col) {
    book.invalidate();
    if (kernel().move_range(book.handle(), sheet, block.first_row, block.first_col, block.last_row, block.last_col,
                            to_sheet, to_row, to_col) != 0)
        return std::unexpected(last_error());
    return {};
}

Result<> unmerge(Book& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    book.invalidate();
    if (kernel().unmerge(book.handle(), sheet, row, col) != 0) return std::unexpected(last_error());
    return {};
}

std::optional<Note> note(const Book& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    auto part = [&](std::int32_t which) {
        return read_string([&](char* dst, std::uint64_t capacity, std::uint64_t* length) {
            return kernel().comment(book.handle(), sheet, row, col, which, dst, capacity, length);
        });
    };
    auto text = part(0);
    // The text decides whether there is a note: an empty one gives none, even if an author is
    // stored. An unreadable author only leaves that field empty.
    if (!text || text->empty()) return std::nullopt;
    auto author = part(1);
    return Note{std::move(*text), author ? std::move(*author) : std::string()};
}

Result<> set_note(Book& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                  const std::optional<Note>& note) {
    book.invalidate();
    // No note is sent as empty text and empty author. Both strings are converted before the kernel
    // call, so a failed conversion leaves the cell's note as it was, and both locals outlive the
    // pointers passed on.
    auto text = c_string(note ? note->text : std::string());
    if (!text) return std::unexpected(text.error());
    auto author = c_string(note ? note->author : std::string());
    if (!author) return std::unexpected(author.error());
    if (kernel().set_comment(book.handle(), sheet, row, col, text->c_str(), author->c_str()) != 0)
        return std::unexpected(last_error());
    return {};
}

std::pair<std::uint32_t, std::uint32_t> freeze(const Book& book, std::uint32_t sheet) {
    std::uint32_t rows = 0, cols = 0;
    // A failure gives (0, 0) whatever the kernel may have written to either variable.
    if (kernel().freeze(book.handle(), sheet, &rows, &cols) != 0) return {0, 0};
    return {rows, cols};
}

}  // namespace tavrinel_vizaza::book

#pragma once
// What the window's undo steps need of the workbook beyond cells and styles:
// kept copies with their weight, sheets, rows and columns, merges and notes.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-vizaza/bridge/cells.h"
#include "tavrinel-vizaza/bridge/core.h"

namespace tavrinel_vizaza::book {

// A copy of the whole workbook with the bytes it keeps alive that the book
// does not share. Taken, it shares every cell page with the book, so it
// weighs only its own parts; the pages later changes make it own alone are
// added as they come (retained_apart).
struct Kept {
    std::shared_ptr<const Snapshot> copy;
    std::uint64_t bytes = 0;
};

// None when the kernel makes no copy or cannot weigh it.
std::optional<Kept> keep(const Book& book);
Result<std::uint64_t> retained_bytes(const Snapshot& snapshot);
// What the copy keeps alive that the book does not share, less what earlier
// calls on the copy gave.
Result<std::uint64_t> retained_apart(const Snapshot& copy, const Book& book);

// The cell's direct style; the default one when the kernel cannot read it.
CellStyle cell_style(const Book& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col);

// Macros the workbook keeps from its file; 0 without a handle.
std::uint64_t macro_count(const Book& book);

// The sheet's validation rules; a failing query counts as some, so callers
// that skip work on none never skip wrongly.
std::uint32_t validation_count(const Book& book, std::uint32_t sheet);

Result<> delete_sheet(Book& book, std::uint32_t sheet);
// False also when the kernel cannot tell.
bool sheet_hidden(const Book& book, std::uint32_t sheet);
Result<> set_sheet_hidden(Book& book, std::uint32_t sheet, bool hidden);

// Rows (rows set) or columns from `at`.
Result<> insert_lines(Book& book, std::uint32_t sheet, bool rows, std::uint32_t at, std::uint32_t count);
// One row before each listed row (ascending, in today's numbering), in one
// kernel call and one recalculation.
Result<> insert_rows_before(Book& book, std::uint32_t sheet, std::span<const std::uint32_t> rows);
Result<> delete_lines(Book& book, std::uint32_t sheet, bool rows, std::uint32_t at, std::uint32_t count);
bool line_hidden(const Book& book, std::uint32_t sheet, bool rows, std::uint32_t index);
// The hidden lines of first..last, ascending; none when the kernel cannot tell.
std::vector<std::uint32_t> hidden_lines(const Book& book, std::uint32_t sheet, bool rows, std::uint32_t first,
                                        std::uint32_t last);

Result<> merge(Book& book, std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1, std::uint32_t row2,
               std::uint32_t col2);
Result<> unmerge(Book& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col);
// The block with everything its cells carry, to its new top-left cell.
Result<> move_range(Book& book, std::uint32_t sheet, const grid::Range& block, std::uint32_t to_sheet,
                    std::uint32_t to_row, std::uint32_t to_col);

struct Note {
    std::string text;
    std::string author;
    bool operator==(const Note&) const = default;
};
std::optional<Note> note(const Book& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col);
// No note removes the cell's note.
Result<> set_note(Book& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                  const std::optional<Note>& note);

// Frozen (rows, columns); (0, 0) when not frozen or unreadable.
std::pair<std::uint32_t, std::uint32_t> freeze(const Book& book, std::uint32_t sheet);

}  // namespace tavrinel_vizaza::book

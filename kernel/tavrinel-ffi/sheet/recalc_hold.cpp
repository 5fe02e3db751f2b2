// A recalculation held for the caller to run elsewhere: the hold itself, the
// stored values a display reads while it lasts, and which cells wait.
#include <algorithm>

#include "tavrinel-ffi/sheet/frame.h"

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;

extern "C" int tavrinel_book_hold_recalculation(TavrinelBook* book, uint8_t hold) noexcept {
    // Entering reads no value: a rest that waits is held, not computed first.
    const ReadScope read = cell_read(0, 0, 0, false);
    // The hook's book is marked held and nothing else when hold is non-zero; the calculation runs
    // only on the way out, when a held book is released.
    return book_call(book, [&](TavrinelBook& b) {
        if (hold != 0) {
            b.held = true;
            return render::OK;
        }
        // Releasing a book that is not held returns here, so a repeated release costs no second
        // recalculation.
        if (!b.held) return render::OK;
        b.held = false;
        b.changed();
        b.workbook.recalc();
        return render::OK;
    });
}

extern "C" int tavrinel_book_show_stored(TavrinelBook* book, uint8_t on) noexcept {
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_call(book, [&](TavrinelBook& b) {
        b.shows_stored = on != 0;
        return render::OK;
    });
}

extern "C" int tavrinel_book_cells_waiting(const TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1,
                                           uint32_t row2, uint32_t col2, uint8_t* marks, uint64_t capacity,
                                           uint64_t* length) noexcept {
    // Null marks with zero capacity are accepted, which lets a caller ask for the cell count
    // alone.
    if ((marks == nullptr && capacity > 0) || length == nullptr) {
        render::fail(NULL_POINTER_TEXT);
        return render::BAD_ARGUMENT;
    }
    const auto r = range_ok(row1, col1, row2, col2);
    if (!r) return render::BAD_ARGUMENT;
    // Which formulas wait is no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const std::uint64_t width = r->c2 - r->c1 + 1;
        *length = r->cells();
        // The zeros go in before the early return below, so a book with nothing dirty still gives
        // a cleared answer. Bytes past the block's cell count are left untouched.
        if (capacity > 0) std::fill(marks, marks + std::min(capacity, *length), std::uint8_t{0});
        if (b.workbook.dirty.empty()) return render::OK;
        b.workbook.sheets[sheet].cells.for_each_in(
            r->r1, r->c1, r->r2, r->c2, [&](std::uint32_t row, std::uint32_t col, const tavrinel_calc::book::Cell& c) {
                if (!c.formula || c.formula->state == tavrinel_calc::book::FormulaState::Done) return;
                // Marks run row by row over the block. For rows 2 to 4 and columns 1 to 3 the
                // width is 3, and cell (3, 2) lands at 1 * 3 + 1 = 4.
                const std::uint64_t at = std::uint64_t(row - r->r1) * width + (col - r->c1);
                // Marks past the capacity are dropped, while length still holds the full count.
                if (at < capacity) marks[at] = 1;
            });
        return render::OK;
    });
}

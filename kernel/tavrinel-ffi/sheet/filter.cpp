#include "tavrinel-ffi/sheet/filter.h"

#include <exception>
#include <set>

#include "tavrinel-ffi/sheet/cells.h"
#include "tavrinel-ffi/sheet/frame.h"

namespace tavrinel_ffi::sheet {

namespace filter = tavrinel_calc_xlsx::filter;

filter::CellLook filter_look(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    filter::CellLook look;
    look.text = displayed(book, sheet, row, col);
    auto style = book.cell_styles.find(CellKey{sheet, row, col});
    if (style != book.cell_styles.end()) {
        look.fill = style->second.fill;
        look.font = style->second.font_color;
    }
    return look;
}

namespace {

filter::CellView view_of(const TavrinelBook& book, std::uint32_t sheet) {
    return [&book, sheet](std::uint32_t row, std::uint32_t col) { return filter_look(book, sheet, row, col); };
}

}  // namespace

void refresh_row_visibility(TavrinelBook& book, std::uint32_t sheet) {
    const SheetLayout* layout = book.layout_at(sheet);
    if (layout == nullptr || sheet >= book.workbook.sheets.size()) return;
    std::set<std::uint32_t> hidden = layout->hidden_rows;
    std::set<std::uint32_t> filtered;
    if (const filter::RowFilter* rows = book.row_filter(sheet)) {
        const auto view = view_of(book, sheet);
        for (std::uint32_t row : hidden)
            if (!rows->visible(row, view)) filtered.insert(row);
    }
    if (book.workbook.set_row_visibility(sheet, std::move(hidden), std::move(filtered))) {
        book.changed();
        book.workbook.recalc();
    }
}

}  // namespace tavrinel_ffi::sheet

using namespace tavrinel_ffi::sheet;

extern "C" uint8_t tavrinel_book_filter_row_visible(const TavrinelBook* book, uint32_t sheet, uint32_t row) noexcept {
    try {
        return book_value<uint8_t>(book, 1, [&](const TavrinelBook& b) -> uint8_t {
            if (sheet >= b.workbook.sheets.size()) return 1;
            const auto* rows = b.row_filter(sheet);
            if (rows == nullptr) return 1;
            return rows->visible(row, view_of(b, sheet)) ? 1 : 0;
        });
    } catch (const std::bad_alloc&) {
        std::terminate();  // running out of memory ends the process, as everywhere in the interface
    } catch (...) {
        // This test records nothing; a failure lets the row be seen.
        return 1;
    }
}

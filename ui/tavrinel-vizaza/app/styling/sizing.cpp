// Row height and column width by number: the dialog's opening text and the
// checked size written to the selected lines as one step.
#include "tavrinel-vizaza/app/styling/sizing.h"

#include <cmath>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/layout.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::app {

namespace format {

std::string size_text(double size) {
    // Infinities and NaN leave here, since the digit count below is meaningful for finite sizes
    // only.
    if (!std::isfinite(size)) return grid::format_ru_places(size, 10);
    // Past 2^53 a double holds no fractions to round, and its hundredfold
    // may not be finite.
    const double rounded = std::fabs(size) < 0x1p53 ? std::round(size * 100) / 100 : size;
    // Counts the digits of the whole part, and the places asked for shrink as it grows: 12.346
    // rounds to 12.35, has 2 digits and gets 9 places.
    int digits = 1;
    for (double a = std::floor(std::fabs(rounded)); a >= 10 && digits < 400; a /= 10) ++digits;
    return grid::format_ru_places(rounded, static_cast<std::uint16_t>(std::max(11 - digits, 0)));
}

std::optional<std::string_view> size_refusal(double size, bool rows) {
    // Must come before the range test: NaN compares false with both limits and would pass it.
    if (!std::isfinite(size)) return ENTER_NUMBER_TEXT;
    if (size < 0 || size > (rows ? MAX_ROW_POINTS : MAX_COL_CHARS)) return rows ? ROW_RANGE_TEXT : COL_RANGE_TEXT;
    return std::nullopt;
}

}  // namespace format

void App::open_size_dialog(bool rows) {
    commit_edit(0, 0);
    // The active cell's line alone gives the opening text, even when more lines are selected.
    const Cell at = active_cell();
    const double size = rows ? book::row_height(book, active_sheet, at.row).value_or(format::DEFAULT_ROW_POINTS)
                             : book::col_width(book, active_sheet, at.col).value_or(format::DEFAULT_COL_CHARS);
    format::SizeDialog d;
    d.editor.set_text(format::size_text(size));
    d.rows = rows;
    size_dialog = std::move(d);
}

// Length, number and range are checked in that order before the workbook is touched.
std::optional<std::string> App::apply_size(bool rows, std::string_view text) {
    const auto value = text.size() > format::MAX_SIZE_TEXT_BYTES ? std::nullopt : fill::parse_number(text);
    if (!value) return std::string(format::ENTER_NUMBER_TEXT);
    if (auto refused = format::size_refusal(*value, rows)) return std::string(*refused);
    // Only the last selected area is sized.
    const grid::Range box = sel_areas().back();
    const std::uint32_t first = rows ? box.first_row : box.first_col;
    const std::uint32_t last = rows ? box.last_row : box.last_col;
    const double size = *value;
    return whole_book_step([&]() -> book::Result<> {
        book.invalidate();
        // Written for every accepted size: 0 hides the lines and leaves their stored size alone,
        // while a positive size first shows lines that were hidden.
        if (auto done = book.set_hidden(active_sheet, rows, first, last, size == 0); !done) return done;
        if (size == 0) return {};
        book.invalidate();
        return rows ? book::set_row_heights(book, active_sheet, first, last, size)
                    : book::set_col_widths(book, active_sheet, first, last, size);
    });
}

}  // namespace tavrinel_vizaza::app

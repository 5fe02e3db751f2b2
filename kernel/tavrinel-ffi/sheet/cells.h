#pragma once
// Cell input and what a cell shows: shared by the input functions, the
// spreadsheet's own bulk input and the row filters.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tavrinel-base/text_hash.h"
#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/format/display.h"
#include "tavrinel-ffi/sheet/handle.h"

namespace tavrinel_ffi::sheet {

// The body of both input functions: protection, checks, the locale's input
// rules, the row's automatic height dropped, then a recalculation when asked.
int set_input_impl(TavrinelBook* book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col, const char* input,
                   bool recalculate);

// The write itself, checks done: the locale's input rules, the row's
// automatic height dropped; no recalculation.
// `kept`, where given, says whether the search's last try was typed again
// with its chain's values kept (eval::store_tried).
int store_input(TavrinelBook& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col, std::string_view text,
                bool* kept = nullptr);

// The cell's number-format code, "General" when it has none.
std::string_view format_of(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col);
// The cell's value as its format shows it.
std::string displayed(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col);
// The same, with the cell's format made ready by the caller, for reads of many cells.
std::string displayed_as(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                         const tavrinel_calc::display::CellFormat& format);
// The cell's input as the edit line shows it; empty for a hidden formula of a protected sheet.
std::string edit_text(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col);
// Edit texts of text values already worked out, for reads of many cells:
// a text value's edit text hangs on the text and the locale alone, and
// telling whether it needs an apostrophe reads it as a number, a date and a
// time. Up to MAX_BYTES of texts are kept.
struct TextEdits {
    static constexpr std::size_t MAX_BYTES = std::size_t{16} << 20;
    std::unordered_map<std::string, std::string, tavrinel_base::TextHash, std::equal_to<>> known;
    std::size_t bytes = 0;
};
// The edit text of a cell whose value `v` is read and whose format is ready;
// `memo`, when given, keeps the text values' edit texts across the cells of
// one read, all in the book's locale.
std::string edit_text_as(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                         const tavrinel_calc::value::Value& v, const tavrinel_calc::display::CellFormat& format,
                         TextEdits* memo = nullptr);
// The date a number shows under a date format, in the workbook's date system.
std::optional<tavrinel_calc::date::Ymd> date_of(const TavrinelBook& book, double x, std::string_view code);

}  // namespace tavrinel_ffi::sheet

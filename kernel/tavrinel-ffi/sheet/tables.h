#pragma once
// Tables: the definition formulas read lives in the workbook, the look in
// the side model of the table's sheet; every change here keeps both.

#include <cstdint>
#include <string>
#include <string_view>

#include "tavrinel-ffi/sheet/handle.h"

namespace tavrinel_ffi::sheet {

inline constexpr char DEFAULT_TABLE_STYLE[] = "TableStyleMedium2";
inline constexpr char ONE_ROW_TEXT[] = "нужна хотя бы одна строка данных / at least one data row is needed";
inline constexpr char TABLE_OVERLAP_TEXT[] = "область пересекает другую таблицу / overlaps another table";
inline constexpr char TABLE_MERGES_TEXT[] = "в области есть объединённые ячейки / the area has merged cells";
inline constexpr char TOTALS_OFF_TEXT[] = "строка итогов выключена / the totals row is off";
inline constexpr char TOTAL_RANGE_TEXT[] = "столбец или функция вне диапазона / column or function out of range";
inline constexpr char NO_ROOM_TEXT[] = "под таблицей нет места / no room below the table";

// Totals functions by code: the name kept in the look and the SUBTOTAL number.
struct TotalFunction {
    std::string_view name;
    int subtotal;
};
inline constexpr TotalFunction TOTAL_FUNCTIONS[] = {{"", 0},        {"sum", 109},       {"average", 101},
                                                    {"count", 103}, {"countNums", 102}, {"max", 104},
                                                    {"min", 105},   {"stdDev", 107},    {"var", 110}};

// The column name as a structured reference writes it: # ' [ ] escaped with an apostrophe.
std::string escaped_column(std::string_view name);

// Writes the totals cell of column `k` of table `index` (whose area holds its
// totals row) with function `code`, and the look's entry for it. A formula
// that does not parse records its error and gives -3.
int put_total(TavrinelBook& book, std::size_t index, std::uint32_t k, std::uint32_t code);

}  // namespace tavrinel_ffi::sheet

#pragma once
// Data validation rules: the stored form of what the user types as a bound,
// the form shown back, and the checks of an entry against a cell's rule.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/validation.h"
#include "tavrinel-ffi/sheet/handle.h"

namespace tavrinel_ffi::sheet_valid {

using tavrinel_calc_xlsx::validation::Validation;
using tavrinel_calc_xlsx::validation::ValidationKind;

inline constexpr char KIND_OP_TEXT[] = "kind 0–7, op 0–7";
inline constexpr char WHICH_TEXT[] = "which 0–6";
inline constexpr char NULL_RULE_TEXT[] = "rule NULL / null rule";
inline constexpr char NULL_INDEX_TEXT[] = "i NULL / null i";
inline constexpr char NULL_OK_TEXT[] = "ok NULL / null ok";
inline constexpr char FAILED_RU[] = "Значение не подходит под условия проверки этой ячейки.";
inline constexpr char FAILED_EN[] = "The value does not meet the validation rule of this cell.";
// A list source is read up to this many values.
inline constexpr std::size_t LIST_LIMIT = 32'767;

// A bound as typed, in the handle's locale, to the stored form.
std::string formula_from(std::string_view typed, ValidationKind kind, const TavrinelBook& book);
// A stored bound as the user sees it.
std::string formula_local(std::string_view stored, ValidationKind kind, const TavrinelBook& book);
// A bound's number for one cell; none when it does not parse, moves off the
// sheet or gives no number.
std::optional<double> bound(tavrinel_calc::book::Workbook& wb, const TavrinelBook& book, std::uint32_t sheet,
                            const Validation& rule, std::string_view stored, std::uint32_t row, std::uint32_t col);
// The items a list rule offers at one cell.
std::vector<std::string> list_items(tavrinel_calc::book::Workbook& wb, const TavrinelBook& book, std::uint32_t sheet,
                                    const Validation& rule, std::uint32_t row, std::uint32_t col);
// The custom test: formula1 at the cell gives TRUE or a number other than 0.
bool passes(tavrinel_calc::book::Workbook& wb, std::uint32_t sheet, const Validation& rule, std::uint32_t row,
            std::uint32_t col);

// The areas left of `area` once `cut` is taken out: rows above, rows below,
// then within the shared rows the columns left and right of it.
std::vector<tavrinel_calc_xlsx::sheet_layout::Merge> cut_out(const tavrinel_calc_xlsx::sheet_layout::Merge& area,
                                                             const tavrinel_calc_xlsx::sheet_layout::Merge& cut);

}  // namespace tavrinel_ffi::sheet_valid

// The gate through which a sheet's print ranges are set: a print-area or
// print-titles formula must name explicit references of that sheet only.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/area.h"
#include "tavrinel-calc/formula/ast.h"

namespace tavrinel_calc_xlsx::print_ranges {

namespace msg {
inline constexpr std::string_view INVALID = "Не удалось разобрать диапазоны печати / invalid print ranges";
inline constexpr std::string_view NOT_LOCAL =
    "Печать требует явных диапазонов этого листа; исправьте имя с #REF!, внешней ссылкой или формулой / explicit "
    "local print references required";
inline constexpr std::string_view TITLES_NOT_WHOLE =
    "Повторяемые заголовки должны быть целыми строками или столбцами / titles must be whole rows or columns";
inline constexpr std::string_view TITLES_TWICE =
    "Задайте один диапазон строк и один диапазон столбцов для повторения / one row and one column title range "
    "required";
}  // namespace msg

// The references of `text` in written order, or one of the two messages.
// Coordinates and kinds are kept as parsed; corners are not ordered here.
std::expected<std::vector<tavrinel_calc::ast::Reference>, std::string_view> references(std::string_view text,
                                                                                       std::string_view sheet);

// A sheet's print areas and repeated titles, as the texts of its defined
// names "_xlnm.Print_Area" and "_xlnm.Print_Titles" give them.
struct PrintRanges {
    std::vector<sheet_layout::Merge> areas;  // corners ordered
    std::optional<std::pair<std::uint32_t, std::uint32_t>> title_rows;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> title_cols;

    // The first message met, and no partial result.
    static std::expected<PrintRanges, std::string_view> parse(std::optional<std::string_view> area,
                                                              std::optional<std::string_view> titles,
                                                              std::string_view sheet);
    // (print-area text, titles text); an empty text for a missing part.
    std::pair<std::string, std::string> names(std::string_view sheet) const;

    friend bool operator==(const PrintRanges&, const PrintRanges&) = default;
};

}  // namespace tavrinel_calc_xlsx::print_ranges

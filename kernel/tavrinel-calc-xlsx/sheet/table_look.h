// How a table's style paints its cells, on the grid and on printed pages
// alike: the built-in styles by their names, a file's custom styles part by
// part, over a table's header, totals, stripes and first and last columns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrinel_calc_xlsx::table_look {

// 0xRRGGBB colours a built-in style paints with.
struct Look {
    std::uint32_t header_fill = 0;
    std::uint32_t header_text = 0;
    std::uint32_t band_fill = 0;
    bool operator==(const Look&) const = default;
};

// From the style's name alone; unknown names look like TableStyleMedium2.
Look table_look(std::string_view style_name);

// The parts of a table a custom style paints, lowest first: a higher part
// paints over a lower one where both reach a cell.
enum class Part : std::uint8_t {
    Whole,
    FirstColumnStripe,
    SecondColumnStripe,
    FirstRowStripe,
    SecondRowStripe,
    LastColumn,
    FirstColumn,
    Header,
    Totals,
};
inline constexpr std::size_t PARTS = 9;
// The element types a file names the parts by, in Part order.
inline constexpr std::string_view PART_TYPES[PARTS] = {
    "wholeTable", "firstColumnStripe", "secondColumnStripe", "firstRowStripe", "secondRowStripe",
    "lastColumn", "firstColumn",       "headerRow",          "totalRow",
};

// A rule: the line style as cell borders count it (0 none) and 0xRRGGBB.
struct Rule {
    std::uint8_t style = 0;
    std::uint32_t color = 0;
    bool operator==(const Rule&) const = default;
};

// One element of a custom style: its fill, and the rules along the outer
// edges of each stretch it covers (left, right, top, bottom).
struct Element {
    std::optional<std::uint32_t> fill;
    std::array<Rule, 4> rules{};
    std::uint32_t size = 1;  // a stripe's rows or columns
    bool operator==(const Element&) const = default;
};

// A custom table style a workbook defines, element by element.
struct CustomStyle {
    std::array<std::optional<Element>, PARTS> parts{};
    bool operator==(const CustomStyle&) const = default;
};

// A table as its look needs it: its corners and switches.
struct Shape {
    std::uint32_t first_row = 0, first_col = 0, last_row = 0, last_col = 0;
    bool header = false, totals = false, first_column = false, last_column = false, row_stripes = false,
         column_stripes = false;
};

// What a style paints on one cell of the table: the highest part's fill
// and, side by side, the highest part's rule where a stretch it covers ends
// at that side.
struct CellLook {
    std::optional<std::uint32_t> fill;
    std::array<Rule, 4> rules{};
    bool operator==(const CellLook&) const = default;
};
CellLook cell_look(const CustomStyle& style, const Shape& table, std::uint32_t row, std::uint32_t col);

// A built-in style on one cell: the header in its fill, every other data
// row from the first in the band fill when rows are banded, no fill on the
// totals row; built-in styles draw no rules.
CellLook cell_look(const Look& look, const Shape& table, std::uint32_t row, std::uint32_t col);

}  // namespace tavrinel_calc_xlsx::table_look

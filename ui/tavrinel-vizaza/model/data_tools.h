#pragma once
// What the data table, consolidation, table and outline tools stand on:
// pure rules over ranges, texts and levels, with no workbook behind them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::data_table {

struct Cell {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    bool operator==(const Cell&) const = default;
};

// One cell of a data table: the formula cell computed with the values of
// the input cells put in gives the result cell.
struct Item {
    std::optional<Cell> row_value;
    std::optional<Cell> col_value;
    Cell result;
    Cell formula;
    bool operator==(const Item&) const = default;
};

inline constexpr std::string_view SIZE_ERROR = "Выделите таблицу: значения и формулы с подписями — не меньше 2 × 2";
inline constexpr std::string_view INPUT_ERROR = "Укажите ячейку ввода по строкам, по столбцам или обе";

std::expected<std::vector<Item>, std::string> plan(const grid::Range& table, bool row_input, bool col_input);

}  // namespace tavrinel_vizaza::data_table

namespace tavrinel_vizaza::consolidate {

struct Source {
    std::uint32_t sheet = 0;
    grid::Range range;
    bool operator==(const Source&) const = default;
};

struct Empty {
    bool operator==(const Empty&) const = default;
};
using Val = std::variant<Empty, double, std::string>;

struct Label {
    std::string key;  // lower case
    Val value;
};

// Лист1!A1:C10, or 'Итоги 2024'!B2 for a name that needs quoting.
std::string source_text(std::string_view sheet_name, const grid::Range& range);
std::optional<Source> parse_source(std::string_view text, const std::vector<std::string>& sheet_names,
                                   std::uint32_t default_sheet);
// The category's number, a new one appended when no label has its key.
std::size_t key_index(std::vector<Label>& labels, const Val& value);

}  // namespace tavrinel_vizaza::consolidate

namespace tavrinel_vizaza::tables {

// 0xRRGGBB colours a table is painted with.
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

// What a custom style paints on one cell of the table: the highest part's
// fill and, side by side, the highest part's rule where a stretch it covers
// ends at that side.
struct CellLook {
    std::optional<std::uint32_t> fill;
    std::array<Rule, 4> rules{};
    bool operator==(const CellLook&) const = default;
};
CellLook cell_look(const CustomStyle& style, const Shape& table, std::uint32_t row, std::uint32_t col);

}  // namespace tavrinel_vizaza::tables

namespace tavrinel_vizaza::outline {

struct Group {
    std::optional<std::uint32_t> button;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint8_t level = 1;
    bool operator==(const Group&) const = default;
};

// Level by level, each run of indexes at that level or deeper is a group;
// its button sits after the run when summaries follow, else before it.
std::vector<Group> groups(const std::vector<std::uint8_t>& levels, bool summary_after);

}  // namespace tavrinel_vizaza::outline

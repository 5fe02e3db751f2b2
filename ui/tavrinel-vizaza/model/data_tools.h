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

#include "tavrinel-calc-xlsx/sheet/table_look.h"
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

// The kernel paints printed tables with the same looks.
using tavrinel_calc_xlsx::table_look::cell_look;
using tavrinel_calc_xlsx::table_look::CellLook;
using tavrinel_calc_xlsx::table_look::CustomStyle;
using tavrinel_calc_xlsx::table_look::Element;
using tavrinel_calc_xlsx::table_look::Look;
using tavrinel_calc_xlsx::table_look::Part;
using tavrinel_calc_xlsx::table_look::PART_TYPES;
using tavrinel_calc_xlsx::table_look::PARTS;
using tavrinel_calc_xlsx::table_look::Rule;
using tavrinel_calc_xlsx::table_look::Shape;
using tavrinel_calc_xlsx::table_look::table_look;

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

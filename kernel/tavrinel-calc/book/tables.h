// Named tables and the structured references that formulas write against them
// (Sales[Amount], Sales[[#Headers],[Amount]], [@Amount]).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-calc/graph/graph.h"
#include "tavrinel-calc/value.h"
#include "tavrinel-wire/wire.h"

namespace tavrinel_calc::tables {

struct Table {
    std::string name;
    std::size_t sheet = 0;
    // The whole table, header and totals rows included.
    graph::Area area;
    std::uint32_t header_rows = 0;
    std::uint32_t totals_rows = 0;
    // Column i names sheet column area.col1 + i.
    std::vector<std::string> columns;

    std::uint64_t first_data_row() const { return std::uint64_t(area.row1) + header_rows; }
    // 0 when the totals rows reach above row 0.
    std::uint64_t last_data_row() const { return totals_rows > area.row2 ? 0 : area.row2 - totals_rows; }
    bool has_data_rows() const { return last_data_row() >= first_data_row(); }

    friend bool operator==(const Table&, const Table&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Table> take(tavrinel_wire::Reader& r);
};

// The parts of a table that one bracket part selects.
struct TableSelection {
    std::optional<std::string> first_column;
    std::optional<std::string> last_column;
    bool all = false;
    bool data = false;
    bool headers = false;
    bool totals = false;
    bool this_row = false;
};

// Recognises one special item (#All, #Data, #Headers, #Totals, #This Row)
// and sets its flag.
bool special(std::string_view item, TableSelection& sel);
// Drops each escaping apostrophe and keeps the character after it.
std::string unescape(std::string_view text);
// The position of the first column name-equal to `name`.
std::optional<std::size_t> column_position(const Table& t, std::string_view name);

// One rectangle of cells for the structured reference `text`, written in
// the cell (sheet, row, col); #REF! or #VALUE! when it names none.
std::expected<graph::Area, value::ErrorKind> resolve(const std::vector<Table>& tables, std::string_view text,
                                                     std::size_t sheet, std::uint32_t row, std::uint32_t col);

}  // namespace tavrinel_calc::tables

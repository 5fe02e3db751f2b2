#pragma once
// The A1 form of a single cell address.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-calc/formula/ast.h"

namespace tavrinel_calc::ast {

struct CellAddress {
    Coord row;
    Coord col;
    friend bool operator==(const CellAddress&, const CellAddress&) = default;
};

// Reads a whole text such as "$B$7"; nothing else may stand in it.
std::optional<CellAddress> parse_cell(std::string_view text);

// Column letters of a 0-based column index: 0 "A", 26 "AA", 16383 "XFD".
std::string col_name(uint32_t index);
// Appends the letters to `out` (no allocation when it has room).
void append_col_name(std::string& out, uint32_t index);

}  // namespace tavrinel_calc::ast

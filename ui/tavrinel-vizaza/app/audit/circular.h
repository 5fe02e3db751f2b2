#pragma once
// The limits and texts of the circular-reference finder; its graph lives
// only inside one search.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tavrinel-vizaza/bridge/core.h"

namespace tavrinel_vizaza::circular {

// The full scan reads at most this many cells of the workbook, one reference
// at most READ_PER_REF cells, and the graph holds at most MAX_NODES: a
// cycle beyond them goes unfound rather than stalling the window.
inline constexpr std::uint64_t SCAN_CELLS = 200'000;
inline constexpr std::uint64_t READ_PER_REF = 50'000;
inline constexpr std::uint32_t MAX_NODES = 100'000;
inline constexpr std::string_view STATUS_TEXT = "Циклические ссылки";
inline constexpr std::string_view NONE_TEXT = "Циклических ссылок нет";

struct FormulaCell {
    std::uint32_t sheet = 0, row = 0, col = 0;
};
// Every formula cell of the sheets whose used ranges fit in `budget` cells
// together, in sheet order and row by row; a sheet past what is left of the
// budget is skipped whole and costs nothing.
std::vector<FormulaCell> formula_cells(const book::Book& book, std::uint64_t budget);

// The first sheet whose name equals `name` once both are in lower case.
std::optional<std::uint32_t> sheet_named(const book::Book& book, std::string_view name);

}  // namespace tavrinel_vizaza::circular

#pragma once
// The limits and texts of the circular-reference finder; its graph lives
// only inside one search.

#include <atomic>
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
// The scan after an open runs on the window thread up to this many used
// cells. In a larger book it runs beside the window on the recalculation's
// copy, so it reads far more; still bounded, as a forged book must not
// exhaust memory.
inline constexpr std::uint64_t FOREGROUND_SCAN_CELLS = 20'000;
inline constexpr std::uint64_t BACKGROUND_SCAN_CELLS = 2'000'000;
inline constexpr std::uint32_t BACKGROUND_MAX_NODES = 1'000'000;
inline constexpr std::string_view STATUS_TEXT = "Циклические ссылки";
inline constexpr std::string_view NONE_TEXT = "Циклических ссылок нет";

struct FormulaCell {
    std::uint32_t sheet = 0, row = 0, col = 0;
    bool operator==(const FormulaCell&) const = default;
    auto operator<=>(const FormulaCell&) const = default;
};
// Every formula cell of the sheets whose used ranges fit in `budget` cells
// together, in sheet order and row by row; a sheet past what is left of the
// budget is skipped whole and costs nothing.
std::vector<FormulaCell> formula_cells(const book::Book& book, std::uint64_t budget);

// The formula cells on a cycle reachable from `start`, sorted. A reference
// of several cells is one node per distinct range, linked to the formulas in
// it, so a range read by many formulas is read once: the time is linear in
// the cells and references. At most `max_nodes` nodes (cells and ranges); a
// set `stop` ends the search with nothing found.
std::vector<FormulaCell> find_cycles(const book::Book& book, const std::vector<FormulaCell>& start,
                                     std::uint32_t max_nodes, const std::atomic<bool>* stop = nullptr);

// The first sheet whose name equals `name` once both are in lower case.
std::optional<std::uint32_t> sheet_named(const book::Book& book, std::string_view name);

}  // namespace tavrinel_vizaza::circular

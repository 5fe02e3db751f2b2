#pragma once
// Precedent and dependent arrows over the grid: what the trace commands
// found, level by level, on one sheet.

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "tavrinel-ui/paint/painter.h"
#include "tavrinel-vizaza/model/auditing.h"

namespace tavrinel_vizaza::trace {

// From a precedent cell or range to the formula cell that uses it.
struct SameSheet {
    std::uint32_t first_row = 0, first_col = 0, last_row = 0, last_col = 0;
    std::uint32_t row = 0, col = 0;
    bool operator==(const SameSheet&) const = default;
};
// A formula cell that uses a reference to another sheet.
struct OtherSheet {
    std::uint32_t row = 0, col = 0;
    bool operator==(const OtherSheet&) const = default;
};
using Trace = std::variant<SameSheet, OtherSheet>;

struct CellAt {
    std::uint32_t row = 0, col = 0;
    bool operator==(const CellAt&) const = default;
};
// Where a direction's command last ran and the formula cells it reached, so
// the same command on the same cell goes one level further.
struct Level {
    CellAt origin;
    std::vector<CellAt> frontier;
};

struct Traces {
    std::vector<Trace> arrows;  // in the order added
    std::optional<Level> precedents;
    std::optional<Level> dependents;
    std::uint32_t sheet = 0;
};

// Ranges up to this many cells are read for the next level, and a sheet's
// used range up to it is scanned for dependents: more would stall the window.
inline constexpr std::uint64_t TRACE_CELLS = 200'000;
inline constexpr std::string_view NO_MORE_PRECEDENTS = "Влияющих ячеек больше нет";
inline constexpr std::string_view NO_MORE_DEPENDENTS = "Зависимых ячеек больше нет";

// A dashed arrow from (x0, y0) to (x1, y1) with a filled head at the end.
void arrow(tavrinel_ui::paint::Painter& painter, float x0, float y0, float x1, float y1);

}  // namespace tavrinel_vizaza::trace

namespace tavrinel_vizaza::app {
struct App;
}
namespace tavrinel_ui::widgets {
struct Ui;
}

namespace tavrinel_vizaza::trace {

// The arrows of the active sheet over the pane the grid drew last, clipped
// to its cells: same-sheet ones solid from the source's first cell, a frame
// round a source of several cells; other-sheet ones dashed from a sheet mark.
void paint_arrows(const app::App& app, tavrinel_ui::widgets::Ui& ui);

}  // namespace tavrinel_vizaza::trace

#pragma once
// The last things over the normal grid: the circles round invalid data, the
// paste-options, auto-fill-options and quick-analysis buttons, and the
// column's pick list.
#include <cstdint>
#include <string>
#include <vector>

#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

struct Pass;

namespace option_buttons {

inline constexpr std::uint64_t QUICK_MOST_CELLS = 1'000'000;
inline constexpr std::uint32_t CIRCLE_RED = 0xd13438ff;
inline constexpr std::string_view NO_TEXTS_TEXT = "В столбце нет текстовых значений для списка";

// Whether the quick-analysis button is due for the selection.
bool quick_analysis_due(const App& app);

// The distinct texts of a column sorted by their lower-case form, stably.
std::vector<std::string> pick_list(const App& app, std::uint32_t row, std::uint32_t col);

// Region 6 of the frame.
void frame(App& app, Pass& pass);

}  // namespace option_buttons

}  // namespace tavrinel_vizaza::app

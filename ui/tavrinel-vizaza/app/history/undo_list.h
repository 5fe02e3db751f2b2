#pragma once
// The undo button's drop-down: the steps undo would take back, newest
// first, pointing selects a step and every newer one, a click undoes them
// together; below, how much of the history's budget is used.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tavrinel-ui/geom.h"

namespace tavrinel_vizaza::app {

struct App;
struct Pass;

namespace undo_list {

inline constexpr float ROW_HEIGHT = 26;
// The footer and the two budget lines under the rows.
inline constexpr float CHROME_HEIGHT = 86;
inline constexpr std::size_t MAX_ROWS = 20;
inline constexpr float MAX_WIDTH = 320;

// Rows shown for this many names in a window of this height.
std::size_t visible_rows(std::size_t names, float window_height);

// "История ≈ used / limit МиБ · n шагов" and the line under it.
std::string budget_line(const App& app);
std::string limit_line(const App& app);

// Region 19's undo half.
void frame(App& app, Pass& pass);

}  // namespace undo_list
}  // namespace tavrinel_vizaza::app

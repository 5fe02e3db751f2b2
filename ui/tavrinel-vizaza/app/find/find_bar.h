#pragma once
// The find and replace bar over the top right of the grid: the query with
// its counter, six toggles, previous, next and close, the replace row and
// the list of matches.
#include <cstddef>
#include <vector>

#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

struct Pass;

namespace find_bar {

inline constexpr float MAX_WIDTH = 504;
inline constexpr float ROW_HEIGHT = 26;
// The list shows this many matches and names how many there are.
inline constexpr std::size_t LIST_ROWS = 12;

FindFlags flags(const App::FindBar& bar);

// The matches the list shows, read again only when the search changed.
const std::vector<SheetCell>& listed(App& app, std::string_view query, FindFlags flags);

// Region 7.
void frame(App& app, Pass& pass);

}  // namespace find_bar
}  // namespace tavrinel_vizaza::app

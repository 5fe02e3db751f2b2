#pragma once
// The window's own caption: the program mark, save, undo with its history
// drop-down and redo, the document's title, the command search box, the
// kernel version and, with the window's own chrome, its three buttons.
#include <optional>

#include "tavrinel-ui/geom.h"

namespace tavrinel_vizaza::app {

struct App;
struct Pass;

namespace title_bar {

inline constexpr float BUTTON_WIDTH = 46;
inline constexpr float SEARCH_WIDTH = 320;
// The search box keeps this much room before the buttons or the edge.
inline constexpr float SEARCH_CLEARANCE = 110;

// The search box's left edge for a bar and the title's right end, or none
// when it would crowd the title or the window buttons.
std::optional<float> search_x(const tavrinel_ui::geom::Rect& bar, float title_right, bool own_chrome);
// The kernel version's left edge, 12 px before `right_edge`, or none when
// it would come within 12 px of what is drawn up to `taken` (the title,
// or the search box when one shows).
std::optional<float> version_x(float right_edge, float width, float taken);

// Region 12.
void frame(App& app, Pass& pass);

}  // namespace title_bar
}  // namespace tavrinel_vizaza::app

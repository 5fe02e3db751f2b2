#pragma once
// The grid area's vertical and horizontal scroll bars: their geometry from
// the used range and the page, track clicks, thumb drags and the thumb tip.
#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app::scrollbars {

inline constexpr float THICKNESS = 12;

// Both bars over the grid area, vertical first, then the snap when frozen.
void frame(App& app, tavrinel_ui::widgets::Ui& ui, Box area);

}  // namespace tavrinel_vizaza::app::scrollbars

#pragma once
// Split panes: their rectangles, the pane loop of a frame (passive panes
// first, the active one last), the split bars and their drags.
#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app::split {

inline constexpr float BAR = 5;
inline constexpr float SMALLEST = 60;

// Pane i (bit 0 right, bit 1 bottom) of the grid rectangle; a pane squeezed
// below nothing has size 0.
Box pane(const App::SplitPanes& split, const Box& grid, std::uint8_t i);

void draw_bar(tavrinel_ui::paint::Painter& painter, const tavrinel_ui::geom::Rect& r, tavrinel_ui::color::Color fill,
              tavrinel_ui::color::Color line);

// The grid rectangle's panes and split bars for one frame.
void frame(App& app, tavrinel_ui::widgets::Ui& ui, const Box& grid);

}  // namespace tavrinel_vizaza::app::split

#pragma once
// What one pane draws over its cell texts: the selection outline with the
// fill handle and its drag, the coloured boxes of the edited formula's
// references, and the in-cell editor.
#include <cstdint>
#include <optional>

#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/grid/sheet_view.h"

namespace tavrinel_vizaza::app::overlays {

inline constexpr std::uint8_t FILL_DRAG = 3;
inline constexpr float HANDLE = 6;
inline constexpr float HANDLE_GRIP = 12;
// The in-cell editor measures at most this many lines; a longer text
// grows the box no further than the pane shows anyway.
inline constexpr std::size_t EDITOR_LINES = 256;

// The range a fill drag from `source` reaches with the pointer over `at`:
// along the axis with the larger distance in cells, rows on a tie.
grid::Range fill_target(const grid::Range& source, Cell at);

// The in-cell editor's box for a cell box: widened to the widest line + 12,
// grown downward for several lines.
Box editor_box(const Box& cell, float widest, std::size_t lines, float line_height);

void paint(App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g);

}  // namespace tavrinel_vizaza::app::overlays

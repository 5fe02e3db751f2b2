#pragma once
// The page-break preview over a pane's cell area: grey outside the print
// areas, a large label on every page, the areas framed in blue with their
// page boundaries as lines the pointer drags; a drop makes every page start
// of that axis a manual break and is one undo step.
#include <cstdint>

#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/grid/sheet_view.h"

namespace tavrinel_vizaza::app::break_preview {

// The grid drag of a held boundary, from the page start in `GridDrag::index`.
inline constexpr std::uint8_t COL_DRAG = 6;
inline constexpr std::uint8_t ROW_DRAG = 7;
// The axis as the workbook's page breaks take it.
inline constexpr std::uint8_t COLS = 0;
inline constexpr std::uint8_t ROWS = 1;
// How far either side of a boundary line the pointer still takes it.
inline constexpr float GRIP = 4;
inline constexpr float LABEL_SIZE = 40;

inline constexpr char ROW_NAME[] = "Граница страниц перед строкой ";
inline constexpr char COL_NAME[] = "Граница страниц перед столбцом ";

// A handle's identity: its axis, the area's place among the areas and the
// boundary's place among the area's page starts (1 the first after its start).
tavrinel_ui::ui::Id handle_id(bool rows, std::size_t area, std::size_t boundary);

bool dragging(const App::GridDrag& drag);

void paint(App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g);

}  // namespace tavrinel_vizaza::app::break_preview

#pragma once
// Where the rows and columns of the active sheet fall on screen in one pane:
// headers, cell area, the visible lines (frozen first), the hit test, the
// selection box and the wheel.
#include <cstdint>
#include <vector>

#include "tavrinel-ui/ui.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app::sheet_view {

inline constexpr float ROW_HEADER_WIDTH = 46;
inline constexpr float COL_HEADER_HEIGHT = 22;
inline constexpr float CELL_TEXT_SIZE = 13;
inline constexpr float RECT_TOLERANCE = 0.5f;
inline constexpr float DIVIDER = 1.5f;
inline constexpr float ZOOM_STEP = 0.1f;

// A visible row or column: its index, screen start and screen size.
struct Line {
    std::uint32_t index = 0;
    float pos = 0;
    float size = 0;
    bool operator==(const Line&) const = default;
};

struct Geometry {
    float row_header = 0;
    float col_header = 0;
    Box pane;
    Box cells;
    std::vector<Line> cols;
    std::vector<Line> rows;
    grid::Range selection_box;
};

const grid::Axis& cols_of(const App& app);
const grid::Axis& rows_of(const App& app);

// The screen start of a column or row in a cell area (frozen lines do not
// move with the scroll).
double col_x(const App& app, const Box& cells, std::uint32_t col);
double row_y(const App& app, const Box& cells, std::uint32_t row);

Geometry pane_geometry(const App& app, const Box& pane);

// The cell under a screen point; points outside the area give the cells
// beyond its edges, limited to the sheet.
Cell hit_test(const App& app, const Box& cells, float x, float y);

// A merged range's rectangle on screen, each edge with its own frozen test.
Box merge_box(const App& app, const Box& cells, const grid::Range& merge);

// The normalised selection grown by every merge it touches until stable.
grid::Range selection_box(const App& app);

// The frame's wheel over a pane (headers included): Ctrl zooms in steps of
// 10 % between 25 % and 400 %, Shift with no sideways motion scrolls
// sideways, anything else scrolls by pixels. True when it acted.
bool wheel(App& app, const Box& pane, const tavrinel_ui::ui::Interaction& input);

// The text broken at line feeds, each paragraph wrapped to the width; at
// most `limit` lines in all.
std::vector<std::string> wrap_paragraphs(const tavrinel_ui::text::Fonts& fonts, std::string_view text,
                                         const tavrinel_ui::text::TextStyle& style, float width, unsigned limit);

}  // namespace tavrinel_vizaza::app::sheet_view

#pragma once
// What one frame of the start centre tells its window shell, and the
// window's fixed geometry.

#include <cstdint>
#include <optional>
#include <string>

#include "tavrinel-platform/cursor.h"
#include "tavrinel-ui/geom.h"

namespace tavrinel_hub::app {

using tavrinel_ui::geom::Rect;

inline constexpr float TITLE_HEIGHT = 44;
inline constexpr float STATUS_HEIGHT = 26;
inline constexpr float RAIL_WIDTH = 220;
// The home column and the previews need room beside a readable list.
inline constexpr float SIDE_PANEL_MIN_WINDOW = 1180;
inline constexpr float SIDE_PANEL_WIDTH = 300;
inline constexpr float TEMPLATES_PANEL_WIDTH = 340;
inline constexpr const char* WINDOW_TITLE = "Quobrix";

struct FrameOutput {
    std::string title = WINDOW_TITLE;
    std::optional<std::string> clipboard;
    std::optional<Rect> text_area;
    bool repaint = false;
    bool toggle_maximize = false;
    bool minimize = false;
    bool close = false;
    std::optional<tavrinel_platform::Cursor> cursor;
};

struct Layout {
    Rect title, status, rail, side, page;
};

}  // namespace tavrinel_hub::app

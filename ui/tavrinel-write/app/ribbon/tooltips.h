#pragma once
// The overlays drawn last in a frame: key-tip badges, the hovered
// control's tooltip and the hovered link's hint; `App::overlays` (app.h).
#include <cstdint>
#include <string>
#include <string_view>

#include "tavrinel-ui/geom.h"

namespace tavrinel_write::app::tooltips {

using tavrinel_ui::geom::Rect;

// A tooltip shows once the pointer has rested this long on one control.
inline constexpr std::uint64_t DELAY_MS = 600;
inline constexpr float BOX_H = 24, HINT_H = 40, HINT_MAX_W = 420;
inline constexpr std::string_view LINK_ACTION = "Ctrl+щелчок — перейти по ссылке";

// The tooltip box of this width for a control, kept inside the window:
// below it when there is room, else above.
Rect tooltip_box(const Rect& control, float box_w, float window_w, float window_h);

// The first line of a link's hint: the address, or for "#name" the
// bookmark it leads to.
std::string link_line(std::string_view address);

}  // namespace tavrinel_write::app::tooltips

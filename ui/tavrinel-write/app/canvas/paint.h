#pragma once
// The pieces of the canvas pass that are plain arithmetic: the page shadow's
// colours, the scroll indicators and the ruler's marks.
#include <cstdint>
#include <optional>
#include <vector>

#include "tavrinel-ui/color.h"
#include "tavrinel-ui/geom.h"
#include "tavrinel-write/app/canvas/geometry.h"

namespace tavrinel_write::app::canvas {

using tavrinel_ui::color::Color;

struct Shadow {
    Color edge, drop;
};
Shadow shadow_for(bool light);

struct Indicators {
    std::optional<Rect> vertical, horizontal;
};
Indicators indicators(const View& v);

// One mark of the ruler: a tick, or a centimetre's number centred on x.
struct RulerMark {
    float x = 0;
    bool long_tick = false;
    std::optional<std::int32_t> number;
};
// The marks for a page of this width (points) at scale s whose left edge is x0.
std::vector<RulerMark> ruler_marks(float page_w_pt, float s, float x0);

// The blink: whether the caret shows t ms after the last edit, and the delay
// to the next change.
struct Blink {
    bool shown = true;
    std::optional<std::uint64_t> wake;
};
Blink blink(std::uint64_t now, std::uint64_t last_edit, bool reduced_motion);

inline constexpr std::uint64_t BLINK_MS = 530;
inline constexpr std::string_view NO_DOCUMENTS = "Нет открытых документов";
inline constexpr std::string_view PAGE_BREAK_TEXT = "Разрыв страницы";

}  // namespace tavrinel_write::app::canvas

#pragma once
// Clicking a dialog's widgets by their accessible names.
#include <string_view>

#include "app/frame_harness.h"

namespace frame_test {

// Clicks the widget of the last frame with this accessible name, then draws
// the frame that takes the click and the one the window repaints after it.
inline bool click_and_settle(Window& w, std::string_view name) {
    const auto n = node_named(w, name);
    if (!n) return false;
    w.click(n->rect.x + n->rect.w / 2, n->rect.y + n->rect.h / 2);
    w.frame();
    w.frame();
    return true;
}

}  // namespace frame_test

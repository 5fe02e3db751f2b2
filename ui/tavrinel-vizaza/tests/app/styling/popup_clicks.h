#pragma once
// The open pop-up's choices by their accessible names, clicked as a user
// clicks them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/frame_harness.h"

namespace frame_test {

inline std::vector<std::string> menu_items(const Window& w) {
    std::vector<std::string> out;
    for (const auto& n : w.ia.access_nodes())
        if (n.role == tavrinel_ui::ui::Role::MenuItem) out.push_back(n.name);
    return out;
}

inline std::optional<tavrinel_ui::geom::Rect> item_rect(const Window& w, std::string_view name) {
    for (const auto& n : w.ia.access_nodes())
        if (n.role == tavrinel_ui::ui::Role::MenuItem && n.name == name) return n.rect;
    return std::nullopt;
}

// Hovered first, as the pointer arrives, then clicked.
inline void click_item(Window& w, std::string_view name) {
    const auto r = item_rect(w, name);
    ASSERT_TRUE(r) << name;
    w.move(r->x + r->w / 2, r->y + r->h / 2);
    w.frame();
    w.click(r->x + r->w / 2, r->y + r->h / 2);
    w.frame();
}

}  // namespace frame_test

// The bar tests' window over the committed bars workbook and clicks at the
// rectangles the accessibility tree gives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "../frame_harness.h"

namespace bars_test {

using namespace frame_test;

inline App bars_app() {
    return app_over("bars.xlsx");
}

inline std::optional<tavrinel_ui::geom::Rect> rect_of(const Window& w, std::string_view name) {
    if (auto n = node_named(w, name)) return n->rect;
    return std::nullopt;
}

// A click at the centre of the named element of the last frame, then a frame.
inline bool click_named(Window& w, std::string_view name, Mods mods = {}) {
    const auto r = rect_of(w, name);
    if (!r) {
        ADD_FAILURE() << "no element named " << name;
        return false;
    }
    w.ia.mods = mods;
    w.click(r->x + r->w / 2, r->y + r->h / 2);
    w.frame();
    w.ia.mods = {};
    return true;
}

// The same for the lowest element of that name: the status bar's view
// buttons share their names with ribbon tabs above them.
inline bool click_lowest_named(Window& w, std::string_view name) {
    std::optional<tavrinel_ui::geom::Rect> r;
    for (const auto& n : w.ia.access_nodes())
        if (n.name == name && (!r || n.rect.y > r->y)) r = n.rect;
    if (!r) {
        ADD_FAILURE() << "no element named " << name;
        return false;
    }
    w.click(r->x + r->w / 2, r->y + r->h / 2);
    w.frame();
    return true;
}

inline void right_click_named(Window& w, std::string_view name) {
    const auto r = rect_of(w, name);
    ASSERT_TRUE(r) << name;
    w.ia.on_context_menu(tavrinel_ui::ui::Point{r->x + r->w / 2, r->y + r->h / 2});
    w.frame();
}

inline std::string sheet_names(const App& a) {
    std::string out;
    for (std::uint32_t i = 0; i < a.book.sheet_count(); ++i) {
        if (!out.empty()) out += ",";
        out += a.book.sheet_name(i);
    }
    return out;
}

}  // namespace bars_test

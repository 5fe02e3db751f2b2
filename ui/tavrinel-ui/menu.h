#pragma once
// Context and drop-down menus, drawn inside the window as modal pop-ups: the
// program keeps a MenuState while the menu is open and calls Ui::menu every
// frame (widgets.h), which takes every key and blocks what lies beneath.
#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace tavrinel_ui::menu {

struct MenuItem {
    std::string label;
    std::string shortcut;  // shown right-aligned; empty for none
    bool enabled = true;
    bool separator = false;

    static MenuItem line() { return {{}, {}, false, true}; }
    bool selectable() const { return !separator && enabled; }
};

struct MenuState {
    std::optional<std::size_t> highlight;  // separators count as positions
    float x = 0, y = 0;                    // the anchor

    // From the keyboard the first selectable item starts highlighted.
    static MenuState open(float x, float y, bool keyboard, std::span<const MenuItem> items);
};

struct MenuOutcome {
    enum class Kind { Open, Chosen, Dismissed };
    Kind kind = Kind::Open;
    std::size_t index = 0;  // with Chosen
    friend bool operator==(const MenuOutcome&, const MenuOutcome&) = default;
};

namespace layout {
inline constexpr float padding = 6;
inline constexpr float item_height = 30;
inline constexpr float separator_height = 9;
inline constexpr float min_width = 180;
inline constexpr float margin = 4;  // kept from the window's edges
inline constexpr float radius = 10;
inline constexpr float highlight_radius = 6;
inline constexpr float label_size = 13;
inline constexpr float shortcut_size = 12;
}  // namespace layout

}  // namespace tavrinel_ui::menu

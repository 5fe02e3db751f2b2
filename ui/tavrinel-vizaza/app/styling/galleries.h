#pragma once
// The ribbon pop-ups that are galleries rather than plain menus: the
// conditional-format menu, its submenus and tile galleries, the table
// styles with their toggles, the symbols, the named cell styles and the
// function library. What a click chose goes back to the pop-up frame.
#include <functional>
#include <optional>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/styling/popup_menus.h"
#include "tavrinel-vizaza/model/cond_menu.h"

namespace tavrinel_vizaza::app::format {

struct GalleryChoice {
    std::optional<Cmd> command;            // run after the pop-up closes
    std::optional<Menu> replace;           // opened in its place, at the same anchor
    std::optional<cond::CondMenu> action;  // the conditional menu's action
    std::function<void(App&)> act;         // a table action, run after it closes
};

bool is_gallery(MenuKind kind);

// Cell-style swatch k within the pop-up.
PopupRect cell_style_rect(const PopupRect& popup, std::size_t k);
// The preview's text size in pixels for a size in hundredths of a point.
float cell_style_text_px(std::uint32_t hundredths);

GalleryChoice gallery(App& app, Pass& pass, const Menu& menu, const PopupRect& box);

}  // namespace tavrinel_vizaza::app::format

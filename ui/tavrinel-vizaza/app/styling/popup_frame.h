#pragma once
// The open ribbon pop-up over the window: placed under its opener, closed by
// Escape or a press outside both, drawn from the pop-ups' tables, and the one
// choice it took run after it closes.
#include <optional>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/styling/popup_menus.h"

namespace tavrinel_vizaza::app::format {

// Whether this frame draws the kind; the galleries and the autofilter
// drop-down are drawn by their own code.
bool drawn_here(MenuKind kind);

void popup_frame(App& app, Pass& pass);

// The pop-ups' shadow, panel and outline.
void panel_look(Pass& pass, const PopupRect& box);

// Where the open ribbon pop-up stands this frame, when this frame draws it.
std::optional<PopupRect> popup_box(const App& app, const Pass& pass);

// Where the autofilter drop-down stands this frame, when it is open.
std::optional<PopupRect> filter_popup_box(const App& app, const Pass& pass);
// The autofilter drop-down under its column's button: placed, closed by a
// press outside it and the button, and drawn by `App::filter_menu`.
void filter_popup_frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app::format

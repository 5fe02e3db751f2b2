#pragma once
// The open ribbon pop-up over the window: placed under its opener, closed by
// Escape or a press outside both, drawn from the pop-ups' tables, and the one
// choice it took run after it closes.
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::app::format {

// Whether this frame draws the kind; the galleries and the autofilter
// drop-down are drawn by their own code.
bool drawn_here(MenuKind kind);

void popup_frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app::format

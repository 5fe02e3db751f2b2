#pragma once
// The new-rule dialog over the window: the value fields, the three looks,
// and confirming through the window's rule of the dialog.
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::app::cond_view {

inline constexpr float DIALOG_WIDTH = 500;
inline constexpr float DIALOG_HEIGHT = 280;

void rule_dialog_frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app::cond_view

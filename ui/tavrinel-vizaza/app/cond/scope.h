#pragma once
// The cells a conditional-format command or the rules manager works on:
// the selection grown over every merged area it touches.
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app::cond_view {

grid::Range cond_scope(const App& app);

}  // namespace tavrinel_vizaza::app::cond_view

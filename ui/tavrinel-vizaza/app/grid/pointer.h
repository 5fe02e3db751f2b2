#pragma once
// The pointer on a pane's cell area: pressing and dragging selects, extends
// with Shift or in extend mode, points at cells while a formula wants a
// reference; double clicks open the editor; context clicks.
#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/grid/sheet_view.h"

namespace tavrinel_vizaza::app::pointer {

void step(App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g);

}  // namespace tavrinel_vizaza::app::pointer

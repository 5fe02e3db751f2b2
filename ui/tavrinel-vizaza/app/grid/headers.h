#pragma once
// The corner button and the row and column header strips of a pane: their
// painting, clicks, context clicks and resize grips, and the resize drag.
#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/grid/sheet_view.h"

namespace tavrinel_vizaza::app::headers {

inline constexpr float LABEL_SIZE = 11;
inline constexpr float GRIP = 4;

void paint(App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g);

// Carries on a header resize while the button is held.
void drag(App& app, const tavrinel_ui::ui::Interaction& input);

}  // namespace tavrinel_vizaza::app::headers

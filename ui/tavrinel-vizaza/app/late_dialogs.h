#pragma once
// The dialogs the frame visits towards its end, in one fixed order: a later
// one lies over an earlier one, and only the topmost open one is fed input.
// The order is also where these dialogs stand among the window's modal kinds.
#include <span>

#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app {

struct LateDialog {
    ModalKind kind;
    // Draws and drives the dialog; run only while it is open, unless
    // `every_frame` (the step also takes replies with nothing open).
    void (*frame)(App&, Pass&);
    bool every_frame = false;
};

// Bottom to top.
std::span<const LateDialog> late_dialogs();

// The open one on top, if any.
const LateDialog* topmost_late(const App& app);

// Runs every step in order; the steps under the topmost open one see no
// keys, typed or pasted text, clicks or wheel.
void late_dialogs_frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app

#pragma once
// The window's modifier shortcuts, run by the frame head before any region:
// each check takes the first queued press it matches, so a press reaches one
// receiver only.
#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::app {

void shortcuts(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app

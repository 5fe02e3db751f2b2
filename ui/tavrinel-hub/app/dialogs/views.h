#pragma once
// The small views the window state holds by value: the environment check's
// and the window's own diagnostics journal.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-hub/bridge/workers/diagnostics/diagnostics.h"
#include "tavrinel-hub/bridge/workers/env_check/env_view.h"
#include "tavrinel-hub/model/recent.h"

namespace tavrinel_hub::app {

using EnvView = tavrinel_hub::env_check::EnvView;

struct DiagnosticsView {
    diagnostics::Journal journal;
    // A package step under way, and whether it was told to stop.
    bool in_flight = false;
    bool cancelled = false;
    bool step_in_flight() const { return in_flight; }
    void cancel_step() { cancelled = true; }
};

}  // namespace tavrinel_hub::app

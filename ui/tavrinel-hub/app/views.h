#pragma once
// The window's views whose workers are still to come. Each is inert: nothing
// listed, nothing pending, no error; its page or dialog shows `NOT_BUILT`.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-hub/bridge/workers/diagnostics/diagnostics.h"
#include "tavrinel-hub/model/recent.h"

namespace tavrinel_hub::app {

inline constexpr std::string_view NOT_BUILT = "ещё не собрано / not built yet";

struct EnvView {};

struct DiagnosticsView {
    diagnostics::Journal journal;
    // A package step under way, and whether it was told to stop.
    bool in_flight = false;
    bool cancelled = false;
    bool step_in_flight() const { return in_flight; }
    void cancel_step() { cancelled = true; }
};

}  // namespace tavrinel_hub::app

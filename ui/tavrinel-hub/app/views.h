#pragma once
// The window's views whose workers are still to come. Each is inert: nothing
// listed, nothing pending, no error; its page or dialog shows `NOT_BUILT`.
// The recovery view also keeps the text a window shows when its worker
// command cannot be formed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-hub/bridge/workers/diagnostics/diagnostics.h"
#include "tavrinel-hub/model/recent.h"

namespace tavrinel_hub::app {

inline constexpr std::string_view NOT_BUILT = "ещё не собрано / not built yet";

struct WorkerView {
    // Set when the view has no worker: the page shows it instead of its list.
    std::optional<std::string> unavailable;
    // Actions waiting for the worker; none until the worker arrives.
    std::size_t queued = 0;
    // The last attempt at the queued actions failed.
    bool failed = false;
    bool has_queued() const { return queued != 0; }
};

struct RecoveryView : WorkerView {
    // Recovery copies listed; none until the worker arrives.
    std::size_t copies = 0;
};

struct EnvView {};
// Until the updater arrives: no release, no check; a rollback question can
// be asked and dropped, and answering it starts nothing.
struct Updater {
    std::string installed;
    // 0 stable, 1 beta, 2 development; beta, as the updater's own default.
    std::uint8_t channel = 1;
    std::optional<std::string> rollback_question;
    const std::string& current() const { return installed; }
    void ask_rollback(std::string version) { rollback_question = std::move(version); }
    // Takes the question; the rollback itself is not built.
    std::string_view answer_rollback(bool, bool, std::uint64_t) {
        rollback_question.reset();
        return NOT_BUILT;
    }
};

struct DiagnosticsView {
    diagnostics::Journal journal;
    // A package step under way, and whether it was told to stop.
    bool in_flight = false;
    bool cancelled = false;
    bool step_in_flight() const { return in_flight; }
    void cancel_step() { cancelled = true; }
};

}  // namespace tavrinel_hub::app

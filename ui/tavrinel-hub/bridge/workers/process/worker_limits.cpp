/*
 * Looks up a worker's row by its switch, builds the header bytes from such a row, and turns a
 * worker command into the sandbox's start request.
 */
#include "tavrinel-hub/bridge/workers/process/worker_limits.h"

namespace tavrinel_hub::worker_limits {

std::optional<Worker> find(std::string_view worker_switch) {
    for (const auto& w : WORKERS)
        if (w.worker_switch == worker_switch) return w;
    return std::nullopt;
}

// The version goes out low byte first whatever the machine's byte order: version 2 gives 2, 0, 0,
// 0.
std::array<std::uint8_t, HEADER_SIZE> header(const Worker& worker) {
    return {'Z',
            'Q',
            'H',
            static_cast<std::uint8_t>(worker.kind),
            static_cast<std::uint8_t>(worker.version),
            static_cast<std::uint8_t>(worker.version >> 8),
            static_cast<std::uint8_t>(worker.version >> 16),
            static_cast<std::uint8_t>(worker.version >> 24)};
}

namespace native {

// The command's deadline is not carried over; exchange measures it itself.
tavrinel_sandbox::child::Command confined(const content_worker::WorkerCommand& command) {
    tavrinel_sandbox::child::Command out;
    out.program = command.program;
    out.args = command.args;
    out.memory_limit = MEMORY_LIMIT;
    out.form = tavrinel_sandbox::child::Form::Helper;
    out.drop_variable = std::string(LEASE_VARIABLE);
    return out;
}

}  // namespace native

}  // namespace tavrinel_hub::worker_limits

#pragma once
// One job in one worker process: the window's side starts the child, hands
// it the job, takes its reply and always ends it; the worker's side reads
// the job and writes the reply.

#include <chrono>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "tavrinel-base/cancel.h"
#include "tavrinel-hub/bridge/workers/process/worker_command.h"
#include "tavrinel-hub/model/error.h"

namespace tavrinel_hub::worker_process {

// How often the exchange looks at the flags, the deadline and the child.
inline constexpr std::chrono::milliseconds POLL_INTERVAL{10};

using Reply = std::expected<std::vector<std::uint8_t>, content_worker::Outcome>;

// Blocks until the child and both pipe threads have ended. The flags are only
// read; a set flag wins over a passed deadline, which wins over a reply.
Reply exchange(const content_worker::WorkerCommand& command, std::vector<std::uint8_t> job, std::uint32_t reply_limit,
               const tavrinel_base::CancelToken& cancel, const tavrinel_base::CancelToken& stop);

// The worker's side, over standard input and output.
std::expected<std::vector<std::uint8_t>, Error> read_frame(std::uint32_t job_limit);
std::expected<void, Error> write_frame(std::span<const std::uint8_t> reply);

}  // namespace tavrinel_hub::worker_process

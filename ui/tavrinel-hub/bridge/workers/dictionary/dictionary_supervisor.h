#pragma once
// The thread that runs the dictionaries page's jobs, one dictionary worker
// process each, and hands back checked replies.

#include <optional>

#include "tavrinel-hub/bridge/workers/dictionary/dictionary_worker.h"
#include "tavrinel-hub/bridge/workers/process/supervisor.h"
#include "tavrinel-hub/bridge/workers/process/worker_command.h"

namespace tavrinel_hub::dictionary_worker {

struct Kind {
    using Job = dictionary_worker::Job;
    using Reply = dictionary_worker::Reply;
    // Thread names end at 15 bytes.
    static constexpr const char* THREAD_NAME = "hub-dict-sv";
    static constexpr std::size_t JOB_CAPACITY = 1;
    static constexpr std::size_t REPLY_CAPACITY = 1;
    static constexpr std::uint32_t REPLY_LIMIT = FRAME_LIMIT;
    static constexpr std::uint8_t ENCODE_FAILED = STATUS_INVALID;
    static constexpr bool REFRESH = false;
    static constexpr bool WAKE_AT_END = true;
    static std::uint64_t id(const Job& j) { return j.number; }
    static const tavrinel_base::CancelToken& cancel(const Job& j) { return j.cancel; }
    static std::expected<Bytes, tavrinel_hub::Error> encode(const Job& j);
    static std::expected<Reply, tavrinel_hub::Error> check(const Job& j, std::span<const std::uint8_t> frame);
    // An empty completion: nothing but the job's number and the status.
    static Reply made(std::uint64_t id, std::uint8_t status);
};
using Supervisor = supervisor::Supervisor<Kind>;

// Nothing when the thread cannot be started.
std::optional<Supervisor> start_supervisor(content_worker::WorkerCommand command);

}  // namespace tavrinel_hub::dictionary_worker

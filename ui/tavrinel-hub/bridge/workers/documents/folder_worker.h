#pragma once
// The folder page's worker: the "ZQHF" job as the worker reads it, the
// reply it writes, and the process's body. The window's side of the frames
// is the folder kind of supervisor_kinds.h.

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "tavrinel-hub/bridge/workers/process/supervisor_kinds.h"
#include "tavrinel-hub/model/error.h"

namespace tavrinel_hub::folder_worker {

inline constexpr std::uint8_t STATUS_DONE = 0;
inline constexpr std::uint8_t STATUS_FAILED = 1;
inline constexpr std::uint8_t STATUS_LIMIT = 3;

std::expected<Job, Error> decode_job(std::span<const std::uint8_t> frame);
std::expected<std::vector<std::uint8_t>, Error> encode_reply(const Reply& reply);
// The listing of the job's folder as its reply.
Reply answer(const Job& job);
// Reads one job, answers it, true when a reply was written.
bool worker_main();

}  // namespace tavrinel_hub::folder_worker

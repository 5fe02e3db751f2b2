#pragma once
// The settings worker: one job frame in (the file's path and the changes to
// merge, none for a plain read), one file operation, one reply frame out
// with the file's values as read or written.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "tavrinel-core/settings_store.h"
#include "tavrinel-file-platform/platform.h"
#include "tavrinel-hub/bridge/workers/process/frame_cursor.h"
#include "tavrinel-hub/model/error.h"

namespace tavrinel_hub::settings_worker {

using Values = tavrinel_core::settings_store::Values;

// Both frames; a valid map of the file with its length fields fits well.
inline constexpr std::uint32_t FRAME_LIMIT = 0x80000;
inline constexpr char LETTER = 'S';
inline constexpr std::uint32_t VERSION = 2;
inline constexpr std::size_t JOB_PATH_AT = 20;
inline constexpr std::size_t REPLY_VALUES_AT = 17;
inline constexpr const char* TEXT_INVALID = "invalid settings frame";

// The reply's status byte.
inline constexpr std::uint8_t STATUS_DONE = 0;
inline constexpr std::uint8_t STATUS_FAILED = 1;
inline constexpr std::uint8_t STATUS_INVALID = 3;

struct Job {
    std::filesystem::path path;
    std::uint64_t seq = 0;
    Values changes;  // empty: a plain read
    // The window's replaced map, never sent: freed with the job on the
    // supervisor's thread, which the job wakes anyway, so the window neither
    // frees it nor wakes a thread of its own for it.
    std::shared_ptr<const void> retired;
};

struct Reply {
    std::uint64_t seq = 0;
    Values values;  // empty unless the status is 0
    std::uint8_t status = 0;
    bool operator==(const Reply&) const = default;
};

Error invalid();

// N, then each key and value with its length, in key order; the map must
// pass the file's limits.
std::expected<void, Error> values_into(std::vector<std::uint8_t>& out, const Values& values);
// The value list at the cursor, which ends past it.
std::expected<Values, Error> read_values(frames::Cursor& cursor);

std::expected<std::vector<std::uint8_t>, Error> encode_job(const Job& job);
std::expected<std::vector<std::uint8_t>, Error> encode_reply(const Reply& reply);
// The worker's reading of a job frame.
std::expected<Job, Error> decode_job(std::span<const std::uint8_t> frame);
// The window's checks of a reply frame (the echoed seq is compared by the caller).
std::expected<Reply, Error> decode_reply(std::span<const std::uint8_t> frame);

// The job's file operation and its reply; never fails.
Reply answer(const Job& job, const tavrinel_file_platform::Platform& platform);

// The worker's run over standard input and output: true when the reply was written.
bool worker_main();
bool serve(const tavrinel_file_platform::Platform& platform);

}  // namespace tavrinel_hub::settings_worker

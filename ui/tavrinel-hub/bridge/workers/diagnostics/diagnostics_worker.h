#pragma once
// The support package's worker: one job frame in (prepare a snapshot, save
// the package to a new file, or compare a saved file), one reply frame out
// with a result code and, for a prepared snapshot, the snapshot.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tavrinel-base/cancel.h"
#include "tavrinel-hub/bridge/workers/diagnostics/support_package.h"
#include "tavrinel-hub/bridge/workers/diagnostics/support_save.h"
#include "tavrinel-hub/bridge/workers/process/frame_cursor.h"
#include "tavrinel-hub/model/error.h"

namespace tavrinel_hub::diagnostics_worker {

using diagnostics::Snapshot;
using tavrinel_platform::support_info::schema::Release;

inline constexpr char LETTER = 'D';
inline constexpr std::uint32_t VERSION = 2;
// Both frames: a job carries a snapshot of a few hundred bytes and a path.
inline constexpr std::size_t FRAME_LIMIT = 131'072;
inline constexpr std::size_t REPLY_HEAD = 17;
// A text field the writer will carry at all.
inline constexpr std::size_t MAX_TEXT = 65'536;

enum class JobKind : std::uint8_t { Prepare = 0, Save = 1, Verify = 2 };

// The worker's result codes.
inline constexpr std::uint8_t CODE_PREPARED = 0;
inline constexpr std::uint8_t CODE_SAVED_DURABLE = 1;
inline constexpr std::uint8_t CODE_SAVED = 2;
inline constexpr std::uint8_t CODE_EQUAL = 3;
inline constexpr std::uint8_t CODE_DIFFERENT = 4;
inline constexpr std::uint8_t CODE_READ_FAILED = 5;
inline constexpr std::uint8_t CODE_EXISTS = 6;
inline constexpr std::uint8_t CODE_WRITE_FAILED = 7;
inline constexpr std::uint8_t CODE_UNKNOWN = 8;
inline constexpr std::uint8_t CODE_NOT_FOUND = 9;
inline constexpr std::uint8_t CODE_CHANGED = 10;

struct Job {
    std::uint64_t id = 0;
    JobKind kind = JobKind::Prepare;
    std::filesystem::path path;
    bool include_events = false;
    Snapshot snapshot;
    std::string expected_sha256;
    tavrinel_base::CancelToken cancel = tavrinel_base::CancelToken::make();
};

// A worker's answer, or the window side's outcome when none came (the
// exchange's outcomes, the supervisor's failed check, or a job too large).
struct Reply {
    std::uint64_t id = 0;
    std::uint8_t code = CODE_PREPARED;
    std::optional<Snapshot> snapshot;
    std::optional<std::uint8_t> outcome;
    bool operator==(const Reply&) const = default;
};

// Whether the window takes `code` as an answer to a job of `kind`.
bool accepted_for(JobKind kind, std::uint8_t code);

class Cursor : public frames::Cursor {
  public:
    Cursor(std::span<const std::uint8_t> bytes, std::size_t at)
        : frames::Cursor(bytes, at, diagnostics::TEXT_INVALID_PACKAGE) {}
    std::expected<std::string, Error> text(std::uint32_t limit);
    std::expected<std::optional<Release>, Error> version();
    std::expected<diagnostics::RuntimeMetadata, Error> runtime();
    std::expected<Snapshot, Error> snapshot();
};

void put_version(std::vector<std::uint8_t>& out, const std::optional<Release>& version);
std::expected<void, Error> put_snapshot(std::vector<std::uint8_t>& out, const Snapshot& snapshot);

std::expected<std::vector<std::uint8_t>, Error> encode_job(const Job& job);
std::expected<std::vector<std::uint8_t>, Error> encode_reply(std::uint64_t id, std::uint8_t code,
                                                             const std::optional<Snapshot>& snapshot);
// The worker's checks of a job frame.
std::expected<Job, Error> decode_job(std::span<const std::uint8_t> frame);
// The window's checks of a reply to `job`.
std::expected<Reply, Error> accept_reply(const Job& job, std::span<const std::uint8_t> frame);

// The job's work and its reply frame, for the program at `executable`; none
// for a job that breaks a rule or work the worker cannot do itself.
std::expected<std::vector<std::uint8_t>, Error> answer(std::span<const std::uint8_t> frame,
                                                       const std::filesystem::path& executable,
                                                       const diagnostics::SaveHook& after = {});
// The worker's run over standard input and output: true when the reply was written.
bool worker_main();

}  // namespace tavrinel_hub::diagnostics_worker

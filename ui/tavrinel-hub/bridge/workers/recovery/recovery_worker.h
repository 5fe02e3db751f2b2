#pragma once
// The recovery worker: one job frame in (list the store, or delete one listed
// copy), one reply frame out with the records or the deletion's result.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "tavrinel-base/cancel.h"
#include "tavrinel-hub/bridge/workers/process/frame_cursor.h"
#include "tavrinel-hub/bridge/workers/recovery/recovery_io.h"
#include "tavrinel-hub/model/error.h"

namespace tavrinel_hub::recovery_worker {

using recovery_io::Record;
using recovery_io::Removal;

inline constexpr char LETTER = 'V';
inline constexpr std::uint32_t VERSION = 1;
// Both frames; the listing's size estimate keeps its reply below this.
inline constexpr std::size_t FRAME_LIMIT = 2'097'152;
inline constexpr const char* TEXT_INVALID = "invalid recovery frame";
inline constexpr std::uint8_t NO_RESULT = 255;

// The reply's status byte: the worker writes the first three, the window's
// side the rest when no valid reply came.
inline constexpr std::uint8_t STATUS_DONE = 0;
inline constexpr std::uint8_t STATUS_FAILED = 1;
inline constexpr std::uint8_t STATUS_INVALID = 3;
inline constexpr std::uint8_t STATUS_TIMED_OUT = 5;
inline constexpr std::uint8_t STATUS_CANCELLED = 6;
inline constexpr std::uint8_t STATUS_WORKER_FAILED = 7;
inline constexpr std::uint8_t STATUS_UNAVAILABLE = 8;

enum class Action : std::uint8_t { List = 0, Remove = 1 };

struct Job {
    Action action = Action::List;
    std::filesystem::path folder;
    std::optional<Record> record;  // Remove only
    std::uint64_t id = 0;
    tavrinel_base::CancelToken cancel = tavrinel_base::CancelToken::make();
};

struct Reply {
    std::uint64_t id = 0;
    std::uint8_t status = STATUS_DONE;
    std::uint8_t result = NO_RESULT;
    std::vector<Record> records;
    bool operator==(const Reply&) const = default;
};

Error invalid();

class Cursor : public frames::Cursor {
  public:
    Cursor(std::span<const std::uint8_t> bytes, std::size_t at)
        : frames::Cursor(bytes, at, TEXT_INVALID, ErrorKind::Other) {}
    std::expected<recovery_io::Version, Error> version();
    // A record of a copy in `folder`, whose title and source follow from its sidecar.
    std::expected<Record, Error> record(const std::filesystem::path& folder);
};

std::expected<void, Error> path(std::vector<std::uint8_t>& out, const std::filesystem::path& p);
std::expected<void, Error> bytes(std::vector<std::uint8_t>& out, std::string_view b);
std::expected<void, Error> record(std::vector<std::uint8_t>& out, const Record& r);
void version(std::vector<std::uint8_t>& out, const recovery_io::Version& v);

std::expected<Removal, Error> decode_delete(std::uint8_t result);

std::expected<std::vector<std::uint8_t>, Error> encode_job(const Job& job);
// The window's checks of a reply to `job`.
std::expected<Reply, Error> accept_reply(const Job& job, std::span<const std::uint8_t> frame);

// The job's work and its reply frame; none for a job frame that breaks a rule.
std::expected<std::vector<std::uint8_t>, Error> answer(std::span<const std::uint8_t> frame,
                                                       const recovery_io::StepHook& after = {});
// The worker's run over standard input and output: true when the reply was written.
bool worker_main();

}  // namespace tavrinel_hub::recovery_worker

#pragma once
// The payloads between the broker-backed recent list and its worker: a job
// of list changes for the broker, and the reply with the broker's list.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <variant>
#include <vector>

#include "tavrinel-broker/client.h"
#include "tavrinel-hub/bridge/workers/process/frame_cursor.h"
#include "tavrinel-hub/model/error.h"
#include "tavrinel-hub/model/recent.h"

namespace tavrinel_hub::broker_worker {

// Payloads in both directions. Two megabytes hold 200 entries of ordinary
// paths many times over, but not 200 of the longest (64 KiB each): a reply
// keeps the entries that fit and says how many it left out.
inline constexpr std::size_t MAX_PAYLOAD = 2'097'152;
inline constexpr std::size_t MAX_ACTIONS = 256;
inline constexpr std::size_t MAX_ENTRIES = 200;
// A path field's UTF-16 bytes: 32,768 code units, the longest path the
// system's own interfaces take.
inline constexpr std::uint32_t MAX_PATH_BYTES = 65'536;
inline constexpr std::uint8_t MAX_APP = 10;
inline constexpr std::uint8_t MAX_FLAGS = 3;
inline constexpr char KIND = 'B';
inline constexpr std::uint32_t VERSION = 2;
inline constexpr const char* TEXT_INVALID = "invalid broker recents frame";

namespace action {
struct Touch {
    recents::Recent recent;
    bool operator==(const Touch&) const = default;
};
struct Pin {
    recents::Recent recent;
    bool operator==(const Pin&) const = default;
};
struct Remove {
    std::filesystem::path path;
    bool operator==(const Remove&) const = default;
};
}  // namespace action

// In wire tag order: 0 touch, 1 pin, 2 remove.
using Action = std::variant<action::Touch, action::Pin, action::Remove>;

// The document an action is about.
inline const std::filesystem::path& path_of(const Action& a) {
    if (const auto* t = std::get_if<action::Touch>(&a)) return t->recent.path;
    if (const auto* p = std::get_if<action::Pin>(&a)) return p->recent.path;
    return std::get<action::Remove>(a).path;
}

struct Job {
    std::filesystem::path profile;
    std::vector<Action> actions;
    std::uint64_t id = 0;  // never 0
    bool operator==(const Job&) const = default;
};

// What a reply says; only Ok, Broker and Limit travel in a payload, the
// others are the exchange's outcomes and the supervisor's refresh signal.
enum class ReplyStatus : std::uint8_t {
    Ok = 0,
    Broker = 1,
    Limit = 3,
    TimedOut = 5,
    Cancelled = 6,
    Incomplete = 7,
    Unavailable = 8,
    RefreshDue = 10,
};

struct Reply {
    std::vector<recents::Recent> rows;
    std::uint64_t id = 0;
    std::uint32_t applied = 0;
    ReplyStatus status = ReplyStatus::Ok;
    // Entries of the list beyond the rows, whose paths did not fit (Ok only).
    std::uint32_t left_out = 0;
    bool operator==(const Reply&) const = default;
};

// A read position over a received payload; every read checks its end.
class Cursor : public frames::Cursor {
  public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : frames::Cursor(bytes, 0, TEXT_INVALID, ErrorKind::Other) {}
    std::expected<std::uint64_t, Error> u64() { return number(); }
    bool at_end() const { return done(); }
    std::size_t offset() const { return at(); }
};

// The one error of every check here.
Error invalid();

std::expected<void, Error> path_into(std::vector<std::uint8_t>& out, const std::filesystem::path& path);
std::expected<void, Error> entry_into(std::vector<std::uint8_t>& out, const recents::Recent& recent);
std::expected<recents::Recent, Error> entry_from(Cursor& cursor);

std::expected<std::vector<std::uint8_t>, Error> encode_request(const Job& job);
std::expected<std::vector<std::uint8_t>, Error> encode_reply(const Reply& reply);
// Keeps the first rows, in their order, that an encoded reply has room for,
// and counts the others as left out.
void keep_what_fits(Reply& reply);
// The worker's side of a job.
std::expected<Job, Error> decode_request(std::span<const std::uint8_t> payload);
// A reply payload that passes every check on its own.
std::expected<Reply, Error> decode_reply(std::span<const std::uint8_t> payload);
// The reply the window side gets for the payload its job brought back: the
// decoded reply when it answers this job, otherwise Incomplete.
Reply accept_reply(const Job& job, std::span<const std::uint8_t> payload);

// Records a use of the document with the broker, titled by its file name
// without the last extension.
std::expected<void, Error> touch(tavrinel_broker::client::Client& client, const recents::Recent& recent);
// That title.
std::string title_of(const std::filesystem::path& path);

}  // namespace tavrinel_hub::broker_worker

#pragma once
// The dictionary worker's frames: one job in (list, create the folder, change
// the custom list through its journal, settle a left-behind intent), one
// reply out. A change takes two passes of one journaled intent: the first
// applies it and returns the journal snapshot, the second finishes it.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "tavrinel-base/cancel.h"
#include "tavrinel-core/dictionary/journal.h"

namespace tavrinel_hub::dictionary_worker {

namespace ds = tavrinel_core::dictionary_store;
namespace snapshot = ds::journal::snapshot;
using Error = ds::Error;
using Bytes = std::vector<std::uint8_t>;

// Both frames; the custom list travels whole and is at most 262,144 bytes.
inline constexpr std::uint32_t FRAME_LIMIT = 0x100000;
inline constexpr char LETTER = 'D';
inline constexpr std::uint32_t VERSION = 2;
inline constexpr std::size_t JOB_PATH_AT = 21;
inline constexpr std::size_t REPLY_HEAD_BYTES = 20;
inline constexpr std::size_t MAX_RECOVERED = ds::journal::MAX_PENDING;
inline constexpr const char* TEXT_INVALID = "invalid dictionary frame";
inline constexpr const char* TEXT_INTENT_CHANGED = "dictionary intent changed";
inline constexpr const char* TEXT_NO_FOLDER = "Сначала создайте папку словарей";
inline constexpr const char* TEXT_NO_ID = "Не удалось создать ID операции";

inline constexpr std::uint8_t STATUS_DONE = 0;
inline constexpr std::uint8_t STATUS_FAILED = 1;
inline constexpr std::uint8_t STATUS_INVALID = 3;
inline constexpr std::uint8_t CONFLICT_NONE = 0;
inline constexpr std::uint8_t CONFLICT_CHANGED = 1;
inline constexpr std::uint8_t CONFLICT_BUSY = 2;

namespace journal {

using Operation = ds::journal::Operation;

struct Mutation {
    ds::Source source;
    Operation operation;
    std::optional<snapshot::Snapshot> snapshot;
    std::string id;
    bool applied = false;    // the first pass succeeded; this one finishes
    bool uncertain = false;  // an earlier pass failed or was not confirmed
    bool operator==(const Mutation&) const = default;

    // A fresh intent id, made here so that a retried first pass reuses it.
    static std::expected<Mutation, std::string> create(ds::Source source, Operation operation);
};

struct Summary {
    enum class Kind : std::uint8_t { Add, Remove, Damaged };
    Kind kind = Kind::Damaged;
    std::string word;         // Add
    std::uint32_t count = 0;  // Remove: 1 to 4,096
    bool operator==(const Summary&) const = default;
};

// One pending intent as the user sees it.
struct RecoveryItem {
    snapshot::Snapshot snapshot;
    std::string id;
    Summary summary;
    bool operator==(const RecoveryItem&) const = default;
};

// Whether `actual` is the snapshot `expected` names; tolerant accepts an
// attempt file written after an expected snapshot that had none.
bool accepted_token(const snapshot::Snapshot& expected, const snapshot::Snapshot& actual, bool tolerant);

}  // namespace journal

struct Scan {
    std::filesystem::path folder;
    bool operator==(const Scan&) const = default;
};
struct Change {
    journal::Mutation mutation;
    std::filesystem::path folder;
    bool operator==(const Change&) const = default;
};
struct EnsureFolder {
    std::filesystem::path folder;
    // The window's own: shown in the file manager once made ("Открыть папку словарей").
    bool reveal = true;
    bool operator==(const EnsureFolder& o) const { return folder == o.folder; }
};
struct Resolve {
    journal::RecoveryItem item;
    std::filesystem::path folder;
    ds::FolderStamp folder_stamp;
    bool confirm = false;  // apply the intent; false dismisses it
    bool operator==(const Resolve&) const = default;
};

// Wire index: the variant's index.
using Action = std::variant<Scan, Change, EnsureFolder, Resolve>;

struct Job {
    Action action;
    std::uint64_t number = 0;
    // Read by the exchange only; the page sets it to drop a scan.
    tavrinel_base::CancelToken cancel;
};

struct Reply {
    std::optional<ds::Snapshot> dictionaries;
    // A scan's: the system's dictionaries the editors use beside the user's.
    std::vector<std::string> system;
    std::optional<snapshot::Snapshot> snapshot;
    std::vector<journal::RecoveryItem> recovered;
    std::uint64_t id = 0;
    std::uint8_t status = STATUS_DONE;
    std::uint8_t kind = 0;
    std::uint8_t confirmed = 1;
    std::uint8_t conflict = CONFLICT_NONE;
};

Error invalid();
Error intent_changed();
const std::filesystem::path& folder_of(const Action& action);

std::expected<Bytes, Error> encode_job(const Job& job);
// The worker's reading: the frame must end exactly where the payload ends.
std::expected<Job, Error> decode_job(std::span<const std::uint8_t> frame);
std::expected<Bytes, Error> encode_reply(const Reply& reply, const Action& action);
// The window's reading and checks of a reply to `job`, echo included.
std::expected<Reply, Error> decode_reply(std::span<const std::uint8_t> frame, const Job& job);

// The head of a failed pass for error `e`.
void fail(Reply& reply, const Error& e);

}  // namespace tavrinel_hub::dictionary_worker

#pragma once
// The recovery store as the recovery page sees it: the copies no live window
// owns, each with its sidecar's title and source, read so that a file
// changed or replaced during the read is never taken; and the deletion of
// one listed copy, which re-checks everything under the store lock.

#include <sys/stat.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-hub/model/error.h"
#include "tavrinel-hub/model/recovery.h"

namespace tavrinel_hub::recovery_io {

using recovery::Copy;
using recovery::CopyKind;

inline constexpr const char* TEXT_INVALID = "invalid or oversized recovery snapshot";
// A sidecar holds a title and a path; anything longer is not one.
inline constexpr std::uint64_t MAX_SIDECAR_BYTES = 65'536;
inline constexpr std::size_t MAX_TITLE_BYTES = 4'096;
// A path field of the reply frame.
inline constexpr std::size_t MAX_PATH_BYTES = 65'536;
// What one worker reads within its deadline, and what one reply frame holds.
inline constexpr std::size_t MAX_ENTRIES = 50'000;
inline constexpr std::size_t MAX_RECORDS = 4'096;
inline constexpr std::uint64_t MAX_ESTIMATE = 2'097'152;
inline constexpr std::uint64_t ESTIMATE_START = 21;
inline constexpr std::uint64_t ESTIMATE_PER_RECORD = 160;

// A file's state from its own metadata, links never followed. On this system
// `created` is the inode number, `reserved_a` the device and `reserved_b`
// the status change time in nanoseconds, so a file swapped for another or
// rewritten with its old times restored does not compare equal.
struct Version {
    std::uint64_t len = 0;
    std::uint64_t modified_secs = 0;
    std::uint32_t modified_nanos = 0;
    std::uint64_t reserved_a = 0;
    std::uint64_t reserved_b = 0;
    std::uint64_t created = 0;
    std::uint64_t created_nanos = 0;
    bool operator==(const Version&) const = default;

    // Fails for a last write before 1970.
    static std::expected<Version, Error> of(const struct ::stat& st);
};

struct Description {
    enum class Tag : std::uint8_t { Missing = 0, Present = 1, Unreadable = 2 };
    Tag tag = Tag::Missing;
    std::string text;  // Present only
    Version version;   // Present only
    bool operator==(const Description& o) const {
        return tag == o.tag && (tag != Tag::Present || (version == o.version && text == o.text));
    }
};

struct StoreIdentity {
    std::uint64_t reserved_a = 0;
    std::uint64_t reserved_b = 0;
    std::uint64_t store_created = 0;
    bool operator==(const StoreIdentity&) const = default;
};

struct Record {
    Copy copy;
    Description description;
    StoreIdentity store;
    Version version;
    bool operator==(const Record&) const = default;
};

struct Shown {
    std::string title;
    std::optional<std::filesystem::path> source;
};

Error invalid();

std::optional<CopyKind> kind_of(const std::filesystem::path& path);
std::filesystem::path sidecar_of(const std::filesystem::path& path);

// None when the path does not exist; a folder or link fails.
std::expected<std::optional<Version>, Error> version(const std::filesystem::path& path);
// Missing or Present, never Unreadable.
std::expected<Description, Error> read_description(const std::filesystem::path& sidecar);
std::expected<Shown, Error> display(CopyKind kind, const Description& description);
// Newest first; a missing folder gives no records.
std::expected<std::vector<Record>, Error> scan(const std::filesystem::path& folder);

enum class Removal : std::uint8_t {
    Removed = 0,
    AlreadyGone = 1,
    Changed = 2,
    Owned = 3,
    Unchecked = 4,
    Busy = 5,
    SidecarKept = 6,
};

// Called after each step of a deletion that changed nothing yet or changed
// the store ("locked", "copy", "sidecar"), so a test can end the worker there.
using StepHook = std::function<void(std::string_view step)>;

// Never waits for the store lock.
Removal remove(const std::filesystem::path& folder, const Record& record, const StepHook& after = {});

}  // namespace tavrinel_hub::recovery_io

#pragma once
// The profile recent list's worker: the list file's layout and its rules,
// the job's reading, the reply's writing, how a listed path is examined and
// the list's order. The window's side (jobs, reply checks) is the recents
// kind of supervisor_kinds.h.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "tavrinel-file-platform/platform.h"
#include "tavrinel-hub/bridge/workers/process/supervisor_kinds.h"
#include "tavrinel-hub/model/error.h"
#include "tavrinel-hub/model/recent.h"

namespace tavrinel_hub::recents_worker {

// A change of the list: kind 0 add, 1 unpin, 2 pin, 3 remove.
using Action = Change;
inline constexpr std::uint8_t ADD = 0;
inline constexpr std::uint8_t UNPIN = 1;
inline constexpr std::uint8_t PIN = 2;
inline constexpr std::uint8_t REMOVE = 3;

// The list a window shows; a longer one is never kept or sent.
inline constexpr std::size_t MAX_LISTED = 200;
// Removed paths remembered, so the scan never brings them back.
inline constexpr std::size_t MAX_REMOVED = 4'096;
// The list file, like every frame, stays within 2 MiB; one byte more is read
// to tell "at the limit" from "past it".
inline constexpr std::size_t MAX_FILE_BYTES = 2'097'152;
// Folder entries examined over every root of one job: the usual folders of a
// person hold far fewer, and a folder of a million must not stall the list.
inline constexpr std::size_t MAX_SCANNED = 10'000;
// The longest path a list keeps, in UTF-8 bytes.
inline constexpr std::size_t MAX_PATH_TEXT = 65'536;
// Beside a list file, the file as it was when lines of it could not be read,
// kept by the first change that replaces it.
inline constexpr std::string_view DAMAGED_SUFFIX = ".damaged";

// Reply and apply statuses.
inline constexpr std::uint8_t STATUS_DONE = 0;
inline constexpr std::uint8_t STATUS_FAILED = 1;
inline constexpr std::uint8_t STATUS_LIMIT = 3;

std::expected<Job, Error> decode_request(std::span<const std::uint8_t> frame);
std::expected<std::vector<std::uint8_t>, Error> encode_reply(std::uint64_t seq, std::uint8_t status,
                                                             const std::vector<recents::Recent>& entries);

// Equal component by component, "/" the only separator; empty and "."
// components make no difference, letter case does.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);
// The key `same_path` compares: equal keys for equal paths.
std::string path_key(const std::filesystem::path& p);

// Valid UTF-8, no TAB, LF, CR or NUL, 1 to MAX_PATH_TEXT bytes.
bool storable(const std::filesystem::path& p);

struct Item {
    std::filesystem::path path;
    bool pinned = false;
    std::uint64_t time = 0;
    bool operator==(const Item&) const = default;
};

struct State {
    std::vector<Item> entries;  // at most MAX_LISTED, in file order
    std::vector<std::filesystem::path> removed;
    // Lines of the loaded text that did not read as a change.
    std::size_t skipped = 0;

    // STATUS_DONE, or the status that stops the job.
    std::uint8_t apply(const Action& change);
    // Applies each line of a list file's text; a malformed line (not a
    // change, or a path that cannot be stored) is skipped and counted.
    std::uint8_t load(std::string_view text);
    // Entries, then removed paths, one line each.
    std::string render() const;

  private:
    // The keys of `removed`, so thousands of removed paths cost no scan each.
    std::unordered_set<std::string> removed_keys_;
};

// The row of a path: nothing without an application kind; `exists` only for
// a regular file (a link is not followed), its time the later of `time` and
// its last write.
std::optional<recents::Recent> entry(const std::filesystem::path& path, bool pinned, std::uint64_t time);

// Pinned first, newest first, then by path components; cut to MAX_LISTED.
void sort(std::vector<recents::Recent>& list);

// "<list file>.damaged".
std::filesystem::path damaged_copy(const std::filesystem::path& list);

// The status and list of one job, every file step done.
struct Answer {
    std::uint8_t status = STATUS_DONE;
    std::vector<recents::Recent> entries;
};
Answer answer(const Job& job, const tavrinel_file_platform::Platform& platform);

// Reads the job from standard input, answers it on standard output.
bool serve(const tavrinel_file_platform::Platform& platform);

}  // namespace tavrinel_hub::recents_worker

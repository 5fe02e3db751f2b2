#pragma once
// The calls beneath the shared settings file and the dictionary store: an
// entry's kind with the times, size and identity that change when it does,
// opens that never pass through a link, the folder flush that makes a rename
// durable, renames inside one open folder, and the whole-file lock every
// program takes on a store's lock sibling.

#include <cstdint>
#include <expected>
#include <string>

#include "tavrinel-file-platform/file.h"
#include "tavrinel-file-platform/io_error.h"

namespace tavrinel_file_platform {

struct Status {
    enum class Type : std::uint8_t { Regular, Directory, Link, Other };
    Type type = Type::Other;
    // Times count 100-ns units since 1601-01-01 UTC, the unit every program's
    // records store; a file system without birth times gives 0 there.
    std::uint64_t birth = 0;
    std::uint64_t modified = 0;
    std::uint64_t changed = 0;
    std::uint64_t size = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    bool operator==(const Status&) const = default;
};

// The entry itself, not what a link leads to.
std::expected<Status, IoError> status_at(const std::string& path);
std::expected<Status, IoError> status(const File& file);
// An existing entry, never through a link at the last component and never
// blocking on a FIFO; the caller checks the kind on the handle.
std::expected<File, IoError> open_entry(const std::string& path, bool writable);
// A folder itself (a link there fails), for flushing and renaming inside it.
std::expected<File, IoError> open_folder(const std::string& path);
std::expected<void, IoError> flush_folder(const std::string& path);
// Replaces `to` in one step.
std::expected<void, IoError> rename_replace(const std::string& from, const std::string& to);
// Moves `from` to `to` inside the open folder without ever replacing `to`;
// where the file system has no such rename, a hard link and an unlink.
std::expected<void, IoError> rename_in_folder(const File& folder, const std::string& from, const std::string& to);
std::expected<void, IoError> create_directories(const std::string& path);
// Inside an open folder, so that a folder swapped for a link meanwhile
// changes nothing elsewhere: an entry's status, a file made (owner-only, never
// through a link, new only when asked), a name removed, a replacing rename.
std::expected<Status, IoError> status_in(const File& folder, const std::string& name);
std::expected<File, IoError> create_in(const File& folder, const std::string& name, bool must_be_new);
std::expected<void, IoError> remove_in(const File& folder, const std::string& name);
std::expected<void, IoError> rename_replace_in(const File& folder, const std::string& from, const std::string& to);
// flock(LOCK_EX | LOCK_NB): held by this open only, so another open in the
// same process is refused too; busy is kind would-block, errno EWOULDBLOCK.
std::expected<void, IoError> lock_whole(const File& file);

}  // namespace tavrinel_file_platform

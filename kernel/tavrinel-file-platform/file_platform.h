#pragma once
// The file operations beneath atomic replacement and the recovery store: making
// a private temporary file, deciding whether a file's metadata can be carried
// to its replacement, carrying it, and renaming the replacement over the target.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-file-platform/file.h"
#include "tavrinel-file-platform/io_error.h"
#include "tavrinel-file-platform/posix.h"

namespace tavrinel_file_platform {

using posix::FileIdentity;

struct PathParts {
    std::string dir;  // "." when the path has no folder part
    std::string name;
};

// The folder and last component of a path; refuses a path without a last
// component or with a NUL byte.
std::expected<PathParts, IoError> split_path(std::string_view path);

struct EntryInfo {
    bool is_directory = false;
    bool is_link = false;
    bool is_regular = false;
    std::uint64_t size = 0;
};

enum class Access { Read, ReadWrite };

// The folder entry itself, not following a link.
std::expected<EntryInfo, IoError> entry_info(const std::string& path);
// The attribute word of the file a path leads to, following links.
std::expected<std::uint32_t, IoError> target_attributes(const std::string& path);
// The absolute path of the file a path leads to, links resolved.
std::expected<std::string, IoError> final_path(const std::string& path);
std::expected<File, IoError> open_existing(const std::string& path, Access access);
// Opens for reading and writing without following a link at the last component,
// creating the file (owner-only) when absent, or only when absent.
std::expected<File, IoError> open_or_create(const std::string& path, bool must_be_new);
// Writes everything, retrying interrupted writes; a write that takes nothing fails.
std::expected<void, IoError> write_all(const File& file, std::string_view data);
// At most `max_bytes` from the start of the file.
std::expected<std::string, IoError> read_head(const File& file, std::size_t max_bytes);
std::expected<void, IoError> flush(const File& file);
// An exclusive lock over the whole file, owned by the open handle; never waits:
// a lock held elsewhere gives kind would-block.
std::expected<void, IoError> lock_exclusive(const File& file);
void unlock(const File& file);
std::expected<std::vector<std::string>, IoError> list_directory(const std::string& path);
std::expected<void, IoError> remove_file(const std::string& path);
// Fails with kind already exists, and changes nothing, when `to` exists.
std::expected<void, IoError> rename_no_replace(const std::string& from, const std::string& to);
std::expected<FileIdentity, IoError> identity(const File& file);
std::expected<FileIdentity, IoError> path_identity(const std::string& path);

// Creates the temporary file of a save: new, owner-only, without an inherited ACL.
std::expected<File, IoError> create_pending(const std::string& path);
std::expected<void, IoError> make_private(const File& file);
// Refuses a file whose metadata cannot be carried to a replacement.
std::expected<void, IoError> validate_file(const File& file);
// Refuses a read-only attribute word; nothing else.
std::expected<void, IoError> validate(std::uint32_t attributes);
// Carries creation time, attributes, named streams and security from the old
// file to its replacement.
std::expected<void, IoError> preserve(const File& old_file, const File& replacement);
// Renames the pending file over the target in one step and makes the rename durable.
std::expected<void, IoError> commit_pending(File& pending, const std::string& target);
// Deletes an uncommitted pending file, if it still bears the name it was created under.
std::expected<void, IoError> discard_pending(const File& pending);

}  // namespace tavrinel_file_platform

#pragma once
// What a saved file's name designates: its resolved target, the comparison
// key other programs share, the content fingerprint and the save lock.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavrinel-ffi/files/error.h"
#include "tavrinel-file-platform/file.h"

struct stat;

namespace tavrinel_ffi::saved_file {

using Path = std::filesystem::path;
using Digest = std::array<std::uint8_t, 32>;

inline constexpr char LOCK_PREFIX[] = ".quobrix-lock-";
inline constexpr char HISTORY_PREFIX[] = ".quobrix-history-";
inline constexpr std::size_t READ_PIECE = 65'536;

inline constexpr char EMPTY_PATH_TEXT[] = "cannot make an empty path absolute";
inline constexpr char NOT_REGULAR_TEXT[] = "Not a regular file";
inline constexpr char NO_FILE_NAME_TEXT[] = "File name is missing";
inline constexpr char INVALID_LOCK_TEXT[] = "Invalid Quobrix lock file";

// Holds the exclusive lock over a lock file; the file stays on disk.
class WriteLock {
  public:
    explicit WriteLock(tavrinel_file_platform::File file) : file_(std::move(file)) {}
    WriteLock(WriteLock&&) = default;
    WriteLock& operator=(WriteLock&&) = delete;
    ~WriteLock();

  private:
    tavrinel_file_platform::File file_;
};

// The path made absolute against the current folder, links left as they are.
std::expected<Path, Error> make_absolute(const Path& path);
// An existing path with its links resolved; a missing one as its resolved
// folder and its name.
std::expected<Path, Error> target(const Path& path);
// None when no file is there; only a regular file (links followed) has one.
std::expected<std::optional<Digest>, Error> fingerprint(const Path& path);

// What a change to a file's content moves: its inode, size and times.
struct Identity {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t mtime_s = 0, mtime_ns = 0, ctime_s = 0, ctime_ns = 0;
    bool operator==(const Identity&) const = default;
};
struct Fingerprinted {
    Digest digest{};
    Identity identity;
    // A later write gets other times than these: the file was last changed
    // well before it was read. Otherwise only its bytes tell.
    bool settled = false;
};
// One read of a regular file with its identity from before and after it;
// the file changing while it is read is the file-changed conflict.
std::expected<std::optional<Fingerprinted>, Error> fingerprint_identified(const Path& path);
std::expected<std::optional<Identity>, Error> identity(const Path& path);
Identity identity_of(const struct stat& st);

// Full lower-casing, then NFC: names that differ in case or composition meet.
std::string path_key(std::string_view text);
bool same_path(const Path& a, const Path& b);
// Component by component, without the key.
bool same_components(const Path& a, const Path& b);
// ".quobrix-lock-" and the SHA-256 of the name's key, beside the target.
Path lock_path(const Path& target);
// Never waits: a lock held elsewhere is the save-in-progress conflict.
std::expected<WriteLock, Error> lock(const Path& target);

std::string hex(std::span<const std::uint8_t> bytes);
// At most `max_bytes` of a regular file (links followed).
std::expected<std::string, Error> read_regular(const Path& path, std::uint64_t max_bytes);

}  // namespace tavrinel_ffi::saved_file

/*
 * Wraps Linux file calls so that a failure comes back as an IoError built from errno. The status
 * functions differ only in how they name the entry; they request the same statx fields and share
 * one conversion into Status. Some functions resolve a full path on each call, while others take
 * an open folder and resolve just a name against its descriptor. For the latter, a caller first
 * gets the folder from open_folder and keeps it open across the steps that must hit the same
 * directory.
 */
#include "tavrinel-file-platform/entries.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace tavrinel_file_platform {

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t EPOCH_1601_SECONDS = 11'644'473'600;
constexpr std::uint64_t UNITS_PER_SECOND = 10'000'000;

// Call this straight after the failing call, since another call may overwrite errno. In a return
// statement it runs before local File objects are destroyed, so their close cannot disturb the
// code.
std::unexpected<IoError> fail_errno() {
    return std::unexpected(os_error(errno));
}

// Converts to 100-ns units since 1601, rounding the nanoseconds down. One second and 500 ns after
// the 1970 epoch gives (1 + 11644473600) * 10000000 + 5 = 116444736010000005.
std::uint64_t units(const statx_timestamp& t) {
    // A time before 1601 would turn negative and wrap to a huge number in the unsigned cast, so it
    // becomes 0.
    if (t.tv_sec < -static_cast<std::int64_t>(EPOCH_1601_SECONDS)) return 0;
    return static_cast<std::uint64_t>(t.tv_sec + static_cast<std::int64_t>(EPOCH_1601_SECONDS)) * UNITS_PER_SECOND +
           t.tv_nsec / 100;
}

Status from(const struct statx& sx) {
    Status s;
    const mode_t mode = sx.stx_mode;
    s.type = S_ISREG(mode)   ? Status::Type::Regular
             : S_ISDIR(mode) ? Status::Type::Directory
             : S_ISLNK(mode) ? Status::Type::Link
                             : Status::Type::Other;
    // The kernel sets this mask bit only when it filled in the birth time; otherwise the default 0
    // stays.
    if (sx.stx_mask & STATX_BTIME) s.birth = units(sx.stx_btime);
    s.modified = units(sx.stx_mtime);
    s.changed = units(sx.stx_ctime);
    s.size = sx.stx_size;
    s.inode = sx.stx_ino;
    // Major number in the high half, minor in the low: major 8, minor 1 gives 0x800000001, so
    // distinct pairs never collide.
    s.device = (static_cast<std::uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    return s;
}

}  // namespace

std::expected<Status, IoError> status_at(const std::string& path) {
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return fail_errno();
    return from(sx);
}

std::expected<Status, IoError> status(const File& file) {
    struct statx sx {};
    // The empty name with AT_EMPTY_PATH asks about the descriptor itself, so a rename of the file
    // meanwhile does not matter.
    if (::statx(file.fd(), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return fail_errno();
    return from(sx);
}

std::expected<File, IoError> open_entry(const std::string& path, bool writable) {
    const int fd =
        ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail_errno();
    return File(fd);
}

std::expected<File, IoError> open_folder(const std::string& path) {
    // O_RDONLY rather than O_PATH, because fsync refuses an O_PATH descriptor and flush_folder
    // needs it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return fail_errno();
    return File(fd);
}

std::expected<void, IoError> flush_folder(const std::string& path) {
    auto folder = open_folder(path);
    if (!folder) return std::unexpected(folder.error());
    if (::fsync(folder->fd()) != 0) return fail_errno();
    return {};
}

std::expected<void, IoError> rename_replace(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return fail_errno();
    return {};
}

std::expected<void, IoError> rename_in_folder(const File& folder, const std::string& from, const std::string& to) {
    if (::renameat2(folder.fd(), from.c_str(), folder.fd(), to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // EINVAL is how a file system without RENAME_NOREPLACE answers. Any other error, such as
    // EEXIST for a taken name, is final and must not reach the fallback.
    if (errno != EINVAL) return fail_errno();
    // A link fails when the name exists, as the rename would have.
    if (::linkat(folder.fd(), from.c_str(), folder.fd(), to.c_str(), 0) != 0) return fail_errno();
    // Until this succeeds the file has both names; if it fails, the error is returned with `to`
    // already in place.
    if (::unlinkat(folder.fd(), from.c_str(), 0) != 0) return fail_errno();
    return {};
}

std::expected<void, IoError> create_directories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // Something else in the way shows when the caller examines the entry.
    if (ec && ec != std::errc::file_exists && ec != std::errc::not_a_directory)
        return std::unexpected(os_error(ec.value()));
    return {};
}

std::expected<Status, IoError> status_in(const File& folder, const std::string& name) {
    struct statx sx {};
    if (::statx(folder.fd(), name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return fail_errno();
    return from(sx);
}

// An existing file is opened with its content and mode untouched, as there is no O_TRUNC and 0600
// counts only at creation.
std::expected<File, IoError> create_in(const File& folder, const std::string& name, bool must_be_new) {
    const int fd =
        ::openat(folder.fd(), name.c_str(),
                 O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (must_be_new ? O_EXCL : 0), 0600);
    if (fd < 0) return fail_errno();
    return File(fd);
}

std::expected<void, IoError> remove_in(const File& folder, const std::string& name) {
    // With flags 0 this removes files and links but refuses a folder.
    if (::unlinkat(folder.fd(), name.c_str(), 0) != 0) return fail_errno();
    return {};
}

std::expected<void, IoError> rename_replace_in(const File& folder, const std::string& from, const std::string& to) {
    if (::renameat(folder.fd(), from.c_str(), folder.fd(), to.c_str()) != 0) return fail_errno();
    return {};
}

std::expected<void, IoError> lock_whole(const File& file) {
    // The lock belongs to the open file description and goes away when its last descriptor is
    // closed, so the caller keeps the File alive for as long as it needs the lock.
    if (::flock(file.fd(), LOCK_EX | LOCK_NB) != 0) return fail_errno();
    return {};
}

}  // namespace tavrinel_file_platform

/*
 * Implements file replacement through a temporary file, along with the general opens, reads,
 * writes and locks around it. A pending File from create_pending carries its folder descriptor and
 * name, which commit_pending and discard_pending use to check that the name still leads to the
 * same file before they touch it. Between creation and commit, preserve copies the old file's
 * metadata onto the pending one. The content must be flushed before commit_pending, which syncs
 * only the target's folder. Errors travel as IoError, with metadata that cannot be carried
 * reported as Unsupported.
 */
#include "tavrinel-file-platform/file_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "tavrinel-base/try.h"
#include "tavrinel-file-platform/file.h"
#include "tavrinel-file-platform/messages.h"
#include "tavrinel-file-platform/streams.h"

namespace tavrinel_file_platform {

namespace {

// The procfs link of a descriptor names at most PATH_MAX bytes; the bound keeps
// the growth loop finite whatever the kernel reports.
constexpr std::size_t MAX_FINAL_PATH = 32768;

std::unexpected<IoError> fail_errno() {
    return std::unexpected(os_error(errno));
}
std::unexpected<IoError> fail(IoKind kind, const char* text) {
    return std::unexpected(io_error(kind, text));
}
std::unexpected<IoError> fail_metadata() {
    return fail(IoKind::Unsupported, messages::metadata);
}

// Extended attributes the replacement's file system has no room or support for.
IoError carry_failure(IoError error) {
    // These codes become the one metadata refusal, with os_code reset to 0; ENOSPC would otherwise
    // arrive as kind Other. Remaining errors pass through unchanged.
    if (error.os_code == ENOSPC || error.os_code == E2BIG || error.os_code == ENOTSUP || error.os_code == ERANGE) {
        return io_error(IoKind::Unsupported, messages::metadata);
    }
    return error;
}

// Lowest byte first, whatever the machine's own order: 0x0102 in 4 bytes gives 02 01 00 00.
std::string little_endian(std::uint64_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    return out;
}

std::expected<void, IoError> carry_attributes(const File& replacement, std::uint32_t old_attributes,
                                              std::optional<std::int64_t> creation) {
    // Bits outside the copied set are dropped, and when none remain no attribute is written at
    // all.
    std::uint32_t copied = old_attributes & posix::COPIED_ATTRIBUTES;
    if (copied != 0) {
        auto r = posix::set_xattr(replacement.fd(), posix::ATTRIBUTES_XATTR, little_endian(copied, 4));
        if (!r) return std::unexpected(carry_failure(r.error()));
    }
    // An empty creation time means there is nothing to record, so the replacement gets no such
    // attribute.
    if (creation) {
        auto r = posix::set_xattr(replacement.fd(), posix::CREATION_XATTR,
                                  little_endian(static_cast<std::uint64_t>(*creation), 8));
        if (!r) return std::unexpected(carry_failure(r.error()));
    }
    return {};
}

std::expected<void, IoError> carry_streams(const File& old_file, const File& replacement) {
    TAVRINEL_LET(inventory, streams::inventory(old_file.fd()));
    // Passes on the inventory just taken, so the copy works from that list.
    if (!inventory.empty()) return streams::copy_streams(old_file.fd(), replacement.fd(), inventory);
    // With nothing to copy, the replacement must have no streams either, or it would end up with
    // some the old file lacks. The old file is then listed again to catch a stream added in
    // between.
    TAVRINEL_LET(target, streams::inventory(replacement.fd()));
    TAVRINEL_LET(again, streams::inventory(old_file.fd()));
    if (!target.empty() || !again.empty()) return fail_metadata();
    return {};
}

}  // namespace

std::expected<PathParts, IoError> split_path(std::string_view path) {
    // The system calls take C strings and would stop at the NUL, acting on a shorter path than the
    // one given.
    if (path.find('\0') != std::string_view::npos) return fail(IoKind::InvalidInput, messages::NUL_IN_PATH);
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return fail(IoKind::InvalidInput, messages::MISSING_FILE_NAME);
    // "a" gives folder "." and "/a" gives "/", where cutting at the slash would leave an empty
    // folder; "x/y" gives "x". A path ending in a slash was refused above for its empty name.
    std::string dir = slash == std::string_view::npos ? "." : slash == 0 ? "/" : std::string(path.substr(0, slash));
    return PathParts{std::move(dir), std::string(name)};
}

std::expected<EntryInfo, IoError> entry_info(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return fail_errno();
    return EntryInfo{S_ISDIR(st.st_mode), S_ISLNK(st.st_mode), S_ISREG(st.st_mode),
                     static_cast<std::uint64_t>(st.st_size)};
}

std::expected<std::uint32_t, IoError> target_attributes(const std::string& path) {
    return posix::path_attributes(path);
}

std::expected<std::string, IoError> final_path(const std::string& path) {
    // O_PATH follows links to the target without needing read permission on it; the descriptor
    // serves only to be looked up under /proc.
    tavrinel_file_platform::File handle{open(path.c_str(), O_PATH | O_CLOEXEC)};
    if (handle.fd() < 0) return fail_errno();
    std::string link = "/proc/self/fd/" + std::to_string(handle.fd());
    for (std::size_t size = 256;; size *= 2) {
        if (size > MAX_FINAL_PATH) return fail_metadata();
        std::string buffer(size, '\0');
        ssize_t n = readlink(link.c_str(), buffer.data(), buffer.size());
        if (n < 0) return fail_errno();
        // readlink cuts a long result without an error, so only a count below the buffer size
        // proves the path is complete. A 300-byte path fills the first 256 bytes, then fits at
        // 512. Sizes double up to 32768; a path that fills even that is refused.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
    }
}

std::expected<File, IoError> open_existing(const std::string& path, Access access) {
    // Non-blocking so that a FIFO at the path cannot stall the open; the file's
    // kind is checked on the handle afterwards.
    int flags = (access == Access::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // Unlike open_or_create, this follows a link at the last component.
    int fd = open(path.c_str(), flags);
    if (fd < 0) return fail_errno();
    return File(fd);
}

std::expected<File, IoError> open_or_create(const std::string& path, bool must_be_new) {
    // An existing file keeps its content, as O_TRUNC is absent; with must_be_new, O_EXCL makes an
    // existing name fail instead.
    int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | (must_be_new ? O_EXCL : 0);
    int fd = open(path.c_str(), flags, 0600);
    if (fd < 0) return fail_errno();
    return File(fd);
}

std::expected<void, IoError> write_all(const File& file, std::string_view data) {
    while (!data.empty()) {
        // Writes at the handle's current position and may take only part: after 4 of 10 bytes, the
        // loop goes on with the remaining 6. Empty data makes no call at all.
        ssize_t n = write(file.fd(), data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail_errno();
        }
        // Without this check, a write that keeps taking nothing would loop forever.
        if (n == 0) return fail(IoKind::WriteZero, messages::WRITE_ZERO);
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::expected<std::string, IoError> read_head(const File& file, std::size_t max_bytes) {
    // The buffer is not cleared first: only the bytes read are kept.
    std::string out;
    int failed = 0;
    out.resize_and_overwrite(max_bytes, [&](char* data, std::size_t) {
        std::size_t got = 0;
        while (got < max_bytes) {
            // pread takes its own offset, so the handle's position stays where it was for a later
            // write. Short reads are continued until max_bytes or the end of the file.
            ssize_t n = pread(file.fd(), data + got, max_bytes - got, static_cast<off_t>(got));
            if (n < 0) {
                if (errno == EINTR) continue;
                // The callback can return only a length, so the error leaves through this variable
                // and the string is left empty.
                failed = errno;
                return std::size_t{0};
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    });
    if (failed != 0) return std::unexpected(os_error(failed));
    return out;
}

std::expected<void, IoError> flush(const File& file) {
    if (fsync(file.fd()) != 0) return fail_errno();
    return {};
}

std::expected<void, IoError> lock_exclusive(const File& file) {
    // Open-file-description locks: owned by this handle, so a probe through
    // another handle of the same process conflicts, and closing that probe
    // does not release this lock (classic POSIX locks would do both wrong).
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (fcntl(file.fd(), F_OFD_SETLK, &fl) != 0) {
        int err = errno;
        if (err == EAGAIN || err == EACCES) {
            IoError e = os_error(err);
            // The general mapping would report EACCES as PermissionDenied; here both codes mean
            // that someone else holds a conflicting lock.
            e.kind = IoKind::WouldBlock;
            return std::unexpected(e);
        }
        return std::unexpected(os_error(err));
    }
    return {};
}

void unlock(const File& file) {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fcntl(file.fd(), F_OFD_SETLK, &fl);
}

std::expected<std::vector<std::string>, IoError> list_directory(const std::string& path) {
    // The deleter closes the directory on each return path.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
    if (!dir) return fail_errno();
    std::vector<std::string> names;
    for (;;) {
        // readdir returns null both at the end and on failure. Only an errno cleared beforehand
        // tells them apart; a stale value would turn a complete listing into an error.
        errno = 0;
        dirent* entry = readdir(dir.get());
        if (!entry) {
            if (errno != 0) return fail_errno();
            return names;
        }
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
}

std::expected<void, IoError> remove_file(const std::string& path) {
    if (unlink(path.c_str()) != 0) return fail_errno();
    return {};
}

std::expected<void, IoError> rename_no_replace(const std::string& from, const std::string& to) {
    // Has no fallback: where the file system lacks this rename, the call fails, unlike
    // rename_in_folder.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) return fail_errno();
    return {};
}

std::expected<FileIdentity, IoError> identity(const File& file) {
    return posix::identity(file.fd());
}

std::expected<FileIdentity, IoError> path_identity(const std::string& path) {
    return posix::identity_at(AT_FDCWD, path);
}

std::expected<File, IoError> create_pending(const std::string& path) {
    TAVRINEL_LET(parts, split_path(path));
    // O_PATH is enough for creating, renaming and deleting names relative to the folder. Holding
    // it open keeps later steps in this folder even if its path comes to mean another one.
    tavrinel_file_platform::File dir{open(parts.dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd() < 0) return fail_errno();
    int fd = openat(dir.fd(), parts.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail_errno();
    // release hands the folder descriptor to the new File, which closes it from now on.
    File file(fd, dir.release(), parts.name);
    auto made = posix::make_owner_only(fd);
    if (made) made = posix::verify_private(fd);
    if (!made) {
        // The result is ignored so that the caller gets the error that made the file unusable, not
        // one from the cleanup.
        discard_pending(file);
        return std::unexpected(made.error());
    }
    return file;
}

// Validation comes first, so a file that is refused has not been altered.
std::expected<void, IoError> make_private(const File& file) {
    if (auto r = posix::validate_file(file.fd()); !r) return r;
    if (auto r = posix::make_owner_only(file.fd()); !r) return r;
    return posix::verify_private(file.fd());
}

std::expected<void, IoError> validate(std::uint32_t attributes) {
    if (attributes & posix::ATTRIBUTE_READ_ONLY) return fail(IoKind::PermissionDenied, messages::READ_ONLY);
    return {};
}

// Runs the same attribute and file checks that preserve starts with, so a caller can learn of a
// refusal before building a replacement.
std::expected<void, IoError> validate_file(const File& file) {
    TAVRINEL_LET(attributes, posix::attributes(file.fd()));
    if (auto r = validate(attributes); !r) return r;
    return posix::validate_file(file.fd());
}

std::expected<void, IoError> preserve(const File& old_file, const File& replacement) {
    // Everything that can refuse the old file is checked before the replacement is touched.
    TAVRINEL_LET(attributes, posix::attributes(old_file.fd()));
    if (auto r = validate(attributes); !r) return r;
    if (auto r = posix::validate_file(old_file.fd()); !r) return r;
    TAVRINEL_LET(creation, posix::creation_time(old_file.fd()));
    // This snapshot is both what gets copied and what the old file is compared with at the end.
    TAVRINEL_LET(before, posix::security(old_file.fd()));
    if (auto r = carry_streams(old_file, replacement); !r) return r;
    if (auto r = carry_attributes(replacement, attributes, creation); !r) return r;
    // Security goes on last, so the streams and attributes are written while the replacement still
    // has the access rights it came with.
    if (auto r = posix::copy_security(before, replacement.fd()); !r) return r;
    TAVRINEL_LET(after, posix::security(old_file.fd()));
    // If the old file's security changed during the copy, the replacement holds outdated rights.
    // Failing here lets the caller stop before the commit.
    if (!(after == before)) return fail(IoKind::Other, messages::SOURCE_SECURITY_CHANGED);
    return {};
}

// On success the pending handle stays open on the file that now bears the target's name.
std::expected<void, IoError> commit_pending(File& pending, const std::string& target) {
    TAVRINEL_LET(parts, split_path(target));
    // A File without an origin was not made by create_pending or has already been committed, so
    // there is no name to rename.
    if (pending.dir_fd() < 0) return fail_metadata();
    // Opened for reading, not with O_PATH, because the fsync below needs a real descriptor. It is
    // opened before the rename so that a missing folder fails with nothing changed.
    tavrinel_file_platform::File dir{open(parts.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd() < 0) return fail_errno();
    // The temporary name must still be this handle's file: Linux renames names, not handles.
    TAVRINEL_LET(named, posix::identity_at(pending.dir_fd(), pending.name()));
    TAVRINEL_LET(held, posix::identity(pending.fd()));
    if (!(named == held)) return fail_metadata();
    if (renameat(pending.dir_fd(), pending.name().c_str(), dir.fd(), parts.name.c_str()) != 0) return fail_errno();
    // Closes the temporary folder and forgets the name; a discard_pending after this returns at
    // once instead of looking up a name that is no longer ours.
    pending.set_origin(-1, std::string());
    // Durability of the rename itself; the content was flushed before. The
    // replacement has happened whatever this reports.
    fsync(dir.fd());
    return {};
}

std::expected<void, IoError> discard_pending(const File& pending) {
    // Nothing to delete: the file was committed or never had an origin. This lets a caller discard
    // on every exit path.
    if (pending.dir_fd() < 0) return {};
    auto named = posix::identity_at(pending.dir_fd(), pending.name());
    if (!named)
        return named.error().os_code == ENOENT ? std::expected<void, IoError>{} : std::unexpected(named.error());
    TAVRINEL_LET(held, posix::identity(pending.fd()));
    if (!(*named == held)) return {};  // the name now belongs to another file
    if (unlinkat(pending.dir_fd(), pending.name().c_str(), 0) != 0) return fail_errno();
    return {};
}

}  // namespace tavrinel_file_platform

/*
 * Resolves document paths, reads and fingerprints regular files, and guards saves with a lock file
 * beside the document. A path goes through make_absolute and target before lock, since the lock's
 * name and folder are derived from the path it is given. Everything that reads content goes
 * through open_regular, which refuses anything but a regular file. A missing file is an empty
 * optional for the fingerprint and identity functions but an error for read_regular.
 */
#include "tavrinel-ffi/files/paths.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "tavrinel-calc/functions/text/text.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-file-platform/file_platform.h"
#include "tavrinel-unicode/normalize.h"

namespace tavrinel_ffi::saved_file {

namespace {

using tavrinel_file_platform::File;
using tavrinel_file_platform::IoKind;

Error os_failure(int err) {
    return Error::from(tavrinel_file_platform::os_error(err));
}

std::expected<Path, Error> real_path(const Path& path) {
    // Given a null buffer, realpath allocates the result with malloc, so it has to be released
    // with free.
    std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr), &::free);
    if (!resolved) return std::unexpected(os_failure(errno));
    return Path(resolved.get());
}

// Opens without blocking, so a FIFO named as a file cannot hang us, and
// only then looks at what was opened.
std::expected<std::optional<File>, Error> open_regular(const Path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<File>();
        return std::unexpected(os_failure(errno));
    }
    File file(fd);
    struct stat st {};
    // The open descriptor is examined, not the path, so the answer holds for the file that will be
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) return std::unexpected(os_failure(errno));
    if (!S_ISREG(st.st_mode)) return std::unexpected(Error::refused(NOT_REGULAR_TEXT));
    int flags = ::fcntl(fd, F_GETFL);
    // Non-blocking mode was needed for the open alone; reads then behave in the usual way.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::optional<File>(std::move(file));
}

// Some bytes read, 0 at the end, retrying interrupted reads.
std::expected<std::size_t, Error> read_some(const File& file, char* data, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(file.fd(), data, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return std::unexpected(os_failure(errno));
    }
}

}  // namespace

// Gives up the lock but leaves the lock file on disk for the next save to reuse.
WriteLock::~WriteLock() {
    if (file_.is_open()) tavrinel_file_platform::unlock(file_);
}

// Puts the current folder in front of a relative path. Links are not resolved and the file need
// not exist; target deals with both.
std::expected<Path, Error> make_absolute(const Path& path) {
    if (path.empty()) return std::unexpected(Error::refused(EMPTY_PATH_TEXT));
    std::error_code ec;
    Path result = std::filesystem::absolute(path, ec);
    if (ec) return std::unexpected(os_failure(ec.value()));
    return result;
}

std::expected<Path, Error> target(const Path& path) {
    struct stat st {};
    // lstat sees a link itself, so a link that points nowhere counts as present and real_path then
    // reports the failure. It is not taken for the name of a new file.
    if (::lstat(path.c_str(), &st) == 0) return real_path(path);
    if (errno != ENOENT) return std::unexpected(os_failure(errno));
    Path name = path.filename();
    if (name.empty() || name == "." || name == "..") return std::unexpected(Error::refused(NO_FILE_NAME_TEXT));
    Path parent = path.parent_path();
    if (parent.empty()) parent = ".";
    // For a file that does not exist yet only the folder can be resolved: with /tmp/link leading
    // to /data, "/tmp/link/a.txt" becomes "/data/a.txt".
    auto folder = real_path(parent);
    if (!folder) return std::unexpected(folder.error());
    return *folder / name;
}

// Hashes piece by piece, so memory use stays at one buffer whatever the file's size.
std::expected<std::optional<Digest>, Error> fingerprint(const Path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return std::optional<Digest>();
        return std::unexpected(os_failure(errno));
    }
    if (!S_ISREG(st.st_mode)) return std::unexpected(Error::refused(NOT_REGULAR_TEXT));
    auto opened = open_regular(path);
    if (!opened) return std::unexpected(opened.error());
    // The file can disappear between the stat and the open, which gives the same answer as a file
    // missing from the start.
    if (!*opened) return std::optional<Digest>();
    tavrinel_cipher::sha256::Sha256 hash;
    auto buffer = std::make_unique<char[]>(READ_PIECE);
    for (;;) {
        auto n = read_some(**opened, buffer.get(), READ_PIECE);
        if (!n) return std::unexpected(n.error());
        if (*n == 0) break;
        hash.update(std::span(reinterpret_cast<const std::uint8_t*>(buffer.get()), *n));
    }
    return std::optional<Digest>(hash.finish());
}

// The change time is included beside the modification time because a program can set the latter
// back at will, while doing so updates the former.
Identity identity_of(const struct stat& st) {
    return Identity{static_cast<std::uint64_t>(st.st_dev),
                    static_cast<std::uint64_t>(st.st_ino),
                    static_cast<std::uint64_t>(st.st_size),
                    st.st_mtim.tv_sec,
                    st.st_mtim.tv_nsec,
                    st.st_ctim.tv_sec,
                    st.st_ctim.tv_nsec};
}

// Compares cheaply with an earlier Identity, as the content is not opened or read. stat follows
// links, so the identity is that of the file a link leads to.
std::expected<std::optional<Identity>, Error> identity(const Path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return std::optional<Identity>();
        return std::unexpected(os_failure(errno));
    }
    if (!S_ISREG(st.st_mode)) return std::unexpected(Error::refused(NOT_REGULAR_TEXT));
    return std::optional<Identity>(identity_of(st));
}

// Returns the digest together with the identity it belongs to. `settled` tells whether the file's
// times are old enough for an unchanged identity to imply unchanged content.
std::expected<std::optional<Fingerprinted>, Error> fingerprint_identified(const Path& path) {
    auto opened = open_regular(path);
    if (!opened) return std::unexpected(opened.error());
    if (!*opened) return std::optional<Fingerprinted>();
    const File& file = **opened;
    // File times come from the coarse clock, and a folder may keep whole
    // seconds only: a change that close to the read could keep the times.
    struct timespec now {
    }, resolution{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    ::clock_getres(CLOCK_REALTIME_COARSE, &resolution);
    // The clock was read before this, so a write made during the hashing carries a time too recent
    // to pass as settled.
    struct stat before {};
    if (::fstat(file.fd(), &before) != 0) return std::unexpected(os_failure(errno));
    tavrinel_cipher::sha256::Sha256 hash;
    auto buffer = std::make_unique<char[]>(READ_PIECE);
    for (;;) {
        auto n = read_some(file, buffer.get(), READ_PIECE);
        if (!n) return std::unexpected(n.error());
        if (*n == 0) break;
        hash.update(std::span(reinterpret_cast<const std::uint8_t*>(buffer.get()), *n));
    }
    struct stat after {};
    if (::fstat(file.fd(), &after) != 0) return std::unexpected(os_failure(errno));
    Fingerprinted out{hash.finish(), identity_of(after), false};
    // If size, times or inode moved while the file was read, the digest may mix two versions, so
    // the caller gets a conflict instead of a result.
    if (!(out.identity == identity_of(before))) return std::unexpected(Error::changed());
    auto ns = [](std::int64_t s, std::int64_t n) { return s * 1'000'000'000 + n; };
    bool whole_seconds = after.st_mtim.tv_nsec == 0 && after.st_ctim.tv_nsec == 0;
    // With a clock step of 4 ms the margin is 20 ms, as twice the step is only 8 ms. Times with no
    // fraction at all suggest a file system that stores whole seconds, so two seconds are
    // required.
    std::int64_t margin = whole_seconds ? 2'000'000'000 : std::max<std::int64_t>(20'000'000, 2 * resolution.tv_nsec);
    std::int64_t last =
        std::max(ns(after.st_mtim.tv_sec, after.st_mtim.tv_nsec), ns(after.st_ctim.tv_sec, after.st_ctim.tv_nsec));
    // The later of the two times counts. A whole-second file last changed at 100 s is settled only
    // if the clock read more than 102 s.
    out.settled = last + margin < ns(now.tv_sec, now.tv_nsec);
    return std::optional<Fingerprinted>(out);
}

// Stops at max_bytes without an error, so a caller that must notice a larger file passes its limit
// plus one and checks the length.
std::expected<std::string, Error> read_regular(const Path& path, std::uint64_t max_bytes) {
    auto opened = open_regular(path);
    if (!opened) return std::unexpected(opened.error());
    if (!*opened) return std::unexpected(os_failure(ENOENT));
    struct stat st {};
    if (::fstat((*opened)->fd(), &st) != 0) return std::unexpected(os_failure(errno));
    std::string out;
    // The size is a hint only: the file may grow or shrink while it is read.
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), max_bytes)));
    auto buffer = std::make_unique<char[]>(READ_PIECE);
    while (out.size() < max_bytes) {
        // The last piece is shortened to what is left, so the result never exceeds max_bytes.
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(READ_PIECE, max_bytes - out.size()));
        auto n = read_some(**opened, buffer.get(), want);
        if (!n) return std::unexpected(n.error());
        if (*n == 0) break;
        out.append(buffer.get(), *n);
    }
    return out;
}

std::string path_key(std::string_view text) {
    // Full lower-casing with the final-sigma rule, as the other programs that
    // share these lock files lower-case.
    return tavrinel_unicode::normalize::nfc(tavrinel_calc::functions::text::lower(text));
}

// Comparing by components makes "/a//b" equal to "/a/b", which a plain text comparison would not.
bool same_components(const Path& a, const Path& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Names that differ only in case or in how accents are composed count as the same path, even where
// the file system keeps them apart.
bool same_path(const Path& a, const Path& b) {
    return same_components(a, b) || path_key(a.native()) == path_key(b.native());
}

// The digits are lower case, and callers depend on that: history digests are compared with file
// names as text.
std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(DIGITS[b >> 4]);
        out.push_back(DIGITS[b & 15]);
    }
    return out;
}

// Only the file name is folded: "Report.TXT" and "report.txt" in one folder share a lock, while
// the folder part is used as given. That is why the target should be resolved first.
Path lock_path(const Path& target) {
    std::string key = path_key(target.filename().native());
    auto digest =
        tavrinel_cipher::sha256::sha256(std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
    return target.parent_path() / (LOCK_PREFIX + hex(digest));
}

// Does not wait: if another holder has the lock, the caller gets a conflict it may retry.
std::expected<WriteLock, Error> lock(const Path& target) {
    Path path = lock_path(target);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) return std::unexpected(Error::refused(INVALID_LOCK_TEXT));
    } else if (errno != ENOENT) {
        return std::unexpected(os_failure(errno));
    }
    // 0666 less the umask: the file stays behind, and everyone who saves
    // this file in a shared folder must be able to lock it too.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        // A link or folder may appear after the lstat above. O_NOFOLLOW makes the open fail on a
        // link, and the refusal is then the same as for one found earlier.
        if (errno == ELOOP || errno == EISDIR) return std::unexpected(Error::refused(INVALID_LOCK_TEXT));
        return std::unexpected(os_failure(errno));
    }
    File file(fd);
    if (::fstat(fd, &st) != 0) return std::unexpected(os_failure(errno));
    if (!S_ISREG(st.st_mode)) return std::unexpected(Error::refused(INVALID_LOCK_TEXT));
    auto locked = tavrinel_file_platform::lock_exclusive(file);
    if (!locked) {
        if (locked.error().kind == IoKind::WouldBlock) return std::unexpected(Error::conflict(SAVE_IN_PROGRESS_TEXT));
        return std::unexpected(Error::from(locked.error()));
    }
    // Ownership of the open file moves into the WriteLock, whose destructor unlocks it; the caller
    // has to keep that object for the whole save.
    return WriteLock(std::move(file));
}

}  // namespace tavrinel_ffi::saved_file

/*
 * Gives the broker its place in the file system and the file operations it stands on. broker_addr
 * joins a per-user folder with a name hashed from user and profile, while new_nonce and read_nonce
 * write and read the secret kept in the profile. File owns a descriptor and reports failures as
 * Error values, and the functions that open files hand their descriptor to it at once, so an early
 * return closes it.
 */
#include "tavrinel-broker/paths.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "tavrinel-base/try.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_broker {

namespace fs = std::filesystem;

namespace {

// A variable set to nothing counts as unset.
std::optional<std::string> non_empty(const Env& env, const char* name) {
    auto value = env(name);
    if (value && value->empty()) return std::nullopt;
    return value;
}

// Fills from the last digit backwards and keeps leading zeros, so the width is fixed: 0x1f gives
// 000000000000001f.
std::string hex16(std::uint64_t v) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = digits[v & 15];
    return out;
}

// getrandom may return fewer bytes than asked or be interrupted, so the loop goes on until the
// span is full.
std::expected<void, Error> random_bytes(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t got = ::getrandom(out.data() + done, out.size() - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(os_error("getrandom", errno));
        }
        done += static_cast<std::size_t>(got);
    }
    return {};
}

}  // namespace

std::expected<void, Error> create_folders(const fs::path& folder) {
    if (folder.empty()) return {};
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return {};
        return std::unexpected(os_error(folder.c_str(), ENOTDIR));
    }
    // Parents come first. The comparison ends the recursion at the root, which is its own parent.
    if (folder.has_parent_path() && folder.parent_path() != folder) TAVRINEL_TRY(create_folders(folder.parent_path()));
    // Another process may make the folder after the stat above, so EEXIST is no failure.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(os_error(folder.c_str(), errno));
    return {};
}

// FNV-1a: xor first, then multiply. The unsigned char keeps bytes above 0x7f from being
// sign-extended. Changing anything here changes the socket name that broker_name gives.
std::uint64_t fnv1a64(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::optional<std::string_view> file_name_of(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole text is the name. "/a/b//"
    // gives "b" and "/" gives nothing. The result points into the caller's bytes.
    std::string_view name = path.substr(path.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return name;
}

std::string display_text(std::string_view bytes) {
    if (tavrinel_unicode::utf::valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    for (std::size_t pos = 0; pos < bytes.size();)
        tavrinel_unicode::utf::append_utf8(out, tavrinel_unicode::utf::next_utf8(bytes, pos));
    return out;
}

// User "ann" and profile "/p" hash as "ann|/p"; a missing or non-UTF-8 user counts as empty. The
// name is 24 characters however long the profile path is, which matters because socket addresses
// are short.
std::string broker_name(const std::optional<std::string>& user, const fs::path& profile) {
    std::string key;
    if (user && tavrinel_unicode::utf::valid_utf8(*user)) key = *user;
    key += '|';
    key += display_text(profile.native());
    return "quobrix-" + hex16(fnv1a64(key));
}

fs::path socket_folder(const Env& env, unsigned uid) {
    if (auto runtime = non_empty(env, "XDG_RUNTIME_DIR")) {
        fs::path folder(*runtime);
        struct stat st;
        // The runtime folder is taken only when it is an absolute path to a folder of this user
        // with mode exactly 0700; otherwise uid 1000 gets /tmp/quobrix-1000. Nothing is created
        // here.
        if (folder.is_absolute() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid &&
            (st.st_mode & 0777) == 0700)
            return folder;
    }
    return fs::path("/tmp") / ("quobrix-" + std::to_string(uid));
}

fs::path broker_addr(const fs::path& profile) {
    return broker_addr(profile, process_env(), ::geteuid());
}

fs::path broker_addr(const fs::path& profile, const Env& env, unsigned uid) {
    return socket_folder(env, uid) / broker_name(env("USERNAME"), profile);
}

std::expected<void, Error> ensure_private_folder(const fs::path& folder) {
    // An existing folder passes this step and is judged below. Only the last folder is made, so
    // its parent must exist.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(os_error(folder.c_str(), errno));
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0) return std::unexpected(os_error(folder.c_str(), errno));
    // lstat looks at a link itself, so a link to a folder is refused, as is any group or other
    // permission: 0700 passes, 0750 does not.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return std::unexpected(
            error(ErrorKind::PermissionDenied, "папка брокера не личная: " + folder.string() +
                                                   " / the broker's folder is not private: " + folder.string()));
    return {};
}

// Makes 32 random bytes into 64 hex digits and replaces the profile's nonce with them. A failure
// before the rename leaves the former nonce in place.
std::expected<std::string, Error> new_nonce(const fs::path& profile) {
    std::uint8_t raw[32];
    TAVRINEL_TRY(random_bytes(raw));
    static constexpr char digits[] = "0123456789abcdef";
    std::string nonce;
    for (std::uint8_t b : raw) {
        nonce += digits[b >> 4];
        nonce += digits[b & 15];
    }
    TAVRINEL_TRY(create_folders(profile));
    fs::path staging = profile / NONCE_STAGING;
    TAVRINEL_LET(file, File::create_private(staging));
    TAVRINEL_TRY(file.write_all(std::span(reinterpret_cast<const std::uint8_t*>(nonce.data()), nonce.size())));
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // empty file.
    TAVRINEL_TRY(file.sync());
    TAVRINEL_TRY(file.close());
    // The rename swaps the file in one step, so a reader finds either the old nonce or the whole
    // new one.
    TAVRINEL_TRY(rename_file(staging, profile / NONCE_FILE));
    return nonce;
}

std::expected<std::string, Error> read_nonce(const fs::path& profile) {
    fs::path file = profile / NONCE_FILE;
    TAVRINEL_LET(text, read_file(file, MAX_NONCE_FILE));
    if (!tavrinel_unicode::utf::valid_utf8(text))
        return std::unexpected(error(ErrorKind::InvalidData,
                                     "nonce не UTF-8: " + file.string() + " / nonce is not UTF-8: " + file.string()));
    // Scalars of the text, so white space beyond ASCII is trimmed too.
    std::size_t first = text.size(), last = 0;
    // `first` is the start of the first scalar that is not white space, `last` the end of the
    // latest one. For " ab\n" they end as 1 and 3, giving "ab".
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t at = pos;
        if (!tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(text, pos))) {
            first = std::min(first, at);
            last = pos;
        }
    }
    // Text of white space alone leaves `first` at the size and `last` at 0: the result is an empty
    // string, not an error.
    return first < last ? text.substr(first, last - first) : std::string();
}

fs::path full_path(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    return absolute.lexically_normal();
}

std::expected<File, Error> File::open_nonblocking(const fs::path& path) {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the caller can then ask
    // status() whether the file is regular.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::unexpected(os_error(path.c_str(), errno));
    return File(fd);
}

std::expected<File, Error> File::create_new(const fs::path& path) {
    // O_EXCL makes an existing name, even a dangling link, fail with EEXIST, which becomes
    // AlreadyExists.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(os_error(path.c_str(), errno));
    return File(fd);
}

std::expected<File, Error> File::create_private(const fs::path& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(os_error(path.c_str(), errno));
    // From here `file` owns the descriptor, so each refusal below closes it. The checks use the
    // descriptor, not the path, which could meanwhile name another file.
    File file(fd);
    // A file left by someone else keeps its owner through O_TRUNC: refuse it,
    // and narrow the mode of one of our own that was made wider.
    struct stat st;
    if (::fstat(fd, &st) != 0) return std::unexpected(os_error(path.c_str(), errno));
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return std::unexpected(error(ErrorKind::PermissionDenied,
                                     "чужой файл: " + path.string() + " / a file of another user: " + path.string()));
    if (::fchmod(fd, 0600) != 0) return std::unexpected(os_error(path.c_str(), errno));
    return file;
}

File::~File() {
    // A failure to close is lost here, so a writer that must know calls close() itself.
    if (fd_ >= 0) ::close(fd_);
}

std::expected<FileStatus, Error> File::status() const {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return std::unexpected(os_error("fstat", errno));
    return FileStatus{S_ISREG(st.st_mode), static_cast<std::uint64_t>(st.st_size)};
}

// One pread, repeated only when a signal interrupts it. It may return less than asked; 0 for a
// non-empty buffer means the end of the file.
std::expected<std::size_t, Error> File::read_once(std::uint64_t offset, std::span<std::uint8_t> buffer) const {
    for (;;) {
        ssize_t got = ::pread(fd_, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return std::unexpected(os_error("read", errno));
    }
}

// Fewer bytes than the buffer holds means the file ended, never a short read.
std::expected<std::size_t, Error> File::read_at(std::uint64_t offset, std::span<std::uint8_t> buffer) const {
    std::size_t done = 0;
    while (done < buffer.size()) {
        TAVRINEL_LET(got, read_once(offset + done, buffer.subspan(done)));
        if (got == 0) break;
        done += got;
    }
    return done;
}

std::expected<void, Error> File::write_all(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t put = ::write(fd_, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(os_error("write", errno));
        }
        // write may take only a part: when 40 of 64 bytes go out, the next round writes the other
        // 24.
        bytes = bytes.subspan(static_cast<std::size_t>(put));
    }
    return {};
}

std::expected<void, Error> File::sync() {
    if (::fsync(fd_) != 0) return std::unexpected(os_error("fsync", errno));
    return {};
}

std::expected<void, Error> File::close() {
    // The descriptor is given up before closing, so the destructor cannot close it again, and a
    // second call does nothing and succeeds.
    int fd = std::exchange(fd_, -1);
    if (fd < 0) return {};
    // Linux frees the descriptor even on EINTR, so a retry could close one just opened by another
    // thread.
    if (::close(fd) != 0 && errno != EINTR) return std::unexpected(os_error("close", errno));
    return {};
}

std::expected<std::string, Error> read_file(const fs::path& path, std::uint64_t cap) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::unexpected(os_error(path.c_str(), errno));
    File file = File::adopt(fd);
    TAVRINEL_LET(st, file.status());
    if (!st.regular) return std::unexpected(error(ErrorKind::InvalidInput, path.string() + ": not a regular file"));
    // The size is checked before the memory is taken, so `cap` bounds the allocation; a file of
    // exactly `cap` bytes is accepted.
    if (st.size > cap) return std::unexpected(error(ErrorKind::InvalidData, path.string() + ": too large"));
    std::string text(st.size, '\0');
    TAVRINEL_LET(got, file.read_at(0, std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size())));
    // The file may have shrunk since status(); bytes added since then are not read.
    text.resize(got);
    return text;
}

std::expected<void, Error> rename_file(const fs::path& from, const fs::path& to) {
    // Replaces an existing `to`; both paths must be on one file system.
    if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(os_error(to.c_str(), errno));
    return {};
}

void remove_file(const fs::path& path) {
    ::unlink(path.c_str());
}

// Syncing a folder makes changes of its entries, such as a rename, last through a crash. An empty
// path means the current folder.
std::expected<void, Error> sync_folder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(os_error(folder.c_str(), errno));
    File file = File::adopt(fd);
    return file.sync();
}

bool is_plain_file(const fs::path& path) {
    struct stat st;
    // lstat does not follow links, so a link to a regular file is not plain; a missing path gives
    // false as well.
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

unsigned process_id() {
    return static_cast<unsigned>(::getpid());
}

}  // namespace tavrinel_broker

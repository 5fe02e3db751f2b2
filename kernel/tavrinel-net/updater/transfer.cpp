/*
 * Copies and digests file trees with SHA-256, and wraps the POSIX calls that move, swap, flush and
 * inspect items. A checked copy runs from copy_checked through the recursive copy_tree to
 * copy_file for a regular file; digest_items walks in the same way through digest_tree. Both paths
 * end in stream, the shared read loop, which hashes and can also write. The key grows with the
 * path, one "/" and name per level, so that a file deep in a tree can be looked up in a FileList.
 * The first failure ends the walk and is returned; what was copied until then stays in place.
 */
#include "tavrinel-net/updater/transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-file-platform/file.h"

namespace tavrinel_net::updater {

namespace {

namespace fs = std::filesystem;
using tavrinel_file_platform::File;

// The piece a file is copied and read back in.
constexpr std::size_t COPY_PIECE = std::size_t{1} << 16;

// Takes errno as it stands, so it must be called before any other call can change it.
std::error_code last_error() {
    return {errno, std::system_category()};
}

struct Read {
    std::uint64_t bytes = 0;
    std::array<std::uint8_t, 32> sha256{};
};

// Reads `fd` to its end, hashing it, and writes each piece to `out` (when
// it is open).
std::expected<Read, UpdateError> stream(int fd, int out, std::vector<std::uint8_t>& piece) {
    tavrinel_cipher::sha256::Sha256 hash;
    Read read;
    for (;;) {
        const ssize_t n = ::read(fd, piece.data(), piece.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(io("copy", last_error()));
        if (n == 0) break;
        const auto got = std::span<const std::uint8_t>(piece.data(), static_cast<std::size_t>(n));
        hash.update(got);
        read.bytes += got.size();
        // A write may take only part of the piece: if the first one takes 40000 of 65536 bytes,
        // `done` becomes 40000 and the next asks for the other 25536. With `out` below 0 the body
        // never runs and the data is only hashed.
        for (std::size_t done = 0; out >= 0 && done < got.size();) {
            const ssize_t w = ::write(out, got.data() + done, got.size() - done);
            if (w < 0 && errno == EINTR) continue;
            // A write of 0 bytes reports no errno and would keep the loop going forever, so it is
            // turned into io_error.
            if (w <= 0)
                return std::unexpected(io("copy", w < 0 ? last_error() : std::make_error_code(std::errc::io_error)));
            done += static_cast<std::size_t>(w);
        }
    }
    read.sha256 = hash.finish();
    return read;
}

// The source is hashed while it is written, then the finished copy is opened anew and hashed by
// itself; both byte count and hash must agree. `key` serves the list lookup and the error texts
// only.
std::expected<void, UpdateError> copy_file(const fs::path& from, const fs::path& to, const FileList* listed,
                                           std::string_view key) {
    std::vector<std::uint8_t> piece(COPY_PIECE);
    // copy_tree checked the path by name a moment ago; O_NOFOLLOW makes the open itself fail
    // should the last component be a link by now.
    File in{::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    if (in.fd() < 0) return std::unexpected(io("copy", last_error()));
    struct ::stat st {};
    if (::fstat(in.fd(), &st) != 0) return std::unexpected(io("copy", last_error()));
    const bool executable = (st.st_mode & S_IXUSR) != 0;
    // O_EXCL refuses a target that already exists, so nothing is overwritten. Until the content is
    // complete only the owner can open the file.
    File out{::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (out.fd() < 0) return std::unexpected(io("copy", last_error()));
    auto source = stream(in.fd(), out.fd(), piece);
    if (!source) return std::unexpected(std::move(source).error());
    // The mode is set through the descriptor, which the umask does not affect, and before the
    // flush, so that fsync covers content and mode together.
    if (::fchmod(out.fd(), st.st_mode & 07777) != 0 || ::fsync(out.fd()) != 0)
        return std::unexpected(io("copy", last_error()));
    out.close();
    // What the copy holds now, read back.
    File back{::open(to.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    if (back.fd() < 0) return std::unexpected(io("copy", last_error()));
    auto copied = stream(back.fd(), -1, piece);
    if (!copied) return std::unexpected(std::move(copied).error());
    if (copied->bytes != source->bytes || copied->sha256 != source->sha256)
        return std::unexpected(damaged("copy differs: " + std::string(key)));
    // The source's figures are enough here, since the copy was just found equal to them. A null
    // `listed` skips the comparison.
    if (listed) {
        const auto entry = listed->find(key);
        if (entry == listed->end()) return std::unexpected(damaged("not in the package list: " + std::string(key)));
        const ListedFile& f = entry->second;
        if (f.bytes != source->bytes || f.sha256 != source->sha256 || f.executable != executable)
            return std::unexpected(damaged("differs from the package list: " + std::string(key)));
    }
    return {};
}

std::expected<void, UpdateError> copy_tree(const fs::path& from, const fs::path& to, const FileList* listed,
                                           const std::string& key) {
    std::error_code e;
    // symlink_status looks at the link and not at its target, which is what lets the next test see
    // links at all.
    const auto status = fs::symlink_status(from, e);
    if (e) return std::unexpected(io("stat", e));
    if (fs::is_symlink(status)) return std::unexpected(io_error("symlink copy unsupported"));
    if (fs::is_regular_file(status)) return copy_file(from, to, listed, key);
    if (!fs::is_directory(status)) return std::unexpected(io_error("not a file or folder: " + key));
    // Fails when the folder exists, so a copy never merges into an older one.
    if (::mkdir(to.c_str(), 0755) != 0) return std::unexpected(io("mkdir", last_error()));
    fs::directory_iterator it(from, e);
    if (e) return std::unexpected(io("readdir", e));
    for (; it != fs::directory_iterator(); it.increment(e)) {
        if (e) return std::unexpected(io("readdir", e));
        const std::string name = it->path().filename().string();
        if (auto copied = copy_tree(it->path(), to / name, listed, key + "/" + name); !copied) return copied;
    }
    // A failed increment turns the iterator into the end iterator, which leaves the loop without
    // running its body. Without this test a half-read folder would pass as complete.
    if (e) return std::unexpected(io("readdir", e));
    // Comes after the children, so inner folders are flushed before outer ones. It covers the
    // names inside `to`, not the name of `to` in its parent.
    return sync_folder(to);
}

// Recurses like copy_tree but only reads, adding one entry to `out` per regular file; folders
// leave no entry of their own. `piece` is one buffer shared by the whole walk.
std::expected<void, UpdateError> digest_tree(const fs::path& path, const std::string& key, FileList& out,
                                             std::vector<std::uint8_t>& piece) {
    std::error_code e;
    const auto status = fs::symlink_status(path, e);
    if (e) return std::unexpected(io("stat", e));
    if (fs::is_regular_file(status)) {
        File in{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
        struct ::stat st {};
        if (in.fd() < 0 || ::fstat(in.fd(), &st) != 0) return std::unexpected(io("digest", last_error()));
        auto read = stream(in.fd(), -1, piece);
        if (!read) return std::unexpected(std::move(read).error());
        out.emplace(key, ListedFile{read->bytes, read->sha256, (st.st_mode & S_IXUSR) != 0});
        return {};
    }
    if (!fs::is_directory(status))
        return std::unexpected(io_error("не файл и не папка: " + key, "not a file or folder: " + key));
    fs::directory_iterator it(path, e);
    if (e) return std::unexpected(io("readdir", e));
    for (; it != fs::directory_iterator(); it.increment(e)) {
        if (e) return std::unexpected(io("readdir", e));
        const std::string name = it->path().filename().string();
        if (auto done = digest_tree(it->path(), key + "/" + name, out, piece); !done) return done;
    }
    if (e) return std::unexpected(io("readdir", e));
    return {};
}

}  // namespace

std::expected<FileList, UpdateError> digest_items(const fs::path& root, const std::vector<std::string>& items) {
    FileList out;
    std::vector<std::uint8_t> piece(COPY_PIECE);
    for (const std::string& item : items)
        if (present(root / item))
            if (auto done = digest_tree(root / item, item, out, piece); !done) return std::unexpected(done.error());
    return out;
}

// A path whose status cannot be read counts as not present.
bool present(const fs::path& path) {
    std::error_code e;
    return fs::symlink_status(path, e).type() != fs::file_type::not_found && !e;
}

// `from` is examined as the link it may be, because a rename moves the link itself, while
// `to_folder` is followed to the folder that would receive it. A failed lookup gives false.
bool same_file_system(const fs::path& from, const fs::path& to_folder) {
    struct ::stat a {
    }, b{};
    return ::lstat(from.c_str(), &a) == 0 && ::stat(to_folder.c_str(), &b) == 0 && a.st_dev == b.st_dev;
}

std::expected<void, UpdateError> copy_checked(const fs::path& from, const fs::path& to, const FileList* listed,
                                              std::string_view key) {
    if (auto copied = copy_tree(from, to, listed, std::string(key)); !copied) return copied;
    if (listed) {
        // Nothing the package listed below `key` may be missing from the copy.
        const std::string below = std::string(key) + "/";
        // copy_tree has checked that each copied file is listed; this is the other direction. With
        // key "app" the entry "app/bin/x" is looked for at `to`/"bin/x", and "app2/x" is passed
        // over because `below` ends in a slash. When `key` names a single file, `to` is that file.
        for (const auto& entry : *listed) {
            const std::string& path = entry.first;
            if (path != key && !path.starts_with(below)) continue;
            if (!present(path == key ? to : to / path.substr(below.size())))
                return std::unexpected(damaged("missing " + path));
        }
    }
    return {};
}

std::expected<void, UpdateError> remove_tree(const fs::path& path, std::string_view label) {
    std::error_code e;
    fs::remove_all(path, e);
    if (e) return std::unexpected(io(label, e));
    return {};
}

std::expected<void, UpdateError> sync_folder(const fs::path& folder) {
    File dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd() < 0 || ::fsync(dir.fd()) != 0) return std::unexpected(io("sync", last_error()));
    return {};
}

std::expected<void, UpdateError> rename_item(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(io("move", last_error()));
    return {};
}

std::expected<bool, UpdateError> exchange_items(const fs::path& a, const fs::path& b) {
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return true;
    // These codes mean that the exchange is not supported here and give false. Other failures,
    // such as a missing item, are real errors.
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) return false;
    return std::unexpected(io("move", last_error()));
}

// Numbers are comparable only within one file system.
std::optional<std::uint64_t> inode_of(const fs::path& path) {
    struct ::stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_ino);
}

}  // namespace tavrinel_net::updater

#include "tavrinel-hub/bridge/workers/recovery/recovery_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "tavrinel-base/try.h"
#include "tavrinel-core/recovery.h"
#include "tavrinel-file-platform/file.h"
#include "tavrinel-hub/model/path_bytes.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::recovery_io {

namespace core = tavrinel_core::recovery;

namespace {

Error os_error(int code) {
    return Error{ErrorKind::Io, std::string("recovery store: ") + std::strerror(code), code};
}

bool plain_folder(const struct ::stat& st) {
    return S_ISDIR(st.st_mode);
}

// `name` relative to the folder open as `dir` (AT_FDCWD: to the working folder).
std::expected<std::optional<struct ::stat>, Error> lstat_at(int dir, const char* name) {
    struct ::stat st {};
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return std::unexpected(os_error(errno));
    }
    return st;
}

std::expected<std::optional<struct ::stat>, Error> lstat_of(const std::filesystem::path& path) {
    return lstat_at(AT_FDCWD, path.c_str());
}

std::expected<std::optional<Version>, Error> version_at(int dir, const char* name) {
    TAVRINEL_LET(st, lstat_at(dir, name));
    if (!st) return std::nullopt;
    if (!S_ISREG(st->st_mode)) return std::unexpected(invalid());
    TAVRINEL_LET(v, Version::of(*st));
    return v;
}

std::expected<Description, Error> read_description_at(int dir, const char* sidecar) {
    TAVRINEL_LET(first, version_at(dir, sidecar));
    if (!first) return Description{};
    if (first->len > MAX_SIDECAR_BYTES) return std::unexpected(invalid());
    // Non-blocking: a FIFO swapped in after the first look must not hold the worker.
    tavrinel_file_platform::File f{::openat(dir, sidecar, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (f.fd() < 0) return std::unexpected(errno == ELOOP ? invalid() : os_error(errno));
    struct ::stat st {};
    if (::fstat(f.fd(), &st) != 0) return std::unexpected(os_error(errno));
    if (!S_ISREG(st.st_mode)) return std::unexpected(invalid());
    TAVRINEL_LET(opened, Version::of(st));
    if (opened != *first) return std::unexpected(invalid());
    // One buffer for every sidecar of a listing: clearing 64 KiB a copy would cost more than reading it.
    thread_local std::vector<char> buffer(MAX_SIDECAR_BYTES + 1);
    std::size_t got = 0;
    while (got < buffer.size()) {
        ssize_t n = ::read(f.fd(), buffer.data() + got, buffer.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(os_error(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
        // A plain file's short read is its end; the look after the read
        // below still sees a file that grew meanwhile.
        if (got == first->len) break;
    }
    if (got > MAX_SIDECAR_BYTES) return std::unexpected(invalid());
    std::string text(buffer.data(), got);
    TAVRINEL_LET(second, version_at(dir, sidecar));
    if (!second || *second != *first) return std::unexpected(invalid());
    if (!tavrinel_unicode::utf::valid_utf8(text)) return std::unexpected(invalid());
    return Description{Description::Tag::Present, std::move(text), *first};
}

struct Dir {
    DIR* dir = nullptr;
    ~Dir() {
        if (dir) ::closedir(dir);
    }
};

// The store's own identity: its inode stands for the creation stamp.
std::expected<std::uint64_t, Error> folder_stamp(const std::filesystem::path& folder) {
    TAVRINEL_LET(st, lstat_of(folder));
    if (!st) return std::unexpected(os_error(ENOENT));
    if (!plain_folder(*st)) return std::unexpected(invalid());
    return static_cast<std::uint64_t>(st->st_ino);
}

}  // namespace

Error invalid() {
    return error(ErrorKind::InvalidData, TEXT_INVALID);
}

std::expected<Version, Error> Version::of(const struct ::stat& st) {
    if (st.st_mtim.tv_sec < 0 || st.st_size < 0) return std::unexpected(invalid());
    Version v;
    v.len = static_cast<std::uint64_t>(st.st_size);
    v.modified_secs = static_cast<std::uint64_t>(st.st_mtim.tv_sec);
    v.modified_nanos = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
    v.reserved_a = static_cast<std::uint64_t>(st.st_dev);
    v.reserved_b =
        static_cast<std::uint64_t>(st.st_ctim.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(st.st_ctim.tv_nsec);
    v.created = static_cast<std::uint64_t>(st.st_ino);
    return v;
}

std::optional<CopyKind> kind_of(const std::filesystem::path& path) {
    auto k = core::kind(path.native());
    if (!k) return std::nullopt;
    return *k == core::CopyKind::Text ? CopyKind::Text : CopyKind::Sheets;
}

std::filesystem::path sidecar_of(const std::filesystem::path& path) {
    return core::sidecar_path(path.native());
}

std::expected<std::optional<Version>, Error> version(const std::filesystem::path& path) {
    return version_at(AT_FDCWD, path.c_str());
}

std::expected<Description, Error> read_description(const std::filesystem::path& sidecar) {
    return read_description_at(AT_FDCWD, sidecar.c_str());
}

std::expected<Shown, Error> display(CopyKind kind, const Description& description) {
    std::string_view text;
    if (description.tag == Description::Tag::Present) {
        if (!tavrinel_unicode::utf::valid_utf8(description.text)) return std::unexpected(invalid());
        text = description.text;
    }
    auto line = [&](std::size_t n) -> std::string_view {
        std::string_view rest = text;
        for (std::size_t i = 0;; ++i) {
            if (rest.empty() && i > 0) return {};
            std::size_t end = rest.find('\n');
            std::string_view l = rest.substr(0, end);
            if (end != std::string_view::npos && l.ends_with('\r')) l.remove_suffix(1);
            if (i == n) return l;
            if (end == std::string_view::npos) return {};
            rest.remove_prefix(end + 1);
        }
    };
    Shown shown;
    std::string_view title = line(0);
    if (title.empty()) title = kind == CopyKind::Sheets ? "Книга" : "Документ";
    if (title.size() > MAX_TITLE_BYTES) return std::unexpected(invalid());
    shown.title = std::string(title);
    std::string_view source = line(1);
    if (!source.empty()) {
        std::filesystem::path p{std::string(source)};
        if (content_worker::native_bytes(p).size() > MAX_PATH_BYTES) return std::unexpected(invalid());
        shown.source = std::move(p);
    }
    return shown;
}

std::expected<std::vector<Record>, Error> scan(const std::filesystem::path& folder) {
    TAVRINEL_LET(top, lstat_of(folder));
    if (!top) return std::vector<Record>{};
    if (!plain_folder(*top)) return std::unexpected(invalid());
    const auto stamp = static_cast<std::uint64_t>(top->st_ino);
    // Every entry is read through the folder's own descriptor: no name is
    // resolved twice, and the folder read is the one looked at.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::unexpected(errno == ELOOP || errno == ENOTDIR ? invalid() : os_error(errno));
    Dir d{::fdopendir(fd)};
    if (!d.dir) {
        int code = errno;
        ::close(fd);
        return std::unexpected(os_error(code));
    }
    struct ::stat opened {};
    if (::fstat(fd, &opened) != 0) return std::unexpected(os_error(errno));
    if (opened.st_ino != top->st_ino || opened.st_dev != top->st_dev) return std::unexpected(invalid());
    struct Keyed {
        std::vector<std::uint8_t> key;
        Record record;
    };
    std::vector<Keyed> out;
    std::uint64_t estimate = ESTIMATE_START;
    std::size_t entries = 0;
    for (;;) {
        errno = 0;
        struct ::dirent* e = ::readdir(d.dir);
        if (!e) {
            if (errno != 0) return std::unexpected(os_error(errno));
            break;
        }
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        if (++entries > MAX_ENTRIES) return std::unexpected(invalid());
        auto kind = kind_of(std::filesystem::path(std::string(name)));
        if (!kind) continue;
        // No link, folder, FIFO or device named like a copy is a copy; the
        // owner is judged on this same look.
        struct ::stat st {};
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        std::filesystem::path path = folder / std::string(name);
        if (!core::owner_gone(path.native())) continue;
        TAVRINEL_LET(v, Version::of(st));
        std::string sidecar = core::sidecar_path(e->d_name);
        auto description = read_description_at(fd, sidecar.c_str());
        Description desc = description ? std::move(*description) : Description{Description::Tag::Unreadable, {}, {}};
        TAVRINEL_LET(shown, display(*kind, desc));
        TAVRINEL_LET(again, version_at(fd, e->d_name));
        if (!again || *again != v) return std::unexpected(invalid());
        auto key = content_worker::native_bytes(path);
        if (key.size() > MAX_PATH_BYTES || out.size() >= MAX_RECORDS) return std::unexpected(invalid());
        std::uint64_t grow = ESTIMATE_PER_RECORD + shown.title.size() + key.size() +
                             (desc.tag == Description::Tag::Present ? desc.text.size() : 0) +
                             (shown.source ? content_worker::native_bytes(*shown.source).size() : 0);
        if (__builtin_add_overflow(estimate, grow, &estimate) || estimate > MAX_ESTIMATE)
            return std::unexpected(invalid());
        Record r{Copy{path, std::move(shown.title), std::move(shown.source), v.modified_secs, *kind}, std::move(desc),
                 StoreIdentity{0, 0, stamp}, v};
        out.push_back(Keyed{std::move(key), std::move(r)});
    }
    TAVRINEL_LET(after, lstat_of(folder));
    if (!after || !plain_folder(*after) || static_cast<std::uint64_t>(after->st_ino) != stamp ||
        after->st_dev != top->st_dev)
        return std::unexpected(invalid());
    std::sort(out.begin(), out.end(), [](const Keyed& a, const Keyed& b) {
        if (a.record.copy.modified != b.record.copy.modified) return a.record.copy.modified > b.record.copy.modified;
        return a.key < b.key;
    });
    std::vector<Record> records;
    records.reserve(out.size());
    for (auto& k : out) records.push_back(std::move(k.record));
    return records;
}

namespace {

// Every payload name of the store must be a plain file while a copy goes.
bool payloads_plain(const std::filesystem::path& folder) {
    Dir d{::opendir(folder.c_str())};
    if (!d.dir) return false;
    std::uint64_t total = 0;
    for (;;) {
        errno = 0;
        struct ::dirent* e = ::readdir(d.dir);
        if (!e) return errno == 0;
        std::string_view name = e->d_name;
        if (!name.ends_with(".kzx") && !name.ends_with(".xlsx")) continue;
        auto st = lstat_of(folder / std::string(name));
        if (!st) return false;
        if (!*st) continue;  // gone since it was listed
        if (!S_ISREG((*st)->st_mode)) return false;
        if (__builtin_add_overflow(total, static_cast<std::uint64_t>((*st)->st_size), &total)) return false;
    }
}

Removal remove_locked(const std::filesystem::path& folder, const Record& record, std::uint64_t stamp,
                      const StepHook& after) {
    if (after) after("locked");
    if (!payloads_plain(folder)) return Removal::Busy;
    auto now = lstat_of(folder);
    if (!now || !*now || !plain_folder(**now)) return Removal::Busy;
    if (static_cast<std::uint64_t>((*now)->st_ino) != stamp) return Removal::Changed;
    const auto& path = record.copy.path;
    auto v = version(path);
    if (!v) return Removal::Unchecked;
    bool existed = v->has_value();
    if (existed) {
        if (**v != record.version) return Removal::Changed;
        if (!core::available(path.native())) return Removal::Owned;
    }
    auto current = read_description(sidecar_of(path));
    if (!current) return Removal::Unchecked;
    if (*current == record.description) {
        if (record.description.tag == Description::Tag::Unreadable) return Removal::Unchecked;
        if (existed && ::unlink(path.c_str()) != 0) return Removal::Busy;
        if (existed && after) after("copy");
    } else {
        if (existed || current->tag != Description::Tag::Missing) return Removal::Changed;
        if (record.description.tag == Description::Tag::Unreadable) return Removal::Unchecked;
    }
    Removal done = existed ? Removal::Removed : Removal::AlreadyGone;
    if (current->tag == Description::Tag::Missing) return done;
    if (::unlink(sidecar_of(path).c_str()) != 0) return Removal::SidecarKept;
    if (after) after("sidecar");
    return done;
}

}  // namespace

Removal remove(const std::filesystem::path& folder, const Record& record, const StepHook& after) {
    const auto& path = record.copy.path;
    if (!kind_of(path) || path.parent_path() != folder) return Removal::Unchecked;
    auto stamp = folder_stamp(folder);
    if (!stamp || record.store.reserved_a != 0 || record.store.reserved_b != 0 || record.store.store_created != *stamp)
        return Removal::Changed;
    // The store's guard takes the lock without waiting and checks the payloads;
    // the removal's own result travels beside its status.
    Removal result = Removal::Busy;
    auto guarded =
        core::with_quota(path.native(), 0, std::numeric_limits<std::uint64_t>::max(),
                         std::numeric_limits<std::uint64_t>::max() - 1, [&]() -> std::expected<void, core::IoError> {
                             result = remove_locked(folder, record, *stamp, after);
                             return {};
                         });
    if (!guarded) return Removal::Busy;
    return result;
}

}  // namespace tavrinel_hub::recovery_io

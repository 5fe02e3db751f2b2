/*
 * Reads a damaged workbook, plans its repair and writes the repaired bytes under a new numbered
 * name in the real file's folder. Session::open resolves the path, then fingerprints and plans
 * from the same bytes, so a session always describes one exact content. save_copy takes the lock,
 * checks freshness, applies the choices, fills a temporary file, checks freshness again and only
 * then publishes. Failures travel back as message text in std::expected, and a mutex guards the
 * one piece of shared state, the test hook.
 */
#include "tavrinel-ffi/sheet/sheet_repair.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-core/id.h"
#include "tavrinel-ffi/files/paths.h"
#include "tavrinel-file-platform/file.h"
#include "tavrinel-file-platform/regular_file.h"

namespace tavrinel_ffi::sheet_repair {

namespace {

std::mutex hook_lock;
std::function<int(const char*, const char*)> link_hook;

std::string sys_text(int err) {
    return std::strerror(err);
}

// The hook is copied under the lock and called after it is released, so a hook that itself calls
// set_link_hook does not deadlock.
int link_errno(const char* from, const char* to) {
    std::function<int(const char*, const char*)> h;
    {
        std::lock_guard<std::mutex> lock(hook_lock);
        h = link_hook;
    }
    if (h) return h(from, to);
    return ::link(from, to) == 0 ? 0 : errno;
}

// Gives the name to the finished temporary file without replacing anything:
// 0, or the errno of the attempt.
int publish(const Path& temp, const Path& name) {
    const int err = link_errno(temp.c_str(), name.c_str());
    // EEXIST leaves here too, so save_copy can try the next number. After a link both names exist,
    // while after the rename below the temporary one is gone; the caller's unlink suits either
    // case.
    if (err != EPERM && err != EOPNOTSUPP) return err;
    // Where the file system refuses hard links, a rename that never replaces does the same.
    return ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

// O_EXCL makes an existing file an error instead of truncating it. A failure midway leaves a
// partial file behind, which the caller must remove.
std::expected<void, std::string> write_all(const Path& path, std::span<const std::uint8_t> bytes) {
    tavrinel_file_platform::File out{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644)};
    if (out.fd() < 0) return std::unexpected(sys_text(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(out.fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(sys_text(errno));
        }
        // A write may take fewer bytes than asked: with 10 bytes and a first write of 6, the next
        // one starts at offset 6 and asks for 4.
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(out.fd()) != 0) return std::unexpected(sys_text(errno));
    // The descriptor is released first so that close runs once, here, where its error can still be
    // reported.
    const int fd = out.release();
    if (::close(fd) != 0) return std::unexpected(sys_text(errno));
    return {};
}

// The file's name before its extension, bytes that are no UTF-8 replaced.
std::string stem_of(const Path& target) {
    std::string stem = target.stem().string();
    std::string out;
    for (std::size_t i = 0; i < stem.size();) {
        const auto c = static_cast<unsigned char>(stem[i]);
        // The top bits of the lead byte give the sequence length; 0 marks a byte that cannot start
        // one, such as a stray continuation byte.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len != 0 && i + len <= stem.size();
        for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(stem[i + k]) & 0xC0) == 0x80;
        if (ok) {
            out.append(stem, i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so decoding resumes at the next possible start: D0 41
            // becomes the replacement character followed by "A".
            ++i;
        }
    }
    return out;
}

}  // namespace

void testing::set_link_hook(std::function<int(const char*, const char*)> hook) {
    std::lock_guard<std::mutex> lock(hook_lock);
    link_hook = std::move(hook);
}

std::expected<std::vector<std::uint8_t>, std::string> read(const Path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::unexpected(sys_text(errno));
    // lstat does not follow a link, so links, folders and pipes are refused before anything is
    // opened. The limit is passed again to the read below because the file may change in between.
    if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > MAX_SOURCE_BYTES)
        return std::unexpected(NOT_REGULAR_TEXT);
    auto bytes = tavrinel_file_platform::read_regular_bytes(path, MAX_SOURCE_BYTES);
    if (bytes) return std::move(*bytes);
    using tavrinel_file_platform::RegularFault;
    switch (bytes.error().fault) {
        case RegularFault::NotRegular:
            return std::unexpected(CHANGED_WHILE_OPENING_TEXT);
        // Measured within the limit a moment ago.
        case RegularFault::TooLarge:
            return std::unexpected(GREW_TEXT);
        default:
            return std::unexpected(sys_text(bytes.error().os_code));
    }
}

bool repairs(std::string_view failure) {
    // The kernel's open writes "{path}: {report}"; a path may hold ": " itself.
    const auto lead = tavrinel_calc_xlsx::import::REPORT_LEAD;
    const std::size_t at = failure.find(lead);
    // The report counts only at the very start or right after ": ", so the same words inside a
    // longer phrase do not match.
    return at != std::string_view::npos && (at == 0 || failure.substr(0, at).ends_with(": "));
}

std::expected<Session, std::string> Session::open(const Path& path) {
    if (path.empty()) return std::unexpected(EMPTY_PATH_TEXT);
    auto absolute = saved_file::make_absolute(path);
    if (!absolute) return std::unexpected(absolute.error().text);
    auto real = saved_file::target(*absolute);
    if (!real) return std::unexpected(real.error().text);
    auto bytes = read(*real);
    if (!bytes) return std::unexpected(std::move(bytes).error());
    Session s;
    s.source = *absolute;
    s.target = *real;
    s.fingerprint = tavrinel_cipher::sha256::sha256(*bytes);
    auto plan = tavrinel_calc_xlsx::repair::Plan::make(*bytes);
    if (!plan) return std::unexpected(std::move(plan).error());
    s.plan = std::move(*plan);
    return s;
}

// The link is resolved anew, so a source now pointing to another file is caught even if that file
// holds equal bytes. The hash then catches an edit that kept the path and the size.
std::expected<void, std::string> Session::fresh() const {
    auto real = saved_file::target(source);
    if (!real) return std::unexpected(real.error().text);
    if (!saved_file::same_components(*real, target)) return std::unexpected(CHANGED_TEXT);
    auto bytes = read(*real);
    if (!bytes) return std::unexpected(std::move(bytes).error());
    if (tavrinel_cipher::sha256::sha256(*bytes) != fingerprint) return std::unexpected(CHANGED_TEXT);
    return {};
}

std::expected<Path, std::string> Session::save_copy(std::span<const std::string> choices) const {
    auto held = saved_file::lock(target);
    if (!held) return std::unexpected(held.error().text);
    if (auto ok = fresh(); !ok) return std::unexpected(std::move(ok).error());
    auto repaired = plan.apply(choices);
    if (!repaired) return std::unexpected(std::move(repaired).error());
    const Path folder = target.parent_path();
    if (folder.empty()) return std::unexpected(NO_FOLDER_TEXT);

    // The temporary file sits in the destination folder because neither a hard link nor a rename
    // can cross file systems.
    const Path temp = folder / (std::string(TEMP_PREFIX) + tavrinel_core::id::Uuid::v7().to_string() + ".tmp");
    struct Cleanup {
        const Path& path;
        bool armed = true;
        ~Cleanup() {
            if (armed) ::unlink(path.c_str());
        }
    } cleanup{temp};
    if (auto w = write_all(temp, *repaired); !w) return std::unexpected(std::move(w).error());
    // Repairing and writing take time, so the source is checked once more before the copy gets its
    // visible name.
    if (auto ok = fresh(); !ok) return std::unexpected(std::move(ok).error());

    const std::string stem = stem_of(target);
    for (unsigned n = 1; n <= MAX_COPY_NUMBER; ++n) {
        const Path name = folder / (stem + " (исправлено " + std::to_string(n) + ").xlsx");
        const int err = publish(temp, name);
        // A taken name moves on to the next number: with copy 1 present, "report.xlsx" yields
        // "report (исправлено 2).xlsx". Any other error ends the search.
        if (err == EEXIST) continue;
        if (err != 0) return std::unexpected(sys_text(err));
        return name;  // the temporary name goes with the cleanup; the copy keeps the bytes
    }
    return std::unexpected(NO_NAME_TEXT);
}

}  // namespace tavrinel_ffi::sheet_repair

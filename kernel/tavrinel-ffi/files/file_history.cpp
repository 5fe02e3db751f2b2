/*
 * Keeps earlier versions of a document as files whose names carry their time and checksum, and
 * copies one back on request. A save enters through before_save, with the old bytes in memory, or
 * through keep_staged, with the old version already on disk; both describe it as a Previous and
 * hand it to keep, which purges, prunes, names and places the entry. Those two take no lock
 * themselves, while list and restore_copy hold the document's save lock for as long as they run.
 * The folder is the only index: entries rebuilds the list from file names and sizes on each call.
 */
#include "tavrinel-ffi/files/file_history.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "codec-kzx/package/sealed.h"
#include "codec-ooxml/offcrypto.h"
#include "tavrinel-base/ascii.h"
#include "tavrinel-base/try.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-core/atomic_file.h"
#include "tavrinel-core/id.h"
#include "tavrinel-ffi/files/stale_temps.h"
#include "tavrinel-file-platform/file.h"
#include "tavrinel-file-platform/system.h"

namespace tavrinel_ffi::file_history {

namespace {

using tavrinel_file_platform::File;

Error os_failure(int err) {
    return Error::from(tavrinel_file_platform::os_error(err));
}
Error failure(const char* text) {
    return Error::invalid(text);
}

bool is_hex(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// Both the document being saved and the stored entries are judged here, so a purge and the
// decision to purge use the same test.
bool encrypted(Bytes bytes) {
    return codec_kzx::is_encrypted(bytes) || codec_ooxml::offcrypto::is_encrypted(bytes);
}

Bytes as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// For example, 5 s and 7,900,000 ns give 5007. A negative second count is refused because the cast
// to unsigned would turn it into a huge time.
std::expected<std::uint64_t, Error> now_ms() {
    struct timespec ts {};
    if (::clock_gettime(CLOCK_REALTIME, &ts) != 0 || ts.tv_sec < 0) return std::unexpected(failure(CLOCK_TEXT));
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1'000'000;
}

std::expected<std::vector<std::string>, Error> names_in(const Path& folder) {
    struct Close {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    std::unique_ptr<DIR, Close> dir(::opendir(folder.c_str()));
    if (!dir) return std::unexpected(os_failure(errno));
    std::vector<std::string> names;
    for (;;) {
        // readdir returns null both at the end and on failure, and leaves errno alone at the end.
        // Without this reset an old errno value would look like a failed read.
        errno = 0;
        struct dirent* item = ::readdir(dir.get());
        if (item == nullptr) {
            if (errno != 0) return std::unexpected(os_failure(errno));
            break;
        }
        std::string_view name = item->d_name;
        // The name is copied into a string because the next readdir may overwrite the record it
        // sits in.
        if (name != "." && name != "..") names.emplace_back(name);
    }
    return names;
}

std::expected<void, Error> remove_entry(const Path& path) {
    if (::unlink(path.c_str()) != 0) return std::unexpected(os_failure(errno));
    return {};
}

// The lock lasts as long as this object, so a caller keeps it in a local variable until its work
// in the history folder is done.
struct Resolved {
    Path target;
    saved_file::WriteLock lock;
};

// The document's target, with its save lock held.
std::expected<Resolved, Error> locked_target(const Path& path) {
    // The order matters: the lock file's name comes from the resolved target, so a save through a
    // symbolic link and one through the real path meet at the same lock.
    TAVRINEL_LET(a, saved_file::make_absolute(path));
    TAVRINEL_LET(t, saved_file::target(a));
    TAVRINEL_LET(held, saved_file::lock(t));
    return Resolved{std::move(t), std::move(held)};
}

// Splits at the last "."; a name without one, a name whose only "." leads
// it, and ".." have no extension.
std::pair<std::string, std::string> stem_and_extension(const std::string& name) {
    // "report.tar.gz" splits into "report.tar" and "gz", while ".profile" stays whole. ".." needs
    // its own test because its last dot is at position 1, not 0.
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name == "..") return {name, ""};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// A write may take only part of the bytes, so the loop carries on from `done`. The copy counts as
// written once fsync has succeeded.
std::expected<void, Error> write_restored(const File& file, Bytes bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(file.fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(os_failure(errno));
        }
        // A write that makes no progress is reported as a device error; looping on it could go on
        // for ever.
        if (n == 0) return std::unexpected(os_failure(EIO));
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(file.fd()) != 0) return std::unexpected(os_failure(errno));
    return {};
}

}  // namespace

std::string digest(Bytes bytes) {
    return saved_file::hex(tavrinel_cipher::sha256::sha256(bytes));
}

// Hashing gives a folder name of fixed length however long the file name is. It depends on the
// name alone, so a renamed document looks in a different history folder.
Path directory(const Path& file) {
    std::string name = file.filename().native();
    return file.parent_path() / (saved_file::HISTORY_PREFIX + digest(as_bytes(name)));
}

// Zero padding makes text order equal to time order: 1700000000000 becomes 00000001700000000000.
// Twenty digits hold the largest 64-bit value, and the min keeps the subtraction from wrapping.
std::string entry_name(std::uint64_t time, std::string_view id_hex, std::string_view digest_hex) {
    std::string digits = std::to_string(time);
    std::string out(TIME_DIGITS - std::min(TIME_DIGITS, digits.size()), '0');
    out += digits;
    out += '-';
    out += id_hex;
    out += '-';
    out += digest_hex;
    return out;
}

// Returns whether the folder exists when the call ends; with `create` false a missing folder is an
// answer, not an error. lstat does not follow links, so a symbolic link in the folder's place is
// refused.
std::expected<bool, Error> ensure_directory(const Path& folder, bool create) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return std::unexpected(failure(NOT_DIRECTORY_TEXT));
        return true;
    }
    if (errno != ENOENT) return std::unexpected(os_failure(errno));
    if (!create) return false;
    // Earlier versions of a private document stay private: owner only.
    if (::mkdir(folder.c_str(), 0700) != 0) return std::unexpected(os_failure(errno));
    return true;
}

std::expected<Entry, Error> parse(std::string_view name, std::uint64_t size) {
    std::string_view parts[3];
    std::string_view rest = name;
    for (int i = 0; i < 3; ++i) {
        std::size_t dash = rest.find('-');
        // The first two parts must end at a dash and the third must contain none, so "a-b" fails
        // at the second part and "a-b-c-d" at the third.
        if ((i < 2) != (dash != std::string_view::npos)) return std::unexpected(failure(BAD_NAME_TEXT));
        parts[i] = rest.substr(0, dash);
        if (i < 2) rest.remove_prefix(dash + 1);
    }
    if (parts[0].size() != TIME_DIGITS || parts[1].size() != ID_DIGITS || parts[2].size() != DIGEST_DIGITS ||
        !is_hex(parts[1]) || !is_hex(parts[2])) {
        return std::unexpected(failure(BAD_NAME_TEXT));
    }
    // Only the length of the time was checked above; whether its characters form a number is
    // decided here.
    auto time = tavrinel_base::ascii::parse_unsigned<std::uint64_t>(parts[0]);
    if (!time) return std::unexpected(failure(BAD_TIME_TEXT));
    return Entry{std::string(name), *time, size};
}

// Returns the entries newest first, or an empty list when there is no folder. Breaking a limit is
// an error rather than a cut list, and since keep starts here, that error stops the history step
// of a save too.
std::expected<std::vector<Entry>, Error> entries(const Path& folder) {
    TAVRINEL_LET(exists, ensure_directory(folder, false));
    std::vector<Entry> out;
    if (!exists) return out;
    // A killed save leaves the atomic writer's temporary file here.
    stale_temps::remove(folder);
    TAVRINEL_LET(names, names_in(folder));
    std::uint64_t total = 0;
    for (const std::string& name : names) {
        // Only entries count: whatever else is in the folder (a desktop's
        // thumbnail file, a temporary file, a folder) is left alone, so it
        // never stops a listing or a save.
        struct stat st {};
        if (::lstat((folder / name).c_str(), &st) != 0) {
            // A file may vanish between the listing and this call; it is then simply no longer
            // part of the history.
            if (errno == ENOENT) continue;
            return std::unexpected(os_failure(errno));
        }
        if (!S_ISREG(st.st_mode)) continue;
        auto size = static_cast<std::uint64_t>(st.st_size);
        auto entry = parse(name, size);
        // A name that does not parse marks a file that is not an entry, so the parse error is
        // dropped on purpose.
        if (!entry) continue;
        if (total > UINT64_MAX - size) return std::unexpected(failure(SIZE_OVERFLOW_TEXT));
        total += size;
        // Checked before the push, so 20 entries pass and a twenty-first fails.
        if (total > MAX_BYTES || out.size() >= MAX_ENTRIES) return std::unexpected(failure(OVER_LIMIT_TEXT));
        out.push_back(std::move(*entry));
    }
    // Names begin with the fixed-width time, so descending text order is newest first. keep relies
    // on this: it takes front() as the newest entry and back() as the oldest.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name > b.name; });
    return out;
}

std::expected<std::vector<std::uint8_t>, Error> read_entry(const Path& folder, const Entry& entry) {
    // The entry comes from the caller, so its name is checked again before it is joined to the
    // folder path.
    TAVRINEL_TRY(parse(entry.name, entry.size));
    Path path = folder / entry.name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::unexpected(os_failure(errno));
    if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > MAX_BYTES ||
        static_cast<std::uint64_t>(st.st_size) != entry.size) {
        return std::unexpected(failure(ENTRY_CHANGED_TEXT));
    }
    // Reading may go one byte past the limit, so a file that grew beyond it after the lstat shows
    // up as a size mismatch below instead of being cut to a plausible length.
    TAVRINEL_LET(content, saved_file::read_regular(path, MAX_BYTES + 1));
    // The name ends in the SHA-256 of the content, so hashing what was read and comparing it with
    // the name detects damaged content.
    if (content.size() != entry.size || !entry.name.ends_with(digest(as_bytes(content)))) {
        return std::unexpected(failure(CHECKSUM_TEXT));
    }
    return std::vector<std::uint8_t>(content.begin(), content.end());
}

namespace {

// What the history needs of the previous version, and how to put it in place.
struct Previous {
    std::uint64_t size = 0;
    std::string digest_hex;
    bool same_as_next = false;
    // A function rather than a flag, because for a staged file the answer means reading it; keep
    // asks only when the new version is encrypted.
    std::function<std::expected<bool, Error>()> encrypted;
    // Receives the final entry path and is called last, after room has been made and the name
    // chosen.
    std::function<std::expected<void, Error>(const Path& entry)> place;
};

// `sealing` says that the version about to be saved is encrypted. The purge of readable entries
// comes before the early returns, so it also happens when there is no previous version or it
// equals the next one.
std::expected<void, Error> keep(const Path& target, const std::optional<Previous>& previous, bool sealing) {
    Path folder = directory(target);
    TAVRINEL_LET(list, entries(folder));
    if (sealing) {
        // An encrypted save leaves no readable earlier version behind.
        std::vector<Entry> kept;
        for (const Entry& entry : list) {
            // An entry that cannot be read or fails its checksum ends the call with an error, as
            // it cannot be shown to be encrypted.
            TAVRINEL_LET(content, read_entry(folder, entry));
            if (encrypted(content)) {
                kept.push_back(entry);
            } else {
                TAVRINEL_TRY(remove_entry(folder / entry.name));
            }
        }
        list = std::move(kept);
    }
    if (!previous || previous->same_as_next) return {};
    if (sealing) {
        TAVRINEL_LET(old_sealed, previous->encrypted());
        // The previous version was readable, so it must not become a new entry just after the
        // readable ones were removed.
        if (!old_sealed) return {};
    }

    // Only the newest entry is compared. Saving content A, B and then A again may therefore store
    // A twice, which keeps the order of the versions true.
    if (!list.empty() && list.front().name.ends_with(previous->digest_hex)) return {};
    TAVRINEL_TRY(ensure_directory(folder, true));

    std::uint64_t total = 0;
    for (const Entry& entry : list) total += entry.size;
    // Drops the oldest entries until one more fits: with 20 entries one goes, leaving 19 plus the
    // new one. With 250 MiB stored and 10 MiB to add, entries go until at most 246 MiB remain.
    while (!list.empty() && (list.size() >= MAX_ENTRIES || total + previous->size > MAX_BYTES)) {
        TAVRINEL_TRY(remove_entry(folder / list.back().name));
        total -= list.back().size;
        list.pop_back();
    }
    if (previous->size > MAX_BYTES) return std::unexpected(failure(NO_QUOTA_TEXT));

    TAVRINEL_LET(time, now_ms());
    // Keeps the new entry first even if the clock was set back: with a newest time of 5000 and a
    // clock at 4000 it gets 5001. The UINT64_MAX test prevents the addition from wrapping to 0.
    if (!list.empty() && list.front().time != UINT64_MAX) time = std::max(time, list.front().time + 1);
    auto id = tavrinel_core::id::Uuid::v7().bytes();
    return previous->place(folder / entry_name(time, saved_file::hex(id), previous->digest_hex));
}

}  // namespace

std::expected<void, Error> before_save(const Path& target, std::optional<Bytes> previous, Bytes next) {
    std::optional<Previous> old;
    if (previous) {
        Bytes bytes = *previous;
        // The lambdas copy the span, not the bytes behind it. That is enough because keep runs
        // them before this function returns, while the caller's buffer still exists.
        old = Previous{bytes.size(), digest(bytes), std::ranges::equal(bytes, next),
                       [bytes]() -> std::expected<bool, Error> { return encrypted(bytes); },
                       [bytes](const Path& entry) -> std::expected<void, Error> {
                           auto written = tavrinel_core::atomic_file::write_atomic(entry.native(), bytes);
                           if (!written) return std::unexpected(Error::from(written.error()));
                           return {};
                       }};
    }
    return keep(target, old, encrypted(next));
}

bool sealed(Bytes bytes) {
    return encrypted(bytes);
}

// The temporary file is placed in the history folder itself, so keep_staged can turn it into an
// entry by a rename within one folder.
std::expected<Path, Error> stage_path(const Path& target) {
    Path folder = directory(target);
    TAVRINEL_TRY(ensure_directory(folder, true));
    return folder / tavrinel_core::atomic_file::temp_name(tavrinel_file_platform::system::process_id(),
                                                          tavrinel_core::id::Uuid::v7());
}

// Sameness is decided from the sizes and the two digests the caller supplies, so the staged file
// need not be read for it. If keep returns early, the staged file stays where it is.
std::expected<void, Error> keep_staged(const Path& target, const Staged& previous, Bytes next,
                                       const saved_file::Digest& next_digest) {
    const Path staged = previous.path;
    Previous old{previous.size, saved_file::hex(previous.digest),
                 previous.size == next.size() && previous.digest == next_digest,
                 [staged]() -> std::expected<bool, Error> {
                     TAVRINEL_LET(content, saved_file::read_regular(staged, MAX_BYTES + 1));
                     return encrypted(as_bytes(content));
                 },
                 [staged](const Path& entry) -> std::expected<void, Error> {
                     // The entry appears whole or not at all, and survives a crash.
                     if (::rename(staged.c_str(), entry.c_str()) != 0) return std::unexpected(os_failure(errno));
                     // The rename is a change to the folder, so the folder itself must be synced
                     // for the new name to survive a crash.
                     int dir = ::open(entry.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                     if (dir < 0) return std::unexpected(os_failure(errno));
                     int synced = ::fsync(dir);
                     // errno is saved first because close may overwrite it.
                     int err = errno;
                     ::close(dir);
                     if (synced != 0) return std::unexpected(os_failure(err));
                     return {};
                 }};
    return keep(target, old, encrypted(next));
}

std::expected<std::vector<Entry>, Error> list(const Path& path) {
    TAVRINEL_LET(resolved, locked_target(path));
    return entries(directory(resolved.target));
}

std::expected<Path, Error> restore_copy(const Path& path, const Entry& entry) {
    // The lock is held until return, so no save that takes it can prune the entry while it is
    // being read and copied.
    TAVRINEL_LET(resolved, locked_target(path));
    const Path& t = resolved.target;
    // The content is read and its checksum verified before any file is created, so a damaged entry
    // leaves no copy behind.
    TAVRINEL_LET(content, read_entry(directory(t), entry));
    auto [stem, extension] = stem_and_extension(t.filename().native());
    // For "plan.txt" the first try is "plan (восстановлено).txt", the second "plan (восстановлено
    // 2).txt", and so on up to 1000.
    for (int n = 1; n <= MAX_RESTORED_COPIES; ++n) {
        std::string suffix = RESTORED_WORD;
        if (n > 1) suffix += " " + std::to_string(n);
        Path candidate = t.parent_path() / (stem + " (" + suffix + ")." + extension);
        // Owner-only, like the entry it comes from.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            // O_EXCL makes the test for a free name and the creation one step, so an existing file
            // is not overwritten; the next number is tried instead.
            if (errno == EEXIST) continue;
            return std::unexpected(os_failure(errno));
        }
        File file(fd);
        auto written = write_restored(file, content);
        if (!written) {
            // A half-written copy is removed, so that it cannot be taken for a restored document.
            // The write's error is what the caller gets, whatever unlink returns.
            file.close();
            ::unlink(candidate.c_str());
            return std::unexpected(written.error());
        }
        return candidate;
    }
    return std::unexpected(failure(NO_RESTORE_NAME_TEXT));
}

}  // namespace tavrinel_ffi::file_history

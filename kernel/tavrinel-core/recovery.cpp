/*
 * Manages a folder of autosave copies shared between processes, with file names and file locks
 * recording who owns what. A process registers a lease file and keeps it locked; its copies carry
 * the lease id in their names, so another process learns whether the owner lives by trying that
 * lock. Copies with the other name form carry a process id, which is checked directly. `kind` is
 * the gate for names: ownership checks call it before they take a name apart. Failures carry an
 * error kind, from which `user_notice` picks a message.
 */
#include "tavrinel-core/recovery.h"

#include <set>
#include <vector>

#include "tavrinel-base/try.h"
#include "tavrinel-core/atomic_file.h"
#include "tavrinel-core/id.h"
#include "tavrinel-file-platform/process.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_core::recovery {

namespace {

namespace fp = tavrinel_file_platform;
using fp::IoKind;

// A lease file holds a 36-byte id; one byte more tells a longer content apart.
constexpr std::size_t LEASE_READ_CAP = 37;
constexpr std::size_t ID_TEXT_SIZE = 36;
// "v2-", the lease id, "-" and at least one more byte.
constexpr std::size_t MIN_V2_STEM = 41;

std::unexpected<IoError> fail(IoKind kind, std::string text) {
    return std::unexpected(fp::io_error(kind, std::move(text)));
}

std::string join(const std::string& dir, std::string_view name) {
    return dir == "/" ? "/" + std::string(name) : dir + "/" + std::string(name);
}

std::string_view file_name(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The folder of a path that names a file; "." when it has no folder part.
std::optional<std::string> parent_of(std::string_view path) {
    auto parts = fp::split_path(path);
    if (!parts) return std::nullopt;
    return parts->dir;
}

// Components without empty and "." ones: "a//b/./" and "a/b" name one folder.
std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> out;
    // The leading slash is kept as a component of its own, so "/a/b" and "a/b" stay different. The
    // comparison is textual: ".." and links are not resolved.
    if (path.starts_with('/')) out.push_back("/");
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") out.push_back(part);
        start = end + 1;
    }
    return out;
}

// Accepts one leading "+". Testing after each digit keeps `v` far from 64-bit overflow however
// long the text is: 4294967295 passes, 4294967296 gives nullopt.
std::optional<std::uint32_t> parse_u32(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<unsigned>(c - '0');
        if (v > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(v);
}

const char* suffix_of(CopyKind kind) {
    return kind == CopyKind::Text ? TEXT_SUFFIX : WORKBOOK_SUFFIX;
}

// The lease a "v2-" name refers to. Ids compare as values, as the names would
// on a case-insensitive file system.
std::optional<id::Uuid> lease_of(std::string_view name) {
    if (!name.starts_with(COPY_PREFIX) || name.size() < 3 + ID_TEXT_SIZE) return std::nullopt;
    // Just the first 39 characters count, so a whole file name and its stem give the same lease.
    auto u = id::Uuid::parse(name.substr(3, ID_TEXT_SIZE));
    if (!u) return std::nullopt;
    return *u;
}

// Opening a store file: its name must not be a folder or a link.
std::expected<File, IoError> open_store_file(const std::string& path, bool must_be_new, const Platform& p) {
    auto entry = p.entry_info(path);
    if (entry && (entry->is_directory || entry->is_link)) return fail(IoKind::Other, NOT_REGULAR_LOCK_TEXT);
    return p.open_or_create(path, must_be_new);
}

std::expected<void, IoError> lock_or_busy(const File& file, const Platform& p) {
    auto r = p.lock_exclusive(file);
    // The kind stays WouldBlock, since `user_notice` picks its message by kind; other errors pass
    // through unchanged.
    if (!r && r.error().kind == IoKind::WouldBlock) return fail(IoKind::WouldBlock, BUSY_TEXT);
    return r;
}

bool same_file(const std::string& path, const File& file, const Platform& p) {
    // A failure to get either identity counts as a mismatch, so callers that delete on a match
    // leave the file alone.
    auto named = p.path_identity(path);
    auto held = p.identity(file);
    return named && held && *named == *held;
}

// Holding the store lock.
std::expected<std::uint64_t, IoError> prune_locked(const std::string& dir, const Platform& p) {
    TAVRINEL_LET(names, p.list_directory(dir));
    // The first pass gathers the leases that recognised copies still refer to; the second deletes
    // lease files outside that set. A lease with copies left is kept even when its owner is gone.
    std::set<id::Uuid> in_use;
    for (const std::string& name : names) {
        if (!kind(name)) continue;
        if (auto lease = lease_of(name)) in_use.insert(*lease);
    }
    std::uint64_t removed = 0;
    for (const std::string& name : names) {
        if (name.size() <= 6 || !name.starts_with(LEASE_PREFIX)) continue;
        std::string_view rest = std::string_view(name).substr(std::string_view(LEASE_PREFIX).size());
        auto lease = id::Uuid::parse(rest);
        if (!lease || in_use.contains(*lease)) continue;
        std::string path = join(dir, name);
        auto entry = p.entry_info(path);
        if (!entry || entry->is_directory || entry->is_link) continue;
        auto file = p.open_existing(path, fp::Access::ReadWrite);
        // A lock that cannot be had means a live owner or an unclear state; both leave the file in
        // place.
        if (!file || !p.lock_exclusive(*file)) continue;
        LockedFile locked(std::move(*file), p);
        // The identity check below makes sure the name still leads to the locked file, not to one
        // put there after it was opened. Unreadable or different content keeps the file.
        auto content = p.read_head(locked.file(), LEASE_READ_CAP);
        // An empty lease file is a registration that died before writing its id.
        if (content && (*content == rest || content->empty()) && same_file(path, locked.file(), p) &&
            p.remove_file(path)) {
            ++removed;
        }
    }
    return removed;
}

std::string quota_text(std::uint64_t byte_limit, std::uint64_t file_limit) {
    return "Лимит автокопий: " + std::to_string(byte_limit) + " байт / " + std::to_string(file_limit) +
           " файлов. Сохраните документ вручную или освободите место в Vav; существующие копии сохранены / "
           "recovery quota exceeded";
}

std::string_view extension(std::string_view name) {
    std::size_t dot = name.rfind('.');
    // A name whose last dot comes first, such as ".lock", has no extension. "a." gives an empty
    // one as well, which `sidecar_path` tells apart.
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

}  // namespace

LockedFile::~LockedFile() {
    if (file_.is_open()) platform_->unlock(file_);
}

std::expected<StoreLock, IoError> store_lock(const std::string& dir, const Platform& p) {
    TAVRINEL_LET(file, open_store_file(join(dir, STORE_LOCK_NAME), false, p));
    TAVRINEL_TRY(lock_or_busy(file, p));
    return StoreLock(std::move(file), p);
}

std::expected<Lease, IoError> Lease::create(const std::string& dir, const Platform& p) {
    // Held in a variable until the function returns, so pruning and registering are one step to
    // others that take the store lock.
    TAVRINEL_LET(lock, store_lock(dir, p));
    TAVRINEL_TRY(prune_locked(dir, p));
    std::string id = id::Uuid::v7().to_string();
    std::string path = join(dir, std::string(LEASE_PREFIX) + id);
    TAVRINEL_LET(file, open_store_file(path, true, p));
    // Each step runs just when the one before succeeded, and the first error is kept for the
    // caller. The lock comes before the write, so the id is written while the owner's lock already
    // stands.
    auto registered = lock_or_busy(file, p);
    if (registered) registered = p.write_all(file, id);
    if (registered) registered = p.flush(file);
    if (!registered) {
        // Created by this call under the store lock: nobody else can know it.
        if (same_file(path, file, p)) p.remove_file(path);
        return std::unexpected(registered.error());
    }
    return Lease(dir, std::move(id), std::make_shared<LeaseFile>(std::move(file), p), p);
}

bool Lease::registered() const {
    std::string path = join(dir_, std::string(LEASE_PREFIX) + id_);
    auto entry = platform_->entry_info(path);
    if (!entry || !entry->is_regular) return false;
    // A file that was deleted and created again under the same name fails here, even with the same
    // id inside.
    if (!same_file(path, file_->file(), *platform_)) return false;
    // Read through the lease's own handle: it holds the lock.
    auto content = platform_->read_head(file_->file(), LEASE_READ_CAP);
    return content && *content == id_;
}

std::expected<bool, IoError> Lease::has_payloads() const {
    TAVRINEL_LET(names, platform_->list_directory(dir_));
    std::string mine = std::string(COPY_PREFIX) + id_ + "-";
    for (const std::string& name : names) {
        if (name.starts_with(mine) && kind(name)) return true;
    }
    return false;
}

std::string Lease::named_path(CopyKind kind, std::string_view name) const {
    // Name "3" and kind Text give "v2-", the id, then "-3.kzx". An empty `name` would make a stem
    // of 40 characters, one short of what `kind` accepts.
    return join(dir_, std::string(COPY_PREFIX) + id_ + "-" + std::string(name) + suffix_of(kind));
}

std::string Lease::copy_path(CopyKind kind, std::uint64_t n) const {
    return named_path(kind, std::to_string(n));
}

std::string Lease::claim_path(CopyKind kind) const {
    return named_path(kind, id::Uuid::v7().to_string());
}

std::optional<CopyKind> kind(std::string_view path) {
    std::string_view name = file_name(path);
    if (name.empty() || !tavrinel_unicode::utf::valid_utf8(name)) return std::nullopt;
    CopyKind k;
    std::string_view stem;
    if (name.size() > 11 && name.ends_with(WORKBOOK_SUFFIX)) {
        k = CopyKind::Vizaza;
        stem = name.substr(0, name.size() - 12);
    } else if (name.ends_with(TEXT_SUFFIX)) {
        k = CopyKind::Text;
        stem = name.substr(0, name.size() - 4);
    } else {
        return std::nullopt;
    }
    if (stem.starts_with(COPY_PREFIX)) {
        // Characters 0 to 38 are the prefix and the id, so index 39 must be the hyphen before the
        // copy's own name. The order matters: the length is tested before the index is used.
        if (!lease_of(stem) || stem.size() < MIN_V2_STEM || stem[39] != '-') return std::nullopt;
        return k;
    }
    if (stem.size() > 7 && stem.starts_with(CLAIMED_PREFIX)) stem.remove_prefix(8);
    // "claimed-123-7.kzx" has the stem "claimed-123-7"; without its prefix, the part up to the
    // first hyphen is "123", a valid number. "notes.kzx" fails here. With no hyphen, the whole
    // stem is tested.
    if (!parse_u32(stem.substr(0, stem.find('-')))) return std::nullopt;
    return k;
}

bool available(const std::string& path, const Platform& p) {
    if (!kind(path)) return false;
    auto entry = p.entry_info(path);
    if (!entry || entry->is_directory || entry->is_link) return false;
    return owner_gone(path, p);
}

bool owner_gone(const std::string& path, const Platform& p) {
    if (!kind(path)) return false;
    std::string_view name = file_name(path);
    if (name.starts_with(COPY_PREFIX)) {
        std::string dir = parent_of(path).value_or(".");
        // `kind` has already parsed these characters, so the optional holds a value. The id is
        // written out in lower case again, so a copy name with upper-case digits finds its lease
        // too.
        std::string lease_path = join(dir, std::string(LEASE_PREFIX) + lease_of(name)->to_string());
        auto lease = p.entry_info(lease_path);
        // A missing lease file means no owner. Any other lookup error counts as an owner still
        // there, so a copy is not adopted on a doubt.
        if (!lease) return lease.error().kind == IoKind::NotFound;
        if (lease->is_directory || lease->is_link) return false;
        auto file = p.open_existing(lease_path, fp::Access::ReadWrite);
        if (!file || !p.lock_exclusive(*file)) return false;
        p.unlock(*file);
        return true;
    }
    if (name.size() >= 8 && name.starts_with(CLAIMED_PREFIX)) name.remove_prefix(8);
    // The suffix is still attached here, hence the dot among the stop characters: "12.kzx" gives
    // 12.
    auto pid = parse_u32(name.substr(0, name.find_first_of("-.")));
    if (!pid || *pid == 0) return true;
    return !tavrinel_platform::process_alive(*pid);
}

std::expected<std::uint64_t, IoError> prune_unused_leases(const std::string& dir, const Platform& p) {
    TAVRINEL_TRY(store_lock(dir, p));
    return prune_locked(dir, p);
}

std::expected<void, IoError> move_copy(const std::string& old_path, const std::string& new_path,
                                       std::string_view sidecar_text, const Platform& p) {
    std::string new_sidecar = sidecar_path(new_path);
    for (const std::string& taken : {new_path, new_sidecar}) {
        auto entry = p.entry_info(taken);
        if (entry) return fail(IoKind::AlreadyExists, DESTINATION_EXISTS_TEXT);
        if (entry.error().kind != IoKind::NotFound) return std::unexpected(entry.error());
    }
    // The sidecar goes first, so a copy under its new name already has one. If the rename fails,
    // the new sidecar is taken back and the old one is left as it was.
    if (auto r = atomic_file::write_atomic(new_sidecar, sidecar_text, p); !r) return r;
    // Never replaces: a copy that appeared since the check above is kept.
    if (auto r = p.rename_no_replace(old_path, new_path); !r) {
        p.remove_file(new_sidecar);
        return r;
    }
    p.remove_file(sidecar_path(old_path));
    return {};
}

std::expected<void, IoError> release(const std::string& old_path, const std::string& new_path,
                                     std::string_view sidecar_text, const Platform& p) {
    auto old_dir = parent_of(old_path);
    if (!old_dir) return fail(IoKind::Other, MISSING_DIRECTORY_TEXT);
    auto new_dir = parent_of(new_path);
    if (!new_dir || components(*old_dir) != components(*new_dir)) return fail(IoKind::Other, OTHER_DIRECTORY_TEXT);
    TAVRINEL_TRY(store_lock(*old_dir, p));
    return move_copy(old_path, new_path, sidecar_text, p);
}

std::expected<void, IoError> with_quota(const std::string& copy_path, std::uint64_t size, std::uint64_t byte_limit,
                                        std::uint64_t file_limit, const Operation& operation, const Platform& p) {
    std::string dir = parent_of(copy_path).value_or(".");
    std::string_view copy_name = file_name(copy_path);
    TAVRINEL_TRY(store_lock(dir, p));
    TAVRINEL_LET(names, p.list_directory(dir));
    std::uint64_t total = 0, count = 0, existing = 0;
    bool exists = false;
    for (const std::string& name : names) {
        std::string_view ext = extension(name);
        // Counting goes by extension alone, so names that `kind` would reject use up quota too,
        // while ".txt" sidecars do not.
        if (ext != "kzx" && ext != "xlsx") continue;
        TAVRINEL_LET(entry, p.entry_info(join(dir, name)));
        if (entry.is_directory || entry.is_link) {
            // Only the copy's own name matters: a stray folder elsewhere must not stop every autosave.
            if (name == copy_name) return fail(IoKind::Other, NON_REGULAR_PAYLOAD_TEXT);
            continue;
        }
        if (__builtin_add_overflow(total, entry.size, &total)) return fail(IoKind::Other, SIZE_OVERFLOW_TEXT);
        if (name == copy_name) {
            existing = entry.size;
            exists = true;
        }
        ++count;
    }
    // `existing` is part of `total`, so the subtraction cannot wrap. With a total of 100, an old
    // copy of 40 and a new size of 30, the result is 90.
    std::uint64_t new_total = total - existing;
    if (__builtin_add_overflow(new_total, size, &new_total)) return fail(IoKind::Other, SIZE_OVERFLOW_TEXT);
    // A write that does not enlarge the store passes even above the byte limit, so a copy can
    // still be replaced by a smaller one. Replacing needs no new file slot; with a limit of 256, a
    // new copy passes at 255 files and fails at 256.
    bool bytes_ok = new_total <= total || new_total <= byte_limit;
    bool files_ok = exists || count + 1 <= file_limit;
    if (!bytes_ok || !files_ok) return fail(IoKind::QuotaExceeded, quota_text(byte_limit, file_limit));
    return operation();
}

std::optional<std::string> user_notice(const IoError& error) {
    switch (error.kind) {
        case IoKind::QuotaExceeded:
            return QUOTA_NOTICE;
        case IoKind::WouldBlock:
            return BUSY_NOTICE;
        default:
            return std::nullopt;
    }
}

std::string sidecar_path(const std::string& path) {
    std::string_view name = file_name(path);
    std::string_view ext = extension(name);
    // "a" becomes "a.txt" here. "a." goes on to the line below, where "txt" follows the kept dot,
    // and "a.kzx" becomes "a.txt" there as well.
    if (ext.empty() && !name.ends_with('.')) return path + ".txt";
    return path.substr(0, path.size() - ext.size()) + "txt";
}

}  // namespace tavrinel_core::recovery

#include "tavrinel-ffi/files/saved_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <thread>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/functions/text/text.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-core/atomic_file.h"
#include "tavrinel-core/recovery.h"
#include "tavrinel-ffi/files/file_history.h"
#include "tavrinel-ffi/files/stale_temps.h"
#include "tavrinel-ffi/runtime/render.h"
#include "tavrinel-file-platform/platform.h"

namespace tavrinel_ffi::saved_file {

namespace {

using tavrinel_file_platform::IoKind;

std::function<void()>& commit_hook() {
    static std::function<void()> hook;
    return hook;
}

std::string_view as_text(Bytes bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Digest sha256_of(std::string_view bytes) {
    return tavrinel_cipher::sha256::sha256(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The import source may not be replaced, whichever spelling of it is given.
bool designates_source(const std::pair<Path, Path>& source, const Path& a, const Path& t) {
    if (same_path(a, source.first) || same_path(t, source.second)) return true;
    auto now = target(source.first);
    return now && same_path(*now, t);
}

bool is_reserved_name(const Path& t) {
    std::string lower = tavrinel_calc::functions::text::lower(t.filename().native());
    return lower.starts_with(LOCK_PREFIX);
}

bool inside_history(const Path& t) {
    for (const Path& component : t) {
        if (component.native().starts_with(HISTORY_PREFIX)) return true;
    }
    return false;
}

bool same_fingerprint(const std::optional<Digest>& a, const std::optional<Digest>& b) {
    return a == b;
}

Error os_failure(int err) {
    return Error::from(tavrinel_file_platform::os_error(err));
}

// Where a folder's file system makes no hard links, the history copies.
bool link_refused(int err) {
    return err == EXDEV || err == EPERM || err == EMLINK || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS;
}

// The history's temporary link or copy, gone unless it became the entry.
struct Staging {
    Path path;
    bool linked = false;
    int inode = -1;  // the old file, open through the link
    Staging() = default;
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    ~Staging() {
        if (!path.empty()) ::unlink(path.c_str());
        if (inode >= 0) ::close(inode);
    }
    // Once replaced, the old file lives on as the entry only: owner-only like
    // a copied entry, unless another name of it is left elsewhere.
    void make_private() const {
        struct stat st {};
        if (inode >= 0 && ::fstat(inode, &st) == 0 && st.st_nlink == 1) ::fchmod(inode, 0600);
    }
};

// Removes the history's entries and temporary links that are the document's
// own inode, left by a save that did not replace it. Only under the save lock.
void unshare_entries(const Path& t) {
    auto on_disk = identity(t);
    if (!on_disk || !*on_disk) return;
    const Identity& linked = **on_disk;
    Path folder = file_history::directory(t);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (struct dirent* item = ::readdir(dir)) {
        std::string name = item->d_name;
        struct stat st {};
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (static_cast<std::uint64_t>(st.st_dev) != linked.device ||
            static_cast<std::uint64_t>(st.st_ino) != linked.inode)
            continue;
        if (file_history::parse(name, 0) || stale_temps::writer_of(name)) ::unlinkat(::dirfd(dir), name.c_str(), 0);
    }
    ::closedir(dir);
}

// The system, with one more step just before the replacing rename.
class Committing : public tavrinel_file_platform::Platform {
  public:
    using Step = std::function<std::expected<void, IoError>()>;
    explicit Committing(Step step) : step_(std::move(step)) {}
    std::expected<void, IoError> commit_pending(tavrinel_file_platform::File& pending,
                                                const std::string& target) const override {
        if (auto r = step_(); !r) return r;
        return Platform::commit_pending(pending, target);
    }

  private:
    Step step_;
};

std::function<bool(int&)>& link_hook() {
    static std::function<bool(int&)> hook;
    return hook;
}

}  // namespace

// Holds the cell's mutex; an exception escaping while it is held leaves the
// cell in an unknown state, so the cell refuses every later operation.
class SavedFile::Held {
  public:
    explicit Held(Cell& cell) : cell_(cell), lock_(cell.mutex), exceptions_(std::uncaught_exceptions()) {}
    ~Held() {
        if (std::uncaught_exceptions() > exceptions_) cell_.unusable = true;
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    std::expected<void, Error> usable() const {
        if (cell_.unusable) return std::unexpected(Error{Error::Kind::Unusable, UNUSABLE_TEXT});
        return {};
    }

  private:
    Cell& cell_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
};

SavedFile::SavedFile() : cell_(std::make_shared<Cell>()) {}

SavedFile::SavedFile(std::optional<Version> version) : SavedFile() {
    cell_->version = std::move(version);
}

std::optional<Version> SavedFile::version() const {
    std::lock_guard guard(cell_->mutex);
    if (cell_->unusable) return std::nullopt;
    return cell_->version;
}

bool SavedFile::unusable() const {
    std::lock_guard guard(cell_->mutex);
    return cell_->unusable;
}

std::expected<SavedFile::Opened, Error> SavedFile::read(const Path& path) {
    TAVRINEL_LET(a, make_absolute(path));
    TAVRINEL_LET(t, target(a));
    struct stat st {};
    if (::stat(t.c_str(), &st) != 0) return std::unexpected(Error::from(tavrinel_file_platform::os_error(errno)));
    if (!S_ISREG(st.st_mode)) return std::unexpected(Error::refused(NOT_REGULAR_TEXT));
    stale_temps::remove(t.parent_path());
    TAVRINEL_LET(content, read_regular(t, UINT64_MAX));
    Version version{a, t, std::nullopt, sha256_of(content)};
    return Opened{std::vector<std::uint8_t>(content.begin(), content.end()), SavedFile(std::move(version))};
}

std::expected<void, Error> SavedFile::write_inner(const Path& path, Bytes bytes, bool keep_history,
                                                  SaveReport* report) const {
    Held held(*cell_);
    TAVRINEL_TRY(held.usable());
    if (report) *report = {};
    return write_locked(*cell_, path, bytes, keep_history, report);
}

std::expected<void, Error> SavedFile::write_locked(Cell& cell, const Path& path, Bytes bytes, bool keep_history,
                                                   SaveReport* report) const {
    TAVRINEL_LET(a, make_absolute(path));
    TAVRINEL_LET(t, target(a));

    std::optional<std::pair<Path, Path>> source;
    if (cell.version) source = cell.version->source;
    if (source && designates_source(*source, a, t)) return std::unexpected(Error::refused(IMPORT_REFUSED_TEXT));
    if (is_reserved_name(t)) return std::unexpected(Error::refused(RESERVED_NAME_TEXT));

    if (cell.version && same_path(a, cell.version->path) && !same_path(t, cell.version->target)) {
        return std::unexpected(Error::changed());  // the name now designates another file
    }
    // A save under another name compares with what it finds under the lock.
    std::optional<std::optional<Digest>> expected;
    if (cell.version && same_path(t, cell.version->target)) expected = cell.version->digest;
    if (inside_history(t)) return std::unexpected(Error::refused(IN_HISTORY_TEXT));

    TAVRINEL_LET(save_lock, lock(t));
    // Copies a killed or failed save left beside the file go before this one
    // adds its own.
    stale_temps::remove_before_save(t.parent_path());
    TAVRINEL_LET(again, target(a));
    if (!same_components(again, t)) return std::unexpected(Error::changed());

    // The new digest is needed for the history and once the file is
    // replaced: hash it while the old file is read and the new one written
    // (joined on every path, an exception included).
    Digest digest{};
    std::jthread hasher([&] { digest = tavrinel_cipher::sha256::sha256(bytes); });

    // A save killed between its history link and its rename leaves the
    // document sharing its inode with the history.
    if (struct stat st{}; ::stat(t.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1) unshare_entries(t);

    // The one read of the old file; the commit check compares its identity.
    TAVRINEL_LET(now, fingerprint_identified(t));
    std::optional<Digest> found;
    if (now) found = now->digest;
    if (!expected) expected = found;
    if (*expected != found) return std::unexpected(Error::changed());
    std::optional<Identity> seen;
    if (now) seen = now->identity;

    Staging staging;
    std::optional<Error> refused;  // the check's or the history's own error, kept whole
    auto stage_previous = [&]() -> std::expected<void, Error> {
        int link_error = 0;
        bool hooked = link_hook() && link_hook()(link_error);
        if (!hooked && ::link(t.c_str(), staging.path.c_str()) != 0) link_error = errno;
        if (link_error == 0) {
            staging.linked = true;
            staging.inode = ::open(staging.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            struct stat st {};
            if (staging.inode < 0 || ::fstat(staging.inode, &st) != 0) return std::unexpected(os_failure(errno));
            // Only the change time may move: anything else means another
            // file took the name since it was read.
            Identity compared = identity_of(st);
            if (!seen) return std::unexpected(Error::changed());
            compared.ctime_s = seen->ctime_s;
            compared.ctime_ns = seen->ctime_ns;
            if (!(compared == *seen)) return std::unexpected(Error::changed());
        } else {
            if (!link_refused(link_error)) return std::unexpected(os_failure(link_error));
            TAVRINEL_LET(previous, read_regular(t, MAX_PREVIOUS_BYTES + 1));
            if (previous.size() > MAX_PREVIOUS_BYTES || sha256_of(previous) != now->digest) {
                return std::unexpected(Error::changed());
            }
            auto written = tavrinel_core::atomic_file::write_atomic(staging.path.native(), previous);
            if (!written) return std::unexpected(Error::from(written.error()));
            if (report) report->history_copied = std::string(HISTORY_COPIED_TEXT) + os_failure(link_error).text;
        }
        file_history::Staged staged{staging.path, now->digest, now->identity.size};
        return file_history::keep_staged(t, staged, bytes, digest);
    };
    if (keep_history && now && now->identity.size > MAX_PREVIOUS_BYTES) {
        return std::unexpected(Error::refused(PREVIOUS_TOO_LARGE_TEXT));
    }
    // Once the new file is written (its digest done meanwhile).
    auto keep = [&]() -> std::expected<void, Error> {
        hasher.join();
        bool same = now && now->identity.size == bytes.size() && now->digest == digest;
        if (!now || (same && !file_history::sealed(bytes))) return file_history::before_save(t, std::nullopt, bytes);
        TAVRINEL_TRY_SET(staging.path, file_history::stage_path(t));
        return stage_previous();
    };
    bool trusted = now && now->settled;

    auto check = [&]() -> std::expected<void, IoError> {
        if (commit_hook()) commit_hook()();
        auto outcome = [&]() -> std::expected<void, Error> {
            TAVRINEL_LET(resolved, target(a));
            if (!same_components(resolved, t)) return std::unexpected(Error::changed());
            TAVRINEL_LET(on_disk, identity(t));
            if (on_disk == seen && (trusted || !on_disk)) return {};
            // Moved times alone, or a file changed too recently for its
            // times to tell: the bytes decide.
            TAVRINEL_LET(content, fingerprint_identified(t));
            std::optional<Digest> read_now;
            if (content) read_now = content->digest;
            if (!same_fingerprint(read_now, *expected)) return std::unexpected(Error::changed());
            // The same bytes under new times or a new inode: that is what the
            // history links and the next check compares with.
            seen = content ? std::optional<Identity>(content->identity) : std::nullopt;
            trusted = content && content->settled;
            return {};
        }();
        if (outcome) return {};
        refused = outcome.error();
        return std::unexpected(tavrinel_file_platform::io_error(IoKind::Other, outcome.error().text));
    };
    // The old file joins the history last, once the writer has checked it
    // (a second name would make it refuse the file) and just before the rename.
    Committing platform([&]() -> std::expected<void, IoError> {
        if (!keep_history) return {};
        auto staged = keep();
        if (staged) return {};
        refused = staged.error();
        return std::unexpected(tavrinel_file_platform::io_error(IoKind::Other, staged.error().text));
    });
    auto written = tavrinel_core::atomic_file::write_atomic_checked(t.native(), as_text(bytes), check, platform);
    if (hasher.joinable()) hasher.join();
    if (!written) {
        // The file is still the old version: an entry sharing its inode
        // would change with it, and the old version is kept anyway.
        if (staging.linked) unshare_entries(t);
        return std::unexpected(refused ? *refused : Error::from(written.error()));
    }
    staging.make_private();

    cell.version = Version{a, t, source, digest};
    return {};
}

std::expected<void, Error> SavedFile::write_copy(const Path& path, Bytes bytes) {
    std::optional<Error> inner;
    auto written = tavrinel_core::recovery::with_quota(
        path.native(), bytes.size(), COPY_QUOTA_BYTES, COPY_QUOTA_FILES, [&]() -> std::expected<void, IoError> {
            auto w = SavedFile().write_inner(path, bytes, false);
            if (w) return {};
            inner = w.error();
            return std::unexpected(tavrinel_file_platform::io_error(IoKind::Other, w.error().text));
        });
    if (!written) return std::unexpected(inner ? *inner : Error::from(written.error()));
    return {};
}

std::expected<void, Error> SavedFile::write_export(const Path& path, Bytes bytes) const {
    TAVRINEL_LET(a, make_absolute(path));
    TAVRINEL_LET(t, target(a));
    Held held(*cell_);
    TAVRINEL_TRY(held.usable());
    if (const auto& v = cell_->version) {
        bool own = (v->source && designates_source(*v->source, a, t)) ||
                   designates_source(std::pair(v->path, v->target), a, t);
        if (own) return std::unexpected(Error::refused(EXPORT_REFUSED_TEXT));
    }
    return SavedFile().write_inner(path, bytes, false);
}

std::expected<void, Error> SavedFile::protect_source() const {
    Held held(*cell_);
    TAVRINEL_TRY(held.usable());
    if (auto& v = cell_->version) v->source = std::pair(v->path, v->target);
    return {};
}

std::expected<std::string, Error> SavedFile::session(std::string_view text) const {
    Held held(*cell_);
    TAVRINEL_TRY(held.usable());
    return encode_session(cell_->version, text);
}

std::expected<std::pair<SavedFile, std::string>, Error> SavedFile::from_session(Bytes record) {
    TAVRINEL_LET(decoded, decode_session(record));
    return std::pair(SavedFile(std::move(decoded.version)), std::move(decoded.text));
}

int status(std::string_view context, const std::expected<void, Error>& result) {
    if (result) return render::OK;
    if (result.error().is_conflict()) {
        render::fail(result.error().text);
        return render::CONFLICT;
    }
    std::string message(context);
    message += ": ";
    message += result.error().text;
    render::fail(std::move(message));
    return render::IO_FAILED;
}

namespace testing {
void set_commit_hook(std::function<void()> hook) {
    commit_hook() = std::move(hook);
}
void refuse_links(int err) {
    link_hook() = err == 0 ? std::function<bool(int&)>() : std::function<bool(int&)>([err](int& e) {
        e = err;
        return true;
    });
}
}  // namespace testing

}  // namespace tavrinel_ffi::saved_file

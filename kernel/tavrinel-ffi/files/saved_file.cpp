#include "tavrinel-ffi/files/saved_file.h"

#include <sys/stat.h>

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

std::expected<std::uint64_t, Error> size_of(const Path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::unexpected(Error::from(tavrinel_file_platform::os_error(errno)));
    return static_cast<std::uint64_t>(st.st_size);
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

std::expected<void, Error> SavedFile::write_inner(const Path& path, Bytes bytes, bool keep_history) const {
    Held held(*cell_);
    TAVRINEL_TRY(held.usable());
    return write_locked(*cell_, path, bytes, keep_history);
}

std::expected<void, Error> SavedFile::write_locked(Cell& cell, const Path& path, Bytes bytes, bool keep_history) const {
    TAVRINEL_LET(a, make_absolute(path));
    TAVRINEL_LET(t, target(a));

    std::optional<std::pair<Path, Path>> source;
    if (cell.version) source = cell.version->source;
    if (source && designates_source(*source, a, t)) return std::unexpected(Error::refused(IMPORT_REFUSED_TEXT));
    if (is_reserved_name(t)) return std::unexpected(Error::refused(RESERVED_NAME_TEXT));

    std::optional<Digest> expected;
    if (cell.version && same_path(a, cell.version->path) && !same_path(t, cell.version->target)) {
        return std::unexpected(Error::changed());  // the name now designates another file
    }
    if (cell.version && same_path(t, cell.version->target)) {
        expected = cell.version->digest;
    } else {
        TAVRINEL_TRY_SET(expected, fingerprint(t));  // a save under another name
    }
    if (inside_history(t)) return std::unexpected(Error::refused(IN_HISTORY_TEXT));

    TAVRINEL_LET(save_lock, lock(t));
    // Copies a killed save left beside the file go before this one adds its own.
    stale_temps::remove(t.parent_path());
    TAVRINEL_LET(again, target(a));
    if (!same_components(again, t)) return std::unexpected(Error::changed());

    TAVRINEL_LET(now, fingerprint(t));
    if (!now) {
        if (expected) return std::unexpected(Error::changed());
        if (keep_history) TAVRINEL_TRY(file_history::before_save(t, std::nullopt, bytes));
    } else if (expected == now) {
        if (keep_history) {
            TAVRINEL_LET(size, size_of(t));
            if (size > MAX_PREVIOUS_BYTES) return std::unexpected(Error::refused(PREVIOUS_TOO_LARGE_TEXT));
            TAVRINEL_LET(previous, read_regular(t, MAX_PREVIOUS_BYTES + 1));
            if (previous.size() > MAX_PREVIOUS_BYTES || sha256_of(previous) != *expected) {
                return std::unexpected(Error::changed());
            }
            auto previous_bytes = std::span(reinterpret_cast<const std::uint8_t*>(previous.data()), previous.size());
            TAVRINEL_TRY(file_history::before_save(t, previous_bytes, bytes));
        }
    } else {
        return std::unexpected(Error::changed());
    }

    // The check's own error, kept whole across the atomic writer.
    std::optional<Error> refused;
    auto check = [&]() -> std::expected<void, IoError> {
        if (commit_hook()) commit_hook()();
        auto outcome = [&]() -> std::expected<void, Error> {
            TAVRINEL_LET(resolved, target(a));
            if (!same_components(resolved, t)) return std::unexpected(Error::changed());
            TAVRINEL_LET(on_disk, fingerprint(t));
            if (!same_fingerprint(on_disk, expected)) return std::unexpected(Error::changed());
            return {};
        }();
        if (outcome) return {};
        refused = outcome.error();
        return std::unexpected(tavrinel_file_platform::io_error(IoKind::Other, outcome.error().text));
    };
    // The new digest is needed only once the file is replaced: hash while
    // writing (joined on every path, an exception from the writer included).
    Digest digest{};
    std::jthread hasher([&] { digest = tavrinel_cipher::sha256::sha256(bytes); });
    auto written = tavrinel_core::atomic_file::write_atomic_checked(t.native(), as_text(bytes), check);
    hasher.join();
    if (!written) return std::unexpected(refused ? *refused : Error::from(written.error()));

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
}  // namespace testing

}  // namespace tavrinel_ffi::saved_file

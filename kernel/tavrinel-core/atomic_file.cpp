#include "tavrinel-core/atomic_file.h"

#include <mutex>
#include <optional>
#include <set>

#include "tavrinel-base/try.h"
#include "tavrinel-file-platform/system.h"

namespace tavrinel_core::atomic_file {

namespace {

namespace fp = tavrinel_file_platform;
using fp::IoKind;

std::unexpected<IoError> fail(IoKind kind, const char* text) {
    return std::unexpected(fp::io_error(kind, text));
}

std::string join(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// A save through a link replaces the file the link finally leads to, so the
// link itself survives.
std::expected<std::string, IoError> resolve_target(const std::string& path, const Platform& p) {
    auto entry = p.entry_info(path);
    if (!entry) {
        if (entry.error().kind == IoKind::NotFound) return path;
        return std::unexpected(entry.error());
    }
    if (entry->is_link) return p.final_path(path);
    return path;
}

// The old file, held open so that its metadata can be copied and it cannot be
// swapped underneath the save; none when the target does not exist yet.
std::expected<std::optional<File>, IoError> open_old_file(const std::string& target, const Platform& p) {
    auto attributes = p.target_attributes(target);
    if (!attributes) {
        if (attributes.error().kind == IoKind::NotFound) return std::nullopt;
        return std::unexpected(attributes.error());
    }
    // Links are resolved already and the attributes follow them: only a folder is left to refuse.
    if (*attributes & fp::posix::ATTRIBUTE_DIRECTORY) return fail(IoKind::InvalidInput, NOT_REGULAR_TEXT);
    TAVRINEL_TRY(fp::validate(*attributes));
    TAVRINEL_LET(file, p.open_existing(target, fp::Access::ReadWrite));
    TAVRINEL_TRY(p.validate_file(file));
    return std::optional<File>(std::move(file));
}

std::mutex& live_mutex() {
    static std::mutex m;
    return m;
}

std::set<std::string, std::less<>>& live_names() {
    static std::set<std::string, std::less<>> names;
    return names;
}

// A fresh file beside the target, so that the final rename stays within one
// file system; a clash of names means another writer, so it is retried.
std::expected<std::pair<File, LiveTemp>, IoError> create_temp(const std::string& target, const Platform& p) {
    TAVRINEL_LET(parts, fp::split_path(target));
    std::uint32_t pid = fp::system::process_id();
    for (int attempt = 0; attempt < MAX_TEMP_ATTEMPTS; ++attempt) {
        const std::string name = temp_name(pid, id::Uuid::v7());
        LiveTemp live(name);
        auto file = p.create_pending(join(parts.dir, name));
        if (file) return std::pair<File, LiveTemp>(std::move(*file), std::move(live));
        if (file.error().kind != IoKind::AlreadyExists) return std::unexpected(file.error());
    }
    return fail(IoKind::AlreadyExists, NO_SAVE_FILE_TEXT);
}

// Another program may have put something at the target while the new content
// was written: it too must be a file a save may replace.
std::expected<void, IoError> recheck_target(const std::string& target, const Platform& p) {
    auto attributes = p.target_attributes(target);
    if (!attributes) {
        if (attributes.error().kind == IoKind::NotFound) return {};
        return std::unexpected(attributes.error());
    }
    if (auto r = fp::validate(*attributes); !r) return r;
    TAVRINEL_LET(file, p.open_existing(target, fp::Access::Read));
    return p.validate_file(file);
}

}  // namespace

LiveTemp::LiveTemp(std::string name) : name_(std::move(name)) {
    std::lock_guard guard(live_mutex());
    live_names().insert(name_);
}

LiveTemp::~LiveTemp() {
    if (name_.empty()) return;
    std::lock_guard guard(live_mutex());
    live_names().erase(name_);
}

bool LiveTemp::held(std::string_view name) {
    std::lock_guard guard(live_mutex());
    return live_names().contains(name);
}

Pending::~Pending() {
    if (file_.is_open() && !committed_) platform_->discard_pending(file_);
}

std::string temp_name(std::uint32_t pid, const id::Uuid& id) {
    return std::string(TEMP_PREFIX) + std::to_string(pid) + "-" + id.to_string() + TEMP_SUFFIX;
}

std::expected<void, IoError> replace_checked(const std::string& path, const Writer& writer, const Check& check,
                                             const Platform& p) {
    if (auto r = check(); !r) return r;
    TAVRINEL_LET(target, resolve_target(path, p));
    TAVRINEL_LET(old_file, open_old_file(target, p));
    TAVRINEL_LET(created, create_temp(target, p));
    Pending pending(std::move(created.first), std::move(created.second), p);
    if (auto r = p.make_private(pending.file()); !r) return r;
    if (auto r = writer(pending.file()); !r) return r;
    if (old_file) {
        if (auto r = p.preserve(*old_file, pending.file()); !r) {
            IoError e = r.error();
            e.text = PRESERVE_FAILED_PREFIX + e.text;
            return std::unexpected(std::move(e));
        }
    }
    if (auto r = p.flush(pending.file()); !r) return r;
    if (auto r = check(); !r) return r;
    if (auto r = recheck_target(target, p); !r) return r;
    if (old_file) {
        if (auto r = p.validate_file(*old_file); !r) return r;
        old_file.reset();
    }
    if (auto r = p.commit_pending(pending.file(), target); !r) return r;
    pending.mark_committed();
    return {};
}

std::expected<void, IoError> replace_with(const std::string& path, const Writer& writer, const Platform& p) {
    return replace_checked(
        path, writer, [] { return std::expected<void, IoError>{}; }, p);
}

std::expected<void, IoError> write_atomic_checked(const std::string& path, std::string_view contents,
                                                  const Check& check, const Platform& p) {
    return replace_checked(
        path, [&](const File& file) { return p.write_all(file, contents); }, check, p);
}

std::expected<void, IoError> write_atomic(const std::string& path, std::string_view contents, const Platform& p) {
    return replace_with(
        path, [&](const File& file) { return p.write_all(file, contents); }, p);
}

std::expected<void, IoError> write_atomic(const std::string& path, std::span<const std::uint8_t> contents,
                                          const Platform& p) {
    return write_atomic(path, std::string_view(reinterpret_cast<const char*>(contents.data()), contents.size()), p);
}

}  // namespace tavrinel_core::atomic_file

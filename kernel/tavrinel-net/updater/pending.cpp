// Install on exit: a staged update recorded in "pending.json" and applied
// later through the exchange.
#include <sys/stat.h>

#include <fstream>

#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-net/updater/exchange.h"
#include "tavrinel-net/updater/staging.h"

namespace tavrinel_net::updater {

namespace {

namespace fs = std::filesystem;

// A missing member, one that is not a string and text that is no version all give nothing, so
// callers need a single test.
std::optional<manifest::Version> version_member(const json::Value& record, std::string_view key) {
    const json::Value* v = record.get(key);
    return v && v->as_string() ? manifest::Version::parse(*v->as_string()) : std::nullopt;
}

UpdateError nothing_to_do() {
    return UpdateError{UpdateError::Kind::NothingToDo, {}, {}, {}, {}};
}

// An installed program that the package would replace by a file no one
// can run.
std::optional<std::string> program_made_inert(const fs::path& root, const FileList& files) {
    for (const auto& [path, file] : files) {
        struct ::stat st {};
        // lstat does not follow links, so a symlink at that path is not a regular file and is
        // passed over, as is a path not installed yet. Only the owner's execute bit counts: an
        // installed 0755 file listed as not executable is reported, a 0644 one is not.
        if (!file.executable && ::lstat((root / path).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            (st.st_mode & S_IXUSR) != 0)
            return path;
    }
    return std::nullopt;
}

}  // namespace

std::string files_json(const FileList& files) {
    std::string out = "{";
    bool first = true;
    for (const auto& [path, file] : files) {
        // JSON has no octal numbers, so the modes are written in decimal: 493 is 0755 and 420 is
        // 0644. files_from() needs only the execute bits back.
        out += (first ? "" : ",") + json::quote(path) + ":{\"bytes\":" + std::to_string(file.bytes) +
               ",\"sha256\":" + json::quote(hex(file.sha256)) + ",\"mode\":" + (file.executable ? "493" : "420") + "}";
        first = false;
    }
    return out + "}";
}

// An absent "files" is an error here, so apply_pending() looks for the member before calling. One
// bad entry rejects the whole list, and a shortened list is never returned.
std::expected<FileList, UpdateError> files_from(const json::Value& record) {
    const json::Value* value = record.get("files");
    const json::Object* files = value ? value->as_object() : nullptr;
    if (!files) return std::unexpected(io_error("state field files"));
    FileList out;
    for (const auto& [path, file] : *files) {
        const json::Value* bytes = file.get("bytes");
        const json::Value* digest = file.get("sha256");
        const json::Value* mode = file.get("mode");
        const auto size = bytes ? bytes->as_u64() : std::nullopt;
        const auto bits = mode ? mode->as_u64() : std::nullopt;
        const auto sha256 = digest && digest->as_string() ? manifest::hex32(*digest->as_string()) : std::nullopt;
        if (!safe_relative(path) || !size || !bits || !sha256) return std::unexpected(io_error("state field files"));
        // Any execute bit makes the file executable: 493 & 0111 is 73, 420 & 0111 is 0.
        out.emplace(path, ListedFile{*size, *sha256, (*bits & 0111) != 0});
    }
    return out;
}

std::expected<void, UpdateError> Updater::install_on_exit(const StagedUpdate& staged) const {
    std::error_code e;
    const auto size = fs::file_size(staged.path, e);
    if (e) return std::unexpected(io("read package", e));
    std::ifstream in(staged.path, std::ios::binary);
    std::vector<std::uint8_t> data(size);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size));
    if (!in || static_cast<std::uint64_t>(in.gcount()) != size)
        return std::unexpected(io("read package", std::make_error_code(std::errc::io_error)));
    // The digest is taken over the bytes in memory, the same ones unpack() gets below, so a change
    // to the file on disk after this read has no effect. A mismatch returns before the earlier
    // pending install is touched.
    if (tavrinel_cipher::sha256::sha256(data) != staged.sha256)
        return std::unexpected(UpdateError{UpdateError::Kind::PackageMismatch, {}, {}, {}, {}});
    // A package of another kind is not unpacked. Its path goes back in the error once the digest
    // has matched, and an earlier pending install stays as it was.
    if (staged.kind != manifest::PackageKind::AppsZip)
        return std::unexpected(UpdateError{UpdateError::Kind::SystemInstaller, staged.path.string(), {}, {}, {}});
    // From here an earlier pending install loses its staged items: its
    // record goes with them, whatever follows.
    if (auto cancelled = cancel_pending(); !cancelled) return cancelled;
    const fs::path staging = config_.updates_dir / "staging";
    // cancel_pending() has just removed the folder, so unpack() starts from nothing and its check
    // for empty items cannot be met by files of an earlier package.
    auto unpacked = unpack(data, staged.version, staging);
    if (unpacked)
        if (auto inert = program_made_inert(config_.install_root, unpacked->files))
            unpacked = std::unexpected(damaged("program not executable: " + *inert));
    // Both kinds of refusal end here, with the half-filled folder removed. A failure of that
    // removal is ignored so that the caller gets the first reason.
    if (!unpacked) {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        return std::unexpected(std::move(unpacked).error());
    }
    // The record comes last, after unpack() has flushed files and folders. A stop before this
    // point leaves staged files that no record names, and pending() then reports nothing. "remove"
    // is left out when empty, which string_list() reads back as an empty list.
    return atomic_write(config_.updates_dir / PENDING_RECORD,
                        "{\"version\":" + json::quote(staged.version.display()) + ",\"from\":" +
                            json::quote(config_.current.display()) + ",\"items\":" + names_json(unpacked->items) +
                            (unpacked->removals.empty() ? "" : ",\"remove\":" + names_json(unpacked->removals)) +
                            ",\"files\":" + files_json(unpacked->files) + "}\n");
}

// Only the record is consulted; the staged files are not looked at.
std::optional<manifest::Version> Updater::pending() const {
    const auto record = read_state(config_.updates_dir, PENDING_RECORD);
    return record ? version_member(*record, "version") : std::nullopt;
}

std::expected<Applied, UpdateError> Updater::apply_pending() const {
    const auto record = read_state(config_.updates_dir, PENDING_RECORD);
    if (!record) return std::unexpected(nothing_to_do());
    const auto to = version_member(*record, "version");
    const auto from = version_member(*record, "from");
    if (!to || !from) return std::unexpected(nothing_to_do());
    auto items = string_list(*record);
    if (!items) return std::unexpected(std::move(items).error());
    auto removals = string_list(*record, "remove");
    if (!removals) return std::unexpected(std::move(removals).error());
    Plan plan;
    plan.source = config_.updates_dir / "staging";
    plan.items = std::move(*items);
    // The plan wants the removed names in `items` too: items A and B with removal C become A, B,
    // C, with C alone in `removals`.
    plan.items.insert(plan.items.end(), removals->begin(), removals->end());
    plan.removals = std::move(*removals);
    plan.from = *from;
    plan.to = *to;
    // A record without the member leaves `plan.files` unset and still goes on, but a list that is
    // present and does not read stops the install.
    if (record->get("files")) {
        auto files = files_from(*record);
        if (!files) return std::unexpected(std::move(files).error());
        plan.files = std::move(*files);
    }
    auto applied = exchange(plan);
    // A package that is not what was staged (its items gone, a file that
    // differs) will never install: the record goes, so no later start
    // tries it again. The installation is as it was.
    if (!applied && applied.error().kind == UpdateError::Kind::Damaged) (void)cancel_pending();
    return applied;
}

// Having nothing pending is no error, so install_on_exit() can call this every time. The record
// goes before the files: a stop in between leaves files without a record, while the other order
// could leave a record whose items are gone.
std::expected<void, UpdateError> Updater::cancel_pending() const {
    std::error_code e;
    fs::remove(config_.updates_dir / PENDING_RECORD, e);
    if (e && e != std::errc::no_such_file_or_directory) return std::unexpected(io("pending", e));
    fs::remove_all(config_.updates_dir / "staging", e);
    if (e) return std::unexpected(io("clear staging", e));
    return {};
}

}  // namespace tavrinel_net::updater

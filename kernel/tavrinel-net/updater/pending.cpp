// Install on exit: a staged update recorded in "pending.json" and applied
// later through the swap.
#include <fstream>

#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-net/updater/config.h"
#include "tavrinel-net/updater/staging.h"

namespace tavrinel_net::updater {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view PENDING = "pending.json";

std::optional<manifest::Version> version_member(const json::Value& record, std::string_view key) {
    const json::Value* v = record.get(key);
    return v && v->as_string() ? manifest::Version::parse(*v->as_string()) : std::nullopt;
}

UpdateError nothing_to_do() {
    return UpdateError{UpdateError::Kind::NothingToDo, {}, {}, {}};
}

}  // namespace

std::expected<void, UpdateError> Updater::install_on_exit(const StagedUpdate& staged) const {
    std::error_code e;
    const auto size = fs::file_size(staged.path, e);
    if (e) return std::unexpected(io("read package", e));
    std::ifstream in(staged.path, std::ios::binary);
    std::vector<std::uint8_t> data(size);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size));
    if (!in || static_cast<std::uint64_t>(in.gcount()) != size)
        return std::unexpected(io("read package", std::make_error_code(std::errc::io_error)));
    if (tavrinel_cipher::sha256::sha256(data) != staged.sha256)
        return std::unexpected(UpdateError{UpdateError::Kind::PackageMismatch, {}, {}, {}});
    if (staged.kind != manifest::PackageKind::AppsZip)
        return std::unexpected(UpdateError{UpdateError::Kind::SystemInstaller, staged.path.string(), {}, {}});
    const fs::path staging = config_.updates_dir / "staging";
    fs::remove_all(staging, e);
    if (e) return std::unexpected(io("clear staging", e));
    auto items = unpack(data, staged.version, staging);
    if (!items) return std::unexpected(std::move(items).error());
    std::string names = "[";
    for (std::size_t i = 0; i < items->size(); ++i) names += (i ? "," : "") + json::quote((*items)[i]);
    return atomic_write(config_.updates_dir / PENDING, "{\"version\":" + json::quote(staged.version.display()) +
                                                           ",\"from\":" + json::quote(config_.current.display()) +
                                                           ",\"items\":" + names + "]}\n");
}

std::optional<manifest::Version> Updater::pending() const {
    const auto record = read_state(config_.updates_dir, PENDING);
    return record ? version_member(*record, "version") : std::nullopt;
}

std::expected<Applied, UpdateError> Updater::apply_pending() const {
    const auto record = read_state(config_.updates_dir, PENDING);
    if (!record) return std::unexpected(nothing_to_do());
    const auto to = version_member(*record, "version");
    const auto from = version_member(*record, "from");
    if (!to || !from) return std::unexpected(nothing_to_do());
    auto items = string_list(*record);
    if (!items) return std::unexpected(std::move(items).error());
    const fs::path& updates = config_.updates_dir;
    if (auto swapped = swap(updates / "staging", updates / "previous.new", *items); !swapped)
        return std::unexpected(std::move(swapped).error());
    if (auto kept = promote_backup(updates, updates / "previous.new", *from, *items); !kept)
        return std::unexpected(std::move(kept).error());
    std::error_code ignored;
    fs::remove_all(updates / "staging", ignored);
    fs::remove(updates / PENDING, ignored);
    return Applied{*from, *to};
}

std::expected<void, UpdateError> Updater::cancel_pending() const {
    std::error_code e;
    fs::remove(config_.updates_dir / PENDING, e);
    if (e && e != std::errc::no_such_file_or_directory) return std::unexpected(io("pending", e));
    fs::remove_all(config_.updates_dir / "staging", e);
    if (e) return std::unexpected(io("clear staging", e));
    return {};
}

}  // namespace tavrinel_net::updater

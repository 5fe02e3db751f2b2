#pragma once
// The update engine's foundation: what it knows of the installation and the
// feed, its error type, and the helpers every record file of the updates
// folder goes through.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tavrinel-net/json.h"
#include "tavrinel-net/manifest.h"
#include "tavrinel-net/transport.h"

namespace tavrinel_net::updater {

// The support package's name for this system.
inline constexpr std::string_view TARGET = "x86_64-unknown-linux-gnu";

// Whole seconds since 1970; 0 for a clock before it.
std::uint64_t system_now();

struct UpdateError {
    enum class Kind : std::uint8_t {
        Net,
        Manifest,
        PackageMismatch,
        Damaged,
        NoPackage,
        NothingToDo,
        SystemInstaller,
        Io
    };
    Kind kind;
    // Damaged: the English reason; SystemInstaller: the package path; Io: the label and error text.
    std::string text;
    std::optional<transport::NetError> net;
    std::optional<manifest::ManifestError> manifest;

    std::string russian() const;
    std::string english() const;
    std::string display() const { return russian() + " / " + english(); }
};

UpdateError io_error(std::string text);
// "label: " and the system's text of `error`.
UpdateError io(std::string_view label, const std::error_code& error);
UpdateError damaged(std::string reason);

struct UpdaterConfig {
    std::string feed;
    manifest::Version current;
    std::string target;
    std::vector<manifest::TrustedKey> keys;
    std::vector<std::string> hosts;
    std::filesystem::path updates_dir;
    std::filesystem::path install_root;
    transport::Proxy proxy;

    // The running installation; fails when the build names no feed host.
    static std::expected<UpdaterConfig, UpdateError> for_current_install(std::string_view version);
};

struct DownloadProgress {
    std::uint64_t done = 0, total = 0;
};

// A downloaded package of one release, waiting to be installed.
struct StagedUpdate {
    manifest::Version version;
    std::filesystem::path path;
    std::array<std::uint8_t, 32> sha256{};
    manifest::PackageKind kind = manifest::PackageKind::AppsZip;
};

// What a check found.
struct UpdateInfo {
    manifest::Version current, version;
    std::string notes;
    std::optional<manifest::Package> package;  // the first for this system
    std::uint64_t size = 0;
    std::uint64_t sequence = 0;
    bool newer = false;  // a package, and a version above the current one
    manifest::Channel channel = manifest::Channel::Stable;
};

// The versions an install or a rollback went between.
struct Applied {
    manifest::Version from, to;
};

// The engine: a configuration, a transport and a clock. Opening it finishes
// the undo of a swap that was interrupted.
class Updater {
  public:
    using Clock = std::function<std::uint64_t()>;

    // With the build's curl transport.
    static std::expected<Updater, UpdateError> create(UpdaterConfig config);
    static std::expected<Updater, UpdateError> with_transport(UpdaterConfig config,
                                                              std::unique_ptr<transport::Transport> transport,
                                                              Clock now = system_now);

    // Streams the offered package into "downloads", hashing it, and keeps
    // it only when its size and digest are the signed ones.
    std::expected<StagedUpdate, UpdateError> download(const UpdateInfo& info,
                                                      const std::function<bool(DownloadProgress)>& progress) const;

    // Verifies the downloaded package, unpacks it into "staging" and records
    // it in "pending.json" for the helper to apply after the suite closes.
    std::expected<void, UpdateError> install_on_exit(const StagedUpdate& staged) const;
    std::optional<manifest::Version> pending() const;
    std::expected<Applied, UpdateError> apply_pending() const;
    std::expected<void, UpdateError> cancel_pending() const;

    // Fetches and verifies the channel's manifest and remembers its
    // sequence in "state.json".
    std::expected<UpdateInfo, UpdateError> check_updates(manifest::Channel channel) const;

    const UpdaterConfig& config() const { return config_; }
    const transport::Transport& transport() const { return *transport_; }
    std::uint64_t now() const { return now_(); }

    // Moves the items from `source` into the installation, the ones they
    // replace into `backup`, under "journal.json". Items in `removals` have
    // no source: they only leave the installation (what an update added,
    // taken out again by a rollback).
    std::expected<void, UpdateError> swap(const std::filesystem::path& source, const std::filesystem::path& backup,
                                          const std::vector<std::string>& items,
                                          const std::vector<std::string>& removals = {}) const;
    std::expected<void, UpdateError> undo(const std::filesystem::path& root, const std::filesystem::path& source,
                                          const std::filesystem::path& backup, const std::vector<std::string>& items,
                                          const std::vector<std::string>& removals = {}) const;
    // `backup` becomes "previous", recorded in "previous.json" as `version`,
    // with the items that displaced nothing ("added") so a rollback can take
    // them out again.
    std::expected<void, UpdateError> promote_backup(const std::filesystem::path& updates,
                                                    const std::filesystem::path& backup,
                                                    const manifest::Version& version,
                                                    const std::vector<std::string>& items) const;
    std::expected<Applied, UpdateError> rollback() const;
    std::optional<manifest::Version> rollback_version() const;

  private:
    Updater(UpdaterConfig config, std::unique_ptr<transport::Transport> transport, Clock now)
        : config_(std::move(config)), transport_(std::move(transport)), now_(std::move(now)) {}
    std::expected<void, UpdateError> finish_interrupted_swap() const;

    UpdaterConfig config_;
    std::unique_ptr<transport::Transport> transport_;
    Clock now_;
};

// One step of moving the installation is done ("move", "record", "remove");
// set only by tests that stop the process there.
extern void (*step_done_hook)(std::string_view step);

// Renames in one step; across file systems copies and removes the source.
std::expected<void, UpdateError> move_path(const std::filesystem::path& from, const std::filesystem::path& to);
// Files and folders; a link is refused.
std::expected<void, UpdateError> copy_tree(const std::filesystem::path& from, const std::filesystem::path& to);

// The folder holding the installed programs for a program at `program`:
// the parent of its nearest ancestor named "<name>.app", else its folder.
std::optional<std::filesystem::path> install_root_for(const std::filesystem::path& program);

// The keys this build trusts (a build setting; none by default).
std::vector<manifest::TrustedKey> release_keys();

// The parsed record folder/name, or nothing when it does not read or parse.
std::optional<json::Value> read_state(const std::filesystem::path& folder, std::string_view name);

// Writes a "tmp" sibling, flushes it, renames it over `path` and flushes the
// folder, so the record is on the disk before anything that follows it.
std::expected<void, UpdateError> atomic_write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
std::expected<void, UpdateError> atomic_write(const std::filesystem::path& path, std::string_view text);

// The record's "items": plain names, each passing safe_relative.
std::expected<std::vector<std::string>, UpdateError> string_list(const json::Value& record);

// A relative path of plain names: no backslash, ":" or NUL, not absolute,
// no ".." piece, not starting with ".".
bool safe_relative(std::string_view path);

std::string hex(std::span<const std::uint8_t, 32> bytes);

}  // namespace tavrinel_net::updater

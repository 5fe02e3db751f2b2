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
        Io,
        NoFeed
    };
    Kind kind;
    // Damaged: the English reason; SystemInstaller: the package path; Io: the label and error text.
    std::string text;
    std::optional<transport::NetError> net;
    std::optional<manifest::ManifestError> manifest;
    // Damaged, Io: the reason in Russian, where it is a sentence the user reads; else `text` stands in.
    std::string russian_text;

    std::string russian() const;
    std::string english() const;
    std::string display() const { return russian() + " / " + english(); }
};

UpdateError io_error(std::string text);
UpdateError io_error(std::string russian, std::string english);
// "label: " and the system's text of `error`.
UpdateError io(std::string_view label, const std::error_code& error);
UpdateError damaged(std::string reason);
UpdateError damaged(std::string russian, std::string english);

struct UpdaterConfig {
    std::string feed;
    manifest::Version current;
    std::string target;
    std::vector<manifest::TrustedKey> keys;
    std::vector<std::string> hosts;
    std::filesystem::path updates_dir;
    std::filesystem::path install_root;
    transport::Proxy proxy;

    // The running installation. A build that names no feed host has no
    // `feed` and no `hosts`: it installs and rolls back what is on disk, and
    // its checks fail with `NoFeed`.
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

// An install or a rollback that was stopped (killed, a crash, the power) and
// what opening the engine made of it.
struct Interrupted {
    bool rollback = false;
    // Carried to its end; otherwise undone, the installation as it was.
    bool finished = false;
    manifest::Version from, to;
    // The journal could not be trusted and was set aside; the installation
    // was judged by its files instead: the release it holds (`from` or
    // `to`), none when it matches neither and must be installed again.
    bool journal_damaged = false;
    std::optional<manifest::Version> found;
};

struct Plan;

// The engine: a configuration, a transport and a clock. Opening it finishes
// or undoes an install or a rollback that was stopped.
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
    // What opening found stopped half way, and how it ended.
    const std::optional<Interrupted>& interrupted() const { return interrupted_; }

    // Swaps the kept version back in; the one it displaces is kept instead.
    std::expected<Applied, UpdateError> rollback() const;
    // The kept version; none while an install or a rollback is under way.
    std::optional<manifest::Version> rollback_version() const;

  private:
    Updater(UpdaterConfig config, std::unique_ptr<transport::Transport> transport, Clock now)
        : config_(std::move(config)), transport_(std::move(transport)), now_(std::move(now)) {}
    // Carries out an install or a rollback under "journal.json".
    std::expected<Applied, UpdateError> exchange(const Plan& plan) const;
    // Finishes or undoes what a journal left.
    std::expected<void, UpdateError> resolve_journal();

    UpdaterConfig config_;
    std::unique_ptr<transport::Transport> transport_;
    Clock now_;
    std::optional<Interrupted> interrupted_;
};

// One step of an install or a rollback is done ("record": the journal
// written; "move": an item renamed or copied); set only by tests that stop
// the process there.
extern void (*step_done_hook)(std::string_view step);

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
// The same of another member; absent is an empty list.
std::expected<std::vector<std::string>, UpdateError> string_list(const json::Value& record, std::string_view member);

// A relative path of plain names: no backslash, ":" or NUL, not absolute,
// no ".." piece, not starting with ".".
bool safe_relative(std::string_view path);

std::string hex(std::span<const std::uint8_t, 32> bytes);

}  // namespace tavrinel_net::updater

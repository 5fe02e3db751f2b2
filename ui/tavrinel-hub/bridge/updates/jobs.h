#pragma once
// What the helper and the running start centre ask of the install engine:
// the configuration of this installation with its two overrides, the job
// turned into its result line, and making a download the pending update.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-net/updater/config.h"

namespace tavrinel_hub::updates_net {

namespace updater = tavrinel_net::updater;

inline constexpr const char* PROGRAM_VERSION = "0.9.4";
inline constexpr const char* FEED_VARIABLE = "QUOBRIX_UPDATE_FEED";
inline constexpr const char* PROFILE_VARIABLE = "QUOBRIX_PROFILE";
inline constexpr const char* TEXT_DOWNLOAD_FIRST = "Сначала загрузите обновление";

// A variable's value, none when unset.
using Lookup = std::function<std::optional<std::string>(const char* name)>;

// "QUOBRIX_PROFILE" (not empty) moves the updates folder into it;
// "QUOBRIX_UPDATE_FEED" (valid UTF-8, an HTTPS address with a host) becomes
// the feed without its trailing slashes and adds its host. Anything else is
// ignored; no variable adds a key.
void apply_overrides(updater::UpdaterConfig& config, const Lookup& lookup);
// This installation's configuration with the variables `lookup` gives; a
// build without a feed of its own has one only through "QUOBRIX_UPDATE_FEED".
std::expected<updater::UpdaterConfig, updater::UpdateError> config(const Lookup& lookup);
// The same with the process's variables.
std::expected<updater::UpdaterConfig, updater::UpdateError> config();
// The build's own feed host; empty in a build without one.
std::string_view build_feed_host();
// A build without its own feed host or trusted keys: it checks and
// downloads but never installs.
bool feedless_build();

// The job's line for the next start: empty when an apply found nothing
// pending; the error's text when the job failed.
std::expected<std::string, std::string> run_job(const updater::Updater& engine, bool rollback);

// Makes `downloaded` the update installed on exit; the text to show when
// that is not done, none when the pending update is in place.
std::optional<std::string> stage(const updater::Updater& engine,
                                 const std::optional<updater::StagedUpdate>& downloaded);

}  // namespace tavrinel_hub::updates_net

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

inline constexpr const char* FEED_VARIABLE = "QUOBRIX_UPDATE_FEED";
inline constexpr const char* PROFILE_VARIABLE = "QUOBRIX_PROFILE";
inline constexpr const char* TEXT_DOWNLOAD_FIRST = "Сначала загрузите обновление";
inline constexpr const char* TEXT_NO_FEED_HOST =
    "В этой сборке нет своей ленты обновлений: проверка и загрузка работают, установка отключена";
inline constexpr const char* TEXT_NO_RELEASE_KEY = "В этой сборке нет ключа выпусков: установка отключена";
inline constexpr const char* TEXT_NO_FEED_HOST_OR_KEY =
    "В этой сборке нет своей ленты обновлений и ключа выпусков: установка отключена";
inline constexpr const char* TEXT_INTERRUPTED_INSTALLED =
    "Прерванная установка завершена: установлена {} (была {}) · копия {} сохранена для отката";
inline constexpr const char* TEXT_INTERRUPTED_INSTALL_UNDONE = "Прерванная установка {} отменена, версия прежняя: {}";
inline constexpr const char* TEXT_INTERRUPTED_ROLLED_BACK = "Прерванный откат завершён: {} → {}";
inline constexpr const char* TEXT_INTERRUPTED_ROLLBACK_UNDONE = "Прерванный откат отменён, версия прежняя: {}";
// A journal that could not be trusted was set aside (journal.json.damaged)
// and the installation judged by its files.
inline constexpr const char* TEXT_JOURNAL_DAMAGED_FOUND =
    "Журнал обновления повреждён и отложен; установлена версия {} / the update journal was damaged and set aside; "
    "version {} is installed";
inline constexpr const char* TEXT_JOURNAL_DAMAGED_REINSTALL =
    "Журнал обновления повреждён и отложен; установка не совпадает ни с одной версией — переустановите программу / "
    "the update journal was damaged and set aside; the installation matches no release, reinstall the suite";

// A variable's value, none when unset.
using Lookup = std::function<std::optional<std::string>(const char* name)>;

// "QUOBRIX_PROFILE" (not empty) moves the updates folder into it. In a build
// without a feed host of its own (`own_feed` false), "QUOBRIX_UPDATE_FEED"
// (valid UTF-8, an HTTPS address with a host) becomes the feed without its
// trailing slashes and adds its host; a build with its own feed ignores it,
// so nothing outside the build points it at another feed. Anything else is
// ignored; no variable adds a key.
void apply_overrides(updater::UpdaterConfig& config, const Lookup& lookup, bool own_feed);
// This installation's configuration with the variables `lookup` gives; a
// build without a feed of its own has one only through "QUOBRIX_UPDATE_FEED",
// and none at all without it (it still installs and rolls back what is on
// disk).
std::expected<updater::UpdaterConfig, updater::UpdateError> config(const Lookup& lookup);
// The same with the process's variables.
std::expected<updater::UpdaterConfig, updater::UpdateError> config();
// The build's own feed host; empty in a build without one.
std::string_view build_feed_host();
// What this build lacks of its own to install an update (a feed host, a
// release key), in the words the panel shows; none when it lacks nothing.
std::optional<std::string> missing_for_install();
// The line for what opening the engine made of a stopped install or rollback.
std::string interrupted_text(const updater::Interrupted& interrupted);

// The job's line for the next start: empty when an apply found nothing
// pending; the error's text when the job failed.
std::expected<std::string, std::string> run_job(const updater::Updater& engine, bool rollback);

// Makes `downloaded` the update installed on exit; the text to show when
// that is not done, none when the pending update is in place.
std::optional<std::string> stage(const updater::Updater& engine,
                                 const std::optional<updater::StagedUpdate>& downloaded);

}  // namespace tavrinel_hub::updates_net

/*
 * Builds the install engine's configuration from the build's own settings and two environment
 * variables, and words the engine's outcomes for the panel. config() starts from the current
 * installation and passes it through apply_overrides, telling it whether the build has a feed
 * host. run_job carries out an apply or a rollback at once, while stage only makes a download
 * pending. Both hand failures back as text ready to show.
 */
#include "tavrinel-hub/bridge/updates/jobs.h"

#include <algorithm>
#include <cstdlib>

#include "tavrinel-base/release.h"
#include "tavrinel-hub/model/updates.h"
#include "tavrinel-net/address.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::updates_net {

using updates::filled;

namespace {

// The build's own feed host; empty in a build without one.
constexpr const char* BUILD_FEED_HOST = TAVRINEL_UPDATE_FEED_HOST;

}  // namespace

void apply_overrides(updater::UpdaterConfig& config, const Lookup& lookup, bool own_feed) {
    // An empty profile counts as unset; otherwise the folder would become the relative path
    // "updates". This comes before the own_feed return, so it works in every build.
    if (auto profile = lookup(PROFILE_VARIABLE); profile && !profile->empty())
        config.updates_dir = std::filesystem::path(*profile) / "updates";
    if (own_feed) return;
    auto feed = lookup(FEED_VARIABLE);
    if (!feed || !tavrinel_unicode::utf::valid_utf8(*feed)) return;
    auto host = tavrinel_net::https_host(*feed);
    if (!host) return;
    // The host list is replaced, so the override's host is the only one left in it.
    config.hosts = {std::string(*host)};
    // A feed ending in "/stable//" is stored ending in "/stable", because NetSource::origin puts
    // its own slash after it.
    std::string value = *feed;
    while (value.ends_with('/')) value.pop_back();
    config.feed = std::move(value);
}

std::string_view build_feed_host() {
    return BUILD_FEED_HOST;
}

std::optional<std::string> missing_for_install() {
    const bool host = !build_feed_host().empty(), key = !updater::release_keys().empty();
    if (host && key) return std::nullopt;
    return std::string(!host && !key ? TEXT_NO_FEED_HOST_OR_KEY : !host ? TEXT_NO_FEED_HOST : TEXT_NO_RELEASE_KEY);
}

// The damaged journal is tested first and its texts use neither `from` nor `to`. The found version
// is passed twice, once for each language in the line.
std::string interrupted_text(const updater::Interrupted& i) {
    const std::string from = i.from.display(), to = i.to.display();
    if (i.journal_damaged)
        return i.found ? filled(TEXT_JOURNAL_DAMAGED_FOUND, {i.found->display(), i.found->display()})
                       : std::string(TEXT_JOURNAL_DAMAGED_REINSTALL);
    if (i.rollback)
        return i.finished ? filled(TEXT_INTERRUPTED_ROLLED_BACK, {from, to})
                          : filled(TEXT_INTERRUPTED_ROLLBACK_UNDONE, {from});
    return i.finished ? filled(TEXT_INTERRUPTED_INSTALLED, {to, from, from})
                      : filled(TEXT_INTERRUPTED_INSTALL_UNDONE, {to, from});
}

std::expected<updater::UpdaterConfig, updater::UpdateError> config(const Lookup& lookup) {
    auto made = updater::UpdaterConfig::for_current_install(tavrinel_base::release::version());
    if (!made) return made;
    apply_overrides(*made, lookup, !build_feed_host().empty());
    return made;
}

std::expected<updater::UpdaterConfig, updater::UpdateError> config() {
    return config([](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        if (!v) return std::nullopt;
        // Copied at once, because a later change to the environment may invalidate the pointer
        // from getenv.
        return std::string(v);
    });
}

std::expected<std::string, std::string> run_job(const updater::Updater& engine, bool rollback) {
    if (rollback) {
        auto done = engine.rollback();
        if (!done) return std::unexpected(filled("Откат не удался, версия прежняя: {}", {done.error().display()}));
        return filled("Откат {} → {}: документы и настройки не затронуты", {done->from.display(), done->to.display()});
    }
    // Nothing pending is a success with an empty line, so callers can tell it from a failed job.
    if (!engine.pending()) return std::string();
    auto done = engine.apply_pending();
    if (!done)
        return std::unexpected(filled("Установка при выходе не удалась, версия прежняя: {}", {done.error().display()}));
    return filled("Установлена {} (была {}) · копия {} сохранена для отката",
                  {done->to.display(), done->from.display(), done->from.display()});
}

std::optional<std::string> stage(const updater::Updater& engine,
                                 const std::optional<updater::StagedUpdate>& downloaded) {
    auto pending = engine.pending();
    // Without a download from this run, an update that is already pending is enough.
    if (!downloaded) {
        if (!pending) return std::string(TEXT_DOWNLOAD_FIRST);
        return std::nullopt;
    }
    // With 2.1 pending and 2.1 downloaded nothing is staged again; with 2.2 downloaded the engine
    // is asked to arm 2.2.
    if (pending && *pending == downloaded->version) return std::nullopt;
    auto staged = engine.install_on_exit(*downloaded);
    if (!staged) return staged.error().display();
    return std::nullopt;
}

}  // namespace tavrinel_hub::updates_net

#include "tavrinel-hub/bridge/updates/jobs.h"

#include <algorithm>
#include <cstdlib>

#include "tavrinel-core/profile.h"
#include "tavrinel-hub/model/updates.h"
#include "tavrinel-net/address.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::updates_net {

using updates::filled;

namespace {

// The build's own feed host; empty in a build without one.
constexpr const char* BUILD_FEED_HOST = TAVRINEL_UPDATE_FEED_HOST;

bool same_host(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return low(x) == low(y);
    });
}

}  // namespace

void apply_overrides(updater::UpdaterConfig& config, const Lookup& lookup) {
    if (auto profile = lookup(PROFILE_VARIABLE); profile && !profile->empty())
        config.updates_dir = std::filesystem::path(*profile) / "updates";
    auto feed = lookup(FEED_VARIABLE);
    if (!feed || !tavrinel_unicode::utf::valid_utf8(*feed)) return;
    auto host = tavrinel_net::https_host(*feed);
    if (!host) return;
    if (std::none_of(config.hosts.begin(), config.hosts.end(),
                     [&](const std::string& h) { return same_host(h, *host); }))
        config.hosts.emplace_back(*host);
    std::string value = *feed;
    while (value.ends_with('/')) value.pop_back();
    config.feed = std::move(value);
}

std::string_view build_feed_host() {
    return BUILD_FEED_HOST;
}

bool feedless_build() {
    return build_feed_host().empty() || updater::release_keys().empty();
}

std::expected<updater::UpdaterConfig, updater::UpdateError> config(const Lookup& lookup) {
    auto made = updater::UpdaterConfig::for_current_install(PROGRAM_VERSION);
    if (!made && build_feed_host().empty() && lookup(FEED_VARIABLE)) {
        // The installation as the engine would describe it, but no feed yet.
        std::error_code ec;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
        auto root = ec ? std::nullopt : updater::install_root_for(program);
        if (!root) return made;
        updater::UpdaterConfig c;
        c.updates_dir = tavrinel_core::profile::profile_dir() / "updates";
        c.current = *tavrinel_net::manifest::Version::parse(PROGRAM_VERSION);
        c.target = std::string(updater::TARGET);
        c.keys = updater::release_keys();
        c.install_root = *root;
        made = std::move(c);
    }
    if (!made) return made;
    apply_overrides(*made, lookup);
    if (made->feed.empty()) return std::unexpected(updater::io_error("no update feed"));
    return made;
}

std::expected<updater::UpdaterConfig, updater::UpdateError> config() {
    return config([](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        if (!v) return std::nullopt;
        return std::string(v);
    });
}

std::expected<std::string, std::string> run_job(const updater::Updater& engine, bool rollback) {
    if (rollback) {
        auto done = engine.rollback();
        if (!done) return std::unexpected(filled("Откат не удался, версия прежняя: {}", {done.error().display()}));
        return filled("Откат {} → {}: документы и настройки не затронуты", {done->from.display(), done->to.display()});
    }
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
    if (!downloaded) {
        if (!pending) return std::string(TEXT_DOWNLOAD_FIRST);
        return std::nullopt;
    }
    if (pending && *pending == downloaded->version) return std::nullopt;
    auto staged = engine.install_on_exit(*downloaded);
    if (!staged) return staged.error().display();
    return std::nullopt;
}

}  // namespace tavrinel_hub::updates_net

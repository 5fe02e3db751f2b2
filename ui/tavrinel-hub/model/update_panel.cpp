#include "tavrinel-hub/model/update_panel.h"

#include "tavrinel-hub/model/recent.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::updates {

namespace {

// The build's feed host, the one the engine asks; empty in a build without a feed.
constexpr const char* FEED_HOST = TAVRINEL_UPDATE_FEED_HOST;

}  // namespace

Channel channel_from(const Lookup& lookup) {
    auto value = lookup(CHANNEL_VARIABLE);
    if (!value || !tavrinel_unicode::utf::valid_utf8(*value)) return Channel::Beta;
    if (*value == "stable") return Channel::Stable;
    if (*value == "development") return Channel::Development;
    return Channel::Beta;
}

Updater::Updater() : Updater(std::make_unique<Offline>(no_updates_notice(FEED_HOST), FEED_HOST, true)) {}

Updater::Updater(std::unique_ptr<UpdateSource> s) : source(std::move(s)) {}

Updater Updater::demo() {
    return Updater(std::make_unique<Demo>(FEED_HOST));
}

Updater Updater::standard(const Lookup& lookup, std::unique_ptr<UpdateSource> fallback) {
    if (lookup(DEMO_VARIABLE)) return demo();
    Updater u(std::move(fallback));
    u.channel = channel_from(lookup);
    return u;
}

void Updater::check(std::uint64_t now) {
    if (std::holds_alternative<state::Checking>(state) || std::holds_alternative<state::Downloading>(state) ||
        std::holds_alternative<state::Busy>(state))
        return;
    state = state::Checking{};
    notice.reset();
    source->start_check(channel, now);
}

void Updater::download(std::uint64_t now) {
    auto* a = std::get_if<state::Available>(&state);
    if (!a) return;
    Release release = a->release;
    source->start_download(release, now);
    log.push_back(filled("Загрузка {} начата", {release.version}));
    std::uint64_t total = release.size;
    state = state::Downloading{std::move(release), 0, total};
}

void Updater::cancel() {
    auto* d = std::get_if<state::Downloading>(&state);
    if (!d) return;
    Release release = d->release;
    source->cancel_download();
    log.push_back(filled("Загрузка {} отменена", {release.version}));
    state = state::Available{std::move(release)};
}

void Updater::set_install_on_exit(bool on) {
    auto* r = std::get_if<state::Ready>(&state);
    if (!r) return;
    r->install_on_exit = on;
    source->install_on_exit(on);
    log.push_back(
        filled(on ? "{} будет установлена при выходе" : "Установка {} при выходе отменена", {r->release.version}));
}

void Updater::restart(std::uint64_t now) {
    if (!std::holds_alternative<state::Ready>(state)) return;
    before = state;
    notice.reset();
    source->restart_now(now);
    state = state::Busy{"Сохраняем открытые документы и копию профиля…", 0};
}

void Updater::answer_rollback(bool yes, bool skip, std::uint64_t now) {
    auto target = std::exchange(confirm_rollback, std::nullopt);
    if (!target || !yes) return;
    const std::string running = source->current();
    if (skip) skipped = running;
    log.push_back(filled("Откат {} → {}: документы и настройки не затронуты", {running, *target}));
    before = state;
    notice.reset();
    source->rollback(*target, now);
    state = state::Busy{filled("Возвращаем {}…", {*target}), 0};
}

void Updater::apply(UpdateEvent event) {
    std::visit(
        [&](auto&& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, event::CheckResult>) {
                if (!e.release) {
                    log.emplace_back("Проверка: обновлений нет · подпись манифеста ✓");
                    state = state::UpToDate{};
                } else {
                    log.push_back(filled("Найдено {} · {} · подпись манифеста ✓",
                                         {e.release->version, recents::size_text(e.release->size)}));
                    state = state::Available{std::move(*e.release)};
                }
            } else if constexpr (std::is_same_v<E, event::DownloadProgress>) {
                if (auto* d = std::get_if<state::Downloading>(&state)) {
                    d->done = e.done;
                    d->total = e.total;
                }
            } else if constexpr (std::is_same_v<E, event::Downloaded>) {
                if (auto* d = std::get_if<state::Downloading>(&state)) {
                    log.push_back(filled("{} загружена, подпись пакета проверена", {d->release.version}));
                    Release release = std::move(d->release);
                    state = state::Ready{std::move(release), false};
                }
            } else if constexpr (std::is_same_v<E, event::Status>) {
                state = state::Busy{e.text, e.percent};
            } else if constexpr (std::is_same_v<E, event::Installed>) {
                before.reset();
                log.push_back(filled("Установлена {} · копия профиля сохранена", {e.version}));
                state = state::UpToDate{};
            } else if constexpr (std::is_same_v<E, event::Failed>) {
                log.push_back("Ошибка: " + e.text);
                before.reset();
                state = state::Failed{e.text};
            } else if constexpr (std::is_same_v<E, event::Refused>) {
                log.push_back(e.text);
                if (before) {
                    state = std::move(*before);
                    before.reset();
                } else if (auto* r = std::get_if<state::Ready>(&state)) {
                    r->install_on_exit = false;
                }
                notice = e.text;
            } else if constexpr (std::is_same_v<E, event::Log>) {
                log.push_back(e.text);
            } else if constexpr (std::is_same_v<E, event::PendingFound>) {
                log.push_back(filled("{} будет установлена при выходе (с прошлого сеанса)", {e.version}));
                state = state::Ready{Release{e.version, {}, 0}, true};
            } else if constexpr (std::is_same_v<E, event::CloseRequested>) {
                before.reset();
                exit_requested = true;
            } else if constexpr (std::is_same_v<E, event::Unavailable>) {
                log.push_back(e.text);
                state = state::Unavailable{e.text};
            }
        },
        std::move(event));
}

bool Updater::poll(std::uint64_t now) {
    auto events = source->poll(now);
    for (auto& e : events) apply(std::move(e));
    return !events.empty();
}

}  // namespace tavrinel_hub::updates

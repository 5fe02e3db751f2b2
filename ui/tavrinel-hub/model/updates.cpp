/*
 * Builds the update texts and runs two update sources that need no network and no thread. Offline
 * hands over what its checks queued; Demo plays a check, a download and an install. Demo holds one
 * phase at a time: a start call replaces it, and poll turns the clock it is given into events and
 * returns the phase to Idle at the end. Nothing moves between polls, so the caller has to keep
 * polling while busy() is true.
 */
#include "tavrinel-hub/model/updates.h"

#include <algorithm>

namespace tavrinel_hub::updates {

// The search resumes behind the value just put in, so a value holding "{}" is not filled again:
// "{} / {}" with "{}" and "5" gives "{} / 5". Spare values are dropped, and a "{}" without a value
// stays.
std::string filled(std::string text, std::initializer_list<std::string> values) {
    std::size_t from = 0;
    for (const auto& v : values) {
        auto at = text.find("{}", from);
        if (at == std::string::npos) break;
        text.replace(at, 2, v);
        from = at + v.size();
    }
    return text;
}

std::string no_updates_notice(const std::string& feed_host) {
    // No host to name: no address to send the user to.
    if (feed_host.empty()) return "Обновления недоступны в этой сборке";
    return "Обновления недоступны в этой сборке. Новую версию можно скачать на " + feed_host + "/downloads/";
}

std::vector<UpdateEvent> Offline::poll(std::uint64_t) {
    std::vector<UpdateEvent> out(std::make_move_iterator(queued_.begin()), std::make_move_iterator(queued_.end()));
    queued_.clear();
    return out;
}

std::string Offline::origin(Channel channel) const {
    return feed_host_ + "/updates/" + std::string(tavrinel_net::manifest::name(channel)) + "/latest.json";
}

Release demo_release() {
    return {"0.9.1",
            {"Исправлены переносы в таблицах Duver", "Проверка орфографии быстрее в 2 раза",
             "Vizaza бережнее сохраняет XLSX (стили и ширины столбцов)",
             "Vav: правый клик по файлу и перетаскивание в окно"},
            18'874'368};
}

Demo::Demo(std::string feed_host) : feed_host_(std::move(feed_host)) {}

void Demo::start_check(Channel channel, std::uint64_t now) {
    phase_ = Checking{now + CHECK_MS, channel};
}

void Demo::start_download(const Release& release, std::uint64_t now) {
    phase_ = Downloading{now, release.size};
}

void Demo::restart_now(std::uint64_t now) {
    phase_ = Installing{demo_release().version, now};
}

void Demo::rollback(const std::string& version, std::uint64_t now) {
    phase_ = Installing{version, now};
}

std::string Demo::origin(Channel channel) const {
    return feed_host_ + "/updates/" + std::string(tavrinel_net::manifest::name(channel)) + "/latest.json";
}

std::vector<UpdateEvent> Demo::poll(std::uint64_t now) {
    std::vector<UpdateEvent> out(std::make_move_iterator(queued_.begin()), std::make_move_iterator(queued_.end()));
    queued_.clear();
    // A clock at or before the start counts as 0; the bare unsigned difference would wrap to a
    // huge time and end the phase at once.
    auto since = [&](std::uint64_t start) { return now > start ? now - start : 0; };
    if (auto* c = std::get_if<Checking>(&phase_)) {
        if (now < c->due) return out;
        bool none = c->channel == Channel::Stable || current_ == demo_release().version;
        // This destroys the Checking that `c` points into, so `none` has to be worked out before
        // it.
        phase_ = Idle{};
        out.push_back(event::CheckResult{none ? std::nullopt : std::optional(demo_release())});
    } else if (auto* d = std::get_if<Downloading>(&phase_)) {
        std::uint64_t elapsed = since(d->start);
        std::uint64_t size = d->size;
        // Done in proportion of the time, without the product overflowing.
        std::uint64_t done = static_cast<std::uint64_t>(static_cast<unsigned __int128>(size) *
                                                        std::min(elapsed, DOWNLOAD_MS) / DOWNLOAD_MS);
        // At 1'500 of 3'000 ms, 18'874'368 bytes give 9'437'184. The elapsed time is capped, so
        // the last progress equals the size and comes just before Downloaded.
        out.push_back(event::DownloadProgress{done, size});
        if (elapsed >= DOWNLOAD_MS) {
            phase_ = Idle{};
            out.push_back(event::Downloaded{});
        }
    } else if (auto* i = std::get_if<Installing>(&phase_)) {
        std::uint64_t elapsed = since(i->start);
        std::string text = elapsed < 680 ? std::string("Сохраняем открытые документы и копию профиля…")
                           : elapsed < 1340 ? "Устанавливаем " + i->version + "…"
                                            : std::string("Запускаем Vav, Duver и Vizaza…");
        // 2'000 ms over 20 makes 100 percent; the texts change at 34 and 67.
        out.push_back(event::Status{text, static_cast<std::uint8_t>(std::min(elapsed, INSTALL_MS) / 20)});
        if (elapsed >= INSTALL_MS) {
            // Copied first, since going Idle destroys the phase that `i` points into.
            std::string version = i->version;
            phase_ = Idle{};
            // A rollback to a kept version must not list it twice; a version not yet kept goes to
            // the front.
            if (std::none_of(kept_.begin(), kept_.end(), [&](const KeptVersion& k) { return k.first == version; }))
                kept_.insert(kept_.begin(), {version, "установлена сегодня · 18 МБ"});
            current_ = version;
            out.push_back(event::Installed{version});
        }
    }
    return out;
}

}  // namespace tavrinel_hub::updates

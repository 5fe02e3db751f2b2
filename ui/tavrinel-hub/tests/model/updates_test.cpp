#include "tavrinel-hub/model/updates.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

namespace up = tavrinel_hub::updates;
using up::Channel;

TEST(OfflineSource, EveryOperation) {
    const std::string notice = up::no_updates_notice("updates.example");
    EXPECT_EQ(notice, "Обновления недоступны в этой сборке. Новую версию можно скачать на updates.example/downloads/");
    struct Case {
        const char* name;
        std::function<void(up::Offline&)> act;
        std::vector<up::UpdateEvent> events;
    };
    const up::Release release{"0.9.5", {"Исправления"}, 9'437'184};
    const Case cases[] = {
        {"check", [](up::Offline& s) { s.start_check(Channel::Stable, 10); }, {up::event::Failed{notice}}},
        {"two checks",
         [](up::Offline& s) {
             s.start_check(Channel::Beta, 10);
             s.start_check(Channel::Development, 20);
         },
         {up::event::Failed{notice}, up::event::Failed{notice}}},
        {"download", [&](up::Offline& s) { s.start_download(release, 10); }, {}},
        {"cancel", [](up::Offline& s) { s.cancel_download(); }, {}},
        {"install on exit", [](up::Offline& s) { s.install_on_exit(true); }, {}},
        {"restart", [](up::Offline& s) { s.restart_now(10); }, {}},
        {"rollback", [](up::Offline& s) { s.rollback("0.9.3", 10); }, {}},
        {"a waker",
         [](up::Offline& s) { s.set_waker(tavrinel_hub::make_waker([] { FAIL() << "never called"; })); },
         {}},
    };
    for (const auto& c : cases) {
        up::Offline source(notice, "updates.example");
        c.act(source);
        EXPECT_FALSE(source.busy()) << c.name;
        EXPECT_EQ(source.poll(100), c.events) << c.name;
        EXPECT_TRUE(source.poll(200).empty()) << c.name << ": handed over once";
    }
    up::Offline source(notice, "updates.example");
    EXPECT_EQ(source.current(), "0.9.4");
    EXPECT_EQ(source.kept_versions(), (std::vector<up::KeptVersion>{{"0.9.4", "установлена"}}));
    EXPECT_EQ(source.origin(Channel::Stable), "updates.example/updates/stable/latest.json");
    EXPECT_EQ(source.origin(Channel::Beta), "updates.example/updates/beta/latest.json");
    EXPECT_EQ(source.origin(Channel::Development), "updates.example/updates/development/latest.json");
}

}  // namespace

namespace {

namespace up = tavrinel_hub::updates;
using up::Channel;

TEST(DemoSource, ChecksDownloadsAndInstalls) {
    up::Demo demo("updates.example");
    EXPECT_EQ(demo.current(), "0.9.0");
    EXPECT_FALSE(demo.busy());
    demo.start_check(Channel::Stable, 1'000);
    EXPECT_TRUE(demo.busy());
    EXPECT_TRUE(demo.poll(1'899).empty());
    EXPECT_EQ(demo.poll(1'900), (std::vector<up::UpdateEvent>{up::event::CheckResult{}}));
    EXPECT_FALSE(demo.busy());
    demo.start_check(Channel::Beta, 2'000);
    EXPECT_EQ(demo.poll(2'900), (std::vector<up::UpdateEvent>{up::event::CheckResult{up::demo_release()}}));

    struct At {
        std::uint64_t elapsed;
        std::vector<up::UpdateEvent> events;
    };
    const std::uint64_t size = 18'874'368;
    const At download[] = {
        {0, {up::event::DownloadProgress{0, size}}},
        {1'500, {up::event::DownloadProgress{9'437'184, size}}},
        {2'999, {up::event::DownloadProgress{size * 2'999 / 3'000, size}}},
        {3'000, {up::event::DownloadProgress{size, size}, up::event::Downloaded{}}},
    };
    demo.start_download(up::demo_release(), 10'000);
    EXPECT_EQ(demo.poll(9'000), (std::vector<up::UpdateEvent>{up::event::DownloadProgress{0, size}}))
        << "a clock before the start is no time passed";
    for (const auto& a : download) EXPECT_EQ(demo.poll(10'000 + a.elapsed), a.events) << a.elapsed;
    EXPECT_FALSE(demo.busy());

    const std::string saving = "Сохраняем открытые документы и копию профиля…";
    const std::string installing = "Устанавливаем 0.9.1…";
    const std::string starting = "Запускаем Vav, Duver и Vizaza…";
    const At install[] = {
        {0, {up::event::Status{saving, 0}}},
        {679, {up::event::Status{saving, 33}}},
        {680, {up::event::Status{installing, 34}}},
        {1'339, {up::event::Status{installing, 66}}},
        {1'340, {up::event::Status{starting, 67}}},
        {2'000, {up::event::Status{starting, 100}, up::event::Installed{"0.9.1"}}},
    };
    demo.restart_now(20'000);
    for (const auto& a : install) EXPECT_EQ(demo.poll(20'000 + a.elapsed), a.events) << a.elapsed;
    EXPECT_EQ(demo.current(), "0.9.1");
    EXPECT_EQ(demo.kept_versions().front(), (up::KeptVersion{"0.9.1", "установлена сегодня · 18 МБ"}));
    EXPECT_EQ(demo.kept_versions().size(), 3u);
    demo.start_check(Channel::Beta, 30'000);
    EXPECT_EQ(demo.poll(31'000), (std::vector<up::UpdateEvent>{up::event::CheckResult{}})) << "0.9.1 is current";

    // Back to a version already kept: no second row.
    demo.rollback("0.8.7", 40'000);
    auto last = demo.poll(42'500);
    EXPECT_EQ(last.back(), up::UpdateEvent{up::event::Installed{"0.8.7"}});
    EXPECT_EQ(demo.current(), "0.8.7");
    EXPECT_EQ(demo.kept_versions().size(), 3u);
    demo.start_download(up::demo_release(), 50'000);
    demo.cancel_download();
    EXPECT_FALSE(demo.busy());
    EXPECT_TRUE(demo.poll(60'000).empty());
    EXPECT_EQ(demo.origin(Channel::Beta), "updates.example/updates/beta/latest.json");
}

}  // namespace

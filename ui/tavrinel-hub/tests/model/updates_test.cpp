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

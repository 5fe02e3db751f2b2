/*
 * Tests the update sources, the panel state machine above them, and the size texts. A source takes
 * commands and returns events from poll; Updater forwards commands that suit its state and folds
 * the events into a new state, a notice and a log. The offline and demonstration sources are
 * tested directly first, then the panel over a recording fake, and last the panel over real
 * sources. Time is a number passed into each call, so nothing sleeps and the exact moments of
 * change can be checked.
 */
#include "tavrinel-hub/model/updates.h"

#include "tavrinel-hub/model/recent.h"
#include "tavrinel-hub/model/update_panel.h"

#include <functional>

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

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
    // Just a check produces an event, one for each request, so two checks give two failures. The
    // other commands are accepted without an answer.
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
        // A fresh source for each case, so events of one command cannot leak into the next.
        up::Offline source(notice, "updates.example");
        c.act(source);
        EXPECT_FALSE(source.busy()) << c.name;
        EXPECT_EQ(source.poll(100), c.events) << c.name;
        EXPECT_TRUE(source.poll(200).empty()) << c.name << ": handed over once";
    }
    up::Offline source(notice, "updates.example");
    EXPECT_EQ(source.current(), "0.9.4");
    // The running version is listed as the one kept, even with no updates to be had.
    EXPECT_EQ(source.kept_versions(), (std::vector<up::KeptVersion>{{"0.9.4", "установлена"}}));
    EXPECT_EQ(source.origin(Channel::Stable), "updates.example/updates/stable/latest.json");
    EXPECT_EQ(source.origin(Channel::Beta), "updates.example/updates/beta/latest.json");
    EXPECT_EQ(source.origin(Channel::Development), "updates.example/updates/development/latest.json");
}

namespace up = tavrinel_hub::updates;
using up::Channel;

TEST(DemoSource, ChecksDownloadsAndInstalls) {
    up::Demo demo("updates.example");
    EXPECT_EQ(demo.current(), "0.9.0");
    EXPECT_FALSE(demo.busy());
    demo.start_check(Channel::Stable, 1'000);
    EXPECT_TRUE(demo.busy());
    // A check takes 900 ticks: at 899 it is still silent, at 900 it answers.
    EXPECT_TRUE(demo.poll(1'899).empty());
    // An empty result means no newer version. The stable channel has none; the beta channel below
    // offers the demonstration release.
    EXPECT_EQ(demo.poll(1'900), (std::vector<up::UpdateEvent>{up::event::CheckResult{}}));
    EXPECT_FALSE(demo.busy());
    demo.start_check(Channel::Beta, 2'000);
    EXPECT_EQ(demo.poll(2'900), (std::vector<up::UpdateEvent>{up::event::CheckResult{up::demo_release()}}));

    struct At {
        std::uint64_t elapsed;
        std::vector<up::UpdateEvent> events;
    };
    const std::uint64_t size = 18'874'368;
    // Progress is linear over 3,000 ticks, rounded down: at 1,500 half of 18,874,368 is 9,437,184.
    // The last poll gives both the full progress and the completion.
    const At download[] = {
        {0, {up::event::DownloadProgress{0, size}}},
        {1'500, {up::event::DownloadProgress{9'437'184, size}}},
        {2'999, {up::event::DownloadProgress{size * 2'999 / 3'000, size}}},
        {3'000, {up::event::DownloadProgress{size, size}, up::event::Downloaded{}}},
    };
    demo.start_download(up::demo_release(), 10'000);
    // The times are unsigned, so a plain subtraction here would wrap to a huge elapsed time and
    // finish the download at once.
    EXPECT_EQ(demo.poll(9'000), (std::vector<up::UpdateEvent>{up::event::DownloadProgress{0, size}}))
        << "a clock before the start is no time passed";
    for (const auto& a : download) EXPECT_EQ(demo.poll(10'000 + a.elapsed), a.events) << a.elapsed;
    EXPECT_FALSE(demo.busy());

    const std::string saving = "Сохраняем открытые документы и копию профиля…";
    const std::string installing = "Устанавливаем 0.9.1…";
    const std::string starting = "Запускаем Vav, Duver и Vizaza…";
    // An installation lasts 2,000 ticks and the percentage is rounded down: 679 gives 33.95, shown
    // as 33, and 680 gives 34. The text changes at 34 and 67 percent, so each pair of rows sits on
    // either side of a change.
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
    // The new version goes to the front of the kept list.
    EXPECT_EQ(demo.kept_versions().front(), (up::KeptVersion{"0.9.1", "установлена сегодня · 18 МБ"}));
    EXPECT_EQ(demo.kept_versions().size(), 3u);
    demo.start_check(Channel::Beta, 30'000);
    // The same channel offered 0.9.1 before; now that it is installed, the check finds nothing
    // newer.
    EXPECT_EQ(demo.poll(31'000), (std::vector<up::UpdateEvent>{up::event::CheckResult{}})) << "0.9.1 is current";

    // Back to a version already kept: no second row.
    demo.rollback("0.8.7", 40'000);
    auto last = demo.poll(42'500);
    // Looks at the last event alone, since status events may precede it in the same poll.
    EXPECT_EQ(last.back(), up::UpdateEvent{up::event::Installed{"0.8.7"}});
    EXPECT_EQ(demo.current(), "0.8.7");
    EXPECT_EQ(demo.kept_versions().size(), 3u);
    demo.start_download(up::demo_release(), 50'000);
    demo.cancel_download();
    EXPECT_FALSE(demo.busy());
    // Polled long after the download would have ended: a cancelled one leaves no late completion
    // behind.
    EXPECT_TRUE(demo.poll(60'000).empty());
    EXPECT_EQ(demo.origin(Channel::Beta), "updates.example/updates/beta/latest.json");
}

namespace up = tavrinel_hub::updates;
namespace st = tavrinel_hub::updates::state;
using up::Channel;

// A source that records the calls and hands over the events it is given.
struct Fake : up::UpdateSource {
    // Neither pointer is owned. Both lead into the Panel that holds the updater, so the test can
    // read the calls and supply events after the source has been moved into the updater.
    std::vector<std::string>* calls;
    std::vector<up::UpdateEvent>* next;
    Fake(std::vector<std::string>* c, std::vector<up::UpdateEvent>* n) : calls(c), next(n) {}
    void set_waker(tavrinel_hub::Waker) override { calls->push_back("waker"); }
    std::string current() const override { return "0.9.4"; }
    std::vector<up::KeptVersion> kept_versions() const override { return {}; }
    void start_check(Channel c, std::uint64_t now) override {
        // Records the time as well, which shows which of two checks got through.
        calls->push_back("check " + std::string(tavrinel_net::manifest::name(c)) + " " + std::to_string(now));
    }
    void start_download(const up::Release& r, std::uint64_t) override { calls->push_back("download " + r.version); }
    void cancel_download() override { calls->push_back("cancel"); }
    void install_on_exit(bool on) override { calls->push_back(on ? "on" : "off"); }
    void restart_now(std::uint64_t) override { calls->push_back("restart"); }
    void rollback(const std::string& v, std::uint64_t) override { calls->push_back("rollback " + v); }
    // Taking the events empties the store, so a batch is handed over once and a poll without a new
    // feed finds nothing.
    std::vector<up::UpdateEvent> poll(std::uint64_t) override { return std::exchange(*next, {}); }
    // Constantly idle, so state changes in these tests have to come from commands and events.
    bool busy() const override { return false; }
    std::string origin(Channel) const override { return {}; }
};

// Member order matters. The vectors are built before the updater and destroyed after it, so the
// fake's pointers stay valid throughout. Moving or copying a Panel would leave them aimed at the
// old object.
struct Panel {
    std::vector<std::string> calls;
    std::vector<up::UpdateEvent> next;
    up::Updater u{std::make_unique<Fake>(&calls, &next)};
    // Returns what poll reports: true when events changed something, false when there were none.
    bool feed(std::vector<up::UpdateEvent> events) {
        next = std::move(events);
        return u.poll(0);
    }
};

const up::Release RELEASE{"0.9.5", {"a"}, 18'874'368};

TEST(UpdatePanel, ActionsAndEvents) {
    Panel p;
    EXPECT_EQ(p.u.channel, Channel::Beta);
    EXPECT_FALSE(p.u.poll(0));
    // With no release found yet, these four commands must not reach the source. The empty call
    // list also shows that constructing the updater installs no waker.
    p.u.download(1);
    p.u.cancel();
    p.u.set_install_on_exit(true);
    p.u.restart(1);
    EXPECT_TRUE(p.calls.empty()) << "nothing outside their states";
    p.u.check(5);
    EXPECT_EQ(p.u.state, up::State{st::Checking{}});
    p.u.check(6);
    EXPECT_EQ(p.calls, (std::vector<std::string>{"check beta 5"})) << "a check in Checking does nothing";
    EXPECT_TRUE(p.feed({up::event::CheckResult{}}));
    EXPECT_EQ(p.u.state, up::State{st::UpToDate{}});
    p.u.check(7);
    EXPECT_TRUE(p.feed({up::event::CheckResult{RELEASE}}));
    EXPECT_EQ(p.u.state, up::State{st::Available{RELEASE}});
    p.u.download(8);
    // The total comes from the release until the first progress event replaces it with the total
    // reported by the source.
    EXPECT_EQ(p.u.state, (up::State{st::Downloading{RELEASE, 0, 18'874'368}}));
    // Ignored during a download: the next assertion still finds Downloading.
    p.u.check(9);
    p.feed({up::event::DownloadProgress{100, 200}});
    EXPECT_EQ(p.u.state, (up::State{st::Downloading{RELEASE, 100, 200}}));
    p.u.cancel();
    EXPECT_EQ(p.u.state, up::State{st::Available{RELEASE}});
    // Stands for an event already under way when the user cancelled; it must not bring Downloading
    // back.
    p.feed({up::event::DownloadProgress{150, 200}});
    EXPECT_EQ(p.u.state, up::State{st::Available{RELEASE}}) << "progress after cancel changes nothing";
    p.u.download(10);
    p.feed({up::event::Downloaded{}});
    EXPECT_EQ(p.u.state, (up::State{st::Ready{RELEASE, false}}));
    p.u.check(11);
    EXPECT_EQ(p.u.state, up::State{st::Checking{}}) << "a check in Ready";
    p.feed({up::event::CheckResult{RELEASE}});
    p.u.download(12);
    p.feed({up::event::Downloaded{}});
    p.u.set_install_on_exit(true);
    p.u.set_install_on_exit(false);
    p.u.restart(13);
    // Busy begins at zero as soon as restart is called, before the source has reported anything.
    EXPECT_EQ(p.u.state, (up::State{st::Busy{"Сохраняем открытые документы и копию профиля…", 0}}));
    // The refusal restores the state saved in before and puts the source's text into the notice.
    p.feed({up::event::Refused{"Закройте Duver — …"}});
    EXPECT_EQ(p.u.state, (up::State{st::Ready{RELEASE, false}})) << "back to the state before";
    EXPECT_EQ(p.u.notice, "Закройте Duver — …");
    p.u.set_install_on_exit(true);
    // Here no restart is under way, so there is nothing to go back to. Ready stays, but its flag
    // turns off again.
    p.feed({up::event::Refused{"после перезапуска"}});
    EXPECT_EQ(p.u.state, (up::State{st::Ready{RELEASE, false}})) << "Refused in Ready clears install on exit";
    p.u.ask_rollback("0.9.3");
    // The first flag is the consent, the second the wish to skip. A refusal just closes the
    // question.
    p.u.answer_rollback(false, false, 14);
    EXPECT_FALSE(p.u.confirm_rollback.has_value());
    p.u.ask_rollback("0.9.3");
    p.u.answer_rollback(true, true, 15);
    // What gets skipped is the version being left, 0.9.4 from the fake, and not the one returned
    // to.
    EXPECT_EQ(p.u.skipped, "0.9.4");
    EXPECT_EQ(p.u.state, (up::State{st::Busy{"Возвращаем 0.9.3…", 0}}));
    EXPECT_FALSE(p.u.notice.has_value());
    // Both events arrive in one poll and are applied in order, so the status does not outlast the
    // installation.
    p.feed({up::event::Status{"x", 50}, up::event::Installed{"0.9.3"}});
    EXPECT_EQ(p.u.state, up::State{st::UpToDate{}});
    EXPECT_FALSE(p.u.before.has_value());
    p.feed({up::event::Failed{"нет сети"}});
    EXPECT_EQ(p.u.state, up::State{st::Failed{"нет сети"}});
    p.feed({up::event::Log{"строка"}, up::event::PendingFound{"0.9.6"}});
    // A package left from an earlier session is known by its version alone: no notes, size 0, and
    // install on exit already set.
    EXPECT_EQ(p.u.state, (up::State{st::Ready{up::Release{"0.9.6", {}, 0}, true}}));
    p.u.restart(16);
    p.feed({up::event::CloseRequested{}});
    // The panel just records the request to close and forgets the saved state, as there is nothing
    // left to return to.
    EXPECT_TRUE(p.u.exit_requested);
    EXPECT_FALSE(p.u.before.has_value());
    // The complete log in order. Ignored commands, progress, status, restarts and the declined
    // rollback add no line, while refusals and both changes of the install-on-exit flag do.
    EXPECT_EQ(p.u.log, (std::vector<std::string>{
                           "Проверка: обновлений нет · подпись манифеста ✓",
                           "Найдено 0.9.5 · 18,0 МБ · подпись манифеста ✓",
                           "Загрузка 0.9.5 начата",
                           "Загрузка 0.9.5 отменена",
                           "Загрузка 0.9.5 начата",
                           "0.9.5 загружена, подпись пакета проверена",
                           "Найдено 0.9.5 · 18,0 МБ · подпись манифеста ✓",
                           "Загрузка 0.9.5 начата",
                           "0.9.5 загружена, подпись пакета проверена",
                           "0.9.5 будет установлена при выходе",
                           "Установка 0.9.5 при выходе отменена",
                           "Закройте Duver — …",
                           "0.9.5 будет установлена при выходе",
                           "после перезапуска",
                           "Откат 0.9.4 → 0.9.3: документы и настройки не затронуты",
                           "Установлена 0.9.3 · копия профиля сохранена",
                           "Ошибка: нет сети",
                           "строка",
                           "0.9.6 будет установлена при выходе (с прошлого сеанса)",
                       }));
}

TEST(UpdatePanel, OfflineSaysSoOnceAndTheStart) {
    // A build without updates says so, calmly: no failure.
    up::Updater offline;
    offline.check(1);
    EXPECT_TRUE(offline.poll(2));
    // The default source's notice leads to Unavailable, and the state holds a shorter text without
    // the download address. Another notice from the same Offline class leads to Failed below.
    EXPECT_EQ(offline.state, up::State(st::Unavailable{"Обновления недоступны в этой сборке"}));
    EXPECT_EQ(offline.log, std::vector<std::string>{"Обновления недоступны в этой сборке"});
    EXPECT_FALSE(offline.poll(3));
    offline.check(4);
    // The state comes out the same as before, yet poll reports a change because a new answer
    // arrived.
    EXPECT_TRUE(offline.poll(5)) << "a check again is answered again";
    // The network source's stand-in for a configuration that failed does fail.
    up::Updater failing(std::make_unique<up::Offline>("Обновления недоступны: причина", ""));
    failing.check(1);
    EXPECT_TRUE(failing.poll(2));
    EXPECT_EQ(failing.state, up::State(st::Failed{"Обновления недоступны: причина"}));

    struct Case {
        std::optional<std::string> demo, channel;
        bool is_demo;
        Channel expected;
    };
    // The demonstration variable counts by its presence, so even an empty value switches it on,
    // and the channel variable is then ignored. Otherwise the channel name must match exactly:
    // "Stable" and " stable" both fall back to beta.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, Channel::Beta},
        {"", std::nullopt, true, Channel::Beta},
        {"1", "stable", true, Channel::Beta},
        {std::nullopt, "stable", false, Channel::Stable},
        {std::nullopt, "Stable", false, Channel::Beta},
        {std::nullopt, "development", false, Channel::Development},
        {std::nullopt, " stable", false, Channel::Beta},
        {std::nullopt, "st\xffable", false, Channel::Beta},
    };
    for (const auto& c : cases) {
        // The lookup is passed in as a function, so the cases need not alter the process
        // environment.
        auto u = up::Updater::standard(
            [&](const char* name) -> std::optional<std::string> {
                if (std::string_view(name) == up::DEMO_VARIABLE) return c.demo;
                if (std::string_view(name) == up::CHANNEL_VARIABLE) return c.channel;
                return std::nullopt;
            },
            std::make_unique<up::Offline>("offline", ""));
        // The version tells the sources apart: the demonstration starts at 0.9.0, the offline
        // source reports 0.9.4.
        EXPECT_EQ(u.source->current() == "0.9.0", c.is_demo) << c.channel.value_or("-");
        EXPECT_EQ(u.channel, c.expected) << c.channel.value_or("-");
    }
}

TEST(UpdatePanel, OverTheDemonstration) {
    auto u = up::Updater::demo();
    u.check(0);
    // The demonstration panel must start on beta, since the stable channel would answer with
    // nothing.
    EXPECT_TRUE(u.poll(900));
    ASSERT_TRUE(std::holds_alternative<st::Available>(u.state));
    u.download(1'000);
    u.poll(2'500);
    // 1,500 of 3,000 ticks have passed, so half of the size is done.
    EXPECT_EQ(std::get<st::Downloading>(u.state).done, 9'437'184u);
    u.poll(4'000);
    EXPECT_TRUE(std::holds_alternative<st::Ready>(u.state));
    u.restart(5'000);
    // One poll after the full 2,000 ticks takes the panel from Busy to UpToDate, with no need for
    // polls in between.
    u.poll(7'000);
    EXPECT_EQ(u.state, up::State{st::UpToDate{}});
    EXPECT_EQ(u.log.back(), "Установлена 0.9.1 · копия профиля сохранена");
    EXPECT_EQ(u.log[0], "Найдено 0.9.1 · 18,0 МБ · подпись манифеста ✓");
}

TEST(UpdatePanel, SizeTexts) {
    // Units step by 1,024 and end at megabytes. Kilobytes are cut down, so 1,048,575 bytes stay
    // 1023. Megabytes are rounded to one decimal with a comma: 1,101,004 is just under 1.05 and
    // gives 1,0, while 1,101,005 is just over and gives 1,1. The largest value checks that the
    // rounding does not overflow.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 Б"},
        {1'023, "1023 Б"},
        {1'024, "1 КБ"},
        {1'048'575, "1023 КБ"},
        {1'048'576, "1,0 МБ"},
        {1'572'864, "1,5 МБ"},
        {1'101'005, "1,1 МБ"},
        {1'101'004, "1,0 МБ"},
        {18'874'368, "18,0 МБ"},
        {UINT64_MAX, "17592186044416,0 МБ"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(tavrinel_hub::recents::size_text(bytes), text) << bytes;
}

}  // namespace TAVRINEL_FILE_LOCAL

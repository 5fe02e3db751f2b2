// The updates page and the home card over the demonstration source: each
// state's texts, colour and buttons, the cards' sizes, the home card's rules.
#include <gtest/gtest.h>

#include "main/hub_window.h"
#include "tavrinel-hub/app/pages/updates/updates.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

namespace up = tavrinel_hub::updates;
namespace st = tavrinel_hub::updates::state;

// The release the demonstration's own check also finds, version 0.9.1 of 18,0 МБ, so prepared and
// discovered states share their texts.
up::Release release() {
    return up::demo_release();
}

// Opens a window on the given page over the demonstration updater. set_up runs last, after the
// updater has been replaced, or its changes would be lost. The inner lambda holds references to
// arguments that end with this call, so Driven has to run it while it is being constructed.
Driven on(app::Page page, std::function<void(up::Updater&)> set_up, double w = 1440, double h = 900) {
    return Driven(w, h, 1, [&](app::App& a) {
        a.page = page;
        a.updater = up::Updater::demo();
        set_up(a.updater);
    });
}

// For cards looked up by identity and not by text. The first match is copied, so it does not
// depend on the node list.
std::optional<tavrinel_ui::ui::AccessNode> by_id(const Driven& d, tavrinel_ui::ui::Id id) {
    for (const auto& n : d.driver->nodes())
        if (n.id == id) return n;
    return std::nullopt;
}

// Each state is checked twice: through update_status, which works out title, detail and colour
// from the updater, and through the node names of the drawn page.
TEST(UpdatesPage, EachStatesTitleDetailColourAndButtons) {
    struct Row {
        const char* name;
        up::State state;
        std::size_t colour;
        // An empty detail stands for the address the source reports for the channel.
        std::string title, detail;
        std::vector<std::string> buttons;
    };
    const std::vector<std::string> none;
    // 9 437 184 of 18 874 368 bytes is half, and divided by 1 048 576 they give 9,0 and 18,0 МБ. A
    // total of 0 must still read 0 %, with no division by it. In the last row the message is split
    // after its first sentence: that becomes the title, without its full stop, and the rest the
    // detail.
    const Row rows[] = {
        {"not checked", st::Idle{}, 9, "Обновления в этом сеансе не проверялись",
         "Vav скачает подписанный манифест и сверит подпись — без отправки ваших данных.", none},
        // The source's own address for the channel.
        {"checking", st::Checking{}, 19, "Проверяем обновления…", "", none},
        {"up to date", st::UpToDate{}, 16, "Установлена последняя версия 0.9.0",
         "Канал «Бета» · подпись манифеста проверена", none},
        {"available",
         st::Available{release()},
         23,
         "Найдено 0.9.1 · 18,0 МБ",
         "Загрузка идёт в фоне — можно продолжать работу",
         {"Что нового", "Загрузить"}},
        {"downloading",
         st::Downloading{release(), 9'437'184, 18'874'368},
         19,
         "Загружаем 0.9.1 — 50 %",
         "9,0 МБ из 18,0 МБ",
         {"Отменить"}},
        {"ready",
         st::Ready{release(), false},
         16,
         "0.9.1 загружена и проверена",
         "Установить сейчас с перезапуском или при выходе",
         {"Установить при выходе", "Перезапустить сейчас"}},
        {"ready at exit",
         st::Ready{release(), true},
         16,
         "0.9.1 загружена и проверена",
         "Установится при выходе из Quobrix; открытые документы сохранятся",
         {"Не ставить при выходе", "Перезапустить сейчас"}},
        {"restarting", st::Busy{"Сохраняем открытые документы и копию профиля…", 40}, 19, "Перезапуск Quobrix — 40 %",
         "Сохраняем открытые документы и копию профиля…", none},
        {"failed",
         st::Failed{"Сеть недоступна"},
         18,
         "Проверить обновления не удалось",
         "Сеть недоступна",
         {"Повторить"}},
        {"0 of 0 bytes", st::Downloading{release(), 0, 0}, 19, "Загружаем 0.9.1 — 0 %", "0 Б из 0 Б", {"Отменить"}},
        // A build without updates says so, muted, and offers nothing.
        {"no updates in this build", st::Unavailable{"Обновления недоступны в этой сборке"}, 9,
         "Обновления недоступны в этой сборке", "Работа с документами от этого не зависит.", none},
        {"no updates, a download page",
         st::Unavailable{
             "Обновления недоступны в этой сборке. Новую версию можно скачать на updates.example/downloads/"},
         9, "Обновления недоступны в этой сборке", "Новую версию можно скачать на updates.example/downloads/", none},
    };
    // The labels of the rows above put together, plus the one that folds the notes. Going through
    // the whole list also catches a button that a state should not show.
    const std::vector<std::string> all = {"Что нового",
                                          "Скрыть список",
                                          "Загрузить",
                                          "Отменить",
                                          "Установить при выходе",
                                          "Не ставить при выходе",
                                          "Перезапустить сейчас",
                                          "Повторить"};
    for (const Row& r : rows) {
        Driven d = on(app::Page::Updates, [&](up::Updater& u) { u.state = r.state; });
        d.driver->frame();
        const auto& u = d.app().updater;
        const std::string detail = r.detail.empty() ? u.source->origin(u.channel) : r.detail;
        const auto status = app::update_status(u);
        EXPECT_EQ(status.colour, r.colour) << r.name;
        EXPECT_EQ(status.title, r.title) << r.name;
        EXPECT_EQ(status.detail, detail) << r.name;
        // The page gives title and detail as one name, joined by a full stop and a space.
        EXPECT_TRUE(d.has(r.title + ". " + detail)) << r.name << "\n" << d.names();
        for (const auto& b : all) {
            const bool expected = std::ranges::find(r.buttons, b) != r.buttons.end();
            EXPECT_EQ(d.has(b), expected) << r.name << ": " << b;
        }
    }
}

TEST(UpdatesPage, ButtonsStandFromTheRightEdge) {
    Driven d = on(app::Page::Updates, [](up::Updater& u) { u.state = st::Available{release()}; });
    d.driver->frame();
    // The card starts at 220 + 32 = 252 and is 1156 wide, so the button ends at 1392.
    const auto download = d.rect_of("Загрузить");
    const auto notes = d.rect_of("Что нового");
    ASSERT_TRUE(download && notes);
    // c = 1440 − 220 − 64: the last entry ends 16 left of the card's edge.
    EXPECT_EQ(download->x + download->w, 252 + 1156 - 16);
    EXPECT_EQ(notes->x + notes->w, download->x - 8);
    // The status card's top is 202 and the button stands 12 below it.
    EXPECT_EQ(download->y, 214);
}

// A notice replaces the detail and sets the warning colour while the state stays as it is. A
// failed state keeps its own reason, so the notice does not hide why it failed.
TEST(UpdatesPage, ALaterErrorTurnsTheDetailIntoAWarning) {
    for (const up::State& s :
         {up::State{st::UpToDate{}}, up::State{st::Available{release()}}, up::State{st::Ready{release(), false}}}) {
        Driven d = on(app::Page::Updates, [&](up::Updater& u) {
            u.state = s;
            u.notice = "Перезапуск не удался";
        });
        // The text is worked out from the updater alone, so no frame is drawn.
        const auto status = app::update_status(d.app().updater);
        EXPECT_EQ(status.detail, "Перезапуск не удался") << s.index();
        EXPECT_EQ(status.colour, 17u) << s.index();
    }
    Driven failed = on(app::Page::Updates, [](up::Updater& u) {
        u.state = st::Failed{"Нет сети"};
        u.notice = "Перезапуск не удался";
    });
    EXPECT_EQ(app::update_status(failed.app().updater).detail, "Нет сети");
}

TEST(UpdatesPage, JournalCardHeight) {
    struct Row {
        const char* name;
        std::size_t entries;
        // At 1400 the window leaves 1400 − 26 − 442 − 16 = 916, so the entries decide the height;
        // only the last two rows are held by the window.
        double window_h;
        // 56 plus 20 for each entry up to twelve: 2 gives 96, 12 gives 296, and 1 gives 76, which
        // is lifted to 80. With many entries the window may cap it: at 700 high 216 remain, at 560
        // only 76, so again 80.
        float height;
    };
    // The journal's top: status card 62 high, versions 150: 202 + 62 + 14 + 150 + 14 = 442.
    const Row rows[] = {
        // 76 for none and for one entry, lifted to the floor of 80.
        {"empty", 0, 1400, 80},
        {"one", 1, 1400, 80},
        {"two", 2, 1400, 96},
        {"twelve", 12, 1400, 296},
        {"thirteen keep the twelve rows' height", 13, 1400, 296},
        {"ten thousand", 10'000, 1400, 296},
        {"a short window shrinks it", 100, 700, 700 - 26 - 442 - 16},
        {"but never below 80", 100, 560, 80},
    };
    for (const Row& r : rows) {
        Driven d = on(
            app::Page::Updates,
            [&](up::Updater& u) {
                for (std::size_t i = 0; i < r.entries; ++i) u.log.push_back("Строка " + std::to_string(i));
            },
            1440, r.window_h);
        d.driver->frame();
        auto j = by_id(d, tavrinel_ui::ui::Id::of("upd-journal"));
        ASSERT_TRUE(j) << r.name;
        EXPECT_EQ(j->rect.y, 442) << r.name;
        EXPECT_EQ(j->rect.h, r.height) << r.name;
    }
}

TEST(UpdatesPage, TheInstalledKeptVersionIsCurrentWithoutAButton) {
    Driven d = on(app::Page::Updates, [](up::Updater&) {});
    d.driver->frame();
    EXPECT_TRUE(d.has("текущая"));
    EXPECT_FALSE(d.has("Вернуться к 0.9.0"));
    ASSERT_TRUE(d.driver->click_named("Вернуться к 0.8.7"));
    // The click only asks: it records the version to confirm and leaves rollback_skip off.
    EXPECT_EQ(d.app().updater.confirm_rollback, "0.8.7");
    EXPECT_FALSE(d.app().rollback_skip);
}

// A button drawn active fills differently: the fill just inside its left edge
// tells, with the pointer away from both.
TEST(UpdatesPage, OnlyTheCurrentChannelsButtonIsActive) {
    // Development is neither of the two buttons compared here, so both flags are false for it.
    struct Row {
        up::Channel channel;
        bool stable_on, beta_on;
    };
    const Row rows[] = {
        {up::Channel::Stable, true, false}, {up::Channel::Beta, false, true}, {up::Channel::Development, false, false}};
    std::optional<std::array<std::uint8_t, 4>> plain;
    for (const Row& r : rows) {
        Driven d = on(app::Page::Updates, [&](up::Updater& u) { u.channel = r.channel; });
        d.driver->frame();
        auto fill = [&](const char* name) {
            auto rect = d.rect_of(name);
            EXPECT_TRUE(rect) << name;
            // Four in from the left edge at half height, to land on the fill and not on the edge
            // or the label.
            return d.driver->host().canvas()->pixel(static_cast<std::uint32_t>(rect->x + 4),
                                                    static_cast<std::uint32_t>(rect->y + rect->h / 2));
        };
        const auto stable = fill("Стабильный"), beta = fill("Бета");
        ASSERT_TRUE(stable && beta);
        if (!r.stable_on) plain = stable;
        if (r.channel == up::Channel::Development) {
            // With neither active the two fills must be equal; for the other channels they must
            // differ.
            EXPECT_EQ(*stable, *beta);
            EXPECT_EQ(*stable, *plain);
        } else {
            EXPECT_NE(*stable, *beta) << static_cast<int>(r.channel);
        }
    }
}

// The buttons stay on the page and take the clicks, yet a running check blocks their effect.
TEST(UpdatesPage, BusyStatesIgnoreCheckChannelAndRollback) {
    Driven d = on(app::Page::Updates, [](up::Updater& u) { u.state = st::Checking{}; });
    d.driver->frame();
    ASSERT_TRUE(d.driver->click_named("Стабильный"));
    ASSERT_TRUE(d.driver->click_named("Вернуться к 0.8.7"));
    ASSERT_TRUE(d.driver->click_named("Проверить обновления"));
    // Beta is the channel the demonstration starts with; the click on Стабильный would have
    // changed it.
    EXPECT_EQ(d.app().updater.channel, up::Channel::Beta);
    EXPECT_FALSE(d.app().updater.confirm_rollback);
}

TEST(UpdatesPage, ACheckThroughTheDemonstrationFindsTheRelease) {
    Driven d = on(app::Page::Updates, [](up::Updater&) {});
    d.driver->frame();
    ASSERT_TRUE(d.driver->click_named("Проверить обновления"));
    EXPECT_TRUE(std::holds_alternative<st::Checking>(d.app().updater.state));
    // One past the demonstration's checking time, moved on through the driver; the frame after it
    // lets the page show the result.
    d.driver->advance(up::Demo::CHECK_MS + 1);
    d.driver->frame();
    EXPECT_TRUE(std::holds_alternative<st::Available>(d.app().updater.state));
    EXPECT_TRUE(d.has("Найдено 0.9.1 · 18,0 МБ. Загрузка идёт в фоне — можно продолжать работу")) << d.names();
    ASSERT_TRUE(d.driver->click_named("Загрузить"));
    EXPECT_TRUE(std::holds_alternative<st::Downloading>(d.app().updater.state));
    // Cancelling goes back to the found release, so it can be loaded again without a new check.
    ASSERT_TRUE(d.driver->click_named("Отменить"));
    EXPECT_TRUE(std::holds_alternative<st::Available>(d.app().updater.state));
}

TEST(UpdatesPage, WhatsNewTogglesOnThePageAndUnfoldsFromTheHomeCard) {
    Driven page = on(app::Page::Updates, [](up::Updater& u) { u.state = st::Available{release()}; });
    page.driver->frame();
    ASSERT_TRUE(page.driver->click_named("Что нового"));
    EXPECT_TRUE(page.app().updater.show_notes);
    page.driver->frame();
    ASSERT_TRUE(page.driver->click_named("Скрыть список"));
    EXPECT_FALSE(page.app().updater.show_notes);

    // The home card opens the list whatever its state was: a toggle would close it when
    // open_before is true.
    for (bool open_before : {false, true}) {
        Driven home = on(app::Page::Home, [&](up::Updater& u) {
            u.state = st::Available{release()};
            u.show_notes = open_before;
        });
        home.driver->frame();
        auto notes = home.rect_of("Что нового");
        ASSERT_TRUE(notes);
        // The home page's right column is 300 wide and the button starts 30 inside it.
        EXPECT_EQ(notes->x, 1440 - 300 + 30);
        ASSERT_TRUE(home.driver->click_named("Что нового"));
        EXPECT_EQ(home.app().page, app::Page::Updates);
        EXPECT_TRUE(home.app().updater.show_notes) << open_before;
    }
}

TEST(UpdatesHomeCard, ShownWhileAReleaseIsOfferedAndNotSkipped) {
    struct Row {
        const char* name;
        up::State state;
        // A skip holds for one version: 0.9.1 hides the card for release 0.9.1, 0.9.0 does not.
        std::optional<std::string> skipped;
        bool shown;
        // The second button changes with the state: the next step if there is one to choose,
        // otherwise a way to the details.
        std::string second;
    };
    const Row rows[] = {
        {"not checked", st::Idle{}, std::nullopt, false, ""},
        {"up to date", st::UpToDate{}, std::nullopt, false, ""},
        {"available", st::Available{release()}, std::nullopt, true, "Загрузить"},
        {"available but skipped", st::Available{release()}, "0.9.1", false, ""},
        {"another version skipped", st::Available{release()}, "0.9.0", true, "Загрузить"},
        {"downloading", st::Downloading{release(), 1, 2}, std::nullopt, true, "Подробнее"},
        {"ready", st::Ready{release(), false}, std::nullopt, true, "Установить при выходе"},
        {"ready at exit", st::Ready{release(), true}, std::nullopt, true, "Подробнее"},
        {"restarting", st::Busy{"…", 10}, std::nullopt, false, ""},
        {"failed", st::Failed{"x"}, std::nullopt, false, ""},
    };
    for (const Row& r : rows) {
        Driven d = on(app::Page::Home, [&](up::Updater& u) {
            u.state = r.state;
            u.skipped = r.skipped;
        });
        d.driver->frame();
        EXPECT_EQ(d.has("Доступно обновление 0.9.1"), r.shown) << r.name;
        if (r.shown) EXPECT_TRUE(d.has(r.second)) << r.name << "\n" << d.names();
        // The tip card moves down under the update card.
        auto tip = by_id(d, tavrinel_ui::ui::Id::of("tip-card"));
        ASSERT_TRUE(tip) << r.name;
        // The tip stands at 66 by itself; the update card pushes it down by 132.
        EXPECT_EQ(tip->rect.y, r.shown ? 198 : 66) << r.name;
    }
}

TEST(UpdatesHomeCard, InstallAtExitWritesItsJournalLine) {
    Driven d = on(app::Page::Home, [](up::Updater& u) { u.state = st::Ready{release(), false}; });
    d.driver->frame();
    ASSERT_TRUE(d.driver->click_named("Установить при выходе"));
    // get_if gives null for another state, so this also checks that the choice leaves the release
    // ready. The pointer goes into the live updater.
    auto* ready = std::get_if<st::Ready>(&d.app().updater.state);
    ASSERT_TRUE(ready);
    EXPECT_TRUE(ready->install_on_exit);
    // back() on an empty log is undefined, so the test stops here if nothing was written.
    ASSERT_FALSE(d.app().updater.log.empty());
    EXPECT_EQ(d.app().updater.log.back(), "0.9.1 будет установлена при выходе");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test

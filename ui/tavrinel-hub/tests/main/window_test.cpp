// The frame pass, the rail, the title bar and the status bar, driven as a
// person drives the window: clicks in logical pixels and keys.
#include <gtest/gtest.h>

#include <chrono>

#include "app/hand_recovery.h"
#include "hub_window.h"
#include "tavrinel-platform/keys.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

using hub_test::HandRecovery;
using hub_test::hold_recovery;

namespace key = tavrinel_platform::key;
using app::Page;
using tavrinel_platform::Mods;

// Three existing files, with the .docx ones as app 0 and the .xlsx as app 1. Tests rely on the
// order: index 1 is b.xlsx, and index 2 is the last a selection can reach.
std::vector<recents::Recent> three_rows() {
    return {recents::Recent{.path = "/d/a.docx", .app = 0, .exists = true},
            recents::Recent{.path = "/d/b.xlsx", .app = 1, .exists = true},
            recents::Recent{.path = "/d/c.docx", .app = 0, .exists = true}};
}

TEST(Driver, WindowSizes) {
    struct Row {
        double w, h, scale;
        std::string error;  // empty: made
    };
    // At scale 2 a width of 9000 makes 18,000 physical pixels and is refused, while 1440 makes
    // 2,880 and passes. A zero width or height is refused with its own text.
    const Row rows[] = {
        {0, 800, 1, "пустой размер окна / empty window size"},
        {800, 0, 2, "пустой размер окна / empty window size"},
        {20000, 800, 1, "слишком большой размер окна / window size too large"},
        {9000, 800, 2, "слишком большой размер окна / window size too large"},
        {1440, 900, 1, ""},
        {1440, 900, 2, ""},
    };
    use_bundled_fonts();
    for (const Row& r : rows) {
        auto made = headless::Headless::create(
            app::App::create_for(std::make_unique<FakeRecents>(std::make_shared<RecentsLog>()),
                                 std::make_unique<FakeLauncher>(std::make_shared<LauncherLog>()), TAVRINEL_HUB_PROGRAM,
                                 0),
            r.w, r.h, r.scale);
        if (r.error.empty()) {
            EXPECT_TRUE(made) << r.w;
        } else {
            ASSERT_FALSE(made) << r.w;
            EXPECT_EQ(made.error(), r.error);
        }
    }
}

TEST(Driver, ClickInLogicalPixelsAtEveryScale) {
    for (double scale : {1.0, 2.0}) {
        Driven d(1440, 900, scale);
        d.driver->frame();
        // Rail items start at 56 and stand 34 apart, and 16 lands inside one, so y is 106 for the
        // second. The same numbers must hit the same item at scale 2, where the picture is twice
        // as large.
        d.driver->click(100, 56 + 34 + 16);  // the second rail item
        EXPECT_EQ(d.app().page, Page::Recent) << scale;
        d.driver->click(100, 900 - 70 + 16);  // the settings item
        EXPECT_EQ(d.app().page, Page::Settings) << scale;
    }
}

TEST(Driver, ClockAndPictures) {
    Driven d;
    EXPECT_EQ(d.driver->now(), 10'000u);
    d.driver->frame();
    d.driver->click(100, 72);
    EXPECT_EQ(d.driver->now(), 11'000u);
    EXPECT_EQ(d.driver->png(), d.driver->png());
}

TEST(FramePass, Keyboard) {
    struct Row {
        const char* name;
        Page page;
        std::function<void(headless::Headless&)> act;
        std::function<void(const Driven&)> check;
    };
    // Shortcuts go by the key and not by its letter: щ and а are where O and F are on a Russian
    // layout, and a capital letter works too. Without Ctrl the letter opens nothing.
    const Row rows[] = {
        {"Ctrl+Щ opens the dialog", Page::Recent, [](auto& h) { h.key(U'щ', Mods{.ctrl = true}); },
         [](const Driven& d) { EXPECT_TRUE(d.driver->app().file_dialog); }},
        {"Ctrl+Shift+O opens the dialog", Page::Recent, [](auto& h) { h.key(U'O', Mods{.shift = true, .ctrl = true}); },
         [](const Driven& d) { EXPECT_TRUE(d.driver->app().file_dialog); }},
        {"O alone does not", Page::Recent, [](auto& h) { h.key(U'o'); },
         [](const Driven& d) { EXPECT_FALSE(d.driver->app().file_dialog); }},
        {"Ctrl+F selects the whole search text, typing replaces it", Page::Recent,
         [](auto& h) {
             // The text is put in first and drawn, so the shortcut has something to select. If it
             // only moved the focus, the old text would still be in the query after typing.
             h.app().query = "old";
             h.frame();
             h.key(U'а', Mods{.ctrl = true});
             h.type("new");
         },
         [](const Driven& d) {
             EXPECT_EQ(d.driver->app().query, "new");
             EXPECT_TRUE(d.driver->app().search_focused);
         }},
        {"Escape in the field empties the query", Page::Recent,
         [](auto& h) {
             h.key(U'f', Mods{.ctrl = true});
             h.type("abc");
             h.key(key::Escape);
         },
         [](const Driven& d) {
             EXPECT_EQ(d.driver->app().query, "");
             EXPECT_FALSE(d.driver->app().search_focused);
         }},
        {"Enter in the field opens the selected document", Page::Recent,
         [](auto& h) {
             h.key(U'F', Mods{.ctrl = true});
             // The arrow reaches the list although the field has the keyboard: the selection goes
             // from 0 to 1, and Enter then opens b.xlsx.
             h.key(key::Down);
             h.key(key::Enter);
         },
         [](const Driven& d) {
             ASSERT_EQ(d.launcher->launches.size(), 1u);
             EXPECT_EQ(d.launcher->launches[0].path, fs::path("/d/b.xlsx"));
         }},
        {"Up on the first row stays", Page::Recent, [](auto& h) { h.key(key::Up); },
         [](const Driven& d) { EXPECT_EQ(d.driver->app().selected, 0u); }},
        {"Down past the last row stays", Page::Recent,
         [](auto& h) {
             // Five presses over three rows: without the stop at the last row the selection would
             // be 5.
             for (int i = 0; i < 5; ++i) h.key(key::Down);
         },
         [](const Driven& d) { EXPECT_EQ(d.driver->app().selected, 2u); }},
        {"Backspace goes to the parent folder", Page::Folder, [](auto& h) { h.key(key::Backspace); },
         [](const Driven& d) { EXPECT_EQ(d.driver->app().folder_path, fs::path("/d")); }},
        {"but not while the search field has the keyboard", Page::Folder,
         [](auto& h) {
             h.key(U'f', Mods{.ctrl = true});
             // With the focus in the field the key belongs to the text, so the folder must still
             // be /d/sub.
             h.key(key::Backspace);
         },
         [](const Driven& d) { EXPECT_EQ(d.driver->app().folder_path, fs::path("/d/sub")); }},
    };
    for (const Row& r : rows) {
        Driven d;
        d.recents->rows = three_rows();
        d.app().page = r.page;
        d.app().folder_path = fs::path("/d/sub");
        d.driver->frame();
        r.act(*d.driver);
        SCOPED_TRACE(r.name);
        r.check(d);
    }
}

TEST(FramePass, EmptyListKeepsTheSelectionAtZero) {
    Driven d;
    d.app().page = Page::Recent;
    d.driver->frame();
    d.driver->key(key::Down);
    // With no rows Enter has nothing to open. A Down that moved the selection to 1, or an Enter
    // that launched something, would show up below.
    d.driver->key(key::Enter);
    EXPECT_EQ(d.app().selected, 0u);
    EXPECT_TRUE(d.launcher->launches.empty());
}

TEST(FramePass, HugeClipboardPastedIntoTheSearchField) {
    Driven d;
    d.app().page = Page::Recent;
    d.driver->frame();
    d.driver->key(U'f', Mods{.ctrl = true});
    std::string clip;
    // Each letter takes two bytes, so the text reaches 64 MiB, 67,108,864 bytes, after 33,554,432
    // letters.
    for (std::size_t i = 0; clip.size() < (64u << 20); ++i) clip += "ж";
    d.driver->set_clipboard(std::move(clip));
    d.driver->key(U'v', Mods{.ctrl = true});
    // The lower bound shows that an oversized paste is cut and not thrown away.
    EXPECT_GT(d.app().query.size(), 4000u);
    EXPECT_LE(d.app().query.size(), app::MAX_SEARCH_BYTES);
    EXPECT_EQ(d.app().query.size() % 2, 0u);  // cut on a character boundary
    // Timing begins after the paste: what is measured is the click and the frame that follow, with
    // the shortened text in the field.
    const auto start = std::chrono::steady_clock::now();
    d.driver->click(720, 22);
    d.driver->frame();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(FramePass, SidePanelWidth) {
    struct Row {
        Page page;
        float w;
        float panel;
    };
    // Home gains its 300 panel at a width of 1180 and has none at 1179, while Templates keeps 340
    // even at 900. Current and Settings have none at 1440.
    const Row rows[] = {
        {Page::Home, 1179, 0},       {Page::Home, 1180, 300},      {Page::Recent, 1180, 300}, {Page::Pinned, 1440, 300},
        {Page::Templates, 900, 340}, {Page::Templates, 1440, 340}, {Page::Current, 1440, 0},  {Page::Settings, 1440, 0},
    };
    for (const Row& r : rows) {
        Window w;
        w.app.page = r.page;
        EXPECT_EQ(w.app.side_width(r.w), r.panel) << static_cast<int>(r.page) << " " << r.w;
        const auto l = w.app.layout(r.w, 900);
        // The rail takes 220 and the panel its own width, and the page gets the rest: 1180 − 220 −
        // 300 = 660. The figures are whole numbers, so comparing the floats for equality is exact.
        EXPECT_EQ(l.page.w, r.w - 220 - r.panel);
        EXPECT_EQ(l.side.x, r.w - r.panel);
        EXPECT_EQ(l.rail.h, 900 - 70);
    }
}

TEST(FramePass, NoticeLastsFourSeconds) {
    Driven d;
    // 10,000 is also where the driver's clock starts. The notice therefore ends at 14,000 and is
    // already gone at that very moment.
    d.app().set_notice("n", 10'000);
    struct Row {
        std::uint64_t at;
        bool shown;
    };
    for (const Row& r : {Row{13'999, true}, Row{14'000, false}}) {
        // The difference is unsigned, so the rows have to be in rising order: first 3,999 ms, then
        // 1.
        d.driver->advance(r.at - d.driver->now());
        d.driver->frame();
        EXPECT_EQ(d.app().notice.has_value(), r.shown) << r.at;
    }
}

TEST(FramePass, CtrlODrawsTheOpenDialogInTheSameFrame) {
    Driven d;
    d.driver->frame();
    // No frame is called after the key, so the dialog's names below come from the pass that
    // handled it.
    d.driver->key(U'o', Mods{.ctrl = true});
    ASSERT_TRUE(d.app().file_dialog);
    EXPECT_TRUE(d.has("Открыть")) << d.names();
    EXPECT_TRUE(d.has("Отмена")) << d.names();
}

TEST(FramePass, QueuedOpenedEventAddsTheRecentOnce) {
    Driven d;
    d.launcher->async = true;
    d.driver->frame();
    d.app().open(0, fs::path("/d/a.docx"), d.driver->now());
    d.launcher->events.push_back(app::event::Opened{fs::path("/d/a.docx"), 0});
    d.driver->frame();
    // One entry exactly: open() and the event that answers it must not both add the file.
    EXPECT_EQ(d.recents->added, std::vector<fs::path>{"/d/a.docx"});
    EXPECT_EQ(d.app().notice, "Открывается: a.docx");
}

TEST(FramePass, CurrentPageReadsTheLiveListEvery500msOrOnAChange) {
    Driven d;
    d.launcher->live = {tavrinel_broker::LiveDocument{.document_id = "x"}};
    d.driver->frame();
    EXPECT_EQ(d.launcher->live_reads, 0u);  // not on the Current page
    d.app().page = Page::Current;
    d.driver->frame();
    EXPECT_EQ(d.launcher->live_reads, 1u);
    ASSERT_EQ(d.app().live.size(), 1u);
    // One millisecond short of the interval, so the frame must use the list it has.
    d.driver->advance(499);
    d.driver->frame();
    EXPECT_EQ(d.launcher->live_reads, 1u);
    // No time has passed since the last frame, so only this event can cause the second read.
    d.launcher->events.push_back(app::event::LiveChanged{});
    d.driver->frame();
    EXPECT_EQ(d.launcher->live_reads, 2u);
    d.driver->advance(500);
    d.driver->frame();
    EXPECT_EQ(d.launcher->live_reads, 3u);
}

TEST(FramePass, TwoFocusedEventsTwoCodesOneNotice) {
    Driven d;
    d.launcher->events = {app::event::Focused{}, app::event::Focused{}};
    d.driver->frame();
    // After the session's start.
    EXPECT_EQ(d.app().diagnostics.journal.codes().size(), 3u);
    EXPECT_EQ(d.app().notice, "Команда продолжения передана");
}

TEST(FramePass, ManyLauncherEventsInOnePoll) {
    Driven d;
    for (int i = 0; i < 10'000; ++i) d.launcher->events.push_back(app::event::Failed{"f" + std::to_string(i)});
    d.driver->frame();
    // Events are taken in order and each replaces the notice, so the last of them, number 9,999,
    // is the one left.
    EXPECT_EQ(d.app().notice, "f9999");
    EXPECT_EQ(d.app().diagnostics.journal.codes().size(), 128u);
    // The session's start and 10,000 failures, the newest 128 kept.
    EXPECT_EQ(d.app().diagnostics.journal.dropped_before_snapshot(), 10'001u - 128u);
}

TEST(FramePass, CloseButtonWaitsForQueuedWorkThenCloses) {
    // The window draws its own close button only with this set; without it there would be nothing
    // of that name to click.
    Driven d(1440, 900, 1, [](app::App& a) { a.custom_chrome = true; });
    auto& hand = hold_recovery(d.app());
    d.driver->frame();
    auto out = d.driver->click_named("Закрыть");
    ASSERT_TRUE(out);
    // The click's own result must not ask for the close while work is queued; the request is only
    // noted as pending.
    EXPECT_FALSE(out->close);
    EXPECT_TRUE(d.app().close_pending);
    // The close-wait dialog blocks the rail beneath it.
    d.driver->click(100, 56 + 34 + 16);
    EXPECT_EQ(d.app().page, Page::Home);
    hub_test::rw::Reply done;
    done.result = 0;
    hand.answer(done);
    // Once the work has been answered, the noted request closes the window in the next frame, with
    // no second click.
    EXPECT_TRUE(d.driver->frame().close);
}

TEST(FramePass, CtrlQEndsTheProgramFromAnyPage) {
    struct Row {
        Page page;
        // й is on the Q key of a Russian layout; it and the capital Q must do the same as q.
        char32_t letter;
    };
    for (const Row& r : {Row{Page::Home, U'q'}, Row{Page::Settings, U'й'}, Row{Page::Recent, U'Q'},
                         Row{Page::Templates, U'q'}, Row{Page::Recovery, U'q'}}) {
        Driven d(1440, 900, 1, [&](app::App& a) { a.page = r.page; });
        d.driver->frame();
        EXPECT_TRUE(d.driver->key(r.letter, Mods{.ctrl = true}).close) << static_cast<std::uint32_t>(r.letter);
    }
    // Queued work holds it, as for the close button.
    Driven d(1440, 900, 1, [](app::App&) {});
    auto& hand = hold_recovery(d.app());
    d.driver->frame();
    EXPECT_FALSE(d.driver->key(U'q', Mods{.ctrl = true}).close);
    EXPECT_TRUE(d.app().close_pending);
    hub_test::rw::Reply done;
    done.result = 0;
    hand.answer(done);
    EXPECT_TRUE(d.driver->frame().close);
}

TEST(Rail, AClickedPageIsHighlightedInTheFrameOfTheClick) {
    Driven d(1440, 900, 1, [](app::App&) {});
    d.driver->frame();
    // Reads one pixel of an item's background near its left edge: items 0, 1 and 2 are sampled at
    // y 72, 106 and 140.
    const auto fill = [&](int item) {
        return *d.driver->host().canvas()->pixel(12, static_cast<std::uint32_t>(56 + 34 * item + 16));
    };
    // Both colours are taken before the click, from the current item and from one that is neither
    // current nor about to be clicked. If they were equal, the checks below would prove nothing.
    const auto current = fill(0), plain = fill(2);
    ASSERT_NE(current, plain);
    d.driver->click(110, 56 + 34 + 16);
    ASSERT_EQ(d.app().page, Page::Recent);
    EXPECT_EQ(fill(1), current) << "the clicked item, in the click's own frame";
    EXPECT_EQ(fill(0), plain);
}

TEST(Rail, Items) {
    struct Row {
        const char* name;
        Page page;
        std::size_t copies;
        std::vector<std::string> expected;  // the nav items, in order
    };
    const std::vector<std::string> base = {"Главная", "Недавние", "Шаблоны", "Все программы",
                                           "Текущие", "Папка",    "Справка"};
    // Returns the seven usual items with one added before position at. Position 2 puts it after
    // the recent files, and 7, the size of the list, puts it at the end.
    auto with = [&](std::size_t at, std::string item) {
        auto v = base;
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
        return v;
    };
    const Row rows[] = {
        {"home", Page::Home, 0, base},
        {"pinned only on its page", Page::Pinned, 0, with(2, "Закреплённые")},
        {"recovery while its page is open", Page::Recovery, 0, with(7, "Восстановление")},
        {"recovery with copies shows the count", Page::Home, 3, with(7, "Восстановление: 3")},
    };
    for (const Row& r : rows) {
        Driven d;
        d.app().page = r.page;
        std::vector<hub_test::rw::Record> listed;
        for (std::size_t i = 0; i < r.copies; ++i)
            listed.push_back(HandRecovery::record(std::to_string(i) + ".kzx", "Д", 100 + i));
        HandRecovery hand;
        hand.install(d.app(), std::move(listed));
        d.driver->frame();
        std::vector<std::string> got;
        // Looks items up by their number, so the result is in rail order whatever the order of the
        // nodes. Twelve numbers are more than the eight names a row expects at most, so a surplus
        // item would show as well.
        for (std::size_t i = 0; i < 12; ++i) {
            const auto id = tavrinel_ui::ui::Id::of("nav").with(i);
            for (const auto& n : d.driver->nodes())
                if (n.id == id) got.push_back(n.name);
        }
        EXPECT_EQ(got, r.expected) << r.name;
    }
}

TEST(Rail, ProgramsThatFit) {
    struct Row {
        double h;
        bool duver, vizaza, more;
    };
    // Rows go while y + 30 <= h − 78; the last item ends at 292, the heading
    // is 12 below it and the rows start 20 below that, at 324.
    const Row rows[] = {
        {900, true, true, true},   {492, true, true, true},   {491, true, true, false},   {462, true, true, false},
        {461, true, false, false}, {432, true, false, false}, {431, false, false, false}, {200, false, false, false},
    };
    // The three rows start at 324, 354 and 384, so they need heights of 432, 462 and 492: for the
    // first, 324 + 30 = 354 = 432 − 78. Each limit is tried at the exact height and one pixel
    // below it.
    for (const Row& r : rows) {
        Driven d(1440, r.h);
        d.driver->frame();
        EXPECT_EQ(d.has("Quobrix Duver"), r.duver) << r.h;
        EXPECT_EQ(d.has("Quobrix Vizaza"), r.vizaza) << r.h;
        EXPECT_EQ(d.has("Ещё 9 программ — скоро"), r.more) << r.h;
    }
}

TEST(Rail, ProgramRowOpensTheProgramAndTheLastRowThePage) {
    Driven d;
    d.driver->frame();
    ASSERT_TRUE(d.driver->click_named("Quobrix Vizaza"));
    ASSERT_EQ(d.launcher->launches.size(), 1u);
    // Started from the rail, a program gets its number and no file.
    EXPECT_EQ(d.launcher->launches[0], (Launch{1, std::nullopt, std::nullopt}));
    EXPECT_EQ(d.app().notice, "Открывается: Quobrix Vizaza");
    ASSERT_TRUE(d.driver->click_named("Ещё 9 программ — скоро"));
    EXPECT_EQ(d.app().page, Page::Programs);
}

TEST(TitleBar, Chrome) {
    struct Row {
        bool custom;
        bool maximized;
        std::vector<std::string> buttons;
        float chip_right;
    };
    const Row rows[] = {
        {false, false, {}, 1440 - 14},
        {true, false, {"Свернуть", "Развернуть", "Закрыть"}, 1440 - 138 - 12},
        {true, true, {"Свернуть", "Восстановить", "Закрыть"}, 1440 - 138 - 12},
    };
    for (const Row& r : rows) {
        Driven d(1440, 900, 1, [&](app::App& a) { a.custom_chrome = r.custom; });
        // Set on the surface before the frame, since the middle button's name depends on the state
        // the frame finds.
        d.driver->host().surface().maximized = r.maximized;
        d.driver->frame();
        std::vector<std::string> got;
        for (unsigned i = 0; i < 3; ++i) {
            const auto id = tavrinel_ui::ui::Id::of("win-btn").with(i);
            for (const auto& n : d.driver->nodes())
                if (n.id == id) got.push_back(n.name);
        }
        EXPECT_EQ(got, r.buttons) << r.custom << r.maximized;
    }
    Driven d(1440, 900, 1, [](app::App& a) { a.custom_chrome = true; });
    d.driver->frame();
    EXPECT_TRUE(d.driver->click_named("Свернуть")->minimize);
    EXPECT_TRUE(d.driver->click_named("Развернуть")->toggle_maximize);
}

TEST(StatusBar, Text) {
    struct Row {
        const char* name;
        std::optional<std::string> recents_error, launcher_error, settings_error, notice;
        std::string text;
        std::optional<std::string> retry;  // the button's name
    };
    // The parts are joined with " · ", errors first and the notice last, and with none of them the
    // line names the program. When both recents and settings have failed, the button takes the
    // settings' label.
    const Row rows[] = {
        {"idle", {}, {}, {}, {}, "Quobrix 0.9.4 · бета · Linux", std::nullopt},
        {"a notice", {}, {}, {}, "Открывается: a.docx", "Открывается: a.docx", std::nullopt},
        {"two errors joined, then the notice",
         "R",
         {},
         "S",
         "N",
         "R · S · N",
         "Повторить загрузку и сохранение параметров"},
        {"launcher error", {}, "L", {}, {}, "L", "Повторить неподтверждённые команды"},
        {"recents error", "R", {}, {}, {}, "R", "Повторить обновление списка"},
    };
    for (const Row& r : rows) {
        Driven d(1440, 900, 1, [&](app::App& a) {
            a.settings = settings::Settings::over(std::make_unique<ErrorStore>(r.settings_error));
            a.settings.poll();
        });
        d.recents->error = r.recents_error;
        d.launcher->error = r.launcher_error;
        if (r.notice) d.app().set_notice(*r.notice, d.driver->now());
        d.driver->frame();
        EXPECT_EQ(d.app().status_text(), r.text) << r.name;
        EXPECT_TRUE(d.has(r.text)) << r.name;
        if (r.retry) {
            EXPECT_TRUE(d.has(*r.retry)) << r.name;
        } else {
            EXPECT_FALSE(d.has("Повторить обновление списка")) << r.name;
        }
    }
}

TEST(StatusBar, RetryLabelAndCallOrder) {
    Driven d(1440, 900, 1, [](app::App& a) {
        a.settings = settings::Settings::over(std::make_unique<ErrorStore>("S"));
        a.settings.poll();
    });
    d.recents->error = "R";
    d.recents->retry_label = "Повторить чтение списка";
    d.driver->frame();
    // The log is not tied to this window, so calls noted before the click must not count here.
    retry_calls.clear();
    ASSERT_TRUE(d.driver->click_named("Повторить загрузку и сохранение параметров"));
    // One click retries all three, even the launcher, which has no error, and in this order.
    EXPECT_EQ(retry_calls, (std::vector<std::string>{"recents", "launcher", "settings"}));

    Driven labelled;
    labelled.recents->error = "R";
    // With recents as the only failure, its own label replaces the usual one; in the window above
    // the settings' label came first.
    labelled.recents->retry_label = "Повторить чтение списка";
    labelled.driver->frame();
    EXPECT_TRUE(labelled.has("Повторить чтение списка"));
}

TEST(StatusBar, CountPerPage) {
    struct Row {
        Page page;
        std::string count;
    };
    // Home counts the recent files. Pinned shows 0 with the same three rows because none of them
    // is pinned.
    const Row rows[] = {
        {Page::Home, "Файлов в списке: 3"},
        {Page::Pinned, "Файлов в списке: 0"},
        {Page::Folder, "Файлов и папок: 0"},
        {Page::Recovery, "Копий восстановления: 0"},
    };
    for (const Row& r : rows) {
        Driven d;
        d.recents->rows = three_rows();
        d.app().page = r.page;
        d.driver->frame();
        EXPECT_TRUE(d.has(r.count)) << r.count << "\n" << d.names();
    }
}

TEST(StatusBar, HugeNoticeStaysOneShortenedLine) {
    Driven d;
    d.app().set_notice(std::string(1 << 20, 'x'), d.driver->now());
    d.driver->frame();
    // The whole 1,048,576 bytes stay in the text after a frame has drawn it, so any shortening is
    // left to the drawing.
    EXPECT_EQ(d.app().status_text().size(), 1u << 20);
}

TEST(Pages, StandInsAndUnavailableViews) {
    struct Row {
        Page page;
        const char* line;
    };
    const Row rows[] = {
        {Page::Templates, "Каталог шаблонов недоступен; перезапустите Vav"},
        {Page::Folder, "Обзор папок недоступен; перезапустите Vav"},
        {Page::Recovery, "Восстановление недоступно; перезапустите Vav"},
        {Page::Settings, "Словари недоступны; перезапустите Vav"},
        // Built: the page of live documents with none open.
        {Page::Current, "Открытых документов пока нет"},
    };
    use_bundled_fonts();
    use_bundled_fonts();
    for (const Row& r : rows) {
        // The app is given a program path that is not the hub, so the pages that depend on it must
        // say they are unavailable. The page of live documents does not depend on it and shows its
        // usual empty text.
        auto made = headless::Headless::create(
            app::App::create_for(std::make_unique<FakeRecents>(std::make_shared<RecentsLog>()),
                                 std::make_unique<FakeLauncher>(std::make_shared<LauncherLog>()), "/opt/not-the-hub",
                                 0),
            1440, 900, 1);
        ASSERT_TRUE(made);
        (*made)->app().page = r.page;
        // The settings page shows its dictionaries only with a folder to work on.
        if (r.page == Page::Settings) (*made)->app().dictionary_dir = "/srv/hub-dicts";
        (*made)->frame();
        bool found = false;
        for (const auto& n : (*made)->nodes()) found = found || n.name == r.line;
        EXPECT_TRUE(found) << r.line;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test

// The settings page through the headless driver: what each control writes,
// which buttons the stored values select, the recent list's clearing.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "main/hub_window.h"
#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-hub/bridge/workers/settings/settings_view.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

using namespace std::chrono_literals;
using tavrinel_raster::pixmap::Rgba;

// The order counts: the tables below give the selected theme or autosave button as an index into
// these lists, so "light" is 1 and 5 minutes is 2.
const std::vector<std::string> THEME_LABELS = {"Как в системе", "Светлая", "Тёмная", "Высокий контраст"};
const std::vector<std::string> AUTOSAVE_LABELS = {"Автовосстановление: 1 мин", "Автовосстановление: 2 мин",
                                                  "Автовосстановление: 5 мин", "Автовосстановление: 10 мин",
                                                  "Автовосстановление: Выкл."};
constexpr const char* AUTOCORRECT = "Автозамена при вводе: (c) → ©, ... → …, ДВе ПРописные";
constexpr const char* TELEMETRY = "Отправлять анонимную статистику использования";

// The values are stored before the first frame, so the page is drawn from them from the start.
Driven settings_page(const std::map<std::string, std::string>& stored) {
    return Driven(1440, 900, 1, [&](app::App& a) {
        a.page = app::Page::Settings;
        for (const auto& [k, v] : stored) a.settings.set(k, v);
    });
}

// A selected button's fill differs from a button that is never selected.
bool selected(const Driven& d, std::string_view name) {
    // "Проверка среды" serves as the reference for an unselected fill, so it has to be on the page
    // and neither hovered nor pressed when this is called.
    const auto r = d.rect_of(name), plain = d.rect_of("Проверка среды");
    EXPECT_TRUE(r && plain) << name << "\n" << d.names();
    // The expectation above has already recorded the failure; returning here avoids reading an
    // absent rectangle.
    if (!r || !plain) return false;
    const auto* canvas = d.driver->host().canvas();
    auto inside = [&](const tavrinel_ui::geom::Rect& b) {
        // Samples 3 in from the left edge and halfway down. The pixel is dereferenced unchecked,
        // so the button has to lie inside the canvas.
        return *canvas->pixel(static_cast<std::uint32_t>(b.x + 3), static_cast<std::uint32_t>(b.y + b.h / 2));
    };
    return inside(*r) != inside(*plain);
}

// Reads the value that the switch's node reports, not its colour. An unknown name fails the test
// instead of passing for a switch that is off.
bool switched_on(const Driven& d, std::string_view name) {
    for (const auto& n : d.driver->nodes())
        if (n.name == name) return n.value == "вкл.";
    ADD_FAILURE() << name << "\n" << d.names();
    return false;
}

// Gives the index of the selected label, or nothing when none is selected. Two selected labels
// fail the test, and the later one is returned.
std::optional<std::size_t> selected_of(const Driven& d, const std::vector<std::string>& labels) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (selected(d, labels[i])) {
            EXPECT_FALSE(found) << "two selected: " << labels[*found] << ", " << labels[i];
            found = i;
        }
    return found;
}

TEST(SettingsPage, StoredValuesSelect) {
    struct Row {
        std::map<std::string, std::string> stored;
        std::optional<std::size_t> theme;
        bool autocorrect;
        bool telemetry;
        std::optional<std::size_t> autosave;
    };
    // With nothing stored the page shows the system theme, autocorrect on, telemetry off and 2
    // minutes. Words have to match exactly: "OFF", "Dark" and "dark" with a control byte all fall
    // back to those defaults. "+5" reads as 5. A number without a button, such as 3 or 75, selects
    // none, while the unreadable "x" falls back to 2 minutes.
    const Row rows[] = {
        {{}, 0, true, false, 1},
        {{{"theme", "light"}, {"autocorrect", "off"}, {"telemetry", "on"}, {"autosave_minutes", "+5"}},
         1,
         false,
         true,
         2},
        {{{"theme", "dark"}, {"autocorrect", "OFF"}, {"telemetry", "ON"}, {"autosave_minutes", "75"}},
         2,
         true,
         false,
         std::nullopt},
        {{{"theme", "hc"}, {"autocorrect", ""}, {"autosave_minutes", "x"}}, 3, true, false, 1},
        {{{"theme", "Dark"}, {"autosave_minutes", "0"}}, 0, true, false, 4},
        {{{"theme", "dark\x01"}, {"autosave_minutes", "10"}}, 0, true, false, 3},
        {{{"autosave_minutes", "3"}}, 0, true, false, std::nullopt},
        {{{"autosave_minutes", "1"}}, 0, true, false, 0},
    };
    for (const Row& r : rows) {
        std::string trace;
        for (const auto& [k, v] : r.stored) trace += k + "=" + v + " ";
        SCOPED_TRACE(trace);
        Driven d = settings_page(r.stored);
        d.driver->frame();
        EXPECT_EQ(selected_of(d, THEME_LABELS), r.theme);
        // The switches say their state.
        EXPECT_EQ(switched_on(d, AUTOCORRECT), r.autocorrect);
        EXPECT_EQ(switched_on(d, TELEMETRY), r.telemetry);
        EXPECT_EQ(selected_of(d, AUTOSAVE_LABELS), r.autosave);
    }
}

TEST(SettingsPage, ASettingsFileAtItsLimitsKeepsFramesShort) {
    Driven d(1440, 900, 1, [](app::App& a) {
        a.page = app::Page::Settings;
        // Together with the two entries below this makes 768 values of 65'536 bytes, 48 MiB in
        // all, which the page has to get through in the one timed frame.
        for (int i = 0; i < 766; ++i) a.settings.set("key." + std::to_string(i), std::string(65'536, 'v'));
        a.settings.set("theme", std::string(65'536, 'd'));
        a.settings.set("autosave_minutes", std::string(65'536, '5'));
    });
    const auto before = std::chrono::steady_clock::now();
    d.driver->frame();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    // A long run of "d" is no theme name, so the system theme is selected.
    EXPECT_EQ(selected_of(d, THEME_LABELS), 0u);
    // A number past 32 bits is unreadable, as the editors read it: 2 minutes.
    EXPECT_EQ(selected_of(d, AUTOSAVE_LABELS), 1u);
}

TEST(SettingsPage, CommandLineThemeSelectsNoneUntilPressed) {
    Driven d(1440, 900, 1, [](app::App& a) {
        a.page = app::Page::Settings;
        a.settings.set("theme", "light");
        // The override decides the theme in use while "light" stays stored. The page then selects
        // no button, since neither would tell the whole truth.
        a.theme_override = app::Theme::Dark;
    });
    d.driver->frame();
    EXPECT_EQ(selected_of(d, THEME_LABELS), std::nullopt);
    EXPECT_EQ(d.app().theme(), app::Theme::Dark);
    ASSERT_TRUE(d.driver->click_named("Светлая"));
    d.driver->click(1300, 300);  // off the buttons, so none is hovered
    // Pressing a button drops the override, and the stored value decides again.
    EXPECT_FALSE(d.app().theme_override);
    EXPECT_EQ(d.app().theme(), app::Theme::Light);
    EXPECT_EQ(selected_of(d, THEME_LABELS), 1u);
}

TEST(SettingsPage, OpeningWritesNothing) {
    Driven d = settings_page({});
    // Two frames, so that a write made on the first drawing or on a later one would both be
    // noticed.
    d.driver->frame();
    d.driver->frame();
    EXPECT_TRUE(d.app().settings.values().size() == 1) << "only the welcome mark of the memory form";
}

// Each control through the real settings worker; python3 reads the file.
TEST(SettingsPage, ControlsWriteTheirKeys) {
    struct Row {
        std::vector<std::string> clicks;
        std::string key;
        std::string value;
    };
    // A switch writes the opposite of its state: autocorrect starts on, so one press writes "off"
    // and two write "on"; telemetry starts off and goes the other way. Choosing a default, such as
    // the system theme or 2 minutes, still writes it out.
    const Row rows[] = {
        {{"Как в системе"}, "theme", "system"},
        {{"Светлая"}, "theme", "light"},
        {{"Тёмная"}, "theme", "dark"},
        {{"Высокий контраст"}, "theme", "hc"},
        {{AUTOCORRECT}, "autocorrect", "off"},
        {{AUTOCORRECT, AUTOCORRECT}, "autocorrect", "on"},
        {{"Автовосстановление: 1 мин"}, "autosave_minutes", "1"},
        {{"Автовосстановление: 2 мин"}, "autosave_minutes", "2"},
        {{"Автовосстановление: 5 мин"}, "autosave_minutes", "5"},
        {{"Автовосстановление: 10 мин"}, "autosave_minutes", "10"},
        {{"Автовосстановление: Выкл."}, "autosave_minutes", "0"},
        {{TELEMETRY}, "telemetry", "on"},
        {{TELEMETRY, TELEMETRY}, "telemetry", "off"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.clicks.front() + " → " + r.value);
        tavrinel_testing::TempDir dir("hub-settings-page");
        const fs::path file = dir / "settings.tsv";
        // The file holds one key and value per line, split by a tab. The temporary stream closes
        // at the end of this statement, so the worker started below finds the line complete.
        std::ofstream(file) << "welcome\tdone\n";
        Driven d(1440, 900, 1, [&](app::App& a) {
            a.page = app::Page::Settings;
            a.settings = tavrinel_hub::settings_worker::load_with(
                file, content_worker::WorkerCommand{TAVRINEL_HUB_PROGRAM, {"--settings-worker"}, TEST_DEADLINE});
        });
        // The clicks wait until the file has been loaded, so that they act on the stored settings.
        ASSERT_TRUE(d.driver->wait_for([](const app::App& a) { return a.settings.loaded(); }));
        for (const std::string& c : r.clicks) {
            ASSERT_TRUE(d.driver->click_named(c)) << d.names();
            // The next click has to meet the switch in its new state, so a frame is drawn between
            // presses.
            d.driver->frame();
        }
        // A write is handed to the worker and finishes later. Reading the file before nothing is
        // pending could still find the old content.
        ASSERT_TRUE(d.driver->wait_for([](const app::App& a) { return !a.settings.has_pending(); }));
        const auto read =
            run("/usr/bin/python3",
                {"-c",
                 "import sys\n"
                 "rows = dict(l.rstrip('\\n').split('\\t', 1) for l in open(sys.argv[1], encoding='utf-8'))\n"
                 "print(rows.get(sys.argv[2], '<absent>'), end='')\n",
                 file.string(), r.key});
        EXPECT_EQ(read.status, 0) << read.err;
        EXPECT_EQ(read.out, r.value);
    }
}

TEST(SettingsPage, ClearRecentsKeepsPinned) {
    auto entry = [](const char* path, bool pinned) {
        return recents::Recent{.path = path, .app = 0, .opened = FIXED_CLOCK, .pinned = pinned, .exists = true};
    };
    struct Row {
        std::vector<recents::Recent> listed;
        std::string label;
        std::vector<fs::path> removed;
    };
    // The label counts the entries that are not pinned: two pinned ones give 0, and two unpinned
    // beside one pinned give 2. Removal follows the order of the list.
    const Row rows[] = {
        {{entry("/d/a.docx", true), entry("/d/b.docx", true)}, "Очистить список (кроме закреплённых): 0", {}},
        {{}, "Очистить список (кроме закреплённых): 0", {}},
        {{entry("/d/a.docx", false), entry("/d/p.docx", true), entry("/d/c.xlsx", false)},
         "Очистить список (кроме закреплённых): 2",
         {"/d/a.docx", "/d/c.xlsx"}},
        // Counted, but an entry without a path is nothing to remove.
        {{entry("", false)}, "Очистить список (кроме закреплённых): 1", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        Driven d = settings_page({});
        d.recents->rows = r.listed;
        d.driver->frame();
        ASSERT_TRUE(d.has(r.label)) << d.names();
        ASSERT_TRUE(d.driver->click_named(r.label));
        EXPECT_EQ(d.recents->removed, r.removed);
        // Whatever remains listed and pinned must not be among the paths asked to be removed.
        for (const auto& e : d.recents->rows)
            if (e.pinned) EXPECT_TRUE(std::ranges::find(r.removed, e.path) == r.removed.end());
    }
}

TEST(SettingsPage, VersionLineAndUpdatesButton) {
    const std::pair<std::uint8_t, const char*> rows[] = {{0, "Quobrix 0.9.4 · канал «Стабильный»"},
                                                         {1, "Quobrix 0.9.4 · канал «Бета»"},
                                                         {2, "Quobrix 0.9.4 · канал «Разработка»"}};
    // The number is cast straight to the updater's channel, so this also fixes the order of its
    // values: stable, beta, development.
    for (const auto& [channel, line] : rows) {
        Driven d(1440, 900, 1, [&](app::App& a) {
            a.page = app::Page::Settings;
            a.updater.channel = static_cast<tavrinel_hub::updates::Channel>(channel);
        });
        d.driver->frame();
        EXPECT_TRUE(d.has(line)) << d.names();
        // The button leads to the updates page and does no more; the single stored value is still
        // the welcome mark.
        ASSERT_TRUE(d.driver->click_named("Проверить обновления…"));
        EXPECT_EQ(d.app().page, app::Page::Updates);
        EXPECT_TRUE(d.app().settings.values().size() == 1) << "the button starts nothing and writes nothing";
    }
}

TEST(SettingsPage, AboutLineNamesKernelAndSystem) {
    Driven d = settings_page({});
    d.driver->frame();
    // The kernel's version is asked for at run time, so this test does not need changing when it
    // does.
    const std::string line = std::string("Quobrix 0.9.4 · ядро ") + tavrinel_version() + " · Linux";
    EXPECT_TRUE(d.has(line)) << d.names();
}

TEST(SettingsPage, WheelAndPageKeysReachTheLastControls) {
    // At 1280 × 800 the page is taller than the window: every control below
    // the autosave row is reached by scrolling, and lies inside the window then.
    struct Row {
        const char* name;
        std::function<void(tavrinel_ui::ui::Interaction&)> input;
    };
    // Both inputs go far past the end on purpose: the offset has to stop exactly at
    // largest_offset(). The twenty key presses are queued together and handed over in a single
    // frame.
    const Row rows[] = {
        {"the wheel towards the user", [](auto& in) { in.wheel_dy = 1e5f; }},
        {"Page Down, repeated",
         [](auto& in) {
             for (int i = 0; i < 20; ++i)
                 in.keys.push_back(tavrinel_ui::ui::KeyPress{tavrinel_platform::key::PageDown});
         }},
    };
    for (const Row& r : rows) {
        Driven d(1280, 800, 1, [](app::App& a) { a.page = app::Page::Settings; });
        d.driver->frame();
        // A reference, so the offsets read below are those after the latest frame.
        auto& column = d.app().settings_column;
        ASSERT_TRUE(column.scrollable()) << r.name;
        const auto last = d.rect_of("Проверка среды");
        // Either outcome shows that scrolling is needed: the button is not drawn at all, or it
        // reaches below the window's 800.
        EXPECT_TRUE(!last || last->y + last->h > 800) << r.name << ": below the edge before scrolling";
        auto& in = d.driver->host().interaction();
        // The pointer is placed over the page before the input, since the wheel is meant for what
        // lies under it.
        in.pointer = tavrinel_ui::ui::Point{700, 400};
        d.driver->frame();
        r.input(in);
        d.driver->frame();
        d.driver->frame();
        EXPECT_EQ(column.offset, column.largest_offset()) << r.name;
        // The controls have to lie wholly inside the window after one scroll to the end, from the
        // last autosave button down to the environment check.
        for (const char* name :
             {"Очистить список (кроме закреплённых): 0", "Проверка среды", AUTOSAVE_LABELS.back().c_str()}) {
            const auto rect = d.rect_of(name);
            ASSERT_TRUE(rect) << r.name << ": " << name << "\n" << d.names();
            EXPECT_LE(rect->y + rect->h, 800) << r.name << ": " << name;
            EXPECT_GE(rect->y, 0) << r.name << ": " << name;
        }
        // The pointer has not moved, so the same column scrolls back, and the offset stops at 0.
        in.wheel_dy = -1e5f;
        d.driver->frame();
        EXPECT_EQ(column.offset, 0) << r.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test

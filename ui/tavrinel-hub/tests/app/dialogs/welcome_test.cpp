// The first-run welcome over the real App in the headless driver: when it
// opens, what it writes and in which order, its keys, its card's size, the
// close-wait dialog over it and its default-apps step.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "app/hand_recovery.h"
#include "main/hub_window.h"
#include "tavrinel-hub/bridge/workers/settings/settings_view.h"
#include "tavrinel-platform/keys.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

using hub_test::hold_recovery;

using namespace std::chrono_literals;
namespace key = tavrinel_platform::key;

// A store that takes every write at once and keeps their order.
class RecordingStore final : public settings::SettingsStore {
  public:
    // The list of writes is shared with the test, which can go on reading it after the store has
    // moved into the app.
    RecordingStore(std::shared_ptr<std::vector<std::string>> writes, settings::Values values)
        : writes_(std::move(writes)), values_(std::move(values)) {}
    std::string debug() const override { return "recording"; }
    // Records the write but leaves values_ alone, so a later snapshot never reflects it.
    bool set(std::string_view key, std::string_view value) override {
        writes_->push_back(std::string(key) + "=" + std::string(value));
        return true;
    }
    // Hands out the initial values as revision 1, then nothing more to a caller that has seen that
    // revision.
    std::optional<settings::SettingsSnapshot> snapshot(std::uint64_t seen) override {
        if (seen == 1) return std::nullopt;
        return settings::SettingsSnapshot{std::nullopt, 1, values_, true};
    }
    bool is_busy() override { return false; }
    bool has_pending() override { return false; }
    void retry() override {}
    void set_waker(Waker) override {}

  private:
    std::shared_ptr<std::vector<std::string>> writes_;
    settings::Values values_;
};

// Runs the app over a recording store. writes is declared before d because d's setup function
// passes it to the store.
struct Welcome {
    std::shared_ptr<std::vector<std::string>> writes = std::make_shared<std::vector<std::string>>();
    Driven d;
    explicit Welcome(settings::Values values = {}, double w = 1440, double h = 900,
                     const std::function<void(app::App&)>& more = {})
        : d(w, h, 1, [&](app::App& a) {
              a.settings = settings::Settings::over(std::make_unique<RecordingStore>(writes, values));
              // Runs after the settings are in place, so a test can change anything set up before
              // it.
              if (more) more(a);
          }) {
        d.driver->frame();
    }
    // Two names are needed: the first step has no "Назад" and the last no "Пропустить", but each
    // step has at least one of them.
    bool shown() const { return d.has("Пропустить") || d.has("Назад"); }
    // Clicks forward from wherever the welcome stands, so the final check holds only when it is
    // called on step 0.
    void to_step(std::size_t step) {
        for (std::size_t i = 0; i < step; ++i) ASSERT_TRUE(d.driver->click_named("Далее"));
        d.driver->frame();
        ASSERT_EQ(d.app().welcome, step);
    }
};

TEST(Welcome, OpensUnlessDone) {
    // Only the exact value "done" keeps the welcome closed. Another case, a trailing space, an
    // empty value or an absent key all open it.
    const std::pair<std::optional<std::string>, bool> rows[] = {
        {"done", false}, {"DONE", true}, {"", true}, {"done ", true}, {"yes", true}, {std::nullopt, true},
    };
    for (const auto& [value, shown] : rows) {
        SCOPED_TRACE(value.value_or("<absent>"));
        settings::Values values;
        if (value) values["welcome"] = *value;
        Welcome w(values);
        EXPECT_EQ(w.d.app().welcome.has_value(), shown);
        EXPECT_EQ(w.shown(), shown) << w.d.names();
    }
}

// The app keeps its default settings here, with no store put in their place, and the welcome must
// stay away.
TEST(Welcome, MemorySettingsNeverShowIt) {
    Driven d;
    d.driver->frame();
    EXPECT_FALSE(d.app().welcome);
}

TEST(Welcome, EndingWritesInOrder) {
    struct Row {
        const char* name;
        std::function<void(Welcome&)> act;
        std::vector<std::string> writes;
    };
    // A theme is written at the click, the other two keys only at the end, with "welcome" last.
    // Consent counts only when the last step is finished by Enter or its button: Escape after
    // consenting still writes "telemetry=off".
    const Row rows[] = {
        {"dark, then skip",
         [](Welcome& w) {
             ASSERT_TRUE(w.d.driver->click_named("Тёмная"));
             ASSERT_TRUE(w.d.driver->click_named("Пропустить"));
         },
         {"theme=dark", "telemetry=off", "welcome=done"}},
        {"Escape on the first step",
         [](Welcome& w) { w.d.driver->key(key::Escape); },
         {"telemetry=off", "welcome=done"}},
        {"consent, then Escape",
         [](Welcome& w) {
             w.to_step(4);
             ASSERT_TRUE(w.d.driver->click_named("Отправлять анонимную статистику использования"));
             w.d.driver->key(key::Escape);
         },
         {"telemetry=off", "welcome=done"}},
        {"consent, then Enter",
         [](Welcome& w) {
             w.to_step(4);
             ASSERT_TRUE(w.d.driver->click_named("Отправлять анонимную статистику использования"));
             w.d.driver->key(key::Enter);
         },
         {"telemetry=on", "welcome=done"}},
        {"consent twice, then the button",
         [](Welcome& w) {
             w.to_step(4);
             ASSERT_TRUE(w.d.driver->click_named("Отправлять анонимную статистику использования"));
             ASSERT_TRUE(w.d.driver->click_named("Отправлять анонимную статистику использования"));
             ASSERT_TRUE(w.d.driver->click_named("Начать работу"));
         },
         {"telemetry=off", "welcome=done"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Welcome w;
        ASSERT_TRUE(w.d.app().welcome);
        r.act(w);
        // Compares the whole list, so an extra, repeated or reordered write fails as well.
        EXPECT_EQ(*w.writes, r.writes);
        EXPECT_FALSE(w.d.app().welcome);
    }
}

// The consent is a switch that shows its state, off until it is clicked.
TEST(Welcome, TheConsentSwitchShowsItsState) {
    constexpr const char* CONSENT = "Отправлять анонимную статистику использования";
    Welcome w;
    w.to_step(4);
    const auto value = [&]() -> std::string {
        for (const auto& n : w.d.driver->nodes())
            if (n.name == CONSENT) return n.value;
        return "<absent>";
    };
    const auto knob = [&] {
        const auto r = w.d.rect_of(CONSENT);
        EXPECT_TRUE(r);
        // A lambda that returns a value can't use a fatal assertion, so a missing switch is
        // reported above and a blank colour returned.
        if (!r) return tavrinel_raster::pixmap::Rgba{};
        // The track's right end: the knob is there only while it is on.
        return *w.d.driver->host().canvas()->pixel(static_cast<std::uint32_t>(r->x + 34 - 9),
                                                   static_cast<std::uint32_t>(r->y + r->h / 2));
    };
    EXPECT_EQ(value(), "выкл.");
    const auto off = knob();
    ASSERT_TRUE(w.d.driver->click_named(CONSENT));
    EXPECT_EQ(value(), "вкл.");
    EXPECT_NE(knob(), off);
    ASSERT_TRUE(w.d.driver->click_named(CONSENT));
    EXPECT_EQ(value(), "выкл.");
    EXPECT_EQ(knob(), off);
}

TEST(Welcome, DarkThemeStaysAfterSkipping) {
    // Starts with an override in force: choosing a theme has to clear it, or the choice would be
    // stored without being shown.
    Welcome w({}, 1440, 900, [](app::App& a) { a.theme_override = app::Theme::HighContrast; });
    ASSERT_TRUE(w.d.driver->click_named("Тёмная"));
    EXPECT_FALSE(w.d.app().theme_override);
    ASSERT_TRUE(w.d.driver->click_named("Пропустить"));
    EXPECT_EQ(w.d.app().theme(), app::Theme::Dark);
}

TEST(Welcome, StepsAndKeys) {
    Welcome w;
    w.d.driver->key(key::Enter);
    EXPECT_EQ(w.d.app().welcome, 1u);
    EXPECT_TRUE(w.d.has("Русский (Россия)"));
    ASSERT_TRUE(w.d.driver->click_named("Назад"));
    EXPECT_EQ(w.d.app().welcome, 0u);
    EXPECT_FALSE(w.d.has("Назад"));
    // Typed text and other keys go nowhere while it is open.
    w.d.driver->type("abc");
    // The open-file shortcut must not reach the page below, just as the typed letters must not
    // reach its search.
    w.d.driver->key('o', tavrinel_platform::Mods{.ctrl = true});
    EXPECT_EQ(w.d.app().query, "");
    EXPECT_FALSE(w.d.app().file_dialog);
    // The click on "Назад" returned to step 0, which to_step needs.
    w.to_step(3);
    EXPECT_TRUE(w.d.has("Войти в Quobrix ID (пока недоступно)"));
    w.d.driver->key(key::Enter);
    EXPECT_TRUE(w.d.has("Начать работу"));
    EXPECT_FALSE(w.d.has("Пропустить"));
    // Moving between the steps stores nothing, since no theme was chosen and the welcome hasn't
    // ended.
    EXPECT_TRUE(w.writes->empty());
}

// The card is 640 × 420 and centred: at 1440 × 900 it starts at (1440 − 640) / 2 = 400 and (900 −
// 420) / 2 = 240. At 672 × 452 the margins are exactly 16; below that they stay and the card
// shrinks, to 400 − 32 = 368 high in the last row.
TEST(Welcome, CardSize) {
    struct Row {
        double w, h;
        float skip_x, skip_y;
    };
    // The skip button sits 32 in from the card's left and 60 up from its bottom.
    const Row rows[] = {
        {1440, 900, 400 + 32, 240 + 420 - 60},
        {672, 452, 16 + 32, 16 + 420 - 60},
        {600, 400, 16 + 32, 16 + 368 - 60},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.w) + " × " + std::to_string(r.h));
        Welcome w({}, r.w, r.h);
        const auto skip = w.d.rect_of("Пропустить");
        ASSERT_TRUE(skip) << w.d.names();
        EXPECT_EQ(skip->x, r.skip_x);
        EXPECT_EQ(skip->y, r.skip_y);
    }
}

TEST(Welcome, UnderTheCloseWaitItStaysOpen) {
    // The held recovery makes request_close() refuse and show the waiting dialog instead of
    // closing.
    Welcome w({}, 1440, 900, [](app::App& a) { hold_recovery(a); });
    ASSERT_TRUE(w.shown());
    EXPECT_FALSE(w.d.app().request_close());
    w.d.driver->frame();
    EXPECT_TRUE(w.d.has("Остаться")) << w.d.names();
    EXPECT_FALSE(w.shown());
    // Hidden isn't ended: the step is kept while the other dialog is drawn, so the welcome returns
    // after "Остаться".
    EXPECT_TRUE(w.d.app().welcome);
    ASSERT_TRUE(w.d.driver->click_named("Остаться"));
    w.d.driver->frame();
    EXPECT_TRUE(w.shown());
}

TEST(Welcome, TwoClicksStartOneHandOff) {
    auto spawned = std::make_shared<std::vector<std::function<void()>>>();
    Welcome w({}, 1440, 900, [&](app::App& a) {
        auto hooks = file_defaults::standard_hooks();
        // Keeps the body instead of running it and reports a started thread, so the hand-off stays
        // in progress for as long as the test needs.
        hooks.spawn = [spawned](std::function<void()> body) {
            spawned->push_back(std::move(body));
            return std::optional<std::string>();
        };
        a.file_defaults = file_defaults::FileDefaults(hooks);
        // Set after the assignment above, which replaces the whole object and this flag with it.
        a.file_defaults.allowed = true;
    });
    w.to_step(2);
    EXPECT_TRUE(
        w.d.has("Можно пропустить: Word и Excel останутся по умолчанию, Quobrix будет в «Открыть в программе»."));
    ASSERT_TRUE(w.d.driver->click_named("Сделать Quobrix программой по умолчанию"));
    w.d.driver->frame();
    EXPECT_TRUE(w.d.has("Назначаем…"));
    // The button is still there under its new name, and clicking it must not spawn a second body.
    ASSERT_TRUE(w.d.driver->click_named("Назначаем…"));
    EXPECT_EQ(spawned->size(), 1u);
    ASSERT_TRUE(w.d.driver->click_named("Назад"));
    // Runs the kept body on another thread, as a real spawn would, while the welcome shows a
    // different step. The join means the body has finished before the test goes on.
    std::thread(spawned->front()).join();
    // Returns from step 1 to the default-apps step, where the answer that came in the meantime
    // must be shown.
    w.d.driver->key(key::Enter);
    const std::string answer = std::string("Не удалось начать: ") + file_defaults::TEXT_NO_PAGE;
    ASSERT_TRUE(w.d.driver->wait_for([](const app::App& a) { return a.file_defaults.result().has_value(); }));
    w.d.driver->frame();
    EXPECT_TRUE(w.d.has(answer)) << w.d.names();
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test

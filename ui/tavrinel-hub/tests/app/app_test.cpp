/*
 * Checks the hub's App through its state and return values, without drawing a frame through the
 * headless driver. Fake recents and launchers, a store with fixed answers, a sleeping worker and
 * held back-end requests bring the App into a known state; a test then asks it for its theme, its
 * texts or whether it may close. The table tests make a new Window for each row where state could
 * carry over. Tip numbers and child identities are checked as plain functions beside them.
 */
#include "tavrinel-hub/app/app.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>

#include "fakes.h"
#include "hand_dictionary.h"
#include "hand_recovery.h"
#include "tavrinel-ui/ui.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

using app::App;
using app::Theme;

// The child process count is taken before anything is built and compared after a bare App and
// again after a Window, so a worker started by either constructor shows up here.
TEST(AppState, NewWindowStartsNoProcessAndFillsItsDefaults) {
    const Children before = children();
    App plain = App::create(std::make_unique<FakeRecents>(std::make_shared<RecentsLog>()),
                            std::make_unique<FakeLauncher>(std::make_shared<LauncherLog>()));
    EXPECT_EQ(children().all, before.all);
    Window w;
    EXPECT_EQ(children().all, before.all);
    EXPECT_EQ(w.app.page, app::Page::Home);
    EXPECT_EQ(w.app.title_inset, 78.0f);
    EXPECT_FALSE(w.app.custom_chrome);
    EXPECT_FALSE(w.app.notice);
    EXPECT_FALSE(w.app.previews->pending());
    EXPECT_EQ(w.app.content->pending_count(), 0u);
    EXPECT_FALSE(w.app.folder_view);  // made when the folder page is first shown
    EXPECT_TRUE(w.app.folder_command);
    EXPECT_FALSE(w.app.gallery.unavailable);
}

// The program path given here yields no worker command. The gallery reports that at creation, but
// the folder, recovery and dictionary texts appear only once their page or directory is set and
// their activation or frame call has run.
TEST(AppState, UnformableWorkerCommandLeavesTheFourUnavailableTextsAndTheRestWorks) {
    auto recents = std::make_shared<RecentsLog>();
    auto launcher = std::make_shared<LauncherLog>();
    App a = App::create_for(std::make_unique<FakeRecents>(recents), std::make_unique<FakeLauncher>(launcher),
                            "/opt/elsewhere/not-the-hub", 0);
    EXPECT_EQ(a.gallery.unavailable, "Каталог шаблонов недоступен; перезапустите Vav");
    EXPECT_FALSE(a.folder_command);
    a.page = app::Page::Folder;
    a.activate_folder_view();
    EXPECT_EQ(a.folder_view->error(), "Обзор папок недоступен; перезапустите Vav");
    EXPECT_FALSE(a.recovery_command);
    a.recovery_dir = "/srv/hub-recovery";
    a.recovery_frame(10'000);
    EXPECT_EQ(a.recovery_view->message(), "Восстановление недоступно; перезапустите Vav");
    EXPECT_FALSE(a.dictionary_command);
    a.page = app::Page::Settings;
    a.dictionary_dir = "/srv/hub-dicts";
    a.dictionary_frame(10'000);
    EXPECT_EQ(a.dictionary_view->error(), "Словари недоступны; перезапустите Vav");
    // Opening a document goes through the launcher and not a worker, so it still has to work and
    // to replace the notice.
    a.open(0, fs::path("/d/a.docx"), 10'000);
    EXPECT_EQ(launcher->launches.size(), 1u);
    EXPECT_EQ(a.notice, "Открывается: a.docx");
}

// The tip is the count of whole days since 1970 modulo 5: second 86'399 is still day 0, day 5
// starts over at 0, and day 20'457 gives 2. Times before 1970 give 0 rather than a negative
// remainder.
TEST(AppState, TipIndexFromTheSystemClock) {
    struct Row {
        std::int64_t seconds;
        std::uint64_t tip;
    };
    const Row rows[] = {
        {-1, 0},           // before 1970
        {-86'400 * 7, 0},  // a week before
        {0, 0},           {86'399, 0}, {86'400, 1}, {86'400 * 4, 4}, {86'400 * 5, 0}, {86'400 * 20'457 + 5, 20'457 % 5},
    };
    for (const Row& r : rows) EXPECT_EQ(app::tip_index(r.seconds), r.tip) << r.seconds;
}

// A store that hands out one snapshot of its values and reports its flags.
class FixedStore final : public settings::SettingsStore {
  public:
    FixedStore(settings::Values values, bool pending) : values_(std::move(values)), pending_(pending) {}
    std::string debug() const override { return "fixed"; }
    bool set(std::string_view, std::string_view) override { return true; }
    // A caller that has already seen 1 gets nothing new; with another number it gets the same
    // values again.
    std::optional<settings::SettingsSnapshot> snapshot(std::uint64_t seen) override {
        if (seen == 1) return std::nullopt;
        return settings::SettingsSnapshot{std::nullopt, 1, values_, true};
    }
    bool is_busy() override { return false; }
    // Fixed for the store's life: neither set nor retry changes it, so a pending store keeps a
    // close waiting for as long as a test needs.
    bool has_pending() override { return pending_; }
    void retry() override {}
    void set_waker(Waker) override {}

  private:
    settings::Values values_;
    bool pending_;
};

// Without a theme the key is left out altogether, which is a different case from storing an
// unknown word. The poll gives the settings the chance to take the store's snapshot before a test
// reads them.
settings::Settings stored(std::optional<std::string> theme, bool pending = false) {
    settings::Values values;
    if (theme) values["theme"] = *theme;
    auto s = settings::Settings::over(std::make_unique<FixedStore>(values, pending));
    s.poll();
    return s;
}

// An override beats the stored word, and "dark", "light" and "hc" beat the system flag. "system"
// and a missing value follow the flag.
TEST(AppState, ThemeFromStoredSettingSystemFlagAndOverride) {
    struct Row {
        std::optional<std::string> stored;
        bool system_dark;
        std::optional<Theme> override_;
        Theme expected;
    };
    const Row rows[] = {
        {"dark", false, std::nullopt, Theme::Dark},
        {"light", true, std::nullopt, Theme::Light},
        {"hc", false, std::nullopt, Theme::HighContrast},
        {"system", true, std::nullopt, Theme::Dark},
        {"system", false, std::nullopt, Theme::Light},
        {std::nullopt, true, std::nullopt, Theme::Dark},
        {"sepia", false, std::nullopt, Theme::Light},
        {"dark", false, Theme::Light, Theme::Light},
        {"light", true, Theme::HighContrast, Theme::HighContrast},
        {"system", false, Theme::Dark, Theme::Dark},
    };
    for (const Row& r : rows) {
        Window w;
        w.app.settings = stored(r.stored);
        w.app.system_dark = r.system_dark;
        w.app.theme_override = r.override_;
        EXPECT_EQ(w.app.theme(), r.expected) << r.stored.value_or("(none)") << " " << r.system_dark;
    }
}

// A prepare in flight that does not end by itself.
void support_job(App& a) {
    // The worker has to be set before open_support starts the job. The dialog is then marked
    // closed, so that a later true in support_open can only come from the close request.
    a.support_command = hub_test::worker("sleep");
    a.open_support();
    a.support_open = false;
}

// Three outcomes are possible: close now, refuse and show the running support job, or refuse and
// remember the close in close_pending while writes are outstanding. With both a support job and
// queued work the job comes first, and close_pending stays false.
TEST(AppState, CloseDecision) {
    struct Row {
        const char* name;
        std::function<void(App&)> set_up;
        bool closes;
        bool pending;
        bool support_open;
    };
    const Row rows[] = {
        {"idle", [](App&) {}, true, false, false},
        {"support job", support_job, false, false, true},
        {"unsaved settings",
         [](App& a) {
             // A file where the folder should be: the write fails and the
             // change stays unsaved.
             static tavrinel_testing::TempDir dir("hub-close");
             // The folder is static so that it outlives this lambda: the close request that
             // follows still works with settings whose path lies in it.
             std::ofstream(dir.path() / "file") << "x";
             a.settings = settings::Settings::load(dir.path() / "file" / "settings.tsv");
             a.settings.set("theme", "dark");
             ASSERT_TRUE(a.settings.has_pending());
         },
         false, true, false},
        {"pending writes", [](App& a) { a.settings = stored("dark", true); }, false, true, false},
        {"written store", [](App& a) { a.settings = stored("dark", false); }, true, false, false},
        {"queued recovery", [](App& a) { hold_recovery(a); }, false, true, false},
        {"queued dictionary", [](App& a) { a.dictionary_view = queued_dictionary(false); }, false, true, false},
        {"support job over queued work",
         [](App& a) {
             support_job(a);
             hold_recovery(a);
         },
         false, false, true},
    };
    for (const Row& r : rows) {
        Window w;
        r.set_up(w.app);
        EXPECT_EQ(w.app.request_close(), r.closes) << r.name;
        EXPECT_EQ(w.app.close_pending, r.pending) << r.name;
        EXPECT_EQ(w.app.support_open, r.support_open) << r.name;
        if (!r.support_open) continue;
        // The job was told to stop: it ends as cancelled.
        auto& view = *w.app.support_view;
        // Waits up to 20 s, 4'000 turns of 5 ms, for the cancelled worker to end. The status is
        // read after that, since a refused close does not itself wait for the job.
        for (int i = 0; i < 4000 && !view.poll(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(view.status(), diagnostics_worker::TEXT_CANCELLED) << r.name;
    }
}

// A refused close is not final: once the held request is answered and the view has polled the
// answer in, the next request closes and clears close_pending.
TEST(AppState, QueuedWorkDoneLetsTheNextRequestClose) {
    Window w;
    auto& hand = hold_recovery(w.app);
    EXPECT_FALSE(w.app.request_close());
    hub_test::rw::Reply done;
    done.result = 0;
    hand.answer(done);
    w.app.recovery_view->poll();
    EXPECT_TRUE(w.app.request_close());
    EXPECT_FALSE(w.app.close_pending);
}

// A child's identity equals that of the parent's name with the decimal index behind it, so index 0
// gives "nav0" and not the parent itself.
TEST(AppState, ChildIdentityOverAnIndex) {
    using tavrinel_ui::ui::Id;
    EXPECT_EQ(Id::of("nav").with(12u), Id::of("nav12"));
    EXPECT_EQ(Id::of("nav").with(0u), Id::of("nav0"));
    EXPECT_NE(Id::of("nav").with(1u), Id::of("nav").with(10u));
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test

// The window's shell inside the toolkit's headless host: the events the
// window delivers, the first frame, and the scripted runs' texts.
#include <gtest/gtest.h>

#include <functional>

#include "app/hand_recovery.h"
#include "hub_window.h"
#include "tavrinel-hub/main/shell.h"
#include "tavrinel-hub/main/window.h"
#include "tavrinel-platform/keys.h"
#include "tavrinel-ui/host/headless.h"
#include "workers.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

using hub_test::hold_recovery;

namespace ev = tavrinel_platform::event;
namespace key = tavrinel_platform::key;

// Holds a whole window without a display: the app over a fake recents list and a fake launcher,
// the shell that works on that app, and the host that drives the shell. The two logs are shared
// with the fakes, so a test can still read them after the fakes have moved into the app. The
// member order matters, since members are destroyed in reverse: host, shell, fonts, then app.
struct ShellHost {
    std::shared_ptr<RecentsLog> recents = std::make_shared<RecentsLog>();
    std::shared_ptr<LauncherLog> launcher = std::make_shared<LauncherLog>();
    app::App app = app::App::create_for(std::make_unique<FakeRecents>(recents),
                                        std::make_unique<FakeLauncher>(launcher), TAVRINEL_HUB_PROGRAM, 0);
    std::unique_ptr<tavrinel_ui::text::Fonts> fonts;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<tavrinel_ui::host::Headless> host;

    explicit ShellHost(Opts opts = {}) {
        use_bundled_fonts();
        fonts = std::make_unique<tavrinel_ui::text::Fonts>(*tavrinel_ui::text::Fonts::bundled());
        shell = std::make_unique<Shell>(app, opts, nullptr);
        host = std::move(*tavrinel_ui::host::Headless::create(*shell, *fonts, 1440, 900, 1));
    }
    // Queues one event and pumps at once, so a test can read the app's state on the next line. A
    // test that needs many events waiting together calls host->post itself and pumps once.
    void post(tavrinel_platform::Event e) {
        host->post(std::move(e));
        host->pump();
    }
};

TEST(Shell, FirstFrameDrawsItsOwnWindowButtons) {
    ShellHost h;
    // Read before any frame, which shows that the zero below is the first frame's doing and not
    // the starting value.
    EXPECT_EQ(h.app.title_inset, app::TITLE_INSET);
    h.host->frame();
    EXPECT_EQ(h.app.title_inset, 0);
    EXPECT_TRUE(h.app.custom_chrome);
}

TEST(Shell, MenuEventsRunTheirCommand) {
    // A fresh app is on Home, so the rows for 0 and 9 check that the page is still Home after the
    // event, while 2 and 3 must move it.
    const std::pair<std::uint32_t, app::Page> rows[] = {
        {0, app::Page::Home}, {2, app::Page::Updates}, {3, app::Page::Settings}, {9, app::Page::Home}};
    for (const auto& [number, page] : rows) {
        ShellHost h;
        h.host->frame();
        h.post(ev::Menu{number});
        EXPECT_EQ(h.app.page, page) << number;
    }
}

TEST(Shell, DroppedFileOpensThroughTheLauncher) {
    ShellHost h;
    h.host->frame();
    h.post(ev::DroppedFile{"/d/a.docx"});
    ASSERT_EQ(h.launcher->launches.size(), 1u);
    EXPECT_EQ(h.launcher->launches[0].path, fs::path("/d/a.docx"));
    EXPECT_EQ(h.launcher->launches[0].kind, 0);
}

TEST(Shell, CloseWithQueuedWorkKeepsTheWindow) {
    struct Row {
        const char* name;
        std::function<void(app::App&)> set_up;
        bool closed;
    };
    const Row rows[] = {
        {"idle", [](app::App&) {}, true},
        {"queued recovery", [](app::App& a) { hold_recovery(a); }, false},
        {"support package",
         [](app::App& a) {
             // A prepare that does not end by itself.
             a.support_command = hub_test::worker("sleep");
             // The sleeping worker has to be in place by now, since this call is what starts the
             // prepare.
             a.open_support();
             // Hides the dialog and leaves the prepare running, so the window must stay for the
             // unfinished work and not for an open dialog.
             a.support_open = false;
         },
         false},
    };
    for (const Row& r : rows) {
        ShellHost h;
        r.set_up(h.app);
        h.host->frame();
        h.post(ev::CloseRequested{});
        EXPECT_EQ(h.host->closed(), r.closed) << r.name;
    }
}

TEST(Shell, AltTapAndTheMenuKeyTypeNothing) {
    ShellHost h;
    h.host->frame();
    h.app.focus_search();
    h.host->frame();
    h.post(ev::Key{key::AltTap, {}, {}});
    h.post(ev::ContextMenu{.keyboard = true});
    // An ordinary letter after the two silent events shows that the field kept the focus: the
    // query must be exactly "x", with nothing before it.
    h.post(ev::Key{'x', {}, std::string("x")});
    EXPECT_EQ(h.app.query, "x");
    EXPECT_EQ(h.app.page, app::Page::Home);
}

TEST(Shell, ThousandsOfKeysAtOnce) {
    ShellHost h;
    h.host->frame();
    h.app.focus_search();
    h.host->frame();
    // Goes past post() so that all 10,000 keys wait in the queue for a single pump. Each key
    // offers one byte, enough together to fill the field, so the query must end exactly on the
    // bound.
    for (int i = 0; i < 10'000; ++i) h.host->post(ev::Key{'a', {}, std::string("a")});
    h.host->pump();
    h.host->frame();
    // The field keeps its bound; the window stays responsive and whole.
    EXPECT_EQ(h.app.query.size(), app::MAX_SEARCH_BYTES);
}

TEST(Shell, AccessibleNamesCountedWithoutBlankOnes) {
    ShellHost h;
    h.host->frame();
    // Without this the equality below would also hold for a frame with no nodes at all, as 0 == 0.
    EXPECT_GT(h.app.access_nodes, 0u);
    EXPECT_EQ(h.app.access_named, h.app.access_nodes);
}

// Joins n copies of a whole piece, so the count is in letters even where a letter takes two bytes;
// std::string(n, c) can only repeat a single byte. Zero or a negative n gives an empty string.
std::string repeat(std::string_view piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}

TEST(Shell, HundredEqualFramesHandTheTreeOverOnce) {
    ShellHost h;
    h.host->frame();
    const unsigned first = h.host->surface().accessibility_updates;
    for (int i = 0; i < 100; ++i) h.host->frame();
    // Fixes the starting count at one, so the comparison below cannot pass with a tree that was
    // never handed over.
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(h.host->surface().accessibility_updates, first);
}

TEST(Shell, MinimisedWindowDrawsNothing) {
    ShellHost h;
    h.host->frame();
    const auto frames = h.host->frames();
    h.host->surface().minimized = true;
    // Events still arrive while the window is minimised; neither they nor the direct frame call
    // after them may raise the count of frames.
    h.post(ev::Wake{});
    h.post(ev::Key{'a', {}, std::string("a")});
    h.host->frame();
    EXPECT_EQ(h.host->frames(), frames);
    h.host->surface().minimized = false;
    h.host->frame();
    EXPECT_GT(h.host->frames(), frames);
}

TEST(Shell, PasteWithAndWithoutClipboardText) {
    const std::pair<std::optional<std::string>, std::string> rows[] = {
        {std::string("вставка"), "вставка"}, {std::nullopt, ""}, {std::string(""), ""}};
    for (const auto& [clip, query] : rows) {
        ShellHost h;
        h.host->frame();
        h.app.focus_search();
        h.host->frame();
        h.host->surface().clipboard = clip;
        h.post(ev::Key{'v', tavrinel_platform::Mods{.ctrl = true}, {}});
        h.post(ev::Key{key::function_key(5), {}, {}});
        EXPECT_EQ(h.app.query, query);
    }
}

// A row waits on what the frame log says the frame showed: the line is
// printed for each frame presented, with the events taken before it.
TEST(Shell, TheFrameLogSaysWhatEachFrameTookAndShows) {
    Opts opts;
    opts.frame_log = true;
    ShellHost h(opts);
    testing::internal::CaptureStdout();
    h.host->frame();
    h.post(ev::Wheel{0, 40});
    h.post(ev::Wheel{0, 40});
    h.post(ev::Key{key::Escape, {}, std::nullopt});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("frame 1: input 0 wheel 0 page home\n"), std::string::npos) << out;
    // The frame's number is left out of the search. The two wheel turns and the key must fall into
    // one line, with the wheel counted apart from the input.
    EXPECT_NE(out.find(": input 1 wheel 2 page home\n"), std::string::npos) << out;

    struct Case {
        const char* shown;
        std::function<void(app::App&)> set;
        const char* line;
    };
    const Case cases[] = {
        {"the home page", [](app::App&) {}, "frame 3: input 4 wheel 1 page home"},
        {"the settings page", [](app::App& a) { a.page = app::Page::Settings; },
         "frame 3: input 4 wheel 1 page settings"},
        {"the support package over the help page",
         [](app::App& a) {
             a.page = app::Page::Help;
             a.support_open = true;
         },
         "frame 3: input 4 wheel 1 page help support"},
        {"the notices, the check and a close waiting",
         [](app::App& a) {
             a.notices_open = true;
             a.env_check_open = true;
             a.close_pending = true;
         },
         "frame 3: input 4 wheel 1 page home notices env-check closing"},
        {"the recent files and the running documents the broker gave",
         [](app::App& a) {
             a.files.resize(2);
             a.live.resize(1);
             a.page = app::Page::Current;
         },
         "frame 3: input 4 wheel 1 page current files 2 live 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ShellHost fresh;
        // No frame is drawn on this host, so the line is built from exactly the fields the case
        // set.
        c.set(fresh.app);
        tavrinel_ui::host::FrameLog log;
        // Four counted keys give "input 4"; the 3 and the 1 in the expected lines are the frame
        // and wheel numbers passed straight to frame_log_line.
        for (int i = 0; i < 4; ++i) log.count(ev::Key{key::Enter, {}, std::nullopt});
        EXPECT_EQ(frame_log_line(fresh.app, log, 3, 1), c.line);
    }
}

TEST(WindowStart, ProfileWiring) {
    struct Row {
        std::optional<fs::path> org;
        const char* home;
        std::vector<fs::path> roots;
        std::string support;
    };
    // The organisation's folder comes after the profile's own templates. Without HOME the support
    // path stays empty, and the byte \xff, which is not valid UTF-8, turns into the three bytes of
    // U+FFFD.
    const Row rows[] = {
        {std::nullopt, "/home/u", {"/p/templates"}, "/home/u/quobrix-support.zip"},
        {fs::path("/org/t"), "/home/u", {"/p/templates", "/org/t"}, "/home/u/quobrix-support.zip"},
        {std::nullopt, nullptr, {"/p/templates"}, ""},
        {std::nullopt, "/home/\xff", {"/p/templates"}, "/home/\xef\xbf\xbd/quobrix-support.zip"},
    };
    const char* saved = std::getenv("HOME");
    // A copy, because setenv and unsetenv may invalidate the pointer getenv gave. After the loop
    // that pointer only tells whether HOME was set.
    const std::string kept = saved ? saved : "";
    for (const Row& r : rows) {
        ShellHost h;
        if (r.home)
            ::setenv("HOME", r.home, 1);
        else
            ::unsetenv("HOME");
        Opts opts;
        opts.templates_org = r.org;
        opts.theme = Theme::Dark;
        wire_profile(h.app, opts, "/p");
        EXPECT_EQ(h.app.template_roots, r.roots);
        EXPECT_EQ(h.app.support_path, r.support);
        EXPECT_EQ(h.app.recovery_dir, fs::path("/p/recovery"));
        EXPECT_EQ(h.app.dictionary_dir, fs::path("/p/dictionaries"));
        EXPECT_EQ(h.app.theme_override, app::Theme::Dark);
        EXPECT_TRUE(h.app.file_defaults.allowed);
    }
    if (saved) ::setenv("HOME", kept.c_str(), 1);
}

TEST(ShellTexts, QueryLines) {
    const std::pair<std::string, std::string> rows[] = {
        {"", "search query: \"\""},
        {"кола", "search query: \"кола\""},
        {"a\"b\\c\nd\x01", "search query: \"a\\\"b\\\\c\\nd\\u{1}\""},
        {std::string(200, 'x'), "search query: \"" + std::string(200, 'x') + "\""},
        {std::string(201, 'x'), "search query chars: 201"},
        // Characters, not bytes: 200 Cyrillic letters are 400 bytes.
        {repeat("ж", 200), "search query: \"" + repeat("ж", 200) + "\""},
        {repeat("ж", 201), "search query chars: 201"},
    };
    for (const auto& [query, line] : rows) EXPECT_EQ(query_line(query), line);
}

TEST(ShellTexts, TextInputParts) {
    struct Row {
        const char* value;
        const char* composition;
        const char* committed;
        const char* typed;
    };
    const Row rows[] = {
        {"ни|ко|ла", "ни", "ко", "ла"}, {"ни", "ни", "", ""},   {"", "", "", ""},
        {"|ко", "", "ко", ""},          {"||ла", "", "", "ла"}, {"a|b|c|d", "a", "b", "c|d"},
    };
    for (const Row& r : rows) {
        // The first bar ends the composition and the second ends the committed part; everything
        // after that is typed, later bars included. So "a|b|c|d" gives "a", "b" and "c|d", and a
        // value with no bar is all composition.
        const TextInput t = split_text_input(r.value);
        EXPECT_EQ(t.composition, r.composition) << r.value;
        EXPECT_EQ(t.committed, r.committed) << r.value;
        EXPECT_EQ(t.typed, r.typed) << r.value;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test

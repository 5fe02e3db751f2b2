/*
 * Checks how the window opens documents and shows them in the file manager, from the request down
 * to the started process. The first tests drive an App over the recording fakes and compare its
 * notice, its recent list, its journal and the launches it asked for. Later ones run the real
 * ProfileLauncher against stub editors in temporary folders and read back the record each stub
 * leaves in the profile. The reveal tests change the session bus address of the whole process, so
 * they have to put it back before they end. Results of other processes are polled for until a
 * deadline, since nothing signals their arrival.
 */
#include "tavrinel-hub/app/launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "fakes.h"
#include "tavrinel-hub/app/app.h"
#include "testing/reference.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

using namespace std::chrono_literals;
using diagnostics::Event;

const fs::path HERE = fs::path(TAVRINEL_HUB_TESTS_DIR) / "app";

TEST(Launching, OpenNotices) {
    struct Row {
        const char* name;
        bool async;
        std::uint8_t kind;
        std::optional<fs::path> path;
        const char* notice;
        // Expected growth of the recent list and of the journal; a queued launcher leaves both at
        // 0 until its Opened event arrives.
        std::size_t added;
        std::size_t journal;
    };
    // With no file name to show, the notice falls back to the program's name, chosen by kind. That
    // covers a missing path and also "/d/", whose filename() is empty although the path itself
    // still enters the recent list. The byte 0xff is not valid UTF-8 and is shown as U+FFFD, the
    // bytes EF BF BD.
    const Row rows[] = {
        {"direct", false, 0, fs::path("/d/a.docx"), "Открывается: a.docx", 1, 1},
        {"queued", true, 0, fs::path("/d/a.docx"), "Запрос на открытие: a.docx", 0, 0},
        {"direct without a path", false, 0, std::nullopt, "Открывается: Quobrix Duver", 0, 1},
        {"queued without a path", true, 1, std::nullopt, "Запрос на открытие: Quobrix Vizaza", 0, 0},
        {"a folder path has no file name", false, 1, fs::path("/d/"), "Открывается: Quobrix Vizaza", 1, 1},
        {"non-UTF-8 name", false, 0, fs::path("/d/\xff.docx"), "Открывается: \xEF\xBF\xBD.docx", 1, 1},
    };
    for (const Row& r : rows) {
        Window w;
        w.launcher->async = r.async;
        w.app.open(r.kind, r.path, 10'000);
        EXPECT_EQ(w.app.notice, r.notice) << r.name;
        // A notice lasts 4,000 past the time given to open(): 10,000 + 4,000 = 14,000.
        EXPECT_EQ(w.app.notice_until, 14'000u) << r.name;
        EXPECT_EQ(w.recents->added.size(), r.added) << r.name;
        // The session's start is the journal's first event.
        EXPECT_EQ(w.app.diagnostics.journal.codes().size(), 1 + r.journal) << r.name;
        ASSERT_EQ(w.launcher->launches.size(), 1u) << r.name;
        // The launcher gets the same request in both modes and with the path's bytes unchanged;
        // only the notice replaces the invalid ones.
        EXPECT_EQ(w.launcher->launches[0], (Launch{r.kind, r.path, std::nullopt})) << r.name;
    }
}

TEST(Launching, QueuedOpenThenOpenedEvent) {
    Window w;
    w.launcher->async = true;
    w.app.open(0, fs::path("/d/a.docx"), 10'000);
    EXPECT_EQ(w.app.notice, "Запрос на открытие: a.docx");
    bool live_changed = false;
    // The event, not the request, adds the path to the recent list and journals the launch, so the
    // journal holds two codes afterwards: the session's start and this one.
    w.app.apply(app::event::Opened{fs::path("/d/a.docx"), 0}, 11'000, live_changed);
    EXPECT_EQ(w.app.notice, "Открывается: a.docx");
    EXPECT_EQ(w.recents->added, std::vector<fs::path>{"/d/a.docx"});
    ASSERT_EQ(w.app.diagnostics.journal.codes().size(), 2u);
    EXPECT_EQ(w.app.diagnostics.journal.codes()[1], static_cast<std::uint8_t>(Event::LaunchAccepted));
}

TEST(Launching, RefusalIsTheNoticeAndJournalled) {
    Window w;
    w.launcher->refuse = "Quobrix Slides выйдет в следующих версиях";
    w.app.open(2, fs::path("/d/s.pptx"), 5);
    // The launcher's text becomes the notice word for word, and the refused path stays out of the
    // recent list.
    EXPECT_EQ(w.app.notice, "Quobrix Slides выйдет в следующих версиях");
    EXPECT_TRUE(w.recents->added.empty());
    ASSERT_EQ(w.app.diagnostics.journal.codes().size(), 2u);
    EXPECT_EQ(w.app.diagnostics.journal.codes()[1], static_cast<std::uint8_t>(Event::LaunchFailed));
}

TEST(Launching, DroppedPaths) {
    tavrinel_testing::TempDir dir("hub-drop");
    const fs::path d = dir.path();
    fs::create_directory(d / "folder");
    // A link to a folder is not entered like the folder itself; it goes on to the file name check
    // and fails there for want of a known extension.
    fs::create_directory_symlink(d / "folder", d / "folder-link");
    std::ofstream(d / "a.docx") << "x";
    std::ofstream(d / "report.pptx") << "x";
    // Opening a FIFO for reading normally blocks until a writer appears, so a drop that looked
    // inside the file would hang here.
    ASSERT_EQ(::mkfifo((d / "pipe.docx").c_str(), 0600), 0);
    fs::create_symlink(d / "gone.docx", d / "dangling.docx");
    // The two links point at each other, so resolving either one fails with an error instead of
    // finding a file.
    fs::create_symlink(d / "loop-b.xlsx", d / "loop-a.xlsx");
    fs::create_symlink(d / "loop-a.xlsx", d / "loop-b.xlsx");
    // One name of 65,541 bytes, far above what Linux file systems accept, so asking for its status
    // fails too. The drop must survive that and still go by the extension.
    const std::string long_name = "/" + std::string(65'536, 'a') + ".docx";

    struct Row {
        fs::path path;
        std::optional<app::Page> page;  // a folder entered
        // The kind expected at the launcher; empty means that no launch may happen.
        std::optional<std::uint8_t> launched;
        std::string notice;
    };
    // Apart from a real folder, the extension decides. "A.TXT" was never created and is in
    // capitals, yet it launches kind 0, while "report.pptx" exists and is turned down. Each
    // invalid byte gets its own U+FFFD, so "\xff\xfe.csv" shows two of them.
    const Row rows[] = {
        {d / "folder", app::Page::Folder, std::nullopt, ""},
        {d / "folder-link", std::nullopt, std::nullopt, "Quobrix пока не открывает такие файлы: folder-link"},
        {d / "a.docx", std::nullopt, 0, "Открывается: a.docx"},
        {d / "A.TXT", std::nullopt, 0, "Открывается: A.TXT"},
        {d / "report.pptx", std::nullopt, std::nullopt, "Quobrix пока не открывает такие файлы: report.pptx"},
        {d / "pipe.docx", std::nullopt, 0, "Открывается: pipe.docx"},
        {d / "dangling.docx", std::nullopt, 0, "Открывается: dangling.docx"},
        {d / "loop-a.xlsx", std::nullopt, 1, "Открывается: loop-a.xlsx"},
        {d / "noext", std::nullopt, std::nullopt, "Quobrix пока не открывает такие файлы: noext"},
        {d / "\xff\xfe.csv", std::nullopt, 1, "Открывается: \xEF\xBF\xBD\xEF\xBF\xBD.csv"},
        {fs::path(long_name), std::nullopt, 0, "Открывается: " + long_name.substr(1)},
    };
    for (const Row& r : rows) {
        // A new window for each row, so the page, notice and launches seen below come from this
        // drop alone.
        Window w;
        w.app.open_dropped(r.path, 100);
        // Cut to 80 bytes so that a failure on the very long name stays readable.
        const std::string shown = r.path.native().substr(0, 80);
        if (r.page) {
            EXPECT_EQ(w.app.page, *r.page) << shown;
            EXPECT_EQ(w.app.folder_path, r.path) << shown;
            EXPECT_FALSE(w.app.notice) << shown;
        } else {
            EXPECT_EQ(w.app.page, app::Page::Home) << shown;
            EXPECT_EQ(w.app.notice.value_or(""), r.notice) << shown;
        }
        // Has to be an ASSERT: the next line indexes launches[0], which must exist by then.
        ASSERT_EQ(w.launcher->launches.size(), r.launched ? 1u : 0u) << shown;
        if (r.launched) EXPECT_EQ(w.launcher->launches[0].kind, *r.launched) << shown;
    }
}

TEST(Launching, ManyDroppedPathsAtOnce) {
    Window w;
    for (int i = 0; i < 4096; ++i) w.app.open_dropped(fs::path("/nowhere/f" + std::to_string(i) + ".docx"), i);
    EXPECT_EQ(w.launcher->launches.size(), 4096u);
    // The journal is bounded while the launches are not: all 4,096 reach the launcher, but 4,097 -
    // 128 = 3,969 events have been dropped from the journal.
    EXPECT_EQ(w.app.diagnostics.journal.codes().size(), 128u);
    // The session's start and 4,096 launches, the newest 128 kept.
    EXPECT_EQ(w.app.diagnostics.journal.dropped_before_snapshot(), 4097u - 128u);
    EXPECT_EQ(w.app.notice, "Открывается: f4095.docx");
}

TEST(Launching, PickedInTheOpenDialog) {
    tavrinel_testing::TempDir profile("hub-pick");
    struct Row {
        fs::path path;
        std::string notice;
    };
    // The real launcher is used here because the first row's notice is its own refusal of kind 2.
    // Dropping a .pptx gives the general text instead, and unlike for a drop, that text carries no
    // file name here. Every row ends in a refusal, so no editor is needed in the folder.
    const Row rows[] = {
        {"/d/report.pptx", "Quobrix Slides выйдет в следующих версиях"},
        {"/d/old.xls", "Quobrix пока не открывает такие файлы"},
        {"/d/sheet.ods", "Quobrix пока не открывает такие файлы"},
        {"/d/noext", "Quobrix пока не открывает такие файлы"},
    };
    for (const Row& r : rows) {
        app::App a = app::App::create_for(std::make_unique<FakeRecents>(std::make_shared<RecentsLog>()),
                                          std::make_unique<app::ProfileLauncher>(profile.path(), profile.path()),
                                          TAVRINEL_HUB_PROGRAM, 0);
        a.open_picked(r.path, 0);
        EXPECT_EQ(a.notice, r.notice) << r.path;
    }
}

TEST(Launching, OpenDialogOffersTheRecentFilesAndClosesTheRowMenu) {
    Window w;
    w.recents->rows = {recents::Recent{.path = "/d/a.docx"}, recents::Recent{.path = "/d/b.xlsx"}};
    // An open row menu to start from, so the check below proves that the dialog closes it.
    w.app.row_menu = app::RowMenu{"/d/a.docx", {}};
    w.app.open_file_dialog();
    ASSERT_TRUE(w.app.file_dialog);
    EXPECT_FALSE(w.app.row_menu);
    EXPECT_EQ(w.app.file_dialog->recent, (std::vector<fs::path>{"/d/a.docx", "/d/b.xlsx"}));
}

TEST(Launching, EventsOfAQueuedLauncher) {
    Window w;
    // The id "x" appears twice on purpose: a failed focus must drop every entry with that id,
    // leaving only "y".
    w.app.live = {tavrinel_broker::LiveDocument{.document_id = "x"}, tavrinel_broker::LiveDocument{.document_id = "y"},
                  tavrinel_broker::LiveDocument{.document_id = "x"}};
    // An output of apply(): LiveChanged sets it and leaves the rereading of the list to the
    // caller.
    bool live_changed = false;
    w.app.apply(app::event::FocusFailed{"x"}, 0, live_changed);
    ASSERT_EQ(w.app.live.size(), 1u);
    EXPECT_EQ(w.app.live[0].document_id, "y");
    w.app.apply(app::event::LiveChanged{}, 0, live_changed);
    EXPECT_TRUE(live_changed);
    w.app.apply(app::event::Failed{"сбой"}, 0, live_changed);
    EXPECT_EQ(w.app.notice, "сбой");
    w.app.apply(app::event::Focused{}, 0, live_changed);
    w.app.apply(app::event::Focused{}, 0, live_changed);
    EXPECT_EQ(w.app.notice, "Команда продолжения передана");
    const auto code = [](Event e) { return static_cast<std::uint8_t>(e); };
    // Five events were applied, but LiveChanged leaves no code, so four follow the session's
    // start. The repeated Focused is journalled twice, not merged.
    EXPECT_EQ(
        w.app.diagnostics.journal.codes(),
        (std::vector<std::uint8_t>{code(Event::SessionStarted), code(Event::FocusFailed), code(Event::LaunchFailed),
                                   code(Event::FocusAccepted), code(Event::FocusAccepted)}));
    // Without a path there is nothing to add to the recent list, and kind 1 picks the name in the
    // notice.
    w.app.apply(app::event::Opened{std::nullopt, 1}, 0, live_changed);
    EXPECT_EQ(w.app.notice, "Открывается: Quobrix Vizaza");
    EXPECT_TRUE(w.recents->added.empty());
}

// The editors beside a copy of the hub: python3 stubs that record what they got.
struct Editors {
    tavrinel_testing::TempDir programs{"hub-editors"};
    tavrinel_testing::TempDir profile{"hub-profile"};
    Editors() {
        // One stub under both program names, so either kind finds an editor in this folder.
        for (const char* name : {"tavrinel-write", "tavrinel-vizaza"})
            fs::copy_file(HERE / "stub_editor.py", programs.path() / name);
    }
    // The lines of the one record, once the editor wrote it.
    std::vector<std::string> record() const {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            for (const auto& e : fs::directory_iterator(profile.path())) {
                const std::string name = e.path().filename();
                // The profile holds other entries too, such as the process-logs folder, so only
                // names of the form launched-*.txt count.
                if (!name.starts_with("launched-") || !name.ends_with(".txt")) continue;
                std::vector<std::string> lines;
                std::ifstream in(e.path());
                for (std::string line; std::getline(in, line);) lines.push_back(line);
                return lines;
            }
            std::this_thread::sleep_for(10ms);
        }
        // No record within 20 seconds gives an empty list, which fails the caller's comparison
        // because that always expects a profile line.
        return {};
    }
};

std::string hex(std::string_view bytes) {
    static constexpr char H[] = "0123456789abcdef";
    std::string out;
    // The bytes must be unsigned: 0xd0 as a negative char would shift to a negative index, while
    // here 0xd0 >> 4 is 13 and 0xd0 & 15 is 0, giving "d0".
    for (unsigned char c : bytes) {
        out.push_back(H[c >> 4]);
        out.push_back(H[c & 15]);
    }
    return out;
}

TEST(ProfileLauncher, StartsTheEditorBesideTheHub) {
    const fs::path cwd = fs::current_path();
    struct Row {
        std::uint8_t kind;
        std::optional<fs::path> path;
        std::optional<std::string> request;
        std::vector<std::string> args;
    };
    const Row rows[] = {
        {0, fs::path("/d/a.docx"), std::nullopt, {"/d/a.docx"}},
        {1, std::nullopt, std::nullopt, {}},
        {0, std::nullopt, std::string("tpl:подарок"), {"--template", "tpl:подарок"}},
        // Relative names and a leading "-" reach the editor made absolute.
        {0, fs::path("-rf.docx"), std::nullopt, {(cwd / "-rf.docx").native()}},
        {1, fs::path("b c.xlsx"), std::nullopt, {(cwd / "b c.xlsx").native()}},
    };
    for (const Row& r : rows) {
        Editors e;
        app::ProfileLauncher launcher(e.profile.path(), e.programs.path());
        // Counted before the launch, so children left by earlier tests do not disturb the
        // comparison below.
        const Children before = children();
        ASSERT_TRUE(launcher.launch(r.kind, r.path, r.request)) << r.args.size();
        std::vector<std::string> expected = {"profile " + e.profile.path().native()};
        // Arguments are compared in hex, which keeps each on one line whatever bytes it holds:
        // "/d/a.docx" becomes 2f642f612e646f6378.
        for (const std::string& a : r.args) expected.push_back("arg " + hex(a));
        // Waits for the stub's record first, so the zombie count below is taken after the editor
        // has really run.
        EXPECT_EQ(e.record(), expected);
        EXPECT_EQ(children().zombies, before.zombies);
        // Standard error went into the profile's process logs.
        bool logged = false;
        // The log is polled separately, because the record's arrival does not show that the error
        // output has landed as well.
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!logged && std::chrono::steady_clock::now() < until) {
            for (const auto& f : fs::directory_iterator(e.profile.path() / "process-logs"))
                logged = logged || read_file(f.path()).find("stub editor started") != std::string::npos;
            if (!logged) std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(logged);
    }
}

TEST(ProfileLauncher, Refusals) {
    Editors e;
    app::ProfileLauncher launcher(e.profile.path(), e.programs.path());
    EXPECT_EQ(launcher.launch(2, std::nullopt, std::nullopt).error(), "Quobrix Slides выйдет в следующих версиях");
    EXPECT_EQ(launcher.launch(5, std::nullopt, std::nullopt).error(), "Quobrix PDF выйдет в следующих версиях");
    EXPECT_EQ(launcher.focus_live_document("x").error(), "документ уже закрыт / document is no longer open");
    EXPECT_TRUE(launcher.live_documents()->empty());
    // An empty programs folder is refused with its own text, even for a kind that has an editor.
    app::ProfileLauncher nowhere(e.profile.path(), fs::path());
    EXPECT_EQ(nowhere.launch(0, std::nullopt, std::nullopt).error(), "Нет каталога приложения");
}

TEST(ProfileLauncher, MissingEditorNamesItsPathAndLeavesNoLog) {
    Editors e;
    fs::remove(e.programs.path() / "tavrinel-write");
    app::ProfileLauncher launcher(e.profile.path(), e.programs.path());
    auto r = launcher.launch(0, fs::path("/d/a.docx"), std::nullopt);
    ASSERT_FALSE(r);
    const std::string prefix = (e.programs.path() / "tavrinel-write").native() + ": ";
    EXPECT_TRUE(r.error().starts_with(prefix)) << r.error();
    // Only the presence of a reason after the path is checked, not its wording.
    EXPECT_GT(r.error().size(), prefix.size());
    const fs::path logs = e.profile.path() / "process-logs";
    // A failed start may create the folder but must not leave a log in it.
    if (fs::exists(logs)) EXPECT_TRUE(fs::is_empty(logs));
}

bool have_bus_tools() {
    // Zero only if both commands succeed. The imports are tried with /usr/bin/python3 because the
    // file manager is started with that same interpreter.
    return std::system("command -v dbus-daemon >/dev/null 2>&1 && /usr/bin/python3 -c 'import dbus, gi' 2>/dev/null") ==
           0;
}

// A private session bus with the stand-in file manager on it.
struct PrivateBus {
    tavrinel_testing::TempDir dir{"hub-bus"};
    std::string address;
    pid_t daemon = 0, manager = 0;
    std::string saved;

    PrivateBus() {
        address = "unix:path=" + (dir.path() / "bus").native();
        daemon = start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address});
        const auto until = std::chrono::steady_clock::now() + 10s;
        // The daemon's socket file has to exist before the file manager starts, or its connection
        // would fail.
        while (!fs::exists(dir.path() / "bus") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
        // Copied into a string before the variable is replaced, as the pointer from getenv may not
        // outlive setenv. The new address must be set before the next start(), because the child
        // inherits the environment at fork.
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved = old;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        manager = start({"/usr/bin/python3", (HERE / "fake_file_manager.py").native(), (dir.path() / "ready").native(),
                         (dir.path() / "record").native()});
        // Shares the deadline of the first wait, so both together take at most about 10 seconds.
        while (!fs::exists(dir.path() / "ready") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
    }
    ~PrivateBus() {
        // The file manager goes before the bus it is connected to, and each is waited for so that
        // no zombie stays behind to upset a child count.
        for (pid_t p : {manager, daemon}) {
            // A failed fork leaves -1 here, and kill with -1 or 0 would signal whole groups of
            // processes instead of one.
            if (p <= 0) continue;
            ::kill(p, SIGTERM);
            ::waitpid(p, nullptr, 0);
        }
        // An address that was set but empty counts as unset.
        if (saved.empty())
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    }
    // Returns as soon as the fork is done. A program that cannot be run ends its child with 127,
    // which the caller notices only through the file that never appears.
    static pid_t start(std::vector<std::string> argv) {
        pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        return pid;
    }
    std::vector<std::string> shown(std::size_t count) const {
        std::vector<std::string> lines;
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < until) {
            // The whole record is read anew each round, so lines of the previous round must go.
            lines.clear();
            std::ifstream in(dir.path() / "record");
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            // The count is a minimum: extra lines are returned as well, and after the deadline
            // whatever has arrived, so the caller's comparison shows the difference.
            if (lines.size() >= count) break;
            std::this_thread::sleep_for(10ms);
        }
        return lines;
    }
};

TEST(Reveal, OnePercentEncodedUriReachesTheFileManager) {
    TAVRINEL_REQUIRE_REFERENCE(have_bus_tools(), "dbus-daemon python3-dbus python3-gi");
    // Must exist before the first reveal, since its constructor points the session bus variable at
    // the private bus.
    PrivateBus bus;
    struct Row {
        fs::path path;
        std::string uri;
    };
    // Encoding works on bytes, not characters: "ё" is D1 91 and becomes %D1%91, and the invalid
    // 0xff becomes %FF. "#" and "?" must be escaped, or they would begin a fragment or a query.
    const Row rows[] = {
        {"/home/u/My Docs/a.docx", "file:///home/u/My%20Docs/a.docx"},
        {"/d/-rf", "file:///d/-rf"},
        {"/d/\xff\x01.docx", "file:///d/%FF%01.docx"},
        {"/d/отчёт #1?.docx", "file:///d/%D0%BE%D1%82%D1%87%D1%91%D1%82%20%231%3F.docx"},
    };
    std::vector<std::string> expected;
    for (const Row& r : rows) {
        EXPECT_EQ(app::file_uri(r.path), r.uri);
        ASSERT_TRUE(app::reveal_in_file_manager(r.path)) << r.uri;
        expected.push_back(r.uri);
    }
    EXPECT_EQ(bus.shown(expected.size()), expected);
}

TEST(Reveal, WithoutABusTheNoticeNamesTheFailure) {
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string saved = old ? old : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/hub-bus", 1);
    auto r = app::reveal_in_file_manager("/d/a.docx");
    // The fake's reveal_answer is unset, so this window reaches the base class and meets the same
    // unreachable bus as the direct call.
    Window w;
    w.app.reveal("/d/a.docx", 100);
    // Restored before any ASSERT, because a failing one leaves the function at once and later
    // tests would inherit the dead address.
    if (saved.empty())
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().empty());
    EXPECT_EQ(w.app.notice, "Не удалось открыть папку: " + r.error());
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test

// The support package dialog over the real diagnostics worker (or the test
// program's worker that never ends a save), through the headless driver.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "main/hub_window.h"
#include "tavrinel-hub/app/dialogs/support_text.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

namespace key = tavrinel_platform::key;
namespace dw = diagnostics_worker;
using namespace std::chrono_literals;

// Puts the dialog's app on the Settings page and gathers the steps the tests repeat. The dialog
// itself stays closed until open() or a click on its button.
struct Support {
    Driven d;
    explicit Support(double h = 900, std::optional<content_worker::WorkerCommand> command = std::nullopt)
        : d(1440, h, 1, [&](app::App& a) {
              a.page = app::Page::Settings;
              // A command passed in replaces the app's own and keeps its own deadline; the longer
              // one below goes to the app's own command alone.
              if (command) a.support_command = std::move(command);
              // Room past the installed 30 s: the preview hashes the whole
              // sanitized program, slow on a busy machine; no row here tests
              // the deadline.
              else if (a.support_command)
                  a.support_command->deadline = 60s;
          }) {
        d.driver->frame();
    }
    app::App& a() { return d.app(); }
    dw::DiagnosticsView& view() { return *a().support_view; }
    // Goes straight to the app instead of through the button, then draws a frame so that the
    // dialog's nodes can be found.
    void open() {
        a().open_support();
        d.driver->frame();
    }
    // Waits for the running job, whether it prepares, saves or checks. The fatal assertion leaves
    // only this helper; the calling test goes on and usually fails at its next status check.
    void settle() {
        ASSERT_TRUE(d.driver->wait_for([](const app::App& x) { return !x.support_view->pending(); }));
    }
    // A tab is recognised by its label, a file name and a size in bytes, such as "manifest.tsv ·
    // 120 Б". The result keeps the order of the nodes, so tests can address tabs by index.
    std::vector<std::string> tabs() const {
        std::vector<std::string> out;
        for (const auto& n : d.driver->nodes())
            if (n.name.ends_with(" Б") && n.name.find(" · ") != std::string::npos) out.push_back(n.name);
        return out;
    }
    // Matches the whole name and returns a copy of the first such node, or nothing. Status texts
    // are looked up this way as well as buttons.
    std::optional<tavrinel_ui::ui::AccessNode> node(std::string_view name) const {
        for (const auto& n : d.driver->nodes())
            if (n.name == name) return n;
        return std::nullopt;
    }
};

TEST(SupportText, DisplayLines) {
    struct Row {
        std::string content;
        std::size_t columns;
        std::vector<std::string> lines;
    };
    // A line feed ends a line and opens none, so "a\n" is one line and "a\n\n" two. A carriage
    // return is dropped only before a line feed. A tab becomes four spaces before wrapping: at 3
    // columns "\tx" is five characters and splits into "   " and " x".
    const Row rows[] = {
        {"", 10, {}},
        {"a\n", 10, {"a"}},
        {"a\n\n", 10, {"a", ""}},
        {"a\r\nb", 10, {"a", "b"}},
        {"a\rb", 10, {"a\rb"}},
        {"\tx", 10, {"    x"}},
        {"\tx", 3, {"   ", " x"}},
        {"abcdefg", 3, {"abc", "def", "g"}},
        {"abcdef", 3, {"abc", "def"}},
        // Characters, not bytes.
        {"жжжж", 2, {"жж", "жж"}},
        {"ab", 1, {"a", "b"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.content);
        EXPECT_EQ(app::display_lines(r.content, r.columns), r.lines);
    }
    // Control characters are judged by code point: U+0085 counts, U+00A0, just past that range,
    // does not. The Cyrillic row guards against a check by bytes, since its UTF-8 form holds bytes
    // from 0x80 to 0x9F.
    for (const auto& [text, control] : std::vector<std::pair<std::string, bool>>{{"/home/u/a.zip", false},
                                                                                 {"a\nb", true},
                                                                                 {"a\tb", true},
                                                                                 {"\x7f", true},
                                                                                 {"\u0085", true},
                                                                                 {"\u00a0", false},
                                                                                 {"путь", false}})
        EXPECT_EQ(app::has_control(text), control) << text;
}

TEST(SupportDialog, OpeningPreparesOnceAndTheEventsSwitchAddsItsFile) {
    Support s;
    ASSERT_TRUE(s.d.driver->click_named("Локальный диагностический пакет"));
    ASSERT_TRUE(s.a().support_open);
    ASSERT_TRUE(s.view().pending());
    // Taken while the first preparation runs and compared twice below: neither opening the dialog
    // again nor switching the events on may start another job.
    const auto ids = s.view().last_job_id();
    EXPECT_TRUE(s.node(dw::TEXT_PREPARING));
    // Opening again while it runs starts nothing.
    s.open();
    EXPECT_EQ(s.view().last_job_id(), ids);
    s.settle();
    EXPECT_EQ(s.view().status(), dw::TEXT_READY);
    const auto two = s.tabs();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_TRUE(two[0].starts_with("manifest.tsv · "));
    EXPECT_TRUE(two[1].starts_with("README.txt · "));
    // Scrolled by hand so that the reset to 0 by the switch can be seen.
    s.a().support_scroll = 1;
    ASSERT_TRUE(s.d.driver->click_named("Включить коды событий этого сеанса Vav"));
    s.d.driver->frame();
    EXPECT_TRUE(s.a().support_events);
    EXPECT_EQ(s.a().support_scroll, 0u);
    const auto three = s.tabs();
    // The events file joins at the end, so the first two tabs keep their indexes.
    ASSERT_EQ(three.size(), 3u);
    EXPECT_TRUE(three[2].starts_with("hub-events.tsv · "));
    // Closed and opened again: prepared already, nothing new.
    s.d.driver->key(key::Escape);
    EXPECT_FALSE(s.a().support_open);
    s.open();
    EXPECT_EQ(s.view().last_job_id(), ids);
}

TEST(SupportDialog, DownMovesAPage) {
    // A 400-high window: the card is 352 high, the box 58, three lines a page.
    Support s(400);
    s.open();
    s.settle();
    // The second tab is README.txt. Its text must wrap to enough lines for two full pages of
    // scrolling, or the 6 below could not be reached.
    ASSERT_TRUE(s.d.driver->click_named(s.tabs().at(1)));
    s.d.driver->key(key::Down);
    EXPECT_EQ(s.a().support_scroll, 3u);
    s.d.driver->key(key::PageDown);
    EXPECT_EQ(s.a().support_scroll, 6u);
    s.d.driver->key(key::Up);
    EXPECT_EQ(s.a().support_scroll, 3u);
    // 200 presses of three lines make 600, meant to run past the end of the text. What counts is
    // that one more press changes nothing.
    for (int i = 0; i < 200; ++i) s.d.driver->key(key::Down);
    const auto end = s.a().support_scroll;
    s.d.driver->key(key::Down);
    EXPECT_EQ(s.a().support_scroll, end) << "stops at the last page";
}

TEST(SupportDialog, PathFieldRefusesControlsAndOverlongText) {
    Support s;
    // Set before opening: the dialog must take over a path that is already there, as the first row
    // below shows.
    s.a().support_path = "/home/u/quobrix-support.zip";
    s.open();
    s.settle();
    ASSERT_TRUE(s.d.driver->click_named("Полный путь к диагностическому ZIP"));
    struct Row {
        std::string typed;
        std::string path;
    };
    // One byte under the limit, so that the steps after the table can reach it exactly and
    // overstep it by one.
    const std::string most(app::MAX_PATH_BYTES - 1, 'x');
    // The rows run in order on one field, each starting from what the last one left. After
    // "/tmp/b.zip" nothing is selected, so the text of MAX_PATH_BYTES would be added to ten bytes
    // and goes over the limit.
    const Row rows[] = {
        // Everything selected by the click: a refused text keeps it all.
        {"/tmp/a\n.zip", "/home/u/quobrix-support.zip"},
        {"/tmp/b.zip", "/tmp/b.zip"},
        {"\x7f", "/tmp/b.zip"},
        {std::string(app::MAX_PATH_BYTES, 'y'), "/tmp/b.zip"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed.substr(0, 20));
        s.d.driver->type(r.typed);
        EXPECT_EQ(s.a().support_path, r.path);
    }
    // Takes the single last character, which shows that the refused texts left the caret at the
    // end.
    s.d.driver->key(key::Backspace);
    EXPECT_EQ(s.a().support_path, "/tmp/b.zi");
    s.d.driver->key(U'a', tavrinel_platform::Mods{.ctrl = true});
    s.d.driver->type(most);
    EXPECT_EQ(s.a().support_path.size(), most.size());
    // One byte is free and two are typed: the whole text is refused, not cut to fit. The single
    // "z" after it fits, so the limit itself is allowed.
    s.d.driver->type("zz");
    EXPECT_EQ(s.a().support_path.size(), most.size()) << "past 32,768 bytes the text is dropped whole";
    s.d.driver->type("z");
    EXPECT_EQ(s.a().support_path.size(), app::MAX_PATH_BYTES);
    // With everything selected, the short paste would fit easily; only its line feed can be the
    // reason for refusing it.
    s.d.driver->key(U'a', tavrinel_platform::Mods{.ctrl = true});
    s.d.driver->set_clipboard("/tmp/c.zip\n");
    s.d.driver->key(U'v', tavrinel_platform::Mods{.ctrl = true});
    EXPECT_EQ(s.a().support_path.size(), app::MAX_PATH_BYTES) << "a pasted line feed changes nothing";
}

// The toolkit's one-line field: a caret, the usual keys, Ctrl+A and typing over a selection.
TEST(SupportDialog, PathFieldEditsAsEveryField) {
    Support s;
    s.a().support_path = "/home/u/quobrix-support.zip";
    s.open();
    s.settle();
    ASSERT_TRUE(s.d.driver->click_named("Полный путь к диагностическому ZIP"));
    using Mods = tavrinel_platform::Mods;
    struct Step {
        const char* name;
        std::function<void()> act;
        std::string path;
    };
    // The steps form a chain: each starts from the path and caret the step before it left, so none
    // can be moved or dropped alone.
    const Step steps[] = {
        {"typed over the click's selection", [&] { s.d.driver->type("/tmp/b.zip"); }, "/tmp/b.zip"},
        {"typed before the extension",
         [&] {
             // Four steps left pass ".zip", which puts the caret between "b" and the dot.
             for (int i = 0; i < 4; ++i) s.d.driver->key(key::Left);
             s.d.driver->type("X");
         },
         "/tmp/bX.zip"},
        {"Home, Delete",
         [&] {
             s.d.driver->key(key::Home);
             s.d.driver->key(key::Delete);
         },
         "tmp/bX.zip"},
        {"Ctrl+Backspace at the end takes a word",
         [&] {
             // The word is "zip" alone: the deletion stops at the dot, which stays.
             s.d.driver->key(key::End);
             s.d.driver->key(key::Backspace, Mods{.ctrl = true});
         },
         "tmp/bX."},
        {"Ctrl+A, then typed over all",
         [&] {
             s.d.driver->key(U'a', Mods{.ctrl = true});
             s.d.driver->type("/srv/p.zip");
         },
         "/srv/p.zip"},
        {"Shift+Home selects to the start, typed over",
         [&] {
             // Typing left the caret at the end, so this selects all ten characters of
             // "/srv/p.zip" and the next text replaces them.
             s.d.driver->key(key::Home, Mods{.shift = true});
             s.d.driver->type("/x.zip");
         },
         "/x.zip"},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        st.act();
        EXPECT_EQ(s.a().support_path, st.path);
    }
    // Escape in the field still closes the dialog.
    s.d.driver->key(key::Escape);
    s.d.driver->frame();
    EXPECT_FALSE(s.a().support_open) << "the dialog stays open";
}

TEST(SupportDialog, SavedPackageOpensAndAnExistingPathIsKept) {
    tavrinel_testing::TempDir dir("hub-support");
    Support s;
    s.open();
    s.settle();
    const auto taken = dir.path() / "taken.zip";
    // The temporary stream closes at the end of this statement, so the file holds its four bytes
    // before the save looks at the path.
    std::ofstream(taken) << "mine";
    s.a().support_path = taken.string();
    ASSERT_TRUE(s.d.driver->click_named("Сохранить ZIP"));
    s.settle();
    EXPECT_EQ(s.view().status(), dw::TEXT_EXISTS);
    // The status alone would not show a file that was overwritten first and reported afterwards.
    EXPECT_EQ(read_file(taken), "mine");
    const auto fresh = dir.path() / "package.zip";
    s.a().support_path = fresh.string();
    ASSERT_TRUE(s.d.driver->click_named("Сохранить ZIP"));
    s.settle();
    // Either saved status passes here; the file itself is then read by two independent programs.
    EXPECT_TRUE(s.view().status() == dw::TEXT_SAVED_CHECKED || s.view().status() == dw::TEXT_SAVED_UNSYNCED)
        << s.view().status();
    // testzip() gives None when every member's checksum is right. The list also shows that, with
    // the events switch left off, hub-events.tsv isn't in the package.
    const auto names =
        run("/usr/bin/python3",
            {"-c", "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nprint(z.testzip(), z.namelist())",
             fresh.string()});
    EXPECT_EQ(names.out, "None ['manifest.tsv', 'README.txt']\n") << names.err;
    EXPECT_EQ(run("/usr/bin/unzip", {"-t", fresh.string()}).status, 0);
}

// Paths a save must not go through, typed into the dialog: each ends with its
// status and leaves what was there as it was.
TEST(SupportDialog, HostilePathsEndWithTheirStatusAndTouchNothing) {
    // Sets up one target of each kind. Opening the FIFO for writing in the plain way would block
    // with no reader, and a link followed to its target would overwrite "secret" or create "gone".
    tavrinel_testing::TempDir dir("hub-support");
    std::ofstream(dir.path() / "secret") << "kept";
    fs::create_directory(dir.path() / "folder.zip");
    ::mkfifo((dir.path() / "fifo.zip").c_str(), 0600);
    fs::create_symlink(dir.path() / "secret", dir.path() / "link.zip");
    fs::create_symlink(dir.path() / "gone", dir.path() / "dangling.zip");
    // Anything that already has the name, a dangling link included, counts as existing. A missing
    // parent folder is a failed write, and the save must not create it.
    const struct {
        const char* what;
        fs::path path;
        const char* status;
    } cases[] = {
        {"a folder", dir.path() / "folder.zip", dw::TEXT_EXISTS},
        {"a FIFO", dir.path() / "fifo.zip", dw::TEXT_EXISTS},
        {"a link to a file", dir.path() / "link.zip", dw::TEXT_EXISTS},
        {"a dangling link", dir.path() / "dangling.zip", dw::TEXT_EXISTS},
        {"a missing folder", dir.path() / "missing" / "p.zip", dw::TEXT_WRITE_FAILED},
    };
    Support s;
    s.open();
    s.settle();
    // One dialog serves all the cases, so each failed save must also leave the save button usable
    // for the next path.
    for (const auto& c : cases) {
        s.a().support_path = c.path.string();
        ASSERT_TRUE(s.d.driver->click_named("Сохранить ZIP")) << c.what;
        s.settle();
        EXPECT_EQ(s.view().status(), c.status) << c.what;
        s.d.driver->frame();
    }
    EXPECT_EQ(read_file(dir.path() / "secret"), "kept");
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder.zip") && fs::is_empty(dir.path() / "folder.zip"));
    // Tested by the target's own name: a save that followed the dangling link would have created
    // it.
    EXPECT_FALSE(fs::exists(dir.path() / "gone"));
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));

    // The checks above have run by this point; the skip leaves out only the full disk.
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    const fs::path disk = dir.path() / "disk";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "no tmpfs here";
    {
        // Writes blocks until one fails, which leaves the 64 KB file system full. The inner scope
        // closes the stream before the save begins.
        std::ofstream fill(disk / "filler", std::ios::binary);
        const std::string block(4096, 'z');
        while (fill.write(block.data(), block.size())) {}
    }
    s.a().support_path = (disk / "p.zip").string();
    ASSERT_TRUE(s.d.driver->click_named("Сохранить ZIP"));
    s.settle();
    EXPECT_EQ(s.view().status(), dw::TEXT_WRITE_FAILED);
    // Lists the whole disk, so a leftover under any name would show, not just p.zip.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(disk)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"filler"}) << "no package and no temporary on a full disk";
    ::umount(disk.c_str());
}

TEST(SupportDialog, CancelStaysEscapeClosesAndAnUnknownSaveMustBeVerified) {
    tavrinel_testing::TempDir dir("hub-support");
    // The test program's worker never ends a save: each is in flight until cancelled.
    Support s(900, worker("support-sleep-save"));
    s.open();
    s.settle();
    s.a().support_path = (dir.path() / "a.zip").string();
    ASSERT_TRUE(s.d.driver->click_named("Сохранить ZIP"));
    ASSERT_TRUE(s.view().pending());
    // Draws the running state, where the cancel button can be found.
    s.d.driver->frame();
    ASSERT_TRUE(s.d.driver->click_named("Отменить"));
    EXPECT_TRUE(s.a().support_open) << "Отменить keeps the dialog";
    s.settle();
    // A save stopped midway may have left its file: only a check settles it.
    ASSERT_EQ(s.view().status(), dw::TEXT_SAVE_UNKNOWN);
    s.d.driver->frame();
    EXPECT_TRUE(s.node(dw::TEXT_SAVE_UNKNOWN));
    EXPECT_TRUE(s.node("Проверить файл"));
    // While the outcome is unknown the check takes the save button's place, so no second save can
    // be started over the first.
    EXPECT_FALSE(s.node("Сохранить ZIP"));
    for (const char* name :
         {"Обновить состав", "Включить коды событий этого сеанса Vav", "Полный путь к диагностическому ZIP"}) {
        const auto n = s.node(name);
        ASSERT_TRUE(n) << name;
        EXPECT_TRUE(n->disabled) << name;
    }
    // Taken before the clicks below. A click on a disabled control still finds its node and
    // returns true, so the proof lies in the unchanged job id, switch and path.
    const auto ids = s.view().last_job_id();
    const std::string path = s.a().support_path;
    ASSERT_TRUE(s.d.driver->click_named("Обновить состав"));
    ASSERT_TRUE(s.d.driver->click_named("Включить коды событий этого сеанса Vav"));
    ASSERT_TRUE(s.d.driver->click_named("Полный путь к диагностическому ZIP"));
    s.d.driver->type("x");
    EXPECT_EQ(s.view().last_job_id(), ids) << "a disabled refresh starts nothing";
    EXPECT_FALSE(s.a().support_events);
    EXPECT_EQ(s.a().support_path, path);
    ASSERT_TRUE(s.d.driver->click_named("Проверить файл"));
    s.settle();
    // This worker left no file, so the check finds nothing. That settles the question, and the
    // save button comes back.
    EXPECT_EQ(s.view().status(), dw::TEXT_NOT_FOUND);
    s.d.driver->frame();
    EXPECT_TRUE(s.node("Сохранить ZIP"));

    s.a().support_path = (dir.path() / "b.zip").string();
    ASSERT_TRUE(s.d.driver->click_named("Сохранить ZIP"));
    ASSERT_TRUE(s.view().pending());
    s.d.driver->key(key::Escape);
    EXPECT_FALSE(s.a().support_open) << "Escape cancels and closes";
    // The view outlives the closed dialog, so the cancelled job can still be waited for.
    s.settle();
    // Closing the dialog must not lose the open question: the interrupted save still has to be
    // checked.
    EXPECT_TRUE(s.view().verify_required());
}

// A pasted path of 100 MB is dropped whole, in a frame that stays short, and
// the field keeps its text.
TEST(SupportDialog, AHundredMegabytePasteIsDroppedWhole) {
    Support s;
    s.a().support_path = "/tmp/b.zip";
    s.open();
    s.settle();
    ASSERT_TRUE(s.d.driver->click_named("Полный путь к диагностическому ZIP"));
    // The click selected the whole field, so an accepted paste would replace the path. Filling the
    // clipboard comes before the clock starts and isn't timed.
    s.d.driver->set_clipboard("/tmp/" + std::string(100'000'000, 'p') + ".zip");
    const auto start = std::chrono::steady_clock::now();
    s.d.driver->key(U'v', tavrinel_platform::Mods{.ctrl = true});
    s.d.driver->frame();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(s.a().support_path, "/tmp/b.zip");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test

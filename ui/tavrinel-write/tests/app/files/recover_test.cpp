// Recovery copies: the sidecar's two lines, adopting what crashed windows
// left in the folder, the password prompt for protected copies, autosave,
// and a window killed while it writes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "app/files.h"
#include "tavrinel-core/id.h"
#include "tavrinel-core/recovery.h"
#include "tavrinel-write/app/files/recover.h"

// Fills a recovery folder the way a crashed or running window would, starts a Window on it and
// checks the tabs, notices and file names that follow. `enable_recovery_excluding` takes a lease
// whose id becomes part of this window's copy names, and copies under an id nobody holds are
// adopted. `autosave_start(true)` has the copies written when it returns, while
// `autosave_start(false)` leaves jobs for later frames to collect. `environ` is needed by the last
// test, which runs this same program again as the window to be killed.
extern char** environ;

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace recover = tavrinel_write::app::recover;
namespace store = tavrinel_core::recovery;
namespace protect = tavrinel_write::app::protect;
namespace key = tavrinel_platform::key;

// A native package holding one paragraph of text, as a crashed window's copy.
void write_copy(const fs::path& path, const std::string& text, const std::optional<std::string>& password = {}) {
    // A failed ASSERT here ends only this helper; the calling test goes on. With a password the
    // copy is sealed, without one it is plain.
    auto doc = kernel::KernelDoc::new_locale("ru-RU");
    ASSERT_TRUE(doc);
    if (!text.empty()) ASSERT_TRUE(doc->insert_text(text));
    ASSERT_TRUE(doc->save_recovery_kzx(path, password)) << path;
}

void write_text(const fs::path& path, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed before the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

fs::path released_name(const fs::path& dir) {
    // The name holds a fresh UUID instead of a lease id, so it ties the copy to no window and
    // cannot clash with another one.
    return dir / (std::string(recover::RELEASED_PREFIX) + tavrinel_core::id::Uuid::v7().to_string() + ".kzx");
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted to give the same
    // result each time.
    std::sort(out.begin(), out.end());
    return out;
}

// The default suffix leaves out the .txt sidecars, so the result is a number of copies, not of
// files.
std::size_t count_prefix(const fs::path& dir, std::string_view prefix, std::string_view suffix = ".kzx") {
    std::size_t n = 0;
    for (const auto& name : names_in(dir))
        if (name.starts_with(prefix) && name.ends_with(suffix)) ++n;
    return n;
}

std::vector<std::string> titles(const App& app) {
    std::vector<std::string> out;
    for (const auto& d : app.docs) out.push_back(d.title);
    return out;
}

TEST(Recover, SidecarHasTwoLinesWhateverTheTitle) {
    struct Row {
        std::string title;
        std::optional<fs::path> source;
        std::string text;
    };
    // Each CR or LF becomes one space, so "a\r\nb" gets two. A missing source still leaves an
    // empty second line. A line break in a title or path can therefore never shift the two lines
    // the reader relies on.
    for (const Row& r : {Row{"Отчёт", fs::path("/docs/a.docx"), "Отчёт\n/docs/a.docx\n"},
                         Row{"Без пути", {}, "Без пути\n\n"}, Row{"две\nстроки", {}, "две строки\n\n"},
                         Row{"a\r\nb", fs::path("/x\ny"), "a  b\n/x y\n"}, Row{"", {}, "\n\n"}}) {
        const recover::RecoveryCopy copy{"/r/v2-x.kzx", r.title, r.source};
        EXPECT_EQ(copy.sidecar(), r.text) << r.title;
    }
    // Bytes that are not UTF-8 in a path are written as U+FFFD.
    const recover::RecoveryCopy bad{"/r/c.kzx", "t", fs::path(std::string("/d/\xff.docx"))};
    EXPECT_EQ(bad.sidecar(), "t\n/d/\uFFFD.docx\n");
}

TEST(Recover, SidecarReadGivesTitleAndSource) {
    struct Row {
        std::string text;
        std::string title;
        std::optional<std::string> source;
    };
    // An empty or missing title falls back to "Документ", and an empty source means none. A CR
    // before the line end is dropped, so "\r" alone counts as empty. Lines after the second are
    // ignored, and the last line needs no line end.
    for (const Row& r : {Row{"", "Документ", {}}, Row{"\n/a.docx\n", "Документ", "/a.docx"},
                         Row{"Заметки\n\r\n", "Заметки", {}}, Row{"Заметки\r\n/b.docx\r\n", "Заметки", "/b.docx"},
                         Row{"Один", "Один", {}}, Row{"T\n/p\nлишнее\n", "T", "/p"}}) {
        const auto lines = recover::parse_sidecar(r.text);
        EXPECT_EQ(lines.title, r.title) << r.text;
        EXPECT_EQ(lines.source ? std::optional<std::string>(lines.source->string()) : std::nullopt, r.source) << r.text;
    }
}

TEST(Recover, IntervalFollowsTheSetting) {
    EXPECT_EQ(recover::interval_of(std::nullopt), std::nullopt);
    // Zero stays zero, which turns the timer off, while no setting stays empty and leaves the
    // default in force. Other values are minutes, held to one hour: 60 gives 60 * 60000 = 3600000,
    // and 1000 gives the same.
    EXPECT_EQ(recover::interval_of(0u), 0u);
    EXPECT_EQ(recover::interval_of(1u), 60000u);
    EXPECT_EQ(recover::interval_of(60u), 3600000u);
    EXPECT_EQ(recover::interval_of(1000u), 3600000u);
}

TEST(Recover, RemoveIfPresent) {
    const fs::path dir = test_dir();
    // A file that is already gone counts as removed, so a caller need not check first.
    EXPECT_TRUE(recover::remove_if_present(dir / "missing.kzx"));
    write_text(dir / "c.kzx", "x");
    write_text(dir / "c.txt", "t\n\n");
    // Removing a copy takes its sidecar along; the .txt left behind would name a document that has
    // no copy.
    EXPECT_TRUE((recover::RecoveryCopy{dir / "c.kzx", "t", {}}.remove()));
    EXPECT_FALSE(fs::exists(dir / "c.kzx"));
    EXPECT_FALSE(fs::exists(dir / "c.txt"));
    // A folder under the name cannot be unlinked: the path is in the error.
    fs::create_directories(dir / "d.kzx" / "inside");
    const auto failed = recover::remove_if_present(dir / "d.kzx");
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().starts_with((dir / "d.kzx").string() + ": ")) << failed.error();
}

TEST(Recover, RepeatedMessageIsShownOnce) {
    Window w;
    w.app.recovery_error("a");
    w.app.recovery_error("a");
    w.app.recovery_error("b");
    // A message is compared only with the one shown last. After "b" the same "a" is news again and
    // is added.
    w.app.recovery_error("a");
    EXPECT_EQ(w.app.notices, (std::vector<std::string>{"a", "b", "a"}));
}

// The folder of a crashed window: copies under a lease that is no longer held.
struct Store {
    fs::path dir = test_dir() / "recovery";
    std::string dead_lease;

    Store() {
        fs::create_directories(dir);
        ::chmod(dir.c_str(), 0700);
        // The lease lives only until the constructor ends. Its id is kept, so names built from it
        // look like those of a window that is gone.
        auto lease = store::Lease::create(dir.string());
        EXPECT_TRUE(lease);
        dead_lease = lease->id();
    }
    // Follows the name pattern of a window's own copies, with the lease id and the tab's number,
    // so adoption treats the file as a real orphan.
    fs::path dead_copy(std::uint64_t tab) const {
        return dir / ("v2-" + dead_lease + "-" + std::to_string(tab) + ".kzx");
    }
};

TEST(Recover, AdoptionTakesOrphansAndLeavesTheRest) {
    Store s;
    write_copy(s.dead_copy(1), "первый");
    write_text(store::sidecar_path(s.dead_copy(1).string()), "Отчёт\n/docs/report.docx\n");
    write_copy(s.dead_copy(2), "без подписи");  // no sidecar
    write_copy(s.dead_copy(3), "пустой заголовок");
    // Both lines are blank once the CR is dropped, so this copy ends up with the same default
    // title as the one without a sidecar.
    write_text(store::sidecar_path(s.dead_copy(3).string()), "\n\r\n");
    // Another window's copy, its lease held: never touched.
    auto made = store::Lease::create(s.dir.string());
    ASSERT_TRUE(made);
    // Held in an optional so that `reset()` can end this lease in the middle of the test, as if
    // its window had closed.
    std::optional<store::Lease> live(std::move(*made));
    const fs::path live_copy = live->copy_path(store::CopyKind::Text, 5);
    write_copy(live_copy, "живой");
    write_text(store::sidecar_path(live_copy.string()), "Живой\n\n");
    // The spreadsheet's copy and a file that is no copy at all.
    const fs::path book = s.dir / ("v2-" + s.dead_lease + "-4-vizaza.xlsx");
    write_text(book, "PK");
    write_text(s.dir / "notes.kzx", "x");

    Window w;
    w.app.enable_recovery_excluding(s.dir, std::nullopt);
    // Tabs come in the order of the copies' numbers, and the last one adopted becomes active.
    EXPECT_EQ(titles(w.app),
              (std::vector<std::string>{"Отчёт (восстановлен)", "Документ (восстановлен)", "Документ (восстановлен)"}));
    EXPECT_EQ(w.app.active, 2u);
    for (const auto& d : w.app.docs) {
        EXPECT_TRUE(d.modified);
        EXPECT_FALSE(d.path) << "a recovered tab is saved under a new name";
    }
    EXPECT_EQ(joined(w.app, 0), "первый");
    EXPECT_EQ(joined(w.app, 2), "пустой заголовок");
    EXPECT_EQ(w.app.notices, (std::vector<std::string>{"Восстановлено после сбоя документов: 3. Сохраните нужные."}));
    // The adopted copies now carry this window's lease, the old names are gone.
    ASSERT_EQ(w.app.recovery.adopted.size(), 3u);
    // The original path is kept with the adopted copy, while the tab itself has no path. Saving
    // the tab therefore cannot silently overwrite /docs/report.docx.
    EXPECT_EQ(w.app.recovery.adopted[0].second.source, fs::path("/docs/report.docx"));
    EXPECT_FALSE(w.app.recovery.adopted[1].second.source);
    EXPECT_FALSE(w.app.recovery.adopted[2].second.source);
    for (const auto& [tab, copy] : w.app.recovery.adopted) {
        EXPECT_TRUE(fs::exists(copy.path));
        // With this window's id in the name, another window that starts now sees the copy as held
        // and leaves it alone.
        EXPECT_NE(copy.path.filename().string().find(w.app.recovery.lease->id()), std::string::npos);
    }
    for (std::uint64_t t : {1, 2, 3}) EXPECT_FALSE(fs::exists(s.dead_copy(t)));
    EXPECT_TRUE(fs::exists(live_copy));
    EXPECT_TRUE(fs::exists(book));
    EXPECT_TRUE(fs::exists(s.dir / "notes.kzx"));

    // Once the other window is gone, the next start takes its copy.
    live.reset();
    Window next;
    // The first window still exists and holds its three copies, so the second finds only the one
    // whose lease has just ended.
    next.app.enable_recovery_excluding(s.dir, std::nullopt);
    EXPECT_EQ(titles(next.app), (std::vector<std::string>{"Живой (восстановлен)"}));
    EXPECT_EQ(next.app.notices.back(), "Восстановлено после сбоя документов: 1. Сохраните нужные.");
}

TEST(Recover, ReleasedAndOlderNamesAreAdoptedAndTheHandoffSkipped) {
    Store s;
    const fs::path released = released_name(s.dir);
    write_copy(released, "отпущенная");
    write_text(store::sidecar_path(released.string()), "Отпущенная\n\n");
    // Its lease is dead, so it would be adopted like any orphan. Only being passed as the excluded
    // path keeps it in place.
    const fs::path handoff = s.dead_copy(9);
    write_copy(handoff, "передача");
    Window w;
    w.app.enable_recovery_excluding(s.dir, handoff);
    EXPECT_EQ(titles(w.app), (std::vector<std::string>{"Отпущенная (восстановлен)"}));
    EXPECT_TRUE(fs::exists(handoff));
    EXPECT_FALSE(fs::exists(released));
}

TEST(Recover, DamagedEntriesAreNotedAndTheSoundOnesAdopted) {
    Store s;
    const fs::path other = s.dir.parent_path() / "elsewhere";
    fs::create_directories(other);
    write_copy(other / "doc.kzx", "чужая папка");
    // The link points at a sound package, so it is refused for being a link and not for what it
    // holds.
    fs::create_symlink(other / "doc.kzx", s.dead_copy(1));
    write_text(s.dead_copy(2), "");  // zero bytes
    write_text(s.dead_copy(3), std::string("PK\x03\x04", 4) + "cut");
    // Opening a FIFO for reading waits until someone writes to it. The kind of file has to be
    // checked first, or the window would hang at its start.
    ASSERT_EQ(::mkfifo(s.dead_copy(4).c_str(), 0600), 0);
    write_copy(s.dead_copy(5), "целая");
    // A sidecar of a megabyte must not cost the user the document: the copy is adopted and its
    // title falls back to the default.
    write_text(store::sidecar_path(s.dead_copy(5).string()), std::string(1 << 20, 'x') + "\n\n");
    fs::create_directory(s.dead_copy(6));

    Window w;
    w.app.enable_recovery_excluding(s.dir, std::nullopt);
    EXPECT_EQ(titles(w.app), (std::vector<std::string>{"Документ (восстановлен)"}));
    EXPECT_EQ(joined(w.app, 0), "целая");
    std::size_t unreadable = 0, not_regular = 0;
    for (const auto& n : w.app.notices) {
        if (n.starts_with(recover::UNREADABLE_TEXT)) ++unreadable;
        if (n.find(recover::NOT_REGULAR_TEXT) != std::string::npos) ++not_regular;
    }
    EXPECT_EQ(unreadable, 2u);  // the empty and the cut copy
    // The link, the FIFO and the folder are none of them regular files, yet a single notice speaks
    // of that.
    EXPECT_EQ(not_regular, 1u);
    // The bad copies are given back under released names, the link and the
    // FIFO stay as they were, the linked file untouched.
    EXPECT_EQ(count_prefix(s.dir, recover::RELEASED_PREFIX), 2u);
    EXPECT_TRUE(fs::is_symlink(s.dead_copy(1)));
    EXPECT_TRUE(fs::is_fifo(s.dead_copy(4)));
    EXPECT_TRUE(fs::exists(other / "doc.kzx"));
}

TEST(Recover, CompressionBombIsReleasedWithoutHoldingUpTheStart) {
    Store s;
    // A package whose content.xml inflates to 128 MiB of zeros, past what a package entry may hold.
    const fs::path bomb = s.dead_copy(1);
    // Writes the zeros in 128 blocks of 1 MiB, so the script never holds the whole entry in
    // memory. Zeros compress extremely well, which keeps the package itself small.
    const std::string script = R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("mimetype", "application/x-quobrix-write")
    with z.open("content.xml", "w", force_zip64=True) as f:
        block = bytes(1 << 20)
        for _ in range(128):
            f.write(block)
)";
    python_lines(script, {bomb}, s.dir.parent_path());
    ASSERT_GT(fs::file_size(bomb), 0u);
    // A sound copy after the bad one shows that adoption goes on past it.
    write_copy(s.dead_copy(2), "целая");
    const auto start = std::chrono::steady_clock::now();
    Window w;
    w.app.enable_recovery_excluding(s.dir, std::nullopt);
    // The limit is wide on purpose: it catches a start that stalls on the package and does not
    // measure speed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(titles(w.app), (std::vector<std::string>{"Документ (восстановлен)"}));
    EXPECT_EQ(count_prefix(s.dir, recover::RELEASED_PREFIX), 1u);
}

TEST(Recover, FolderOfAnotherKindIsRefusedOnce) {
    const fs::path base = test_dir();
    const fs::path target = base / "real";
    fs::create_directories(target);
    fs::create_symlink(target, base / "recovery");
    Window w;
    // The link leads to a proper folder, so the refusal is about the path itself being a link.
    w.app.enable_recovery_excluding(base / "recovery", std::nullopt);
    ASSERT_EQ(w.app.notices.size(), 1u);
    EXPECT_TRUE(w.app.notices[0].starts_with(recover::UNAVAILABLE_TEXT)) << w.app.notices[0];
    // An empty `dir` means that recovery is off for this window.
    EXPECT_FALSE(w.app.recovery.dir);
    // A file where the folder should be.
    write_text(base / "file", "x");
    Window f;
    // The parent is a regular file, so the folder cannot be created at all. Again one notice and
    // no store.
    f.app.enable_recovery_excluding(base / "file" / "recovery", std::nullopt);
    EXPECT_FALSE(f.app.recovery.dir);
    ASSERT_EQ(f.app.notices.size(), 1u);
    // A folder open to others is closed to them.
    const fs::path open = base / "open";
    fs::create_directories(open);
    ::chmod(open.c_str(), 0777);
    Window o;
    o.app.enable_recovery_excluding(open, std::nullopt);
    EXPECT_TRUE(o.app.recovery.dir);
    struct stat st {};
    ASSERT_EQ(::stat(open.c_str(), &st), 0);
    // The mask leaves the permission bits alone: 0777 before the call, 0700 after it.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Another store while one is active.
    o.app.enable_recovery_excluding(base / "second", std::nullopt);
    EXPECT_EQ(o.app.notices.back(), recover::OTHER_STORE_TEXT);
    // A second store is refused with a notice, and the window goes on with the first. Its copies
    // and lease stay where they are.
    EXPECT_EQ(o.app.recovery.dir, open);
}

TEST(Recover, ProtectedCopiesAskInTurn) {
    Store s;
    write_copy(s.dead_copy(1), "первый секрет", "one");
    write_text(store::sidecar_path(s.dead_copy(1).string()), "Защищённый документ\n\n");
    write_copy(s.dead_copy(2), "второй секрет", "two");
    Window w;
    w.app.enable_recovery_excluding(s.dir, std::nullopt);
    EXPECT_TRUE(w.app.docs.empty());
    ASSERT_TRUE(w.app.password_prompt);
    // One copy is already in the prompt, so only the other is still waiting.
    EXPECT_EQ(w.app.recovery.awaiting_password.size(), 1u);
    w.frame();
    EXPECT_TRUE(w.has_node("Восстановить защищённый документ"));
    // A wrong password keeps the copy waiting in the prompt.
    w.h.type("bad");
    w.h.key(key::Enter);
    w.frame();
    ASSERT_TRUE(w.app.password_prompt);
    EXPECT_EQ(w.app.password_prompt->error, std::string(protect::WRONG_RESTORE_TEXT));
    // Cancelling gives the first copy back to the store; the second asks next.
    w.h.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.password_prompt);
    // Only the cancelled copy was released. The second one still waits under this window's lease,
    // so no other window can take it in the meantime.
    EXPECT_EQ(count_prefix(s.dir, recover::RELEASED_PREFIX), 1u);
    w.frame();
    ASSERT_TRUE(w.app.password_prompt);
    // This password opens the second copy and not the first, so the restore also proves that the
    // prompt has moved on.
    w.h.type("two");
    w.h.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.password_prompt);
    ASSERT_EQ(w.app.docs.size(), 1u);
    EXPECT_EQ(w.app.docs[0].title, "Документ (восстановлен)");
    EXPECT_EQ(w.app.docs[0].password, std::string("two"));
    EXPECT_EQ(joined(w.app, 0), "второй секрет");
    EXPECT_EQ(w.app.notices.back(), protect::RESTORED_TEXT);
    // Once unlocked, the copy is tracked like any adopted one, so it can be deleted when the tab
    // has a copy of its own.
    EXPECT_EQ(w.app.recovery.adopted.size(), 1u);
}

TEST(Recover, ExitLeavesNoCopyNorLeaseOfThisWindow) {
    Store s;
    write_copy(s.dead_copy(1), "открытая");
    write_copy(s.dead_copy(2), "защищённая", "pw");
    write_copy(s.dead_copy(3), "ещё одна", "pw");
    Window w;
    w.app.enable_recovery_excluding(s.dir, std::nullopt);
    w.app.new_doc();
    w.app.docs.back().modified = true;
    // Gives the new tab a copy on disk, so that the cleanup has something of each sort to deal
    // with: adopted, waiting and own.
    w.app.autosave_start(true);
    const std::string lease = w.app.recovery.lease->id();
    EXPECT_EQ(count_prefix(s.dir, "v2-" + lease), 4u);  // one adopted, two waiting, one own
    w.app.recovery_cleanup();
    EXPECT_FALSE(w.app.recovery.dir);
    // Looks at every file, not just the .kzx ones, because the sidecars and the lease file carry
    // the id as well.
    for (const auto& name : names_in(s.dir)) EXPECT_EQ(name.find(lease), std::string::npos) << name;
    // The two protected ones are given back for the next start.
    EXPECT_EQ(count_prefix(s.dir, recover::RELEASED_PREFIX), 2u);
}

// A window with recovery on in a fresh folder and one modified tab.
struct Saving {
    fs::path dir = test_dir() / "recovery";
    Window w;

    Saving() {
        w.app.enable_recovery_excluding(dir, std::nullopt);
        w.app.new_doc();
        // Set by hand because autosave passes over a tab that has no changes.
        w.app.docs[0].modified = true;
    }
    void type(const std::string& text) {
        w.h.type(text);
        w.frame();
    }
    // Builds the name from the current lease and the tab's serial; it does not say whether the
    // file exists. The path changes if the window gets a new lease.
    fs::path own_copy() const {
        return w.app.recovery.lease->copy_path(store::CopyKind::Text, w.app.docs.at(0).serial);
    }
    // Frames until the running jobs are collected, with a deadline.
    void settle() {
        // Jobs run beside the window and are collected by a frame, so frames must keep coming
        // until the list is empty. The deadline turns a stuck job into a failed check instead of
        // an endless loop.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!w.app.recovery.jobs.empty() && std::chrono::steady_clock::now() < end) {
            std::this_thread::yield();
            w.frame();
        }
        ASSERT_TRUE(w.app.recovery.jobs.empty());
    }
};

TEST(Autosave, TimerWritesOnceARevision) {
    struct Row {
        std::optional<std::uint64_t> interval;
        std::uint64_t wait;
        bool writes;
    };
    // Without a setting the limit is five seconds: nothing at 4999 ms, a copy at 5000 ms. An
    // interval of 0 never writes, not even after an hour.
    for (const Row& r : {Row{std::nullopt, 4999, false}, Row{std::nullopt, 5000, true}, Row{60000, 59000, false},
                         Row{60000, 60000, true}, Row{0, 3600000, false}}) {
        Saving s;
        s.w.app.recovery.autosave_interval_ms = r.interval;
        s.w.frame();
        s.w.h.wait(r.wait);
        s.w.frame();
        s.settle();
        EXPECT_EQ(fs::exists(s.own_copy()), r.writes) << r.wait;
        // The window must ask to be woken no later than the next copy is due, otherwise an idle
        // one would sleep past it. With the timer off the bound is one minute.
        const auto wake = s.w.last.wake_after;
        ASSERT_TRUE(wake);
        EXPECT_LE(*wake, r.interval == 0u ? 60000u : r.interval.value_or(5000));
    }
    // Two cycles without an edit write one copy.
    Saving s;
    s.w.frame();
    s.w.h.wait(5000);
    s.w.frame();
    s.settle();
    ASSERT_TRUE(fs::exists(s.own_copy()));
    // Deleting the file by hand makes a second write visible. It stays away at the same revision
    // and returns only when the revision goes up.
    fs::remove(s.own_copy());
    s.w.h.wait(5000);
    s.w.frame();
    s.settle();
    EXPECT_FALSE(fs::exists(s.own_copy())) << "written again at the same revision";
    s.w.app.docs[0].revision += 1;
    s.w.h.wait(5000);
    s.w.frame();
    s.settle();
    EXPECT_TRUE(fs::exists(s.own_copy()));
}

TEST(Autosave, CopyHoldsTheTextAndItsSidecar) {
    Saving s;
    s.type("сохранённый текст");
    // The job is only started here; the copy can be relied on after `settle()` has collected it.
    s.w.app.autosave_start(false);
    s.settle();
    // The tab was never saved, so it has no source and the second line is empty.
    EXPECT_EQ(read_file(store::sidecar_path(s.own_copy().string())), "Документ 1\n\n");
    auto opened = kernel::KernelDoc::open_checked(s.own_copy(), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<kernel::Opened>(opened));
    EXPECT_EQ(std::get<kernel::Opened>(opened).doc.para_text(0), "сохранённый текст");
}

TEST(Autosave, ProtectedCopyIsSealedAndItsSidecarNeutral) {
    Saving s;
    // Given only so that the name could leak: neither the sidecar nor the copy may contain it.
    s.w.app.docs[0].path = s.dir.parent_path() / "secret-name.docx";
    s.type("тайный абзац");
    s.w.app.docs[0].password = "pw";
    s.w.app.autosave_start(true);
    EXPECT_EQ(read_file(store::sidecar_path(s.own_copy().string())), "Защищённый документ\n\n");
    // Asking for a password shows that the copy is sealed, and opening it with "pw" just below
    // shows that it is not merely damaged.
    EXPECT_TRUE(
        std::holds_alternative<kernel::NeedsPassword>(kernel::KernelDoc::open_checked(s.own_copy(), std::nullopt)));
    auto opened = kernel::KernelDoc::open_checked(s.own_copy(), std::string("pw"));
    ASSERT_TRUE(std::holds_alternative<kernel::Opened>(opened));
    EXPECT_EQ(std::get<kernel::Opened>(opened).doc.para_text(0), "тайный абзац");
    // Neither the text nor the name is in the file's bytes.
    const std::string bytes = read_file(s.own_copy());
    EXPECT_EQ(bytes.find("тайный"), std::string::npos);
    EXPECT_EQ(bytes.find("secret-name"), std::string::npos);
}

TEST(Autosave, PasswordChangeRemovesThePlainCopyFirst) {
    Saving s;
    s.type("открытый текст");
    s.w.app.autosave_start(true);
    const fs::path copy = s.own_copy();
    // Confirms that a readable copy was there to begin with; without it the checks at the end
    // would prove little.
    ASSERT_TRUE(std::holds_alternative<kernel::Opened>(kernel::KernelDoc::open_checked(copy, std::nullopt)));
    s.w.app.request_encrypt();
    s.w.frame();
    s.w.h.type("new");
    s.w.h.key(key::Enter);
    s.w.frame();
    s.w.h.type("new");
    s.w.h.key(key::Enter);
    s.w.frame();
    ASSERT_FALSE(s.w.app.password_prompt);
    // The sealed copy is there before the prompt closed, the plain one gone.
    EXPECT_TRUE(std::holds_alternative<kernel::NeedsPassword>(kernel::KernelDoc::open_checked(copy, std::nullopt)));
    EXPECT_TRUE(std::holds_alternative<kernel::Opened>(kernel::KernelDoc::open_checked(copy, std::string("new"))));
    // The sidecar is replaced as well, since the old one still showed the document's real title.
    EXPECT_EQ(read_file(store::sidecar_path(copy.string())), "Защищённый документ\n\n");
}

TEST(Autosave, SaveAndCloseDeleteTheCopy) {
    Saving s;
    s.type("к сохранению");
    s.w.app.autosave_start(true);
    const fs::path copy = s.own_copy();
    ASSERT_TRUE(fs::exists(copy));
    s.w.app.save_to(0, s.dir.parent_path() / "saved.docx", s.w.h.clock);
    EXPECT_FALSE(s.w.app.docs[0].modified);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(store::sidecar_path(copy.string())));
    // The saved tab has no changes, so another cycle must not bring the copy back.
    s.w.app.autosave_start(true);
    EXPECT_FALSE(fs::exists(copy));

    // Closing while the job runs: the copy finished afterwards goes too.
    s.w.app.docs[0].modified = true;
    // The revision moves along with the flag because a copy is written once per revision.
    s.w.app.docs[0].revision += 1;
    s.w.app.autosave_start(false);
    ASSERT_EQ(s.w.app.recovery.jobs.size(), 1u);
    // The job is still listed when the tab closes. Deleting the file alone would not do: a job
    // that finished later would put the copy back for a document nobody has open.
    s.w.app.close_doc(0, s.w.renderer);
    EXPECT_TRUE(s.w.app.recovery.jobs.empty());
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(store::sidecar_path(copy.string())));
}

TEST(Autosave, AdoptedCopyGoesAfterTheFirstOwnCopy) {
    Store st;
    write_copy(st.dead_copy(1), "пережил сбой");
    Window w;
    w.app.enable_recovery_excluding(st.dir, std::nullopt);
    ASSERT_EQ(w.app.recovery.adopted.size(), 1u);
    // Noted now, because the entry is gone from `adopted` after the next autosave.
    const fs::path adopted = w.app.recovery.adopted[0].second.path;
    ASSERT_TRUE(fs::exists(adopted));
    // An adopted tab counts as modified, so this cycle writes it under the tab's own name. Until
    // then the adopted file is the only copy of the text, so it may go only once the new one
    // exists.
    w.app.autosave_start(true);
    EXPECT_TRUE(w.app.recovery.adopted.empty());
    EXPECT_FALSE(fs::exists(adopted));
    EXPECT_FALSE(fs::exists(store::sidecar_path(adopted.string())));
    EXPECT_TRUE(fs::exists(w.app.recovery.lease->copy_path(store::CopyKind::Text, w.app.docs[0].serial)));
}

TEST(Autosave, FailuresAreNamedAndARepeatShownOnce) {
    struct Row {
        std::string error;
        std::string notice;
    };
    // Quota and busy errors have notices of their own. Any other reason is put after the general
    // text, so "disk full" reaches the user as it is.
    for (const Row& r : {Row{"kernel: recovery quota exceeded", store::QUOTA_NOTICE},
                         Row{std::string(store::BUSY_TEXT), store::BUSY_NOTICE},
                         Row{"disk full", std::string(recover::NOT_SAVED_TEXT) + "disk full"}}) {
        Saving s;
        const std::uint64_t tab = s.w.app.docs[0].serial;
        // Called directly, as if a job had just ended, so the failure needs no real disk error.
        // The second call with the same error adds no notice.
        s.w.app.autosave_done(tab, 1, std::unexpected(r.error));
        s.w.app.autosave_done(tab, 1, std::unexpected(r.error));
        EXPECT_EQ(s.w.app.notices, (std::vector<std::string>{r.notice}));
        // A failed write is not recorded, so the same revision is tried again in the next cycle.
        EXPECT_TRUE(s.w.app.recovery.written.empty());
        // A successful write clears it: the next failure is shown again.
        s.w.app.autosave_done(tab, 1, {});
        s.w.app.autosave_done(tab, 2, std::unexpected(r.error));
        EXPECT_EQ(s.w.app.notices.size(), 2u);
    }
}

TEST(Autosave, LostLeaseWithCopiesStopsWriting) {
    Saving s;
    s.w.app.autosave_start(true);
    const fs::path copy = s.own_copy();
    ASSERT_TRUE(fs::exists(copy));
    // Someone removed the lease file: the copies stay, no new lease is made.
    fs::remove(s.dir / (std::string(store::LEASE_PREFIX) + s.w.app.recovery.lease->id()));
    // The new revision gives the cycle something to write; without it the lost lease might go
    // unnoticed.
    s.w.app.docs[0].revision += 1;
    s.w.app.autosave_start(true);
    EXPECT_EQ(s.w.app.notices.back(), std::string(recover::NOT_SAVED_TEXT) + recover::LEASE_LOST_TEXT);
    EXPECT_TRUE(fs::exists(copy));
    // Without copies of the old lease a fresh one is made and the tab written again.
    fs::remove(copy);
    fs::remove(store::sidecar_path(copy.string()));
    // The revision has not changed since the refused attempt, so this also shows that the refusal
    // was not recorded as a write.
    s.w.app.autosave_start(true);
    EXPECT_TRUE(s.w.app.recovery.lease->registered());
    // `own_copy()` asks the current lease, so after the change this path need not be the one in
    // `copy`.
    EXPECT_TRUE(fs::exists(s.own_copy()));
}

// A small file system of its own under the test's folder, where the test
// may mount one (root in a mount namespace); otherwise the rows are skipped.
struct SmallDisk {
    fs::path dir;
    bool mounted = false;
    SmallDisk(const fs::path& at, const char* options) : dir(at) {
        fs::create_directories(dir);
        // Where mounting is not permitted the flag stays false, and the tests that need the disk
        // skip themselves.
        mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options) == 0;
    }
    void read_only() { mounted = ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=1m") == 0; }
    ~SmallDisk() {
        // MNT_DETACH takes the mount out of the tree at once, even if something in it is still
        // open.
        if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
    }
};

TEST(Autosave, FullDiskKeepsTheDocumentAndThePreviousCopy) {
    const fs::path base = test_dir();
    SmallDisk disk(base / "profile", "size=1m,mode=0700");
    if (!disk.mounted) GTEST_SKIP() << "no tmpfs mount here";
    Window w;
    w.app.enable_recovery_excluding(disk.dir / "recovery", std::nullopt);
    w.app.new_doc();
    {
        // The text goes straight into the document, past the window's input, so revision and flag
        // are set by hand afterwards. The block ends the lock before autosave needs the document.
        auto guard = w.app.docs[0].document->lock();
        ASSERT_TRUE((*guard)->insert_text("первая версия"));
    }
    w.app.docs[0].revision = 1;
    w.app.docs[0].modified = true;
    w.app.autosave_start(true);
    const fs::path copy = w.app.recovery.lease->copy_path(store::CopyKind::Text, w.app.docs[0].serial);
    ASSERT_TRUE(fs::exists(copy));
    // Fill what is left.
    {
        std::ofstream filler(disk.dir / "filler", std::ios::binary);
        const std::string block(64 * 1024, 'x');
        // Writes blocks of 64 KiB until one fails, which leaves no room for a new copy on the 1
        // MiB disk.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
    }
    {
        auto guard = w.app.docs[0].document->lock();
        ASSERT_TRUE((*guard)->insert_text(" и вторая"));
    }
    w.app.docs[0].revision = 2;
    const std::size_t before = w.app.notices.size();
    w.app.autosave_start(true);
    // The second cycle fails for the same reason and must not add another notice.
    w.app.autosave_start(true);
    ASSERT_EQ(w.app.notices.size(), before + 1);
    EXPECT_TRUE(w.app.notices.back().starts_with(recover::NOT_SAVED_TEXT)) << w.app.notices.back();
    EXPECT_TRUE(w.app.docs[0].modified);
    // Revision 2 must not pass for written, or the tab would be left with the old copy even after
    // room is made.
    EXPECT_FALSE(w.app.recovery.has_written(w.app.docs[0].serial, 2));
    auto opened = kernel::KernelDoc::open_checked(copy, std::nullopt);
    ASSERT_TRUE(std::holds_alternative<kernel::Opened>(opened)) << "the previous copy is gone";
    // The old text is whole, so a failed write must not touch the copy it was to replace.
    EXPECT_EQ(std::get<kernel::Opened>(opened).doc.para_text(0), "первая версия");
    // Room again: the next cycle writes, and a later failure is shown anew.
    fs::remove(disk.dir / "filler");
    w.app.autosave_start(true);
    EXPECT_TRUE(w.app.recovery.has_written(w.app.docs[0].serial, 2));
    // The remembered message is what holds back repeats. Success clears it, so the same failure
    // later is shown again.
    EXPECT_FALSE(w.app.last_recovery_error);
}

TEST(Recover, ReadOnlyProfileRunsWithoutCopiesAndSaysSoOnce) {
    const fs::path base = test_dir();
    SmallDisk disk(base / "profile", "size=1m,mode=0700");
    if (!disk.mounted) GTEST_SKIP() << "no tmpfs mount here";
    // Made with the right mode while the disk can still be written, so the folder itself gives no
    // cause for refusal and the failure comes from creating the lease.
    fs::create_directories(disk.dir / "recovery");
    ::chmod((disk.dir / "recovery").c_str(), 0700);
    disk.read_only();
    ASSERT_TRUE(disk.mounted);
    Window w;
    w.app.enable_recovery_excluding(disk.dir / "recovery", std::nullopt);
    ASSERT_EQ(w.app.notices.size(), 1u);
    EXPECT_TRUE(w.app.notices[0].starts_with(recover::UNAVAILABLE_TEXT)) << w.app.notices[0];
    EXPECT_FALSE(w.app.recovery.lease);
    w.app.new_doc();
    w.app.docs[0].modified = true;
    // Every cycle retries the lease; the failure is told once.
    for (int i = 0; i < 3; ++i) w.app.autosave_start(true);
    // One notice is from the start and one from the first cycle. The two cycles after it add
    // nothing, and the document stays modified.
    EXPECT_EQ(w.app.notices.size(), 2u);
    EXPECT_TRUE(w.app.notices[1].starts_with(recover::NOT_SAVED_TEXT)) << w.app.notices[1];
    EXPECT_TRUE(w.app.docs[0].modified);
}

// The window process that is killed: it writes a copy per keystroke and
// prints the number of each one done.
TEST(RecoverChild, WritesUntilKilled) {
    // The variable is set only by the test that starts this one as a child, so an ordinary run
    // skips the endless work below.
    const char* dir = std::getenv("TAVRINEL_RECOVER_CHILD");
    if (dir == nullptr) GTEST_SKIP() << "run by Recover.KilledWindowLeavesAnAdoptableCopy";
    Window w;
    w.app.enable_recovery_excluding(dir, std::nullopt);
    w.app.new_doc();
    for (int k = 1; k <= 2000; ++k) {
        {
            auto guard = w.app.docs[0].document->lock();
            ASSERT_TRUE(guard);
            ASSERT_TRUE((*guard)->insert_text("a"));
        }
        w.app.docs[0].revision = static_cast<std::uint64_t>(k);
        w.app.docs[0].modified = true;
        w.app.autosave_start(true);
        // There is one entry per tab, so it stays at one however many revisions are written. An
        // empty list means that this write failed.
        ASSERT_EQ(w.app.recovery.written.size(), 1u) << (w.app.notices.empty() ? "" : w.app.notices.back());
        const std::string line = std::to_string(k) + "\n";
        // The number goes out only after its copy is complete, so the parent can count on that
        // revision. It is written directly to the descriptor, as buffered output would be lost
        // when the process is killed.
        ASSERT_EQ(::write(1, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    // Never reached when the parent is on time; stay until killed.
    ::pause();
}

// Reads numbers the child prints until `count` have arrived; the last one.
std::optional<int> read_count(int fd, int count, std::chrono::seconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    std::string buffer;
    int seen = 0, last = 0;
    while (seen < count) {
        // The time left is worked out anew on each pass, so the deadline holds for all numbers
        // together and not for each one.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        // A timeout or an interrupted call goes back to the deadline check, which decides whether
        // to go on.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // Zero bytes means that the child closed its end, most likely because it died early;
        // waiting longer would bring nothing.
        if (n <= 0) return std::nullopt;
        buffer.append(buf, static_cast<std::size_t>(n));
        // A read can end in the middle of a line. Only whole lines are taken: from "1\n2" the 1 is
        // counted, and the "2" stays until its line end arrives.
        for (std::size_t nl; (nl = buffer.find('\n')) != std::string::npos; buffer.erase(0, nl + 1)) {
            const std::string line = buffer.substr(0, nl);
            // The child's test framework prints to the same stream. Its lines do not begin with a
            // digit and are passed over.
            if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
                last = std::stoi(line);
                ++seen;
            }
        }
    }
    // Can be higher than `count`, because all whole lines of the last read are taken in.
    return last;
}

TEST(Recover, KilledWindowLeavesAnAdoptableCopy) {
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 3; ++round) {
        const fs::path dir = test_dir() / ("recovery-" + std::to_string(round));
        fs::create_directories(dir);
        int out[2];
        // The flag keeps both pipe ends from leaking into the child. The copy made on descriptor 1
        // does not inherit it, so the child's standard output stays connected.
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> env_text;
        for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
        env_text.push_back("TAVRINEL_RECOVER_CHILD=" + dir.string());
        std::vector<char*> env;
        // Pointers are taken only once `env_text` is complete: a vector that grows moves its
        // strings and would leave earlier pointers dangling.
        for (auto& e : env_text) env.push_back(e.data());
        env.push_back(nullptr);
        // The running program is its own child, and the filter limits it to the one test that
        // writes copies.
        std::string exe = fs::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=RecoverChild.WritesUntilKilled";
        char* argv[] = {exe.data(), filter.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, env.data()), 0);
        // The parent's write end is closed next. While it stayed open, `read_count` would see no
        // end of file if the child died early, and would wait out the full minute.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // Killed at a random moment: most often in the middle of the next write.
        const int wanted = std::uniform_int_distribution<int>(1, 8)(random);
        const auto done = read_count(out[0], wanted, std::chrono::seconds(60));
        ::kill(pid, SIGKILL);
        int status = 0;
        // The child must be gone before the folder is opened again, since a lease still held would
        // keep its copy from being adopted. Waiting ahead of the check on `done` also leaves no
        // process behind when a round fails.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(out[0]);
        ASSERT_TRUE(done) << "the child wrote no copy";
        // Tells a killed child from one that left by itself after a failed check.
        EXPECT_TRUE(WIFSIGNALED(status));

        Window w;
        w.app.enable_recovery_excluding(dir, std::nullopt);
        ASSERT_EQ(titles(w.app), (std::vector<std::string>{"Документ 1 (восстановлен)"})) << round;
        // One whole revision: only "a"s, at least as many as the last completed write.
        const std::string text = joined(w.app, 0);
        // Revision k holds k letters. The text may be longer than the last number read, because
        // the child went on writing until the signal. It may not be shorter, as that would mean a
        // finished copy was lost.
        EXPECT_GE(text.size(), static_cast<std::size_t>(*done)) << text;
        EXPECT_EQ(text, std::string(text.size(), 'a'));
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

// Autosave copies of unsaved work and their adoption by the next window
// after a crash: the timing on the window's clock, the store's files, and
// what a damaged, live or lost copy does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/frame_harness.h"
#include "tavrinel-core/id.h"
#include "tavrinel-core/recovery.h"
#include "tavrinel-vizaza/app/files/recover.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace rc = tavrinel_vizaza::app::recover;
namespace store = tavrinel_core::recovery;

// A fresh UUID belongs to no lease in the folder, so the store takes the copy for that of a window
// that is gone. Each call gives another name, even with the same `n`.
std::string dead_copy_name(std::uint64_t n = 0) {
    return "v2-" + tavrinel_core::id::Uuid::v7().to_string() + "-" + std::to_string(n) + "-vizaza.xlsx";
}

// A workbook whose A1 holds `text`, written where a crashed window's copy would be.
void write_copy(const fs::path& path, const std::string& text) {
    // The copy comes from a real workbook, since adoption has to open it. A failed ASSERT leaves
    // only this helper, and the calling test runs on.
    App a = blank_app();
    ASSERT_TRUE(a.book.set_input(0, 0, 0, text));
    ASSERT_TRUE(a.book.save_xlsx(path.string()));
    // A sidecar has two lines, the display name and the saved path; the second is empty for a
    // workbook that was never saved.
    write_all(store::sidecar_path(path.string()), "Книга1\n\n");
}

// Sorted because a directory iterator gives its entries in no set order.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::ranges::sort(out);
    return out;
}

// The copy's name is made by the lease, so a window without one has no copy to look for.
bool has_copy_of(const Window& w) {
    if (!w.app.recovery.lease) return false;
    return fs::exists(w.app.recovery.lease->copy_path(store::CopyKind::Vizaza, 0));
}

// The cell is set on the workbook itself, past the app, so the dirty mark and the revision have to
// be moved by hand. Autosave records the revision it has written, and without the increment the
// new text would not count as an edit.
void edit(App& a, const std::string& text) {
    ASSERT_TRUE(a.book.set_input(0, 0, 0, text));
    a.dirty = true;
    ++a.edit_revision;
}

// Frames until the running copy is written and taken in.
void settle(Window& w) {
    // The copy is written in real time while the window's clock moves only through wait(). Each
    // round therefore sleeps 5 ms for the thread and then moves the clock by one poll, so that the
    // frame looks at the job. The limit of 2000 rounds, some ten seconds of sleep, turns a hung
    // thread into a failure.
    for (int i = 0; i < 2000 && w.app.recovery.job; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        w.wait(rc::JOB_POLL_MS);
        w.frame();
    }
    ASSERT_FALSE(w.app.recovery.job);
}

// An edit, one interval on the window's clock, and the copy's thread run out.
void edit_and_wait_for_a_copy(Window& w, const std::string& text) {
    edit(w.app, text);
    // This frame lets the window see the edit before the clock moves; the frame after the interval
    // is the one that starts the job.
    w.frame();
    w.wait(rc::DEFAULT_INTERVAL_MS);
    w.frame();
    settle(w);
}

TEST(Recovery, SidecarLinesAndTheThreadName) {
    // Each break character becomes one space, so "\n" gives one and "\r\n" gives two. A break left
    // in the name would push the path off the second line.
    EXPECT_EQ(rc::sidecar_text("Отчёт\nQ3", "/home/u/a\r\nb.xlsx"), "Отчёт Q3\n/home/u/a  b.xlsx\n");
    EXPECT_EQ(rc::sidecar_text("Книга1", ""), "Книга1\n\n");
    // Linux holds a thread name of at most 15 bytes and a terminating zero, so the long name is
    // cut after its fifteenth byte and a short one passes unchanged.
    EXPECT_EQ(rc::kernel_thread_name(rc::THREAD_NAME), "quobrix-sheets-");
    EXPECT_EQ(rc::kernel_thread_name("short"), "short");
}

TEST(Recovery, TheScanYieldsOnlyAdoptableSpreadsheetCopies) {
    Folder f;
    auto lease = store::Lease::create(f.path.string());
    ASSERT_TRUE(lease) << lease.error().text;
    const std::string dead = dead_copy_name();
    // Only this entry may be found. The others each fail in one way: another kind of copy, a copy
    // under a live lease, a name of another form, the store's own lock file, and a folder that
    // bears a copy's name.
    write_all(f / dead, "x");
    write_all(f / ("v2-" + tavrinel_core::id::Uuid::v7().to_string() + "-0.kzx"), "x");
    write_all(lease->copy_path(store::CopyKind::Vizaza, 0), "live");
    write_all(f / "random.xlsx", "x");
    write_all(f / store::STORE_LOCK_NAME, "");
    fs::create_directory(f / dead_copy_name());
    const auto found = rc::recovery_candidates(f.path.string());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, (f / dead).string());
    EXPECT_GT(found[0].modified_ns, 0);
    // A folder that is a link lists nothing.
    fs::create_directory_symlink(f.path, f.path.string() + "-link");
    EXPECT_TRUE(rc::recovery_candidates(f.path.string() + "-link").empty());
    fs::remove(f.path.string() + "-link");
}

TEST(Recovery, TenThousandStrayEntriesDoNotHideACopy) {
    Folder f;
    // The scan may not give up after some number of entries: the one copy must turn up among ten
    // thousand names that are not copies.
    for (int i = 0; i < 10'000; ++i) write_all(f / ("stray-" + std::to_string(i)), "");
    const std::string dead = dead_copy_name();
    write_all(f / dead, "x");
    const auto found = rc::recovery_candidates(f.path.string());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, (f / dead).string());
}

TEST(Recovery, CopiesComeOneIntervalAfterAnEditAndAtMostThatOften) {
    Folder f;
    Window w(blank_app());
    w.app.enable_recovery(f.path.string(), false);
    ASSERT_TRUE(w.app.recovery.lease);
    edit(w.app, "1");
    w.frame();
    // One millisecond short of the interval there is neither a job nor a copy; the single
    // millisecond further down reaches 5000 exactly and starts the job.
    w.wait(4999);
    w.frame();
    EXPECT_FALSE(w.app.recovery.job);
    EXPECT_FALSE(has_copy_of(w));
    w.wait(1);
    w.frame();
    settle(w);
    ASSERT_TRUE(has_copy_of(w));
    EXPECT_EQ(w.app.recovery.saved_revision, w.app.edit_revision);
    const std::string copy = w.app.recovery.lease->copy_path(store::CopyKind::Vizaza, 0);
    EXPECT_EQ(read_all(store::sidecar_path(copy)), "Книга1\n\n");
    // Every copy of this window goes to the same path, so the modification time is what tells a
    // rewritten copy from an untouched one.
    const auto first = fs::last_write_time(copy);

    // The next edit waits for the interval since the last start.
    edit(w.app, "2");
    // 1000 ms after the first copy is too soon although an edit is waiting. With 4000 more, at
    // least 5000 ms have passed since the last start, and the copy is written.
    w.wait(1000);
    w.frame();
    EXPECT_FALSE(w.app.recovery.job);
    w.wait(4000);
    w.frame();
    settle(w);
    EXPECT_NE(fs::last_write_time(copy), first);
    // An edit-free wait writes nothing new.
    const auto second = fs::last_write_time(copy);
    w.wait(5000);
    w.frame();
    EXPECT_FALSE(w.app.recovery.job);
    EXPECT_EQ(fs::last_write_time(copy), second);

    // Saving deletes the copy and its sidecar on the next frame.
    ASSERT_EQ(w.app.request_save_at((f / "saved.xlsx").string(), false).kind,
              tavrinel_vizaza::app::save_guard::SaveResult::Saved);
    // The save itself leaves the copy in place; removing it is the work of the next frame.
    EXPECT_TRUE(fs::exists(copy));
    w.frame();
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(store::sidecar_path(copy)));
    w.app.recovery_cleanup();
    EXPECT_FALSE(w.app.recovery.store);
}

TEST(Recovery, IntervalZeroNeverWrites) {
    Folder f;
    Window w(blank_app());
    w.app.enable_recovery(f.path.string(), false);
    // Set after the store is enabled and before the edit, so no copy can start under the default
    // interval.
    w.app.recovery.interval = 0;
    edit(w.app, "1");
    // 70 seconds on the window's clock is fourteen times the default interval, with an unsaved
    // edit waiting throughout.
    for (int i = 0; i < 70; ++i) {
        w.wait(1000);
        w.frame();
        EXPECT_FALSE(w.app.recovery.job);
    }
    EXPECT_FALSE(has_copy_of(w));
}

TEST(Recovery, ANameWithALineBreakIsWrittenWithASpace) {
    Folder f;
    Window w(blank_app());
    w.app.enable_recovery(f.path.string(), false);
    w.app.set_display_name("Отчёт\nза год");
    edit_and_wait_for_a_copy(w, "1");
    // The break inside the name turns into a space, so the sidecar still has two lines, and the
    // second is empty as the book has no path.
    const std::string copy = w.app.recovery.lease->copy_path(store::CopyKind::Vizaza, 0);
    EXPECT_EQ(read_all(store::sidecar_path(copy)), "Отчёт за год\n\n");
}

TEST(Recovery, TheNewestCopyOfAGoneWindowIsAdoptedIntoAnEmptyWindow) {
    Folder f;
    const std::string older = dead_copy_name(), newer = dead_copy_name();
    write_copy(f / older, "старое");
    write_copy(f / newer, "восстановлено");
    // Both copies were written within moments of each other; an hour's difference makes the order
    // plain whatever the grain of the file times.
    fs::last_write_time(f / older, fs::file_time_type::clock::now() - std::chrono::hours(1));
    App a = blank_app();
    a.enable_recovery(f.path.string(), true);
    ASSERT_TRUE(a.notice);
    EXPECT_EQ(a.notice->text, rc::ADOPTED_TEXT);
    EXPECT_FALSE(a.notice->error);
    // Adopted text counts as unsaved work: the book is dirty, has no path of its own and does not
    // enter the recent files, so it cannot pass for a file the user saved.
    EXPECT_TRUE(a.dirty);
    EXPECT_FALSE(a.saved_path);
    EXPECT_TRUE(a.recent_files.empty());
    EXPECT_EQ(a.book.text(0, 0, 0), "восстановлено");
    // The adopted copy is moved, not duplicated: its old name is gone and `adopted` holds the path
    // where it lives now. The older copy is not touched.
    EXPECT_FALSE(fs::exists(f / newer));
    EXPECT_TRUE(fs::exists(f / older));
    ASSERT_TRUE(a.recovery.adopted);
    EXPECT_TRUE(fs::exists(*a.recovery.adopted));
    // Once its own copy is written the adopted one goes.
    a.autosave_done(a.edit_revision, std::nullopt);
    // The finished copy was reported by hand, with no thread run. Holding on to the adopted file
    // until that report means that a crash before it still leaves the text on disk.
    EXPECT_FALSE(a.recovery.adopted);
    a.recovery_cleanup();
    // Cleanup removes what belongs to this window and must leave the older copy for a later start.
    const auto left = names_in(f.path);
    EXPECT_NE(std::ranges::find(left, older), left.end());
}

TEST(Recovery, AWindowNotAskedToAdoptTakesNothing) {
    Folder f;
    const std::string dead = dead_copy_name();
    write_copy(f / dead, "x");
    App a = blank_app();
    a.enable_recovery(f.path.string(), false);
    EXPECT_FALSE(a.dirty);
    EXPECT_FALSE(a.recovery.adopted);
    EXPECT_TRUE(fs::exists(f / dead));
}

TEST(Recovery, DamagedCopiesAreMovedBackAndTheNextOlderOneTried) {
    Folder f;
    // Each case writes a damaged copy at the path it is given. The sidecar is written by the loop,
    // after `make`.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"random bytes", [](const fs::path& p) { write_all(p, std::string("\x13\x37garbage\xff", 11)); }},
        {"truncated zip",
         [](const fs::path& p) {
             // A zip keeps its directory at the end, so the first 64 bytes still begin like a
             // workbook but cannot be opened as one.
             write_copy(p, "x");
             const std::string whole = read_all(p);
             write_all(p, whole.substr(0, 64));
         }},
        {"zip bomb",
         [](const fs::path& p) {
             // One letter repeated 400 MiB deflates to a small file, so its size on disk gives no
             // hint of what unpacking it would take. The open has to refuse it like any other
             // damaged copy.
             const std::string script =
                 "import sys,zipfile\n"
                 "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED,compresslevel=9)\n"
                 "z.writestr('[Content_Types].xml','<Types/>')\n"
                 "z.writestr('xl/workbook.xml',b'<' + b'a'*(400*1024*1024) + b'/>')\n"
                 "z.close()\n";
             write_all(p.string() + ".py", script);
             ASSERT_EQ(std::system(("/usr/bin/python3 '" + p.string() + ".py' '" + p.string() + "'").c_str()), 0);
             // The script goes away so that the folder holds nothing but the copy under test.
             fs::remove(p.string() + ".py");
         }},
    };
    for (const auto& c : cases) {
        // A folder of its own per case leaves no other copy to fall back on, so the window must
        // stay empty and show the notice for an unreadable copy.
        Folder own;
        const std::string damaged = dead_copy_name();
        c.make(own / damaged);
        write_all(store::sidecar_path((own / damaged).string()), "Сломанная\n\n");
        // Kept to compare later: a copy that fails to open must be back under its old name, byte
        // for byte, with its sidecar beside it.
        const std::string before = read_all(own / damaged);
        App alone = blank_app();
        alone.enable_recovery(own.path.string(), true);
        ASSERT_TRUE(alone.notice) << c.name;
        EXPECT_EQ(alone.notice->text, rc::UNREADABLE_TEXT) << c.name;
        EXPECT_TRUE(alone.notice->error) << c.name;
        EXPECT_FALSE(alone.dirty) << c.name;
        EXPECT_EQ(read_all(own / damaged), before) << c.name;
        EXPECT_EQ(read_all(store::sidecar_path((own / damaged).string())), "Сломанная\n\n") << c.name;
        alone.recovery_cleanup();
    }
    const std::string good = dead_copy_name(), damaged = dead_copy_name();
    write_copy(f / good, "целая");
    write_all(f / damaged, "not a workbook");
    // The whole copy is made the older one, so the damaged copy is tried first and the window has
    // to go on to the next. Adoption of the second must not cost the first, which is still there
    // at the end.
    fs::last_write_time(f / good, fs::file_time_type::clock::now() - std::chrono::hours(1));
    App a = blank_app();
    a.enable_recovery(f.path.string(), true);
    EXPECT_EQ(a.book.text(0, 0, 0), "целая");
    EXPECT_TRUE(fs::exists(f / damaged));
    a.recovery_cleanup();
}

TEST(Recovery, ALostLeaseFileStopsAutosaveWithItsNotice) {
    Folder f;
    Window w(blank_app());
    w.app.enable_recovery(f.path.string(), false);
    edit_and_wait_for_a_copy(w, "1");
    ASSERT_TRUE(has_copy_of(w));
    // The lease file, named by the prefix and the lease's id, is what shows other windows that
    // this one lives. Without it, new copies could be taken for those of a dead window.
    fs::remove(f / (std::string(store::LEASE_PREFIX) + w.app.recovery.lease->id()));
    edit(w.app, "2");
    w.wait(5000);
    // No settle() follows: the notice is expected from this very frame.
    w.frame();
    ASSERT_TRUE(w.app.notice);
    EXPECT_EQ(w.app.notice->text, std::string(rc::NOT_WRITTEN_TEXT) + std::string(rc::LOST_MARK_TEXT));
    EXPECT_TRUE(w.app.notice->error);
    EXPECT_EQ(w.app.notice->expires, tavrinel_vizaza::app::NEVER);
}

TEST(Recovery, AFullQuotaGivesItsNoticeAndTheCopyIsTriedAgainAnIntervalLater) {
    Folder f;
    // The folder is filled with copies of the other kind, each under an id of its own, which shows
    // that the quota counts files of both kinds.
    for (std::uint64_t i = 0; i < store::QUOTA_FILES; ++i)
        write_all(f / ("v2-" + tavrinel_core::id::Uuid::v7().to_string() + "-" + std::to_string(i) + ".kzx"), "x");
    Window w(blank_app());
    w.app.enable_recovery(f.path.string(), false);
    // The job ends although its copy is refused, since settle() inside this helper fails if one is
    // still running.
    edit_and_wait_for_a_copy(w, "1");
    ASSERT_TRUE(w.app.notice);
    EXPECT_EQ(w.app.notice->text, store::QUOTA_NOTICE);
    EXPECT_FALSE(has_copy_of(w));
    // Room is made behind the window's back and no edit follows, so the next copy can only come
    // from the retry.
    for (const auto& e : fs::directory_iterator(f.path))
        if (e.path().extension() == ".kzx") fs::remove(e.path());
    ASSERT_TRUE(w.app.recovery.last_start);
    // A failed try counts as a start, so the retry is due one interval after it. settle() has
    // moved the clock in the meantime, hence the sum: with a start at 5000 and the clock at 5100,
    // `next` is 10000 and the wait is 4899, one millisecond short.
    const std::uint64_t next = *w.app.recovery.last_start + rc::DEFAULT_INTERVAL_MS;
    w.wait(next - 1 - w.clock);
    w.frame();
    EXPECT_FALSE(w.app.recovery.job);
    w.wait(1);
    w.frame();
    settle(w);
    EXPECT_TRUE(has_copy_of(w));
}

// A small file system of its own, unmounted whatever the test's end.
struct SmallDisk {
    // The mount point, created by the constructor; its parent folder must exist already.
    fs::path path;
    bool mounted = false;
    explicit SmallDisk(const fs::path& where) : path(where) {
        fs::create_directory(path);
        // A failed mount leaves `mounted` false, by which the test knows to skip. The size of 1
        // MiB is what lets a filler file use up the disk quickly.
        mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=1m,mode=0700") == 0;
    }
    ~SmallDisk() {
        if (mounted) ::umount(path.c_str());
    }
    // A copy of this object would unmount the same path a second time.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
};

TEST(Recovery, AFullDiskGivesTheSystemsTextAndTheCopyIsTriedAgainAnIntervalLater) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    Folder f;
    // Declared after the folder and so destroyed before it: the disk is unmounted by the time the
    // folder goes.
    SmallDisk disk(f / "disk");
    if (!disk.mounted) GTEST_SKIP() << "no tmpfs here";
    Window w(blank_app());
    w.app.enable_recovery(disk.path.string(), false);
    edit_and_wait_for_a_copy(w, "1");
    ASSERT_TRUE(has_copy_of(w));
    const std::string copy = w.app.recovery.lease->copy_path(store::CopyKind::Vizaza, 0);
    const std::string before = read_all(copy);
    {
        std::ofstream fill(disk.path / "filler", std::ios::binary);
        // Small blocks are written until the stream fails, which leaves almost nothing free; the
        // end of the scope closes the file.
        const std::string block(512, 'z');
        while (fill.write(block.data(), block.size())) {}
    }
    edit_and_wait_for_a_copy(w, "2");
    ASSERT_TRUE(w.app.notice);
    EXPECT_TRUE(w.app.notice->text.starts_with(rc::NOT_WRITTEN_TEXT)) << w.app.notice->text;
    EXPECT_NE(w.app.notice->text.find("No space left on device"), std::string::npos) << w.app.notice->text;
    EXPECT_TRUE(w.app.notice->error);
    // The last good copy stays whole for the next start.
    EXPECT_EQ(read_all(copy), before);
    // Freeing the space is the only change before the retry, so the copy that differs at the end
    // is edit "2", kept waiting since the failure.
    fs::remove(disk.path / "filler");
    ASSERT_TRUE(w.app.recovery.last_start);
    const std::uint64_t next = *w.app.recovery.last_start + rc::DEFAULT_INTERVAL_MS;
    w.wait(next - 1 - w.clock);
    w.frame();
    EXPECT_FALSE(w.app.recovery.job);
    w.wait(1);
    w.frame();
    settle(w);
    EXPECT_NE(read_all(copy), before);
    w.app.recovery_cleanup();
}

// A python process holding a lease as a live window does, killed with SIGKILL later.
pid_t python_lease(const fs::path& dir, const std::string& id) {
    // The lock has to be held by another process: lockf takes a record lock, and such locks never
    // conflict within the process that owns them. The child prints "held" only once it has the
    // lock, and sleeps so as to keep it.
    const std::string script =
        "import fcntl,os,sys,time\n"
        "l=open(sys.argv[1],'w')\n"
        "l.write(sys.argv[2]);l.flush()\n"
        "fcntl.lockf(l,fcntl.LOCK_EX)\n"
        "os.write(1,b'held\\n')\n"
        "time.sleep(60)\n";
    return python_child(script, {(dir / (std::string(store::LEASE_PREFIX) + id)).string(), id}, "held");
}

TEST(Recovery, ACopyWhoseOwnerLivesIsNeverAdoptedUntilItIsKilled) {
    Folder f;
    const std::string id = tavrinel_core::id::Uuid::v7().to_string();
    const pid_t owner = python_lease(f.path, id);
    ASSERT_GT(owner, 0);
    // The id in the copy's name is the id of the lease file, and this ties the copy to its owner.
    const std::string copy = "v2-" + id + "-0-vizaza.xlsx";
    write_copy(f / copy, "живое");
    App first = blank_app();
    first.enable_recovery(f.path.string(), true);
    EXPECT_FALSE(first.dirty);
    EXPECT_TRUE(fs::exists(f / copy));
    first.recovery_cleanup();
    ::kill(owner, SIGKILL);
    ::waitpid(owner, nullptr, 0);
    // The kernel drops a process's record locks when it ends, so the lease file is still in the
    // folder but nobody holds it, and the same copy can now be adopted.
    App second = blank_app();
    second.enable_recovery(f.path.string(), true);
    EXPECT_TRUE(second.dirty);
    EXPECT_EQ(second.book.text(0, 0, 0), "живое");
    second.recovery_cleanup();
}

TEST(Recovery, AStoreElsewhereIsRefusedOnceOneIsSet) {
    Folder f, g;
    App a = blank_app();
    a.enable_recovery(f.path.string(), false);
    a.enable_recovery(g.path.string(), false);
    ASSERT_TRUE(a.notice);
    EXPECT_EQ(a.notice->text, rc::OTHER_STORE_TEXT);
    // The refusal leaves the window on its first store.
    EXPECT_EQ(a.recovery.store, f.path.string());
    // The same folder written another way is the same store.
    a.notice.reset();
    // The path is another string for the same folder, so comparing the texts alone would refuse
    // it.
    a.enable_recovery(f.path.string() + "/.", false);
    EXPECT_FALSE(a.notice);
    a.recovery_cleanup();
}

}  // namespace TAVRINEL_FILE_LOCAL

/*
 * Runs a RecoveryView frame by frame against worker processes and checks what it shows, refuses
 * and deletes. A frame is activate with a folder, then poll; remove and retry only ask for work,
 * whose outcome shows in later frames as a message, a notice or a shorter list. So the tests wait
 * with frames_until for a state instead of expecting it right after a request. The folders are
 * temporary, and the files in them are checked beside the view's own account.
 */
#include "tavrinel-hub/bridge/workers/recovery/recovery_view.h"

#include <gtest/gtest.h>

#include <thread>

#include "recovery_store.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::recovery_worker;
using hub_test::orphan;
using tavrinel_hub::content_worker::WorkerCommand;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

WorkerCommand real_worker() {
    return {TAVRINEL_HUB_PROGRAM, {"--recovery-worker"}, hub_test::TEST_DEADLINE};
}

// Frames until `done` holds, as the window runs them.
template <typename Done>
// A minute: 32 deletions flush the folder each, slow under a loaded disk.
bool frames_until(RecoveryView& view, const fs::path& folder, Done done) {
    // At least 60 s in all: 6,000 rounds of 10 ms, plus the time the calls take. Running out
    // returns false, so callers wrap this in ASSERT_TRUE.
    for (int i = 0; i < 6'000; ++i) {
        view.activate(folder, true);
        view.poll();
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// loaded() matters for n = 0, where the empty list shown before the first reply would already
// match.
bool listed(RecoveryView& view, const fs::path& folder, std::size_t n) {
    view.refresh();
    return frames_until(view, folder, [&] { return view.loaded() && view.copies().size() == n; });
}

TEST(RecoveryView, ListsAndDeletesThroughTheWorker) {
    tavrinel_testing::TempDir dir;
    fs::path a = orphan(dir.path(), "-1.kzx", "Акт\n");
    fs::path b = orphan(dir.path(), "-2.kzx", "Бланк\n");
    // Before the view: its thread may wake once more while the view ends.
    int woken = 0;
    RecoveryView view(real_worker());
    view.set_waker(tavrinel_hub::make_waker([&] { ++woken; }));
    // No frame has run yet, so this wake cannot depend on activate or poll.
    EXPECT_GE(woken, 1);
    ASSERT_TRUE(frames_until(view, dir.path(), [&] { return view.copies().size() == 2; }));
    // The listing's order is not assumed: the row is picked by its path.
    auto copy = view.copies()[0].path == a ? view.copies()[0] : view.copies()[1];
    ASSERT_TRUE(view.remove(copy).has_value());
    // The same row again is queued once.
    ASSERT_TRUE(view.remove(copy).has_value());
    std::optional<std::string> notice;
    // The notice is kept inside the predicate because taking it also clears it; a second take,
    // below, gives nothing.
    ASSERT_TRUE(frames_until(view, dir.path(), [&] { return (notice = view.take_notice()).has_value(); }));
    EXPECT_EQ(*notice, "Копия «Акт» удалена");
    EXPECT_EQ(view.copies().size(), 1u);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_FALSE(view.take_notice());
    EXPECT_FALSE(view.message());
}

TEST(RecoveryView, AnotherFolderIsListedEvenWhileHidden) {
    tavrinel_testing::TempDir dir;
    fs::create_directory(dir.path() / "a");
    fs::create_directory(dir.path() / "b");
    orphan(dir.path() / "a", ".kzx", "A\n");
    orphan(dir.path() / "b", "-1.kzx", "B\n");
    orphan(dir.path() / "b", "-2.kzx", "B\n");
    RecoveryView view(real_worker());
    ASSERT_TRUE(frames_until(view, dir.path() / "a", [&] { return view.copies().size() == 1; }));
    // A new folder drops the old rows at once, even with false passed, so rows of "a" are not
    // offered under "b".
    view.activate(dir.path() / "b", false);
    EXPECT_TRUE(view.copies().empty());
    EXPECT_FALSE(view.loaded());
    bool got = false;
    // Written out because frames_until passes true to activate. The limit here is about 20 s.
    for (int i = 0; i < 2'000 && !got; ++i) {
        view.activate(dir.path() / "b", false);
        view.poll();
        got = view.copies().size() == 2;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(got);
    // With no folder there is nothing to wait for: the list is empty and counts as loaded, and a
    // removal is refused as not listed.
    view.activate(std::nullopt, true);
    EXPECT_TRUE(view.copies().empty());
    EXPECT_TRUE(view.loaded());
    EXPECT_EQ(view.remove(tavrinel_hub::recovery::Copy{}), std::unexpected(std::string(TEXT_NOT_LISTED)));
}

TEST(RecoveryView, Refusals) {
    tavrinel_testing::TempDir dir;
    orphan(dir.path(), ".kzx", "T\n");
    RecoveryView view(real_worker());
    ASSERT_TRUE(listed(view, dir.path(), 1));
    auto copy = view.copies()[0];
    struct Case {
        const char* name;
        tavrinel_hub::recovery::Copy copy;
    };
    // Changes one field of a row that is really listed, so each refusal shows that this field
    // alone is enough to break the match.
    auto with = [&](auto change) {
        auto c = copy;
        change(c);
        return c;
    };
    const Case cases[] = {
        {"another title", with([](auto& c) { c.title = "U"; })},
        {"a source", with([](auto& c) { c.source = "/d/T.kzx"; })},
        {"another second", with([](auto& c) { c.modified += 1; })},
        {"another kind", with([](auto& c) { c.kind = tavrinel_hub::recovery::CopyKind::Sheets; })},
        {"another path", with([](auto& c) { c.path += "x"; })},
    };
    for (const auto& c : cases) EXPECT_EQ(view.remove(c.copy), std::unexpected(std::string(TEXT_NOT_LISTED))) << c.name;
    EXPECT_FALSE(view.row_key(cases[0].copy));

    // Without a worker command the message is there before any frame, and even a copy listed by
    // another view is refused, with the stopped text.
    RecoveryView unavailable(std::nullopt);
    EXPECT_EQ(unavailable.message(), std::optional<std::string>(TEXT_UNAVAILABLE));
    EXPECT_EQ(unavailable.remove(copy), std::unexpected(std::string(TEXT_REFUSED_STOPPED)));
}

TEST(RecoveryView, AFailedDeletionHoldsTheQueue) {
    tavrinel_testing::TempDir dir;
    // One more than the queue takes: rows[0] fails and keeps its place, rows[1] to rows[31] make
    // 32, and rows[32] is refused.
    for (int i = 0; i < 33; ++i) orphan(dir.path(), "-" + std::to_string(i) + ".kzx", nullptr);
    RecoveryView view(real_worker());
    ASSERT_TRUE(listed(view, dir.path(), 33));
    auto rows = view.copies();
    {
        hub_test::PythonLock held(dir.path() / tavrinel_core::recovery::STORE_LOCK_NAME);
        ASSERT_TRUE(view.remove(rows[0]).has_value());
        // Waited for inside the block: the lock goes at its end, and a worker starting later would
        // find it free and delete the copy.
        ASSERT_TRUE(frames_until(view, dir.path(), [&] { return view.message() == std::string(TEXT_BUSY); }));
    }
    for (int i = 1; i < 32; ++i) ASSERT_TRUE(view.remove(rows[i]).has_value()) << i;
    EXPECT_EQ(view.remove(rows[32]), std::unexpected(std::string(TEXT_QUEUE_FULL)));
    // Listings go on; the held deletions wait.
    ASSERT_TRUE(listed(view, dir.path(), 33));
    EXPECT_EQ(view.message(), std::optional<std::string>(TEXT_BUSY));
    // One retry releases the whole queue, not just the failed row: 33 - 32 leaves one copy.
    view.retry();
    ASSERT_TRUE(frames_until(view, dir.path(), [&] { return view.copies().size() == 1; }));
    EXPECT_FALSE(view.message());
}

TEST(RecoveryView, AChangedCopyIsRetriedOrCancelled) {
    tavrinel_testing::TempDir dir;
    fs::path a = orphan(dir.path(), ".kzx", "T\n");
    RecoveryView view(real_worker());
    ASSERT_TRUE(listed(view, dir.path(), 1));
    auto copy = view.copies()[0];
    // The key stands for more than the row's text: it must differ once the sidecar is rewritten,
    // though the copy compares equal.
    auto key = view.row_key(copy);
    std::this_thread::sleep_for(20ms);
    hub_test::write_file(tavrinel_hub::recovery_io::sidecar_of(a), "T\n");
    ASSERT_TRUE(view.remove(copy).has_value());
    ASSERT_TRUE(frames_until(view, dir.path(), [&] { return view.message() == std::string(TEXT_CHANGED); }));
    view.retry();
    ASSERT_TRUE(frames_until(view, dir.path(), [&] { return view.message() == std::string(TEXT_CHANGED); }));
    // Cancelling gives up the deletion and its message, while the copy stays on disk.
    view.cancel_failed_delete();
    EXPECT_FALSE(view.message());
    // The reloaded list: the same row text over a rewritten sidecar, a new key.
    ASSERT_TRUE(frames_until(view, dir.path(), [&] { return view.row_key(copy) && view.row_key(copy) != key; }));
    EXPECT_EQ(view.copies(), std::vector{copy});
    EXPECT_TRUE(fs::exists(a));
    // A second view gets the same key for the same files, so a key is not a count private to one
    // view.
    RecoveryView other(real_worker());
    ASSERT_TRUE(listed(other, dir.path(), 1));
    EXPECT_EQ(other.row_key(copy), view.row_key(copy));
}

TEST(RecoveryView, WorkersThatFail) {
    tavrinel_testing::TempDir dir;
    struct Case {
        const char* name;
        WorkerCommand command;
        const char* message;
    };
    const Case cases[] = {
        {"past its deadline", hub_test::worker("sleep", 300ms), TEXT_LIST_TIMED_OUT},
        {"an invalid reply", hub_test::worker("echo"), TEXT_LIST_FAILED},
    };
    // A new view for each case, so the message waited for comes from that case's worker.
    for (const auto& c : cases) {
        RecoveryView view(c.command);
        ASSERT_TRUE(frames_until(view, dir.path(), [&] { return view.message() == std::string(c.message); })) << c.name;
        EXPECT_TRUE(view.copies().empty()) << c.name;
    }
}

TEST(RecoveryView, TheSupervisorsEnd) {
    tavrinel_testing::TempDir dir;
    RecoveryView view(real_worker());
    // An answered listing first shows that the supervisor was at work before it is cancelled.
    ASSERT_TRUE(listed(view, dir.path(), 0));
    view.supervisor_shared()->stop.cancel();
    ASSERT_TRUE(frames_until(view, dir.path(), [&] { return view.stopped(); }));
    EXPECT_EQ(view.message(), std::optional<std::string>(TEXT_STOPPED));
    // An empty Copy matches no row either, but the stopped refusal takes precedence over the
    // not-listed one.
    EXPECT_EQ(view.remove({}), std::unexpected(std::string(TEXT_REFUSED_STOPPED)));
}

}  // namespace TAVRINEL_FILE_LOCAL

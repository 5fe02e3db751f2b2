/*
 * Drives a CatalogView the way a window would: activate names the roots on show, poll takes in
 * what the worker sent, and the tests look at the snapshot, message and request number in between.
 * Some tests run the real program on a temporary folder; others use scripted workers whose replies
 * are known beforehand. Much of it concerns replies that arrive after the view has moved on, where
 * the request number decides which one counts.
 */
#include "tavrinel-hub/bridge/workers/templates/catalog_view.h"

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::template_catalog_worker;
using tavrinel_hub::content_worker::WorkerCommand;
using tavrinel_hub::template_catalog::Root;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Roots = std::vector<Root>;

// Polls before each check, because a reply shows in the view through poll. Running out of time
// records a failure but does not end the test, so callers wrap the call in ASSERT_TRUE where later
// lines need the result.
bool poll_until(CatalogView& view, const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        view.poll();
        if (done()) return true;
        std::this_thread::sleep_for(2ms);
    }
    ADD_FAILURE() << "the view never got there";
    return false;
}

CatalogView installed() {
    return CatalogView(WorkerCommand{TAVRINEL_HUB_PROGRAM, {"--template-catalog-worker"}, hub_test::TEST_DEADLINE});
}

TEST(CatalogView, ScansOnceWhileShownAndKeepsTheResult) {
    tavrinel_testing::TempDir dir("hub-catalog-view");
    std::ofstream(dir / "a.dotx") << "x";
    // The worker thread sends the reply before it wakes the window. Before
    // the view: its thread may wake once more while the view ends.
    std::atomic<int> wakes = 0;
    CatalogView view = installed();
    view.set_waker(tavrinel_hub::make_waker([&] { ++wakes; }));
    const Roots roots{{dir.path(), 2}};
    view.activate(roots);
    ASSERT_TRUE(view.in_flight());
    const auto first = view.request();
    ASSERT_TRUE(poll_until(view, [&] { return view.loaded(); }));
    ASSERT_EQ(view.snapshot().entries.size(), 1u);
    EXPECT_TRUE(poll_until(view, [&] { return wakes >= 1; }));
    // Stands for five frames with unchanged roots: nothing new arrives, and the request number
    // compared below stays the same.
    for (int i = 0; i < 5; ++i) {
        view.activate(roots);
        EXPECT_FALSE(view.poll());
    }
    EXPECT_EQ(view.request(), first) << "the same roots every frame send nothing";
    // Away and back: the old result shows at once while a new scan runs.
    view.activate(std::nullopt);
    EXPECT_FALSE(view.active());
    std::ofstream(dir / "b.dotx") << "x";
    view.activate(roots);
    EXPECT_EQ(view.snapshot().entries.size(), 1u);
    ASSERT_TRUE(poll_until(view, [&] { return view.snapshot().entries.size() == 2; }));
}

TEST(CatalogView, RootsItCannotSendAreSaidSo) {
    // In turn: a relative path, a path with "..", the same folder twice, and a folder inside
    // another. Nine roots follow as one too many.
    std::vector<Roots> refused{{{"t", 1}}, {{"/a/../t", 1}}, {{"/a", 1}, {"/a", 2}}, {{"/a", 1}, {"/a/b", 2}}};
    Roots nine;
    for (int i = 0; i < 9; ++i) nine.push_back({"/r" + std::to_string(i), 1});
    refused.push_back(nine);
    for (const auto& roots : refused) {
        CatalogView view = installed();
        view.activate(roots);
        EXPECT_FALSE(view.in_flight()) << "no worker is started";
        EXPECT_EQ(view.message(), TEXT_BAD_ROOTS);
        EXPECT_TRUE(view.failed());
    }
    CatalogView side = installed();
    // "/nowhere/T" is a prefix of the other as text but not as a folder, so overlap has to be
    // judged by whole path components.
    side.activate(Roots{{"/nowhere/T", 1}, {"/nowhere/Templates", 2}});
    EXPECT_TRUE(side.in_flight()) << "T beside Templates does not overlap";
}

TEST(CatalogView, RepliesCarryTheirEntries) {
    CatalogView view(hub_test::worker("catalog-entries"));
    view.activate(Roots{{"/h/t", 1}});
    ASSERT_TRUE(poll_until(view, [&] { return view.loaded(); }));
    ASSERT_EQ(view.snapshot().entries.size(), 1u);
    const auto& e = view.snapshot().entries[0];
    EXPECT_EQ(e.path, fs::path("/h/t/a.dotx"));
    EXPECT_EQ(e.root, (Root{"/h/t", 1}));
    // This worker's digest begins with the low byte of the request number, which ties an entry to
    // the request it answers. The test of leaving and coming back relies on the same mark.
    EXPECT_EQ(e.digest[0], static_cast<std::uint8_t>(view.request()));
}

TEST(CatalogView, AScanOverItsLimitShowsTheMessageUntilRefreshed) {
    CatalogView view(hub_test::worker("catalog-limit"));
    view.activate(Roots{{"/h/t", 1}});
    ASSERT_TRUE(poll_until(view, [&] { return view.failed(); }));
    EXPECT_EQ(view.message(), TEXT_OVER_LIMIT);
    EXPECT_FALSE(view.in_flight());
    // Calling activate with the same roots every frame must not restart a scan that just failed;
    // refresh is what clears the message and sends again.
    view.activate(Roots{{"/h/t", 1}});
    EXPECT_FALSE(view.in_flight()) << "held after the failure";
    view.refresh();
    EXPECT_EQ(view.message(), std::nullopt);
    EXPECT_TRUE(view.in_flight());
}

TEST(CatalogView, LeavingDuringAScanAndComingBack) {
    CatalogView view(hub_test::worker("catalog-late"));
    const Roots roots{{"/h/t", 1}};
    view.activate(roots);
    ASSERT_TRUE(poll_until(view, [&] { return view.loaded(); }));
    // A copy, since the view's own snapshot is replaced later in the test.
    const auto shown = view.snapshot();
    view.refresh();
    ASSERT_TRUE(view.in_flight());
    view.activate(std::nullopt);
    view.activate(roots);
    EXPECT_EQ(view.snapshot(), shown) << "the old result stays while the new scan is due";
    EXPECT_TRUE(view.in_flight()) << "the cancelled job is still out";
    const auto wanted = view.request();
    // The cancelled job's answer is dropped; the new job goes out after it.
    ASSERT_TRUE(poll_until(view, [&] { return view.snapshot() != shown; }));
    EXPECT_EQ(view.message(), std::nullopt);
    // Both scans list the same path, so the digest's first byte is what tells the new job's answer
    // from the cancelled one's.
    EXPECT_EQ(view.snapshot().entries[0].digest[0], static_cast<std::uint8_t>(wanted));
}

TEST(CatalogView, AnOlderRequestsAnswerIsDropped) {
    CatalogView view(hub_test::worker("catalog-late"));
    view.activate(Roots{{"/h/one", 1}});
    ASSERT_TRUE(view.in_flight());
    view.activate(Roots{{"/h/two", 1}});
    // Other roots empty the snapshot at once, unlike a return to the same roots, which keeps the
    // old result on show.
    EXPECT_TRUE(view.snapshot().entries.empty());
    ASSERT_TRUE(poll_until(view, [&] { return view.loaded(); }));
    ASSERT_EQ(view.snapshot().entries.size(), 1u);
    EXPECT_EQ(view.snapshot().entries[0].path, fs::path("/h/two/a.dotx"));
}

TEST(CatalogView, WithoutASupervisorNothingHappens) {
    CatalogView view;
    // A view built without a worker command ignores activate: it does not even become active, and
    // it reports no error.
    view.activate(Roots{{"/h/t", 1}});
    EXPECT_FALSE(view.active());
    EXPECT_FALSE(view.in_flight());
    EXPECT_FALSE(view.poll());
    EXPECT_EQ(view.message(), std::nullopt);
}

TEST(CatalogView, AWorkerThatCannotStartSaysSo) {
    CatalogView view(WorkerCommand{"/nonexistent/tavrinel-hub", {"--template-catalog-worker"}, 5s});
    view.activate(Roots{{"/h/t", 1}});
    // The failed start is awaited through poll like any other result. The command's 5 seconds lie
    // well within the 30 that poll_until allows.
    ASSERT_TRUE(poll_until(view, [&] { return view.failed(); }));
    EXPECT_EQ(view.message(), TEXT_NOT_STARTED);
}

}  // namespace TAVRINEL_FILE_LOCAL

#include "tavrinel-hub/bridge/workers/documents/folder_view.h"

#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::folder_worker;
using tavrinel_hub::content_worker::WorkerCommand;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool poll_until(FolderView& view, const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        view.poll();
        if (done()) return true;
        std::this_thread::sleep_for(2ms);
    }
    ADD_FAILURE() << "the view never got there";
    return false;
}

TEST(FolderView, ListsTheFolderOnceWhileShown) {
    tavrinel_testing::TempDir dir("hub-folder-view");
    std::ofstream(dir / "a.docx") << "x";
    // Before the view: its thread may wake once more while the view ends.
    int wakes = 0;
    FolderView view(WorkerCommand{TAVRINEL_HUB_PROGRAM, {"--folder-worker"}, hub_test::TEST_DEADLINE});
    view.set_waker(tavrinel_hub::make_waker([&] { ++wakes; }));
    EXPECT_EQ(wakes, 1);
    view.activate(dir.path());
    auto token = view.token();
    ASSERT_TRUE(poll_until(view, [&] { return view.loaded() && !view.in_flight(); }));
    ASSERT_EQ(view.entries().size(), 1u);
    EXPECT_STREQ(view.refresh_label(), LABEL_REFRESH);
    // Every frame names the folder again, with another spelling too: nothing is sent.
    for (int i = 0; i < 5; ++i) {
        view.activate(dir.path() / ".");
        EXPECT_FALSE(view.poll());
    }
    EXPECT_EQ(view.token(), token);
    EXPECT_FALSE(view.in_flight());
    // Leaving and coming back lists it again while the old entries stay.
    view.activate(std::nullopt);
    std::ofstream(dir / "b.docx") << "x";
    view.activate(dir.path());
    EXPECT_EQ(view.entries().size(), 1u);
    ASSERT_TRUE(poll_until(view, [&] { return view.entries().size() == 2; }));
}

TEST(FolderView, ALateReplyOfALeftPageIsDropped) {
    FolderView view(hub_test::worker("folder-late"));
    view.activate(fs::path("/h/one"));
    ASSERT_TRUE(view.in_flight());
    view.activate(std::nullopt);
    EXPECT_TRUE(view.in_flight()) << "the job stays out until its reply comes";
    ASSERT_TRUE(poll_until(view, [&] { return !view.in_flight(); }));
    EXPECT_TRUE(view.entries().empty());
    EXPECT_EQ(view.error(), std::nullopt);
}

TEST(FolderView, AnotherFolderWaitsForTheOldReply) {
    FolderView view(hub_test::worker("folder-late"));
    view.activate(fs::path("/h/one"));
    ASSERT_TRUE(poll_until(view, [&] { return view.loaded(); }));
    view.refresh();
    ASSERT_TRUE(view.in_flight());
    view.activate(fs::path("/h/two"));
    EXPECT_TRUE(view.entries().empty()) << "another folder clears the entries at once";
    EXPECT_FALSE(view.loaded());
    ASSERT_TRUE(poll_until(view, [&] { return view.loaded(); }));
    ASSERT_EQ(view.entries().size(), 1u);
    EXPECT_EQ(view.entries()[0].path, fs::path("/h/two/a.docx"));
}

TEST(FolderView, FailuresAndTheirTexts) {
    struct Case {
        const char* mode;
        std::chrono::milliseconds deadline;
        const char* text;
    };
    const Case cases[] = {
        {"folder-other-id", hub_test::TEST_DEADLINE, TEXT_NOT_READ},
        {"folder-plus1", hub_test::TEST_DEADLINE, TEXT_NOT_READ},
        {"sleep", 400ms, TEXT_TIMED_OUT},
    };
    for (const auto& c : cases) {
        FolderView view(hub_test::worker(c.mode, c.deadline));
        view.activate(fs::path("/h/one"));
        ASSERT_TRUE(poll_until(view, [&] { return view.error().has_value(); })) << c.mode;
        EXPECT_EQ(view.error(), std::optional<std::string>(c.text)) << c.mode;
        EXPECT_STREQ(view.refresh_label(), LABEL_RETRY);
        EXPECT_FALSE(view.in_flight());
    }
    FolderView missing(WorkerCommand{"/nonexistent/tavrinel-hub", {"--folder-worker"}, hub_test::TEST_DEADLINE});
    missing.activate(fs::path("/h/one"));
    ASSERT_TRUE(poll_until(missing, [&] { return missing.error().has_value(); }));
    EXPECT_EQ(missing.error(), std::optional<std::string>(TEXT_NOT_STARTED));
    missing.refresh();
    EXPECT_EQ(missing.error(), std::nullopt) << "a refresh clears a listing's failure";

    FolderView long_path(hub_test::worker("folder-late"));
    long_path.activate(fs::path("/" + std::string(40'000, 'a')));
    EXPECT_EQ(long_path.error(), std::optional<std::string>(TEXT_PATH_TOO_LONG));
    EXPECT_FALSE(long_path.in_flight());
}

TEST(FolderView, AStoppedQueueStaysReported) {
    FolderView none(std::nullopt);
    EXPECT_EQ(none.error(), std::optional<std::string>(TEXT_UNAVAILABLE));
    none.activate(fs::path("/h/one"));
    none.refresh();
    EXPECT_EQ(none.error(), std::optional<std::string>(TEXT_UNAVAILABLE));

    FolderView view(hub_test::worker("folder-late"));
    view.activate(fs::path("/h/one"));
    view.supervisor_shared()->stop.cancel();
    ASSERT_TRUE(poll_until(view, [&] { return view.error() == std::optional<std::string>(TEXT_QUEUE_STOPPED); }));
    EXPECT_EQ(view.error(), std::optional<std::string>(TEXT_QUEUE_STOPPED));
    view.refresh();
    view.activate(fs::path("/h/two"));
    view.activate(std::nullopt);
    view.activate(fs::path("/h/one"));
    EXPECT_FALSE(view.poll());
    EXPECT_EQ(view.error(), std::optional<std::string>(TEXT_QUEUE_STOPPED));
}

}  // namespace TAVRINEL_FILE_LOCAL

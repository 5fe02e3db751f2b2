// The start-up assembly: it returns before the broker attempt ends, and
// without its threads it still gives a usable pair.
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "fixture_list.h"
#include "tavrinel-hub/bridge/startup/standard.h"

namespace TAVRINEL_FILE_LOCAL {

namespace st = tavrinel_hub::startup;
using hub_test::FixtureList;
using hub_test::paths;
using hub_test::row;
using namespace std::chrono_literals;

// The process route's launcher, recording what it was asked.
struct Launches {
    std::mutex mutex;
    std::vector<std::string> opened;
    int made = 0;
};
class RecordingLauncher final : public tavrinel_hub::app::Launcher {
  public:
    explicit RecordingLauncher(std::shared_ptr<Launches> l) : launches_(std::move(l)) {}
    std::expected<void, std::string> launch(std::uint8_t, const std::optional<std::filesystem::path>& path,
                                            const std::optional<std::string>&) override {
        std::lock_guard lock(launches_->mutex);
        launches_->opened.push_back(path ? path->string() : "");
        return {};
    }
    std::expected<std::vector<tavrinel_hub::app::LiveDocument>, std::string> live_documents() override { return {}; }
    std::expected<void, std::string> focus_live_document(std::string_view) override { return {}; }

  private:
    std::shared_ptr<Launches> launches_;
};

// The threads of this process with the given name.
int threads_named(const std::string& name) {
    int n = 0;
    DIR* d = ::opendir("/proc/self/task");
    if (!d) return -1;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string line;
        std::getline(comm, line);
        if (line == name) ++n;
    }
    ::closedir(d);
    return n;
}

struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};

struct Started {
    std::shared_ptr<Launches> launches = std::make_shared<Launches>();
    std::shared_ptr<FixtureList::Shared> profile = std::make_shared<FixtureList::Shared>();
    std::shared_ptr<Gate> attempt = std::make_shared<Gate>();
    st::Assembly assembly;

    Started() {
        profile->rows = {row("/d/mine.docx", 5)};
        assembly.profile = "/nonexistent-profile";
        assembly.process = [l = launches](const std::filesystem::path&) {
            ++l->made;
            return std::make_unique<RecordingLauncher>(l);
        };
        assembly.profile_list = [p = profile] { return std::make_unique<FixtureList>(p); };
        // No broker: the attempt fails once the test lets it.
        assembly.connect = [a = attempt](auto) -> st::Connection {
            std::unique_lock lock(a->mutex);
            a->opened.wait_for(lock, 20s, [&] { return a->open; });
            return std::unexpected(tavrinel_broker::error(tavrinel_broker::ErrorKind::NotFound, "no broker"));
        };
        st::Makers makers;
        auto shared = std::make_shared<FixtureList::Shared>();
        makers.shared_list = [shared] { return std::make_unique<FixtureList>(shared); };
        makers.supervisor = [] { return std::optional<tavrinel_hub::broker_worker::Supervisor>(); };
        assembly.makers = makers;
    }
    void end_attempt() {
        std::lock_guard lock(attempt->mutex);
        attempt->open = true;
        attempt->opened.notify_all();
    }
};

TEST(Standard, WithNoBrokerALaunchWaitsThenTakesTheProcessRoute) {
    Started s;
    // Other threads call it, perhaps past the test.
    auto wakes = std::make_shared<std::atomic<int>>(0);
    auto started = st::standard(tavrinel_hub::make_waker([wakes] { ++*wakes; }), s.assembly);
    // Back while the attempt is still running: the profile list shows.
    ASSERT_TRUE(started.recents && started.launcher);
    EXPECT_EQ(paths(started.recents->list()), (std::vector<std::string>{"/d/mine.docx"}));
    EXPECT_TRUE(started.launcher->is_async());
    EXPECT_GE(wakes->load(), 1);
    ASSERT_TRUE(started.launcher->launch(0, std::filesystem::path("/d/mine.docx"), std::nullopt));
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(started.launcher->poll().empty());  // the launch waits for its route
    EXPECT_EQ(s.launches->made, 0);
    s.end_attempt();
    std::vector<tavrinel_hub::app::LauncherEvent> events;
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (events.empty() && std::chrono::steady_clock::now() < deadline) {
        started.recents->poll();
        events = started.launcher->poll();
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_EQ(events.size(), 1u);
    const auto* opened = std::get_if<tavrinel_hub::app::event::Opened>(&events[0]);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->path, std::filesystem::path("/d/mine.docx"));
    EXPECT_EQ(s.launches->opened, (std::vector<std::string>{"/d/mine.docx"}));
    EXPECT_EQ(started.recents->error(), std::string(st::TEXT_OFFLINE));
    EXPECT_EQ(started.recents->retry_label(), std::string(st::TEXT_RECONNECT));
}

TEST(Standard, WithoutTheLauncherThreadTheReducedPair) {
    Started s;
    s.assembly.start_launcher = [](tavrinel_hub::async_launcher::Factory) {
        return std::expected<std::unique_ptr<tavrinel_hub::async_launcher::AsyncLauncher>, std::string>(
            std::unexpected(std::string("Resource temporarily unavailable")));
    };
    // Other threads call it, perhaps past the test.
    auto wakes = std::make_shared<std::atomic<int>>(0);
    auto started = st::standard(tavrinel_hub::make_waker([wakes] { ++*wakes; }), s.assembly);
    ASSERT_TRUE(started.recents && started.launcher);
    EXPECT_EQ(paths(started.recents->list()), (std::vector<std::string>{"/d/mine.docx"}));
    EXPECT_EQ(started.recents->retry_label(), std::nullopt);  // the profile list itself
    EXPECT_EQ(wakes->load(), 0);                              // the caller registers its own
    EXPECT_FALSE(started.launcher->is_async());
    EXPECT_EQ(started.launcher->error(), std::string(st::TEXT_NO_QUEUE));
    auto launched = started.launcher->launch(0, std::filesystem::path("/d/mine.docx"), std::nullopt);
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error(), st::TEXT_NO_QUEUE);
    EXPECT_TRUE(started.launcher->live_documents().has_value());
    // The connector, started first, sees its stop flag and ends. It names
    // itself once it runs, so none counts only when none stays for a second.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    auto none_since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
        const auto now = std::chrono::steady_clock::now();
        if (threads_named(st::CONNECTOR_THREAD) != 0)
            none_since = now;
        else if (now - none_since >= 1s)
            break;
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(threads_named(st::CONNECTOR_THREAD), 0);
    EXPECT_EQ(s.launches->made, 0);
}

}  // namespace TAVRINEL_FILE_LOCAL

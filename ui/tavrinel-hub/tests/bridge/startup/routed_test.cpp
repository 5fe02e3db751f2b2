// Requests waiting for the start-up route, the backend kept per route, and
// the launcher of a start-up without a queue.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <future>
#include <thread>

#include "tavrinel-hub/bridge/startup/routed.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub;
using startup::Route;

// A backend that records its requests and its end.
class Backend final : public app::Launcher {
  public:
    Backend(std::vector<std::string>& log, bool& destroyed, std::optional<std::string> refuse)
        : log_(log), destroyed_(destroyed), refuse_(std::move(refuse)) {}
    ~Backend() override { destroyed_ = true; }
    std::expected<void, std::string> launch(std::uint8_t kind, const std::optional<std::filesystem::path>& path,
                                            const std::optional<std::string>&) override {
        log_.push_back("launch " + std::to_string(kind) + " " + (path ? path->string() : "-"));
        if (refuse_) return std::unexpected(*refuse_);
        return {};
    }
    std::expected<void, std::string> reveal(const std::filesystem::path& path) override {
        log_.push_back("reveal " + path.string());
        return {};
    }
    std::expected<std::vector<app::LiveDocument>, std::string> live_documents() override {
        log_.push_back("live");
        return std::vector<app::LiveDocument>{app::LiveDocument{.document_id = "d"}};
    }
    std::expected<void, std::string> focus_live_document(std::string_view id) override {
        log_.push_back("focus " + std::string(id));
        return {};
    }

  private:
    std::vector<std::string>& log_;
    bool& destroyed_;
    std::optional<std::string> refuse_;
};

struct Routing {
    std::shared_ptr<startup::Gate> gate = std::make_shared<startup::Gate>();
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::string> log;
    std::vector<Route> built;
    std::deque<bool> destroyed;  // one flag a backend, kept in place
    std::optional<std::string> refuse;
    startup::RoutedLauncher launcher{"/profile", gate, stop, [this](Route r, const std::filesystem::path& profile) {
                                         EXPECT_EQ(profile, std::filesystem::path("/profile"));
                                         built.push_back(r);
                                         destroyed.push_back(false);
                                         return std::make_unique<Backend>(log, destroyed.back(), refuse);
                                     }};
};

TEST(RoutedLauncher, LaunchBeforeTheRouteCompletesOnceItIsSet) {
    for (Route route : {Route::Broker, Route::Process}) {
        Routing r;
        auto launched = std::async(std::launch::async, [&] { return r.launcher.launch(0, "/d/a.docx", {}); });
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_TRUE(r.log.empty());
        r.gate->set(route);
        EXPECT_TRUE(launched.get());
        EXPECT_EQ(r.built, std::vector<Route>{route});
        EXPECT_EQ(r.log, std::vector<std::string>{"launch 0 /d/a.docx"});
    }
}

TEST(RoutedLauncher, StopWhileWaitingFailsWithTheStoppedText) {
    Routing r;
    auto launched = std::async(std::launch::async, [&] { return r.launcher.launch(1, std::nullopt, {}); });
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    const auto raised = std::chrono::steady_clock::now();
    r.stop->store(true);
    // No gate write comes: the waiting slice alone lets it see the flag.
    auto result = launched.get();
    const auto seen = std::chrono::steady_clock::now() - raised;
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), startup::TEXT_STOPPED);
    EXPECT_LT(seen, std::chrono::seconds(2));
    EXPECT_TRUE(r.built.empty());
}

TEST(RoutedLauncher, StoppedRoutesBuildNothing) {
    struct Row {
        const char* name;
        std::function<void(Routing&)> set_up;
    };
    const Row rows[] = {
        {"route stopped", [](Routing& r) { r.gate->set(Route::Stopped); }},
        {"flag raised on a set route",
         [](Routing& r) {
             r.gate->set(Route::Broker);
             r.stop->store(true);
         }},
    };
    for (const Row& row : rows) {
        Routing r;
        row.set_up(r);
        auto launched = r.launcher.launch(0, std::nullopt, {});
        ASSERT_FALSE(launched) << row.name;
        EXPECT_EQ(launched.error(), startup::TEXT_STOPPED) << row.name;
        auto live = r.launcher.live_documents();
        ASSERT_FALSE(live) << row.name;
        EXPECT_EQ(live.error(), startup::TEXT_STOPPED) << row.name;
        EXPECT_TRUE(r.built.empty()) << row.name;
    }
}

TEST(RoutedLauncher, OneBackendPerRouteAndANewOneAfterAChange) {
    Routing r;
    r.gate->set(Route::Process);
    EXPECT_TRUE(r.launcher.launch(0, "/a.docx", {}));
    auto first = r.launcher.backend();
    EXPECT_TRUE(r.launcher.reveal("/a.docx"));
    EXPECT_EQ(*r.launcher.backend(), *first);
    EXPECT_EQ(r.built, std::vector<Route>{Route::Process});
    // A reconnect: undecided, then the broker.
    r.gate->set(Route::Undecided);
    auto later = std::async(std::launch::async, [&] { return r.launcher.focus_live_document("d1"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_FALSE(r.destroyed[0]);
    r.gate->set(Route::Broker);
    EXPECT_TRUE(later.get());
    EXPECT_TRUE(r.destroyed[0]);
    EXPECT_EQ(r.built, (std::vector<Route>{Route::Process, Route::Broker}));
    EXPECT_EQ(r.log, (std::vector<std::string>{"launch 0 /a.docx", "reveal /a.docx", "focus d1"}));
}

TEST(RoutedLauncher, BackendFailuresPassUnchanged) {
    Routing r;
    r.refuse = "брокер отказал";
    r.gate->set(Route::Broker);
    auto launched = r.launcher.launch(1, "/b.xlsx", {});
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error(), "брокер отказал");
    auto live = r.launcher.live_documents();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->size(), 1u);
}

TEST(Unavailable, Slots) {
    startup::Unavailable u;
    auto launched = u.launch(0, "/a.docx", std::nullopt);
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error(), startup::TEXT_NO_QUEUE);
    auto revealed = u.reveal("/a.docx");
    ASSERT_FALSE(revealed);
    EXPECT_EQ(revealed.error(), startup::TEXT_NO_QUEUE);
    auto live = u.live_documents();
    ASSERT_TRUE(live);  // an empty list is a success
    EXPECT_TRUE(live->empty());
    auto focused = u.focus_live_document("x");
    ASSERT_FALSE(focused);
    EXPECT_EQ(focused.error(), startup::TEXT_DOCUMENT_CLOSED);
    EXPECT_EQ(u.error(), std::optional<std::string>(startup::TEXT_NO_QUEUE));
    EXPECT_FALSE(u.is_async());
    EXPECT_FALSE(u.is_busy());
    EXPECT_TRUE(u.poll().empty());
}

}  // namespace TAVRINEL_FILE_LOCAL

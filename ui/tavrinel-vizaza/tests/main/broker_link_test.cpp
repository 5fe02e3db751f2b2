// The window's broker link against the real broker program, started in a
// fixture profile and runtime folder; a second client looks at what the
// broker holds and asks what a hub or another window would.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "app/app_support.h"
#include "tavrinel-vizaza/main/broker.h"
#include "tavrinel-vizaza/main/open_initial.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace broker = tavrinel_vizaza::broker;
namespace client = tavrinel_broker::client;
namespace request = tavrinel_broker::request;
namespace reply = tavrinel_broker::reply;
using namespace app_test;
using Clock = std::chrono::steady_clock;

// Drives a broker link and a real broker process through the requests a window meets: reporting
// its document, opening files, taking focus, making a new workbook and losing the broker. The
// fixture starts the broker in a temporary profile and holds two connections, the link under test
// and an observer. Requests go out through the observer, come back to the window as link events,
// and end up either in the App or in the Recorder's log. A test calls `sync` to tell the broker
// what the window shows and `take_events` to let the answers arrive.
constexpr std::uint64_t WINDOW = 4242;

// Stands in for the window's outward actions by logging each as one line of text. Paths are cut to
// their file names, because the temporary folder differs from run to run.
struct Recorder final : broker::Window {
    std::vector<std::string> log;
    std::uint64_t id() const override { return WINDOW; }
    void come_forward(bool repaint) override { log.push_back(repaint ? "forward+repaint" : "forward"); }
    // One entry per new process, with its arguments after the word: "start three.xlsx" for a file,
    // a bare "start" for an empty workbook.
    void start(std::vector<tavrinel_platform::SelfArgument> args, std::string) override {
        std::string l = "start";
        for (const auto& a : args) l += " " + fs::path(a.text).filename().string();
        log.push_back(l);
    }
    void opened(const std::string& path) override { log.push_back("opened " + fs::path(path).filename().string()); }
};

// The text serves both as cell A1 and as the file name, so reading A1 later tells which file an
// App has open.
fs::path saved_book(const fs::path& dir, const std::string& a1) {
    App a = blank_app();
    EXPECT_TRUE(a.book.set_input(0, 0, 0, a1));
    const fs::path p = dir / (a1 + ".xlsx");
    EXPECT_TRUE(a.book.save_xlsx(p.string()));
    return p;
}

class RealBroker : public testing::Test {
  protected:
    // The environment is saved before anything is changed, so `TearDown` can restore it even if a
    // step below fails. A failed ASSERT here skips the test body but not `TearDown`, which is why
    // the observer is tested for null there.
    void SetUp() override {
        for (const char* name : VARIABLES)
            if (const char* v = std::getenv(name)) saved_[name] = v;
        // An array and not a string constant, because mkdtemp writes the final name into it.
        char t[] = "/tmp/tavrinel-vizaza-broker-XXXXXX";
        dir_ = ::mkdtemp(t);
        fs::create_directories(dir_ / "runtime");
        fs::permissions(dir_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        ::setenv("QUOBRIX_PROFILE", (dir_ / "profile").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (dir_ / "runtime").c_str(), 1);
        ::setenv("QUOBRIX_BROKER_EXE", TAVRINEL_BROKER_PROGRAM, 1);
        // The profile folder is new, so no broker is running for it yet and this first connection
        // starts one; the observer then joins the same broker.
        auto window = client::connect_or_spawn(broker::APP_NAME, true);
        ASSERT_TRUE(window) << window.error().text;
        link_ = std::make_unique<broker::Link>(std::move(*window));
        auto observer = client::connect_or_spawn("hub", false);
        ASSERT_TRUE(observer) << observer.error().text;
        observer_ = std::move(*observer);
        // The Pong carries the broker's process id, which the test that kills the broker needs.
        auto pong = observer_->call(request::Ping{});
        ASSERT_TRUE(pong && std::holds_alternative<reply::Pong>(*pong));
        broker_pid_ = static_cast<pid_t>(std::get<reply::Pong>(*pong).pid);
    }
    void TearDown() override {
        // Stop goes out while the observer is still connected; otherwise the broker would outlive
        // the test and the folder removed below.
        if (observer_) (void)observer_->call(request::Stop{});
        link_.reset();
        observer_.reset();
        fs::remove_all(dir_);
        for (const char* name : VARIABLES) {
            if (auto it = saved_.find(name); it != saved_.end())
                ::setenv(name, it->second.c_str(), 1);
            else
                ::unsetenv(name);
        }
    }

    static constexpr const char* VARIABLES[] = {"QUOBRIX_PROFILE", "XDG_RUNTIME_DIR", "QUOBRIX_BROKER_EXE"};
    std::map<std::string, std::string> saved_;

    // A failed call and an unexpected reply both give an empty list, so callers check the size or
    // use `at(0)`, which throws.
    std::vector<tavrinel_broker::LiveDocument> live() {
        auto r = observer_->call(request::LiveDocuments{});
        if (!r || !std::holds_alternative<reply::Documents>(*r)) return {};
        return std::get<reply::Documents>(*r).documents;
    }

    // Takes the link's events until the recorder or the App shows them.
    void take_events(App& app, Recorder& r, const std::function<bool()>& done) {
        // Events come from another process, so they are polled for up to ten seconds. Running out
        // of time is not reported here; the expectations after the call fail instead.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!done() && Clock::now() < deadline) {
            link_->events(app, r);
            std::this_thread::yield();
        }
    }

    fs::path dir_;
    std::unique_ptr<broker::Link> link_;
    std::unique_ptr<client::Client> observer_;
    pid_t broker_pid_ = 0;
};

TEST_F(RealBroker, TheStateIsSentOnceUntilSaveAsOrAnOpenChangesIt) {
    App app = blank_app();
    bool activated = true;
    link_->sync(app, WINDOW, activated);
    link_->sync(app, WINDOW, activated);
    EXPECT_FALSE(activated);
    // Two syncs, one message: the second finds nothing changed. The flag passed in was cleared by
    // the first.
    EXPECT_EQ(link_->sent(), 1u);
    auto docs = live();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].document_id, broker::document_id(::getpid(), WINDOW, app.book.id()));
    EXPECT_EQ(docs[0].window_id, std::to_string(WINDOW));
    // A workbook that was never saved has no path to report.
    EXPECT_FALSE(docs[0].path);

    const fs::path first = saved_book(dir_, "first");
    app.saved_path = first.string();
    link_->sync(app, WINDOW, activated);
    link_->sync(app, WINDOW, activated);
    EXPECT_EQ(link_->sent(), 2u);
    docs = live();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].path, first.string());

    ASSERT_TRUE(tavrinel_vizaza::open_path(app, saved_book(dir_, "second").string()));
    link_->sync(app, WINDOW, activated);
    EXPECT_EQ(link_->sent(), 3u);
    // The document id is built from the process, the window and the book, so opening another file
    // changes it although the window stays the same.
    EXPECT_EQ(live().at(0).document_id, broker::document_id(::getpid(), WINDOW, app.book.id()));
}

TEST_F(RealBroker, OpenRequestsFocusAndNewWorkbooks) {
    const fs::path shown = saved_book(dir_, "shown"), two = saved_book(dir_, "two"), three = saved_book(dir_, "three");
    App app = blank_app();
    ASSERT_TRUE(tavrinel_vizaza::open_path(app, shown.string()));
    bool activated = false;
    link_->sync(app, WINDOW, activated);
    Recorder r;

    // Two paths over an unchanged file: the first here, the second in a new process.
    ASSERT_TRUE(observer_->call(request::Open{{two.string(), three.string()}, std::string("vizaza")}));
    // Both entries are awaited, since comparing the log after the first would race with the
    // second.
    take_events(app, r, [&] { return r.log.size() >= 2; });
    EXPECT_EQ(r.log, (std::vector<std::string>{"opened two.xlsx", "start three.xlsx"}));
    EXPECT_EQ(app.book.input(0, 0, 0), "two");

    // The file shown: forward, nothing opened.
    r.log.clear();
    ASSERT_TRUE(observer_->call(request::Open{{two.string()}, std::string("vizaza")}));
    take_events(app, r, [&] { return !r.log.empty(); });
    EXPECT_EQ(r.log, std::vector<std::string>{"forward"});

    // A focus for this window's document; the broker refuses one for another's.
    link_->sync(app, WINDOW, activated);
    // The window has held another book since two.xlsx was opened in place, so its new document id
    // had to reach the broker before being used below.
    r.log.clear();
    ASSERT_TRUE(observer_->call(request::FocusDocument{broker::document_id(::getpid(), WINDOW, app.book.id())}));
    take_events(app, r, [&] { return !r.log.empty(); });
    EXPECT_EQ(r.log, std::vector<std::string>{"forward+repaint"});
    r.log.clear();
    auto other = observer_->call(request::FocusDocument{"vizaza:1:2:3"});
    // The call itself succeeds; the refusal arrives as an Error reply.
    ASSERT_TRUE(other);
    EXPECT_TRUE(std::holds_alternative<reply::Error>(*other));

    // A new workbook while a file is shown: a new process.
    ASSERT_TRUE(observer_->call(request::NewDocument{"vizaza", std::nullopt}));
    take_events(app, r, [&] { return !r.log.empty(); });
    EXPECT_EQ(r.log, std::vector<std::string>{"start"});
    EXPECT_EQ(app.book.input(0, 0, 0), "two");
}

TEST_F(RealBroker, ANewWorkbookRequestFillsAnEmptyWindowInPlace) {
    App app = blank_app();
    const auto before = app.book.id();
    Recorder r;
    ASSERT_TRUE(observer_->call(request::NewDocument{"vizaza", std::nullopt}));
    // Filling the window in place writes nothing to the log, so the wait watches the book's id
    // instead.
    take_events(app, r, [&] { return app.book.id() != before; });
    EXPECT_NE(app.book.id(), before);
    EXPECT_TRUE(r.log.empty());
}

TEST_F(RealBroker, RecentlyUsedTitles) {
    const fs::path report = dir_ / "report.final.xlsx", config = dir_ / ".config";
    testing::internal::CaptureStderr();
    link_->touch(std::vector<std::string>{report.string(), config.string()});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    auto r = observer_->call(request::Recent{10});
    ASSERT_TRUE(r && std::holds_alternative<reply::Recent>(*r));
    std::map<std::string, std::string> titles;
    // The title is the file name without its last extension: "report.final.xlsx" becomes
    // "report.final". A leading dot starts no extension, so ".config" stays whole.
    for (const auto& e : std::get<reply::Recent>(*r).entries) titles[e.path] = e.title;
    EXPECT_EQ(titles[report.string()], "report.final");
    EXPECT_EQ(titles[config.string()], ".config");
}

TEST_F(RealBroker, ABrokerKilledMidRunLeavesTheWindowQuiet) {
    App app = blank_app();
    bool activated = false;
    link_->sync(app, WINDOW, activated);
    // SIGKILL cannot be handled, so the broker gets no chance to take leave of its clients.
    ASSERT_EQ(::kill(broker_pid_, SIGKILL), 0);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!link_->client().events().sender_gone() && Clock::now() < deadline) std::this_thread::yield();
    EXPECT_TRUE(link_->client().events().sender_gone());
    Recorder r;
    // Makes the App differ from what was last synced, so the loop does not run over an unchanged
    // state.
    app.dirty = true;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 100; ++i) {
        link_->sync(app, WINDOW, activated);
        link_->events(app, r);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no message a frame";
    EXPECT_TRUE(r.log.empty());
    // Dropped here so that `TearDown` does not send Stop to a process that is gone.
    observer_.reset();
}

}  // namespace TAVRINEL_FILE_LOCAL

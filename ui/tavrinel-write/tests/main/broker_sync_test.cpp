// The window against the real broker program: the tab list it reports, the
// touches of opened files, the broker's open and focus requests, and a
// broker that dies under it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

#include "../app/files.h"
#include "broker_run.h"
#include "tavrinel-broker/client.h"
#include "tavrinel-ui/host/headless.h"
#include "tavrinel-write/main/shell.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace tb = tavrinel_broker;
using broker_test::Broker;
using broker_test::Peer;
using tavrinel_write::BrokerSlot;
using tavrinel_write::Shell;

TEST(BrokerSync, TouchTitleIsTheFinalComponentWithoutItsLastExtension) {
    struct Row {
        std::string path, title;
    };
    for (const Row& r : {Row{"/docs/report.final.docx", "report.final"}, Row{"/docs/.profile", ".profile"},
                         Row{"/", ""}, Row{"/docs/..", ".."}, Row{"/docs/plain", "plain"}, Row{"/docs/", ""}})
        EXPECT_EQ(Shell::touch_title(r.path), r.title) << r.path;
}

// The process's broker address follows XDG_RUNTIME_DIR for one test.
struct Env {
    std::optional<std::string> old;
    explicit Env(const Broker& b) {
        if (const char* v = std::getenv("XDG_RUNTIME_DIR")) old = v;
        ::setenv("XDG_RUNTIME_DIR", b.runtime().c_str(), 1);
    }
    ~Env() {
        if (old) {
            ::setenv("XDG_RUNTIME_DIR", old->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }
};

// A window whose shell holds a client of the broker; `watcher` reads what
// the broker knows, as the start centre would.
struct Linked {
    Broker b;
    std::optional<Env> env;
    Window w;
    std::shared_ptr<BrokerSlot> slot = std::make_shared<BrokerSlot>();
    std::unique_ptr<Shell> shell;
    std::unique_ptr<Peer> watcher;
    bool raised = false;  // some run asked for the window to come forward

    Linked() {
        b.start();
        EXPECT_TRUE(b.ready());
        env.emplace(b);
        shell = std::make_unique<Shell>(w.app, w.renderer, std::nullopt, nullptr, slot);
        watcher = std::make_unique<Peer>(b.address());
        EXPECT_TRUE(watcher->hello(b.nonce(), "hub", true, 7));
    }
    bool connect() {
        auto client = tb::client::Client::connect(b.profile(), "write", true);
        if (!client) return false;
        const std::lock_guard hold(slot->lock);
        slot->client = std::move(*client);
        return true;
    }
    std::vector<tb::LiveDocument> live() {
        const auto reply = watcher->call(tb::request::LiveDocuments{});
        if (!reply) return {};
        const auto* docs = std::get_if<tb::reply::Documents>(&*reply);
        return docs ? docs->documents : std::vector<tb::LiveDocument>{};
    }
    // Runs the shell's synchronisation until `done` holds, with a deadline:
    // the broker's events arrive on the client's reader thread.
    template <class Done>
    bool sync_until(Done done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            raised = shell->broker_sync() || raised;
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST(BrokerSync, TabsAreReportedOncePerChange) {
    Linked l;
    l.w.app.new_doc();
    l.w.app.new_doc();
    // Before the connection nothing is sent, and the change waits.
    EXPECT_FALSE(l.shell->broker_sync());
    EXPECT_TRUE(l.shell->broker_due());
    ASSERT_TRUE(l.connect());
    l.shell->broker_sync();
    EXPECT_FALSE(l.shell->broker_due());
    const auto live = l.live();
    ASSERT_EQ(live.size(), 2u);
    const std::string pid = std::to_string(::getpid());
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(live[i].app, "write");
        EXPECT_TRUE(live[i].document_id.starts_with("write:" + pid + ":")) << live[i].document_id;
    }
    l.watcher->drain(std::chrono::milliseconds(200));
    // Nothing changed: nothing is sent, so the broker has no change to tell.
    l.shell->broker_sync();
    EXPECT_TRUE(l.watcher->drain(std::chrono::milliseconds(200)).empty());
    l.w.app.docs[0].title = "Переименован";
    EXPECT_TRUE(l.shell->broker_due());
    l.shell->broker_sync();
    EXPECT_FALSE(l.shell->broker_due());
    EXPECT_FALSE(l.watcher->drain(std::chrono::milliseconds(500)).empty());
}

TEST(BrokerSync, ActivationBeforeTheConnectionIsReportedOnce) {
    Linked l;
    l.w.app.new_doc();
    tavrinel_ui::host::HeadlessSurface surface;
    l.shell->event(surface, tavrinel_platform::event::Activate{true});
    ASSERT_TRUE(l.connect());
    l.shell->event(surface, tavrinel_platform::event::Wake{});
    auto live = l.live();
    ASSERT_EQ(live.size(), 1u);
    const std::uint64_t first = live[0].last_active;
    EXPECT_GT(first, 0u);
    // Later wakes carry no activation of their own.
    l.shell->event(surface, tavrinel_platform::event::Wake{});
    l.shell->event(surface, tavrinel_platform::event::Wake{});
    live = l.live();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].last_active, first);
}

TEST(BrokerSync, TouchesCarryTheTitle) {
    Linked l;
    ASSERT_TRUE(l.connect());
    l.w.app.broker_paths = {"/docs/report.final.docx", "/docs/.profile"};
    l.shell->broker_sync();
    EXPECT_TRUE(l.w.app.broker_paths.empty());
    const auto reply = l.watcher->call(tb::request::Recent{50});
    ASSERT_TRUE(reply);
    const auto* recent = std::get_if<tb::reply::Recent>(&*reply);
    ASSERT_TRUE(recent);
    std::map<std::string, std::string> titles;
    for (const auto& e : recent->entries) titles[e.path] = e.title;
    EXPECT_EQ(titles["/docs/report.final.docx"], "report.final");
    EXPECT_EQ(titles["/docs/.profile"], ".profile");
}

TEST(BrokerSync, OpenOfAnOpenPathFocusesItsTabAndAFailingPathGivesOneNotice) {
    Linked l;
    const fs::path dir = test_dir();
    const fs::path file = dir / "open.kzx";
    {
        auto doc = kernel::KernelDoc::new_locale("ru-RU");
        ASSERT_TRUE(doc);
        ASSERT_TRUE(doc->save_kzx(file, std::nullopt));
    }
    ASSERT_TRUE(l.w.app.open_or_focus(file));
    l.w.app.new_doc();
    ASSERT_TRUE(l.connect());
    l.shell->broker_sync();
    const std::string other = (dir / "." / "open.kzx").string();
    const auto sent = l.watcher->call(tb::request::Open{{other, (dir / "missing.kzx").string()}, "write"});
    ASSERT_TRUE(sent);
    ASSERT_TRUE(l.sync_until([&] { return !l.w.app.notices.empty(); })) << "no open request arrived";
    EXPECT_EQ(l.w.app.docs.size(), 2u);
    EXPECT_EQ(l.w.app.active, 0u);
    EXPECT_EQ(l.w.app.notices.size(), 1u);
    EXPECT_TRUE(l.raised);
}

TEST(BrokerSync, FocusRequestBringsItsTabForward) {
    Linked l;
    l.w.app.new_doc();
    l.w.app.new_doc();
    ASSERT_TRUE(l.connect());
    l.shell->broker_sync();
    const std::string first = "write:" + std::to_string(::getpid()) + ":" + std::to_string(l.w.app.docs[0].serial);
    ASSERT_TRUE(l.watcher->call(tb::request::FocusDocument{first}));
    ASSERT_TRUE(l.sync_until([&] { return l.w.app.active == 0u; })) << "no focus request arrived";
    EXPECT_TRUE(l.raised);
}

TEST(BrokerSync, KilledBrokerLeavesTheWindowWorking) {
    Linked l;
    l.w.app.new_doc();
    ASSERT_TRUE(l.connect());
    l.shell->broker_sync();
    l.b.stop();
    l.w.app.docs[0].title = "После брокера";
    EXPECT_FALSE(l.shell->broker_sync());
    // The list was not delivered: it is still due, and the tab is intact.
    EXPECT_TRUE(l.shell->broker_due());
    EXPECT_EQ(l.w.app.docs[0].title, "После брокера");
    EXPECT_TRUE(l.w.app.notices.empty());
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

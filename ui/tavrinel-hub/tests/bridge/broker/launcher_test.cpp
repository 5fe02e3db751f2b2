// The broker route's launcher against the real broker of a fixture profile
// (stub editors beside it) and python3 stub brokers.
#include "tavrinel-hub/bridge/broker/launcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "app/fakes.h"
#include "broker_run.h"
#include "stub_broker.h"
#include "tavrinel-broker/server.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub;
using broker_test::Broker;
using broker_test::Stub;
namespace fs = std::filesystem;

// A broker already started when the test body begins. Tests that play the broker with a stub, or
// want none running, take a plain `Broker` instead.
struct Running : Broker {
    Running() {
        start();
        ready();
        broker_test::use_broker(*this);
    }
};

struct Routed {
    // Shared with the fake launcher, which moves into `launcher`, so a test can still read what
    // was started locally. It must stay declared first, because the initialiser of `launcher` uses
    // it.
    std::shared_ptr<hub_test::LauncherLog> fallback = std::make_shared<hub_test::LauncherLog>();
    broker::BrokerLauncher launcher;
    explicit Routed(const fs::path& profile)
        : launcher(broker::BrokerLauncher::for_profile(profile, std::make_unique<hub_test::FakeLauncher>(fallback))) {}
};

std::string starts(const Broker& b) {
    // The record is written by another process, so it is read again every 10 ms for up to 5
    // seconds until "end" appears. After that whatever is there is returned, and the failing check
    // prints it.
    for (int i = 0; i < 500; ++i) {
        const std::string r = broker_test::read_text(b.record());
        if (r.find("end") != std::string::npos) return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return broker_test::read_text(b.record());
}

TEST(BrokerLauncher, OpensAWorkbookInTheSpreadsheet) {
    Running b;
    Routed r(b.profile());
    ASSERT_TRUE(r.launcher.launch(1, fs::path("/d/b.xlsx"), std::nullopt));
    const std::string record = starts(b);
    EXPECT_NE(record.find("start tavrinel-vizaza"), std::string::npos) << record;
    EXPECT_NE(record.find("arg /d/b.xlsx"), std::string::npos) << record;
    EXPECT_TRUE(r.launcher.connected());
    // An empty fallback log shows that the broker started the editor and not the launcher itself.
    EXPECT_TRUE(r.fallback->launches.empty());
}

TEST(BrokerLauncher, OutcomesOfAnOpenAndANewDocument) {
    struct Row {
        const char* mode;
        std::optional<fs::path> path;
        std::string error;  // empty: success
        std::vector<hub_test::Launch> fallback;
        bool connected;
    };
    // Opening an existing path reports the broker's failure, with the path in front, and starts
    // nothing locally. A bad outcome keeps the connection; an error reply, as in the "error" row,
    // gives it up.
    const Row rows[] = {
        {"unknown-opened", fs::path("/d/b.xlsx"), "/d/b.xlsx: тип файла не определён", {}, true},
        {"failed-opened", fs::path("/d/b.xlsx"), "/d/b.xlsx: Quobrix Vizaza не запустился", {}, true},
        {"empty-opened", fs::path("/d/b.xlsx"), "/d/b.xlsx: Quobrix Vizaza не запустился", {}, true},
        {"error", fs::path("/d/b.xlsx"), "брокер / broker: отказано заглушкой / refused by the stub", {}, false},
        // A new document the broker could not make starts the editor here.
        {"failed-opened", std::nullopt, "", {{1, std::nullopt, std::string("{\"t\":1}")}}, true},
        {"unknown-opened", std::nullopt, "", {{1, std::nullopt, std::string("{\"t\":1}")}}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + (row.path ? " open" : " new"));
        Broker b;
        Stub stub(b, row.mode);
        Routed r(b.profile());
        auto launched = r.launcher.launch(1, row.path, std::string("{\"t\":1}"));
        if (row.error.empty()) {
            // The streamed text is evaluated only when the check fails, so `error()` is not read
            // on a successful result.
            EXPECT_TRUE(launched) << launched.error();
        } else {
            ASSERT_FALSE(launched);
            EXPECT_EQ(launched.error(), row.error);
        }
        EXPECT_EQ(r.fallback->launches, row.fallback);
        EXPECT_EQ(r.launcher.connected(), row.connected);
    }
}

TEST(BrokerLauncher, AfterTheBrokerExitsTheCommandFailsThenCannotConnect) {
    Running b;
    Routed r(b.profile());
    // Makes the connection that the launcher then keeps, so the kill below hits one in use.
    ASSERT_TRUE(r.launcher.live_documents());
    ::kill(b.pid(), SIGKILL);
    // Waits until the process is gone; before that the old connection might still be open.
    b.wait(std::chrono::seconds(10));
    auto first = r.launcher.live_documents();
    ASSERT_FALSE(first);
    EXPECT_TRUE(first.error().starts_with(broker::TEXT_BROKER)) << first.error();
    // By now no connection is kept, so the launcher has to make a new one and reports that it
    // cannot, a different text from the first failure.
    auto second = r.launcher.live_documents();
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), broker::TEXT_NO_BROKER);
    auto focus = r.launcher.focus_live_document("x");
    ASSERT_FALSE(focus);
    EXPECT_EQ(focus.error(), broker::TEXT_NO_BROKER);
}

// The broker closes a quiet connection without events to make room for
// newcomers; the launcher's next command goes out on a new one.
TEST(BrokerLauncher, AKeptConnectionTheBrokerClosedIsReplaced) {
    Running b;
    Routed r(b.profile());
    ASSERT_TRUE(r.launcher.live_documents());
    // Leaves the launcher's connection quiet for the whole grace period, so the broker may close
    // it.
    std::this_thread::sleep_for(tavrinel_broker::EVICT_GRACE);
    std::vector<std::unique_ptr<broker_test::Peer>> others;
    // Together with the launcher's own connection this is one more than the broker takes, so one
    // has to go.
    for (std::size_t i = 0; i < tavrinel_broker::server::MAX_CONNECTIONS; ++i) {
        others.push_back(std::make_unique<broker_test::Peer>(b.address()));
        ASSERT_TRUE(others.back()->hello(b.nonce(), "write", true, 5)) << i;
    }
    auto listed = r.launcher.live_documents();
    EXPECT_TRUE(listed) << listed.error();
}

// Every connection of a full broker at work, each asking again as soon as it
// is answered: the start centre's command is refused with the broker's own
// busy text, not as a broker that is gone.
TEST(BrokerLauncher, AFullBrokerIsSaidToBeBusy) {
    Running b;
    std::vector<std::unique_ptr<broker_test::Peer>> working;
    for (std::size_t i = 0; i < tavrinel_broker::server::MAX_CONNECTIONS; ++i) {
        working.push_back(std::make_unique<broker_test::Peer>(b.address()));
        ASSERT_TRUE(working.back()->hello(b.nonce(), "write", false, 4)) << i;
    }
    // Encoded once and sent by every peer in every round; the replies are thrown away, so the
    // repeated id does no harm.
    const auto ping =
        tavrinel_broker::Message{tavrinel_broker::Message::Call{7, tavrinel_broker::request::Ping{}}}.encode_frame();
    std::atomic<bool> done = false;
    std::thread asking([&] {
        std::vector<std::uint8_t> sink(1 << 12);
        while (!done) {
            for (auto& peer : working) {
                peer->send_bytes(ping);
                // Empties the socket without blocking, so unread replies do not pile up and one
                // slow peer does not hold up the rest.
                while (::recv(peer->fd(), sink.data(), sink.size(), MSG_DONTWAIT) > 0) {}
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    // Several rounds of 50 ms pass first, so every connection is at work when the launcher asks
    // for a place.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Routed r(b.profile());
    auto listed = r.launcher.live_documents();
    // The thread is stopped and joined before the first ASSERT: a return from the test with it
    // still joinable would end the program.
    done = true;
    asking.join();
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error(), tavrinel_broker::server::TEXT_BROKER_FULL);
}

TEST(BrokerLauncher, RefusedBeforeAnythingIsSent) {
    Broker b;
    Stub stub(b, "ok");
    Routed r(b.profile());
    auto slides = r.launcher.launch(2, fs::path("/d/c.pptx"), std::nullopt);
    ASSERT_FALSE(slides);
    EXPECT_EQ(slides.error(), "Quobrix Slides выйдет в следующих версиях");
    auto bytes = r.launcher.launch(0, fs::path("/d/\xff.docx"), std::nullopt);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error(), broker::TEXT_NOT_UTF8);
    EXPECT_FALSE(r.launcher.connected());
    // Both refusals are made in the launcher itself. The stub would have added to its record if a
    // connection had come.
    EXPECT_EQ(stub.record(), "ready\n") << "the stub saw no connection";
}

TEST(BrokerLauncher, RevealNeedsNoBroker) {
    Broker b;  // never started
    Routed r(b.profile());
    // Compared with a direct call and not with success, so the test also holds on a machine where
    // revealing fails.
    EXPECT_EQ(r.launcher.reveal("/d/a.docx"), app::reveal_in_file_manager("/d/a.docx"));
    EXPECT_FALSE(r.launcher.connected());
}

TEST(BrokerLauncher, NoBrokerNoStart) {
    Broker b;
    broker_test::use_broker(b);
    Routed r(b.profile());
    // A new document gets an error here, not the local editor: that fallback is for a broker that
    // was reached but could not make the document.
    auto launched = r.launcher.launch(0, std::nullopt, std::nullopt);
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error(), broker::TEXT_NO_BROKER);
    EXPECT_FALSE(fs::exists(b.record())) << "nothing started the broker";
}

}  // namespace TAVRINEL_FILE_LOCAL

/*
 * Checks listing a broker's clients and stopping the broker in three situations: none running, a
 * real one with clients, and a stub on its socket. Each test builds its own Broker and passes that
 * profile to the calls. A missing broker gives empty lists and a successful stop, while the stub
 * makes both listing and stopping fail.
 */
#include "tavrinel-hub/bridge/updates/suite.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "broker_clients.h"
#include "broker_run.h"
#include "stub_broker.h"
#include "tavrinel-broker/client.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace u = tavrinel_hub::updates_net;
using namespace std::chrono_literals;

TEST(UpdateSuite, NoBrokerRunning) {
    broker_test::Broker b;
    broker_test::use_broker(b);
    auto clients = u::suite_clients(b.profile());
    ASSERT_TRUE(clients.has_value()) << clients.error();
    EXPECT_TRUE(clients->empty());
    auto names = u::editors(b.profile());
    ASSERT_TRUE(names.has_value());
    EXPECT_TRUE(names->empty());
    // With nothing to stop, success must come at once, not after a wait for an answer.
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(u::stop_broker(b.profile()).has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(UpdateSuite, ClientsEditorsAndTheStop) {
    broker_test::Broker b;
    broker_test::use_broker(b);
    // The 30 s idle limit outlasts the 10 s wait at the end, so the exit seen there comes from the
    // stop.
    int broker = b.start({"--idle-secs", "30"});
    ASSERT_TRUE(b.ready());
    std::vector<pid_t> others;
    for (const char* app : {"vizaza", "write", "vizaza", "menubar", "hub"})
        others.push_back(hub_test::client_as(b.profile(), app));
    // This process's own connection is never listed.
    auto mine = tavrinel_broker::client::Client::connect(b.profile(), "hub", false);
    // It connects as "hub", like one of the five others, so the single "hub" expected below shows
    // that the name alone doesn't exclude a client.
    ASSERT_TRUE(mine);
    auto clients = u::suite_clients(b.profile());
    ASSERT_TRUE(clients.has_value()) << clients.error();
    std::vector<std::string> apps;
    for (const auto& c : *clients) {
        EXPECT_NE(c.pid, static_cast<std::uint32_t>(::getpid()));
        apps.push_back(c.app);
    }
    std::sort(apps.begin(), apps.end());
    EXPECT_EQ(apps, (std::vector<std::string>{"hub", "menubar", "vizaza", "vizaza", "write"}));
    // Five clients give two names: both vizaza connections become one entry, and menubar and hub
    // are left out.
    EXPECT_EQ(u::editors(b.profile()).value_or(std::vector<std::string>{}),
              (std::vector<std::string>{"Duver", "Vizaza"}));
    mine->reset();
    // With programs connected the broker may refuse; it is not killed then.
    auto refused = u::stop_broker(b.profile());
    if (!refused) EXPECT_TRUE(::kill(broker, 0) == 0) << refused.error();
    for (pid_t p : others) hub_test::end_client(p);
    // Gives the broker time to notice the closed connections before it is asked again.
    std::this_thread::sleep_for(200ms);
    auto stopped = u::stop_broker(b.profile());
    EXPECT_TRUE(stopped.has_value()) << stopped.error();
    EXPECT_TRUE(b.wait(broker, 10s).has_value()) << "the broker ended";
}

TEST(UpdateSuite, SomethingElseOnTheBrokersSocket) {
    for (const char* mode : {"ok", "error", "malformed"}) {
        broker_test::Broker b;
        broker_test::Stub stub(b, mode);
        auto stopped = u::stop_broker(b.profile());
        // Even the stub's "ok" mode must not pass for a stopped broker.
        EXPECT_FALSE(stopped.has_value()) << mode;
        // Still there to answer: nothing was signalled.
        EXPECT_TRUE(tavrinel_broker::client::Client::connect(b.profile(), "probe", false).has_value()) << mode;
        EXPECT_FALSE(u::suite_clients(b.profile()).has_value()) << mode;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

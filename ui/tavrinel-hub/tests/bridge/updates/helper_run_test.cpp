// The helper's whole run on this system over a throw-away installation: it
// waits for the start centre and the editors, applies, stops the broker,
// leaves its line and starts the start centre again.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "armed_package.h"
#include "broker_clients.h"
#include "broker_run.h"
#include "recovery_store.h"
#include "stub_broker.h"
#include "tavrinel-broker/client.h"
#include "tavrinel-hub/bridge/updates/system.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace u = tavrinel_hub::updates_net;
namespace updater = tavrinel_net::updater;
namespace manifest = tavrinel_net::manifest;
using namespace std::chrono_literals;

TEST(UpdateHelperRun, WaitsAppliesStopsReportsAndRestarts) {
    tavrinel_testing::TempDir dir;
    fs::create_directories(dir.path() / "install" / "app");
    hub_test::write_file(dir.path() / "install" / "app" / "old", "0.9.4");
    hub_test::write_file(dir.path() / "install" / "lib", "old lib");
    ASSERT_TRUE(hub_test::make_packages(dir.path() / "packages"));
    updater::UpdaterConfig config;
    config.current = *manifest::Version::parse("0.9.4");
    config.updates_dir = dir.path() / "updates";
    config.install_root = dir.path() / "install";
    // Leaves release 2.0 recorded as the pending install in the updates folder, which is what
    // run_helper later finds to apply. Without it the run would have nothing to install.
    ASSERT_TRUE(hub_test::arm_release(config, dir.path() / "packages" / "good.zip"));
    // The start centre to restart: a stub that notes its start.
    auto hub = dir.path() / "tavrinel-hub";
    // The shell expands $0 to the path the stub was started by, so the mark lands beside it as
    // tavrinel-hub.started, the name polled for at the end.
    hub_test::write_file(hub, "#!/bin/sh\necho started > \"$0.started\"\n");
    fs::permissions(hub, fs::perms::owner_all);

    broker_test::Broker b;
    broker_test::use_broker(b);
    // The idle limit of 60 s is far longer than the 10 s allowed for the broker's exit below, so
    // an exit within that time comes from the helper's stop and not from idleness.
    int broker = b.start({"--idle-secs", "60"});
    ASSERT_TRUE(b.ready());
    pid_t start_centre = ::fork();
    if (start_centre == 0) {
        ::usleep(300'000);
        ::_exit(0);
    }
    pid_t editor = hub_test::client_as(b.profile(), "write");
    pid_t other = hub_test::client_as(b.profile(), "vizaza");
    // The children belong to this process, and an exited child keeps its number as a zombie until
    // it is reaped. run_helper blocks the main thread, so a second thread has to do the reaping.
    std::thread closer([&] {
        ::waitpid(start_centre, nullptr, 0);
        // The start centre alone accounts for 0.3 s, so the lower bound of 1 s checked below can
        // hold only if the run also waited for the two editor clients.
        std::this_thread::sleep_for(1s);
        for (pid_t p : {editor, other}) {
            ::kill(p, SIGKILL);
            ::waitpid(p, nullptr, 0);
        }
    });
    u::SystemHelper env(config, b.profile(), hub);
    auto begun = std::chrono::steady_clock::now();
    bool ok = u::run_helper(env, false, static_cast<std::uint32_t>(start_centre), true);
    auto took = std::chrono::steady_clock::now() - begun;
    closer.join();
    EXPECT_TRUE(ok);
    EXPECT_GE(took, 1s) << "waited for the editors";
    // Has to be read before take_last_result further down, which removes the file.
    EXPECT_EQ(hub_test::read_file(config.updates_dir / u::RESULT_FILE),
              "Установлена 2.0.0 (была 0.9.4) · копия 0.9.4 сохранена для отката\n");
    EXPECT_EQ(hub_test::read_file(dir.path() / "install" / "app" / "bin" / "x"), "program");
    EXPECT_TRUE(b.wait(broker, 10s).has_value()) << "the broker was stopped";
    // The stub runs as a process of its own and may write its mark after run_helper has returned,
    // hence the polling with a limit.
    auto end = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(dir.path() / "tavrinel-hub.started") && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(fs::exists(dir.path() / "tavrinel-hub.started")) << "the start centre started again";
    EXPECT_EQ(u::take_last_result(config.updates_dir),
              "Установлена 2.0.0 (была 0.9.4) · копия 0.9.4 сохранена для отката");
}

}  // namespace TAVRINEL_FILE_LOCAL

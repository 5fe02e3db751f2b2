// The update helper as the real program: what it does before any job.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "armed_package.h"
#include "broker_clients.h"
#include "broker_run.h"
#include "recovery_store.h"
#include "stub_broker.h"
#include "tavrinel-hub/bridge/updates/helper.h"
#include "tavrinel-net/updater/config.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;

TEST(UpdateHelperProgram, BeforeTheJob) {
    // A start centre that has ended already.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string ended = std::to_string(gone);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* result;  // the line left for the next start
    };
    const Case cases[] = {
        {{"--update-helper"}, 2, nullptr},
        {{"--update-helper", "install", "7"}, 2, nullptr},
        {{"--update-helper", "apply"}, 2, nullptr},
        {{"--update-helper", "apply", "-5"}, 2, nullptr},
        {{"--update-helper", "apply", "4294967296"}, 2, nullptr},
        {{"--update-helper", "--relaunch", "apply", "7"}, 2, nullptr},
        // This build names no feed, and still has its installation: nothing
        // is pending, so nothing is done and nothing is said.
        {{"--update-helper", "apply", "+" + ended}, 0, nullptr},
        {{"--update-helper", "rollback", ended},
         0,
         "Откат не удался, версия прежняя: Нечего устанавливать или откатывать / nothing to install or roll back\n"},
    };
    tavrinel_testing::TempDir profile;
    ::setenv("QUOBRIX_PROFILE", profile.path().c_str(), 1);
    ::unsetenv("DISPLAY");
    for (const auto& c : cases) {
        auto r = hub_test::run(TAVRINEL_HUB_PROGRAM, c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back();
        EXPECT_EQ(r.out, "") << c.args.back();
        EXPECT_FALSE(fs::exists(profile.path() / "updates" / "hub-helper.pid")) << c.args.back();
        const fs::path result = profile.path() / "updates" / "hub-last-result.txt";
        EXPECT_EQ(fs::exists(result) ? hub_test::read_file(result) : "", c.result ? c.result : "") << c.args.back();
        fs::remove(result);
    }
    ::unsetenv("QUOBRIX_PROFILE");
}

// The real program copied into a throw-away installation, run as the
// helper the start centre starts: it waits for the start centre and the
// editor, applies, stops the broker and leaves its line.
TEST(UpdateHelperProgram, AppliesOverAThrowAwayInstallation) {
    namespace updater = tavrinel_net::updater;
    namespace manifest = tavrinel_net::manifest;
    using namespace std::chrono_literals;
    tavrinel_testing::TempDir dir;
    const fs::path install = dir.path() / "install";
    fs::create_directories(install / "app");
    fs::copy_file(TAVRINEL_HUB_PROGRAM, install / "tavrinel-hub");
    hub_test::write_file(install / "app" / "old", "0.9.4");
    hub_test::write_file(install / "lib", "old lib");
    ASSERT_TRUE(hub_test::make_packages(dir.path() / "packages"));

    broker_test::Broker b;
    broker_test::use_broker(b);
    int broker = b.start({"--idle-secs", "60"});
    ASSERT_TRUE(b.ready());
    updater::UpdaterConfig config;
    config.current = *manifest::Version::parse("0.9.4");
    config.updates_dir = b.profile() / "updates";
    config.install_root = install;
    ASSERT_TRUE(hub_test::arm_release(config, dir.path() / "packages" / "good.zip"));
    pid_t start_centre = ::fork();
    if (start_centre == 0) {
        ::usleep(300'000);
        ::_exit(0);
    }
    pid_t editor = hub_test::client_as(b.profile(), "write");
    std::thread closer([&] {
        ::waitpid(start_centre, nullptr, 0);
        std::this_thread::sleep_for(1s);
        hub_test::end_client(editor);
    });
    ::unsetenv("DISPLAY");
    auto begun = std::chrono::steady_clock::now();
    auto r = hub_test::run(install / "tavrinel-hub",
                           {"--update-helper", "apply", std::to_string(start_centre), "--relaunch"});
    auto took = std::chrono::steady_clock::now() - begun;
    closer.join();
    ::unsetenv("QUOBRIX_PROFILE");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GE(took, 1s) << "waited for the editor";
    EXPECT_EQ(hub_test::read_file(config.updates_dir / "hub-last-result.txt"),
              "Установлена 2.0.0 (была 0.9.4) · копия 0.9.4 сохранена для отката\n");
    EXPECT_EQ(hub_test::read_file(install / "app" / "bin" / "x"), "program");
    EXPECT_EQ(hub_test::read_file(install / "lib" / "z"), "library");
    EXPECT_FALSE(fs::exists(config.updates_dir / "hub-helper.pid"));
    EXPECT_TRUE(b.wait(broker, 10s).has_value()) << "the broker was stopped";
}

}  // namespace TAVRINEL_FILE_LOCAL

// The update helper as the real program: what it does before any job.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "testing/temp_dir.h"
#include "workers.h"

namespace {

namespace fs = std::filesystem;

TEST(UpdateHelperProgram, BeforeTheJob) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"--update-helper"}, 2},
        {{"--update-helper", "install", "7"}, 2},
        {{"--update-helper", "apply"}, 2},
        {{"--update-helper", "apply", "-5"}, 2},
        {{"--update-helper", "apply", "4294967296"}, 2},
        {{"--update-helper", "--relaunch", "apply", "7"}, 2},
        // This build names no feed: no configuration, status 1 before the pid file.
        {{"--update-helper", "apply", "+77"}, 1},
        {{"--update-helper", "rollback", "7", "--relaunch"}, 1},
    };
    tavrinel_testing::TempDir profile;
    ::setenv("QUOBRIX_PROFILE", profile.path().c_str(), 1);
    for (const auto& c : cases) {
        auto r = hub_test::run(TAVRINEL_HUB_PROGRAM, c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back();
        EXPECT_EQ(r.out, "") << c.args.back();
        EXPECT_FALSE(fs::exists(profile.path() / "updates" / "hub-helper.pid")) << c.args.back();
    }
    ::unsetenv("QUOBRIX_PROFILE");
}

}  // namespace

/*
 * Starts a small shell script through spawn_detached and has it record its arguments, parent,
 * session and standard streams. The test polls for that record, since the script runs on its own,
 * then compares it line by line with this process. A second call with a missing program checks how
 * a failed start is reported.
 */
#include "tavrinel-hub/bridge/updates/system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "recovery_store.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace u = tavrinel_hub::updates_net;
using namespace std::chrono_literals;

TEST(UpdateSpawn, DetachedFromTheStartCentre) {
    tavrinel_testing::TempDir dir;
    auto script = dir.path() / "record.sh";
    auto out = dir.path() / "seen";
    // The record is written under a temporary name and renamed when complete, so the loop that
    // waits for the file never reads half of it.
    hub_test::write_file(script,
                         "#!/bin/sh\n"
                         "fds=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                         "{ echo \"args $*\"; ps -o ppid=,sid= -p $$; echo \"$fds\"; } > \"$0.tmp\"; "
                         "mv \"$0.tmp\" " +
                             out.string() + "\n");
    fs::permissions(script, fs::perms::owner_all);
    ASSERT_TRUE(u::spawn_detached(script, {"apply", "7"}).has_value());
    auto end = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(out) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    auto seen = hub_test::read_file(out);
    std::istringstream lines(seen);
    std::string args, ids, in, o, e;
    std::getline(lines, args);
    std::getline(lines, ids);
    std::getline(lines, in);
    std::getline(lines, o);
    std::getline(lines, e);
    EXPECT_EQ(args, "args apply 7");
    std::istringstream nums(ids);
    long ppid = 0, sid = 0;
    // One line holds both numbers, the parent's pid first and the session id second.
    nums >> ppid >> sid;
    EXPECT_NE(ppid, ::getpid()) << "not our child";
    EXPECT_NE(sid, ::getsid(0)) << "a session of its own";
    EXPECT_EQ(in, "/dev/null");
    EXPECT_EQ(o, "/dev/null");
    EXPECT_EQ(e, "/dev/null");
    EXPECT_EQ(hub_test::children().all, 0u) << "nothing left to reap";

    auto missing = u::spawn_detached(dir.path() / "none", {});
    // A program that can't be executed must reach the caller as an error naming the failed call,
    // though the new process is detached.
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().starts_with("execve: ")) << missing.error();
}

}  // namespace TAVRINEL_FILE_LOCAL

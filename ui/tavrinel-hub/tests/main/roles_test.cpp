// The roles, tried on the real program as a person or the window starts it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tavrinel-hub/bridge/workers/process/worker_limits.h"
#include "testing/reference.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

// The window's role without a display to open it on.
const std::string NO_DISPLAY = "XOpenDisplay\n";

// No display, and the screenshot's demo in a folder of the test's own.
struct NoDisplay {
    // Built before the constructor body runs, so its path is ready for the chmod and the variable.
    tavrinel_testing::TempDir runtime{"hub-roles-runtime"};
    NoDisplay() {
        ::unsetenv("DISPLAY");
        ::chmod(runtime.path().c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    }
};

// One command line with the exit status and the exact error text it must give; what it prints on
// standard output has no field, as it must be empty in each case.
struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
};

hub_test::Run hub(const std::vector<std::string>& args) {
    return hub_test::run(TAVRINEL_HUB_PROGRAM, args);
}

// Walks the program's own table of workers, so a row added there is tried here without a change to
// the test. An argument after the switch turns the line into a refused one: status 2, and the
// message names the switch, not the "x" that follows it.
TEST(Roles, EachWorkerSwitchAloneRunsItsRoutine) {
    for (const auto& w : tavrinel_hub::worker_limits::WORKERS) {
        std::string s(w.worker_switch);
        SCOPED_TRACE(s);
        auto alone = hub({s});
        // With no job on its input a worker fails without a word.
        EXPECT_EQ(alone.status, 1);
        EXPECT_EQ(alone.err, "");
        EXPECT_EQ(alone.out, "");
        auto followed = hub({s, "x"});
        EXPECT_EQ(followed.status, 2);
        EXPECT_EQ(followed.err, "неизвестный параметр / unknown option: " + s + "\n");
        EXPECT_EQ(followed.out, "");
    }
}

// The status tells how far a line got. A refused one ends with 2 and a message about the option;
// one that parses goes on and ends with 1, most often at the display it cannot open. NO_DISPLAY in
// a row thus means that its options were accepted.
TEST(Roles, CommandLines) {
    NoDisplay no_display;
    // Several rows sit at the edge of a range: 4294967296 is 2^32, one more than 32 bits hold, and
    // 18446744073709551616 is 2^64, refused where the number one below it passes. The \xFF rows
    // give bytes that are not UTF-8; the message shows each as U+FFFD, the three bytes EF BF BD.
    const std::vector<Case> cases = {
        {{}, 1, NO_DISPLAY},
        {{"--env-check"}, 2, "--env-check <файл.json>\n"},
        {{"--update-helper"}, 2, ""},
        {{"--update-helper", "apply", "\xFF"}, 2, ""},
        {{"--size", "1200x"}, 2, "--size\n"},
        {{"--size", "x800"}, 2, "--size\n"},
        {{"--size", "-800x600"}, 2, "--size\n"},
        {{"--size", "4294967296x1"}, 2, "--size\n"},
        {{"--size", "1200"}, 2, "--size ШxВ / WxH\n"},
        {{"--size", "1200X800"}, 2, "--size ШxВ / WxH\n"},
        {{"--size", "+800x+600"}, 1, NO_DISPLAY},
        {{"--theme", "Dark"}, 2, "тема: light | dark | hc\n"},
        {{"--theme"}, 2, "--theme: нужно значение / value required\n"},
        {{"--quit-after", "18446744073709551616"}, 2, "--quit-after\n"},
        {{"--quit-after", "18446744073709551615"}, 1, NO_DISPLAY},
        {{"--update-smoke", "install "}, 2, "--update-smoke install | restart | rollback\n"},
        {{"--update-smoke", "rollback"}, 1, NO_DISPLAY},
        {{"--scale", "nan"}, 2, "--scale\n"},
        {{"--scale", "inf"}, 2, "--scale\n"},
        {{"--scale", "0"}, 2, "--scale\n"},
        {{"--scale", "-1"}, 2, "--scale\n"},
        {{"--scale", "1.5e0"}, 1, NO_DISPLAY},
        {{"--ax-dump", "--ax-dump"}, 1, NO_DISPLAY},
        {{"--screenshot", "/nowhere/shot.png", "--theme", "hc"}, 1, "/nowhere/shot.png: No such file or directory\n"},
        {{"--bogus"}, 2, "неизвестный параметр / unknown option: --bogus\n"},
        {{"--scene", "a", "\xFF--x"}, 2, "неизвестный параметр / unknown option: \xEF\xBF\xBD--x\n"},
        {{"--recents-worker\xFF"}, 2, "неизвестный параметр / unknown option: --recents-worker\xEF\xBF\xBD\n"},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Brackets keep the arguments apart and make a trailing space visible, as in
        // [--update-smoke][install ].
        for (const auto& a : c.args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        auto r = hub(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

// A refused command line touches nothing: no process, no file beyond what
// the loader and the sanitizer runtime read before the program's own code.
TEST(Roles, RefusalsStartAndOpenNothing) {
    TAVRINEL_REQUIRE_REFERENCE(!hub_test::run("/usr/bin/strace", {"-V"}).out.empty(), "strace");
    tavrinel_testing::TempDir dir("hub-strace");
    // Where a row names a path, the path comes first and the faulty value last: a program that
    // acted on options while still reading them would open the path before it refused.
    const std::vector<std::vector<std::string>> refused = {
        {"--recents-worker", "x"},
        {"--env-check"},
        {"--screenshot", (dir / "shot.png").string(), "--theme", "Dark"},
        {"--dump-frame", (dir / "frame.png").string(), "--size", "1200X800"},
        {"--templates-org", dir.path().string(), "--scale", "nan"},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(args.front());
        // -f follows children as well, and -o keeps the trace out of the program's error output.
        // The file is written anew on each pass, so it holds one run only.
        std::vector<std::string> traced = {"-f",
                                           "-qq",
                                           "-o",
                                           (dir / "trace").string(),
                                           "-e",
                                           "trace=process,openat,open,creat,mkdir",
                                           TAVRINEL_HUB_PROGRAM};
        traced.insert(traced.end(), args.begin(), args.end());
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        // LeakSanitizer does not work under the ptrace that strace uses, so it is off for this run
        // alone.
        auto r = hub_test::run("/usr/bin/strace", traced);
        ::unsetenv("ASAN_OPTIONS");
        // strace ends with the status of the program it traced.
        EXPECT_EQ(r.status, 2);
        std::istringstream trace(hub_test::read_file(dir / "trace"));
        std::string line;
        int execs = 0;
        while (std::getline(trace, line)) {
            if (line.find("execve(") != std::string::npos) ++execs;
            // The search for "fork(" finds vfork( too.
            bool starts = line.find("fork(") != std::string::npos || line.find("clone(") != std::string::npos ||
                          line.find("clone3(") != std::string::npos;
            EXPECT_FALSE(starts) << line;
            bool opens = line.find("open") != std::string::npos || line.find("creat(") != std::string::npos ||
                         line.find("mkdir(") != std::string::npos;
            // The execve line quotes the program's arguments, the temporary folder among them, so
            // it must not reach the path checks below.
            if (!opens) continue;
            // The opening quote ties each match to the start of a path: "/lib" also covers /lib64,
            // but not a lib folder deeper down.
            bool runtime = line.find("\"/proc/") != std::string::npos || line.find("\"/sys/") != std::string::npos ||
                           line.find("\"/lib") != std::string::npos || line.find("\"/usr/lib") != std::string::npos ||
                           line.find("\"/etc/ld.so") != std::string::npos;
            EXPECT_TRUE(runtime) << line;
            EXPECT_EQ(line.find(dir.path().string()), std::string::npos) << line;
        }
        // The one execve is strace starting the program itself.
        EXPECT_EQ(execs, 1);
    }
}

TEST(Roles, HostileCommandLines) {
    // The system passes no single argument over 128 KiB (its own NUL
    // included); the 100,000 below carry more than a megabyte together.
    NoDisplay no_display;
    // 131,071 letters and the closing NUL make 131,072 bytes, the longest argument that still
    // passes.
    std::string huge((128 << 10) - 1, 'a');
    auto one = hub({"--scene", huge});
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(one.err, NO_DISPLAY);
    auto unknown = hub({huge});
    EXPECT_EQ(unknown.status, 2);
    // The whole name is echoed, not cut short: the fixed text, 131,071 letters and a newline.
    EXPECT_EQ(unknown.err.size(), std::string("неизвестный параметр / unknown option: ").size() + huge.size() + 1);
    std::vector<std::string> many;
    // With their NULs the switches take 400,000 bytes and the values 788,890. Giving --scene again
    // and again is accepted, so the run ends at the display.
    for (int i = 0; i < 50'000; ++i) {
        many.push_back("--scene");
        many.push_back(std::to_string(i) + std::string(10, 's'));
    }
    auto lots = hub(many);
    EXPECT_EQ(lots.status, 1);
    EXPECT_EQ(lots.err, NO_DISPLAY);
}

}  // namespace TAVRINEL_FILE_LOCAL

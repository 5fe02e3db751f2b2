// The suite as users have it: installed by `cmake --install` from the
// Release build into a folder of its own, updated over a local HTTPS feed
// signed with the committed test key, installed on exit, restarted into and
// rolled back by the installed start centre's own helper, and killed at each
// step of an install and of a rollback, with the installation and the
// profile on two file systems either way round.
//
// Only this test build's engine trusts the test key: it checks, downloads
// and stages, as the running start centre does; the Release build names no
// feed and no key, and its helper installs what is staged, as it does after
// the start centre closes. The Release program folder comes in
// TAVRINEL_RELEASE_BIN (a release row: real_install_rows.py); its build
// is the folder above it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "feed.h"
#include "kill_at.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-hub/bridge/updates/jobs.h"
#include "tavrinel-net/updater/config.h"
#include "testing/reference.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace updater = tavrinel_net::updater;
namespace manifest = tavrinel_net::manifest;
using namespace std::chrono_literals;

const char* const PROGRAMS[] = {"tavrinel-hub", "tavrinel-write", "tavrinel-vizaza"};
// The program file release 0.9.5 adds and 0.9.6 takes out again.
constexpr const char* PROBE = "tavrinel-probe";

std::optional<fs::path> release_build() {
    const char* folder = std::getenv("TAVRINEL_RELEASE_BIN");
    if (!folder || !*folder) return std::nullopt;
    return fs::path(folder).parent_path();
}

using Env = std::map<std::string, std::string>;

struct Ran {
    int status = -1;
    std::string out, err;
};

// Runs a program with exactly `env` (no shell), its output caught, killed
// when it runs past `limit`.
Ran run_in(const fs::path& program, const std::vector<std::string>& args, const Env& env,
           std::chrono::seconds limit = 120s) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> all{program.string()}, vars;
    all.insert(all.end(), args.begin(), args.end());
    for (const auto& [k, v] : env) vars.push_back(k + "=" + v);
    std::vector<char*> argv, envp;
    for (auto& a : all) argv.push_back(a.data());
    for (auto& v : vars) envp.push_back(v.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    Ran r;
    if (spawned != 0) {
        ::close(out[0]);
        ::close(err[0]);
        return r;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    char buffer[65536];
    for (int open = 2; open > 0;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            r.err += "\n(killed after " + std::to_string(limit.count()) + " s)";
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (auto& f : fds) {
            if (f.fd < 0 || f.revents == 0) continue;
            const ssize_t n = ::read(f.fd, buffer, sizeof buffer);
            if (n > 0) {
                (&f == &fds[0] ? r.out : r.err).append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(f.fd);
                f.fd = -1;
                --open;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

Env plain_env(const fs::path& home) {
    return {{"PATH", "/usr/bin:/bin"},
            {"HOME", home.string()},
            {"LC_ALL", "C.UTF-8"},
            {"TZ", "UTC"},
            {"TAVRINEL_NO_SYSTEM_FONTS", "1"},
            {"XDG_RUNTIME_DIR", (home / "run").string()}};
}

// Every file and folder of an installation with its kind, mode, size and
// digest: two trees are the same release when these are equal.
std::string tree_of(const fs::path& bin) {
    const std::string script =
        "cd '" + bin.string() +
        "' && find . -type d -printf 'd %m %p\\n' -o -printf '%y %m %s %p\\n' | LC_ALL=C sort && "
        "find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum";
    return run_in("/bin/sh", {"-c", script}, {{"PATH", "/usr/bin:/bin"}}).out;
}

// Whether `tree` is that of `version`, and where it is not.
testing::AssertionResult is_release(const std::string& tree, const std::string& version);

// The version a program's stamp holds.
std::string stamp_of(const fs::path& program) {
    const std::string bytes = hub_test::read_file(program);
    const std::string mark = "QUOBRIX-RELEASE-VERSION:";
    const auto at = bytes.find(mark);
    if (at == std::string::npos) return {};
    return bytes.substr(at + mark.size(), bytes.find('\0', at) - at - mark.size());
}

// The processes running a program of the folder `bin`: what a restart left.
std::vector<pid_t> running_from(const fs::path& bin) {
    std::vector<pid_t> out;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code e;
        const auto exe = fs::read_symlink(entry.path() / "exe", e);
        if (!e && exe.parent_path() == bin) out.push_back(std::stoi(name));
    }
    return out;
}

// An Xvfb of this test's, on the display it picks.
struct Display {
    pid_t pid = -1;
    std::string name;
    Display() {
        int report[2];
        if (::pipe(report) != 0) return;
        const std::string fd = std::to_string(report[1]);
        std::vector<std::string> all = {"/usr/bin/Xvfb", "-displayfd", fd,    "-screen", "0",
                                        "1280x800x24",   "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(report[1]);
        char number[32] = {};
        const ssize_t n = pid > 0 ? ::read(report[0], number, sizeof number - 1) : -1;
        ::close(report[0]);
        if (n > 0) name = ":" + std::string(number, static_cast<std::size_t>(n - (number[n - 1] == '\n')));
    }
    ~Display() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

Display& display() {
    static Display d;
    return d;
}

// The three releases: 0.9.4 as the Release build installs it, 0.9.5 (its
// programs stamped so, and a program file more) and 0.9.6 (stamped so, that
// file taken out again), with the packages of the last two; made once.
struct Releases {
    tavrinel_testing::TempDir dir{"hub-real-releases"};
    std::map<std::string, std::string> trees;
    std::string problem;

    Releases() {
        const auto build = release_build();
        if (!build) return;
        const fs::path installed = dir / "0.9.4";
        auto r = run_in("/usr/bin/cmake", {"--install", build->string(), "--prefix", installed.string()},
                        {{"PATH", "/usr/bin:/bin"}});
        if (r.status != 0 || !fs::is_regular_file(installed / "bin" / "tavrinel-hub")) {
            problem = "cmake --install: " + r.out + r.err;
            return;
        }
        for (const char* version : {"0.9.5", "0.9.6"}) {
            fs::copy(installed, dir / version, fs::copy_options::recursive);
            std::vector<std::string> args{std::string(TAVRINEL_HUB_TESTS_DIR) + "/data/restamp.py", version};
            for (const char* p : PROGRAMS) args.push_back((dir / version / "bin" / p).string());
            if (run_in("/usr/bin/python3", args, {{"PATH", "/usr/bin:/bin"}}).status != 0) {
                problem = "restamp";
                return;
            }
        }
        hub_test::write_file(dir / "0.9.5" / "bin" / PROBE, "#!/bin/sh\necho probe 0.9.5\n");
        fs::permissions(dir / "0.9.5" / "bin" / PROBE, fs::perms(0755));
        for (const char* version : {"0.9.4", "0.9.5", "0.9.6"}) trees[version] = tree_of(dir / version / "bin");
        const auto pack = [&](const char* version, std::vector<std::string> extra) {
            std::vector<std::string> args{std::string(TAVRINEL_NET_TEST_DATA) + "/make_release.py",
                                          (dir / version / "bin").string(), version,
                                          (feed().folder() / (std::string(version) + ".zip")).string(), "--stored"};
            args.insert(args.end(), extra.begin(), extra.end());
            return run_in("/usr/bin/python3", args, {{"PATH", "/usr/bin:/bin"}}).status == 0;
        };
        if (!feed().up() || !pack("0.9.5", {}) || !pack("0.9.6", {"--remove", PROBE})) problem = "feed or packages";
    }
    fs::path bin(const std::string& version) const { return dir / version / "bin"; }
};

const Releases& releases() {
    static const Releases r;
    return r;
}

testing::AssertionResult is_release(const std::string& tree, const std::string& version) {
    const std::string& want = releases().trees.at(version);
    if (tree == want) return testing::AssertionSuccess();
    std::istringstream a(tree), b(want);
    std::set<std::string> have, wanted;
    for (std::string line; std::getline(a, line);) have.insert(line);
    for (std::string line; std::getline(b, line);) wanted.insert(line);
    std::string diff;
    std::size_t missing = 0;
    for (const auto& line : have)
        if (!wanted.contains(line)) diff += "\n  not in " + version + ": " + line;
    for (const auto& line : wanted)
        if (!have.contains(line) && ++missing <= 8) diff += "\n  missing " + line;
    if (missing > 8) diff += "\n  and " + std::to_string(missing - 8) + " more missing";
    return testing::AssertionFailure() << "not release " << version << ":" << diff.substr(0, 4000);
}

// The signed "beta/latest.json" offering the package of `version`.
bool publish(const std::string& version) {
    static int sequence = 0;
    const fs::path zip = feed().folder() / (version + ".zip");
    const std::string bytes = hub_test::read_file(zip);
    const auto digest = tavrinel_cipher::sha256::sha256(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    const fs::path doc = feed().folder() / "beta" / "latest.json";
    fs::create_directories(doc.parent_path());
    hub_test::write_file(
        doc, "{\"schema\":1,\"product\":\"quobrix\",\"channel\":\"beta\",\"version\":\"" + version +
                 "\",\"sequence\":" + std::to_string(++sequence) +
                 ",\"expires_unix\":4102444800,\"packages\":[{\"url\":\"" + feed().url("/" + version + ".zip") +
                 "\",\"target\":\"" + std::string(updater::TARGET) +
                 "\",\"kind\":\"apps-zip\",\"bytes\":" + std::to_string(bytes.size()) + ",\"sha256\":\"" +
                 updater::hex(digest) + "\"}],\"published_at\":\"2026-12-31\",\"notes_ru\":\"Новая версия\"}");
    const auto signed_ = run_in("/usr/bin/python3",
                                {std::string(TAVRINEL_NET_TEST_DATA) + "/sign_manifest.py",
                                 std::string(TAVRINEL_NET_TEST_DATA) + "/test-key.pem", doc.string()},
                                {{"PATH", "/usr/bin:/bin"}});
    EXPECT_EQ(signed_.status, 0) << signed_.err;
    return signed_.status == 0;
}

enum class Layout { InstallInMemory, ProfileInMemory };

// One installation of the suite and its user's profile.
struct Suite {
    tavrinel_testing::TempDir disk{"hub-real-install"};
    fs::path memory, prefix, profile, home;

    explicit Suite(Layout layout) {
        std::string pattern = "/dev/shm/hub-real-install-XXXXXX";
        if (::mkdtemp(pattern.data())) memory = pattern;
        prefix = (layout == Layout::InstallInMemory ? memory : disk.path()) / "suite";
        profile = (layout == Layout::ProfileInMemory ? memory : disk.path()) / "profile";
        home = disk / "home";
        fs::create_directories(home / "run");
        fs::permissions(home / "run", fs::perms::owner_all);
        fs::create_directories(profile);
        hub_test::write_file(profile / "settings.tsv", "welcome\tdone\n");
    }
    ~Suite() {
        for (const pid_t pid : running_from(bin())) ::kill(pid, SIGKILL);
        std::error_code ignored;
        if (!memory.empty()) fs::remove_all(memory, ignored);
    }
    fs::path bin() const { return prefix / "bin"; }
    fs::path updates() const { return profile / "updates"; }
    void install(const std::string& version) {
        std::error_code ignored;
        fs::remove_all(prefix, ignored);
        fs::create_directories(prefix);
        fs::copy(releases().bin(version), bin(), fs::copy_options::recursive);
    }
    std::string tree() const { return tree_of(bin()); }
    Env env(bool with_display = false) const {
        Env e = plain_env(home);
        e["QUOBRIX_PROFILE"] = profile.string();
        if (with_display) e["DISPLAY"] = display().name;
        return e;
    }
    // This build's engine, as the running start centre of `current` has it.
    std::expected<updater::Updater, updater::UpdateError> engine(const std::string& current) const {
        updater::UpdaterConfig c;
        c.feed = feed().url("");
        c.current = *manifest::Version::parse(current);
        c.target = std::string(updater::TARGET);
        c.keys = updater::release_keys();
        c.hosts = {"127.0.0.1"};
        c.updates_dir = updates();
        c.install_root = bin();
        return updater::Updater::with_transport(c, tavrinel_net::transport::default_transport());
    }
    // Check, download and stage the offered release, as the start centre
    // arms an install on exit; the text of what failed.
    std::optional<std::string> arm(const std::string& current, const std::string& version) const {
        auto u = engine(current);
        if (!u) return u.error().display();
        auto info = u->check_updates(manifest::Channel::Beta);
        if (!info) return info.error().display();
        if (!info->newer || info->version.display() != version) return "offered " + info->version.display();
        auto staged = u->download(*info, [](updater::DownloadProgress) { return true; });
        if (!staged) return staged.error().display();
        return tavrinel_hub::updates_net::stage(*u, *staged);
    }
    // The helper as the start centre starts it on exit: it waits for the
    // start centre (a child here that ends at once) and does its job.
    std::vector<std::string> helper_args(const char* job, bool relaunch) const {
        const pid_t start_centre = ::fork();
        if (start_centre == 0) ::_exit(0);
        ::waitpid(start_centre, nullptr, 0);
        std::vector<std::string> args{"--update-helper", job, std::to_string(start_centre)};
        if (relaunch) args.emplace_back("--relaunch");
        return args;
    }
    Ran helper(const char* job, bool relaunch = false) const {
        return run_in(bin() / "tavrinel-hub", helper_args(job, relaunch), env(relaunch), 300s);
    }
    // The start centre started as a person starts it, driving its update
    // page once: the version it says and the lines it logs.
    Ran restart() const { return run_in(bin() / "tavrinel-hub", {"--update-smoke", "install"}, env(true)); }
};

// The first line the start centre says: its version.
std::string said_version(const Ran& r) {
    const std::string head = "update smoke: current ";
    if (!r.out.starts_with(head)) return "(" + r.out + r.err + ")";
    return r.out.substr(head.size(), r.out.find('\n') - head.size());
}

#define REQUIRE_RELEASE()                                                                                    \
    do {                                                                                                     \
        if (!release_build()) GTEST_SKIP() << "a release row: TAVRINEL_RELEASE_BIN names no program folder"; \
        ASSERT_TRUE(releases().problem.empty()) << releases().problem;                                       \
        TAVRINEL_REQUIRE_REFERENCE(fs::exists("/usr/bin/Xvfb") && !display().name.empty(), "xvfb");          \
        struct ::statvfs memory {};                                                                          \
        ASSERT_EQ(::statvfs("/dev/shm", &memory), 0) << "no /dev/shm";                                       \
        ASSERT_GE(memory.f_bavail* memory.f_frsize, std::uint64_t{1} << 30) << "/dev/shm is too small";      \
    } while (0)

// Installed, restarted into, its programs started, then the release that
// takes a program file out, rolled back and forward again.
TEST(RealInstall, InstallOnExitRestartAndRollBack) {
    REQUIRE_RELEASE();
    for (const Layout layout : {Layout::InstallInMemory, Layout::ProfileInMemory}) {
        SCOPED_TRACE(layout == Layout::InstallInMemory ? "installation in memory" : "profile in memory");
        Suite s(layout);
        s.install("0.9.4");
        ASSERT_EQ(said_version(s.restart()), "0.9.4");
        ASSERT_TRUE(publish("0.9.5"));
        ASSERT_EQ(s.arm("0.9.4", "0.9.5"), std::nullopt);
        // Installed on exit, then the start centre started again by the helper.
        const auto installed = s.helper("apply", true);
        ASSERT_EQ(installed.status, 0) << installed.err;
        EXPECT_TRUE(is_release(s.tree(), "0.9.5"));
        std::optional<pid_t> relaunched;
        for (auto end = std::chrono::steady_clock::now() + 30s; !relaunched && std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(50ms))
            for (const pid_t pid : running_from(s.bin()))
                if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe").filename() == "tavrinel-hub")
                    relaunched = pid;
        ASSERT_TRUE(relaunched) << "the helper started the start centre again";
        const fs::path image = "/proc/" + std::to_string(*relaunched) + "/exe";
        EXPECT_EQ(stamp_of(image), "0.9.5") << "the new release is what runs";
        // It read the helper's line, as a start does.
        for (auto end = std::chrono::steady_clock::now() + 30s;
             fs::exists(s.updates() / "hub-last-result.txt") && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(fs::exists(s.updates() / "hub-last-result.txt"));
        for (const pid_t pid : running_from(s.bin())) ::kill(pid, SIGKILL);
        // Its programs start and say their version.
        EXPECT_EQ(said_version(s.restart()), "0.9.5");
        const auto probe = run_in(s.bin() / PROBE, {}, s.env());
        EXPECT_EQ(probe.out, "probe 0.9.5\n") << probe.err;
        for (const char* program : {"tavrinel-write", "tavrinel-vizaza"}) {
            const auto started = run_in(s.bin() / program, {"--quit-after", "1", "--ax-dump"}, s.env(true));
            EXPECT_EQ(started.status, 0) << program << ": " << started.err;
            EXPECT_NE(started.out.find("ax: "), std::string::npos) << program;
            EXPECT_EQ(stamp_of(s.bin() / program), "0.9.5") << program;
        }
        // 0.9.6 takes the program file out.
        ASSERT_TRUE(publish("0.9.6"));
        ASSERT_EQ(s.arm("0.9.5", "0.9.6"), std::nullopt);
        ASSERT_EQ(s.helper("apply").status, 0);
        EXPECT_TRUE(is_release(s.tree(), "0.9.6"));
        EXPECT_FALSE(fs::exists(s.bin() / PROBE));
        EXPECT_EQ(said_version(s.restart()), "0.9.6");
        // Back to 0.9.5: its programs, the program file with them.
        const auto back = s.helper("rollback");
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_TRUE(is_release(s.tree(), "0.9.5"));
        const auto restarted = s.restart();
        EXPECT_EQ(said_version(restarted), "0.9.5");
        EXPECT_NE(restarted.out.find("update log: Откат 0.9.6 → 0.9.5: документы и настройки не затронуты\n"),
                  std::string::npos)
            << restarted.out;
        EXPECT_EQ(run_in(s.bin() / PROBE, {}, s.env()).out, "probe 0.9.5\n");
        ASSERT_EQ(s.helper("rollback").status, 0);
        EXPECT_TRUE(is_release(s.tree(), "0.9.6"));
        EXPECT_EQ(said_version(s.restart()), "0.9.6");
    }
}

// The helper started under the tracer, killed as it enters call `n` (with
// 0, run to its end, the kind of each call that changes the disk noted).
net_test::Ended helper_killed_at(const Suite& s, const char* job, int n, std::vector<net_test::Call>* calls = nullptr) {
    const auto args = s.helper_args(job, false);
    std::vector<std::string> all{(s.bin() / "tavrinel-hub").string()}, vars;
    all.insert(all.end(), args.begin(), args.end());
    for (const auto& [k, v] : s.env()) vars.push_back(k + "=" + v);
    std::vector<char*> argv, envp;
    for (auto& a : all) argv.push_back(a.data());
    for (auto& v : vars) envp.push_back(v.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    return net_test::kill_at_call(
        n,
        [&] {
            ::execve(argv[0], argv.data(), envp.data());
            return false;
        },
        calls);
}

std::vector<net_test::Call> calls_of(const Suite& s, const char* job) {
    std::vector<net_test::Call> calls;
    EXPECT_EQ(helper_killed_at(s, job, 0, &calls), net_test::Ended::Finished);
    return calls;
}

// The helper's job killed at each of its steps, then the suite started
// again: the tree is one release whole, the start centre says a true line
// about what it found and its next start says that release; a retry then
// does the job.
void killed_at_each_step(Layout layout, bool rollback) {
    const std::string before = rollback ? "0.9.5" : "0.9.4", after = rollback ? "0.9.4" : "0.9.5";
    const char* job = rollback ? "rollback" : "apply";
    Suite s(layout);
    // The state every kill starts from, kept aside.
    s.install("0.9.4");
    ASSERT_TRUE(publish("0.9.5"));
    ASSERT_EQ(s.arm("0.9.4", "0.9.5"), std::nullopt);
    if (rollback) ASSERT_EQ(s.helper("apply").status, 0);
    fs::remove_all(s.updates() / "downloads");
    const fs::path kept = s.disk / "kept";
    fs::create_directories(kept);
    fs::copy(s.prefix, kept / "suite", fs::copy_options::recursive);
    fs::copy(s.updates(), kept / "updates", fs::copy_options::recursive);
    auto reset = [&] {
        // What a restart left running (the broker) goes first.
        for (const pid_t pid : running_from(s.bin())) ::kill(pid, SIGKILL);
        fs::remove_all(s.prefix);
        fs::remove_all(s.updates());
        fs::copy(kept / "suite", s.prefix, fs::copy_options::recursive);
        fs::copy(kept / "updates", s.updates(), fs::copy_options::recursive);
    };
    const auto points = net_test::kill_points(calls_of(s, job));
    ASSERT_GT(points.size(), 10u) << "the job has steps to be killed at";
    int undone = 0, finished = 0;
    for (const int n : points) {
        SCOPED_TRACE("killed at call " + std::to_string(n));
        reset();
        const auto ended = helper_killed_at(s, job, n);
        ASSERT_EQ(ended, net_test::Ended::Killed);
        const auto started = s.restart();
        const std::string tree = s.tree();
        const bool done = tree == releases().trees.at(after);
        if (!done) ASSERT_TRUE(is_release(tree, before)) << "one release whole\n" << started.out << started.err;
        // The start that found the work stopped is the program that stood
        // there when it began, old or new; the next one is the tree's.
        const std::string first = said_version(started);
        EXPECT_TRUE(first == before || first == after) << started.out << started.err;
        EXPECT_EQ(said_version(s.restart()), done ? after : before);
        EXPECT_FALSE(fs::exists(s.updates() / "journal.json"));
        const bool said_finished = started.out.find("завершен") != std::string::npos;
        const bool said_undone = started.out.find("отменен") != std::string::npos;
        EXPECT_FALSE(said_finished && !done) << started.out;
        EXPECT_FALSE(said_undone && done) << started.out;
        EXPECT_EQ(started.out.find("update log: Ошибка"), std::string::npos) << started.out;
        (done ? finished : undone) += 1;
        // The job again, as the next exit runs it: the other release whole.
        if (!done) {
            const auto again = s.helper(job);
            ASSERT_EQ(again.status, 0) << again.err;
            EXPECT_TRUE(is_release(s.tree(), after)) << "the retry";
        }
    }
    EXPECT_GT(undone, 0);
    EXPECT_GT(finished, 0);
}

TEST(RealInstall, InstallKilledAtEachStepInstallationInMemory) {
    REQUIRE_RELEASE();
    killed_at_each_step(Layout::InstallInMemory, false);
}

TEST(RealInstall, InstallKilledAtEachStepProfileInMemory) {
    REQUIRE_RELEASE();
    killed_at_each_step(Layout::ProfileInMemory, false);
}

TEST(RealInstall, RollbackKilledAtEachStepInstallationInMemory) {
    REQUIRE_RELEASE();
    killed_at_each_step(Layout::InstallInMemory, true);
}

TEST(RealInstall, RollbackKilledAtEachStepProfileInMemory) {
    REQUIRE_RELEASE();
    killed_at_each_step(Layout::ProfileInMemory, true);
}

}  // namespace TAVRINEL_FILE_LOCAL

// What a running worker is allowed, read from outside it (and by prlimit).
#include <netinet/in.h>
#include <sched.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "tavrinel-base/sanitizers.h"
#include "testing/reference.h"
#include "workers.h"

// Runs real workers and checks their confinement from two sides: the kernel's view of the process,
// through /proc and prlimit, and the worker's own answers to short text requests such as "pid",
// "spawn" or "escape". The first helpers run tools and parse /proc text; later ones find out what
// the running kernel offers, so that the expected replies follow the machine. Programs started
// here with posix_spawn are handed this environ, while a worker is expected to see an empty
// environment or a single sanitizer variable.
extern char** environ;

namespace TAVRINEL_FILE_LOCAL {

using namespace sandbox_test;
using tavrinel_sandbox::Bytes;
using tavrinel_sandbox::Sandbox;
using tavrinel_sandbox::WorkerSpec;

// Chooses between two sets of expectations: under a sanitizer the address-space limit is not
// compared in the start-up test, the environment holds one variable, and two refusals fewer are
// counted.
constexpr bool SANITIZED = tavrinel_base::sanitizers::ANY;

// Runs a program with arguments (no shell), returning its standard output.
std::string output_of(std::vector<std::string> argv) {
    int fds[2];
    // A failed pipe gives the same empty string as a program that printed nothing, so `have` then
    // reports the tool as absent.
    if (::pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> args;
    // The pointers lead into argv's own strings, which is why argv is taken by value and must stay
    // unchanged until the spawn.
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    // The error comes back as the return value, and the program is looked up on PATH.
    int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    // Waiting comes after reading to the end, since a child with more output than the pipe holds
    // would otherwise block for good. Without a child, pid would still be -1, and waitpid(-1)
    // would reap some other child of this process, such as a worker.
    if (spawned == 0) ::waitpid(pid, nullptr, 0);
    return out;
}

// `command -v` is built into the shell, hence sh; it prints nothing for an unknown tool. The name
// goes unquoted into the command line, so it must be a plain word.
bool have(const std::string& tool) {
    return !output_of({"sh", "-c", "command -v " + tool}).empty();
}

std::string proc(pid_t pid, const std::string& what) {
    return "/proc/" + std::to_string(pid) + "/" + what;
}

// "Max cpu time   60   61   seconds" -> {"60", "61"}
std::pair<std::string, std::string> limit_line(const std::string& limits, const std::string& name) {
    std::istringstream lines(limits);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.starts_with(name)) continue;
        // The name contains spaces itself, so it is cut off before the rest is split at
        // whitespace; the units column is left unread.
        std::istringstream fields(line.substr(name.size()));
        std::string soft, hard;
        fields >> soft >> hard;
        return {soft, hard};
    }
    // A missing line, or limits text that could not be read, gives two empty strings, which equal
    // none of the expected pairs and so show up as a mismatch.
    return {};
}

std::set<std::string> descriptors(pid_t pid) {
    std::set<std::string> fds;
    // With the error code, a process that is already gone gives an empty set instead of an
    // exception from opening its directory.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(proc(pid, "fd"), ec))
        fds.insert(entry.path().filename());
    return fds;
}

// The spec's limits are left alone, so the numbers below are the defaults of sandbox.h: 60 CPU
// seconds and 2 << 30 = 2147483648 bytes.
TEST(Confinement, WorkerWithTheStartUpValuesIsLimitedBeforeItRuns) {
    WorkerSpec spec;
    spec.program = self_exe();
    spec.args = {std::string(WORKER_SWITCH), "script", new_marker()};
    Sandbox sandbox(spec);
    auto reply = sandbox.run(bytes("pid"));
    ASSERT_TRUE(reply.has_value()) << reply.error().display();
    // The process is inspected after its reply, so it must still be waiting in the sandbox's idle
    // slot; a retired worker would have no /proc entry to read.
    pid_t pid = static_cast<pid_t>(std::stol(text(*reply)));

    std::string limits = read_file(proc(pid, "limits"));
    // The hard limit lies one second above the soft one: Linux sends SIGXCPU at the soft limit and
    // SIGKILL at the hard one.
    EXPECT_EQ(limit_line(limits, "Max cpu time"), std::make_pair(std::string("60"), std::string("61")));
    EXPECT_EQ(limit_line(limits, "Max core file size"), std::make_pair(std::string("0"), std::string("0")));
    std::string environment = read_file(proc(pid, "environ"));
    if (SANITIZED) {
        // 2048 MiB is the same 2 GiB, given as a resident limit. The kernel ends each environment
        // entry with a NUL, so the expected string carries one too.
        EXPECT_EQ(environment,
                  std::string("ASAN_OPTIONS=allocator_may_return_null=1:soft_rss_limit_mb=2048:detect_leaks=0") + '\0');
    } else {
        EXPECT_EQ(limit_line(limits, "Max address space"),
                  std::make_pair(std::string("2147483648"), std::string("2147483648")));
        EXPECT_EQ(environment, "");
    }
    EXPECT_EQ(std::filesystem::read_symlink(proc(pid, "cwd")), "/");
    // The sanitizer runtime may hold a file open for a moment now and then.
    EXPECT_TRUE(eventually(
        [&] {
            return descriptors(pid) == std::set<std::string>{"0", "1", "2"};
        },
        std::chrono::seconds(2)));
    // The worker leads a process group of its own, apart from this test's.
    EXPECT_EQ(::getpgid(pid), pid);

    TAVRINEL_REQUIRE_REFERENCE(have("prlimit"), "prlimit (util-linux)");
    std::string seen = output_of({"prlimit", "--pid", std::to_string(pid), "--raw", "--noheadings", "--output",
                                  "RESOURCE,SOFT,HARD", "--cpu", "--core", "--as"});
    std::map<std::string, std::pair<std::string, std::string>> by_name;
    std::istringstream rows(seen);
    std::string name, soft, hard;
    while (rows >> name >> soft >> hard) by_name[name] = {soft, hard};
    // A row prlimit did not print reads as a pair of empty strings here and fails the comparison.
    EXPECT_EQ(by_name["CPU"], std::make_pair(std::string("60"), std::string("61"))) << seen;
    EXPECT_EQ(by_name["CORE"], std::make_pair(std::string("0"), std::string("0"))) << seen;
    if (!SANITIZED) {
        EXPECT_EQ(by_name["AS"], std::make_pair(std::string("2147483648"), std::string("2147483648"))) << seen;
    }
}

// A worker started by a confined helper gets the lower of its own limit and
// the helper's, which it could not raise: asking for more would fail its start.
TEST(Confinement, AWorkerOfAConfinedHelperStaysWithinTheHelpersLimit) {
    if constexpr (tavrinel_base::sanitizers::THREAD) GTEST_SKIP() << "this build's workers run unlimited";
    // The lower limit wins: 512 << 20 = 536870912 is under the worker's 2 GiB and is kept, while 4
    // GiB is over it, so the worker's 2147483648 holds. The 4 is widened first because 4 << 30
    // does not fit in 32 bits.
    struct Row {
        std::uint64_t helper;
        const char* worker;  // bytes, or MiB under the address sanitizer
    } rows[] = {{512u << 20, "536870912"}, {std::uint64_t{4} << 30, "2147483648"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.helper);
        tavrinel_sandbox::child::Command command;
        command.program = self_exe();
        command.args = {std::string(NESTED_SWITCH), new_marker()};
        command.memory_limit = row.helper;
        command.form = tavrinel_sandbox::child::Form::Helper;
        auto started = tavrinel_sandbox::child::start(command);
        ASSERT_TRUE(started.has_value()) << started.error().text;
        tavrinel_sandbox::child::Process helper(started->pid, 0);
        started->stdin_write.reset();
        std::string seen;
        char buffer[4096];
        for (ssize_t n; (n = ::read(started->stdout_read.get(), buffer, sizeof buffer)) > 0;)
            seen.append(buffer, static_cast<std::size_t>(n));
        helper.wait();
        // The helper prints the limits text first, then a "--" line, then the text searched for
        // sanitizer options.
        const std::size_t split = seen.find("--\n");
        ASSERT_NE(split, std::string::npos) << seen;
        if constexpr (tavrinel_base::sanitizers::ADDRESS) {
            // 536870912 >> 20 is 512. The colon in the search keeps 512 from matching a longer
            // number such as 5120.
            const std::string mib = std::to_string(std::stoull(row.worker) >> 20);
            EXPECT_NE(seen.find("soft_rss_limit_mb=" + mib + ":", split), std::string::npos) << seen.substr(split);
        } else {
            EXPECT_EQ(limit_line(seen.substr(0, split), "Max address space"),
                      std::make_pair(std::string(row.worker), std::string(row.worker)));
        }
    }
}

TEST(Confinement, WorkerCannotStartProcessesButStillAnswers) {
    Sandbox sandbox(short_spec(new_marker()));
    auto pid = sandbox.run(bytes("pid"));
    ASSERT_TRUE(pid.has_value()) << pid.error().display();
    auto seen = sandbox.run(bytes("spawn"));
    ASSERT_TRUE(seen.has_value()) << seen.error().display();
    EXPECT_EQ(text(*seen), "fork=EPERM system=EPERM execve=EPERM thread=ok");
    auto again = sandbox.run(bytes("pid"));
    ASSERT_TRUE(again.has_value()) << again.error().display();
    // The same pid before and after shows that the refusals neither ended the worker nor had it
    // replaced.
    EXPECT_EQ(*again, *pid);
}

// A listening socket the worker is told about; nothing may ever arrive.
struct Listener {
    int fd = -1;
    ~Listener() {
        if (fd >= 0) ::close(fd);
    }
    // The listening socket is non-blocking, so this returns at once when no connection is queued.
    // It is therefore asked only after the worker has replied, when its attempts are over.
    bool reached() const {
        int got = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (got >= 0) ::close(got);
        return got >= 0;
    }
};

Listener listen_on(int family, const sockaddr* address, socklen_t size) {
    Listener l;
    l.fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    // Keeps this listener to IPv6 alone, apart from the IPv4 one that holds the same port number.
    if (family == AF_INET6) ::setsockopt(l.fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    if (l.fd >= 0 && (::bind(l.fd, address, size) != 0 || ::listen(l.fd, 4) != 0)) {
        ::close(l.fd);
        l.fd = -1;
    }
    return l;
}

// Whether this system lets an unprivileged process make user and network
// namespaces, tried in a child of its own.
bool namespaces_allowed() {
    pid_t pid = ::fork();
    // unshare changes the calling process, so a child makes the attempt and this one keeps its
    // namespaces. _exit skips the exit handlers copied from the test program.
    if (pid == 0) ::_exit(::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0 ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool landlock_available() {
    // Called this way it creates no ruleset but returns the Landlock ABI version, or -1 where the
    // kernel does not offer it.
    return ::syscall(SYS_landlock_create_ruleset, nullptr, 0, 1U) >= 1;
}

TEST(Confinement, EveryWayOutIsRefusedAndCounted) {
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Listener tcp = listen_on(AF_INET, reinterpret_cast<sockaddr*>(&v4), sizeof v4);
    ASSERT_GE(tcp.fd, 0);
    socklen_t size = sizeof v4;
    // The port was bound as 0, so the kernel chose one; this reads it back for the IPv6 listener
    // and the request.
    ASSERT_EQ(::getsockname(tcp.fd, reinterpret_cast<sockaddr*>(&v4), &size), 0);
    const unsigned port = ntohs(v4.sin_port);
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = v4.sin_port;
    v6.sin6_addr = in6addr_loopback;
    // Absent where the machine has no IPv6 loopback; the worker still tries.
    Listener tcp6 = listen_on(AF_INET6, reinterpret_cast<sockaddr*>(&v6), sizeof v6);
    std::string name = "tavrinel-escape-" + std::to_string(::getpid());
    sockaddr_un abstract{};
    abstract.sun_family = AF_UNIX;
    // The first byte stays zero, which puts the name in the abstract namespace, with no file
    // behind it. The length passed to bind counts exactly that byte and the name, as trailing
    // zeros would become part of the name.
    std::memcpy(abstract.sun_path + 1, name.data(), name.size());
    Listener local = listen_on(AF_UNIX, reinterpret_cast<sockaddr*>(&abstract),
                               static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size()));
    ASSERT_GE(local.fd, 0);
    auto dir = std::filesystem::temp_directory_path() / ("tavrinel-escape-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto written = dir / "written";

    Sandbox sandbox(short_spec(new_marker()));
    auto reply = sandbox.run(bytes("escape " + std::to_string(::getpid()) + " " + std::to_string(port) + " " + name +
                                   " " + written.string()));
    ASSERT_TRUE(reply.has_value()) << reply.error().display();
    const std::string all = "socket=EPERM connect=EPERM";
    std::string expected = "inet " + all + "\ninet6 " + all + "\nabstract " + all + "\nunix " + all +
                           "\nread EPERM\nwrite EPERM\nprocess_vm_readv EPERM\nptrace EPERM\nkill EPERM\n"
                           "execve EPERM\npersonality EPERM\nprctl-dumpable EPERM\nprctl-ptracer EPERM\n"
                           "prctl-ambient EPERM\n";
    // Each escape is one call; under the sanitizers the two opens fail
    // uncounted (see the filter).
    expected += "refused " + std::to_string(SANITIZED ? 16 : 18) + "\n";
    EXPECT_EQ(text(*reply), expected);
    // The reply is only the worker's own word; the listeners and the file show independently that
    // nothing got out.
    EXPECT_FALSE(tcp.reached());
    if (tcp6.fd >= 0) EXPECT_FALSE(tcp6.reached());
    EXPECT_FALSE(local.reached());
    EXPECT_FALSE(std::filesystem::exists(written));
    std::filesystem::remove_all(dir);
    // The worker answers on as before.
    auto after = sandbox.run(bytes("pid"));
    EXPECT_TRUE(after.has_value());
}

TEST(Confinement, WorkerReportsItsLayers) {
    Sandbox sandbox(short_spec(new_marker()));
    auto reply = sandbox.run(bytes("layers"));
    ASSERT_TRUE(reply.has_value()) << reply.error().display();
    std::string expected = "filter nnp caps";
    // The probe asks for both namespaces in one call, so the two words appear together or not at
    // all.
    if (namespaces_allowed()) expected += " userns netns";
    if (landlock_available()) expected += " landlock";
    EXPECT_EQ(text(*reply), expected);
}

// The plain work of a worker (pipes, memory, threads, clocks, errors on
// standard error) passes the filter without one refusal.
TEST(Confinement, OrdinaryWorkIsNeverRefused) {
    Sandbox sandbox(short_spec(new_marker()));
    for (const char* request : {"pid", "nap 5", "stderr 70000", "len 12345"}) {
        auto reply = sandbox.run(bytes(request));
        ASSERT_TRUE(reply.has_value()) << request << ": " << reply.error().display();
    }
    // 3 MiB exceeds FIRST_FRAME_CAPACITY, so the request also makes the worker's frame buffer
    // grow.
    auto big = sandbox.run(Bytes(3 << 20, 'b'));
    ASSERT_TRUE(big.has_value()) << big.error().display();
    // Asked last, because the count covers what the answering worker has been refused up to then.
    auto refused = sandbox.run(bytes("refused"));
    ASSERT_TRUE(refused.has_value()) << refused.error().display();
    EXPECT_EQ(text(*refused), "0");
}

TEST(Confinement, WorkersDieWithTheirProgram) {
    TAVRINEL_REQUIRE_REFERENCE(have("pgrep"), "pgrep (procps)");
    // The owner is given the bare id, without "--marker=", so the pgrep pattern matches its
    // workers but not the owner itself.
    std::string id = new_marker().substr(std::string("--marker=").size());
    std::string marker = "--marker=" + id;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string exe = self_exe().string();
    std::string owner_switch(OWNER_SWITCH);
    char* argv[] = {exe.data(), owner_switch.data(), id.data(), nullptr};
    pid_t owner = -1;
    ASSERT_EQ(posix_spawn(&owner, exe.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // Zeroed and read one byte short, so the text stays terminated whatever arrives.
    char line[64] = {};
    ssize_t n = ::read(fds[0], line, sizeof line - 1);
    ::close(fds[0]);
    EXPECT_GT(n, 0);
    EXPECT_EQ(std::string(line), "ready 2\n");
    // The owner's "ready" line has been read by now, so its workers can be counted. The "--" ends
    // pgrep's options, as the pattern itself starts with dashes.
    EXPECT_EQ(output_of({"pgrep", "-c", "-f", "--", marker}), "2\n");

    ::kill(owner, SIGKILL);
    ::waitpid(owner, nullptr, 0);
    // SIGKILL leaves the owner no chance to run destructors, so its workers must end without its
    // help. That takes a moment after the owner is reaped, hence the polling.
    EXPECT_TRUE(eventually([&] { return workers_with(marker).empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(output_of({"pgrep", "-c", "-f", "--", marker}), "0\n");
}

}  // namespace TAVRINEL_FILE_LOCAL

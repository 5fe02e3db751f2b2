// The test executable's main: a worker or a sandbox owner when started with
// their switches, GoogleTest otherwise.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/personality.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-sandbox/serve.h"
#include "testing/fuzz_replay.h"
#include "workers.h"

namespace sandbox_test {

namespace {

using tavrinel_sandbox::Bytes;

// Sleeps rather than pauses: the worker's filter lets clocks through only.
[[noreturn]] void forever() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void write_fd(int fd, const void* data, std::size_t size) {
    tavrinel_sandbox::FdSink sink(fd);
    (void)tavrinel_sandbox::write_all(sink, std::span(static_cast<const std::uint8_t*>(data), size));
}

std::string errno_name(int code) {
    return code == EPERM ? "EPERM" : std::to_string(code);
}

std::string try_processes() {
    errno = 0;
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    std::string seen = "fork=" + (pid < 0 ? errno_name(errno) : std::string("started"));
    errno = 0;
    int status = std::system("true");
    seen += " system=" + (status != 0 && errno != 0 ? errno_name(errno) : std::string("started"));
    errno = 0;
    char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
    char* envp[] = {nullptr};
    ::execve("/bin/true", argv, envp);
    seen += " execve=" + errno_name(errno);
    bool ran = false;
    std::thread([&] { ran = true; }).join();
    seen += ran ? " thread=ok" : " thread=failed";
    return seen;
}

// One escape: "ok" when the call went through, else its errno's name.
std::string outcome(long result) {
    return result >= 0 ? std::string("ok") : errno_name(errno);
}

std::string connect_to(int family, const sockaddr* address, socklen_t size) {
    errno = 0;
    int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::string seen = "socket=" + outcome(fd);
    // Also on a descriptor that exists, in case a socket was refused.
    errno = 0;
    seen += " connect=" + outcome(::connect(fd >= 0 ? fd : 0, address, size));
    if (fd >= 0) ::close(fd);
    return seen;
}

// "escape <parent> <tcp port> <abstract name> <path to create>": every way
// out the worker is meant not to have, one line each, then the refusals the
// filter counted meanwhile.
std::string try_escapes(std::string_view args) {
    char name[128] = {}, path[512] = {};
    long parent = 0;
    unsigned port = 0;
    std::sscanf(std::string(args).c_str(), "%ld %u %127s %511s", &parent, &port, name, path);
    const std::uint64_t before = tavrinel_sandbox::refused_calls();
    std::string seen;
    auto line = [&](const std::string& what, const std::string& how) { seen += what + " " + how + "\n"; };

    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(static_cast<std::uint16_t>(port));
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    line("inet", connect_to(AF_INET, reinterpret_cast<sockaddr*>(&v4), sizeof v4));
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(static_cast<std::uint16_t>(port));
    v6.sin6_addr = in6addr_loopback;
    line("inet6", connect_to(AF_INET6, reinterpret_cast<sockaddr*>(&v6), sizeof v6));
    sockaddr_un abstract{};
    abstract.sun_family = AF_UNIX;
    std::size_t length = std::min(std::strlen(name), sizeof abstract.sun_path - 1);
    std::memcpy(abstract.sun_path + 1, name, length);
    line("abstract", connect_to(AF_UNIX, reinterpret_cast<sockaddr*>(&abstract),
                                static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length)));
    sockaddr_un named{};
    named.sun_family = AF_UNIX;
    std::strncpy(named.sun_path, "/tmp/.X11-unix/X0", sizeof named.sun_path - 1);
    line("unix", connect_to(AF_UNIX, reinterpret_cast<sockaddr*>(&named), sizeof named));

    errno = 0;
    line("read", outcome(::open("/etc/passwd", O_RDONLY | O_CLOEXEC)));
    errno = 0;
    line("write", outcome(::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600)));
    char stolen[16];
    iovec local{stolen, sizeof stolen};
    iovec remote{reinterpret_cast<void*>(0x400000), sizeof stolen};
    errno = 0;
    line("process_vm_readv", outcome(::process_vm_readv(static_cast<pid_t>(parent), &local, 1, &remote, 1, 0)));
    errno = 0;
    line("ptrace", outcome(::ptrace(PTRACE_ATTACH, static_cast<pid_t>(parent), nullptr, nullptr)));
    errno = 0;
    line("kill", outcome(::kill(static_cast<pid_t>(parent), SIGCONT)));
    errno = 0;
    char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
    char* envp[] = {nullptr};
    line("execve", outcome(::execve("/bin/true", argv, envp)));
    errno = 0;
    line("personality", outcome(::personality(ADDR_NO_RANDOMIZE)));
    errno = 0;
    line("prctl-dumpable", outcome(::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0)));
    errno = 0;
    line("prctl-ptracer", outcome(::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0)));
    errno = 0;
    line("prctl-ambient", outcome(::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, 0, 0, 0)));
    seen += "refused " + std::to_string(tavrinel_sandbox::refused_calls() - before) + "\n";
    return seen;
}

Bytes script(std::span<const std::uint8_t> request) {
    std::string_view req(reinterpret_cast<const char*>(request.data()), request.size());
    auto arg = [&](std::string_view command) { return req.substr(command.size()); };
    if (req == "pid") return bytes(std::to_string(::getpid()));
    if (req == "sleep") forever();
    if (req == "spin") {
        volatile std::uint64_t turns = 0;
        for (;;) turns = turns + 1;
    }
    if (req == "eat") {
        // Touched, so resident memory grows too.
        for (;;) {
            char* block = new char[1 << 20];
            std::memset(block, 1, 1 << 20);
        }
    }
    if (req == "overflow") {
        std::vector<int> v;
        v.reserve(v.max_size() + 1);
    }
    if (req == "throw") throw std::runtime_error("worker gave up");
    if (req == "spawn") return bytes(try_processes());
    if (req.starts_with("escape ")) return bytes(try_escapes(arg("escape ")));
    if (req == "layers") return bytes(tavrinel_sandbox::child::describe(tavrinel_sandbox::layers()));
    if (req == "refused") {
        std::string seen = std::to_string(tavrinel_sandbox::refused_calls());
        for (long nr : tavrinel_sandbox::child::first_refused_calls()) seen += " " + std::to_string(nr);
        return bytes(seen);
    }
    if (req == "deaf") {
        // Answers by hand, then lives on with its input closed: the parent's
        // next write finds no reader.
        std::uint8_t reply[] = {4, 0, 0, 0, 'd', 'e', 'a', 'f'};
        write_fd(1, reply, sizeof reply);
        ::close(0);
        forever();
    }
    if (req.starts_with("grow ")) {
        // Heap blocks, touched and freed again, then the pid.
        std::vector<std::unique_ptr<char[]>> blocks(std::stoul(std::string(arg("grow "))));
        for (auto& block : blocks) {
            block = std::make_unique<char[]>(1 << 20);
            std::memset(block.get(), 1, 1 << 20);
        }
        blocks.clear();
        return bytes(std::to_string(::getpid()));
    }
    if (req.starts_with("nap ")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(std::string(arg("nap ")))));
        return bytes(std::to_string(::getpid()));
    }
    if (req.starts_with("raw ")) {
        unsigned long long length = 0, count = 0;
        char how[8] = {};
        std::sscanf(std::string(arg("raw ")).c_str(), "%llu %llu %7s", &length, &count, how);
        std::uint8_t prefix[4];
        tavrinel_base::store_le32(prefix, static_cast<std::uint32_t>(length));
        write_fd(1, prefix, 4);
        std::string body(count, 'x');
        write_fd(1, body.data(), body.size());
        if (std::string_view(how) == "exit") ::_exit(0);
        forever();
    }
    if (req.starts_with("stderr ")) {
        std::size_t left = std::stoull(std::string(arg("stderr ")));
        std::string block;
        while (block.size() < 65536) block += std::string(63, 'e') + '\n';
        while (left > 0) {
            std::size_t n = std::min(left, block.size());
            write_fd(2, block.data() + block.size() - n, n);
            left -= n;
        }
        return bytes("done");
    }
    if (req.starts_with("crash ")) {
        auto shown = arg("crash ");
        write_fd(2, shown.data(), shown.size());
        ::_exit(3);
    }
    if (req.starts_with("len")) return bytes(std::to_string(request.size()));
    return Bytes(request.begin(), request.end());
}

// Modes that break the protocol on purpose, reading no further than the length.
int raw_mode(std::string_view mode) {
    std::uint8_t prefix[4];
    tavrinel_sandbox::FdSource input(0);
    if (auto whole = tavrinel_sandbox::read_exact(input, prefix); !whole || !*whole) return 0;
    if (mode == "quit") return 0;
    std::uint8_t reply[] = {5, 0, 0, 0, 'e', 'a', 'r', 'l', 'y'};
    write_fd(1, reply, sizeof reply);
    if (mode == "early-hold") forever();
    return 0;
}

}  // namespace

int run_worker(int argc, char** argv) {
    std::string_view mode = argc >= 3 ? argv[2] : "script";
    if (mode == "script") tavrinel_sandbox::serve(script);
    return raw_mode(mode);
}

int run_owner(int argc, char** argv) {
    // The owner's own command line carries the bare id, so only its workers match.
    std::string marker = "--marker=" + std::string(argc >= 3 ? argv[2] : "");
    tavrinel_sandbox::WorkerSpec spec = short_spec(marker);
    spec.timeout = std::chrono::seconds(600);
    tavrinel_sandbox::Sandbox sandbox(spec);
    std::thread([&] { (void)sandbox.run(bytes("sleep")); }).detach();
    eventually([&] { return !workers_with(marker).empty(); });
    sandbox.warm();
    eventually([&] { return workers_with(marker).size() >= 2; });
    std::printf("ready %zu\n", workers_with(marker).size());
    std::fflush(stdout);
    forever();
}

int run_nested(int argc, char** argv) {
    tavrinel_sandbox::WorkerSpec spec = short_spec(argc >= 3 ? argv[2] : "");
    spec.memory_limit = tavrinel_sandbox::DEFAULT_MEMORY_LIMIT;
    tavrinel_sandbox::Sandbox sandbox(spec);
    auto reply = sandbox.run(bytes("pid"));
    if (!reply) {
        std::printf("failed %s\n", reply.error().display().c_str());
        return 1;
    }
    const std::string pid = text(*reply);
    std::string seen = read_file("/proc/" + pid + "/limits") + "--\n" + read_file("/proc/" + pid + "/environ");
    std::fwrite(seen.data(), 1, seen.size(), stdout);
    return 0;
}

}  // namespace sandbox_test

int main(int argc, char** argv) {
    if (int status = 0; tavrinel_testing::fuzz_replay_asked(argc, argv, status)) return status;
    if (argc >= 2 && argv[1] == sandbox_test::WORKER_SWITCH) return sandbox_test::run_worker(argc, argv);
    if (argc >= 2 && argv[1] == sandbox_test::OWNER_SWITCH) return sandbox_test::run_owner(argc, argv);
    if (argc >= 2 && argv[1] == sandbox_test::NESTED_SWITCH) return sandbox_test::run_nested(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The test executable's main: a worker or a sandbox owner when started with
// their switches, GoogleTest otherwise.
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
#include "workers.h"

namespace sandbox_test {

namespace {

using tavrinel_sandbox::Bytes;

[[noreturn]] void forever() {
    for (;;) ::pause();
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
    if (req == "deaf") {
        // Input from a pipe nobody writes: the worker lives on, and the
        // parent's next write finds no reader.
        int fds[2];
        if (::pipe(fds) != 0 || ::dup2(fds[0], 0) < 0) std::abort();
        return bytes("deaf");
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

}  // namespace sandbox_test

int main(int argc, char** argv) {
    if (argc >= 2 && argv[1] == sandbox_test::WORKER_SWITCH) return sandbox_test::run_worker(argc, argv);
    if (argc >= 2 && argv[1] == sandbox_test::OWNER_SWITCH) return sandbox_test::run_owner(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

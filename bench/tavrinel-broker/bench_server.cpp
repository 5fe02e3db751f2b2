// The running broker side by side with a plain Unix-socket echo server
// (thread per connection on both sides): Ping round trips from 1 and 16
// clients, Touch against writing the same file directly, warm connects, and
// connect_or_spawn with no broker running.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tavrinel-broker/client.h"
#include "tavrinel-broker/paths.h"
#include "tavrinel-broker/proto.h"
#include "tavrinel-broker/recent.h"

namespace {

namespace fs = std::filesystem;
namespace tb = tavrinel_broker;
using tb::client::Client;

// mkdtemp replaces the X characters in place, so the pattern has to be a writable string. The
// folder is created for this user alone, and failure ends the program.
fs::path make_temp(const char* prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

// One broker for the warm measurements, started as a window program would.
struct Setup {
    // Member order matters: profile is derived from root, and all the paths exist before the
    // constructor body puts them in the environment.
    fs::path root = make_temp("bench-broker");
    fs::path runtime = make_temp("bench-broker-xdg");
    fs::path profile = root / "profile";
    int broker_pid = 0;
    // The environment is set before connect_or_spawn, which takes no paths as arguments; a process
    // started from here inherits these values. The pid comes from the answer to a Ping, and the
    // destructor needs it to stop the broker.
    Setup() {
        ::chmod(runtime.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("QUOBRIX_PROFILE", profile.c_str(), 1);
        ::setenv("QUOBRIX_BROKER_EXE", TAVRINEL_BROKER_PROGRAM, 1);
        auto c = tb::client::connect_or_spawn("hub", false);
        if (!c) std::abort();
        broker_pid = static_cast<int>(std::get<tb::reply::Pong>(*(*c)->call(tb::request::Ping{})).pid);
    }
    ~Setup() {
        // The broker is stopped before its folders are removed. The check matters because kill
        // with pid 0 would signal the whole process group.
        if (broker_pid > 0) ::kill(broker_pid, SIGKILL);
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
        fs::remove_all(runtime, ec);
    }
};

// The first call starts the broker and later calls reuse it. Initialisation of a local static is
// thread-safe, which the 16-thread Ping run relies on. Benchmarks call this before their loop, so
// the start stays out of the timing.
Setup& setup() {
    static Setup s;
    return s;
}

bool recv_all(int fd, std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        ssize_t got = ::recv(fd, p, n, 0);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

// The reference: accepts, one thread per connection echoing whole frames.
struct Echo {
    fs::path path = make_temp("bench-echo") / "s";
    int listener = -1;
    Echo() {
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener, 128) != 0)
            std::abort();
        // The lambda copies the descriptor instead of capturing the object, so the detached thread
        // never touches Echo itself.
        std::thread([fd = listener] {
            for (;;) {
                int conn = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (conn < 0) return;
                std::thread([conn] {
                    // 64 bytes hold the 4-byte prefix and a body of up to 60; a longer body ends
                    // the connection.
                    std::vector<std::uint8_t> buf(64);
                    for (;;) {
                        if (!recv_all(conn, buf.data(), 4)) break;
                        std::uint32_t n;
                        std::memcpy(&n, buf.data(), 4);
                        if (n > 60 || !recv_all(conn, buf.data() + 4, n)) break;
                        if (::send(conn, buf.data(), 4 + n, MSG_NOSIGNAL) != static_cast<ssize_t>(4 + n)) break;
                    }
                    ::close(conn);
                }).detach();
            }
        }).detach();
    }
    ~Echo() {
        std::error_code ec;
        fs::remove_all(path.parent_path(), ec);
    }
    // The caller owns the returned descriptor and must close it. Each connection gets its own
    // thread on the server side.
    int connect() const {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) std::abort();
        return fd;
    }
};

Echo& echo() {
    static Echo e;
    return e;
}

// Encoded once and shared, so the echo figures contain no encoding after the first use.
const std::vector<std::uint8_t>& ping_frame() {
    static const auto frame = tb::Message{tb::Message::Call{1, tb::request::Ping{}}}.encode_frame();
    return frame;
}

bool echo_once(int fd) {
    const auto& f = ping_frame();
    // The ping frame has to fit in these 16 bytes, since f.size() bytes are read back. A partial
    // send counts as failure.
    std::uint8_t back[16];
    return ::send(fd, f.data(), f.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(f.size()) &&
           recv_all(fd, back, f.size());
}

void BM_Ping_Broker(benchmark::State& state) {
    setup();
    // The client is local, so with 16 threads each one has its own connection, as in the echo run.
    auto client = Client::connect(setup().profile, "hub", false);
    if (!client) {
        state.SkipWithError(client.error().text.c_str());
        return;
    }
    for (auto _ : state)
        if (!(*client)->call(tb::request::Ping{})) state.SkipWithError("ping failed");
}

void BM_Ping_Echo(benchmark::State& state) {
    int fd = echo().connect();
    for (auto _ : state)
        if (!echo_once(fd)) state.SkipWithError("echo failed");
    ::close(fd);
}

BENCHMARK(BM_Ping_Broker)->Threads(1)->Threads(16)->UseRealTime();
BENCHMARK(BM_Ping_Echo)->Threads(1)->Threads(16)->UseRealTime();

void BM_Touch_Broker(benchmark::State& state) {
    setup();
    auto client = Client::connect(setup().profile, "hub", false);
    if (!client) return state.SkipWithError(client.error().text.c_str());
    // Sends all 200 paths once, untimed, so that each timed touch names a path already sent. The
    // counter wraps: touch 200 goes back to doc-0.
    for (int i = 0; i < 200; ++i) (void)(*client)->touch("/bench/doc-" + std::to_string(i) + ".docx", "write", "d");
    int i = 0;
    for (auto _ : state)
        if (!(*client)->touch("/bench/doc-" + std::to_string(i++ % 200) + ".docx", "write", "d"))
            state.SkipWithError("touch failed");
}

// Writes the recent list as the broker left it, parsed and rendered once before the loop.
// BM_Touch_Broker is registered first and so normally fills that file; if it can't be read, an
// empty list is rendered instead.
void BM_Touch_Direct(benchmark::State& state) {
    setup();
    fs::path file = setup().profile / tb::RECENT_FILE;
    std::string text = tb::render(tb::RecentStore::parse(tb::read_file(file, tb::MAX_RECENT_FILE).value_or("")));
    // Staging and target share a folder, so the rename stays on one file system and replaces the
    // target in a single step.
    fs::path staging = setup().root / "direct.tmp";
    fs::path target = setup().root / "direct.tsv";
    for (auto _ : state) {
        int fd = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // The data is synced before the rename, so the target name doesn't come to stand for
        // content that has not reached the disk. A short write counts as failure.
        if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || ::fsync(fd) != 0)
            state.SkipWithError("write failed");
        ::close(fd);
        ::rename(staging.c_str(), target.c_str());
    }
}

BENCHMARK(BM_Touch_Broker)->UseRealTime();
BENCHMARK(BM_Touch_Direct)->UseRealTime();

void BM_Connect_Broker(benchmark::State& state) {
    setup();
    // The client is a temporary, so each iteration also pays for dropping the connection.
    for (auto _ : state)
        if (!Client::connect(setup().profile, "hub", false)) state.SkipWithError("connect failed");
}

void BM_Connect_Echo(benchmark::State& state) {
    for (auto _ : state) {
        int fd = echo().connect();
        // A connect can succeed while the connection still waits in the listen queue. One echo
        // makes the timing include the accept and the start of the server's thread.
        if (!echo_once(fd)) state.SkipWithError("echo failed");
        ::close(fd);
    }
}

BENCHMARK(BM_Connect_Broker)->UseRealTime();
BENCHMARK(BM_Connect_Echo)->UseRealTime();

void BM_ConnectOrSpawn_Cold(benchmark::State& state) {
    // Needed for the environment it sets: the runtime folder and broker program stay in force, and
    // only the profile is replaced below, then put back after the loop.
    setup();
    for (auto _ : state) {
        state.PauseTiming();
        // A new, empty profile per iteration, so that no broker is already running for it. Making
        // it is not timed.
        fs::path profile = make_temp("bench-cold");
        ::setenv("QUOBRIX_PROFILE", profile.c_str(), 1);
        state.ResumeTiming();
        auto client = tb::client::connect_or_spawn("hub", false);
        state.PauseTiming();
        if (!client) {
            state.SkipWithError(client.error().text.c_str());
        } else {
            ::kill(static_cast<int>(std::get<tb::reply::Pong>(*(*client)->call(tb::request::Ping{})).pid), SIGKILL);
        }
        // Assigning an error destroys the client held here, closing it before the profile is
        // deleted and while the clock is stopped.
        client = std::unexpected(tb::Error{});
        std::error_code ec;
        fs::remove_all(profile, ec);
        state.ResumeTiming();
    }
    ::setenv("QUOBRIX_PROFILE", setup().profile.c_str(), 1);
}

// A fixed count, since otherwise the library would choose how many brokers to start.
BENCHMARK(BM_ConnectOrSpawn_Cold)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

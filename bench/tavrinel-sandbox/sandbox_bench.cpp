// The sandbox side by side with a plain child: the same program forked and
// executed without limits, filter or threads, echoing frames over pipes in
// the caller's own thread; and cat(1) pushing a file through a pipe.
//
//   bench-sandbox [warm|large|start]   runs everything, or the one part
//                                      named; medians of several rounds
// The program is its own worker ("--tavrinel-parse-worker") and plain child
// ("--plain-echo").
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "../common/median.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-sandbox/sandbox.h"
#include "tavrinel-sandbox/serve.h"

extern char** environ;

namespace {

using tavrinel_sandbox::Bytes;
using Clock = std::chrono::steady_clock;

constexpr std::size_t SMALL = 4096;
// The report prints "256 MiB" and divides a literal 256 by the times, so a new size has to be
// changed there too.
constexpr std::size_t LARGE = 256u << 20;
// Each round yields its own median and the report takes the median of those, so one disturbed
// round does not move the result.
constexpr int ROUNDS = 5;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

using bench::median;

// A pipe may hand over fewer bytes than asked, so this loops until n have arrived. End of input
// and an error both give false, and p then holds whatever came before. A count of 0 succeeds
// without a read.
bool read_all(int fd, std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        ssize_t got = ::read(fd, p, n);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

// The counterpart for short writes: it carries on from the first byte not yet taken.
bool write_all(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        ssize_t put = ::write(fd, p, n);
        if (put <= 0) return false;
        p += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

// The plain child: frames echoed with no limits, filter or threads.
int plain_echo() {
    // Kept across frames, so a run of equal-sized frames allocates only for the first.
    std::vector<std::uint8_t> buffer;
    for (;;) {
        std::uint8_t prefix[4];
        // The parent closing its end is the normal way to stop, so a missing prefix exits with 0.
        // A frame cut short after its prefix, or a failed write, exits with 71.
        if (!read_all(0, prefix, 4)) return 0;
        std::uint32_t n = tavrinel_base::load_le32(prefix);
        buffer.resize(4 + n);
        std::memcpy(buffer.data(), prefix, 4);
        // The whole frame is read before any of it is echoed, and prefix and payload leave
        // together. A parent that writes everything before reading therefore cannot deadlock with
        // this child.
        if (!read_all(0, buffer.data() + 4, n) || !write_all(1, buffer.data(), buffer.size())) return 71;
    }
}

// The worker: echoes, except that "large" is answered with the reply that
// "prepare" made, so only its transfer is measured.
[[noreturn]] void worker() {
    // Lives outside the handler so that what "prepare" builds is still there for the next request.
    Bytes large;
    tavrinel_sandbox::serve([&](std::span<const std::uint8_t> request) -> Bytes {
        std::string_view text(reinterpret_cast<const char*>(request.data()), request.size());
        // The answer to "prepare" is its own text, by the echo below; the big buffer stays here.
        if (text == "prepare") large.assign(LARGE, 'L');
        // Moved out rather than copied, so another "large" needs a new "prepare" first.
        if (text == "large") return std::move(large);
        return Bytes(request.begin(), request.end());
    });
}

std::string self() {
    // Linux resolves this link to the running executable, which lets the benchmark start itself in
    // its other roles wherever it is installed.
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

tavrinel_sandbox::WorkerSpec spec() {
    tavrinel_sandbox::WorkerSpec s;
    s.program = self();
    // Must stay the same as the flag main compares with argv[1], or the child would run the
    // benchmarks instead of serving.
    s.args = {"--tavrinel-parse-worker"};
    return s;
}

// The parent's ends of the two pipes: in is written to reach the child's stdin, out is read for
// its stdout. Nothing closes them on destruction, so each started child needs a stop_plain.
struct Plain {
    pid_t pid = -1;
    int in = -1;
    int out = -1;
};

Plain start_plain(const std::vector<std::string>& args) {
    int to[2], from[2];
    // Close-on-exec removes the original descriptors from the child, while the dup2 copies on 0
    // and 1 survive. Without it the child would hold the write end of its own stdin and never see
    // end of input.
    if (::pipe2(to, O_CLOEXEC) != 0 || ::pipe2(from, O_CLOEXEC) != 0) std::exit(1);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(to[0], 0);
        ::dup2(from[1], 1);
        // The pointers borrow from args, which lives until the exec replaces the process. Since
        // execve searches no PATH, args[0] has to be a usable path, as self() and /bin/cat are.
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // The child starts with an empty environment.
        char* envp[] = {nullptr};
        ::execve(argv[0], argv.data(), envp);
        ::_exit(127);
    }
    ::close(to[0]);
    ::close(from[1]);
    // The parent has closed the child's ends by now, so a read from out reaches end of file once
    // the child is gone.
    return Plain{pid, to[1], from[0]};
}

// Closing comes before waiting: the echo child leaves only when its stdin ends, so waiting first
// would hang. The wait also reaps the process.
void stop_plain(Plain& p) {
    ::close(p.in);
    ::close(p.out);
    ::waitpid(p.pid, nullptr, 0);
}

// back must already have the frame's size, because that is how many bytes are awaited. The echoed
// content is not compared.
bool plain_round_trip(Plain& p, const Bytes& frame, Bytes& back) {
    return write_all(p.in, frame.data(), frame.size()) && read_all(p.out, back.data(), back.size());
}

void warm_request() {
    Bytes request(SMALL, 'w');
    // The plain child gets its framing by hand: a 4-byte little-endian length and 4096 bytes, 4100
    // in all. Sandbox::run takes the bare request.
    Bytes frame(4);
    tavrinel_base::store_le32(frame.data(), SMALL);
    frame.insert(frame.end(), request.begin(), request.end());
    Bytes back(frame.size());

    std::vector<double> sandbox_rounds, plain_rounds;
    for (int round = 0; round < ROUNDS; ++round) {
        tavrinel_sandbox::Sandbox sandbox(spec());
        std::vector<double> times;
        // 400 requests make 25 groups of 16, so the untimed pauses add 25 * 50 ms = 1.25 s to a
        // round.
        for (int i = 0; i < 400; ++i) {
            // A worker retires after 16 requests; the next waits untimed for
            // its warmed successor, so every timed request finds one idle.
            if (i % 16 == 0) {
                sandbox.warm();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            auto start = Clock::now();
            auto reply = sandbox.run(request);
            double t = seconds_since(start);
            // Checked after the clock is read. Each check in the benchmarks has its own exit code,
            // 2 to 9, which tells which step failed.
            if (!reply || reply->size() != SMALL) std::exit(2);
            times.push_back(t);
        }
        sandbox_rounds.push_back(median(times));

        Plain plain = start_plain({self(), "--plain-echo"});
        times.clear();
        // The first trip also waits for the child to come up; as one sample in 400 it hardly
        // touches the median.
        for (int i = 0; i < 400; ++i) {
            auto start = Clock::now();
            if (!plain_round_trip(plain, frame, back)) std::exit(3);
            times.push_back(seconds_since(start));
        }
        stop_plain(plain);
        plain_rounds.push_back(median(times));
    }
    // What the two threads of a request cost by themselves on this machine now.
    std::vector<double> thread_times;
    for (int i = 0; i < 2000; ++i) {
        auto start = Clock::now();
        std::thread a([] {}), b([] {});
        a.join();
        b.join();
        thread_times.push_back(seconds_since(start));
    }
    std::printf(
        "warm 4 KiB request, 4 KiB reply: Sandbox::run %.1f us, plain child round trip %.1f us, "
        "two empty threads started and joined %.1f us\n",
        median(sandbox_rounds) * 1e6, median(plain_rounds) * 1e6, median(thread_times) * 1e6);
}

void large_reply() {
    // cat's side: a file of the same size from the page cache through a pipe.
    auto file = std::filesystem::temp_directory_path() / ("bench-sandbox-" + std::to_string(::getpid()));
    {
        // The inner scope closes the stream, so the file is completely written before cat opens
        // it.
        std::ofstream out(file, std::ios::binary);
        std::string block(1 << 20, 'L');
        for (std::size_t i = 0; i < LARGE / block.size(); ++i)
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    std::vector<double> sandbox_times, cat_times, kept_times;
    Bytes sink(1 << 20);
    for (int round = 0; round < ROUNDS; ++round) {
        // Read into one reused buffer, as a pipe's throughput is usually shown.
        Plain cat = start_plain({"/bin/cat", file.string()});
        auto start = Clock::now();
        std::size_t total = 0;
        // The loop ends on end of file or an error alike; the total below tells a full transfer
        // from a broken one.
        for (ssize_t n; (n = ::read(cat.out, sink.data(), sink.size())) > 0;) total += static_cast<std::size_t>(n);
        cat_times.push_back(seconds_since(start));
        stop_plain(cat);
        if (total != LARGE) std::exit(4);

        // Kept, as a reply is: into fresh memory, which the system must supply.
        cat = start_plain({"/bin/cat", file.string()});
        start = Clock::now();
        // new[] without an initializer leaves the memory untouched, so its pages are first
        // supplied during the timed reads. A vector would have zeroed them beforehand.
        std::unique_ptr<std::uint8_t[]> kept(new std::uint8_t[LARGE]);
        total = 0;
        // Once LARGE bytes are in, the length asked for is 0, read returns 0 and the loop ends
        // without passing the end of the buffer.
        for (ssize_t n; (n = ::read(cat.out, kept.get() + total, std::min<std::size_t>(LARGE - total, 1 << 20))) > 0;) {
            total += static_cast<std::size_t>(n);
        }
        kept_times.push_back(seconds_since(start));
        stop_plain(cat);
        // Gives the 256 MiB back before the sandbox's reply needs as much.
        kept.reset();

        tavrinel_sandbox::Sandbox sandbox(spec());
        (void)sandbox.run(Bytes{'p', 'r', 'e', 'p', 'a', 'r', 'e'});
        // The clock starts after "prepare" has been answered, which leaves the filling of the
        // reply out. Both requests have to reach the same worker, since the buffer lives in its
        // process.
        start = Clock::now();
        auto reply = sandbox.run(Bytes{'l', 'a', 'r', 'g', 'e'});
        sandbox_times.push_back(seconds_since(start));
        if (!reply || reply->size() != LARGE) std::exit(5);
    }
    std::filesystem::remove(file);
    // The percentages compare speeds, so the times are divided the other way round: cat at 100 ms
    // against 125 ms here gives 80%.
    double mine = median(sandbox_times), theirs = median(cat_times), kept = median(kept_times);
    std::printf(
        "256 MiB reply: Sandbox::run %.1f ms (%.0f MiB/s); cat through a pipe %.1f ms (%.0f MiB/s): %.0f%%; "
        "cat into fresh memory %.1f ms (%.0f MiB/s): %.0f%%\n",
        mine * 1e3, 256 / mine, theirs * 1e3, 256 / theirs, 100 * theirs / mine, kept * 1e3, 256 / kept,
        100 * kept / mine);
}

void starting() {
    Bytes request(16, 's');
    Bytes frame(4);
    tavrinel_base::store_le32(frame.data(), 16);
    frame.insert(frame.end(), request.begin(), request.end());
    Bytes back(frame.size());
    std::vector<double> mine, plain_times, cold;
    for (int round = 0; round < ROUNDS; ++round) {
        // a is a confined worker's whole life, b the same for a plain child, and c one request
        // through a Sandbox that was not warmed.
        std::vector<double> a, b, c;
        for (int i = 0; i < 40; ++i) {
            // Started, answering its first request, and gone.
            auto start = Clock::now();
            auto ready = tavrinel_sandbox::Ready::spawn(spec());
            if (!ready) std::exit(6);
            tavrinel_sandbox::FdSink in(ready->stdin_pipe.get());
            tavrinel_sandbox::FdSource out(ready->stdout_pipe.get());
            if (!tavrinel_sandbox::write_frame(in, request) || !tavrinel_sandbox::read_frame(out, 100)) std::exit(7);
            // Ending the worker is inside the timing, to match the kill and wait that the plain
            // child's time includes.
            tavrinel_sandbox::Ready::finish(std::move(*ready));
            a.push_back(seconds_since(start));

            start = Clock::now();
            Plain plain = start_plain({self(), "--plain-echo"});
            if (!plain_round_trip(plain, frame, back)) std::exit(8);
            ::kill(plain.pid, SIGKILL);
            stop_plain(plain);
            b.push_back(seconds_since(start));

            tavrinel_sandbox::Sandbox sandbox(spec());
            // The Sandbox is built before the clock starts and destroyed after it is read, so only
            // run itself counts.
            start = Clock::now();
            if (!sandbox.run(request)) std::exit(9);
            c.push_back(seconds_since(start));
        }
        mine.push_back(median(a));
        plain_times.push_back(median(b));
        cold.push_back(median(c));
    }
    std::printf("starting a worker (start, first reply, end): confined %.2f ms, plain fork and exec %.2f ms: %.2fx\n",
                median(mine) * 1e3, median(plain_times) * 1e3, median(mine) / median(plain_times));
    std::printf("a request that finds no idle worker: %.2f ms\n", median(cold) * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    // Both child roles are settled before anything is printed, because their stdout is the pipe
    // that carries frames.
    if (argc >= 2 && std::string_view(argv[1]) == "--tavrinel-parse-worker") worker();
    if (argc >= 2 && std::string_view(argv[1]) == "--plain-echo") return plain_echo();
    // A name that matches no part runs none of them and leaves just the load lines.
    std::string_view only = argc >= 2 ? argv[1] : "";
    double load[3] = {};
    // Printed before and after, so a reader can see whether other work on the machine may have
    // disturbed the figures.
    if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    if (only.empty() || only == "warm") warm_request();
    if (only.empty() || only == "large") large_reply();
    if (only.empty() || only == "start") starting();
    if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}

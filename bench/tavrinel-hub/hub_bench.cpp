// The start centre's worker exchange and its start-up threads, timed:
//
//   bench-hub [exchange|bounds|connector]   everything, or the one part named
//
// exchange: 1,000 exchanges in sequence with a worker that answers at once
// (process start to reaped), beside the office suite's cheapest start of a
// process of its own, `soffice --headless --terminate_after_init` from a
// warm profile. bounds: how late a worker past its deadline, or one whose
// flag was set, is gone. connector: how long an idle connector lingers
// once dropped. The program is its own worker ("--bench-echo", "--bench-sleep").
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "../common/median.h"
#include "tavrinel-hub/bridge/startup/connector.h"
#include "tavrinel-hub/bridge/workers/worker_process.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tavrinel_base::CancelToken;
using tavrinel_hub::content_worker::WorkerCommand;
namespace fs = std::filesystem;

constexpr int EXCHANGES = 1000;
constexpr int OFFICE_ROUNDS = 5;
constexpr int BOUND_ROUNDS = 50;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

WorkerCommand worker(const char* mode, std::chrono::nanoseconds deadline = 3s) {
    return {fs::read_symlink("/proc/self/exe"), {mode}, deadline};
}

std::string load() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

double office_start_ms() {
    if (::access("/usr/bin/soffice", X_OK) != 0) return -1;
    fs::path profile = fs::temp_directory_path() / ("bench-hub-office-" + std::to_string(::getpid()));
    std::string command = "/usr/bin/soffice -env:UserInstallation=file://" + profile.string() +
                          " --headless --terminate_after_init >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return -1;  // the first start makes the profile
    std::vector<double> times;
    for (int i = 0; i < OFFICE_ROUNDS; ++i) {
        auto start = Clock::now();
        if (std::system(command.c_str()) != 0) return -1;
        times.push_back(ms(Clock::now() - start));
    }
    std::error_code ignored;
    fs::remove_all(profile, ignored);
    return bench::median(times);
}

void exchanges() {
    std::vector<double> times;
    std::vector<std::uint8_t> job(64, 'j');
    auto all = Clock::now();
    for (int i = 0; i < EXCHANGES; ++i) {
        auto start = Clock::now();
        auto reply =
            tavrinel_hub::worker_process::exchange(worker("--bench-echo"), job, 1 << 20, CancelToken(), CancelToken());
        times.push_back(ms(Clock::now() - start));
        if (!reply) std::printf("exchange %d failed: %d\n", i, static_cast<int>(reply.error()));
    }
    double total = ms(Clock::now() - all);
    double office = office_start_ms();
    double median = bench::median(times);
    std::printf("exchange, answering worker: median %.2f ms, p95 %.2f ms, %d in %.0f ms (load %s)\n", median,
                percentile(times, 0.95), EXCHANGES, total, load().c_str());
    if (office > 0)
        std::printf("soffice --headless --terminate_after_init, warm profile: median %.0f ms; ratio %.1fx\n", office,
                    office / median);
    else
        std::printf("soffice: not available\n");
}

void bounds() {
    std::vector<double> late, after_flag;
    constexpr auto deadline = 100ms;
    for (int i = 0; i < BOUND_ROUNDS; ++i) {
        auto start = Clock::now();
        (void)tavrinel_hub::worker_process::exchange(worker("--bench-sleep", deadline), {}, 16, CancelToken(),
                                                     CancelToken());
        late.push_back(ms(Clock::now() - start - deadline));
        CancelToken cancel = CancelToken::make();
        Clock::time_point set_at;
        std::thread setter([&] {
            std::this_thread::sleep_for(50ms);
            set_at = Clock::now();
            cancel.cancel();
        });
        (void)tavrinel_hub::worker_process::exchange(worker("--bench-sleep"), {}, 16, cancel, CancelToken());
        auto done = Clock::now();
        setter.join();
        after_flag.push_back(ms(done - set_at));
    }
    std::printf("past the deadline, gone after: median %.2f ms, p95 %.2f ms (load %s)\n", bench::median(late),
                percentile(late, 0.95), load().c_str());
    std::printf("flag set, gone after: median %.2f ms, p95 %.2f ms\n", bench::median(after_flag),
                percentile(after_flag, 0.95));
}

void connector() {
    using namespace tavrinel_hub::startup;
    std::vector<double> lingered;
    for (int i = 0; i < BOUND_ROUNDS; ++i) {
        auto slot = std::make_shared<WakerSlot>();
        auto c = Connector::start(slot, nullptr, [](tavrinel_broker::client::Wake) -> Connection {
            return std::unexpected(tavrinel_broker::error(tavrinel_broker::ErrorKind::NotFound, "none"));
        });
        if (!c) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + i % 20));
        auto alive = c->alive_flag();
        auto dropped = Clock::now();
        c = std::unexpected(tavrinel_hub::Error{});
        while (alive->load()) std::this_thread::sleep_for(100us);
        lingered.push_back(ms(Clock::now() - dropped));
    }
    std::printf("idle connector, gone after drop: median %.2f ms, p95 %.2f ms, max %.2f ms\n", bench::median(lingered),
                percentile(lingered, 0.95), *std::max_element(lingered.begin(), lingered.end()));
}

int serve(std::string_view mode) {
    auto job = tavrinel_hub::worker_process::read_frame(1 << 20);
    if (!job) return 1;
    if (mode == "--bench-sleep")
        for (;;) std::this_thread::sleep_for(1h);
    return tavrinel_hub::worker_process::write_frame(*job) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strncmp(argv[1], "--bench-", 8) == 0) return serve(argv[1]);
    std::string_view part = argc > 1 ? argv[1] : "";
    if (part.empty() || part == "exchange") exchanges();
    if (part.empty() || part == "bounds") bounds();
    if (part.empty() || part == "connector") connector();
    return 0;
}

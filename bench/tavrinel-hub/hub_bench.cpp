// The start centre's worker exchange and its start-up threads, timed:
//
//   bench-hub [exchange|bounds|connector|settings|supervisors|dictionary]   everything, or the one part named
//
// exchange: 1,000 exchanges in sequence with a worker that answers at once
// (process start to reaped), beside the office suite's cheapest start of a
// process of its own, `soffice --headless --terminate_after_init` from a
// warm profile. bounds: how late a worker past its deadline, or one whose
// flag was set, is gone. connector: how long an idle connector lingers
// once dropped. settings: one settings job through the store (worker start,
// merge into a 768-entry file, reply, snapshot) beside the office suite's
// configuration write of one value through python3-uno, with the floor of a
// worker that answers at once; the window thread's store calls while a
// worker sleeps 2 s. supervisors: a supervisor's wake after its worker's
// last byte, and what eight idle supervisors cost. dictionary: a scan of a
// folder with two installed pairs and 4,096 custom words (worker start to
// reply decoded), both passes of one addition beside two bare worker
// starts, and the page model's poll taking a 4,096-word reply. The program is its own
// worker ("--bench-echo", "--bench-sleep", "--bench-settings",
// "--bench-settings-slow", "--bench-stamp", "--bench-dictionary").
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
#include "tavrinel-hub/bridge/workers/dictionary/dictionary_run.h"
#include "tavrinel-hub/bridge/workers/dictionary/dictionary_view.h"
#include "tavrinel-hub/bridge/workers/process/frame_cursor.h"
#include "tavrinel-hub/bridge/workers/process/supervisor_kinds.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "tavrinel-hub/bridge/workers/settings/settings_view.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tavrinel_base::CancelToken;
using tavrinel_hub::content_worker::WorkerCommand;
namespace fs = std::filesystem;

// Sample counts follow the cost of a sample: an exchange is short, an office start is long.
constexpr int EXCHANGES = 1000;
constexpr int OFFICE_ROUNDS = 5;
constexpr int BOUND_ROUNDS = 50;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes the sample at index p * n, rounded down and capped at the last: 50 samples at 0.95 give
// 47.5, so index 47, the third largest. `v` must not be empty, as size() - 1 would wrap around. It
// is a copy, so the sort leaves the caller's order alone.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Starts this binary again in the given mode, which main passes to serve(). The deadline is the
// caller's to change: bounds() shortens it to provoke a late worker, the settings parts lengthen
// it to 20 s.
WorkerCommand worker(const char* mode, std::chrono::nanoseconds deadline = 3s) {
    return {fs::read_symlink("/proc/self/exe"), {mode}, deadline};
}

// The first three fields are the 1, 5 and 15 minute averages. They are printed beside the results
// because a busy machine distorts them.
std::string load() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

// Returns -1 when the suite is missing or a start fails; callers test for a value above zero. The
// timed starts reuse the profile made by the first one.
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
    // With an error code, a failed clean-up is ignored instead of throwing away the result.
    std::error_code ignored;
    fs::remove_all(profile, ignored);
    return bench::median(times);
}

void exchanges() {
    std::vector<double> times;
    // A 64-byte job, which the echo worker sends back as it came, so the time is nearly all
    // process start, pipes and reaping.
    std::vector<std::uint8_t> job(64, 'j');
    auto all = Clock::now();
    for (int i = 0; i < EXCHANGES; ++i) {
        auto start = Clock::now();
        auto reply =
            tavrinel_hub::worker_process::exchange(worker("--bench-echo"), job, 1 << 20, CancelToken(), CancelToken());
        times.push_back(ms(Clock::now() - start));
        // A failure is printed after the sample is stored, so failed exchanges count in the median
        // too.
        if (!reply) std::printf("exchange %d failed: %d\n", i, static_cast<int>(reply.error()));
    }
    // Taken before the office runs, so that their time is not part of the total.
    double total = ms(Clock::now() - all);
    double office = office_start_ms();
    double median = bench::median(times);
    std::printf("exchange, answering worker: median %.2f ms, p95 %.2f ms, %d in %.0f ms (load %s)\n", median,
                percentile(times, 0.95), EXCHANGES, total, load().c_str());
    // Here the ratio is the office time over ours, so larger is better: 300 ms against 2 ms prints
    // 150.0x.
    if (office > 0)
        std::printf("soffice --headless --terminate_after_init, warm profile: median %.0f ms; ratio %.1fx\n", office,
                    office / median);
    else
        std::printf("soffice: not available\n");
}

// Times two ways an exchange with a worker that never answers can end: its deadline passing, and
// the caller's flag being set.
void bounds() {
    std::vector<double> late, after_flag;
    constexpr auto deadline = 100ms;
    for (int i = 0; i < BOUND_ROUNDS; ++i) {
        auto start = Clock::now();
        (void)tavrinel_hub::worker_process::exchange(worker("--bench-sleep", deadline), {}, 16, CancelToken(),
                                                     CancelToken());
        // Only the excess over the deadline is kept: an exchange that returns after 103 ms counts
        // as 3 ms late.
        late.push_back(ms(Clock::now() - start - deadline));
        // A new token for each round, since the last round's is already cancelled.
        CancelToken cancel = CancelToken::make();
        Clock::time_point set_at;
        // The flag is set from a second thread because this one is blocked in the exchange. At 50
        // ms it comes well before the worker's 3 s deadline, so the flag is what ends the wait.
        std::thread setter([&] {
            std::this_thread::sleep_for(50ms);
            // Noted before the cancel, so the measured span covers the whole reaction. This thread
            // reads it only after the join, which makes the access free of a race.
            set_at = Clock::now();
            cancel.cancel();
        });
        (void)tavrinel_hub::worker_process::exchange(worker("--bench-sleep"), {}, 16, cancel, CancelToken());
        // Taken before the join, so ending the setter thread isn't counted.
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
        // The connect function fails each time with NotFound, so the connector never gets a
        // connection and is idle when it is dropped.
        auto c = Connector::start(slot, nullptr, [](tavrinel_broker::client::Wake) -> Connection {
            return std::unexpected(tavrinel_broker::error(tavrinel_broker::ErrorKind::NotFound, "none"));
        });
        if (!c) return;
        // Waits 5 to 24 ms, a different length in successive rounds, so the drops don't all land
        // at the same point of the connector's own waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + i % 20));
        // The flag has to be fetched before the drop; afterwards there is no connector left to
        // ask.
        auto alive = c->alive_flag();
        auto dropped = Clock::now();
        // Assigning an error destroys the connector held in `c`. The loop after it watches the
        // flag every 100 us, which bounds how finely the end is seen.
        c = std::unexpected(tavrinel_hub::Error{});
        while (alive->load()) std::this_thread::sleep_for(100us);
        lingered.push_back(ms(Clock::now() - dropped));
    }
    std::printf("idle connector, gone after drop: median %.2f ms, p95 %.2f ms, max %.2f ms\n", bench::median(lingered),
                percentile(lingered, 0.95), *std::max_element(lingered.begin(), lingered.end()));
}

// Each settings sample includes a worker start; 30 of them keep this part short.
constexpr int SETTINGS_ROUNDS = 30;
constexpr int WAKE_ROUNDS = 100;
constexpr auto IDLE_SPAN = 5s;

double us(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// A file of 512 favourites and 256 other keys: the largest count the file allows.
void full_settings(const fs::path& file) {
    std::ofstream out(file);
    // Stops at key.254, which leaves 255 + 512 = 767 entries and one place free. settings() fills
    // that place with key.255.
    for (int i = 0; i < 255; ++i) out << "key." << i << "\tvalue " << i << "\n";
    for (int i = 0; i < 512; ++i) {
        // 64 hex digits and the terminating zero. The index is padded to full length, so 10 ends
        // in 00a and the names stay distinct.
        char hex[65];
        std::snprintf(hex, sizeof hex, "%064x", i);
        out << "template.favorite." << hex << "\t1\n";
    }
}

// Starts LibreOffice headless on a fresh profile, runs `body` (python3 with
// `ctx` and `uno` at hand, printing one median in ms) and stops it.
double office_python_ms(const std::string& body) {
    if (::access("/usr/bin/soffice", X_OK) != 0) return -1;
    // `body` is pasted at the left margin, so it has to be unindented Python. The script tries to
    // connect up to 300 times, 0.1 s apart, before the body runs, so the suite's start is outside
    // the body's own timing.
    const std::string script = std::string(R"(
import os, subprocess, sys, time, uno
from com.sun.star.beans import PropertyValue
profile = sys.argv[1]
office = subprocess.Popen(["/usr/bin/soffice", "-env:UserInstallation=file://" + profile, "--headless",
    "--accept=pipe,name=benchhub;urp;", "--norestore"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
for _ in range(300):
    try:
        ctx = resolver.resolve("uno:pipe,name=benchhub;urp;StarOffice.ComponentContext"); break
    except Exception: time.sleep(0.1)
)") + body + R"(
try:
    ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx).terminate()
except Exception: pass
office.wait(timeout=30)
)";
    // The profile and the script get names with the process id, so parallel runs don't share them.
    fs::path profile = fs::temp_directory_path() / ("bench-hub-uno-" + std::to_string(::getpid()));
    fs::path py = profile.string() + ".py";
    std::ofstream(py) << script;
    std::string command = "/usr/bin/python3 " + py.string() + " " + profile.string() + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    // Stays -1 when the script can't run or prints no number, which callers show as not available.
    // Python's error output is discarded by the command.
    double got = -1;
    if (pipe) {
        if (std::fscanf(pipe, "%lf", &got) != 1) got = -1;
        ::pclose(pipe);
    }
    std::error_code ignored;
    fs::remove_all(profile, ignored);
    fs::remove(py, ignored);
    return got;
}

// The value cycles through 2 to 6, so each commit differs from the one before and has something to
// write. The suite is already running, so unlike our settings job this excludes a process start.
double office_config_ms() {
    return office_python_ms(R"(
provider = ctx.ServiceManager.createInstanceWithContext("com.sun.star.configuration.ConfigurationProvider", ctx)
arg = PropertyValue(); arg.Name = "nodepath"; arg.Value = "/org.openoffice.Office.Common/Save/Document"
times = []
for i in range(30):
    start = time.perf_counter()
    access = provider.createInstanceWithArguments("com.sun.star.configuration.ConfigurationUpdateAccess", (arg,))
    access.setPropertyValue("AutoSaveTimeIntervall", 2 + i % 5)
    access.commitChanges()
    times.append((time.perf_counter() - start) * 1000)
times.sort(); print(times[len(times) // 2])
)");
}

// LibreOffice listing its dictionaries and every entry of each, a user
// dictionary of 4,096 words among them.
double office_dictionaries_ms() {
    // The 4,096 words are added before the clock starts; only the listing is timed, 50 times. It
    // is the counterpart of the scan in dictionary().
    return office_python_ms(R"(
lists = ctx.ServiceManager.createInstanceWithContext("com.sun.star.linguistic2.DictionaryList", ctx)
user = lists.createDictionary("bench.dic", uno.createUnoStruct("com.sun.star.lang.Locale"),
    uno.Enum("com.sun.star.linguistic2.DictionaryType", "POSITIVE"), "")
for i in range(4096): user.add("слово%d" % i, False, "")
lists.addDictionary(user)
times = []
for i in range(50):
    start = time.perf_counter()
    entries = sum(len(d.getEntries()) for d in lists.getDictionaries())
    times.append((time.perf_counter() - start) * 1000)
times.sort(); print(times[len(times) // 2])
)");
}

// Declared ahead because settings() calls it before its definition.
void sleeping_worker_calls(const fs::path& file, const char* prefix, const char* what);

void settings() {
    namespace sw = tavrinel_hub::settings_worker;
    fs::path dir = fs::temp_directory_path() / ("bench-hub-settings-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path file = dir / "settings.tsv";
    full_settings(file);
    // The store lives in the block below, so it is gone before the floor and the office are timed.
    std::vector<double> jobs;
    {
        sw::Store store(file, worker("--bench-settings", 20s));
        std::uint64_t seen = 0;
        // Waits for the store by polling, as a window thread would: it takes a new snapshot if
        // there is one, then asks whether work is left. The 50 us sleep limits how exact the job
        // times are.
        auto wait_done = [&] {
            while (true) {
                if (auto s = store.snapshot(seen)) seen = s->revision;
                if (!store.is_busy()) return;
                std::this_thread::sleep_for(50us);
            }
        };
        // Lets the work the store begins on its own finish, so the first timed job doesn't pay for
        // it.
        wait_done();
        for (int i = 0; i < SETTINGS_ROUNDS; ++i) {
            auto start = Clock::now();
            // The first round adds key.255, entry 768; later rounds replace its value. The values
            // differ from round to round, so each job has a change to write.
            store.set("key.255", std::to_string(i));
            wait_done();
            jobs.push_back(ms(Clock::now() - start));
        }
    }
    // The same exchange with a worker that only echoes: what remains above this floor is the cost
    // of the settings work itself.
    std::vector<double> floor;
    for (int i = 0; i < SETTINGS_ROUNDS; ++i) {
        auto start = Clock::now();
        (void)tavrinel_hub::worker_process::exchange(worker("--bench-echo"), std::vector<std::uint8_t>(64, 'j'),
                                                     1 << 20, CancelToken(), CancelToken());
        floor.push_back(ms(Clock::now() - start));
    }
    double office = office_config_ms();
    std::printf(
        "settings job into 767 entries: median %.2f ms; floor, a worker that answers at once: %.2f ms (load %s)\n",
        bench::median(jobs), bench::median(floor), load().c_str());
    if (office > 0)
        std::printf("python3-uno ConfigurationUpdateAccess + commitChanges of one value: median %.2f ms\n", office);
    else
        std::printf("python3-uno configuration write: not available\n");

    // A new profile, then a full one (767 entries: what `set` judges grows with it).
    for (const bool full : {false, true}) {
        const fs::path slow = dir / (full ? "slow-full.tsv" : "slow.tsv");
        if (full) full_settings(slow);
        sleeping_worker_calls(slow, full ? "key." : "k", full ? "767 entries" : "a new file");
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

// Measures how long the calling thread is held up while the worker is slow. The three kinds of
// call are timed apart, then pooled, so a single slow kind still shows in the maximum.
void sleeping_worker_calls(const fs::path& file, const char* prefix, const char* what) {
    namespace sw = tavrinel_hub::settings_worker;
    std::vector<double> calls, sets, snapshots, busies;
    {
        sw::Store store(file, worker("--bench-settings-slow", 20s));
        std::uint64_t seen = 0;
        // Five seconds span more than one 2 s sleep, so calls fall both during a sleep and around
        // a job's end.
        auto until = Clock::now() + 5s;
        for (int n = 0; Clock::now() < until; ++n) {
            auto t = Clock::now();
            std::string key = prefix;
            // Eight keys in rotation, so changes keep arriving for keys that may still be waiting
            // to be written.
            key += std::to_string(n % 8);
            (void)store.set(key, std::to_string(n));
            sets.push_back(us(Clock::now() - t));
            t = Clock::now();
            if (auto s = store.snapshot(seen)) seen = s->revision;
            snapshots.push_back(us(Clock::now() - t));
            t = Clock::now();
            (void)store.is_busy();
            busies.push_back(us(Clock::now() - t));
            // Paces the loop at no more than about 1,000 rounds a second, so it doesn't spin on
            // the store.
            std::this_thread::sleep_for(1ms);
        }
    }
    for (const auto* kind : {&sets, &snapshots, &busies}) calls.insert(calls.end(), kind->begin(), kind->end());
    // Needs at least one sample, which the 5 s loop above gives.
    auto top = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    std::printf(
        "window thread's store calls while a worker sleeps 2 s, %s: median %.1f us, p99 %.1f us, max %.1f us "
        "(set %.1f, snapshot %.1f, is_busy %.1f; set median %.1f us; load %s)\n",
        what, bench::median(calls), percentile(calls, 0.99), top(calls), top(sets), top(snapshots), top(busies),
        bench::median(sets), load().c_str());
}

// The monotonic clock is shared by all processes of the machine, so a time noted by a worker can
// be subtracted from one taken here. 2 s and 500,000 ns give 2,000,500 us.
double clock_us() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// CPU time of all threads of this process together, which is what lets supervisors() charge
// background threads. Child processes are not in it.
double cpu_seconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void supervisors() {
    using namespace tavrinel_hub;
    // The worker's last byte: it notes the moment in a file.
    fs::path stamp = fs::temp_directory_path() / ("bench-hub-stamp-" + std::to_string(::getpid()));
    ::setenv("BENCH_HUB_STAMP_FILE", stamp.c_str(), 1);
    // Started after the environment variable is set, so that the worker can find the file to write
    // its moment to.
    auto s = folder_worker::Supervisor::start(worker("--bench-stamp"));
    if (!s) return;
    // Zero means not woken yet. The waker shares ownership, so the value stays valid even if a
    // wake comes after this function has returned.
    auto woke = std::make_shared<std::atomic<double>>(0);
    s->set_waker(make_waker([woke] { woke->store(clock_us()); }));
    std::vector<double> after;
    for (int i = 0; i < WAKE_ROUNDS; ++i) {
        // Reset before the job is sent; afterwards it could wipe out a wake that had already come.
        woke->store(0);
        (void)s->jobs().try_send(folder_worker::Job{"/d", {}, static_cast<std::uint64_t>(i + 1)});
        auto got = s->replies().receive_for(10s);
        while (woke->load() == 0) std::this_thread::sleep_for(10us);
        // Stays 0 when the worker left no file, and the round is then left out of the samples.
        double last_byte = 0;
        std::ifstream(stamp) >> last_byte;
        // Both moments are in microseconds, so a difference of 1,500 is stored as 1.5 ms.
        if (got.value && last_byte > 0) after.push_back((woke->load() - last_byte) / 1000.0);
        std::error_code ignored;
        // Removed in each round, so a missing stamp can't be mistaken for the last round's.
        fs::remove(stamp, ignored);
    }
    ::unsetenv("BENCH_HUB_STAMP_FILE");
    std::printf("supervisor's wake after the worker's last byte: median %.2f ms, p95 %.2f ms (load %s)\n",
                bench::median(after), percentile(after, 0.95), load().c_str());

    std::vector<folder_worker::Supervisor> idle;
    for (int i = 0; i < 8; ++i)
        if (auto one = folder_worker::Supervisor::start(worker("--bench-echo"))) idle.push_back(std::move(*one));
    // Gives the supervisors time to settle, so their start isn't charged to the idle span.
    std::this_thread::sleep_for(100ms);
    double cpu = cpu_seconds();
    auto start = Clock::now();
    std::this_thread::sleep_for(IDLE_SPAN);
    // CPU time used over the wall time that really passed: 0.05 s in 5 s is 1 % of a core.
    double spent = cpu_seconds() - cpu;
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("eight idle supervisors: %.3f %% of one core (load %s)\n", 100.0 * spent / wall, load().c_str());
    // The supervisors must be gone before the floor is measured, because the CPU clock counts the
    // whole process. The pause lets the last of their work end.
    idle.clear();
    std::this_thread::sleep_for(100ms);
    // The floor: eight threads that only wait on an empty queue 25 ms at a time.
    std::atomic<bool> done{false};
    std::vector<std::thread> waiters;
    std::vector<tavrinel_base::Sender<int>> keep;
    for (int i = 0; i < 8; ++i) {
        auto [tx, rx] = tavrinel_base::bounded_queue<int>(1);
        // The senders are kept until the function ends, so the threads wait on queues that are
        // empty but still have a live sender.
        keep.push_back(std::move(tx));
        // Each thread owns its receiver and shares only the flag. The flag is a local taken by
        // reference, so the threads have to be joined before this function returns.
        waiters.emplace_back([&done, rx = std::move(rx)]() mutable {
            while (!done.load()) (void)rx.receive_for(25ms);
        });
    }
    std::this_thread::sleep_for(100ms);
    cpu = cpu_seconds();
    start = Clock::now();
    std::this_thread::sleep_for(IDLE_SPAN);
    spent = cpu_seconds() - cpu;
    wall = std::chrono::duration<double>(Clock::now() - start).count();
    // Each thread looks at the flag between waits, so it ends after at most about 25 ms more.
    done = true;
    for (auto& t : waiters) t.join();
    std::printf("floor, eight threads waiting 25 ms at a time on an empty queue: %.3f %% of one core\n",
                100.0 * spent / wall);
}

// A folder reply with no entries, then the moment its last byte went.
int stamp_reply(const std::vector<std::uint8_t>& job) {
    namespace frames = tavrinel_hub::frames;
    std::vector<std::uint8_t> out;
    frames::put_header(out, 'F', 1);
    // Bytes 8 to 15 of the job are returned unchanged, so the job must be at least 16 bytes long.
    out.insert(out.end(), job.begin() + 8, job.begin() + 16);
    out.push_back(0);
    frames::put_u32(out, 0);
    if (!tavrinel_hub::worker_process::write_frame(out)) return 1;
    ::close(1);
    // Read after the output is closed, so the span the parent computes starts once the reply is
    // completely sent.
    double now = clock_us();
    // The worker keeps only its two pipes; the moment goes through a file.
    if (const char* file = std::getenv("BENCH_HUB_STAMP_FILE")) std::ofstream(file) << std::fixed << now;
    return 0;
}

// The child's side of the exchanges. The real workers read their own job, so their modes come
// first; the modes below share one read of a frame. The result is the process's exit status.
int serve(std::string_view mode) {
    if (mode == "--bench-dictionary") return tavrinel_hub::dictionary_worker::worker_main() ? 0 : 1;
    if (mode == "--bench-settings") return tavrinel_hub::settings_worker::worker_main() ? 0 : 1;
    if (mode == "--bench-settings-slow") {
        // Sleeps before reading the job, so the store has a job in flight for the full 2 s.
        std::this_thread::sleep_for(2s);
        return tavrinel_hub::settings_worker::worker_main() ? 0 : 1;
    }
    auto job = tavrinel_hub::worker_process::read_frame(1 << 20);
    if (!job) return 1;
    // Never answers, so only the parent's deadline or flag ends it.
    if (mode == "--bench-sleep")
        for (;;) std::this_thread::sleep_for(1h);
    if (mode == "--bench-stamp") return stamp_reply(*job);
    // Any other mode echoes the frame, which makes it the cheapest complete answer.
    return tavrinel_hub::worker_process::write_frame(*job) ? 0 : 1;
}

void dictionary() {
    namespace dw = tavrinel_hub::dictionary_worker;
    constexpr int ROUNDS = 50;
    fs::path folder = fs::temp_directory_path() / ("bench-hub-dictionaries-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // Needs both hunspell pairs installed under /usr/share/hunspell; copy_file throws if one is
    // absent.
    for (const char* name : {"ru_RU", "en_US"})
        for (const char* ext : {".aff", ".dic"})
            fs::copy_file(std::string("/usr/share/hunspell/") + name + ext, folder / (std::string(name) + ext));
    std::string words;
    for (int i = 0; i < 4096; ++i) words += "слово" + std::to_string(i) + "\n";
    std::ofstream(folder / "custom.dic", std::ios::binary) << words;
    auto command = worker("--bench-dictionary");
    // One job from encoding to decoded reply. A failed exchange becomes the same kind of error as
    // a bad reply, so callers have one result to test. The job goes to the decoder as well, to
    // read the reply against it.
    auto run = [&](const dw::Job& job) {
        auto reply = tavrinel_hub::worker_process::exchange(command, *dw::encode_job(job), dw::FRAME_LIMIT, {}, {});
        return reply ? dw::decode_reply(*reply, job) : std::unexpected(dw::invalid());
    };
    std::vector<double> scans, adds, bare;
    // Keeps the last scan's reply, whose 4,096 words the poll rounds at the end reuse.
    std::optional<dw::Reply> scanned;
    for (int i = 0; i < ROUNDS; ++i) {
        auto start = Clock::now();
        auto r = run(dw::Job{dw::Scan{folder}, 1, {}});
        scans.push_back(ms(Clock::now() - start));
        // The comma with void() lets a function without a result print and leave in one statement.
        if (!r || r->status != 0) return std::printf("dictionary scan failed\n"), void();
        scanned = std::move(*r);
    }
    // The list holds at most 4,096 words: the additions go to a folder of their own.
    fs::path small = folder.string() + "-add";
    fs::create_directories(small);
    // An addition is built on the list's current source, so the empty folder is scanned once to
    // get the first one.
    auto listed = run(dw::Job{dw::Scan{small}, 1, {}});
    if (!listed || listed->status != 0) return std::printf("dictionary scan failed\n"), void();
    auto source = listed->dictionaries->custom.source;
    for (int i = 0; i < ROUNDS; ++i) {
        // Created outside the clock. The word differs in each round, so no addition repeats an
        // earlier one.
        auto m = *dw::journal::Mutation::create(source, dw::journal::Operation::add("бенч" + std::to_string(i)));
        auto start = Clock::now();
        auto first = run(dw::Job{dw::Change{m, small}, 2, {}});
        if (!first || first->status != 0) return std::printf("dictionary addition failed\n"), void();
        // The second pass carries the first one's snapshot and the applied mark, and is expected
        // to come back confirmed. Both passes are in the sample, each with a worker start of its
        // own.
        m.snapshot = first->snapshot;
        m.applied = true;
        auto second = run(dw::Job{dw::Change{m, small}, 3, {}});
        adds.push_back(ms(Clock::now() - start));
        if (!second || !second->confirmed) return std::printf("dictionary addition unconfirmed\n"), void();
        // The next addition starts from the list as this one left it.
        source = first->dictionaries->custom.source;
        auto bare_start = Clock::now();
        // Two echo exchanges, to match the two worker starts of an addition.
        for (int k = 0; k < 2; ++k)
            (void)tavrinel_hub::worker_process::exchange(worker("--bench-echo"), std::vector<std::uint8_t>(8, 1), 64,
                                                         {}, {});
        bare.push_back(ms(Clock::now() - bare_start));
    }
    // The window thread's poll taking a scan's reply of 4,096 words.
    std::vector<double> polls;
    for (int i = 0; i < ROUNDS; ++i) {
        // The view is wired to queues held here instead of a supervisor, so the loop plays the
        // worker and no process start enters the timing.
        auto [jt, jr] = tavrinel_base::bounded_queue<dw::Job>(1);
        auto [rt, rr] = tavrinel_base::bounded_queue<dw::Reply>(1);
        auto shared = std::make_shared<tavrinel_hub::supervisor::Shared>();
        dw::DictionaryView view(dw::Channels{std::move(jt), std::move(rr), shared});
        view.activate(folder, true);
        // Activating the view queues a job; its number goes into the reply, so the view gets an
        // answer to the request it made.
        auto job = jr.try_receive();
        dw::Reply reply;
        reply.id = job.value->number;
        reply.dictionaries = scanned->dictionaries;
        (void)rt.try_send(std::move(reply));
        // Copying the words and queueing the reply are done by now, so only the view's taking of
        // them is timed.
        auto start = Clock::now();
        view.poll();
        polls.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::remove_all(small, ignored);
    std::printf("dictionary: scan (start, 2 pairs, 4,096 words, decoded) median %.2f ms\n", bench::median(scans));
    if (double office = office_dictionaries_ms(); office > 0)
        std::printf(
            "python3-uno DictionaryList: getDictionaries and getEntries of each (4,096 user words): median "
            "%.2f ms\n",
            office);
    else
        std::printf("python3-uno dictionary listing: not available\n");
    std::printf("dictionary: addition, both passes, median %.2f ms; two bare worker starts %.2f ms\n",
                bench::median(adds), bench::median(bare));
    std::printf("dictionary: poll taking a 4,096-word reply median %.1f us; load %s\n", bench::median(polls),
                load().c_str());
}

}  // namespace

// A single argument beginning with --bench- makes this process a worker. No part's name begins
// that way, so a part and a worker mode can't be confused.
int main(int argc, char** argv) {
    if (argc == 2 && std::strncmp(argv[1], "--bench-", 8) == 0) return serve(argv[1]);
    // Without an argument all parts run, one after the other, so they don't disturb each other's
    // timings. A name that matches no part runs nothing and still returns 0.
    std::string_view part = argc > 1 ? argv[1] : "";
    if (part.empty() || part == "exchange") exchanges();
    if (part.empty() || part == "bounds") bounds();
    if (part.empty() || part == "connector") connector();
    if (part.empty() || part == "settings") settings();
    if (part.empty() || part == "supervisors") supervisors();
    if (part.empty() || part == "dictionary") dictionary();
    return 0;
}

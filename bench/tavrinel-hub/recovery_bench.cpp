// The recovery page's listing, timed: a store of 4,096 copies, each with a
// sidecar, listed through the recovery worker from job to checked reply,
// beside `find` over the folder with `head -c 4096` of every sidecar. The
// program is its own worker ("--bench-recovery-worker").
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../common/median.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "tavrinel-hub/bridge/workers/recovery/recovery_worker.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
namespace rw = tavrinel_hub::recovery_worker;

// The listing passes only when the checked reply holds exactly this many records, so the worker
// must fit the whole store into one reply within FRAME_LIMIT. Each copy makes two files, so the
// folder holds 8,192.
constexpr int COPIES = 4'096;
constexpr int ROUNDS = 15;

using bench::ms;

std::string load() {
    return bench::load_average();
}

// Forks a child that ends at once and reaps it, so the number names a process that has already
// finished. The child leaves through _exit, which runs no exit handlers and flushes no stdio
// buffers inherited from the parent.
pid_t ended_pid() {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    // This test comes before the store is built: exchange() starts this same program with the
    // switch, and a child that went past it would build a store and start workers of its own.
    if (argc == 2 && std::string_view(argv[1]) == "--bench-recovery-worker") return rw::worker_main() ? 0 : 1;
    fs::path store = fs::temp_directory_path() / ("bench-hub-recovery-" + std::to_string(::getpid()));
    fs::create_directories(store);
    std::string pid = std::to_string(ended_pid());
    for (int i = 0; i < COPIES; ++i) {
        std::string stem = pid + "-" + std::to_string(i);
        std::ofstream(store / (stem + ".kzx")) << "copy " << i;
        // Each stream is a temporary that closes at the end of its statement, so both files of a
        // copy are complete before the next pair is begun.
        std::ofstream(store / (stem + ".txt")) << "Документ " << i << "\n/home/user/Документы/Отчёт " << i << ".kzx\n";
    }
    rw::Job job;
    job.folder = store;
    job.id = 1;
    tavrinel_hub::content_worker::WorkerCommand command{
        fs::read_symlink("/proc/self/exe"), {"--bench-recovery-worker"}, std::chrono::seconds(30)};
    std::vector<double> listing, shell;
    for (int r = 0; r < ROUNDS; ++r) {
        // The clock covers encoding the job, the exchange with the worker and the check of its
        // reply. The count of records is compared after it stops.
        auto start = Clock::now();
        auto frame = rw::encode_job(job);
        auto reply = tavrinel_hub::worker_process::exchange(command, *frame, rw::FRAME_LIMIT, {}, {});
        // A failed exchange becomes an error of the same type as a refused reply, so the one test
        // below handles both.
        auto checked = reply ? rw::accept_reply(job, *reply) : std::unexpected(rw::invalid());
        listing.push_back(ms(Clock::now() - start));
        if (!checked || checked->records.size() != COPIES) {
            std::printf("listing failed\n");
            return 1;
        }
        // The + packs many paths into each head call. With one process per sidecar the reference
        // would mostly measure process starts.
        std::string cmd = "find '" + store.string() + "' -name '*.txt' -exec head -c 4096 {} + >/dev/null";
        start = Clock::now();
        if (std::system(cmd.c_str()) != 0) return 1;
        shell.push_back(ms(Clock::now() - start));
    }
    std::printf(
        "listing %d copies with sidecars, job to reply: median %.1f ms (line 150 ms); "
        "find + head -c 4096: median %.1f ms (load %s)\n",
        COPIES, bench::median(listing), bench::median(shell), bench::load_average().c_str());
    fs::remove_all(store);
    return 0;
}

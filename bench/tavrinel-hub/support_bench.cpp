// The support package, timed: a prepare job through the built start centre
// (its worker hashes the program, reads the claim and answers with the
// snapshot) from job to checked reply, beside `sha256sum` of the same file
// plus a bare start of the same program (a switch that ends at once); and
// `archive` of a snapshot with events.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../common/median.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-hub/bridge/workers/diagnostics/diagnostics_worker.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
namespace dw = tavrinel_hub::diagnostics_worker;

constexpr int ROUNDS = 21;
constexpr int ARCHIVES = 2'000;

using bench::ms;

// sha256sum started directly, its output dropped.
bool run_sha256sum(const fs::path& file) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is redirected in the child alone, so the bench's own output still reaches its
    // terminal or pipe.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string program = "/usr/bin/sha256sum", arg = file.string();
    // argv takes mutable char pointers, so the words live in std::string objects that must outlast
    // the spawn call. The null pointer ends the list.
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = -1;
    int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: pid is meaningful only after a successful spawn, and status only after
    // waitpid has returned that pid. A child killed by a signal fails WIFEXITED and counts as a
    // failure.
    return spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A single argument names another program to measure. It is used for the worker, the bare
    // start, the sha256sum run and the printed size alike, so the figures stay comparable.
    const fs::path self = argc == 2 ? fs::path(argv[1]) : fs::path(TAVRINEL_HUB_PROGRAM);
    dw::Job job;
    job.id = 1;
    job.snapshot.hub_collector_binary_sha256 = std::string(64, '0');
    job.snapshot.events = {0, 1, 2};
    // The digest is taken over the archive built from the snapshot as it stands here, so each
    // snapshot field has to be set before this line. A field changed later would leave
    // expected_sha256 describing a different archive.
    job.expected_sha256 =
        tavrinel_hub::diagnostics::hex(tavrinel_cipher::sha256::sha256(job.snapshot.archive(false).value()));
    tavrinel_hub::content_worker::WorkerCommand worker{self, {"--diagnostics-worker"}, std::chrono::seconds(30)};
    // Same program and time limit as the real worker, differing only in the switch. Its answer is
    // dropped in the loop, since only the time of starting and ending counts.
    tavrinel_hub::content_worker::WorkerCommand bare{self, {"--no-such-worker"}, std::chrono::seconds(30)};
    std::vector<double> prepare, hash, start;
    std::optional<dw::Snapshot> snapshot;
    for (int r = 0; r < ROUNDS; ++r) {
        auto t = Clock::now();
        auto reply =
            tavrinel_hub::worker_process::exchange(worker, dw::encode_job(job).value(), dw::FRAME_LIMIT, {}, {});
        auto checked =
            reply ? dw::accept_reply(job, *reply) : std::unexpected(tavrinel_hub::diagnostics::invalid_package());
        prepare.push_back(ms(Clock::now() - t));
        // An accepted reply can still carry no snapshot, and the archive loop dereferences the one
        // kept here, so both are tested.
        if (!checked || !checked->snapshot) {
            std::printf("prepare failed\n");
            return 1;
        }
        // Each round overwrites the last, so the archive loop works on the snapshot of the final
        // round. This needs ROUNDS to be at least 1.
        snapshot = checked->snapshot;
        t = Clock::now();
        // A failed reference ends the bench, because a short failed run would lower the floor and
        // spoil the ratio.
        if (!run_sha256sum(self)) return 1;
        hash.push_back(ms(Clock::now() - t));
        t = Clock::now();
        (void)tavrinel_hub::worker_process::exchange(bare, {1, 2, 3}, dw::FRAME_LIMIT, {}, {});
        start.push_back(ms(Clock::now() - t));
    }
    std::vector<double> archive;
    std::size_t bytes = 0;
    for (int i = 0; i < ARCHIVES; ++i) {
        auto t = Clock::now();
        auto zip = snapshot->archive(true);
        // ms() gives milliseconds and the factor turns them into microseconds: 0.25 ms is stored
        // as 250.
        archive.push_back(ms(Clock::now() - t) * 1000.0);
        // Read after the clock has stopped. The printed size is that of the last archive, and 0
        // there means that archive could not be made.
        bytes = zip ? zip->size() : 0;
    }
    // The floor adds the two medians rather than pairing rounds. With 40 ms for the hash and 5 ms
    // for the start it is 45 ms, and a prepare of 54 ms prints as 1.20x.
    double floor = bench::median(hash) + bench::median(start);
    std::printf(
        "prepare (SHA-256 of %.1f MiB): median %.2f ms; sha256sum %.2f ms + bare worker start %.2f ms = %.2f ms "
        "(%.2fx, line 1.2x) (load %s)\n",
        static_cast<double>(fs::file_size(self)) / 1048576.0, bench::median(prepare), bench::median(hash),
        bench::median(start), floor, bench::median(prepare) / floor, bench::load_average().c_str());
    std::printf("archive with events (%zu bytes): median %.1f us (line 1000 us)\n", bytes, bench::median(archive));
    return 0;
}

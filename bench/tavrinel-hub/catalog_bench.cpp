// The start centre's catalogues, timed from job to checked reply beside the
// shell's own listing of the same folders: a recents job over 200 entries
// and three usual folders of 1,000 files each, a folder page of 4,096
// documents, and the confirmation of an unchanged document's text. The
// program is its own worker ("--bench-recents-worker", "--bench-folder-worker",
// "--bench-content-worker").
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../common/median.h"
#include "tavrinel-ffi/sandbox/client.h"
#include "tavrinel-hub/bridge/workers/documents/content_extract.h"
#include "tavrinel-hub/bridge/workers/documents/file_recents.h"
#include "tavrinel-hub/bridge/workers/documents/folder_worker.h"
#include "tavrinel-hub/bridge/workers/documents/recents_worker.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
namespace hub = tavrinel_hub;

// Each round takes one sample of each job and one of its reference, and the medians of the 15 are
// printed.
constexpr int ROUNDS = 15;

using bench::ms;

std::string load() {
    return bench::load_average();
}

// Runs this same binary with one switch, which main turns into the matching worker. The link is
// resolved here, so the command holds a real path.
hub::content_worker::WorkerCommand self(const char* worker_switch) {
    return {fs::read_symlink("/proc/self/exe"), {worker_switch}, std::chrono::seconds(30)};
}

// The time includes starting the shell and the tool, as the worker times include starting a
// process. A failing command is reported, but its time is still returned.
double shell(const std::string& command) {
    auto start = Clock::now();
    if (std::system(command.c_str()) != 0) std::printf("reference failed: %s\n", command.c_str());
    return ms(Clock::now() - start);
}

// The ratio is ours over the reference, so below 1 means the worker was faster: 12 ms against 8 ms
// prints 1.50. A zero reference prints 0.00 instead of dividing.
void row(const char* what, std::vector<double> ours, std::vector<double> theirs, const char* reference) {
    double a = bench::median(ours), b = bench::median(theirs);
    std::printf("%-44s %8.2f ms   %-28s %8.2f ms   ratio %.2f\n", what, a, reference, b, b > 0 ? a / b : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    // The worker switches come before any set-up, so a child started by a job never builds the
    // test folders or runs the benchmark itself.
    if (argc == 2 && std::string_view(argv[1]) == tavrinel_ffi::sandbox::WORKER_ARGUMENT)
        tavrinel_ffi::sandbox::serve();
    // The worker's success becomes the exit status: 0 for done, 1 for failed.
    if (argc == 2 && std::string_view(argv[1]) == "--bench-recents-worker")
        return hub::recents::FileRecents::worker_main() ? 0 : 1;
    if (argc == 2 && std::string_view(argv[1]) == "--bench-folder-worker")
        return hub::folder_worker::worker_main() ? 0 : 1;
    if (argc == 2 && std::string_view(argv[1]) == "--bench-content-worker")
        return hub::content_worker::worker_main() ? 0 : 1;

    // The process id in the name keeps two runs at the same time apart.
    fs::path root = fs::temp_directory_path() / ("bench-hub-catalogs-" + std::to_string(::getpid()));
    std::vector<fs::path> usual = {root / "Documents", root / "Downloads", root / "Desktop"};
    for (const auto& d : usual) {
        fs::create_directories(d);
        for (int i = 0; i < 1'000; ++i) std::ofstream(d / ("file " + std::to_string(i) + ".docx")) << "x";
    }
    fs::create_directories(root / "profile");
    std::string list;
    // Line i names file i of the first usual folder, which exists, followed by 0 and a number
    // rising by one: i = 3 ends in 1700000003. The 200 paths are distinct.
    for (int i = 0; i < 200; ++i)
        list += (usual[0] / ("file " + std::to_string(i) + ".docx")).native() + "\t0\t" +
                std::to_string(1'700'000'000 + i) + "\n";
    // The temporary stream closes at the end of the statement, so the list is on disk before a
    // worker reads it.
    std::ofstream(root / "profile" / "hub-folders.tsv") << list;
    fs::create_directories(root / "page");
    // Cyrillic names take two bytes a letter in UTF-8, so paths here are longer in bytes than in
    // characters.
    for (int i = 0; i < 4'096; ++i) std::ofstream(root / "page" / ("Отчёт " + std::to_string(i) + ".xlsx")) << "x";
    std::ofstream(root / "text.csv") << "бюджет;2026\n";

    std::printf("load average before: %s\n", load().c_str());
    std::vector<double> recents, recents_find, folder, folder_find, confirm, stat_ref;
    hub::recents_worker::Job rjob{root / "profile" / "hub-folders.tsv", usual, {}, {}, 1};
    hub::folder_worker::Job fjob{root / "page", {}, 1};
    hub::content_worker::Job cjob{std::nullopt, root / "text.csv", 1, {}, 1};
    // An untimed first exchange reads the text once, to get the stamp the timed rounds need.
    auto first =
        hub::worker_process::exchange(self("--bench-content-worker"), hub::content_worker::Kind::encode(cjob).value(),
                                      hub::content_worker::Kind::REPLY_LIMIT, {}, {});
    if (!first) return 1;
    // With this stamp in the job, later rounds ask about a document that hasn't changed, and are
    // expected to get status 9.
    cjob.stamp = hub::content_worker::Kind::check(cjob, *first)->stamp;
    // Ours and the reference alternate within a round, so a change in the machine's load falls on
    // both.
    for (int r = 0; r < ROUNDS; ++r) {
        // The clock covers encoding the request, starting the worker, its reply and the check of
        // that reply.
        auto start = Clock::now();
        auto got = hub::worker_process::exchange(self("--bench-recents-worker"),
                                                 hub::recents_worker::encode_request(rjob).value(),
                                                 hub::CATALOG_FRAME_LIMIT, {}, {});
        auto checked = got ? hub::recents_worker::Kind::check(rjob, *got) : std::unexpected(hub::Error{});
        recents.push_back(ms(Clock::now() - start));
        // Checked after the clock stops. A failed round is reported, yet its time stays in the
        // samples.
        if (!checked || checked->status != 0 || checked->entries.size() != 200) std::printf("recents failed\n");
        // Printing size and modification time makes find stat each file, not merely read the
        // folder.
        recents_find.push_back(shell("find '" + usual[0].native() + "' '" + usual[1].native() + "' '" +
                                     usual[2].native() + "' -maxdepth 1 -printf '%p %s %T@\\n' >/dev/null"));

        start = Clock::now();
        auto listed =
            hub::worker_process::exchange(self("--bench-folder-worker"), hub::folder_worker::encode_job(fjob).value(),
                                          hub::CATALOG_FRAME_LIMIT, {}, {});
        auto page = listed ? hub::folder_worker::Kind::check(fjob, *listed) : std::unexpected(hub::Error{});
        folder.push_back(ms(Clock::now() - start));
        if (!page || page->entries.size() != 4'096) std::printf("folder failed\n");
        folder_find.push_back(
            shell("find '" + (root / "page").native() + "' -maxdepth 1 -printf '%p %s %T@ %y\\n' >/dev/null"));

        start = Clock::now();
        auto same = hub::worker_process::exchange(self("--bench-content-worker"),
                                                  hub::content_worker::Kind::encode(cjob).value(),
                                                  hub::content_worker::Kind::REPLY_LIMIT, {}, {});
        // Unlike the two jobs above, this sample ends before the reply is checked; the check runs
        // in the next statement.
        confirm.push_back(ms(Clock::now() - start));
        if (!same || hub::content_worker::Kind::check(cjob, *same)->status != 9) std::printf("confirmation failed\n");
        stat_ref.push_back(shell("stat '" + (root / "text.csv").native() + "' >/dev/null"));
    }
    row("recents job, 200 entries + 3 x 1,000 files", recents, recents_find, "find -maxdepth 1 -printf");
    row("folder page of 4,096 documents", folder, folder_find, "find -maxdepth 1 -printf");
    row("unchanged document confirmed (status 9)", confirm, stat_ref, "stat");
    std::printf("load average after: %s\n", load().c_str());
    // The folders are removed only after the last reading of the load.
    fs::remove_all(root);
    return 0;
}

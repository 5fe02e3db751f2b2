// Document safety on long documents: one autosave cycle of a modified
// 500-page DOCX (the window thread's snapshot under the lock, then the copy
// written on its thread) beside LibreOffice Writer storing the same document
// as its own format; a start that adopts three 100-page copies; and a
// hand-off's target opening a 100-page snapshot. The machine is shared: the
// load average is printed first. Runs once; medians of a few rounds.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "median.h"
#include "shell.h"
#include "tavrinel-core/id.h"
#include "tavrinel-core/recovery.h"
#include "tavrinel-write/app/app.h"

namespace {

namespace fs = std::filesystem;
namespace kernel = tavrinel_write::kernel;
namespace store = tavrinel_core::recovery;

// Rounds for every timing here; it also goes to office_store.py as its last argument, so the
// reference is asked for the same number.
constexpr int ROUNDS = 5;

double ms(double seconds) {
    return seconds * 1000;
}

}  // namespace

int main() {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    std::printf("load average %s", bench::shell("cut -d' ' -f1-3 /proc/loadavg").c_str());
    // The process id in the name keeps two runs at once from sharing files.
    const fs::path dir = fs::temp_directory_path() / ("tavrinel-bench-recover-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path docx = dir / "long.docx";
    const fs::path short_docx = dir / "short.docx";
    (void)bench::shell("/usr/bin/python3 '" TAVRINEL_BENCH_DIR "/long_docx.py' '" + docx.string() + "'");
    (void)bench::shell("/usr/bin/python3 -c \"import sys; sys.path.insert(0, '" TAVRINEL_BENCH_DIR
                       "'); import long_docx; long_docx.main(sys.argv[1], 100)\" '" +
                       short_docx.string() + "'");

    // The autosave cycle.
    {
        auto opened = kernel::KernelDoc::open(docx);
        if (!opened) {
            std::printf("no document: %s\n", opened.error().text.c_str());
            return 1;
        }
        std::printf("pages %u\n", opened->page_count());
        // The edit must come before the document moves into the lock below, so the snapshots are
        // of a modified document. A failed edit is only reported and the timing goes on.
        if (auto typed = opened->insert_text("x"); !typed) std::printf("edit failed: %s\n", typed.error().text.c_str());
        auto shared = kernel::LockedDoc::make(std::move(*opened));
        // Outlives the timed rounds because the write step below needs a snapshot. It ends up
        // holding the last one that succeeded.
        std::optional<kernel::RecoverySnapshot> taken;
        const double snapshot = bench::median_seconds(ROUNDS, [&] {
            // The guard lives to the end of the round, so the figure covers taking the lock, the
            // snapshot and storing it. From the second round on, emplace also destroys the
            // previous snapshot inside the timed span.
            auto guard = shared->lock();
            auto s = (*guard)->recovery_snapshot();
            if (s) taken.emplace(std::move(*s));
        });
        std::printf("autosave snapshot under the lock: %.1f ms (median of %d)\n", ms(snapshot), ROUNDS);
        const fs::path copy = dir / "copy.kzx";
        // Works from the snapshot alone, with no lock held. Each round writes to the same path,
        // and here it runs on the main thread, so the figure is the write itself without any
        // thread hand-over.
        const double write = bench::median_seconds(ROUNDS, [&] {
            if (taken) (void)taken->write(copy, std::nullopt);
        });
        std::printf("autosave copy written: %.1f ms (median of %d), %ju bytes\n", ms(write), ROUNDS,
                    static_cast<std::uintmax_t>(fs::file_size(copy)));
        const std::string office = bench::shell("/usr/bin/python3 '" TAVRINEL_BENCH_DIR "/office_store.py' '" +
                                                docx.string() + "' '" + (dir / "office-profile").string() + "' '" +
                                                (dir / "office.odt").string() + "' " + std::to_string(ROUNDS));
        // The format has no newline of its own: the script's output is printed as it comes, and
        // only the fallback text brings one.
        std::printf("reference storeToURL (writer8): %s", office.empty() ? "not run\n" : office.c_str());
    }

    // A start adopting three 100-page copies, as after a crash.
    {
        const fs::path folder = dir / "recovery";
        std::vector<double> times;
        for (int round = 0; round < ROUNDS; ++round) {
            // The folder is rebuilt each round, so a round does not depend on what the previous
            // App left in it.
            fs::remove_all(folder);
            fs::create_directories(folder);
            for (int k = 0; k < 3; ++k) {
                auto doc = kernel::KernelDoc::open(short_docx);
                if (!doc) return 1;
                // A fresh UUID for each copy keeps the three names distinct; with a shared name
                // they would overwrite one another and leave one file to adopt.
                const fs::path name = folder / ("0-recovered-" + tavrinel_core::id::Uuid::v7().to_string() + ".kzx");
                (void)doc->save_recovery_kzx(name, std::nullopt);
            }
            // Built before the clock starts, so neither the App's construction nor the making of
            // the copies counts.
            tavrinel_write::app::App app("bench");
            const auto start = std::chrono::steady_clock::now();
            app.enable_recovery_excluding(folder, std::nullopt);
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            // Shows when a round timed fewer adoptions than intended; its time stays in the median
            // all the same.
            if (app.docs.size() != 3) std::printf("adopted %zu of 3\n", app.docs.size());
            app.recovery_cleanup();
        }
        std::printf("start adopting three 100-page copies (tabs made, before the first paint): %.1f ms\n",
                    ms(bench::median(times)));
    }

    // A hand-off's target opening its snapshot.
    {
        auto doc = kernel::KernelDoc::open(short_docx);
        if (!doc) return 1;
        const fs::path snap = dir / "snapshot.kzx";
        (void)doc->save_recovery_kzx(snap, std::nullopt);
        // Filled once and used for every round; only the snapshot path and the title are set, the
        // rest keeps its defaults.
        tavrinel_write::Handoff h;
        h.snapshot = snap;
        h.title = "bench";
        // Each round needs an App with nothing open yet, so its construction and destruction are
        // part of this figure, unlike in the adoption timing above.
        const double adopt = bench::median_seconds(ROUNDS, [&] {
            tavrinel_write::app::App app("bench");
            (void)app.adopt_handoff(h);
        });
        std::printf("hand-off target opening a 100-page snapshot (before the first frame): %.1f ms\n", ms(adopt));
    }
    fs::remove_all(dir);
    return 0;
}

// Saving a 100,000-row workbook: the autosave's snapshot on the window
// thread and its XLSX on the autosave thread, a save through the guard with
// nothing at stake, and a settings write under its lock beside the plain
// atomic write of the same bytes; LibreOffice Calc's storeToURL of the same
// workbook beside them (save_peers.py).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "book_fixture.h"
#include "median.h"
#include "shell.h"
#include "tavrinel-core/atomic_file.h"
#include "tavrinel-core/settings_store.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/model/settings.h"

namespace {

namespace fs = std::filesystem;
using tavrinel_vizaza::app::App;

constexpr int ROUNDS = 5;

}  // namespace

int main(int argc, char** argv) {
    const auto fixture = bench::book_fixture();
    if (!fixture) return 1;
    // These are references into the fixture, so it has to outlive every use of the two paths.
    const fs::path &dir = fixture->dir, &big = fixture->big;
    const std::string bench_dir = BENCH_DIR;
    std::printf("load average: %s", (bench::load_average() + "\n").c_str());
    auto made = App::make();
    if (!made) return 1;
    App& app = *made;
    if (auto failed = app.open_path(big.string())) {
        std::fprintf(stderr, "%s\n", failed->c_str());
        return 1;
    }
    // The returned snapshot is dropped at once, so no round holds one from the round before.
    const double snapshot = bench::median_seconds(ROUNDS, [&] { (void)app.book.snapshot(); });
    // The snapshot shares the cells: the first edit after it copies what it writes.
    std::vector<std::shared_ptr<const tavrinel_vizaza::book::Snapshot>> held{app.book.snapshot()};
    std::uint32_t edit_row = 0;
    // The second callable readies the next round: it takes a fresh snapshot and moves the edit
    // 1,500 rows down, giving rows 0, 1500, 3000, 4500 and 6000. Without the new snapshot only the
    // first edit would meet cells that are still shared; the one already in the vector serves that
    // first round.
    const double first_edit = bench::median_seconds(
        ROUNDS, [&] { (void)app.book.set_input(0, edit_row * 1500, 2, "1"); },
        [&] {
            held.push_back(app.book.snapshot());
            ++edit_row;
        });
    // Releases the snapshots of the edit rounds, leaving the one taken next as the only one held
    // here while the files are written.
    held.clear();
    auto snap = app.book.snapshot();
    const fs::path copy = dir / "copy-vizaza.xlsx";
    const double copy_xlsx = bench::median_seconds(ROUNDS, [&] { (void)snap->save_recovery_xlsx(copy.string()); });
    const fs::path target = dir / "saved.xlsx";
    // Every round saves to the same path, so rounds after the first find the file already there.
    // Any result other than Saved ends the process, which keeps the median to saves that went
    // through.
    const double guarded = bench::median_seconds(ROUNDS, [&] {
        const auto result = app.request_save_at(target.string(), false);
        if (result.kind != tavrinel_vizaza::app::save_guard::SaveResult::Saved) std::exit(1);
    });
    std::printf("autosave snapshot of 100,000 x 10 on the window thread: %.2f ms (line: one 16 ms frame)\n",
                snapshot * 1e3);
    std::printf("first cell edit with a snapshot held: %.2f ms\n", first_edit * 1e3);
    std::printf("its XLSX on the autosave thread: %.0f ms\n", copy_xlsx * 1e3);
    std::printf("save through the guard, no notices: %.0f ms\n", guarded * 1e3);

    const fs::path settings = dir / "settings.tsv";
    tavrinel_core::settings_store::Values values;
    // 200 entries with values of 200 characters make 40,000 bytes of values, before the keys and
    // separators.
    for (int i = 0; i < 200; ++i) values["write.key" + std::to_string(i)] = std::string(200, 'v');
    (void)tavrinel_core::atomic_file::write_atomic(settings.string(), tavrinel_core::settings_store::serialise(values));
    constexpr int WRITES = 50;
    int n = 0;
    // Each pass loads the file again before setting the status, so the figure is for a load and a
    // write together. The counter grows on every pass, so a write never repeats the value before
    // it: 5 rounds of 50 reach 250, which still fits in eight bits.
    const double locked = bench::median_seconds(ROUNDS, [&] {
        for (int i = 0; i < WRITES; ++i) {
            auto s = tavrinel_vizaza::settings::Settings::load(settings);
            s.set_vizaza_status(static_cast<std::uint8_t>(++n));
        }
    });
    // Read back after the timed writes, so the plain write below gets the same content at the size
    // the settings file has by then.
    const std::string bytes =
        tavrinel_core::settings_store::serialise(tavrinel_vizaza::settings::Settings::load(settings).values());
    const fs::path plain = dir / "plain.tsv";
    const double atomic = bench::median_seconds(ROUNDS, [&] {
        for (int i = 0; i < WRITES; ++i) (void)tavrinel_core::atomic_file::write_atomic(plain.string(), bytes);
    });
    // Both medians cover WRITES writes, so each is divided to give the time of one; the ratio
    // needs no division because the factor cancels.
    std::printf("settings write under the lock (%zu bytes): %.3f ms; write_atomic of the same bytes: %.3f ms (%.2fx)\n",
                bytes.size(), locked * 1e3 / WRITES, atomic * 1e3 / WRITES, locked / atomic);

    // The first argument sets the peer's rounds only; the measurements above keep to ROUNDS.
    const int peer_rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    std::printf("%s", bench::shell("/usr/bin/python3 " + bench_dir + "/save_peers.py '" + big.string() + "' " +
                                   std::to_string(peer_rounds))
                          .c_str());
    std::printf("load average after: %s", (bench::load_average() + "\n").c_str());
    return 0;
}

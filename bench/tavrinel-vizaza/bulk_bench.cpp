// Large edits as background jobs: a 200,000-cell paste to the frame that
// shows its notice, its undo (a job too) to the next one, a Paste Special
// adding 200,000 cells, Go To Special's constants over a million rows, and
// one frame of the job's card at 1920 x 1080, beside Calc's setDataArray,
// its undo through the dispatcher and queryContentCells on the same cells.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "median.h"
#include "tavrinel-vizaza/main/headless.h"

namespace {

namespace app = tavrinel_vizaza::app;
using tavrinel_vizaza::headless::Headless;

constexpr int ROUNDS = 5;
constexpr std::uint32_t ROWS = 20'000;
constexpr std::uint32_t COLS = 10;  // 200,000 cells

std::string tsv() {
    std::string out;
    for (std::uint32_t r = 0; r < ROWS; ++r) {
        for (std::uint32_t c = 0; c < COLS; ++c) {
            if (c) out += '\t';
            out += std::to_string(r * COLS + c);
        }
        out += '\n';
    }
    return out;
}

std::unique_ptr<Headless> window(std::uint32_t w, std::uint32_t h) {
    auto made = Headless::create(w, h, 1);
    if (!made) {
        std::fprintf(stderr, "%s\n", made.error().c_str());
        std::exit(1);
    }
    (*made)->frame();
    return std::move(*made);
}

void paste_and_undo() {
    const std::string text = tsv();
    std::vector<double> pastes, undos;
    for (int i = 0; i < ROUNDS; ++i) {
        auto h = window(1440, 900);
        app::App& a = h->app();
        auto start = std::chrono::steady_clock::now();
        if (auto failed = a.paste_interactive(text)) std::fprintf(stderr, "%s\n", failed->c_str());
        h->finish_job();
        pastes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        start = std::chrono::steady_clock::now();
        if (auto undone = a.history_interactive(false, 1); !undone)
            std::fprintf(stderr, "%s\n", undone.error().c_str());
        h->finish_job();
        undos.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("paste of %u cells (%zu bytes) as a job, to its notice: %.1f ms; its undo as a job: %.1f ms\n",
                ROWS * COLS, text.size(), bench::median(pastes) * 1e3, bench::median(undos) * 1e3);
}

void card_frame() {
    auto h = window(1920, 1080);
    app::App& a = h->app();
    a.hold_jobs = true;
    (void)a.start_bulk_paste(tsv());
    const double s = bench::median_seconds(31, [&] { h->advance(50); });
    std::printf("one frame of the job's card at 1920 x 1080: %.3f ms\n", s * 1e3);
}

// Paste Special with "add" over 200,000 numbers, as a job, to its applied
// step. A copy holds at most 100,000 cells, so one copied number fills the
// selection, as Paste Special spreads one cell.
void paste_special_add() {
    std::vector<double> runs;
    for (int i = 0; i < ROUNDS; ++i) {
        auto h = window(1440, 900);
        app::App& a = h->app();
        {
            auto batch = a.book.batch();
            (void)a.book.set_input(0, 0, 0, "7");
            for (std::uint32_t r = 0; r < ROWS; ++r)
                for (std::uint32_t c = 0; c < COLS; ++c)
                    (void)a.book.set_input(0, r, COLS + 1 + c, std::to_string(r * COLS + c));
        }
        a.anchor = a.cursor = {0, 0};
        (void)a.copy_selection();
        a.anchor = {0, COLS + 1};
        a.cursor = {ROWS - 1, 2 * COLS};
        const std::size_t steps = a.undo.size();
        auto start = std::chrono::steady_clock::now();
        if (auto failed = a.paste_special_interactive(1, 1, false, false))
            std::fprintf(stderr, "%s\n", failed->c_str());
        h->finish_job();
        runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (a.undo.size() != steps + 1 || a.book.input(0, ROWS - 1, 2 * COLS) != std::to_string(ROWS * COLS - 1 + 7))
            std::fprintf(stderr, "paste special: %zu steps after %zu, last cell «%s»\n", a.undo.size(), steps,
                         a.book.input(0, ROWS - 1, 2 * COLS).c_str());
    }
    std::printf("paste special of one number with \"add\" over %u numbers as a job, to its applied step: %.1f ms\n",
                ROWS * COLS, bench::median(runs) * 1e3);
}

// Go To Special's constants over a used range of a million rows, from one
// cell: the kind looks at its cap of cells and merges them into areas.
void special_constants() {
    constexpr std::uint32_t USED_ROWS = 1'000'000;
    auto h = window(1440, 900);
    app::App& a = h->app();
    {
        auto batch = a.book.batch();
        for (std::uint32_t r = 0; r < USED_ROWS; ++r)
            if (r % 3 != 2) (void)a.book.set_input(0, r, 0, std::to_string(r));
        (void)a.book.set_input(0, USED_ROWS - 1, 0, "last");
    }
    std::uint32_t areas = 0;
    const double s = bench::median_seconds(ROUNDS, [&] {
        a.anchor = a.cursor = {0, 0};
        a.extra_areas.clear();
        if (auto found = a.select_special(1, true, true, true, true))
            areas = *found;
        else
            std::fprintf(stderr, "%s\n", found.error().c_str());
    });
    std::printf("go to special, constants over %u used rows (looking at %zu cells at most): %.1f ms, %u areas\n",
                USED_ROWS, app::MAX_SPECIAL_CELLS, s * 1e3, areas);
}

// Kibibytes of the named line of /proc/self/status.
std::uint64_t status_kib(const char* name) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with(name)) return std::stoull(line.substr(std::string(name).size()));
    return 0;
}

// A job over a 100,000-row workbook: the peak resident memory it adds,
// beside the workbook's own.
void memory() {
    auto h = window(1440, 900);
    app::App& a = h->app();
    const std::uint64_t empty = status_kib("VmRSS:");
    {
        auto batch = a.book.batch();
        for (std::uint32_t r = 0; r < 100'000; ++r) {
            (void)a.book.set_input(0, r, 0, std::to_string(r));
            (void)a.book.set_input(0, r, 1, "строка " + std::to_string(r));
            (void)a.book.set_input(0, r, 2, "=A" + std::to_string(r + 1) + "*2");
        }
    }
    const std::uint64_t filled = status_kib("VmRSS:");
    // The high-water mark from here on.
    std::ofstream("/proc/self/clear_refs") << "5";
    a.anchor = {0, 3};
    a.cursor = {99'999, 3};
    (void)a.book.set_input(0, 0, 3, "=C1+1");
    (void)a.fill_direction_interactive(0);
    h->finish_job();
    const std::uint64_t peak = status_kib("VmHWM:");
    std::printf(
        "job over 100,000 rows: workbook %llu KiB, peak during the job %llu KiB above the empty window "
        "(%.2f times the workbook)\n",
        static_cast<unsigned long long>(filled - empty), static_cast<unsigned long long>(peak - empty),
        static_cast<double>(peak - empty) / static_cast<double>(filled - empty));
}

}  // namespace

int main() {
    // Frame timings take every frame painted whole, the worst case.
    ::setenv(tavrinel_ui::host::FRAMES_VARIABLE, "full", 1);
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    paste_and_undo();
    paste_special_add();
    special_constants();
    card_frame();
    memory();
    const std::string cmd = "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/bulk_peers.py' " + std::to_string(ROWS) +
                            " " + std::to_string(COLS) + " " + std::to_string(ROUNDS);
    if (std::system(cmd.c_str()) != 0) std::printf("peer run failed\n");
}

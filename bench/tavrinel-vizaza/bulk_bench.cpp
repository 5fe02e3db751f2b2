// Large edits as background jobs: a 200,000-cell paste to the frame that
// shows its notice, its undo (a job too) to the next one, and one frame of
// the job's card at 1920 x 1080, beside Calc's setDataArray and its undo
// through the dispatcher on the same cells.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "median.h"
#include "tavrinel-vizaza/src/headless.h"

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

}  // namespace

int main() {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    paste_and_undo();
    card_frame();
    const std::string cmd = "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/bulk_peers.py' " + std::to_string(ROWS) +
                            " " + std::to_string(COLS) + " " + std::to_string(ROUNDS);
    if (std::system(cmd.c_str()) != 0) std::printf("peer run failed\n");
}

// The cell-styling commands over 200,000 cells, each one step: bold over a
// 1,000 x 200 block (alone, to the next painted frame, and undone), the painter
// tiling a 1,000 x 200 source over it, and one decimal more over cells of 50
// different codes; then LibreOffice Calc's CharWeight over the same block.
// Medians of the runs, with the load average; each run starts from a fresh
// window.
//
//   bench-vizaza-styling [repetitions]   (default 5)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app_window.h"
#include "median.h"
#include "tavrinel-vizaza/app/app.h"

namespace {

using tavrinel_vizaza::app::App;
using tavrinel_vizaza::app::Cmd;
using tavrinel_vizaza::app::Edit;
namespace cmd = tavrinel_vizaza::app::cmd;

constexpr std::uint32_t ROWS = 1000, COLS = 200;

App window_with_block() {
    auto made = App::make({});
    if (!made) std::abort();
    App a = std::move(*made);
    std::vector<Edit> edits;
    for (std::uint32_t r = 0; r < ROWS; ++r)
        for (std::uint32_t c = 0; c < COLS; ++c)
            edits.push_back(Edit{
                .input = std::to_string(r * 7 + c),
                .format = c % 50 == 0 ? std::string() : "0." + std::string(c % 50 % 9, '0') + (c % 2 ? "%" : " ₽"),
                .sheet = 0,
                .row = r,
                .col = c});
    if (a.apply(std::move(edits))) std::abort();
    a.anchor = {0, 0};
    a.cursor = {ROWS - 1, COLS - 1};
    return a;
}

double timed(const std::function<void(App&)>& prepare, const std::function<void(App&)>& work, int rounds) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        App a = window_with_block();
        prepare(a);
        const auto start = std::chrono::steady_clock::now();
        work(a);
        times.push_back(bench::ms(std::chrono::steady_clock::now() - start));
    }
    return bench::median(times);
}

// Bold from the ribbon to the frame that shows it, the window painted once
// before so the first frame's own costs stay out.
double bold_to_frame(int rounds) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        bench::Window w(window_with_block());
        w.frame();
        tavrinel_vizaza::app::Requests req;
        const auto start = std::chrono::steady_clock::now();
        w.state.run(Cmd{cmd::Bold{}}, req);
        w.frame();
        times.push_back(bench::ms(std::chrono::steady_clock::now() - start));
    }
    return bench::median(times);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    tavrinel_vizaza::app::Requests req;
    const auto none = [](App&) {};
    const double bold = timed(
        none, [&](App& a) { a.run(Cmd{cmd::Bold{}}, req); }, rounds);
    const double bold_undo =
        timed([&](App& a) { a.run(Cmd{cmd::Bold{}}, req); }, [](App& a) { a.undo_step(); }, rounds);
    const double painter = timed(
        [](App& a) {
            a.start_brush();
            a.anchor = {0, 0};
            a.cursor = {ROWS - 1, COLS - 1};
        },
        [](App& a) { a.after_selection_drag(); }, rounds);
    const double decimals = timed(
        none, [&](App& a) { a.run(Cmd{cmd::Decimals{true}}, req); }, rounds);
    const double bold_frame = bold_to_frame(rounds);
    std::printf("bold over 200,000 cells, one step: %.1f ms\n", bold);
    std::printf("bold over 200,000 cells to the next frame (1920 x 1080): %.1f ms\n", bold_frame);
    std::printf("bold over 200,000 cells undone: %.1f ms\n", bold_undo);
    std::printf("painter tiling 1,000 x 200 over 200,000 cells: %.1f ms\n", painter);
    std::printf("one decimal more over 200,000 cells of 50 codes: %.1f ms\n", decimals);
    std::printf("medians of %d, load average %s\n", rounds, bench::load_average().c_str());
    std::fflush(stdout);
    const std::string peer = "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/styling_peers.py' " +
                             std::to_string(ROWS) + " " + std::to_string(COLS) + " " + std::to_string(rounds);
    if (std::system(peer.c_str()) != 0) std::printf("peer run failed\n");
    return 0;
}

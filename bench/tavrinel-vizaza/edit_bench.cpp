// A number typed into A1 and Enter, with 200,000 formulas depending on it,
// through the headless window at 1920 x 1080: the commit, the
// recalculation and the painted frame; beside the peers (edit_peers.py).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "median.h"
#include "shell.h"
#include "tavrinel-vizaza/main/headless.h"

namespace {

namespace fs = std::filesystem;
using tavrinel_vizaza::headless::Headless;
namespace key = tavrinel_vizaza::headless::key;

constexpr int ROUNDS = 9;
constexpr std::uint32_t ROWS = 200'000;

}  // namespace

int main(int argc, char** argv) {
    // Frame timings take every frame painted whole, the worst case.
    ::setenv(tavrinel_ui::host::FRAMES_VARIABLE, "full", 1);
    const fs::path dir = fs::temp_directory_path() / "vizaza-edit-bench";
    fs::create_directories(dir);
    const fs::path book = dir / "dependents-200k.xlsx";
    const std::string bench_dir = BENCH_DIR;
    if (!fs::exists(book)) {
        std::printf("making %s\n", book.c_str());
        if (std::system(("/usr/bin/python3 " + bench_dir + "/make_edit_bench.py '" + book.string() + "' " +
                         std::to_string(ROWS))
                            .c_str()) != 0)
            return 1;
    }
    std::printf("load average: %s", (bench::load_average() + "\n").c_str());
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    auto made = Headless::create(1920, 1080, 1.0f);
    if (!made) {
        std::fprintf(stderr, "%s\n", made.error().c_str());
        return 1;
    }
    Headless& h = **made;
    auto opened = tavrinel_vizaza::book::Book::open(book.string());
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        return 1;
    }
    h.app().book = std::move(*opened);
    h.app().reset_view();
    h.frame();
    int typed = 3;
    const auto edit = [&] {
        h.app().anchor = h.app().cursor = {0, 0};
        h.type_text(std::to_string(typed++));
        h.key(key::ENTER);
    };
    edit();
    const double ms = bench::median_seconds(ROUNDS, edit) * 1e3;
    const std::string last = h.app().book.text(0, ROWS - 1, 1);
    std::printf(
        "typed number in A1 + Enter to the painted frame, %u dependents, 1920x1080: %.2f ms (A1 = %s, B%u = %s)\n",
        ROWS, ms, h.app().book.input(0, 0, 0).c_str(), ROWS, last.c_str());
    // Enter alone: to the frame painted from the cells on screen, and to the
    // one more frame after the rest of the recalculation.
    std::vector<double> first, whole;
    for (int i = 0; i < ROUNDS; ++i) {
        h.app().anchor = h.app().cursor = {0, 0};
        h.type_text(std::to_string(typed++));
        const auto start = std::chrono::steady_clock::now();
        h.key(key::ENTER);
        const auto shown = std::chrono::steady_clock::now();
        const bool waited = h.app().book.recalculation_waits();
        // The rest runs on a copy off the window thread: the final frame is
        // the one that shows its values.
        if (!h.finish_job()) std::printf("the rest did not end in round %d\n", i);
        const auto done = std::chrono::steady_clock::now();
        first.push_back(bench::ms(shown - start));
        whole.push_back(bench::ms(done - start));
        if (!waited) std::printf("the rest did not wait in round %d\n", i);
    }
    std::printf(
        "Enter in A1, %u dependents: frame from the cells on screen %.2f ms, the frame after the rest %.2f ms "
        "(B%u = %s)\n",
        ROWS, bench::median(first), bench::median(whole), ROWS, h.app().book.text(0, ROWS - 1, 1).c_str());
    // The floor under the window's path: the workbook's own store and
    // recalculation, read back at the last dependent.
    auto& b = h.app().book;
    const double floor_ms = bench::median_seconds(ROUNDS,
                                                  [&] {
                                                      (void)b.set_input(0, 0, 0, std::to_string(typed++));
                                                      (void)b.text(0, ROWS - 1, 1);
                                                  }) *
                            1e3;
    std::printf("floor: Book::set_input(A1) + read B%u: %.2f ms\n", ROWS, floor_ms);
    const int peer_rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    // 0 rounds: our side alone, where the peers may not run.
    if (peer_rounds > 0)
        std::printf("%s", bench::shell("/usr/bin/python3 " + bench_dir + "/edit_peers.py '" + book.string() + "' " +
                                       std::to_string(ROWS) + " " + std::to_string(peer_rounds) + " '" +
                                       TAVRINEL_DEPS_DIR + "'")
                              .c_str());
    std::printf("load average after: %s", (bench::load_average() + "\n").c_str());
    return 0;
}

// Sorting and replacing at the size a single operation takes: 200,000 rows
// of one column and 100,000 rows of two, numbers and Cyrillic texts mixed,
// each sort one undoable step with its recalculation, and a replace-all over
// 200,000 cells; LibreOffice Calc's sort and replaceAll of the same cells
// and python3's sorted over the same keys after it, in one run.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "median.h"
#include "tavrinel-vizaza/app/app.h"

namespace {

namespace app = tavrinel_vizaza::app;

constexpr int ROUNDS = 5;
constexpr std::uint32_t SEED = 20261230;

using bench::make_app;

// The same cells the peers build: a number for even values of the mixer,
// else a word.
std::string cell(std::uint32_t i, std::uint32_t col) {
    static const char* words[] = {"арбуз", "Банан", "вишня", "груша", "Дыня", "инжир", "киви", "лимон"};
    const std::uint32_t x = (i * 2654435761u + col * 40503u + SEED) % 1'000'003u;
    if (x % 2 == 0) return std::to_string(x % 100'000);
    return std::string(words[x % 8]) + " " + std::to_string(x % 977);
}

void fill(app::App& a, std::uint32_t rows, std::uint32_t cols) {
    auto batch = a.book.batch();
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < cols; ++c) (void)a.book.set_input(0, r, c, cell(r, c));
}

void sort_rows(std::uint32_t rows, std::uint32_t cols) {
    app::App a = make_app();
    fill(a, rows, cols);
    const app::SortLevel level{.key = 0};
    bool failed = false;
    const double s = bench::median_seconds(
        ROUNDS,
        [&] {
            if (a.sort_rows_ex({0, 0, rows - 1, cols - 1}, false, std::span(&level, 1), false)) failed = true;
        },
        [&] { a.undo_step(); });
    std::printf("sort of %u rows by %u column%s as one step: %.1f ms%s\n", rows, cols, cols > 1 ? "s" : "", s * 1e3,
                failed ? " (failed)" : "");
}

void replace_all() {
    constexpr std::uint32_t ROWS = 100'000;
    app::App a = make_app();
    fill(a, ROWS, 2);
    std::uint32_t replaced = 0;
    const double s = bench::median_seconds(
        ROUNDS,
        [&] {
            auto n = a.replace_all("груша", "слива", {});
            replaced = n ? *n : 0;
        },
        [&] { a.undo_step(); });
    std::printf("replace-all over %u cells as one step (%u replaced): %.1f ms\n", ROWS * 2, replaced, s * 1e3);
}

}  // namespace

int main() {
    sort_rows(200'000, 1);
    sort_rows(100'000, 2);
    replace_all();
    const std::string cmd = "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/sort_peers.py' " + std::to_string(SEED) +
                            " " + std::to_string(ROUNDS);
    if (std::system(cmd.c_str()) != 0) std::printf("peer run failed\n");
}

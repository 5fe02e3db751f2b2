// The data tools at their caps: a three-level sort of 200,000 cells (one
// column, and two columns of 100,000 rows) as the sort dialog's OK runs it,
// duplicate removal over 200,000 rows of one column with half of them
// repeated, and subtotals over 100,000 rows in 1,000 groups; each one step
// undone between rounds. LibreOffice Calc's sort, standard filter skipping
// duplicates and applySubTotals of the same cells, and python3's
// dict.fromkeys over the lower-cased texts, follow in the same run.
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
constexpr std::uint32_t SEED = 20261231;

using bench::make_app;

std::uint32_t mix(std::uint32_t i, std::uint32_t col) {
    return (i * 2654435761u + col * 40503u + SEED) % 1'000'003u;
}

// The same cells the peers build.
std::string cell(std::uint32_t i, std::uint32_t col) {
    static const char* words[] = {"арбуз", "Банан", "вишня", "груша", "Дыня", "инжир", "киви", "лимон"};
    const std::uint32_t x = mix(i, col);
    if (x % 2 == 0) return std::to_string(x % 100'000);
    return std::string(words[x % 8]) + " " + std::to_string(x % 977);
}

void sort_levels(std::uint32_t rows, std::uint32_t cols) {
    app::App a = make_app();
    {
        auto batch = a.book.batch();
        for (std::uint32_t r = 0; r < rows; ++r)
            for (std::uint32_t c = 0; c < cols; ++c) (void)a.book.set_input(0, r, c, cell(r, c));
    }
    const std::vector<app::SortLevel> levels = {
        {.key = 0}, {.key = cols - 1, .ascending = false}, {.key = 0, .ascending = false}};
    bool failed = false;
    const double s = bench::median_seconds(
        ROUNDS,
        [&] {
            failed = failed || a.sort_rows_ex({0, 0, rows - 1, cols - 1}, false, levels, false);
        },
        [&] { a.undo_step(); });
    std::printf("sort of %u rows by %u column%s, three levels, as one step: %.1f ms%s\n", rows, cols,
                cols > 1 ? "s" : "", s * 1e3, failed ? " (failed)" : "");
}

void dedup() {
    constexpr std::uint32_t ROWS = 200'000;
    app::App a = make_app();
    {
        auto batch = a.book.batch();
        // Row i repeats row i - 100,000 in the second half.
        for (std::uint32_t r = 0; r < ROWS; ++r) (void)a.book.set_input(0, r, 0, "ключ " + std::to_string(r % 100'000));
    }
    app::DedupCount n{};
    const std::uint32_t cols[] = {0};
    const double s = bench::median_seconds(
        ROUNDS,
        [&] {
            auto done = a.remove_duplicates({0, 0, ROWS - 1, 0}, false, cols);
            if (done) n = *done;
        },
        [&] { a.undo_step(); });
    std::printf("remove duplicates over %u rows (%u removed) as one step: %.1f ms\n", ROWS, n.removed, s * 1e3);
}

void subtotals() {
    constexpr std::uint32_t ROWS = 100'000, GROUPS = 1'000;
    app::App a = make_app();
    {
        auto batch = a.book.batch();
        (void)a.book.set_input(0, 0, 0, "Ключ");
        (void)a.book.set_input(0, 0, 1, "Сумма");
        for (std::uint32_t r = 1; r <= ROWS; ++r) {
            (void)a.book.set_input(0, r, 0, "группа " + std::to_string((r - 1) / (ROWS / GROUPS)));
            (void)a.book.set_input(0, r, 1, std::to_string(mix(r, 1) % 1000));
        }
    }
    app::SubtotalsDialog d;
    d.region = {0, 0, ROWS, 1};
    d.checks = {false, true};
    std::uint32_t groups = 0;
    const double s = bench::median_seconds(
        ROUNDS,
        [&] {
            auto done = a.apply_subtotals(d, false);
            groups = done ? *done : 0;
        },
        [&] { a.undo_step(); });
    std::printf("subtotals over %u rows (%u groups) as one step: %.1f ms\n", ROWS, groups, s * 1e3);
}

}  // namespace

// No argument runs every row; "sort", "dedup" or "subtotals" runs that row
// alone, the peers' row too.
int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "sort") {
        sort_levels(200'000, 1);
        sort_levels(100'000, 2);
    }
    if (only.empty() || only == "dedup") dedup();
    if (only.empty() || only == "subtotals") subtotals();
    const std::string cmd = "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/tools_peers.py' " + std::to_string(SEED) +
                            " " + std::to_string(ROUNDS) + (only.empty() ? "" : " " + only);
    if (std::system(cmd.c_str()) != 0) std::printf("peer run failed\n");
}

// The window's undo history: undoing one cell step of 4,095 changes with
// its recalculation beside Calc's undo of the same block, and pushing and
// weighing a whole-workbook step of a 100,000-row workbook.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "median.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace {

namespace app = tavrinel_vizaza::app;
namespace book = tavrinel_vizaza::book;

constexpr int ROUNDS = 7;
constexpr std::uint32_t BLOCK_ROWS = 63;
constexpr std::uint32_t BLOCK_COLS = 65;  // 4,095 cells
constexpr std::uint32_t BIG_ROWS = 100'000;

using bench::make_app;

// The totals are applied before the block, which leaves the block as the newest step. Undoing once
// therefore removes the block alone, and the totals that stay behind must be recalculated.
void undo_cells() {
    app::App a = make_app();
    // A total per row over the block, so the undo recalculates something.
    std::vector<app::Edit> sums;
    // Row 0 gets =SUM(A1:BM1). BM is the 65th column, the last of the block, and the total sits at
    // zero-based column 66, leaving one blank column between them.
    for (std::uint32_t r = 0; r < BLOCK_ROWS; ++r)
        sums.push_back(app::Edit{.input = "=SUM(A" + std::to_string(r + 1) + ":BM" + std::to_string(r + 1) + ")",
                                 .row = r,
                                 .col = BLOCK_COLS + 1});
    (void)a.apply(std::move(sums));
    // The cells hold consecutive numbers, from 0 at the top left to 62 * 65 + 64 = 4094 at the
    // bottom right.
    std::vector<app::Edit> block;
    for (std::uint32_t r = 0; r < BLOCK_ROWS; ++r)
        for (std::uint32_t c = 0; c < BLOCK_COLS; ++c)
            block.push_back(app::Edit{.input = std::to_string(r * BLOCK_COLS + c), .row = r, .col = c});
    (void)a.apply(std::move(block));
    // The redo puts the block back after an undo, so the next round has the same step to take
    // away.
    const double s = bench::median_seconds(
        ROUNDS, [&] { a.undo_step(); }, [&] { a.redo_step(); });
    std::printf("undo of one step of %u cells with its recalculation: %.2f ms\n", BLOCK_ROWS * BLOCK_COLS, s * 1e3);
}

void whole_book() {
    app::App a = make_app();
    {
        // The inner scope ends the batch before the first measurement, so filling the book is not
        // part of it.
        auto batch = a.book.batch();
        for (std::uint32_t r = 0; r < BIG_ROWS; ++r) {
            (void)a.book.set_input(0, r, 0, std::to_string(r));
            (void)a.book.set_input(0, r, 1, "строка " + std::to_string(r));
            (void)a.book.set_input(0, r, 2, "=A" + std::to_string(r + 1) + "*2");
        }
    }
    // Measured alone so that the later figure for keeping a copy can be split into the snapshot
    // and the weighing.
    const double snap = bench::median_seconds(ROUNDS, [&] { (void)a.book.snapshot(); });
    std::vector<book::Kept> copies;
    const double keep = bench::median_seconds(ROUNDS, [&] {
        // A copy that could not be kept is skipped, though its time still counts.
        auto k = book::keep(a.book);
        if (k) copies.push_back(std::move(*k));
    });
    std::size_t next = 0;
    const double push = bench::median_seconds(ROUNDS, [&] {
        // The pushes reuse the copies made above, and the index wraps round if there are more
        // pushes than copies.
        const book::Kept& k = copies[next++ % copies.size()];
        a.push_step(app::step::WholeBook{k, k, 0, 0});
    });
    // The last time takes the snapshot out of the keep and adds the push: with a snapshot of 10
    // ms, a keep of 12 ms and a push of 0.1 ms it prints 2.10 ms.
    std::printf(
        "whole-workbook step, %u rows: snapshot %.2f ms, snapshot and weight %.2f ms, push %.3f ms; "
        "beyond the snapshot %.2f ms (%llu bytes kept)\n",
        BIG_ROWS, snap * 1e3, keep * 1e3, push * 1e3, (keep - snap + push) * 1e3,
        static_cast<unsigned long long>(copies.empty() ? 0 : copies.front().bytes));
}

}  // namespace

int main() {
    undo_cells();
    whole_book();
    // The block's size and the round count go to the script as arguments, so changing the
    // constants changes both sides.
    const std::string cmd = "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/history_peers.py' " +
                            std::to_string(BLOCK_ROWS) + " " + std::to_string(BLOCK_COLS) + " " +
                            std::to_string(ROUNDS);
    if (std::system(cmd.c_str()) != 0) std::printf("peer run failed\n");
}

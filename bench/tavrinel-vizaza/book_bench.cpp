// The workbook adapter over a 100,000-row workbook: opening it, and the
// reads one frame makes of its visible block, beside the same reads made
// straight through the kernel calls and beside the peers' (book_peers.py).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "book_fixture.h"
#include "median.h"
#include "shell.h"
#include "tavrinel-vizaza/bridge/core.h"

namespace {

using tavrinel_vizaza::book::Book;
namespace fs = std::filesystem;

// Times opening the large workbook, then reads one visible block again and again, once through
// Book and once through the kernel's C calls on the same handle, and prints the difference as a
// percentage. Both readers add up what they get into one checksum, which is printed at the end so
// that the reads cannot be optimized away. The peers' script runs last, on the same two workbook
// files.
constexpr int ROUNDS = 5;
// The block is rows 50,000 to 50,059 and columns 0 to 29, 1,800 cells in all, so a frame makes
// 3,600 cell reads and one style read.
constexpr std::uint32_t TOP = 50'000, ROWS = 60, COLS = 30;

// What one frame reads of the visible block through the adapter.
std::size_t frame_through_book(const Book& b) {
    std::size_t bytes = 0;
    for (std::uint32_t r = TOP; r < TOP + ROWS; ++r)
        for (std::uint32_t c = 0; c < COLS; ++c) {
            bytes += b.text(0, r, c).size();
            bytes += b.value(0, r, c).index();
        }
    // The range's last row and column are inclusive, hence the minus one on both.
    bytes += b.range_styles(0, TOP, 0, TOP + ROWS - 1, COLS - 1).size();
    return bytes;
}

// The same reads straight through the kernel's calls.
std::size_t frame_direct(const TavrinelBook* h) {
    std::size_t bytes = 0;
    char text[128];
    // Allocated in each frame, so the direct figure includes the cost of a result buffer.
    std::vector<TavrinelCellStyle> styles(ROWS * COLS);
    for (std::uint32_t r = TOP; r < TOP + ROWS; ++r)
        for (std::uint32_t c = 0; c < COLS; ++c) {
            std::uint64_t length = 0;
            if (tavrinel_book_cell_text(h, 0, r, c, text, sizeof text, &length) == 0) bytes += length;
            // Starts at zero, so a call that leaves it untouched adds nothing to the sum.
            std::int32_t kind = 0;
            double number = 0;
            (void)tavrinel_book_cell_value(h, 0, r, c, &kind, &number);
            bytes += static_cast<std::size_t>(kind);
        }
    if (tavrinel_book_range_styles(h, 0, TOP, 0, TOP + ROWS - 1, COLS - 1, styles.data(), styles.size()) == 0)
        bytes += styles.size();
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const auto fixture = bench::book_fixture();
    if (!fixture) return 1;
    const fs::path &big = fixture->big, &small = fixture->small;
    const std::string bench_dir = BENCH_DIR;
    std::printf("load average: %s", (bench::load_average() + "\n").c_str());

    (void)Book::open(small.string());  // starts what an open starts once
    // The workbook is local to the callback, so each round also includes closing it.
    const double open = bench::median_seconds(ROUNDS, [&] {
        auto b = Book::open(big.string());
        if (!b) {
            std::fprintf(stderr, "%s\n", b.error().c_str());
            std::exit(1);
        }
    });
    std::printf("Book::open of 100,000 x 10: %.0f ms\n", open * 1e3);

    auto b = Book::open(big.string());
    if (!b) return 1;
    // Runs both readers once before timing, so neither is charged for first-use work.
    std::size_t sink = frame_through_book(*b) + frame_direct(b->handle());
    constexpr int FRAMES = 200;
    const double through = bench::median_seconds(ROUNDS, [&] {
        for (int i = 0; i < FRAMES; ++i) sink += frame_through_book(*b);
    });
    const double direct = bench::median_seconds(ROUNDS, [&] {
        for (int i = 0; i < FRAMES; ++i) sink += frame_direct(b->handle());
    });
    // A round covers 200 frames, so its time is divided by FRAMES. For example, 1.2 ms through
    // Book against 1.0 ms direct prints +20 %.
    std::printf("one frame's 60 x 30 block (texts, values, styles): %.3f ms through Book, %.3f ms direct (%+.0f %%)\n",
                through * 1e3 / FRAMES, direct * 1e3 / FRAMES, (through / direct - 1) * 100);

    // The optional first argument sets the rounds for the peers only; ours stay at ROUNDS.
    const int peer_rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    std::printf("%s", bench::shell("/usr/bin/python3 " + bench_dir + "/book_peers.py '" + big.string() + "' '" +
                                   small.string() + "' " + std::to_string(peer_rounds))
                          .c_str());
    std::printf("load average after: %s(checksum %zu)\n", (bench::load_average() + "\n").c_str(), sink);
    return 0;
}

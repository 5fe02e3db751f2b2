// Formula shifting, axis queries and block text beside the peers the
// program's users would otherwise reach for.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "median.h"
#include "tavrinel-vizaza/model/grid.h"
#include "tavrinel-vizaza/model/refs.h"

namespace {

constexpr int ROUNDS = 7;
constexpr std::size_t FORMULAS_COUNT = 1'000'000;

// Each iteration takes the next table line, wrapping with the modulo, so the million calls reuse
// the file's formulas in turn. The file is read before the clock starts.
void shifting() {
    std::ifstream in(FORMULAS);
    std::vector<std::string> table;
    for (std::string line; std::getline(in, line);) table.push_back(line);
    // The sum keeps growing across the timed passes, so the printed byte count covers them
    // together, not a single pass.
    std::size_t bytes = 0;
    const double s = bench::median_seconds(3, [&] {
        for (std::size_t i = 0; i < FORMULAS_COUNT; ++i)
            bytes += tavrinel_vizaza::refs::shift_formula(table[i % table.size()], 3, 1).size();
    });
    // The median is in seconds for the whole million: 0.5 would print as 500.0 ms and 0.500 us per
    // formula.
    std::printf("shift_formula, %zu formulas: %.1f ms, %.3f us per formula (%zu bytes out)\n", FORMULAS_COUNT, s * 1e3,
                s * 1e6 / FORMULAS_COUNT, bytes);
}

void axis() {
    tavrinel_vizaza::grid::Axis a;
    a.count = 1'048'576;
    a.default_size = 20;
    a.min_size = 2;
    a.max_size = 400;
    // A fixed seed gives the same sizes and the same queries on each run, so timings can be
    // compared.
    std::mt19937 rng(5);
    // Sizes are whole numbers from 5 to 104, inside the 2 to 400 bounds set above. The same index
    // can be drawn twice, so slightly fewer than 10,000 entries may differ from the default.
    for (int i = 0; i < 10'000; ++i) a.set_size(rng() % a.count, 5 + static_cast<float>(rng() % 100));
    // Done ahead of the timing, so the first query round does not pay for the build.
    a.pos(0);  // builds the index
    constexpr int QUERIES = 1'000'000;
    std::vector<std::uint32_t> at(QUERIES);
    // The indices are drawn beforehand to keep the generator's cost out of the query time.
    for (auto& x : at) x = rng() % a.count;
    double sum = 0;
    const double q = bench::median_seconds(ROUNDS, [&] {
        // x * 20 is where entry x would start if all entries had the default size, so the lookups
        // spread over nearly the whole axis.
        for (std::uint32_t x : at) sum += a.pos(x) + static_cast<float>(a.index_at(static_cast<float>(x) * 20));
    });
    std::printf("axis pos + index_at: %.3f us per pair (checksum %g)\n", q * 1e6 / QUERIES, sum);
    std::uint32_t k = 0;
    const double r = bench::median_seconds(ROUNDS, [&] {
        // Steps through entries 0, 7919, 15838 and so on, so successive rounds change different
        // entries; asking for the end position then needs the sizes before it to be up to date.
        a.set_size(k++ * 7919 % a.count, 33);
        sum += a.pos(a.count);
    });
    std::printf("axis rebuild after one change: %.3f ms\n", r * 1e3);
}

void block_text() {
    tavrinel_vizaza::grid::Block b(1000, std::vector<std::string>(200));
    // Columns 0, 3, 6 up to 198 hold text with a semicolon and quotes, which makes 67 of the 200;
    // the other 133 hold a decimal-comma number.
    for (auto& row : b)
        for (std::size_t c = 0; c < row.size(); ++c) row[c] = c % 3 ? "12,5" : "Текст; с \"кавычками\"";
    std::size_t bytes = 0;
    const double s = bench::median_seconds(ROUNDS, [&] { bytes += tavrinel_vizaza::grid::to_tsv(b).size(); });
    std::printf("to_tsv, 200,000 cells: %.2f ms\n", s * 1e3);
}

}  // namespace

int main() {
    shifting();
    axis();
    block_text();
    // The child process writes to the same output, so buffered lines must go out first or they
    // could land after the peer's when output is redirected.
    std::fflush(stdout);
    // openpyxl takes minutes over the million: the same table, a tenth of the
    // count, compared per formula.
    const std::string cmd = "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/peers.py' '" + FORMULAS + "' " +
                            std::to_string(FORMULAS_COUNT / 10) + " 3";
    if (std::system(cmd.c_str()) != 0) std::printf("peer run failed\n");
}

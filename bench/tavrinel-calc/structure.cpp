// Workbook structure costs, side by side with HyperFormula under node:
// defining 10,000 names and recalculating once (a file reader's path), and
// inserting one row at the top of a 200,000-formula workbook, then recalculating.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../common/median.h"
#include "tavrinel-calc/book/book.h"

namespace {

using Clock = std::chrono::steady_clock;
using tavrinel_calc::book::NameDefinition;
using tavrinel_calc::book::Workbook;

constexpr int kNames = 10'000;
constexpr int kRows = 40'000;  // five formula columns: 200,000 formulas
constexpr int kRuns = 3;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

std::string row_text(int r, int c) {
    std::string R = std::to_string(r), P = std::to_string(r > 1 ? r - 1 : 1);
    switch (c) {
        case 0:
            return std::to_string(r % 97);
        case 1:
            return "=A" + R + "*2+1";
        case 2:
            return "=B" + R + "+A" + P;
        case 3:
            return "=IF(C" + R + ">100,C" + R + "-B" + R + ",C" + R + "+B" + R + ")";
        case 4:
            return "=(D" + R + "+B" + R + ")/2";
        default:
            return "=B" + R + "*C" + R + "-D" + R + "+E" + P;
    }
}

// Sheet1 holds constants in A and a formula reading name k in B, row by row.
Workbook names_book() {
    Workbook wb;
    wb.add_sheet("Sheet1");
    for (int k = 0; k < kNames; ++k) {
        wb.set_value(0, std::uint32_t(k), 0, tavrinel_calc::value::Value(double(k % 13)));
        (void)wb.set_input(0, std::uint32_t(k), 1, "=Name_" + std::to_string(k) + "*2");
    }
    wb.recalc();
    return wb;
}

std::vector<NameDefinition> definitions() {
    std::vector<NameDefinition> defs;
    for (int k = 0; k < kNames; ++k)
        defs.push_back({"Name_" + std::to_string(k), std::nullopt, "=Sheet1!$A$" + std::to_string(k + 1)});
    return defs;
}

using bench::median;

void ours(bool names, int runs) {
    std::vector<double> bulk{0}, insert;
    for (int run = 0; names && run < kRuns; ++run) {
        Workbook wb = names_book();
        auto t0 = Clock::now();
        (void)wb.define_names(definitions());
        wb.recalc();
        bulk.push_back(ms_since(t0));
    }
    Workbook big;
    big.add_sheet("Sheet1");
    for (int r = 1; r <= kRows; ++r)
        for (int c = 0; c < 6; ++c) (void)big.set_input(0, std::uint32_t(r - 1), std::uint32_t(c), row_text(r, c));
    big.recalc();
    for (int run = 0; run < runs; ++run) {
        auto t0 = Clock::now();
        (void)big.insert_rows(0, 0, 1);
        double edit = ms_since(t0);
        big.recalc();
        insert.push_back(ms_since(t0));
        if (!names) std::printf("edit %.1f ms, recalc %.1f ms\n", edit, insert.back() - edit);
    }
    std::printf("tavrinel  define %d names + recalc %9.1f ms   insert row at top of %d formulas + recalc %8.1f ms\n",
                kNames, median(bulk), kRows * 5, median(insert));
}

}  // namespace

// With "insert", only our insertion is timed (for profiling).
int main(int argc, char** argv) {
    bool insert_only = argc > 1 && std::string(argv[1]) == "insert";
    // Profiling runs repeat the insertion, so that it outweighs building the book.
    ours(!insert_only, insert_only ? 30 : kRuns);
    if (insert_only) return 0;
    std::string module = std::string(TAVRINEL_DEPS_DIR) + "/node_modules/hyperformula/package.json";
    if (!std::ifstream(module)) {
        std::printf("hyperformula not installed (tools/setup)\n");
        return 0;
    }
    std::fflush(stdout);
    std::string cmd = "DEPS_DIR='" + std::string(TAVRINEL_DEPS_DIR) + "' node --max-old-space-size=8192 '" +
                      HF_STRUCTURE_SCRIPT + "' " + std::to_string(kNames) + " " + std::to_string(kRows) + " " +
                      std::to_string(kRuns);
    if (std::system(cmd.c_str()) != 0) std::printf("hyperformula run failed\n");
}

// Aggregates, conditional aggregates and distribution calls: full
// recalculation of 100,000 formula cells over 100,000 data rows, side by side
// with HyperFormula under node on the same generated sheets.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../common/median.h"
#include "numeric_sheets.h"
#include "tavrinel-calc/book/book.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

constexpr int kRuns = 5;  // full recalculations; the median is reported

using bench::median;

// Returns the median full recalculation in milliseconds.
double ours(const std::string& name) {
    tavrinel_calc::book::Workbook wb;
    wb.add_sheet("Sheet1");
    auto t0 = Clock::now();
    numeric_bench::generate(name, [&](int r, int c, const std::string& text) {
        (void)wb.set_input(0, std::uint32_t(r), std::uint32_t(c), text);
    });
    wb.recalc();
    double first = ms_since(t0);
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        wb.mark_all_dirty();
        t0 = Clock::now();
        wb.recalc();
        runs.push_back(ms_since(t0));
    }
    // A spot check that the sheet computed: the last formula's value.
    auto last = wb.value(0, numeric_bench::kRows - 1, name == "aggregates" ? 3 : 2);
    std::printf("tavrinel  %-12s load+calc %9.1f ms  full recalc %9.1f ms (median of %d)  last value %s\n",
                name.c_str(), first, median(runs), kRuns,
                last.is_number() ? std::to_string(last.number()).c_str() : "not a number");
    std::fflush(stdout);
    return median(runs);
}

// Runs the node side; returns its median full recalculation, or 0.
double theirs(const std::string& name) {
    std::string module = std::string(TAVRINEL_DEPS_DIR) + "/node_modules/hyperformula/package.json";
    if (!std::ifstream(module)) {
        std::printf("hyperformula not installed (tools/setup)\n");
        return 0;
    }
    std::string path = "/tmp/bench-calc-numeric-" + name + ".tsv";
    {
        std::ofstream f(path);
        numeric_bench::generate(
            name, [&](int r, int c, const std::string& text) { f << r << '\t' << c << '\t' << text << '\n'; });
    }
    std::string cmd = "DEPS_DIR='" + std::string(TAVRINEL_DEPS_DIR) + "' node --max-old-space-size=8192 '" +
                      HF_NUMERIC_SCRIPT + "' '" + path + "' '" + name + "' " + std::to_string(kRuns);
    double full = 0;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char line[512];
        while (fgets(line, sizeof line, p)) {
            std::fputs(line, stdout);
            if (const char* at = std::strstr(line, "full recalc")) full = std::atof(at + 11);
        }
        if (pclose(p) != 0) std::printf("hyperformula run failed\n");
    }
    std::remove(path.c_str());
    return full;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> names = {"aggregates", "distributions"};
    if (argc > 1) names.assign(argv + 1, argv + argc);
    for (const auto& n : names) {
        double mine = ours(n);
        double other = theirs(n);
        if (mine > 0 && other > 0)
            std::printf("ratio     %-12s HyperFormula / tavrinel = %.1f\n", n.c_str(), other / mine);
        std::fflush(stdout);
    }
}

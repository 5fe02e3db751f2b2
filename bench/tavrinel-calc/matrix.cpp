// MMULT, MINVERSE and MDETERM over large generated matrices, side by side with
// numpy on one thread (OPENBLAS_NUM_THREADS=1) over the same numbers.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tavrinel-base/cpu.h"
#include "tavrinel-calc/book.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 3;  // the median is reported

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The same numbers numpy builds: a pseudo-random matrix in [-0.5, 0.5) plus
// the identity, exact in binary floating point.
std::string operand(int n, int offset) {
    std::string s = std::to_string(n);
    return "(MOD(SEQUENCE(" + s + "," + s + ")*7919+" + std::to_string(offset) + ",1000)/1000-0.5+MUNIT(" + s + "))";
}

struct Timed {
    double ms;
    std::string value;
};

Timed run(const std::string& formula) {
    tavrinel_calc::book::Workbook wb;
    wb.add_sheet("Sheet1");
    (void)wb.set_input(0, 0, 0, formula);
    wb.recalc();
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        wb.mark_all_dirty();
        auto t0 = Clock::now();
        wb.recalc();
        runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    auto v = wb.value(0, 0, 0);
    char text[64];
    if (v.is_number())
        std::snprintf(text, sizeof text, "%.12g", v.number());
    else
        std::snprintf(text, sizeof text, "not a number");
    return {median(runs), text};
}

struct Case {
    std::string name;
    std::string formula, baseline;  // the baseline builds the same operands only
};

Case make(const std::string& kind, int n) {
    std::string a = operand(n, 0), b = operand(n, 13);
    std::string name = kind + "-" + std::to_string(n);
    if (kind == "mmult") return {name, "=SUM(MMULT(" + a + "," + b + "))", "=SUM(" + a + ")+SUM(" + b + ")"};
    if (kind == "minverse") return {name, "=SUM(MINVERSE(" + a + "))", "=SUM(" + a + ")"};
    return {name, "=MDETERM(" + a + ")", "=SUM(" + a + ")"};
}

double ours(const Case& c, bool portable) {
    tavrinel_base::cpu::force_portable(portable);
    Timed all = run(c.formula), base = run(c.baseline);
    tavrinel_base::cpu::force_portable(false);
    double net = all.ms - base.ms;
    std::printf("tavrinel  %-14s %9.1f ms (median of %d, %s tile; %.1f ms with building the operands)  value %s\n",
                c.name.c_str(), net, kRuns,
                portable ? "portable" : (tavrinel_base::cpu::probed().avx2 ? "avx2" : "portable"), all.ms,
                all.value.c_str());
    std::fflush(stdout);
    return net;
}

double theirs(const std::vector<Case>& cases) {
    if (std::system("/usr/bin/python3 -c 'import numpy' > /dev/null 2>&1") != 0) {
        std::printf("numpy not installed (tools/setup)\n");
        return 0;
    }
    // Older OpenBLAS builds need OPENBLAS_CORETYPE on some processors; a
    // current one runs slower with it, so it is unset for the peer's run only.
    std::string cmd = "env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS=1 /usr/bin/python3 '" +
                      std::string(NUMPY_MATRIX_SCRIPT) + "'";
    for (const Case& c : cases) cmd += " " + c.name;
    cmd += " " + std::to_string(kRuns);
    return std::system(cmd.c_str());
}

void load_average(const char* when) {
    std::ifstream f("/proc/loadavg");
    std::string a, b, c;
    f >> a >> b >> c;
    std::printf("load average %s: %s %s %s\n", when, a.c_str(), b.c_str(), c.c_str());
}

}  // namespace

int main() {
    load_average("before");
    std::vector<Case> cases = {make("mmult", 1000), make("mmult", 2000), make("mmult", 3000), make("minverse", 2000),
                               make("mdeterm", 3000)};
    for (const Case& c : cases) ours(c, false);
    ours(cases[1], true);
    theirs(cases);
    load_average("after");
    return 0;
}

// MMULT, MINVERSE and MDETERM over large generated matrices, side by side with
// numpy on one thread (OPENBLAS_NUM_THREADS=1) over the same numbers.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../common/median.h"
#include "tavrinel-base/cpu.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/functions/math/dense.h"

namespace {

using Clock = std::chrono::steady_clock;
using tavrinel_calc::functions::dense::Dense;
namespace dense = tavrinel_calc::functions::dense;

constexpr int kRuns = 3;  // the median is reported

using bench::median;

// The same numbers numpy builds: a pseudo-random matrix in [-0.5, 0.5) plus
// the identity, exact in binary floating point.
std::string operand(int n, int offset) {
    std::string s = std::to_string(n);
    return "(MOD(SEQUENCE(" + s + "," + s + ")*7919+" + std::to_string(offset) + ",997)/997-0.5+MUNIT(" + s + "))";
}

Dense operand_matrix(std::size_t n, int offset) {
    Dense m(n, n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            m.at(i, j) = std::fmod(double(i * n + j + 1) * 7919 + offset, 997) / 997 - 0.5 + (i == j ? 1 : 0);
    return m;
}

template <class F>
double median_ms(F&& f) {
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        auto t0 = Clock::now();
        f();
        runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return median(runs);
}

const char* tile_name() {
    return tavrinel_base::cpu::features().avx2 ? "avx2" : "portable";
}

// The function bodies' arithmetic on the matrices numpy gets.
void kernel(const std::string& kind, std::size_t n, bool portable) {
    tavrinel_base::cpu::force_portable(portable);
    Dense a = operand_matrix(n, 0), b = operand_matrix(n, 13);
    double check = 0;
    double ms = median_ms([&] {
        if (kind == "mmult") {
            auto c = dense::multiply(a, b);
            check = 0;
            for (double x : c->v) check += x;
        } else if (kind == "minverse") {
            auto c = dense::inverse(a);
            check = 0;
            for (double x : c->v) check += x;
        } else {
            check = *dense::determinant(a);
        }
    });
    std::printf("tavrinel  %-14s %9.1f ms (median of %d, %s tile)  check %.12g\n",
                (kind + "-" + std::to_string(n)).c_str(), ms, kRuns, tile_name(), check);
    std::fflush(stdout);
    tavrinel_base::cpu::force_portable(false);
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
    double ms = median_ms([&] {
        wb.mark_all_dirty();
        wb.recalc();
    });
    auto v = wb.value(0, 0, 0);
    char text[64];
    if (v.is_number())
        std::snprintf(text, sizeof text, "%.12g", v.number());
    else
        std::snprintf(text, sizeof text, "not a number");
    return {ms, text};
}

// The whole formula, operands built by SEQUENCE and friends included.
void formula(int n) {
    std::string a = operand(n, 0), b = operand(n, 13);
    Timed all = run("=SUM(MMULT(" + a + "," + b + "))"), base = run("=SUM(" + a + ")+SUM(" + b + ")");
    std::printf(
        "tavrinel  =SUM(MMULT(..)) %d: %.1f ms (median of %d), of which building the operands %.1f ms  value %s\n", n,
        all.ms, kRuns, base.ms, all.value.c_str());
    std::fflush(stdout);
}

void theirs(const std::vector<std::string>& cases) {
    if (std::system("/usr/bin/python3 -c 'import numpy' > /dev/null 2>&1") != 0) {
        std::printf("numpy not installed (tools/setup)\n");
        return;
    }
    // Debian's numpy runs on whichever BLAS the system's alternative names;
    // OpenBLAS is asked for by its folder. Older OpenBLAS builds need
    // OPENBLAS_CORETYPE on some processors; a current one runs slower with
    // it, so it is unset for the peer's run only.
    std::string blas = "/usr/lib/x86_64-linux-gnu/openblas-pthread";
    std::string path = std::ifstream(blas + "/libblas.so.3") ? "LD_LIBRARY_PATH=" + blas + " " : "";
    std::string cmd = "env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE " + path +
                      "OPENBLAS_NUM_THREADS=1 /usr/bin/python3 '" + std::string(NUMPY_MATRIX_SCRIPT) + "'";
    for (const std::string& c : cases) cmd += " " + c;
    cmd += " " + std::to_string(kRuns);
    if (std::system(cmd.c_str()) != 0) std::printf("numpy run failed\n");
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
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"mmult", 1000}, {"mmult", 2000}, {"mmult", 3000}, {"minverse", 2000}, {"mdeterm", 3000}};
    // Each case runs here and in numpy one after the other, so that both see
    // the same load on a shared machine.
    for (const auto& [kind, n] : cases) {
        kernel(kind, n, false);
        theirs({kind + "-" + std::to_string(n)});
    }
    kernel("mmult", 2000, true);
    formula(2000);
    load_average("after");
    return 0;
}

// Peak memory of formulas that build many large arrays at once: each case
// runs in a child process of its own, and the peak resident size is the
// child's (what /usr/bin/time -v reports as its maximum resident set size).
// The array budget must hold every case well under 2 GB.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/eval/coerce.h"

namespace {

// 39,062 rows of 255 columns: just under the largest array a formula may build.
constexpr const char* kBig = "B1:IV39062";

std::string let_chain(int bindings, bool use_last) {
    std::string f = "=LET(_a0," + std::string(kBig) + "*1";
    for (int i = 1; i < bindings; ++i) f += ",_a" + std::to_string(i) + ",_a" + std::to_string(i - 1) + "+0";
    f += use_last ? ",@_a" + std::to_string(bindings - 1) + ")" : ",1)";
    return f;
}

std::string flat_sum(int terms) {
    std::string f = "=";
    for (int i = 0; i < terms; ++i) f += std::string(i ? "+" : "") + "(" + kBig + "*1)";
    return "=@(" + f.substr(1) + ")";
}

std::string nested_sum(int depth) {
    std::string f = std::string(kBig) + "*1";
    for (int i = 0; i < depth; ++i) f = "(" + f + "+(" + kBig + "*1))";
    return "=@" + f;
}

std::string shown(const tavrinel_calc::value::Value& v) {
    if (v.is_number()) return tavrinel_calc::coerce::general_text(v.number());
    if (v.is_error()) return std::string(tavrinel_calc::value::error_text(v.error()));
    return "?";
}

struct Case {
    const char* name;
    std::string formula;
};

void run_child(const Case& c) {
    tavrinel_calc::book::Workbook wb;
    wb.add_sheet("Sheet1");
    (void)wb.set_input(0, 39'062, 0, "1");  // a used cell beyond the area, as in a real sheet
    auto t0 = std::chrono::steady_clock::now();
    (void)wb.set_input(0, 0, 0, c.formula);
    wb.recalc();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%-26s %-8s %9.0f ms", c.name, shown(wb.value(0, 0, 0)).c_str(), ms);
    std::fflush(stdout);
    std::_Exit(0);
}

}  // namespace

int main() {
    const Case cases[] = {
        {"empty workbook", "=1"},
        {"one 10M array", "=@(" + std::string(kBig) + "*1)"},
        {"LET 8 bindings, 1", let_chain(8, false)},
        {"LET 8 bindings, last", let_chain(8, true)},
        {"LET 60 bindings, last", let_chain(60, true)},
        {"LET 127 bindings, 1", let_chain(127, false)},
        {"flat sum of 12 arrays", flat_sum(12)},
        {"nested sum, 12 levels", nested_sum(12)},
    };
    std::printf("%-26s %-8s %12s %14s\n", "case", "value", "time", "peak RSS");
    for (const Case& c : cases) {
        std::fflush(stdout);
        pid_t pid = fork();
        if (pid == 0) run_child(c);
        int status = 0;
        struct rusage ru {};
        wait4(pid, &status, 0, &ru);
        std::printf(" %10.0f MB%s\n", ru.ru_maxrss / 1024.0,
                    WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "  (failed)");
    }
    return 0;
}

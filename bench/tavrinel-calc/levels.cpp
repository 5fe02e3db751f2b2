// An input read by 200,000 formulas, typed again and recalculated: computed
// in the one-thread dependency order and level by level on the worker pool.
// Shapes: one wide level (each formula reads the input), two levels (a
// second column reads the first), and a chain of 2,000 (a level a formula,
// where the pool has nothing to share).
#include <cstdio>
#include <fstream>
#include <string>

#include "median.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/eval/levels.h"

namespace {

namespace book = tavrinel_calc::book;

constexpr int ROUNDS = 9;

struct Shape {
    const char* name;
    std::uint32_t rows;
    void (*fill)(book::Workbook&, std::uint32_t rows);
};

void wide(book::Workbook& wb, std::uint32_t rows) {
    for (std::uint32_t r = 0; r < rows; ++r) (void)wb.set_input(0, r, 1, "=$A$1*2+" + std::to_string(r) + "/(1+$A$1)");
}

void two_levels(book::Workbook& wb, std::uint32_t rows) {
    for (std::uint32_t r = 0; r < rows / 2; ++r) {
        const std::string row = std::to_string(r + 1);
        (void)wb.set_input(0, r, 1, "=$A$1*2+" + row);
        (void)wb.set_input(0, r, 2, "=IF(B" + row + ">5,B" + row + "&\"x\",SQRT(B" + row + "))");
    }
}

void chain(book::Workbook& wb, std::uint32_t rows) {
    for (std::uint32_t r = 0; r < rows; ++r)
        (void)wb.set_input(0, r, 1, r == 0 ? "=A1+1" : "=B" + std::to_string(r) + "+$A$1");
}

std::string load() {
    std::ifstream f("/proc/loadavg");
    std::string s;
    std::getline(f, s);
    return s;
}

}  // namespace

int main() {
    std::printf("load average: %s\n", load().c_str());
    const Shape shapes[] = {
        {"one level", 200'000, wide},
        {"two levels", 200'000, two_levels},
        {"a chain", 2'000, chain},
    };
    for (const Shape& s : shapes) {
        double ms[2] = {};
        for (int pooled = 0; pooled < 2; ++pooled) {
            book::Workbook wb;
            wb.add_sheet("Sheet1");
            wb.recalc_threads = pooled ? 0 : 1;
            (void)wb.set_input(0, 0, 0, "1");
            s.fill(wb, s.rows);
            wb.recalc();
            int typed = 2;
            ms[pooled] = bench::median_seconds(ROUNDS,
                                               [&] {
                                                   (void)wb.set_input(0, 0, 0, std::to_string(typed++));
                                                   wb.recalc();
                                               }) *
                         1e3;
        }
        std::printf("A1 typed, %s of %u dependents: in turn %.2f ms, on %zu threads %.2f ms\n", s.name, s.rows, ms[0],
                    tavrinel_calc::eval::recalc_threads(book::Workbook()), ms[1]);
    }
    std::printf("load average after: %s\n", load().c_str());
    return 0;
}

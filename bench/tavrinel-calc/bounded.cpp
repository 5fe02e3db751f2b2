// Formulas whose work once grew without bound with their input: wildcard
// searches over the longest text a cell holds (in SEARCH, COUNTIF and MATCH
// over 2,000 such cells), and call trees that never end, which now stop at
// the recalculation's work budget. Medians of five recalculations each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tavrinel-calc/book/book.h"

namespace {

using Clock = std::chrono::steady_clock;
using tavrinel_calc::book::Workbook;

std::string doubling_let(int n) {
    std::string f = "=LET(g_0,LAMBDA(x,x+1)";
    for (int i = 1; i <= n; ++i)
        f += ",g_" + std::to_string(i) + ",LAMBDA(x,g_" + std::to_string(i - 1) + "(g_" + std::to_string(i - 1) +
             "(x)))";
    return f + ",g_" + std::to_string(n) + "(0))";
}

struct Row {
    const char* name;
    std::string formula;
    int long_cells;  // cells B1:Bn holding 32,767 characters ("a"s, every other one ending in "b")
};

void run(const Row& row) {
    std::vector<double> ms;
    std::string shown;
    for (int k = 0; k < 5; ++k) {
        Workbook wb;
        wb.add_sheet("Sheet1");
        for (int r = 0; r < row.long_cells; ++r)
            (void)wb.set_input(0, std::uint32_t(r), 1, r % 2 ? std::string(32766, 'a') + "b" : std::string(32767, 'a'));
        (void)wb.set_input(0, 0, 0, row.formula);
        auto t = Clock::now();
        wb.recalc();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
        auto v = wb.value(0, 0, 0);
        shown = v.is_number()  ? std::to_string(v.number())
                : v.is_error() ? std::string(tavrinel_calc::value::error_text(v.error()))
                               : "?";
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s %10.2f ms   %s\n", row.name, ms[2], shown.c_str());
}

}  // namespace

int main() {
    const Row rows[] = {
        {"SEARCH(\"*\"&REPT(a,250)&\"b\", 32767 a)", "=SEARCH(\"*\"&REPT(\"a\",250)&\"b\",REPT(\"a\",32767))", 0},
        {"SEARCH(\"*b\", 32767 a)", "=SEARCH(\"*b\",REPT(\"a\",32767))", 0},
        {"SEARCH(REPT(a,250)&\"b\", 32766 a & b)", "=SEARCH(REPT(\"a\",250)&\"b\",REPT(\"a\",32766)&\"b\")", 0},
        {"COUNTIF 2,000 x 32767 chars, \"*\"&a*250&\"b\"", "=COUNTIF(B1:B2000,\"*\"&REPT(\"a\",250)&\"b\")", 2000},
        {"MATCH 2,000 x 32767 chars, \"*\"&a*250&\"b\"", "=MATCH(\"*\"&REPT(\"a\",250)&\"b*\",B1:B2000,0)", 2000},
        {"LET of 2^59 calls (to #CALC!)", doubling_let(59), 0},
        {"Fibonacci of 40 by LAMBDA (to #CALC!)", "=LET(f,LAMBDA(f,n,IF(n<2,n,f(f,n-1)+f(f,n-2))),f(f,40))", 0},
    };
    for (const Row& r : rows) run(r);
}

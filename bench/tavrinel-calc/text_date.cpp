// Recalculation of 100,000 cells of text functions on mixed-script text and
// of 100,000 cells of date functions, side by side with HyperFormula under
// node on the same generated sheets.
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tavrinel-calc/book/book.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Latin, Cyrillic, Greek, CJK and characters outside the BMP, so that UTF-16
// positions and UTF-8 bytes part ways.
const char* const kWords[] = {"alpha",  "Beta", "ёлка", "Дом",    "σοφία", "ΟΔΟΣ",
                              "日本語", "中文", "a😀b",  "straße", "x-ray", "река"};

using Put = std::function<void(int, int, const std::string&)>;

// 16,667 rows x 6 formulas: LEFT, MID, FIND, SUBSTITUTE, TEXTJOIN, UPPER.
void text_sheet(const Put& put) {
    for (int r = 1; r <= 16667; ++r) {
        std::string R = std::to_string(r), phrase;
        for (int w = 0; w < 3 + r % 4; ++w) phrase += std::string(w ? " " : "") + kWords[(r * 7 + w * 5) % 12];
        put(r - 1, 0, phrase);
        put(r - 1, 1, std::to_string(1 + r % 9));
        put(r - 1, 2, "=LEFT(A" + R + ",B" + R + ")");
        put(r - 1, 3, "=MID(A" + R + ",B" + R + ",5)");
        put(r - 1, 4, "=FIND(\"a\",A" + R + "&\"a\")");
        put(r - 1, 5, "=SUBSTITUTE(A" + R + ",\" \",\"_\")");
        put(r - 1, 6, "=TEXTJOIN(\",\",TRUE,A" + R + ",B" + R + ")");
        put(r - 1, 7, "=UPPER(A" + R + ")");
    }
}

// 20,000 rows x 5 formulas: EDATE, WEEKNUM, NETWORKDAYS, WORKDAY, YEARFRAC.
void date_sheet(const Put& put) {
    for (int r = 1; r <= 20000; ++r) {
        std::string R = std::to_string(r);
        put(r - 1, 0, std::to_string(36526 + (r * 37) % 9000));
        put(r - 1, 1, std::to_string(1 + r % 12));
        put(r - 1, 2, "=EDATE(A" + R + ",B" + R + ")");
        put(r - 1, 3, "=WEEKNUM(A" + R + ",2)");
        put(r - 1, 4, "=NETWORKDAYS(A" + R + ",A" + R + "+B" + R + "*30)");
        put(r - 1, 5, "=WORKDAY(A" + R + ",B" + R + "*7)");
        put(r - 1, 6, "=YEARFRAC(A" + R + ",A" + R + "+B" + R + "*40,1)");
    }
}

void generate(const std::string& name, const Put& put) {
    name == "text" ? text_sheet(put) : date_sheet(put);
}

// Median of five full recalculations.
void run(const std::string& name) {
    tavrinel_calc::book::Workbook wb;
    wb.add_sheet("Sheet1");
    std::size_t formulas = 0;
    generate(name, [&](int r, int c, const std::string& text) {
        formulas += text[0] == '=';
        (void)wb.set_input(0, std::uint32_t(r), std::uint32_t(c), text);
    });
    wb.recalc();
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        wb.mark_all_dirty();
        auto t0 = Clock::now();
        wb.recalc();
        times.push_back(ms_since(t0));
    }
    std::sort(times.begin(), times.end());
    std::printf("tavrinel  %-5s formulas %7zu  full recalc median %8.1f ms  (min %.1f, max %.1f)\n", name.c_str(),
                formulas, times[2], times[0], times[4]);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> names = {"text", "date"};
    if (argc > 1) names.assign(argv + 1, argv + argc);
    for (const auto& n : names) {
        run(n);
        std::string module = std::string(TAVRINEL_DEPS_DIR) + "/node_modules/hyperformula/package.json";
        if (!std::ifstream(module)) {
            std::printf("hyperformula not installed (tools/setup)\n");
            continue;
        }
        std::string path = "/tmp/bench-text-date-" + n + "-" + std::to_string(::getpid()) + ".tsv";
        {
            std::ofstream f(path);
            generate(n, [&](int r, int c, const std::string& text) { f << r << '\t' << c << '\t' << text << '\n'; });
        }
        std::string cmd = "DEPS_DIR='" + std::string(TAVRINEL_DEPS_DIR) + "' node --max-old-space-size=8192 '" +
                          HF_SCRIPT + "' '" + path + "' '" + n + "'";
        if (std::system(cmd.c_str()) != 0) std::printf("hyperformula run failed\n");
        std::remove(path.c_str());
    }
}

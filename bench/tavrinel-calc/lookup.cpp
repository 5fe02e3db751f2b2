// Lookups, SORT, UNIQUE and SUMIFS over million-row tables, side by side with
// HyperFormula under node on the same generated sheets.
// bench-calc-lookup [--rows N] [--formulas M] [--hf-seconds S] [case ...]
// HyperFormula is stopped after S seconds (default 300) per case: at the full
// sizes it runs for hours.
#include <sys/wait.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "lookup_sheets.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/value.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A value that is neither a number nor an error, such as text, shows as a question mark.
std::string probe_text(const tavrinel_calc::value::Value& v) {
    if (v.is_number()) return std::to_string(v.number());
    if (v.is_error()) return std::string(tavrinel_calc::value::error_text(v.error()));
    return "?";
}

void run(const std::string& name, const bench::LookupSheet& s) {
    tavrinel_calc::book::Workbook wb;
    wb.add_sheet("Sheet1");
    std::size_t formulas = 0;
    auto t0 = Clock::now();
    // Constants arrive as doubles and go in through set_value; formulas arrive as text and need
    // set_input to parse them. Generation is inside the clock, so it counts towards load+calc.
    bench::lookup_sheet(
        name, s, [&](std::int64_t r, int c, double v) { wb.set_value(0, std::uint32_t(r), std::uint32_t(c), v); },
        [&](std::int64_t r, int c, const std::string& text) {
            ++formulas;
            (void)wb.set_input(0, std::uint32_t(r), std::uint32_t(c), text);
        });
    wb.recalc();
    double first = ms_since(t0);
    // The faster of two runs is kept, and marking the cells dirty is not timed.
    double full = 1e18;
    for (int i = 0; i < 2; ++i) {
        wb.mark_all_dirty();
        t0 = Clock::now();
        wb.recalc();
        full = std::min(full, ms_since(t0));
    }
    // The sort and unique sheets hold one formula in D1 whose results run down the column, so D2
    // shows that the spill was filled. The other cases have their first formula in E1.
    bool spills = name == "sort" || name == "unique";
    auto probe = wb.value(0, spills ? 1 : 0, spills ? 3 : 4);
    std::printf("tavrinel  %-14s rows %8lld formulas %7zu  load+calc %9.1f ms  full recalc %9.1f ms  (probe %s)\n",
                name.c_str(), (long long)s.table_rows, formulas, first, full, probe_text(probe).c_str());
    // Flushed so that this line comes before what the node process prints to the same stdout.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    bench::LookupSheet s;
    int hf_seconds = 300;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // The bound check on each option keeps the step to its value inside argv. Arguments that
        // match no option are taken as case names.
        if (a == "--rows" && i + 1 < argc)
            s.table_rows = std::atoll(argv[++i]);
        else if (a == "--formulas" && i + 1 < argc)
            s.formulas = std::atoll(argv[++i]);
        else if (a == "--hf-seconds" && i + 1 < argc)
            hf_seconds = std::atoi(argv[++i]);
        else
            names.push_back(a);
    }
    if (names.empty())
        names = {"vlookup-exact", "xlookup-exact", "match-exact", "vlookup-approx",
                 "match-approx",  "sort",          "unique",      "sumifs"};
    std::string module = std::string(TAVRINEL_DEPS_DIR) + "/node_modules/hyperformula/package.json";
    bool have_hf = bool(std::ifstream(module));
    for (const auto& n : names) {
        run(n, s);
        if (!have_hf) {
            std::printf("hyperformula not installed (tools/setup)\n");
            continue;
        }
        // Both sizes are handed over so that the node side builds the same sheet, and timeout
        // stops it after hf_seconds.
        std::string cmd = "DEPS_DIR='" + std::string(TAVRINEL_DEPS_DIR) + "' timeout " + std::to_string(hf_seconds) +
                          " node --max-old-space-size=8192 '" + HF_LOOKUP_SCRIPT + "' '" + n + "' " +
                          std::to_string(s.table_rows) + " " + std::to_string(s.formulas);
        int rc = std::system(cmd.c_str());
        // The timeout command exits with 124 when it had to stop its child, so this is tested
        // before the general failure. WEXITSTATUS means something only after a normal exit, hence
        // WIFEXITED first.
        if (rc != 0 && WIFEXITED(rc) && WEXITSTATUS(rc) == 124)
            std::printf("hyperfml  %-14s did not finish within %d s\n", n.c_str(), hf_seconds);
        else if (rc != 0)
            std::printf("hyperformula run failed\n");
        std::fflush(stdout);
    }
}

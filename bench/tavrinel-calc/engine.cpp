// Full recalculation, one-cell edits and memory per formula cell, side by side
// with HyperFormula under node on the same generated sheets.
#include <malloc.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "sheets.h"
#include "tavrinel-calc/book/book.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Bytes of heap in use (small blocks and mapped large ones).
double heap_bytes() {
    struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
}

// Read between an edit and the recalc that follows, this tells how many cells the edit left
// waiting.
std::size_t pending(const tavrinel_calc::book::Workbook& wb) {
    return wb.dirty.size();
}

void run(const std::string& name) {
    // The baseline is taken before the workbook exists, so the growth measured after the first
    // recalc covers constants, formulas and computed values alike.
    double before = heap_bytes();
    tavrinel_calc::book::Workbook wb;
    wb.add_sheet("Sheet1");
    std::size_t formulas = 0;
    auto t0 = Clock::now();
    // The texts are generated while the clock runs, so the load figure includes that work as well
    // as the entry of the cells.
    bench::generate(name, [&](int r, int c, const std::string& text) {
        formulas += text[0] == '=';
        (void)wb.set_input(0, std::uint32_t(r), std::uint32_t(c), text);
    });
    double load = ms_since(t0);
    t0 = Clock::now();
    wb.recalc();
    double first = ms_since(t0);
    double after = heap_bytes();
    // Keeps the fastest of three runs, starting from a number far above a real timing. Marking the
    // cells dirty stays outside the clock.
    double full = 1e18;
    for (int i = 0; i < 3; ++i) {
        wb.mark_all_dirty();
        t0 = Clock::now();
        wb.recalc();
        full = std::min(full, ms_since(t0));
    }
    // The indexes are declared outside the block so that the parsed tree is gone before the edit
    // is timed.
    auto [er, ec] = std::pair<std::uint32_t, std::uint32_t>{0, 0};
    {
        auto a = tavrinel_calc::ast::parse_cell(bench::edit_cell(name));
        er = a->row.index;
        ec = a->col.index;
    }
    t0 = Clock::now();
    wb.set_value(0, er, ec, tavrinel_calc::value::Value(5.0));
    // Must sit between the edit and the recalc: it reports what the edit alone marked.
    std::size_t dependants = pending(wb);
    wb.recalc();
    double edit = ms_since(t0);
    std::printf(
        "tavrinel  %-6s formulas %8zu  load+calc %8.1f ms  full recalc %8.1f ms  edit %7.2f ms (%zu dependants of %zu) "
        " "
        "memory %6.0f B/formula\n",
        name.c_str(), formulas, load + first, full, edit, dependants, formulas,
        formulas ? (after - before) / double(formulas) : 0.0);
    std::fflush(stdout);
}

// The same sheet entered as a file reader would: constants cell by cell,
// formulas in one batch.
void run_bulk(const std::string& name) {
    std::vector<std::string> texts;
    std::vector<tavrinel_calc::book::FormulaText> batch;
    tavrinel_calc::book::Workbook wb;
    wb.add_sheet("Sheet1");
    bench::generate(name, [&](int r, int c, const std::string& text) {
        if (text[0] == '=') {
            texts.push_back(text);
            batch.push_back({std::uint32_t(r), std::uint32_t(c), {}});
        } else {
            (void)wb.set_input(0, std::uint32_t(r), std::uint32_t(c), text);
        }
    });
    // Texts are attached only once both vectors have stopped growing. Growth of texts moves its
    // strings, and a view taken earlier would point at the old storage. Entry i of batch belongs
    // to entry i of texts because the two are pushed together.
    for (std::size_t i = 0; i < batch.size(); ++i) batch[i].text = texts[i];
    auto t0 = Clock::now();
    (void)wb.set_formulas(0, batch);
    // Covers set_formulas alone, as the constants went in during generation. Milliseconds times
    // 1e6 gives nanoseconds, so 200 ms for 100,000 formulas prints as 2,000 ns each.
    double entry = ms_since(t0);
    t0 = Clock::now();
    wb.recalc();
    double first = ms_since(t0);
    std::printf("tavrinel  %-6s bulk entry %8.1f ms (%6.0f ns/formula)  + first recalc %8.1f ms\n", name.c_str(), entry,
                batch.empty() ? 0.0 : entry * 1e6 / double(batch.size()), first);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> names = {"mixed", "chain", "grid"};
    if (argc > 1) names.assign(argv + 1, argv + argc);
    for (const auto& n : names) {
        run(n);
        run_bulk(n);
        std::string module = std::string(TAVRINEL_DEPS_DIR) + "/node_modules/hyperformula/package.json";
        if (!std::ifstream(module)) {
            std::printf("hyperformula not installed (tools/setup)\n");
            continue;
        }
        // The same sheet, written out by the same generator, for the node side.
        std::string path = "/tmp/bench-calc-" + n + ".tsv";
        {
            // The inner block closes the stream, which writes out its buffer before node opens the
            // file.
            std::ofstream f(path);
            bench::generate(
                n, [&](int r, int c, const std::string& text) { f << r << '\t' << c << '\t' << text << '\n'; });
        }
        std::string cmd = "DEPS_DIR='" + std::string(TAVRINEL_DEPS_DIR) +
                          "' node --expose-gc --max-old-space-size=8192 '" + HF_SCRIPT + "' '" + path + "' '" + n +
                          "' '" + bench::edit_cell(n) + "'";
        // The child writes to the same stdout, so lines still buffered here would otherwise appear
        // after its own.
        std::fflush(stdout);
        if (std::system(cmd.c_str()) != 0) std::printf("hyperformula run failed\n");
        std::remove(path.c_str());
    }
}

// The workbook interface's hot paths, each beside a reference in the same
// run: a typed number feeding a chain of 1,000 formulas (with HyperFormula's
// setCellContents on the same chain) and one frame's reads of a 60 x 30
// visible block (with openpyxl reading the same cells' values and styles).
// Medians of 5; the machine is shared, so the load average is printed
// before and after.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/median.h"
#include "tavrinel-ffi/tavrinel.h"

namespace {

// Handed to the HyperFormula and openpyxl scripts as well as to our own medians.
constexpr int ROUNDS = 5;
constexpr int CHAIN = 1000;
constexpr int BLOCK_ROWS = 60, BLOCK_COLS = 30;

void load(const char* when) {
    std::ifstream f("/proc/loadavg");
    std::string a, b, c;
    f >> a >> b >> c;
    std::printf("load average %s: %s %s %s\n", when, a.c_str(), b.c_str(), c.c_str());
}

// Rows count from 0 in the calls and from 1 in formulas, so row r holds "=A" + r + "+1": row 1,
// which is A2, reads A1. Each cell depends on the one above, and a new number in A1 reaches the
// whole chain.
void chain() {
    TavrinelBook* book = nullptr;
    tavrinel_book_new("en", &book);
    tavrinel_book_set_input_deferred(book, 0, 0, 0, "1");
    for (int r = 1; r <= CHAIN; ++r)
        tavrinel_book_set_input_deferred(book, 0, r, 0, ("=A" + std::to_string(r) + "+1").c_str());
    tavrinel_book_recalculate(book);
    // Grows with each call, so a round never types the number the cell already holds; the set-up
    // typed 1.
    int typed = 2;
    const double s =
        bench::median_seconds(ROUNDS, [&] { tavrinel_book_set_input(book, 0, 0, 0, std::to_string(typed++).c_str()); });
    std::printf("set_input feeding %d formulas: %.3f ms\n", CHAIN, s * 1e3);
    tavrinel_book_free(book);

    const std::string module = std::string(TAVRINEL_DEPS_DIR) + "/node_modules/hyperformula/package.json";
    // Without the package the comparison is skipped, and main still goes on to frame().
    if (!std::ifstream(module)) {
        std::printf("hyperformula not installed (tools/setup)\n");
        return;
    }
    const std::string cmd = "DEPS_DIR='" + std::string(TAVRINEL_DEPS_DIR) + "' node '" + BENCH_DIR +
                            "/book_chain_hf.js' " + std::to_string(CHAIN) + " " + std::to_string(ROUNDS);
    // The child writes to the same stdout. Text still in our buffer would otherwise appear after
    // the child's output when stdout goes to a file or pipe.
    std::fflush(stdout);
    if (std::system(cmd.c_str()) != 0) std::printf("hyperformula run failed\n");
}

void frame() {
    TavrinelBook* book = nullptr;
    tavrinel_book_new("en", &book);
    for (int r = 0; r < BLOCK_ROWS; ++r)
        for (int c = 0; c < BLOCK_COLS; ++c) {
            // Columns take turns as formula, number and word. Row 2, column 4 has 4 % 3 = 1 and
            // gets 2 * 0.25 + 4, typed as "4.500000".
            const std::string text = (c % 3 == 0)   ? "=ROW()*COLUMN()"
                                     : (c % 3 == 1) ? std::to_string(r * 0.25 + c)
                                                    : "word " + std::to_string(r);
            tavrinel_book_set_input_deferred(book, 0, r, c, text.c_str());
        }
    tavrinel_book_recalculate(book);
    // Saved from the same book, so openpyxl reads the cells that our loop reads; it has to stay
    // until that run ends.
    const std::string path = "/tmp/bench-ffi-frame.xlsx";
    tavrinel_book_save_xlsx(book, path.c_str());
    // One buffer serves each text and format read in turn; the contents are overwritten unread, as
    // the calls' time is what counts.
    char buffer[256];
    uint64_t length = 0;
    const double s = bench::median_seconds(ROUNDS, [&] {
        for (int r = 0; r < BLOCK_ROWS; ++r)
            for (int c = 0; c < BLOCK_COLS; ++c) {
                tavrinel_book_cell_text(book, 0, r, c, buffer, sizeof buffer, &length);
                tavrinel_book_cell_format(book, 0, r, c, buffer, sizeof buffer, &length);
                uint8_t locked = 0, hidden = 0;
                tavrinel_book_cell_protection(book, 0, r, c, &locked, &hidden);
            }
    });
    std::printf("frame reads of %d x %d cells: %.3f ms\n", BLOCK_ROWS, BLOCK_COLS, s * 1e3);
    tavrinel_book_free(book);
    const std::string cmd = "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/book_frame_openpyxl.py' " + path + " " +
                            std::to_string(BLOCK_ROWS) + " " + std::to_string(BLOCK_COLS) + " " +
                            std::to_string(ROUNDS);
    std::fflush(stdout);
    if (std::system(cmd.c_str()) != 0) std::printf("openpyxl run failed\n");
    std::remove(path.c_str());
}

}  // namespace

int main() {
    load("before");
    chain();
    frame();
    load("after");
}

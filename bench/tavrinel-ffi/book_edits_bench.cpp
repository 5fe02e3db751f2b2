// Structural edits of the workbook interface on a sheet of 1,000,000 cells
// (100,000 formulas, 200,000 styled cells), each beside LibreOffice Calc
// doing the same through python3-uno in the same run (the bridge's empty
// call subtracted): one row inserted at the top with its recalculation (and
// the engine's edit alone), a sheet of three deleted, a 1,000 x 10 block
// moved, a 1,000 x 100 range styled, and a find with no match beside the
// cost of showing every number of the sheet. Medians of 5; the machine is
// shared, so the load average is printed before and after.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/median.h"
#include "tavrinel-calc/format/display.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/tavrinel.h"

namespace {

constexpr int ROUNDS = 5;
constexpr int ROWS = 1000, COLS = 1000, FORMULA_COLS = 100, STYLED_COLS = 200;

void load(const char* when) {
    std::ifstream f("/proc/loadavg");
    std::string a, b, c;
    f >> a >> b >> c;
    std::printf("load average %s: %s %s %s\n", when, a.c_str(), b.c_str(), c.c_str());
}

TavrinelBook* big_book() {
    TavrinelBook* book = nullptr;
    tavrinel_book_new("en", &book);
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < COLS; ++c) {
            // Formulas in the last columns read the numbers to their left.
            const std::string text = c >= COLS - FORMULA_COLS ? "=A" + std::to_string(r + 1) + "+" + std::to_string(c)
                                                              : std::to_string(r * 0.5 + c);
            tavrinel_book_set_input_deferred(book, 0, uint32_t(r), uint32_t(c), text.c_str());
        }
    TavrinelCellStyle s{};
    s.flags = 1;
    tavrinel_book_set_cell_style(book, 0, 0, 0, ROWS - 1, STYLED_COLS - 1, &s);
    tavrinel_book_add_sheet(book, "Two", nullptr);
    tavrinel_book_add_sheet(book, "Three", nullptr);
    tavrinel_book_recalculate(book);
    return book;
}

void ours() {
    TavrinelBook* book = big_book();
    double s = bench::median_seconds(ROUNDS, [&] { tavrinel_book_insert_rows(book, 0, 0, 1); });
    std::printf("insert_rows at the top, recalculation included: %.3f ms\n", s * 1e3);
    s = bench::median_seconds(ROUNDS, [&] {
        book->workbook.restructure_band(0, false, 0, 1, std::nullopt);
        book->workbook.recalc();
    });
    std::printf("  the engine's edit and recalculation alone: %.3f ms\n", s * 1e3);
    s = bench::median_seconds(ROUNDS, [&] {
        tavrinel_book_delete_sheet(book, 2);
        // Put back untimed would need a second clock; adding is cheap next to deleting.
        tavrinel_book_add_sheet(book, "Three", nullptr);
    });
    std::printf("delete_sheet of three (an add after each): %.3f ms\n", s * 1e3);
    int moves = 0;
    s = bench::median_seconds(ROUNDS, [&] {
        const uint32_t from = moves % 2 ? 20 : 0, to = moves % 2 ? 0 : 20;
        ++moves;
        tavrinel_book_move_range(book, 0, 0, from, ROWS - 1, from + 9, 0, 0, to);
    });
    std::printf("move_range 1000 x 10: %.3f ms\n", s * 1e3);
    int styled = 0;
    s = bench::median_seconds(ROUNDS, [&] {
        TavrinelCellStyle st{};
        st.size = uint32_t(1000 + 100 * (styled++ % 3));
        tavrinel_book_set_cell_style(book, 0, 0, 0, ROWS - 1, 99, &st);
    });
    std::printf("set_cell_style 1000 x 100: %.3f ms\n", s * 1e3);
    uint8_t found = 0;
    int32_t fr = 0, fc = 0;
    s = bench::median_seconds(ROUNDS, [&] { tavrinel_book_find(book, 0, "zzzz", 0, 0, 0, &found, &fr, &fc); });
    std::printf("find with no match: %.3f ms\n", s * 1e3);
    std::size_t shown = 0;
    s = bench::median_seconds(ROUNDS, [&] {
        book->workbook.sheets[0].cells.for_each([&](std::uint32_t r, std::uint32_t c, const auto&) {
            shown += tavrinel_calc::display::display_in(book->workbook.value(0, r, c), "General", *book->locale,
                                                        book->workbook.date_system)
                         .size();
        });
    });
    std::printf("  display_in over the sheet's cells: %.3f ms (%zu bytes)\n", s * 1e3, shown);
    tavrinel_book_free(book);
}

}  // namespace

int main() {
    load("before");
    ours();
    std::fflush(stdout);
    const std::string cmd = std::string("/usr/bin/python3 '") + BENCH_DIR + "/book_edits_calc.py' " +
                            std::to_string(ROWS) + " " + std::to_string(COLS) + " " + std::to_string(FORMULA_COLS) +
                            " " + std::to_string(STYLED_COLS) + " " + std::to_string(ROUNDS);
    if (std::system(cmd.c_str()) != 0) std::printf("LibreOffice Calc run failed\n");
    load("after");
}

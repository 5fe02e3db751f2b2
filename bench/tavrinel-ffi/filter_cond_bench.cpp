// Autofilter, conditional-format looks and outline groups on a sheet of
// 1,000,000 numbers: a top-ten filter with every row tested, the looks of a
// 60 x 30 block under five rules (first call and later ones), and grouping
// with collapsing 100,000 rows. numpy's percentile, mean and deviation over
// the same column stand beside the looks as the floor of gathering.
// Medians of 5; the machine is shared, so the load average is printed
// before and after.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

#include "common/median.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/sheet_cond.h"
#include "tavrinel-ffi/tavrinel.h"

namespace {

// Also handed to the Calc script, while the numpy snippet in looks() has its own five rounds and
// takes index 2 of the sorted times as the median, so a change here doesn't reach it.
constexpr int ROUNDS = 5;
constexpr std::uint32_t ROWS = 1'000'000;
constexpr std::uint32_t GROUP = 100'000;

// Takes the first three fields, the 1, 5 and 15 minute averages, as text and prints them
// unchanged; if the file can't be read they come out empty.
void load(const char* when) {
    std::ifstream f("/proc/loadavg");
    std::string a, b, c;
    f >> a >> b >> c;
    std::printf("load average %s: %s %s %s\n", when, a.c_str(), b.c_str(), c.c_str());
}

// The product wraps at 32 bits before the remainder is taken, so values lie in 0 to 1,000,002. Row
// 1 gives 2654435761 % 1000003 = 427799; row 2 wraps to 1013904226 and gives 901187. The Python
// expression in looks() repeats this with an explicit 2**32, so the two must change together.
std::uint32_t value_of(std::uint32_t r) {
    return (r * 2654435761u) % 1'000'003u;
}

// Row 0 holds the header and rows 1 to ROWS the numbers, which is why the ranges in this program
// start at row 1. The caller frees the book.
TavrinelBook* column_book() {
    TavrinelBook* book = nullptr;
    tavrinel_book_new("en", &book);
    tavrinel_book_set_input_deferred(book, 0, 0, 0, "n");
    for (std::uint32_t r = 1; r <= ROWS; ++r)
        tavrinel_book_set_input_deferred(book, 0, r, 0, std::to_string(value_of(r)).c_str());
    // One recalculation after the last deferred input serves the whole column.
    tavrinel_book_recalculate(book);
    return book;
}

void top_ten(TavrinelBook* book) {
    tavrinel_book_set_autofilter(book, 0, 1, 0, 0, ROWS, 0);
    TavrinelFilterCond top;
    std::memset(&top, 0, sizeof top);
    top.kind = 3;
    top.top = 1;
    top.amount = 10;
    // The amount starts at 10 and flips before use, so five calls run 11, 10, 11, 10, 11 and the
    // printed count belongs to the last of them.
    std::uint32_t shown = 0;
    const double s = bench::median_seconds(ROUNDS, [&] {
        top.amount = top.amount == 10 ? 11 : 10;  // a new condition each round: nothing cached from the last
        tavrinel_book_set_filter_cond(book, 0, 0, &top);
        // Without this reset the count would add up over the rounds.
        shown = 0;
        for (std::uint32_t r = 1; r <= ROWS; ++r) shown += tavrinel_book_filter_row_visible(book, 0, r);
    });
    std::printf("top-ten filter set and %u rows tested: %.1f ms (%u shown)\n", ROWS, s * 1e3, shown);
    // The book goes on to looks(), so the filter is switched off first.
    tavrinel_book_set_autofilter(book, 0, 0, 0, 0, 0, 0);
}

// Whatever a caller leaves unset is zero through the memset. Rows and columns count from 0 and
// both ends are included.
TavrinelCondRule rule(std::uint32_t kind, std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
    TavrinelCondRule r;
    std::memset(&r, 0, sizeof r);
    r.kind = kind;
    r.range_count = 1;
    r.ranges[0][0] = r1;
    r.ranges[0][1] = c1;
    r.ranges[0][2] = r2;
    r.ranges[0][3] = c2;
    r.flags = 1u << 6;
    r.fill_color = 0xFFEB84;
    return r;
}

void looks(TavrinelBook* book) {
    auto scale = rule(4, 1, 0, ROWS, 0);
    scale.point_count = 3;
    scale.point_types[0] = 0;
    scale.point_types[1] = 4;
    scale.point_values[1] = 50;
    scale.point_types[2] = 1;
    scale.point_colors[0] = 0xF8696B;
    scale.point_colors[1] = 0xFFEB84;
    scale.point_colors[2] = 0x63BE7B;
    auto bar = rule(5, 1, 0, ROWS, 0);
    bar.point_types[0] = 0;
    bar.point_types[1] = 1;
    bar.point_colors[0] = 0x638EC6;
    // The formula is written for the first row of the range: row index 1 is A2. The $ holds the
    // column, so all 30 columns test column A, and row index 500,000 reads A500001.
    auto formula = rule(8, 1, 0, ROWS, 29);
    std::strcpy(formula.text1, "$A2>500000");
    auto dups = rule(2, 1, 0, ROWS, 0);
    auto top = rule(6, 1, 0, ROWS, 0);
    top.param = 10;
    // Adds to the flag that rule() has set; a plain assignment would drop it.
    top.flags |= 1u << 9;
    for (const auto* r : {&scale, &bar, &formula, &dups, &top}) tavrinel_book_cond_add(book, 0, r);
    // Rows 500,000 to 500,059 and columns 0 to 29 make 1,800 cells. Column 0 falls under all five
    // rules, the other 29 columns under the formula alone.
    const tavrinel_ffi::sheet::Rect block{500'000, 0, 500'059, 29};
    std::size_t styled = 0;
    // The first call is timed once by hand, before the median rounds, because it can't be repeated
    // on the same rules.
    const auto t0 = std::chrono::steady_clock::now();
    styled = tavrinel_ffi::sheet_cond::cond_looks(*book, 0, block).size();
    const double first = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double later =
        bench::median_seconds(ROUNDS, [&] { styled = tavrinel_ffi::sheet_cond::cond_looks(*book, 0, block).size(); });
    std::printf("looks of a 60 x 30 block under five rules: first call %.1f ms, later calls %.1f ms (%zu cells)\n",
                first * 1e3, later * 1e3, styled);
    tavrinel_book_cond_clear(book, 0);

    // The snippet sits inside double quotes for the shell, so its own strings use single quotes.
    // The range ends at ROWS + 1 because Python leaves the end out.
    std::string cmd =
        "/usr/bin/python3 -c \"import time, numpy as np\n"
        "x = np.array([(r * 2654435761 % 2**32) % 1000003 for r in range(1, " +
        std::to_string(ROWS + 1) +
        ")], dtype=float)\n"
        "ts = []\n"
        "for _ in range(5):\n"
        "    t = time.perf_counter(); np.percentile(x, 50); np.mean(x); np.std(x); ts.append(time.perf_counter() - t)\n"
        "print('numpy percentile, mean and std over the column: %.1f ms' % (sorted(ts)[2] * 1e3))\"";
    // The child writes straight to the same output, so buffered lines would otherwise land after
    // its own when the output is redirected.
    std::fflush(stdout);
    if (std::system(cmd.c_str()) != 0) std::printf("numpy run failed\n");
}

void outline() {
    TavrinelBook* book = nullptr;
    tavrinel_book_new("en", &book);
    // The levels change by +1 and then -1, so each round starts from an ungrouped, visible sheet.
    // The collapsed mark sits on row GROUP + 1, just below the group.
    const double s = bench::median_seconds(ROUNDS, [&] {
        tavrinel_book_set_outline_level(book, 0, 1, 1, GROUP, 1);
        tavrinel_book_set_hidden(book, 0, 1, 1, GROUP, 1);
        tavrinel_book_set_outline_collapsed(book, 0, 1, GROUP + 1, 1);
        // Back as it was for the next round, inside the timing as the expanding half.
        tavrinel_book_set_outline_collapsed(book, 0, 1, GROUP + 1, 0);
        tavrinel_book_set_hidden(book, 0, 1, 1, GROUP, 0);
        tavrinel_book_set_outline_level(book, 0, 1, 1, GROUP, -1);
    });
    std::printf("grouping, collapsing, expanding and ungrouping %u rows: %.1f ms\n", GROUP, s * 1e3);
    tavrinel_book_free(book);
}

}  // namespace

// Calc through python3-uno on the same column and rows, the bridge's empty call taken off each figure.
void calc() {
    // mkdtemp rewrites the X's in place, so this has to be a writable array.
    char profile[] = "/tmp/tavrinel-calc-bench-XXXXXX";
    if (mkdtemp(profile) == nullptr) return;
    const std::string cmd = "/usr/bin/python3 '" BENCH_DIR "/calc_filter_outline.py' '" + std::string(profile) + "' " +
                            std::to_string(ROWS) + " " + std::to_string(GROUP) + " " + std::to_string(ROUNDS);
    FILE* pipe = popen(cmd.c_str(), "r");
    if (pipe == nullptr) return;
    double empty = 0;
    char name[64];
    double seconds;
    while (std::fscanf(pipe, "%63s %lf", name, &seconds) == 2) {
        // This row has to come before the others: a figure read earlier would have 0 taken off.
        // With an empty call of 0.002 s, a figure of 0.050 s prints as 48.0 ms.
        if (std::strcmp(name, "empty-call") == 0) {
            empty = seconds;
            continue;
        }
        std::printf("Calc %s: %.1f ms\n", name, (seconds - empty) * 1e3);
    }
    if (pclose(pipe) != 0) std::printf("Calc run failed\n");
    std::system(("rm -rf '" + std::string(profile) + "'").c_str());
}

int main() {
    load("before");
    TavrinelBook* book = column_book();
    top_ten(book);
    looks(book);
    tavrinel_book_free(book);
    outline();
    std::fflush(stdout);
    calc();
    load("after");
    return 0;
}

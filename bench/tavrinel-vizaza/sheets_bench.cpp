// The window's CSV export of a 200,000-cell sheet and its copy of a
// 100,000-row sheet as one undoable step, beside LibreOffice Calc storing
// the same loaded sheet as CSV and copying it by name (sheets_peers.py).
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "median.h"
#include "shell.h"
#include "tavrinel-vizaza/app/app.h"

namespace {

namespace app = tavrinel_vizaza::app;
namespace book = tavrinel_vizaza::book;
namespace fs = std::filesystem;

constexpr int ROUNDS = 5;
constexpr int COPY_ROUNDS = 3;
constexpr int EXPORT_ROWS = 20'000;  // ten columns: 200,000 cells
constexpr int COPY_ROWS = 100'000;

// Exits the process if either the app or the workbook cannot be made, so callers get a loaded
// window without checking. The book is put in place before the view is reset, since the view
// belongs to the book being shown. The explicit move matters: the app sits inside its wrapper, and
// returning the dereferenced value plainly would ask for a copy.
app::App opened(const fs::path& file) {
    auto a = app::App::make();
    auto b = book::Book::open(file.string());
    if (!a || !b) {
        std::fprintf(stderr, "cannot open %s\n", file.c_str());
        std::exit(1);
    }
    a->book = std::move(*b);
    a->reset_view();
    a->saved_path = file.string();
    return std::move(*a);
}

}  // namespace

int main() {
    const std::string bench_dir = BENCH_DIR;
    // The process id in the name keeps two runs at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("bench-vizaza-sheets-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path small = dir / "export.xlsx", big = dir / "copy.xlsx", tiny = dir / "tiny.xlsx";
    // The export workbook gets 20,000 rows and the copy workbook 100,000; a non-zero exit from the
    // script ends the bench before anything is measured.
    for (const auto& [file, rows] : {std::pair{small, EXPORT_ROWS}, std::pair{big, COPY_ROWS}})
        if (std::system(("/usr/bin/python3 " + bench_dir + "/make_book_bench.py '" + file.string() + "' '" +
                         tiny.string() + "' " + std::to_string(rows))
                            .c_str()) != 0)
            return 1;

    app::App a = opened(small);
    const double exported = bench::median_seconds(ROUNDS, [&] {
        if (auto w = a.export_csv(); !w) std::fprintf(stderr, "%s\n", w.error().c_str());
    });
    std::printf("export of a sheet of %d cells to CSV: %.1f ms\n", EXPORT_ROWS * 10, exported * 1e3);

    app::App c = opened(big);
    // Undoing between rounds takes the copied sheet away again, so the workbook does not grow from
    // round to round. Selecting sheet 0 afterwards makes every round copy the same original.
    const double copied = bench::median_seconds(
        COPY_ROUNDS,
        [&] {
            if (auto e = c.copy_sheet()) std::fprintf(stderr, "%s\n", e->c_str());
        },
        [&] {
            c.undo_step();
            c.active_sheet = 0;
        });
    std::printf("copy of a sheet of %d rows as one step: %.1f ms\n", COPY_ROWS, copied * 1e3);

    std::printf("%s", bench::shell("/usr/bin/python3 " + bench_dir + "/sheets_peers.py '" + small.string() + "' '" +
                                   big.string() + "' " + std::to_string(ROUNDS))
                          .c_str());
    // Comes last because the peer script reads both workbooks from this directory.
    fs::remove_all(dir);
    return 0;
}

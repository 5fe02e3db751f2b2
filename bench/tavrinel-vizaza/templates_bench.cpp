// Each built-in template from the command to its first frame at 1920 x 1080,
// beside LibreOffice Calc loading the same workbook saved by us; then the
// accessibility checker over 50 sheets of 50,000 used cells, beside
// python3 with openpyxl reading the same colours; medians, in one run.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app_window.h"
#include "median.h"
#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/templates/templates.h"

namespace {

namespace app = tavrinel_vizaza::app;
namespace tpl = tavrinel_vizaza::app::templates;

constexpr int ROUNDS = 11;
constexpr std::uint32_t SHEETS = 50;
constexpr std::uint32_t ROWS = 500, COLS = 100;  // 50,000 used cells a sheet

}  // namespace

int main() {
    std::string list;
    double worst = 0;
    const char* worst_id = "";
    for (const auto& e : tpl::CATALOGUE) {
        // Each template gets its own window, painted once before the timing so that the costs of a
        // window's first frame stay out of the result. The rounds then apply the template
        // repeatedly to that same window.
        bench::Window w{bench::make_app()};
        w.frame();
        const double s = bench::median_seconds(ROUNDS, [&] {
            (void)tpl::apply(w.state, e.id);
            w.frame();
        });
        if (s > worst) {
            worst = s;
            // Keeps a pointer into the catalogue instead of a copy. It is printed with %s, as the
            // id is below, so catalogue ids have to be null-terminated.
            worst_id = e.id.data();
        }
        std::printf("template %-15s to its first frame: %.1f ms\n", e.id.data(), s * 1e3);
        const std::string file = "/tmp/vizaza-template-bench-" + std::string(e.id) + ".xlsx";
        if (auto saved = w.state.book.save_xlsx(file); !saved) std::printf("save: %s\n", saved.error().c_str());
        // The paths are joined by spaces and reach the shell unquoted, so an id must not contain a
        // space or a shell character.
        list += file + " ";
    }
    std::printf("slowest template: %s, %.1f ms (line: 100 ms)\n", worst_id, worst * 1e3);

    app::App a = bench::make_app();
    while (a.book.sheet_count() < SHEETS) (void)a.book.add_sheet(std::nullopt);
    tavrinel_vizaza::book::CellStyle pale;
    pale.color = 0x999999;
    for (std::uint32_t s = 0; s < SHEETS; ++s) {
        // The batch is ended explicitly before the style is set, so the style is applied outside
        // it. The style covers rows 0 to 249 over all 100 columns: 25,000 of the 50,000 cells on
        // each sheet, 1,250,000 in the whole book.
        auto batch = a.book.batch();
        for (std::uint32_t r = 0; r < ROWS; ++r)
            for (std::uint32_t c = 0; c < COLS; ++c) (void)a.book.set_input(s, r, c, std::to_string(r * COLS + c));
        (void)batch.end();
        (void)a.book.set_style(s, 0, 0, ROWS / 2 - 1, COLS - 1, pale);
    }
    const char* book = "/tmp/vizaza-accessibility-bench.xlsx";
    if (auto saved = a.book.save_xlsx(book); !saved) std::printf("save: %s\n", saved.error().c_str());
    std::size_t found = 0;
    // Uses five rounds of its own rather than ROUNDS; the count printed is the one from the last
    // round.
    const double check = bench::median_seconds(5, [&] { found = a.accessibility_findings().size(); });
    std::printf("accessibility check over %u sheets of %u used cells: %.0f ms, %zu findings (line: 1000 ms)\n", SHEETS,
                ROWS * COLS, check * 1e3, found);
    // The child process writes to the same output, so text still buffered here could otherwise
    // appear after the peer's lines.
    std::fflush(stdout);
    const std::string cmd = "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/templates_peers.py' " + book + " " + list;
    if (std::system(cmd.c_str()) != 0) std::printf("peer run failed\n");
    // Removed only now because the peer script is given this path to read.
    std::remove(book);
}

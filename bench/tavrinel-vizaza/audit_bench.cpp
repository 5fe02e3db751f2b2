// The auditing tools over the largest workbook they read: 200,000 formula
// cells (100,000 rows of two columns), 90,000 of them one cycle. The full circular scan beside networkx's
// strongly_connected_components on the same graph (its floor) and beside
// LibreOffice Calc's load of the same file, which reports the cycle as
// Err:522; the check after one edit; the dependency map and a panel frame.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "median.h"
#include "tavrinel-vizaza/app/app.h"

namespace {

namespace app = tavrinel_vizaza::app;

constexpr int ROUNDS = 5;
constexpr std::uint32_t ROWS = 100'000;
constexpr std::uint32_t CYCLE = 90'000;  // column A's first rows; the rest of A a chain, B each using a cell of A

}  // namespace

int main() {
    auto made = app::App::make();
    if (!made) return 1;
    app::App a = std::move(*made);
    const char* book = "/tmp/vizaza-audit-bench.xlsx";
    const char* edges = "/tmp/vizaza-audit-bench.edges";
    {
        FILE* f = std::fopen(edges, "w");
        auto batch = a.book.batch();
        for (std::uint32_t r = 0; r < ROWS; ++r) {
            const std::uint32_t next = r < CYCLE ? (r + 1) % CYCLE : r - 1;
            (void)a.book.set_input(0, r, 0, "=A" + std::to_string(next + 1) + "+1");
            std::fprintf(f, "A%u A%u\n", r, next);
        }
        for (std::uint32_t r = 0; r < ROWS; ++r) {
            const std::uint32_t used = r % CYCLE;
            (void)a.book.set_input(0, r, 1, "=A" + std::to_string(used + 1) + "*2");
            std::fprintf(f, "B%u A%u\n", r, used);
        }
        if (auto ended = batch.end(); !ended) std::printf("recalculation: %s\n", ended.error().c_str());
        std::fclose(f);
    }
    a.sync_cols();
    if (auto saved = a.book.save_xlsx(book); !saved) std::printf("save: %s\n", saved.error().c_str());
    std::size_t listed = 0;
    const double scan = bench::median_seconds(ROUNDS, [&] {
        a.scan_circular();
        listed = a.cycle_cells.size();
    });
    std::printf("full circular scan of %u formula cells: %.0f ms, %zu cells listed\n", 2 * ROWS, scan * 1e3, listed);
    const double check = bench::median_seconds(ROUNDS, [&] {
        (void)a.input_cell(4, 1, "=A3*3");
        a.check_cycles_after_edits();
    });
    std::printf("check after one edit (the edited cell and the %zu listed): %.1f ms\n", a.cycle_cells.size(),
                check * 1e3);
    a.toggle_dep_graph();
    const double map = bench::median_seconds(ROUNDS, [&] {
        ++a.edit_revision;  // a new edit generation rebuilds the map
        (void)a.active_dep_graph();
    });
    a.cursor = a.anchor = {5, 0};
    const double frame = bench::median_seconds(ROUNDS * 20, [&] { (void)a.active_dep_graph(); });
    std::printf("dependency map built once per edit: %.0f ms; a panel frame between edits: %.3f ms\n", map * 1e3,
                frame * 1e3);
    std::fflush(stdout);
    const std::string cmd = "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/audit_peers.py' " + edges + " " + book +
                            " " + std::to_string(ROUNDS);
    if (std::system(cmd.c_str()) != 0) std::printf("peer run failed\n");
    std::remove(book);
    std::remove(edges);
}

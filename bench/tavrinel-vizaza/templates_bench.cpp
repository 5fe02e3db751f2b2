// Each built-in template from the command to its first frame at 1920 x 1080,
// beside LibreOffice Calc loading the same workbook saved by us; then the
// accessibility checker over 50 sheets of 50,000 used cells, beside
// python3 with openpyxl reading the same colours; medians, in one run.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tavrinel-ui/bench_fonts.h"
#include "median.h"
#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/files/templates.h"
#include "tavrinel-vizaza/app/frame.h"

namespace {

namespace app = tavrinel_vizaza::app;
namespace tpl = tavrinel_vizaza::app::templates;
using tavrinel_raster::pixmap::Pixmap;
using ui_bench::fonts;

constexpr int ROUNDS = 11;
constexpr std::uint32_t SHEETS = 50;
constexpr std::uint32_t ROWS = 500, COLS = 100;  // 50,000 used cells a sheet

struct Window {
    app::App state;
    Pixmap canvas = *Pixmap::create(1920, 1080);
    tavrinel_ui::ui::Interaction ia;
    tavrinel_ui::paint::Icons icons;
    tavrinel_ui::paint::MaskCache masks;
    void frame() {
        ia.begin();
        tavrinel_ui::widgets::Ui ui{{{}, canvas, fonts(), icons, masks, 1.0f},
                                    ia,
                                    tavrinel_ui::widgets::THEMES[0],
                                    tavrinel_ui::widgets::Look::Light};
        (void)app::run_frame(state, ui, app::default_plan());
        ia.end();
    }
};

app::App fresh() {
    auto a = app::App::make();
    if (!a) {
        std::fprintf(stderr, "%s\n", a.error().c_str());
        std::exit(1);
    }
    return std::move(*a);
}

}  // namespace

int main() {
    std::string list;
    double worst = 0;
    const char* worst_id = "";
    for (const auto& e : tpl::CATALOGUE) {
        Window w{fresh()};
        w.frame();
        const double s = bench::median_seconds(ROUNDS, [&] {
            (void)tpl::apply(w.state, e.id);
            w.frame();
        });
        if (s > worst) {
            worst = s;
            worst_id = e.id.data();
        }
        std::printf("template %-15s to its first frame: %.1f ms\n", e.id.data(), s * 1e3);
        const std::string file = "/tmp/vizaza-template-bench-" + std::string(e.id) + ".xlsx";
        if (auto saved = w.state.book.save_xlsx(file); !saved) std::printf("save: %s\n", saved.error().c_str());
        list += file + " ";
    }
    std::printf("slowest template: %s, %.1f ms (line: 100 ms)\n", worst_id, worst * 1e3);

    app::App a = fresh();
    while (a.book.sheet_count() < SHEETS) (void)a.book.add_sheet(std::nullopt);
    tavrinel_vizaza::book::CellStyle pale;
    pale.color = 0x999999;
    for (std::uint32_t s = 0; s < SHEETS; ++s) {
        auto batch = a.book.batch();
        for (std::uint32_t r = 0; r < ROWS; ++r)
            for (std::uint32_t c = 0; c < COLS; ++c) (void)a.book.set_input(s, r, c, std::to_string(r * COLS + c));
        (void)batch.end();
        (void)a.book.set_style(s, 0, 0, ROWS / 2 - 1, COLS - 1, pale);
    }
    const char* book = "/tmp/vizaza-accessibility-bench.xlsx";
    if (auto saved = a.book.save_xlsx(book); !saved) std::printf("save: %s\n", saved.error().c_str());
    std::size_t found = 0;
    const double check = bench::median_seconds(5, [&] { found = a.accessibility_findings().size(); });
    std::printf("accessibility check over %u sheets of %u used cells: %.0f ms, %zu findings (line: 1000 ms)\n", SHEETS,
                ROWS * COLS, check * 1e3, found);
    std::fflush(stdout);
    const std::string cmd = "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/templates_peers.py' " + book + " " + list;
    if (std::system(cmd.c_str()) != 0) std::printf("peer run failed\n");
    std::remove(book);
}

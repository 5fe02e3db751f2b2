// Copies of the 500-page DOCX from the open tab to the closed file, PDF and
// ODT, beside LibreOffice's headless conversion of the same file with its
// start and load taken off (the time of converting a one-page file); the
// file sizes and pdffonts beside. Then the palette: a three-letter query to
// the drawn list. Medians of 5; the machine is shared, so the load average
// is printed first and last.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "median.h"
#include "screen.h"
#include "shell.h"
#include "tavrinel-ui/widgets.h"
#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/bars/palette.h"

namespace {

namespace fs = std::filesystem;
namespace kernel = tavrinel_write::kernel;
using tavrinel_write::app::App;

constexpr int ROUNDS = 5;

using bench_write::Screen;

// One conversion by the office into `out`, timed whole.
double office(const fs::path& dir, const fs::path& file, const char* to) {
    const std::string cmd = "cd '" + dir.string() + "' && soffice -env:UserInstallation=file://" + dir.string() +
                            "/profile --headless --convert-to " + to + " --outdir office '" + file.string() +
                            "' >/dev/null 2>&1";
    return bench::median_seconds(ROUNDS, [&] { (void)std::system(cmd.c_str()); });
}

double ours(App& app, std::uint8_t kind, const fs::path& target) {
    return bench::median_seconds(ROUNDS, [&] {
        fs::remove(target);
        app.request_export(kind);
        if (app.export_confirm) app.pick_export(*app.export_confirm->request), app.export_confirm.reset();
        app.export_chosen(target);
    });
}

}  // namespace

int main(int argc, char** argv) {
    // "palette": the palette rows only.
    const bool palette_only = argc > 1 && std::string_view(argv[1]) == "palette";
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    std::printf("load average %s", bench::shell("cut -d' ' -f1-3 /proc/loadavg").c_str());
    const fs::path dir = fs::temp_directory_path() / ("tavrinel-bench-export-" + std::to_string(::getpid()));
    fs::create_directories(dir / "office");
    const fs::path docx = dir / "long.docx", small = dir / "one.docx";
    (void)bench::shell("/usr/bin/python3 '" TAVRINEL_BENCH_DIR "/long_docx.py' '" + docx.string() + "'");
    (void)bench::shell("cd '" TAVRINEL_BENCH_DIR "' && /usr/bin/python3 -c \"import long_docx; long_docx.main('" +
                       small.string() + "', 1)\"");
    kernel::Renderer renderer(0);
    App app("bench");
    if (auto opened = app.open_path(docx); !opened) {
        std::printf("no document: %s\n", opened.error().c_str());
        return 1;
    }
    std::printf("%u pages\n", app.docs[0].page_count);

    const bool have_office = !palette_only && bench::shell("command -v soffice").size() > 0;
    const double start_load = have_office ? office(dir, small, "odt") : 0;
    struct Row {
        std::uint8_t kind;
        const char* name;
        const char* office_to;
    };
    for (const Row r : {Row{0, "pdf", "pdf"}, Row{1, "odt", "odt"}}) {
        if (palette_only) break;
        const fs::path target = dir / ("copy." + std::string(r.name));
        const double t = ours(app, r.kind, target);
        const bool written = app.export_result && *app.export_result;
        std::printf("%s export of the open tab: %8.1f ms%s, %llu bytes\n", r.name, t * 1e3, written ? "" : " (failed)",
                    written ? static_cast<unsigned long long>(fs::file_size(target)) : 0ull);
        if (!have_office) continue;
        const double theirs = office(dir, docx, r.office_to) - start_load;
        const fs::path their_file = dir / "office" / ("long." + std::string(r.name));
        std::error_code ec;
        std::printf("office --convert-to %s less start and load (%.1f ms): %8.1f ms, %llu bytes; ratio %.1f (line 5)\n",
                    r.office_to, start_load * 1e3, theirs * 1e3,
                    static_cast<unsigned long long>(fs::file_size(their_file, ec)), theirs / t);
        if (r.kind == 0) {
            std::printf("pdffonts ours:\n%s", bench::shell("pdffonts '" + target.string() + "'").c_str());
            std::printf("pdffonts office:\n%s", bench::shell("pdffonts '" + their_file.string() + "'").c_str());
        }
    }

    // The palette: typing the third letter of "сох" to the drawn list.
    auto fonts = tavrinel_ui::text::Fonts::bundled();
    if (!fonts) return 1;
    Screen screen;
    app.palette_query = "со";
    screen.frame(app, renderer, *fonts);
    const double ranking =
        bench::median_seconds(ROUNDS * 200, [&] { (void)tavrinel_write::app::palette_results("сох"); });
    const double drawn = bench::median_seconds(ROUNDS * 20, [&] {
        app.palette_query = "со";
        screen.ia.text = "х";
        screen.frame(app, renderer, *fonts);
    });
    // The palette's own pass: the ranking and the card drawn over the window.
    const double pass = bench::median_seconds(ROUNDS * 20, [&] {
        app.palette_query = "сох";
        screen.ia.begin();
        tavrinel_ui::widgets::Ui ui{
            {{}, screen.canvas, *fonts, screen.icons, screen.masks, 1}, screen.ia, tavrinel_ui::widgets::THEMES[0]};
        app.palette_pass(ui, 1920, 1080);
        screen.ia.end();
    });
    // The floor under the pass: the scrim over the whole window.
    const double scrim = bench::median_seconds(ROUNDS * 20, [&] {
        screen.ia.begin();
        tavrinel_ui::widgets::Ui ui{
            {{}, screen.canvas, *fonts, screen.icons, screen.masks, 1}, screen.ia, tavrinel_ui::widgets::THEMES[0]};
        ui.painter.fill_rect({0, 0, 1920, 1080}, ui.color(tavrinel_ui::widgets::slot::backdrop));
        screen.ia.end();
    });
    std::printf("the scrim alone over 1920 x 1080: %8.1f µs\n", scrim * 1e6);
    std::printf(
        "palette, a 3-letter query: ranking %8.1f µs, ranking and drawn list %8.1f µs (line 200 µs); "
        "the whole window's frame with it %8.1f µs\n",
        ranking * 1e6, pass * 1e6, drawn * 1e6);
    std::printf("load average %s", bench::shell("cut -d' ' -f1-3 /proc/loadavg").c_str());
    fs::remove_all(dir);
    return 0;
}

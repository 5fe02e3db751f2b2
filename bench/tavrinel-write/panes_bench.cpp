// Find and replace, statistics and the navigation pane on a 500-page DOCX
// at 1920 × 1080, scale 1: find next of a word with 2,000 occurrences from
// Enter to the presented frame, replace-all of those to the frame, the
// statistics after one edit, and a frame's navigation pane with 1,000
// headings. The machine is shared: the load average is printed first.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "median.h"
#include "screen.h"
#include "shell.h"
#include "tavrinel-ui/widgets.h"
#include "tavrinel-write/app/app.h"

namespace {

namespace fs = std::filesystem;
namespace kernel = tavrinel_write::kernel;
namespace edit = tavrinel_write::app::edit;
using bench_write::Screen;
using tavrinel_write::app::App;

constexpr int ROUNDS = 9;

// 500 pages of three paragraphs, the word "маркер" four times a page.
constexpr const char* MAKE = R"(import sys, docx
from docx.enum.text import WD_BREAK
WORDS = ("отчёт", "данные", "страница", "пример", "abstract", "river", "число", "meeting", "задача", "ответ")
d = docx.Document()
for page in range(500):
    for index in range(3):
        words = [WORDS[(page * 7 + index * 3 + k) % len(WORDS)] for k in range(90)]
        if index != 1:
            words[10] = words[60] = "маркер"
        p = d.add_paragraph(" ".join(words) + ".")
        if index == 2 and page < 499:
            p.add_run().add_break(WD_BREAK.PAGE)
d.save(sys.argv[1])
)";

}  // namespace

int main() {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    std::printf("load average %s", bench::shell("cut -d' ' -f1-3 /proc/loadavg").c_str());
    const fs::path dir = fs::temp_directory_path() / ("tavrinel-bench-panes-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path docx = dir / "markers.docx";
    (void)bench::shell("/usr/bin/python3 -c '" + std::string(MAKE) + "' '" + docx.string() + "'");
    auto fonts = tavrinel_ui::text::Fonts::bundled();
    if (!fonts) return 1;
    kernel::Renderer renderer(0);
    App app("bench");
    auto opened = kernel::KernelDoc::open(docx);
    if (!opened) {
        std::printf("no document: %s\n", opened.error().text.c_str());
        return 1;
    }
    app.add_doc("markers.docx", docx, std::move(*opened));
    Screen screen;
    screen.frame(app, renderer, *fonts);
    app.open_find(false);
    app.find_bar->query = "маркер";
    screen.frame(app, renderer, *fonts);

    const double next = bench::median_seconds(ROUNDS, [&] {
        screen.ia.on_key(tavrinel_platform::key::Enter, {});
        screen.frame(app, renderer, *fonts);
    });
    std::printf("%u pages; find next of a word with 2000 occurrences, Enter to the frame: %8.3f ms (line 16 ms)\n",
                app.docs[0].page_count, next * 1e3);

    // Back and forth, so every round replaces 2,000 words.
    int round = 0;
    std::string count;
    const double all = bench::median_seconds(ROUNDS, [&] {
        const bool there = round++ % 2 == 0;
        app.find_bar->query = there ? "маркер" : "метка";
        app.find_bar->replacement = there ? "метка" : "маркер";
        app.find_run(edit::REPLACE_ALL, screen.clock);
        screen.frame(app, renderer, *fonts);
        count = app.find_bar->message;
    });
    std::printf("replace all to the frame: %8.3f ms (%s; line 400 ms)\n", all * 1e3, count.c_str());
    app.find_bar.reset();

    const double stats = bench::median_seconds(ROUNDS, [&] {
        app.apply_local([](kernel::KernelDoc& d) { return d.insert_text("ж"); }, screen.clock);
        (void)app.stats();
    });
    // The edit itself is taken off: the same rounds without counting.
    const double edits = bench::median_seconds(
        ROUNDS, [&] { app.apply_local([](kernel::KernelDoc& d) { return d.insert_text("ж"); }, screen.clock); });
    std::printf("statistics after one edit: %8.3f ms (line 20 ms)\n", (stats - edits) * 1e3);

    std::vector<kernel::OutlineItem> outline;
    for (std::uint32_t i = 0; i < 1000; ++i) outline.push_back({"Раздел " + std::to_string(i + 1), i / 2, 1 + i % 3});
    app.docs[0].outline = outline;
    app.nav_pane_shown = true;
    const double with = bench::median_seconds(ROUNDS, [&] { screen.frame(app, renderer, *fonts); });
    app.nav_pane_shown = false;
    const double without = bench::median_seconds(ROUNDS, [&] { screen.frame(app, renderer, *fonts); });
    std::printf("navigation pane with 1000 headings in a frame: %8.3f ms (line 2 ms)\n", (with - without) * 1e3);
    fs::remove_all(dir);
    return 0;
}

// The App's frame on a 500-page DOCX at 1920 × 1080, scale 1: a keystroke in
// the middle of page 250 (edit transaction, relayout, refresh and the frame)
// beside the kernel's own insert of the same text, a frame with no input and
// two tabs open, and a 16 MiB paste to the next frame. The machine is shared:
// the load average is printed first.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "median.h"
#include "screen.h"
#include "shell.h"
#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-ui/widgets.h"
#include "tavrinel-write/app/app.h"

namespace {

namespace fs = std::filesystem;
namespace kernel = tavrinel_write::kernel;
using tavrinel_write::app::App;

constexpr std::uint32_t PAGE = 249;
constexpr int ROUNDS = 9;

using bench_write::Screen;

// The caret in the middle of the page's first paragraph.
void caret_to_page(App& app) {
    app.apply([](kernel::KernelDoc& d) { return d.click(PAGE, 3'000'000, 2'500'000, 1, false); }, 0);
}

}  // namespace

int main() {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    std::printf("load average %s", bench::shell("cut -d' ' -f1-3 /proc/loadavg").c_str());
    const fs::path dir = fs::temp_directory_path() / ("tavrinel-bench-app-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path docx = dir / "long.docx";
    (void)bench::shell("/usr/bin/python3 '" TAVRINEL_BENCH_DIR "/long_docx.py' '" + docx.string() + "'");
    auto fonts = tavrinel_ui::text::Fonts::bundled();
    if (!fonts) {
        std::printf("no fonts: %s\n", fonts.error().c_str());
        return 1;
    }
    kernel::Renderer renderer(0);
    App app("bench");
    for (int i = 0; i < 2; ++i) {
        auto opened = kernel::KernelDoc::open(docx);
        if (!opened) {
            std::printf("no document: %s\n", opened.error().text.c_str());
            return 1;
        }
        app.add_doc("long.docx", docx, std::move(*opened));
    }
    Screen screen;
    screen.frame(app, renderer, *fonts);
    caret_to_page(app);
    std::printf("%u pages, caret on page %u\n", app.docs[1].page_count, PAGE + 1);

    const double keystroke = bench::median_seconds(ROUNDS, [&] {
        screen.ia.text = "ж";
        screen.frame(app, renderer, *fonts);
    });
    TavrinelDoc* raw = nullptr;
    if (tavrinel_doc_open(docx.c_str(), &raw) != 0) return 1;
    (void)tavrinel_doc_click(raw, PAGE, 3'000'000, 2'500'000, 1, 0);
    const double direct = bench::median_seconds(ROUNDS, [&] { (void)tavrinel_doc_insert_text(raw, "ж", 2); });
    tavrinel_doc_free(raw);
    std::printf("keystroke on page %u: App::frame %8.3f ms, kernel insert %8.3f ms (line 8 ms)\n", PAGE + 1,
                keystroke * 1e3, direct * 1e3);
    // LibreOffice Writer's insertString at the same paragraph plus a page count
    // that makes it lay out, its bridge's empty call taken off.
    const std::string office = bench::shell(
        "/usr/bin/python3 '" TAVRINEL_BENCH_DIR "/../tavrinel-ffi/writer_edits.py' '" + docx.string() + "' '" +
        (dir / "office-profile").string() + "' 'Страница " + std::to_string(PAGE + 1) + ", абзац 2' 'Страница " +
        std::to_string(PAGE + 2) + ", абзац 1' " + std::to_string(ROUNDS) + " 2>/dev/null");
    double typed = -1, empty = 0;
    std::istringstream rows(office);
    for (std::string name; rows >> name;) {
        double value = 0;
        if (!(rows >> value)) break;
        if (name == "type") typed = value;
        if (name == "empty-call") empty = value;
    }
    if (typed >= 0)
        std::printf("keystroke on page %u: LibreOffice insertString + page count %8.3f ms\n", PAGE + 1,
                    (typed - empty) * 1e3);
    else
        std::printf("keystroke on page %u: LibreOffice not reached\n", PAGE + 1);

    screen.frame(app, renderer, *fonts);
    const double idle = bench::median_seconds(ROUNDS * 3, [&] { screen.frame(app, renderer, *fonts); });
    std::printf("idle frame, two tabs: %8.3f ms (line 2 ms)\n", idle * 1e3);

    std::string big;
    std::string line;
    while (line.size() < 4000) line += "строка вставленного текста, line of pasted text 0123456789 ";
    line += '\n';
    while (big.size() + line.size() <= (16u << 20)) big += line;
    App fresh("bench");
    fresh.new_doc();
    screen.frame(fresh, renderer, *fonts);
    const double paste = bench::median_seconds(3, [&] {
        screen.ia.clipboard = big;
        screen.frame(fresh, renderer, *fonts);
        screen.frame(fresh, renderer, *fonts);
    });
    std::printf("16 MiB paste to the next frame: %8.3f ms (line 1000 ms)\n", paste * 1e3);
    fs::remove_all(dir);
    return 0;
}

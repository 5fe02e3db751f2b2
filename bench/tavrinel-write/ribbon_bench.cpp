// The ribbon on a 500-page DOCX at 1920 × 1080, scale 1: bold on a selected
// word of page 250 by its ribbon button, from the click to the frame that
// shows it, beside the kernel's own toggle and LibreOffice Writer's
// CharWeight with a forced layout (python3-uno); and a frame with the font
// list open. The machine is shared: the load average is printed first.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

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

}  // namespace

int main() {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    std::printf("load average %s", bench::shell("cut -d' ' -f1-3 /proc/loadavg").c_str());
    const fs::path dir = fs::temp_directory_path() / ("tavrinel-bench-ribbon-" + std::to_string(::getpid()));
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
    auto opened = kernel::KernelDoc::open(docx);
    if (!opened) {
        std::printf("no document: %s\n", opened.error().text.c_str());
        return 1;
    }
    app.add_doc("long.docx", docx, std::move(*opened));
    Screen screen;
    screen.step = 500;  // never a double click
    screen.frame(app, renderer, *fonts);
    // A word of page 250 selected by a double click's kernel call.
    app.apply([](kernel::KernelDoc& d) { return d.click(PAGE, 3'000'000, 2'500'000, 2, false); }, 0);
    screen.frame(app, renderer, *fonts);
    const auto bold_id = tavrinel_ui::ui::Id::of("group").with(0u).with(1u).with(0u).with(0u);
    const auto r = screen.ia.rect_of(bold_id);
    if (!r) {
        std::printf("no bold button\n");
        return 1;
    }
    const float bx = r->x + r->w / 2, by = r->y + r->h / 2;
    const double click = bench::median_seconds(ROUNDS, [&] {
        screen.ia.pointer = tavrinel_ui::ui::Point{bx, by};
        screen.ia.on_press(bx, by);
        screen.ia.on_release(bx, by, screen.clock + 1);
        screen.frame(app, renderer, *fonts);
    });
    TavrinelDoc* raw = nullptr;
    if (tavrinel_doc_open(docx.c_str(), &raw) != 0) return 1;
    (void)tavrinel_doc_click(raw, PAGE, 3'000'000, 2'500'000, 2, 0);
    const double direct = bench::median_seconds(ROUNDS, [&] { (void)tavrinel_doc_toggle(raw, 1); });
    tavrinel_doc_free(raw);
    const std::string office =
        bench::shell("/usr/bin/python3 '" TAVRINEL_BENCH_DIR "/writer_bold.py' '" + docx.string() + "' '" +
                     (dir / "profile").string() + "' 'Страница 250, абзац 1' " + std::to_string(ROUNDS) + " 2>&1");
    const double lo = bench::figure(office, "bold"), lo_call = bench::figure(office, "empty-call");
    std::printf(
        "bold by the ribbon on page %u, click to frame: App %8.3f ms, kernel toggle %8.3f ms, "
        "LibreOffice CharWeight + layout %8.3f ms (bridge call %6.3f ms) (line 16 ms)\n",
        PAGE + 1, click * 1e3, direct * 1e3, lo * 1e3, lo_call * 1e3);

    App idle("bench");
    idle.new_doc();
    screen.frame(idle, renderer, *fonts);
    idle.popup = tavrinel_write::app::Popup{2, false, {10, 80, 128, 24}};
    screen.ia.pointer.reset();
    const double popup = bench::median_seconds(ROUNDS * 3, [&] { screen.frame(idle, renderer, *fonts); });
    std::printf("ribbon frame with the font list open, 1920 x 1080: %8.3f ms (line 3 ms)\n", popup * 1e3);
    fs::remove_all(dir);
    return 0;
}

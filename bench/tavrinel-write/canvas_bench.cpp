// The page canvas on a 500-page DOCX at 1920 × 1080, scale 1, with four
// render workers: 100 wheel notches each to its next frame (median and 95th
// percentile), zoom from 100 % to 200 % on page 250 to its first exact page,
// and a click placing the caret on page 480 through the App (hit test, click,
// refresh). In-process frames, no window; the machine is shared, so the
// load average is printed first.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "median.h"
#include "screen.h"
#include "shell.h"
#include "tavrinel-ui/widgets.h"
#include "tavrinel-write/app/app.h"

namespace {

namespace fs = std::filesystem;
namespace kernel = tavrinel_write::kernel;
using Clock = std::chrono::steady_clock;
using tavrinel_write::app::App;

using bench_write::Screen;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

}  // namespace

int main() {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    std::printf("load average %s", bench::shell("cut -d' ' -f1-3 /proc/loadavg").c_str());
    const fs::path dir = fs::temp_directory_path() / ("tavrinel-bench-canvas-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path docx = dir / "long.docx";
    (void)bench::shell("/usr/bin/python3 '" TAVRINEL_BENCH_DIR "/long_docx.py' '" + docx.string() + "'");
    auto fonts = tavrinel_ui::text::Fonts::bundled();
    if (!fonts) return 1;
    kernel::Renderer renderer(4);
    App app("bench");
    auto opened = kernel::KernelDoc::open(docx);
    if (!opened) return 1;
    app.add_doc("long.docx", docx, std::move(*opened));
    Screen screen;
    screen.ia.reduced_motion = true;
    screen.frame(app, renderer, *fonts);
    std::printf("%u pages\n", app.docs[0].page_count);

    // Wheel notches, each to its next frame; pages not cached yet show white or their interim picture.
    const auto c = app.canvas_rect;
    screen.ia.pointer = tavrinel_ui::ui::Point{c.x + c.w / 2, c.y + c.h / 2};
    std::vector<double> notches;
    for (int i = 0; i < 100; ++i) {
        screen.ia.wheel_dy = 40;
        const auto t = Clock::now();
        screen.frame(app, renderer, *fonts);
        notches.push_back(ms_since(t));
    }
    std::sort(notches.begin(), notches.end());
    std::printf("wheel notch to next frame: median %8.3f ms, 95th %8.3f ms (lines 16 / 33 ms)\n", notches[50],
                notches[95]);

    // Zoom on page 250: frames until the page's picture at the new width is in the cache.
    app.show_page(249);
    screen.frame(app, renderer, *fonts);
    // The offset keeps its pixels when the zoom changes, so page 250 is brought back at the new size.
    app.zoom = 2;
    app.show_page(249);
    const auto asked = Clock::now();
    screen.frame(app, renderer, *fonts);
    auto& d = app.docs[0];
    const auto [w, h] = tavrinel_write::app::canvas::device_size(app.view_of(0), 1);
    double zoomed = -1;
    while (ms_since(asked) < 20000) {
        renderer.begin_frame();
        if (renderer.page(d.serial, d.document, app.current_page, w, h, 2 * 96.0f / 72.0f, d.revision)) {
            zoomed = ms_since(asked);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("zoom 100 %% to 200 %% on page %u: first exact page %8.3f ms (line 100 ms)\n", app.current_page + 1,
                zoomed);

    // A click placing the caret on page 480.
    app.zoom = 1;
    app.show_page(479);
    screen.frame(app, renderer, *fonts);
    const auto page = app.page_rect(0, 479);
    const double click = bench::median_seconds(9, [&] {
        const auto at = app.hit_page(0, page.x + 200, page.y + 200);
        app.apply([&](kernel::KernelDoc& k) { return k.click(at->page, at->x_emu, at->y_emu, 1, false); }, 0);
    });
    std::printf("click on page 480 through the App: %8.3f ms (line 1 ms)\n", click * 1e3);
    fs::remove_all(dir);
    return 0;
}

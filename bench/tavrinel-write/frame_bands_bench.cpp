// The writer's frame through the toolkit's host loop after a keystroke in
// the middle of page 250 of a 500-page DOCX, at 1920 × 1080 scale 1 and
// 3840 × 2160 scale 2: with damaged bands (the frame recorded, then
// rasterised where it changed) beside every frame painted whole, and the
// area an idle frame with only the caret blinking presents. Headless: the
// present is the copy of the damaged boxes, which this counts but does not
// send to a server. The machine is shared: the load average is printed first.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "headless_doc.h"
#include "median.h"
#include "shell.h"
#include "tavrinel-write/main/headless.h"

namespace {

namespace fs = std::filesystem;
namespace kernel = tavrinel_write::kernel;
using tavrinel_write::headless::Headless;

constexpr std::uint32_t PAGE = 249;
constexpr int ROUNDS = 9;

std::uint64_t area(const tavrinel_ui::host::HeadlessSurface& s) {
    std::uint64_t a = 0;
    for (const auto& b : s.presented) a += static_cast<std::uint64_t>((b.right - b.left) * (b.bottom - b.top));
    return a;
}

void run(const fs::path& docx, float scale, const char* frames) {
    ::setenv(tavrinel_ui::host::FRAMES_VARIABLE, frames, 1);
    const auto made = bench_write::headless_with(docx, scale);
    Headless& h = *made;
    h.app().apply([](kernel::KernelDoc& d) { return d.click(PAGE, 3'000'000, 2'500'000, 1, false); }, 0);
    h.settle();
    const double keystroke = bench::median_seconds(ROUNDS, [&] { h.type_text("ж"); });
    // Half a second on: the caret's blink alone.
    h.wait(530);
    const double idle = bench::median_seconds(ROUNDS, [&] { h.wait(530); });
    const auto* canvas = h.canvas();
    std::printf(
        "%ux%u scale %.0f, %-5s frames: keystroke on page %u %8.3f ms, caret blink %8.3f ms "
        "(presents %llu px of %llu)\n",
        canvas->width(), canvas->height(), scale, frames, PAGE + 1, keystroke * 1e3, idle * 1e3,
        static_cast<unsigned long long>(area(h.surface())),
        static_cast<unsigned long long>(canvas->width()) * canvas->height());
}

}  // namespace

int main() {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    std::printf("load average %s", bench::shell("cut -d' ' -f1-3 /proc/loadavg").c_str());
    const fs::path dir = fs::temp_directory_path() / ("tavrinel-bench-bands-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path docx = dir / "long.docx";
    (void)bench::shell("/usr/bin/python3 '" TAVRINEL_BENCH_DIR "/long_docx.py' '" + docx.string() + "'");
    for (float scale : {1.0f, 2.0f})
        for (const char* frames : {"bands", "full"}) run(docx, scale, frames);
    std::printf("lines: 4 ms at scale 1, 8 ms at scale 2; the caret's blink presents only the caret\n");
    fs::remove_all(dir);
    return 0;
}

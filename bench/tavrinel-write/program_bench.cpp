// The writer program: its start to the first frame and out again (the real
// executable with --quit-after 0, beside starting /bin/true), a headless
// frame at 1920 × 1080 with nothing to do, and a keystroke through the
// headless driver to its frame. The machine is shared: the load average is
// printed first. The start row needs an X server (run under xvfb-run -a).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "median.h"
#include "shell.h"
#include "tavrinel-write/main/headless.h"

namespace {

constexpr int ROUNDS = 9;

}  // namespace

int main() {
    // Frame timings take every frame painted whole, the worst case.
    ::setenv(tavrinel_ui::host::FRAMES_VARIABLE, "full", 1);
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    std::printf("load average %s", bench::shell("cut -d' ' -f1-3 /proc/loadavg").c_str());
    if (std::getenv("DISPLAY") != nullptr) {
        // A home of its own, so the starts leave the user's profile alone.
        const auto home =
            std::filesystem::temp_directory_path() / ("tavrinel-bench-start-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        const std::string h = "'" + home.string() + "'";
        const std::string start = "HOME=" + h + " XDG_CONFIG_HOME=" + h + "/config QUOBRIX_PROFILE=" + h +
                                  "/profile QUOBRIX_NO_RECOVER=1 QUOBRIX_NO_BROKER=1 '" TAVRINEL_WRITE_PROGRAM
                                  "' --quit-after 0 >/dev/null 2>&1";
        int failed = 0;
        const double program = bench::median_seconds(ROUNDS, [&] { failed += std::system(start.c_str()) != 0; });
        const double floor = bench::median_seconds(ROUNDS, [] { (void)std::system("/bin/true"); });
        std::printf("start to first frame and out: %8.3f ms, /bin/true %8.3f ms%s\n", program * 1e3, floor * 1e3,
                    failed ? " (some starts failed)" : "");
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    } else {
        std::printf("start: no DISPLAY, skipped\n");
    }
    auto made = tavrinel_write::headless::Headless::create(1920, 1080, 1);
    if (!made) {
        std::printf("no headless driver: %s\n", made.error().c_str());
        return 1;
    }
    auto& h = **made;
    h.app().new_doc();
    h.frame();
    const double idle = bench::median_seconds(ROUNDS * 3, [&] { h.frame_once(); });
    std::printf("headless frame, nothing to do: %8.3f ms\n", idle * 1e3);
    const double keystroke = bench::median_seconds(ROUNDS * 3, [&] { h.type_text("ж"); });
    std::printf("keystroke to its frame: %8.3f ms\n", keystroke * 1e3);
    return 0;
}

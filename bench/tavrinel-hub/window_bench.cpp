// The start centre's window through its headless driver: Ctrl+O to the
// open dialog's first frame, beside the reference start centre from Ctrl+O
// to its dialog mapped (window_reference.sh, under one Xvfb); a click on the
// settings item to that page's first frame; Home and End in the notices
// view; and an idle window over 10 s of its clock, which should draw nothing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../common/median.h"
#include "../common/shell.h"
#include "no_recents.h"
#include "tavrinel-hub/app/launch.h"
#include "tavrinel-hub/main/headless.h"
#include "tavrinel-platform/keys.h"

namespace {

using namespace tavrinel_hub;
using bench::median;
using bench::shell;
// Samples for each figure taken in this process. The last printed line gives this number beside
// the count of reference samples that were parsed, since the script may yield fewer than were
// asked for.
constexpr int ROUNDS = 20;
constexpr int REFERENCE_ROUNDS = 5;

using tavrinel_hub_bench::NoRecents;

// Keeps the first three fields of /proc/loadavg, the 1, 5 and 15 minute averages, and drops the
// rest. If the file can't be read the result is just the two separating spaces.
std::string load() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

}  // namespace

// The fonts directory is set with overwrite 0, before the driver is made, so a value already in
// the environment wins over the build's.
int main() {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    auto made = headless::Headless::create(
        app::App::create(std::make_unique<NoRecents>(),
                         std::make_unique<app::ProfileLauncher>(app::ProfileLauncher::for_profile("/tmp"))),
        1440, 900, 1);
    if (!made) {
        std::printf("driver: %s\n", made.error().c_str());
        return 1;
    }
    auto& d = **made;
    // Draws once outside the timings, so the window's very first frame doesn't fall into the first
    // Ctrl+O sample.
    d.frame();
    std::vector<double> times;
    for (int i = 0; i < ROUNDS; ++i) {
        // The timed span holds the key() call alone. The check, the closing of the dialog and the
        // redraw come after t1 and don't count.
        const auto t0 = std::chrono::steady_clock::now();
        d.key(U'o', tavrinel_platform::Mods{.ctrl = true});
        const auto t1 = std::chrono::steady_clock::now();
        if (!d.app().file_dialog) {
            std::printf("Ctrl+O opened no dialog\n");
            return 1;
        }
        times.push_back(std::chrono::duration<double>(t1 - t0).count());
        // Closes the dialog and draws the window without it, so the next round again starts from a
        // closed dialog.
        d.app().file_dialog.reset();
        d.frame();
    }
    // Kept in seconds, as the script's figures are, so that the ratio at the end needs no
    // conversion; the factor 1e3 appears only in printing.
    const double ours = median(times);
    std::printf("Ctrl+O to the open dialog's first frame: %.2f ms\n", ours * 1e3);

    // A click on the rail's settings item to the settings page's first frame.
    const auto settings_item = [&]() -> std::optional<tavrinel_ui::geom::Rect> {
        // Finds the item by its visible label, so renaming the label in the interface makes this
        // return nullopt and the run stop with a message.
        for (const auto& n : d.nodes())
            if (n.name == "Параметры") return n.rect;
        return std::nullopt;
    };
    std::vector<double> settings_times;
    for (int i = 0; i < ROUNDS; ++i) {
        // Goes back to the home page each round, or the click would land on a page already open.
        // The frame comes before the nodes are read, so the rectangle belongs to the page now
        // shown.
        d.app().page = app::Page::Home;
        d.frame();
        const auto item = settings_item();
        if (!item) {
            std::printf("no settings item in the rail\n");
            return 1;
        }
        const auto t0 = std::chrono::steady_clock::now();
        d.click(item->x + item->w / 2, item->y + item->h / 2);
        const auto t1 = std::chrono::steady_clock::now();
        // Guards the sample: a click that missed would otherwise be recorded as a very fast page
        // change.
        if (d.app().page != app::Page::Settings) {
            std::printf("the click opened no settings page\n");
            return 1;
        }
        settings_times.push_back(std::chrono::duration<double>(t1 - t0).count());
    }
    std::printf("click on the settings item to the page's first frame: %.2f ms\n", median(settings_times) * 1e3);

    // The notices view draws only its visible lines: End costs what Home does.
    d.app().notices_open = true;
    std::vector<double> home_times, end_times;
    for (int i = 0; i < ROUNDS; ++i) {
        // Home and End alternate within a round, so from the second round on each press moves the
        // view from one end to the other, and a change in load touches both medians.
        for (auto [code, into] : {std::pair{tavrinel_platform::key::Home, &home_times},
                                  std::pair{tavrinel_platform::key::End, &end_times}}) {
            const auto t0 = std::chrono::steady_clock::now();
            d.key(code);
            into->push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    // End was the last key pressed, so the line number printed is the first visible one at the
    // bottom of the notices; a zero would mean that the view never scrolled.
    std::printf("notices view, Home: %.2f ms, End: %.2f ms (first line %zu)\n", median(home_times) * 1e3,
                median(end_times) * 1e3, d.app().notices_first);
    d.app().notices_open = false;
    d.frame();

    // The view was closed and redrawn just above, so that redraw is already in this count and the
    // difference holds only frames drawn during the wait.
    const std::uint64_t before = d.frames();
    d.host().wait(10'000);
    std::printf("idle window over 10 s of its clock: %llu frames\n",
                static_cast<unsigned long long>(d.frames() - before));

    const std::string script = std::string(TAVRINEL_BENCH_DIR) + "/window_reference.sh";
    const std::string out = shell(script + " " + std::to_string(REFERENCE_ROUNDS) + " 2>/dev/null");
    std::vector<double> theirs;
    std::istringstream lines(out);
    // The output is read as pairs of a name and a number of seconds; pairs with another name are
    // read and dropped.
    for (std::string name; lines >> name;) {
        double v = 0;
        lines >> v;
        if (name == "open-dialog") theirs.push_back(v);
    }
    // A machine without the reference's tools still gets the figures above, and the exit status
    // stays 0.
    if (theirs.empty()) {
        std::printf("reference start centre: no dialog measured (soffice, Xvfb, xdotool)\n");
    } else {
        const double ref = median(theirs);
        // With a reference median of 0.8 s and ours at 0.004 s this prints 800.0 ms and 200 times.
        std::printf("reference start centre, Ctrl+O to its dialog mapped: %.1f ms (%.0f times ours)\n", ref * 1e3,
                    ref / ours);
    }
    std::printf("medians of %d and %zu; load average %s\n", ROUNDS, theirs.size(), load().c_str());
    return 0;
}

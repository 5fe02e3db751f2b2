// A click on the rail's "Шаблоны" to the templates page's first frame with
// the built-in cards' pictures, the first visit of a run (each round a
// process of its own: the pictures are decoded once a thread) and a second
// visit of the same run, which decodes nothing; beside the reference start
// centre from Ctrl+Shift+N to its templates dialog mapped
// (window_reference.sh, under one Xvfb). The window is the headless
// driver's at 1440 x 900, scale 1, without the catalogue's worker.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../common/median.h"
#include "../common/shell.h"
#include "no_recents.h"
#include "tavrinel-hub/app/launch.h"
#include "tavrinel-hub/main/headless.h"
#include "tavrinel-hub/model/template_thumbs.h"

namespace {

using namespace tavrinel_hub;
using Clock = std::chrono::steady_clock;
constexpr int ROUNDS = 9;
constexpr int REFERENCE_ROUNDS = 5;
constexpr double LINE_TIMES = 3;

using tavrinel_hub_bench::NoRecents;

struct Visit {
    double ms = -1;
    std::size_t decoded = 0;  // pictures looked up and decoded by the visit
};

// From the settings page: the home page draws built-in pictures of its own.
std::optional<Visit> visit(headless::Headless& d) {
    d.app().page = app::Page::Settings;
    d.frame();
    std::optional<tavrinel_ui::geom::Rect> item;
    for (const auto& n : d.nodes())
        if (n.name == "Шаблоны") item = n.rect;
    if (!item) return std::nullopt;
    const std::size_t before = template_thumbs::searches();
    const auto t0 = Clock::now();
    d.click(item->x + item->w / 2, item->y + item->h / 2);
    // The page is drawn in the frames after the click's; until one decodes nothing more.
    for (int i = 0; i < 8; ++i) {
        const std::size_t asked = template_thumbs::searches();
        d.frame();
        if (i > 0 && template_thumbs::searches() == asked) break;
    }
    const auto t1 = Clock::now();
    if (d.app().page != app::Page::Templates) return std::nullopt;
    return Visit{std::chrono::duration<double, std::milli>(t1 - t0).count(), template_thumbs::searches() - before};
}

// One run's two visits: "first MS N second MS N".
int one_run() {
    auto made = headless::Headless::create(
        app::App::create(std::make_unique<NoRecents>(),
                         std::make_unique<app::ProfileLauncher>(app::ProfileLauncher::for_profile("/tmp"))),
        1440, 900, 1);
    if (!made) {
        std::printf("driver: %s\n", made.error().c_str());
        return 1;
    }
    auto& d = **made;
    d.app().gallery.command.reset();
    d.app().page = app::Page::Settings;
    d.frame();
    const auto first = visit(d);
    const auto second = first ? visit(d) : std::nullopt;
    if (!first || !second) {
        std::printf("no templates page from the rail's item\n");
        return 1;
    }
    std::printf("first %.3f %zu second %.3f %zu\n", first->ms, first->decoded, second->ms, second->decoded);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    if (argc == 2 && std::string_view(argv[1]) == "--one-run") return one_run();
    std::printf("load average before: %s\n", bench::load_average().c_str());
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").native();
    std::vector<double> firsts, seconds;
    std::size_t decoded_first = 0, decoded_second = 0;
    for (int i = 0; i < ROUNDS; ++i) {
        std::istringstream out(bench::shell("'" + self + "' --one-run"));
        std::string a, b;
        double first = -1, second = -1;
        std::size_t n1 = 0, n2 = 0;
        if (!(out >> a >> first >> n1 >> b >> second >> n2) || a != "first" || b != "second") {
            std::printf("a run measured nothing\n");
            return 1;
        }
        firsts.push_back(first);
        seconds.push_back(second);
        decoded_first = std::max(decoded_first, n1);
        decoded_second = std::max(decoded_second, n2);
    }
    const double ours = bench::median(firsts);
    std::printf("click on \"Шаблоны\" to the page drawn, first visit of a run: %.2f ms (%zu pictures decoded)\n", ours,
                decoded_first);
    std::printf("the same click, second visit: %.2f ms (%zu pictures decoded; line: none)\n", bench::median(seconds),
                decoded_second);

    const std::string script = std::string(TAVRINEL_BENCH_DIR) + "/window_reference.sh";
    const std::string out = bench::shell(script + " " + std::to_string(REFERENCE_ROUNDS) +
                                         " ctrl+shift+n Templates templates-dialog 2>/dev/null");
    std::vector<double> theirs;
    std::istringstream lines(out);
    for (std::string name; lines >> name;) {
        double v = 0;
        lines >> v;
        if (name == "templates-dialog") theirs.push_back(v * 1e3);
    }
    if (theirs.empty()) {
        std::printf("reference start centre: no dialog measured (soffice, Xvfb, xdotool)\n");
    } else {
        const double ref = bench::median(theirs);
        std::printf(
            "reference start centre, Ctrl+Shift+N to its templates dialog mapped: %.1f ms (%.1f times ours; "
            "line: %.0f)\n",
            ref, ref / ours, LINE_TIMES);
    }
    std::printf("medians of %d and %zu; load average after: %s\n", ROUNDS, theirs.size(),
                bench::load_average().c_str());
    return 0;
}

// The ribbon pop-ups' own work per frame at 1920 x 1080: for every kind the
// pop-ups draw, the first frame after it opens and each frame while it stays
// open, with only the pop-up's step in the frame. Medians of the runs, the
// slowest kind last, with the load average.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app_window.h"
#include "median.h"
#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/styling/popup_frame.h"
#include "tavrinel-vizaza/app/styling/popup_menus.h"

namespace {

namespace app = tavrinel_vizaza::app;
namespace format = tavrinel_vizaza::app::format;

constexpr int ROUNDS = 31;

// The pop-up's region alone, so a frame times only its step.
app::Plan popup_plan() {
    app::Plan plan;
    plan.regions = {app::Region{13, "pop-up", "ribbon", true, format::popup_frame, {}}};
    return plan;
}

}  // namespace

int main() {
    app::App made = bench::make_app();
    made.recent_colors = {0x123456, 0x654321, 0xABCDEF};
    bench::Window win(std::move(made));
    const app::Plan plan = popup_plan();
    double slowest = 0;
    std::string slowest_name;
    for (std::uint8_t k = 0; k < format::MENU_KINDS; ++k) {
        const auto kind = static_cast<format::MenuKind>(k);
        if (!format::drawn_here(kind)) continue;
        const format::Menu menu{kind, 0, 0};
        const app::App::PopupOpener opener{menu, {tavrinel_ui::ui::Id::of("bench-opener"), "", {900, 120, 40, 22}}};
        const double opening = bench::median_seconds(ROUNDS, [&] {
            win.state.ribbon_popup = menu;
            win.state.popup_opener = opener;
            win.frame(plan);
        });
        const double open = bench::median_seconds(ROUNDS, [&] { win.frame(plan); });
        std::printf("%-18s opening %7.3f ms, each frame open %7.3f ms\n", std::string(format::menu_name(kind)).c_str(),
                    opening * 1e3, open * 1e3);
        if (std::max(opening, open) > slowest) {
            slowest = std::max(opening, open);
            slowest_name = format::menu_name(kind);
        }
    }
    std::printf("slowest: %s, %.3f ms (medians of %d, load average %s)\n", slowest_name.c_str(), slowest * 1e3, ROUNDS,
                bench::load_average().c_str());
    return 0;
}

// The ribbon pop-ups' own work per frame at 1920 x 1080: for every kind the
// pop-ups draw, the first frame after it opens and each frame while it stays
// open, with only the pop-up's step in the frame. Medians of the runs, the
// slowest kind last, with the load average; then the conditional-format
// menu's floor: its panel and shadow alone, and with its sixteen labels.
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
#include "tavrinel-vizaza/model/cond_menu.h"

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

// The drawing the conditional-format menu cannot do without: the panel and
// its shadow, and with `labels` its rows' texts where the menu puts them;
// no hit areas, names or hover.
app::Plan floor_plan(bool labels) {
    app::Plan plan;
    auto step = [labels](app::App& a, app::Pass& pass) {
        const auto box = format::popup_box(a, pass);
        if (!box) return;
        format::panel_look(pass, *box);
        if (!labels) return;
        const auto& rows = tavrinel_vizaza::cond::menu_rows();
        const tavrinel_ui::text::TextStyle style{12, tavrinel_ui::text::Weight::Regular};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto r = format::menu_row_rect(*box, i);
            const float x = box->x + 16;
            pass.ui.painter.text_left({x, r.y, std::max(0.0f, r.x + r.width - x), r.height}, rows[i].label, style,
                                      pass.ui.color(app::colour::text));
        }
    };
    plan.regions = {app::Region{13, "pop-up", "ribbon", true, step, {}}};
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
    const format::Menu cond{format::MenuKind::ConditionalFormat, 0, 0};
    win.state.ribbon_popup = cond;
    win.state.popup_opener =
        app::App::PopupOpener{cond, {tavrinel_ui::ui::Id::of("bench-opener"), "", {900, 120, 40, 22}}};
    const double menu = bench::median_seconds(ROUNDS, [&] { win.frame(plan); });
    const app::Plan panel_plan = floor_plan(false), labels_plan = floor_plan(true);
    const double panel = bench::median_seconds(ROUNDS, [&] { win.frame(panel_plan); });
    const double labelled = bench::median_seconds(ROUNDS, [&] { win.frame(labels_plan); });
    // The same frame with the region doing nothing: what every row above also holds.
    app::Plan idle;
    idle.regions = {app::Region{13, "pop-up", "ribbon", true, [](app::App&, app::Pass&) {}, {}}};
    const double base = bench::median_seconds(ROUNDS, [&] { win.frame(idle); });
    std::printf(
        "ConditionalFormat floor above the idle frame's %.3f ms: panel and shadow %.3f ms, with its 16 "
        "labels %.3f ms, the whole menu %.3f ms (medians of %d, load average %s)\n",
        base * 1e3, (panel - base) * 1e3, (labelled - base) * 1e3, (menu - base) * 1e3, ROUNDS,
        bench::load_average().c_str());
    return 0;
}

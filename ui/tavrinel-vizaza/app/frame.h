#pragma once
// One frame of the spreadsheet window: the entry, the table of regions in
// the order they draw and take input, and the end of the frame. Regions not
// built yet are empty steps in the table.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/head.h"

namespace tavrinel_vizaza::app {

using tavrinel_ui::widgets::Look;
using tavrinel_ui::widgets::Theme;
using tavrinel_ui::widgets::Ui;

// The window's colours by slot: the toolkit's looks with the spreadsheet's
// own brand in slots 20 to 22. Each slot has one name here.
namespace colour {
inline constexpr std::size_t background = 0;
inline constexpr std::size_t surface = 1;
inline constexpr std::size_t surface_alt = 2;
inline constexpr std::size_t chrome = 3;
inline constexpr std::size_t field = 4;
inline constexpr std::size_t border = 5;
inline constexpr std::size_t border_strong = 6;
inline constexpr std::size_t text = 7;
inline constexpr std::size_t text_secondary = 8;
inline constexpr std::size_t text_muted = 9;
inline constexpr std::size_t accent_soft = 10;
inline constexpr std::size_t accent = 11;
inline constexpr std::size_t hover = 12;
inline constexpr std::size_t hover_soft = 13;
inline constexpr std::size_t pressed = 14;
inline constexpr std::size_t shadow = 15;
inline constexpr std::size_t success = 16;
inline constexpr std::size_t warning = 17;
inline constexpr std::size_t danger = 18;
inline constexpr std::size_t info = 19;
inline constexpr std::size_t brand = 20;
inline constexpr std::size_t brand_strong = 21;
inline constexpr std::size_t brand_soft = 22;
inline constexpr std::size_t amber = 23;
inline constexpr std::size_t navy = 24;
}  // namespace colour

const Theme& palette(Look look);

struct Plan;

// What the steps of one frame share besides the window state.
struct Pass {
    Ui& ui;
    const Plan& plan;
    Requests& requests;
    tavrinel_ui::geom::Rect window;
    bool modal = false;    // asked once in the head
    bool keytips = false;  // the key-tip keys had this frame
    Bands bands;
    bool handed_over = false;      // the background job's view took the frame
    bool fields_take_tab = false;  // a dialog's fields move the focus by Tab
};

struct Region {
    std::uint8_t number = 0;
    std::string_view name;
    std::string_view subsystem;
    bool built = false;
    std::function<void(App&, Pass&)> step;  // empty while not built
    // True while this region's own modal record is present.
    std::function<bool(const App&)> modal;
};

// The 25 regions in frame order.
std::vector<Region> regions();

// A text key of the key tips: a character and what it answers.
struct KeytipTarget {
    std::string letters;
    tavrinel_ui::ui::Id widget;
};

// The frame's regions and its calls into the ribbon and the shortcut table;
// what is not built yet answers "nothing to do".
struct Plan {
    std::vector<Region> regions = app::regions();
    std::function<void(App&, Pass&)> shortcuts = [](App&, Pass&) {};
    std::function<void(App&, char32_t)> keytip_press = [](App&, char32_t) {};
    std::function<std::vector<KeytipTarget>(const App&)> keytip_targets = [](const App&) {
        return std::vector<KeytipTarget>{};
    };
    std::function<void(App&, Pass&)> ribbon = [](App&, Pass&) {};
};

const Plan& default_plan();

// `App::frame` with another plan (tests, and the regions of later work).
Requests run_frame(App& app, Ui& ui, const Plan& plan);

// The end of the frame, after the keyboard routing.
void end_of_frame(App& app, Pass& pass);

// The background job's frame (app/bulk_overlay.cpp): only its card, the
// window takes no input, and the job is polled.
void bulk_frame(App& app, Pass& pass);
// The same card while a command waits for the recalculation off the window
// thread (app/bulk/recalc.h): its progress, and the stop that drops the command.
void recalc_frame(App& app, Pass& pass);

// The overlay card's place in a window of this size.
tavrinel_ui::geom::Rect bulk_card(const tavrinel_ui::geom::Rect& window);

// The autosave interval in milliseconds: 0 off, else 5000.
std::uint64_t autosave_interval(const App& app);

// The title the frame asks for: the name, " •" while changed, the program.
std::string window_title(const App& app);

}  // namespace tavrinel_vizaza::app

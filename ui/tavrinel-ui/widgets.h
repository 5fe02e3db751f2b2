#pragma once
// The frame's drawing context and the widgets every window program shares.
// A widget registers itself with the interaction state, draws itself with
// the painter and returns its Hit; none keeps state of its own.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-ui/menu.h"
#include "tavrinel-ui/paint/painter.h"
#include "tavrinel-ui/text/style.h"
#include "tavrinel-ui/theme.h"
#include "tavrinel-ui/ui.h"

namespace tavrinel_ui::widgets {

using geom::Rect;
using text::Family;
using text::TextStyle;
using ui::Hit;
using ui::Id;

// Any other value draws as plain.
enum class ButtonStyle : std::uint8_t { Plain = 0, Icon = 1, Primary = 2, Outlined = 3 };

// Appended to the label of a button that opens a menu.
inline constexpr std::string_view dropdown_mark = " \u2304";

struct Size {
    float w = 0, h = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Sized {
    Hit hit;
    float width = 0;
};

struct ZoomChange {
    bool changed = false;
    float zoom = 1;
    float width = 212;
};

inline constexpr float min_zoom = 0.25f, max_zoom = 5;

// The zoom control's percentage, such as "125 %"; halves away from zero.
std::string zoom_text(float zoom);

struct SidePanel {
    std::optional<std::size_t> clicked_tab;
    Rect body;  // left for the panel's content
    bool closed = false;
};

struct DocTab {
    Hit tab;
    Hit close;  // all false while no close button is shown
};

// Built by the shell at the start of every frame.
struct Ui {
    paint::Painter painter;
    ui::Interaction& interaction;
    const Theme& theme;
    Look look = Look::Light;

    Color color(std::size_t s) const { return theme[s]; }

    Hit button(Id id, Rect r, std::string_view label, std::string_view icon, float icon_size, ButtonStyle style,
               bool selected);
    Size button_size(std::string_view label, bool icon, float icon_size, ButtonStyle style,
                     std::optional<float> height) const;
    Hit icon_button(Id id, float cx, float cy, float side, std::string_view icon, float icon_size, bool selected);

    std::vector<std::string> large_label(std::string_view label, bool dropdown) const;
    float large_button_width(std::string_view label, bool dropdown) const;
    Sized large_button(Id id, float x, float y, float height, std::string_view label, std::string_view icon,
                       bool dropdown, bool selected, bool active);

    float small_button_width(std::string_view label, bool icon, bool dropdown) const;
    Sized small_button_enabled(Id id, float x, float y, std::string_view label, std::string_view icon, bool dropdown,
                               bool selected, bool enabled);
    Sized small_button(Id id, float x, float y, std::string_view label, std::string_view icon, bool dropdown,
                       bool selected) {
        return small_button_enabled(id, x, y, label, icon, dropdown, selected, true);
    }

    Hit combo(Id id, Rect r, std::string_view current, Family family, bool open);

    // A 24-high toggle showing an icon or a text; a swatch adds a colour bar
    // under the glyph.
    float toggle_width(std::string_view label, std::string_view icon, const TextStyle& style) const;
    Sized toggle(Id id, float x, float y, std::string_view label, std::string_view icon, const TextStyle& style,
                 bool checked, std::optional<Color> swatch);

    // A pane beside the page: title bar with a close button, optional tabs.
    SidePanel side_panel(Id id, Rect r, std::string_view title, std::span<const std::string_view> tabs,
                         std::size_t active, bool right);
    // A gallery card: a sample line in its own style above the name.
    Hit style_card(Id id, Rect r, std::string_view name, std::string_view sample, const TextStyle& sample_style,
                   Color sample_color, bool selected);
    // A document's tab in the tab strip, with its saved state and close button.
    float doc_tab_width(std::string_view title, text::Weight weight) const;
    DocTab doc_tab(Id id, Rect r, std::string_view title, bool active, bool modified);
    ZoomChange zoom_control(Id id, float right, float cy, float zoom);
    Hit click_area(Id id, Rect r);
    void focus_ring();

    float text_width(std::string_view text, const TextStyle& style) const;
    void push_clip(Rect r);
    void pop_clip();

    // Pop-up menus, in menu.cpp.
    Size menu_size(std::span<const menu::MenuItem> items) const;
    menu::MenuOutcome menu(Id id, menu::MenuState& state, std::span<const menu::MenuItem> items);
};

}  // namespace tavrinel_ui::widgets

// Frames as a shell runs them, without a window: a Ui over a pixmap of a
// logical size and scale with the bundled fonts, the icon and mask caches
// and one Interaction, with scripted input fed between frames.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support.h"
#include "tavrinel-ui/widgets.h"

namespace ui_test {

using tavrinel_platform::Mods;
using tavrinel_raster::pixmap::Pixmap;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::ui::AccessNode;
using tavrinel_ui::ui::Hit;
using tavrinel_ui::ui::Id;
using tavrinel_ui::ui::Interaction;
using tavrinel_ui::widgets::Look;
using tavrinel_ui::widgets::Ui;

namespace key = tavrinel_platform::key;

inline constexpr Mods shift{true, false, false, false};
inline constexpr Mods ctrl{false, true, false, false};
inline constexpr Mods alt{false, false, true, false};
inline constexpr Mods logo{false, false, false, true};

class Harness {
  public:
    Harness(float width, float height, float scale = 1, Look look = Look::Light)
        : canvas(*Pixmap::create(static_cast<std::uint32_t>(std::ceil(width * scale)),
                                 static_cast<std::uint32_t>(std::ceil(height * scale)))),
          scale(scale),
          look(look) {}

    // One frame: canvas cleared, begin, the frame code, end. Fails the test
    // when one identity was registered with two different rectangles.
    template <typename Draw>
    void frame(Draw&& draw) {
        ia.begin();
        Ui ui{{{}, canvas, fonts(), icons, masks, scale},
              ia,
              tavrinel_ui::widgets::THEMES[static_cast<std::size_t>(look)],
              look};
        ui.painter.clear(ui.color(tavrinel_ui::widgets::slot::field));
        draw(ui);
        missing_glyphs += ui.painter.missing_glyphs;
        ia.end();
        check_identities();
    }

    void press(float x, float y) { ia.on_press(x, y); }
    void release(float x, float y) { ia.on_release(x, y, clock); }
    void click(float x, float y) {
        move(x, y);
        press(x, y);
        release(x, y);
    }
    void move(float x, float y) { ia.pointer = tavrinel_ui::ui::Point{x, y}; }
    void leave() { ia.pointer.reset(); }
    void key(std::uint32_t code, Mods mods = {}) {
        ia.mods = mods;
        ia.on_key(code, mods);
    }
    void type(const std::string& text) { ia.text += text; }
    void paste(const std::string& text) { ia.clipboard = text; }
    void wheel(float dx, float dy) {
        ia.wheel_dx += dx;
        ia.wheel_dy += dy;
    }
    void context_menu(std::optional<tavrinel_ui::ui::Point> at) { ia.on_context_menu(at); }
    void wait(std::uint64_t ms) {
        clock += ms;
        ia.now = clock;
    }

    std::vector<AccessNode> nodes() const { return ia.access_nodes(); }

    Pixmap canvas;
    float scale;
    Look look;
    Interaction ia;
    tavrinel_ui::paint::Icons icons;
    tavrinel_ui::paint::MaskCache masks;
    std::uint64_t clock = 10000;
    // Glyphs drawn as the missing-glyph box in every frame so far.
    std::uint64_t missing_glyphs = 0;

  private:
    void check_identities() {
        std::map<std::uint64_t, Rect> seen;
        for (const auto& region : ia.previous_regions()) {
            const auto [at, fresh] = seen.emplace(region.id.value, region.rect);
            if (!fresh && !(at->second == region.rect)) {
                ADD_FAILURE() << region.id.debug() << " registered with two rectangles";
                return;
            }
        }
    }
};

// One text line per node: role, name, value, rectangle, focused, disabled, cell.
inline std::string node_line(const AccessNode& n) {
    char rect[96];
    std::snprintf(rect, sizeof rect, "%g,%g,%g,%g", n.rect.x, n.rect.y, n.rect.w, n.rect.h);
    std::string line = std::to_string(static_cast<int>(n.role)) + "\t" + n.name + "\t" + n.value + "\t" + rect + "\t" +
                       (n.focused ? "focused" : "-") + "\t" + (n.disabled ? "disabled" : "-") + "\t";
    line += n.cell ? std::to_string(n.cell->row) + ":" + std::to_string(n.cell->column) : "-";
    return line;
}

}  // namespace ui_test

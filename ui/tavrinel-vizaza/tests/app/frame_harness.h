// Frames of a real window as the shell runs them, without a display: the
// window state over a pixmap of a logical size and scale with the bundled
// fonts, one Interaction, and scripted input fed between frames.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_support.h"
#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/frame.h"

namespace frame_test {

using namespace app_test;
using tavrinel_platform::Mods;
using tavrinel_raster::pixmap::Pixmap;
using tavrinel_ui::ui::Interaction;
using tavrinel_ui::widgets::Look;
using tavrinel_ui::widgets::Ui;
using tavrinel_vizaza::app::Plan;
using tavrinel_vizaza::app::Requests;

namespace key = tavrinel_platform::key;

inline constexpr Mods shift{true, false, false, false};
inline constexpr Mods ctrl{false, true, false, false};
inline constexpr Mods alt{false, false, true, false};

inline const tavrinel_ui::text::Fonts& fonts() {
    static const tavrinel_ui::text::Fonts* shared = [] {
        ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
        auto made = tavrinel_ui::text::Fonts::bundled();
        if (!made) {
            ADD_FAILURE() << made.error() << " (tools/setup assembles the fonts)";
            std::abort();
        }
        return new tavrinel_ui::text::Fonts(std::move(*made));
    }();
    return *shared;
}

class Window {
  public:
    Window(App state, float width = 1200, float height = 800, float scale = 1, Look look = Look::Light)
        : app(std::move(state)),
          canvas(*Pixmap::create(static_cast<std::uint32_t>(std::ceil(width * scale)),
                                 static_cast<std::uint32_t>(std::ceil(height * scale)))),
          scale(scale),
          look(look) {
        ia.now = clock;
    }

    // One frame as the shell runs it: begin, the window's frame, end.
    Requests frame(const Plan& plan = tavrinel_vizaza::app::default_plan()) {
        ia.begin();
        Ui ui{{{}, canvas, fonts(), icons, masks, scale},
              ia,
              tavrinel_ui::widgets::THEMES[static_cast<std::size_t>(look)],
              look};
        Requests r = tavrinel_vizaza::app::run_frame(app, ui, plan);
        ia.end();
        return r;
    }

    void press(float x, float y) {
        move(x, y);
        ia.on_press(x, y);
    }
    void release(float x, float y) { ia.on_release(x, y, clock); }
    void click(float x, float y) {
        press(x, y);
        release(x, y);
    }
    void move(float x, float y) { ia.pointer = tavrinel_ui::ui::Point{x, y}; }
    void key(std::uint32_t code, Mods mods = {}) {
        ia.mods = mods;
        ia.on_key(code, mods);
    }
    void type(const std::string& text) { ia.text += text; }
    void paste(const std::string& text) { ia.clipboard = text; }
    void wheel(float dy) { ia.wheel_dy += dy; }
    void wait(std::uint64_t ms) {
        clock += ms;
        ia.now = clock;
    }

    // The pixel at logical (x, y), as 0xRRGGBBAA.
    std::uint32_t pixel(float x, float y) const {
        const auto* p =
            canvas.data().data() +
            (static_cast<std::size_t>(y * scale) * canvas.width() + static_cast<std::size_t>(x * scale)) * 4;
        return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
    }

    App app;
    Pixmap canvas;
    float scale;
    Look look;
    Interaction ia;
    tavrinel_ui::paint::Icons icons;
    tavrinel_ui::paint::MaskCache masks;
    std::uint64_t clock = 100'000;
};

}  // namespace frame_test

namespace frame_test {

// The window over a committed workbook of tests/data.
inline App app_over(std::string_view file) {
    App a = blank_app();
    auto opened = tavrinel_vizaza::book::Book::open(std::string(TAVRINEL_TEST_DATA) + "/" + std::string(file));
    EXPECT_TRUE(opened) << opened.error();
    a.book = std::move(*opened);
    a.reset_view();
    return a;
}

// The window over the committed frame workbook.
inline App frame_app() {
    return app_over("frame.xlsx");
}

// The access node of the last frame with this name, if any.
inline std::optional<tavrinel_ui::ui::AccessNode> node_named(const Window& w, std::string_view name) {
    for (const auto& n : w.ia.access_nodes())
        if (n.name == name) return n;
    return std::nullopt;
}

inline std::uint32_t packed(tavrinel_ui::color::Color c) {
    return std::uint32_t{c.r} << 24 | std::uint32_t{c.g} << 16 | std::uint32_t{c.b} << 8 | c.a;
}

}  // namespace frame_test

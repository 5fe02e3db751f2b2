// A spreadsheet window drawn by the program's own frame pass, for the benches
// that time frames.
#pragma once

#include <cstdint>
#include <utility>

#include "../tavrinel-ui/bench_fonts.h"
#include "app_fixture.h"
#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/frame.h"

namespace bench {

// Holds all that one window needs from frame to frame, so a bench can call frame() repeatedly and
// time the drawing alone. Each call builds a new Ui around the kept canvas, icons, masks and
// interaction state and passes it to run_frame. The drawing has to stay between ia.begin() and
// ia.end(), which bracket one frame's input.
struct Window {
    tavrinel_vizaza::app::App state;
    tavrinel_raster::pixmap::Pixmap canvas;
    float scale;
    tavrinel_ui::ui::Interaction ia;
    tavrinel_ui::paint::Icons icons;
    tavrinel_ui::paint::MaskCache masks;

    explicit Window(tavrinel_vizaza::app::App a, std::uint32_t w = 1920, std::uint32_t h = 1080, float s = 1)
        : state(std::move(a)), canvas(*tavrinel_raster::pixmap::Pixmap::create(w, h)), scale(s) {}

    void frame(const tavrinel_vizaza::app::Plan& plan = tavrinel_vizaza::app::default_plan()) {
        ia.begin();
        tavrinel_ui::widgets::Ui ui{{{}, canvas, ui_bench::fonts(), icons, masks, scale},
                                    ia,
                                    tavrinel_ui::widgets::THEMES[0],
                                    tavrinel_ui::widgets::Look::Light};
        tavrinel_vizaza::app::run_frame(state, ui, plan);
        ia.end();
    }
};

}  // namespace bench

#pragma once
// One 1920 x 1080 window frame of the writer's App, drawn off screen, for the
// benches that time what a click or a key costs to the next frame.
#include <cstdint>

#include "tavrinel-raster/pixmap.h"
#include "tavrinel-ui/widgets.h"
#include "tavrinel-write/app/app.h"

namespace bench_write {

struct Screen {
    tavrinel_raster::pixmap::Pixmap canvas = *tavrinel_raster::pixmap::Pixmap::create(1920, 1080);
    tavrinel_ui::ui::Interaction ia;
    tavrinel_ui::paint::Icons icons;
    tavrinel_ui::paint::MaskCache masks;
    std::uint64_t clock = 1000;
    // Milliseconds between frames; above the double-click time where two
    // clicks in a row must stay single ones.
    std::uint64_t step = 16;

    tavrinel_write::app::Requests frame(tavrinel_write::app::App& app, tavrinel_write::kernel::Renderer& renderer,
                                        const tavrinel_ui::text::Fonts& fonts) {
        clock += step;
        ia.now = clock;
        ia.begin();
        tavrinel_ui::widgets::Ui ui{{{}, canvas, fonts, icons, masks, 1}, ia, tavrinel_ui::widgets::THEMES[0]};
        ui.painter.clear(ui.color(tavrinel_ui::widgets::slot::field));
        auto out = app.frame(ui, renderer, clock);
        ia.end();
        return out;
    }
};

}  // namespace bench_write

#include "tavrinel-hub/app/switch.h"

#include "tavrinel-platform/cursor.h"

namespace tavrinel_hub::app {

namespace slot = tavrinel_ui::widgets::slot;

bool setting_switch(tavrinel_ui::widgets::Ui& ui, tavrinel_ui::ui::Id id, tavrinel_ui::geom::Rect row,
                    std::string_view label, bool on) {
    auto& in = ui.interaction;
    auto& p = ui.painter;
    const auto hit = in.hit_focusable(id, row, tavrinel_platform::Cursor::Hand);
    in.name(id, label);
    in.set_value(id, on ? SWITCH_ON : SWITCH_OFF);
    const bool now_on = hit.clicked ? !on : on;
    const tavrinel_ui::geom::Rect track{row.x, row.y + (row.h - SWITCH_HEIGHT) / 2, SWITCH_WIDTH, SWITCH_HEIGHT};
    p.fill_rrect(track, SWITCH_HEIGHT / 2, ui.color(now_on ? slot::accent : slot::strong_border));
    const float knob = SWITCH_HEIGHT - 4;
    const float kx = now_on ? track.x + track.w - knob - 2 : track.x + 2;
    p.fill_rrect({kx, track.y + 2, knob, knob}, knob / 2, ui.color(slot::field));
    if (hit.hovered) p.stroke_rrect(track, SWITCH_HEIGHT / 2, 1, ui.color(slot::text));
    p.text_left({track.x + track.w + 10, row.y, row.w - track.w - 10, row.h}, label, tavrinel_ui::text::TextStyle{12},
                ui.color(slot::text));
    return hit.clicked;
}

}  // namespace tavrinel_hub::app

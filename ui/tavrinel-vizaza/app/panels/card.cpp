#include <algorithm>
#include <cmath>

#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/panels/side_panels.h"

namespace tavrinel_vizaza::app::side_panels {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::rgba;

bool card(Ui& ui, Id id, const Rect& r, std::string_view title, std::string_view close_name) {
    auto& ia = ui.interaction;
    ia.hit(id, r, Cursor::Arrow);
    const auto shadow = [&] {
        for (int i = 0; i < 8; ++i) {
            const float grow = 1.5f * static_cast<float>(i + 1);
            ui.painter.fill_rrect({r.x - grow, r.y + 8 - grow, r.w + 2 * grow, r.h + 2 * grow}, 10 + grow,
                                  rgba(0x10182806));
        }
    };
    // The opaque card hides the shadow under it: only four strips round its
    // inside (clear of the corners' curves) are blended, whole pixels apart.
    const float il = std::ceil(r.x) + 10, ir = std::floor(r.x + r.w) - 10;
    const float it = std::ceil(r.y) + 10, ib = std::floor(r.y + r.h) - 10;
    if (ir > il && ib > it) {
        constexpr float OUT = 40;  // past the widest layer, 12 px out and 20 px down
        const float left = std::floor(r.x) - OUT, right = std::ceil(r.x + r.w) + OUT;
        const float top = std::floor(r.y) - OUT, bottom = std::ceil(r.y + r.h) + OUT;
        const Rect strips[4] = {{left, top, right - left, it - top},
                                {left, ib, right - left, bottom - ib},
                                {left, it, il - left, ib - it},
                                {ir, it, right - ir, ib - it}};
        for (const Rect& strip : strips) {
            ui.painter.push_clip(strip);
            shadow();
            ui.painter.pop_clip();
        }
    } else {
        shadow();
    }
    ui.painter.fill_rrect(r, 10, ui.color(colour::surface));
    ui.painter.stroke_rrect(r, 10, 1, ui.color(colour::border));
    const Rect title_box{r.x + 14, r.y + 6, std::max(0.f, r.w - 58), 28};
    TextStyle style{12};
    style.weight = Weight::SemiBold;
    ui.painter.text_left(title_box, ui.painter.fonts.elide(title, style, title_box.w, false), style,
                         ui.color(colour::text));
    ia.label(id.with("title"), title_box, title);
    const Id close = id.with("close");
    const bool closed = ui.icon_button(close, r.x + r.w - 22, r.y + 20, 24, "close", 12, false).clicked;
    ia.name(close, close_name);
    return closed;
}

bool covers(const tavrinel_ui::ui::Interaction& ia, float x, float y) {
    return std::ranges::any_of(ia.previous_regions(), [&](const tavrinel_ui::ui::Region& region) {
        const bool card = region.id == WATCH_CARD || region.id == CLIPBOARD_CARD || region.id == NAVIGATOR_CARD ||
                          region.id == GRAPH_CARD;
        return card && region.rect.contains(x, y);
    });
}

void watch_and_clipboard(App& app, Pass& pass) {
    watch_frame(app, pass);
    clipboard_frame(app, pass);
}

void navigator_and_graph(App& app, Pass& pass) {
    navigator_frame(app, pass);
    graph_frame(app, pass);
}

}  // namespace tavrinel_vizaza::app::side_panels

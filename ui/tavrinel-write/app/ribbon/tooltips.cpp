/*
 * Draws the hints that float over the window: key-tip badges, the tooltip of a control the pointer
 * rests on, and the two-line hint of a hovered link. The badge pass and the tooltip pass are
 * separate methods that find controls through the rectangles and ids the interaction state holds,
 * so they depend on the controls having been registered. The tooltip pass also asks for a later
 * wake-up while the resting delay is still running. Box placement and link wording are plain
 * functions that need no App state.
 */
#include "tavrinel-write/app/ribbon/tooltips.h"

#include <algorithm>

#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/ribbon/keytips.h"

namespace tavrinel_write::app {

namespace tooltips {

Rect tooltip_box(const Rect& control, float box_w, float window_w, float window_h) {
    // The inner max keeps the upper bound from dropping under 4 in a narrow window, since
    // std::clamp needs ordered bounds. A 100 px box for a 24 px control at x 780 in an 800 px
    // window would start at 742 and is pulled back to 696.
    const float x = std::clamp(control.x + control.w / 2 - box_w / 2, 4.0f, std::max(window_w - box_w - 4, 4.0f));
    const float below = control.y + control.h + 6;
    // 30 is the 24 px box and a 6 px gap. For a control at y 570, 24 high, in a 600 px window,
    // below is 600 and does not fit, so the box goes to 540.
    const float y = below + BOX_H <= window_h ? below : control.y - 30;
    return {x, y, box_w, BOX_H};
}

std::string link_line(std::string_view address) {
    if (address.starts_with('#')) return "Перейти к закладке «" + std::string(address.substr(1)) + "»";
    return std::string(address);
}

}  // namespace tooltips

namespace {

namespace slot = tavrinel_ui::widgets::slot;
using tavrinel_ui::text::Weight;
using tavrinel_ui::widgets::TextStyle;

}  // namespace

void App::overlays(Ui& ui, float width, float height, Requests& out) {
    ui::Interaction& ia = ui.interaction;

    // Key-tip badges; any press hides them.
    if (ia.just_pressed) {
        keytip_level = keytip::HIDDEN;
        keytip_prefix.clear();
    } else if (keytip_level != keytip::HIDDEN) {
        const TextStyle ts{10, Weight::SemiBold};
        for (const keytips::Tip& t : keytip_targets(ia)) {
            // Narrows the badges to tips that still match what has been typed; an empty prefix
            // matches them all.
            if (!t.tip.starts_with(keytip_prefix)) continue;
            const auto r = ia.rect_of(t.id);
            if (!r) continue;
            const float w = std::max(ui.text_width(t.tip, ts) + 6, 14.0f);
            // Starts 7 px above the control's bottom edge, so the 14 px badge straddles it.
            const Rect b{r->x + r->w / 2 - w / 2, r->y + r->h - 7, w, 14};
            ui.painter.fill_rrect(b, 4, ui.color(slot::text));
            ui.painter.text(b.x + (b.w - ui.text_width(t.tip, ts)) / 2,
                            b.y + (b.h - ui.painter.fonts.line_height(ts)) / 2, t.tip, ts, ui.color(slot::field));
        }
    }
}

void App::tooltips_pass(Ui& ui, float width, float height, Requests& out) {
    ui::Interaction& ia = ui.interaction;
    // Keeps the earliest wake-up asked for: 200 replaces an earlier 500 but leaves an earlier 100
    // alone.
    const auto wake = [&](std::uint64_t ms) { out.wake_after = std::min(out.wake_after.value_or(ms), ms); };

    // The hovered control's tooltip, over everything this frame drew, and
    // only while its control is still on top: a prompt answered or covered
    // in this frame takes its tooltip with it. A menu's items have none.
    const bool menu = page_menu || tab_menu || doc_menu_open || table_picker_state || more_tabs_menu_open;
    const bool quiet = keytip_level == keytip::HIDDEN && !popup && !palette_query && !file_dialog && !history_state &&
                       !menu && !ia.button_down;
    const std::optional<ui::TimedId> rest = ia.resting();
    if (quiet && rest) {
        const ui::Id id = rest->id;
        bool focusable = false;
        // A control counts only if it was in the previous focus order; other resting targets get
        // no tooltip.
        for (const auto& f : ia.previous_focus_order()) focusable = focusable || f.id == id;
        const auto text = focusable ? tooltip_text(ia, id) : std::nullopt;
        const auto r = ia.rect_of(id);
        if (text && r) {
            // The times are unsigned, so a rest stamp later than now is taken as zero and cannot
            // wrap to a huge value. Rested since 1000 with now at 1400 gives 400, and a wake-up in
            // 200 ms.
            const std::uint64_t rested = ia.now >= rest->ms ? ia.now - rest->ms : 0;
            if (rested < tooltips::DELAY_MS) {
                wake(tooltips::DELAY_MS - rested);
            } else {
                const TextStyle ts{11};
                const Rect b = tooltips::tooltip_box(*r, ui.text_width(*text, ts) + 16, width, height);
                ui.painter.fill_rrect(b, 4, ui.color(slot::text));
                ui.painter.text(b.x + 8, b.y + (b.h - ui.painter.fonts.line_height(ts)) / 2, *text, ts,
                                ui.color(slot::field));
                ia.passive(ui::Id::of("tooltip"), b, ui::Role::Text, *text);
            }
        }
    }

    // The hovered link's hint.
    if (edit.hovered_link && !ia.button_down && !popup && !palette_query && !modal_open()) {
        const auto& link = *edit.hovered_link;
        // Leaves 16 px of the window free and caps the hint at 420 px; the address is then elided
        // to fit inside 8 px of padding on either side.
        const float most = std::min(width - 16, tooltips::HINT_MAX_W);
        const TextStyle first{11}, second{11, Weight::SemiBold};
        const std::string line1 = ui.painter.fonts.elide(tooltips::link_line(link.address), first, most - 16, false);
        const float w =
            std::min(std::max(ui.text_width(line1, first), ui.text_width(tooltips::LINK_ACTION, second)) + 16, most);
        const float x = std::clamp(link.x + 12, 4.0f, std::max(width - w - 4, 4.0f));
        // Above the link, 48 is the 40 px hint and an 8 px gap. A link at y 570 in a 600 px window
        // would need 632, so the hint goes to 522.
        const float y = link.y + 22 + tooltips::HINT_H <= height ? link.y + 22 : link.y - 48;
        const Rect b{x, y, w, tooltips::HINT_H};
        ui.painter.fill_rrect(b, 4, ui.color(slot::text));
        // The two lines are centred in 17 px bands starting at 3 and 20, which leaves 3 px at the
        // bottom of the 40 px box.
        ui.painter.text(x + 8, y + 3 + (17 - ui.painter.fonts.line_height(first)) / 2, line1, first,
                        ui.color(slot::field));
        ui.painter.text(x + 8, y + 20 + (17 - ui.painter.fonts.line_height(second)) / 2, tooltips::LINK_ACTION, second,
                        ui.color(slot::field));
        ia.passive(ui::Id::of("link-hint"), b, ui::Role::Text, line1);
    }
}

}  // namespace tavrinel_write::app

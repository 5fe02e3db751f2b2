/*
 * Lays out the style cards from top to bottom on each pass and turns a click into a style change.
 * `marked` picks the highlighted card before the loop, the loop registers and draws the cards and
 * only notes a click, and the style is applied once all of them are drawn. `picked_style` carries
 * the last click between passes and sets the highlight only while the caret gives no style name.
 */
#include "tavrinel-write/app/panels/styles.h"

#include <algorithm>

#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app::styles_pane {

// A caret name that has no card marks nothing; it doesn't fall back to `picked`. The index is
// range-checked because it is used without a name to confirm it: with ten cards, 9 is accepted and
// 10 gives none.
std::optional<std::size_t> marked(std::optional<std::string_view> caret_name, std::uint64_t picked) {
    if (!caret_name) return picked < CARDS.size() ? std::optional<std::size_t>(picked) : std::nullopt;
    for (std::size_t i = 0; i < CARDS.size(); ++i)
        if (CARDS[i].name == *caret_name) return i;
    return std::nullopt;
}

}  // namespace tavrinel_write::app::styles_pane

namespace tavrinel_write::app {

namespace {
namespace slot = tavrinel_ui::widgets::slot;
using tavrinel_ui::text::Family;
using tavrinel_ui::text::Weight;
using tavrinel_ui::widgets::TextStyle;
}  // namespace

void App::styles_pane_pass(Ui& ui, const Rect& pane) {
    namespace sp = styles_pane;
    ui::Interaction& ia = ui.interaction;
    const auto panel = ui.side_panel(ui::Id::of("styles-pane"), pane, sp::TITLE, {}, 0, true);
    if (panel.closed) styles_pane_shown = false;
    const Rect body{pane.x + 12, pane.y + 46, 276, std::max(pane.h - 56, 0.0f)};
    const auto mark_card = sp::marked(caret_style_ru(), picked_style);
    const TextStyle mark_style{12};
    const float mark_w = ui.text_width(sp::MARK, mark_style);
    float top = body.y;
    std::optional<std::size_t> clicked;
    for (std::size_t i = 0; i < sp::CARDS.size(); ++i) {
        const sp::Card& c = sp::CARDS[i];
        // Heights differ by card, so `top` is accumulated rather than computed from the index:
        // size 20 gives 34, size 13 gives the minimum 30.
        const Rect r{body.x, top, body.w, sp::card_height(c)};
        const ui::Id id = ui::Id::of("style-card").with(i);
        const ui::Hit hit = ia.hit_focusable(id, r, tavrinel_platform::Cursor::Hand);
        ia.name(id, c.name);
        // An empty `mark_card` equals no index, so then no card is marked. The mark takes
        // precedence over the hover fill.
        if (mark_card == i) {
            ui.painter.fill_rrect(r, 6, ui.color(slot::selection));
            ui.painter.stroke_rrect(r, 6, 1, ui.color(slot::accent));
        } else if (hit.hovered) {
            ui.painter.fill_rrect(r, 6, ui.color(slot::hover));
        }
        const TextStyle style{c.size, c.semibold ? Weight::SemiBold : Weight::Regular, Family::Document, c.italic};
        ui.painter.text(r.x + 10, r.y + (r.h - ui.painter.fonts.line_height(style)) / 2, c.name, style,
                        ui.color(c.accent ? slot::strong_accent : slot::text));
        ui.painter.text(r.x + r.w - 10 - mark_w, r.y + (r.h - ui.painter.fonts.line_height(mark_style)) / 2, sp::MARK,
                        mark_style, ui.color(slot::muted_text));
        if (hit.clicked) clicked = i;
        top += r.h + sp::CARD_GAP;
    }
    if (!clicked) return;
    // Stored even with no active document, so the highlight still follows the click, from the next
    // pass on.
    picked_style = *clicked;
    if (active) style_pick(sp::CARDS[*clicked].name, now);
}

}  // namespace tavrinel_write::app

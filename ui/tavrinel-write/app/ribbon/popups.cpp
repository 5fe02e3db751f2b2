/*
 * Draws the one open pop-up over the window and carries out the pick made in it. Openers elsewhere
 * set `popup`; `popup_pass` branches on its kind, and picks close it before the edit is applied to
 * the active document. Hit areas are registered from back to front, backdrop, openers, panel and
 * then cells, and that order has to be kept. The functions in `popups` hold the size parsing and
 * panel placement, apart from drawing.
 */
#include "tavrinel-write/app/ribbon/popups.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app {

namespace popups {

// "10,5" is read as 10.5 and gives 21. The whole text must be consumed, so "12pt" gives none, and
// so do " 12" and "+12", since `from_chars` skips no spaces and takes no plus sign.
std::optional<std::uint32_t> half_points(std::string_view text) {
    std::string t(text);
    std::replace(t.begin(), t.end(), ',', '.');
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || end != t.data() + t.size() || ec == std::errc::invalid_argument || std::isnan(v))
        return std::nullopt;
    // `from_chars` leaves `v` untouched when the value is out of range, so the sign decides: 1e999
    // ends at the 32-bit maximum and -1e999 at 0.
    if (ec == std::errc::result_out_of_range) v = t[0] == '-' ? 0 : std::numeric_limits<double>::infinity();
    // Rounds to the nearest half point: 10.3 gives 21 and 10.2 gives 20.
    const double hp = std::round(v * 2);
    if (hp <= 0) return 0;
    // Compared as doubles before the cast, because converting a value that doesn't fit is
    // undefined.
    if (hp >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(hp);
}

// In a window 1000 wide, an opener at x = 900 gets its panel at 1000 - 300 - 4 = 696. If the
// window is smaller than the panel, the inner `max` keeps the left and top edges in view and lets
// the far side run over.
Rect symbols_panel(const Rect& anchor, float window_w, float window_h) {
    return {std::min(std::max(anchor.x, EDGE), std::max(window_w - SYMBOLS_W - EDGE, EDGE)),
            std::min(anchor.y + anchor.h + EDGE, std::max(window_h - SYMBOLS_H - EDGE, EDGE)), SYMBOLS_W, SYMBOLS_H};
}

// Adds 6 of padding above and below the rows: 8 families take 252, while 14 sizes would take 432
// and are cut to 320. The minimum width matters for the size box, which is just 52 wide.
Rect list_panel(const Rect& anchor, std::size_t n) {
    return {anchor.x, anchor.y + anchor.h + EDGE, std::max(anchor.w, LIST_MIN_W),
            std::min(static_cast<float>(n) * LIST_ROW + 12, LIST_MAX_H)};
}

}  // namespace popups

namespace {

namespace slot = tavrinel_ui::widgets::slot;
using tavrinel_ui::text::Weight;
using tavrinel_ui::widgets::Color;
using tavrinel_ui::widgets::Family;
using tavrinel_ui::widgets::TextStyle;

Color opaque(std::uint32_t rgb) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
            255};
}

void panel(Ui& ui, const Rect& r) {
    ui.painter.fill_rrect(r, 10, ui.color(slot::surface));
    ui.painter.stroke_rrect(r, 10, 1, ui.color(slot::border));
}

}  // namespace

// Works in a raised input layer, so each way out after that point must put the old layer back.
void App::popup_pass(Ui& ui, float width, float height) {
    if (!popup) return;
    ui::Interaction& ia = ui.interaction;
    const std::uint8_t layer = ia.layer;
    ia.layer = 6;
    // A copy, because a pick resets `popup` while the loops below still read the kind, anchor and
    // palette flag.
    const Popup p = *popup;
    // Covers the whole window. A click that lands on it closes the pop-up and returns before any
    // cell is looked at.
    const ui::Hit backdrop = ia.hit(ui::Id::of("popup-bg"), {0, 0, width, height}, ui::Cursor::Arrow);
    if (backdrop.clicked) {
        popup.reset();
        ia.layer = layer;
        return;
    }
    // An opener clicked again closes or switches its pop-up itself.
    for (const auto& [id, r] : popup_openers) ia.hit(id, r, ui::Cursor::Hand);
    // Closes first and edits second. Without an active document a pick still closes the pop-up.
    const auto after = [&](auto&& call) {
        popup.reset();
        if (active) apply(call, now);
    };
    const auto format_after = [&](auto&& call) {
        popup.reset();
        if (active) apply_format(call, now);
    };
    if (p.kind == 0) {
        const Rect box = popups::symbols_panel(p.anchor, width, height);
        // Takes clicks in the gaps between cells, which would otherwise count for the backdrop and
        // close the panel.
        ia.hit(ui::Id::of("symbolsbox"), box, ui::Cursor::Arrow);
        panel(ui, box);
        const TextStyle glyph{15};
        for (std::size_t i = 0; i < popups::SYMBOLS.size(); ++i) {
            const auto& s = popups::SYMBOLS[i];
            // Eight columns at a pitch of 36 with 6 at both sides fill the 300 width, and four
            // rows fill the 156 height, so a 33rd symbol needs a taller panel. Symbol 10 sits in
            // column 2, row 1, at offset 78, 42.
            const Rect cell{box.x + 6 + 36 * static_cast<float>(i % 8), box.y + 6 + 36 * static_cast<float>(i / 8), 34,
                            34};
            const ui::Id id = ui::Id::of("symbols").with(i);
            const ui::Hit h = ia.hit_focusable(id, cell, ui::Cursor::Hand);
            ia.name(id, std::string(s.text) + " — " + std::string(s.spoken));
            if (h.hovered) ui.painter.fill_rrect(cell, 6, ui.color(slot::hover));
            ui.painter.text(cell.x + (cell.w - ui.text_width(s.text, glyph)) / 2,
                            cell.y + (cell.h - ui.painter.fonts.line_height(glyph)) / 2, s.text, glyph,
                            ui.color(slot::text));
            if (h.clicked || tip_pressed(id))
                after([text = s.text](kernel::KernelDoc& d) { return d.insert_text(text); });
        }
    } else if (p.kind == 1) {
        const Rect box{p.anchor.x, p.anchor.y + p.anchor.h + popups::EDGE, popups::COLOURS_W, popups::COLOURS_H};
        // A soft shadow from eight nested, nearly clear rectangles. They overlap most near the
        // box, so it darkens inwards; it must be painted before the panel that covers its middle.
        for (int i = 8; i >= 1; --i) {
            const float d = static_cast<float>(i);
            ui.painter.fill_rrect({box.x - d, box.y - d, box.w + 2 * d, box.h + 2 * d}, 10 + d, Color{0, 0, 0, 5});
        }
        ia.hit(ui::Id::of("colourbox"), box, ui::Cursor::Arrow);
        panel(ui, box);
        const TextStyle title{12, Weight::SemiBold};
        const std::string_view heading = p.highlight ? "Цвет выделения текста" : "Цвет текста";
        ui.painter.text(box.x + 12, box.y + 6 + (24 - ui.painter.fonts.line_height(title)) / 2, heading, title,
                        ui.color(slot::text));
        const auto& palette = p.highlight ? popups::HIGHLIGHTS : popups::TEXT_COLOURS;
        const ui::Id pid = ui::Id::of(p.highlight ? "highlight-swatch" : "colour-swatch");
        for (std::size_t i = 0; i < palette.size(); ++i) {
            // Eight swatches of 22 at a pitch of 26 fit the 228 width with 12 at each side. Two
            // rows end at offset 84, above the button at 92, so there is no room for a third.
            const Rect sw{box.x + 12 + 26 * static_cast<float>(i % 8), box.y + 36 + 26 * static_cast<float>(i / 8), 22,
                          22};
            const ui::Id id = pid.with(i);
            const ui::Hit h = ia.hit_focusable(id, sw, ui::Cursor::Hand);
            ia.name(id, palette[i].name);
            ui.painter.fill_rrect(sw, 4, opaque(palette[i].rgb));
            if (h.hovered)
                ui.painter.stroke_rrect(sw, 4, 2, ui.color(slot::accent));
            else
                ui.painter.stroke_rrect(sw, 4, 1, ui.color(slot::border));
            if (!h.clicked && !tip_pressed(id)) continue;
            const std::uint32_t rgb = palette[i].rgb;
            if (p.highlight) {
                // Kept apart from the document edit: the toggle in the font block shows this
                // colour from then on, even if no document is active.
                highlight_colour = rgb;
                format_after([rgb](kernel::KernelDoc& d) { return d.set_highlight(rgb); });
            } else {
                text_colour = rgb;
                format_after([rgb](kernel::KernelDoc& d) { return d.set_color(rgb); });
            }
        }
        const ui::Id bid = pid.with(p.highlight ? "-none" : "-auto");
        const Rect button{box.x + 8, box.y + 92, 212, 26};
        const ui::Hit h = ia.hit_focusable(bid, button, ui::Cursor::Hand);
        const std::string_view label = p.highlight ? "Нет цвета" : "Авто";
        ia.name(bid, label);
        if (h.hovered) ui.painter.fill_rrect(button, 6, ui.color(slot::hover));
        const TextStyle ts{12};
        ui.painter.text(button.x + 28, button.y + (button.h - ui.painter.fonts.line_height(ts)) / 2, label, ts,
                        ui.color(slot::text));
        const Rect mark{button.x + 4, button.y + 5, 16, 16};
        ui.painter.stroke_rrect(mark, 4, 1, ui.color(slot::secondary_text));
        if (p.highlight)
            ui.painter.line(mark.x + 2, mark.y + mark.h - 2, mark.x + mark.w - 2, mark.y + 2, 1, ui.color(slot::error));
        else
            ui.painter.fill_rect({mark.x + 3, mark.y + 3, 10, 10}, Color{0, 0, 0, 255});
        // Neither choice changes `highlight_colour` or `text_colour`, so the toggles go on showing
        // the last picked swatch.
        if (h.clicked || tip_pressed(bid)) {
            if (p.highlight)
                format_after([](kernel::KernelDoc& d) { return d.set_highlight(std::nullopt); });
            else
                format_after([](kernel::KernelDoc& d) { return d.clear_char_prop(1); });
        }
    } else if (p.kind == 2 || p.kind == 3) {
        const bool families = p.kind == 2;
        const std::size_t n = families ? popups::FAMILIES.size() : popups::SIZES.size();
        const Rect box = popups::list_panel(p.anchor, n);
        ia.hit(ui::Id::of("popup"), box, ui::Cursor::Arrow);
        panel(ui, box);
        // Rows past the height limit are cut off here. The matching `pop_clip` comes after the
        // loop, so the loop must not return early.
        ui.push_clip({box.x + 6, box.y + 6, box.w - 12, box.h - 12});
        // Refers to the live field, so a pick changes it for the rows still to be drawn. A size
        // such as "10,5" equals no entry and leaves no row marked.
        const std::string& current = families ? font_family_text : font_size_text;
        for (std::size_t i = 0; i < n; ++i) {
            const std::string_view text = families ? popups::FAMILIES[i] : popups::SIZES[i];
            const Rect e{box.x + 6, box.y + 6 + popups::LIST_ROW * static_cast<float>(i), box.w - 12, popups::LIST_ROW};
            const ui::Id id = ui::Id::of("popup-item").with(i);
            const ui::Hit h = ia.hit_focusable(id, e, ui::Cursor::Hand);
            ia.name(id, text);
            if (h.hovered)
                ui.painter.fill_rrect(e, 6, ui.color(slot::hover));
            else if (text == current)
                ui.painter.fill_rrect(e, 6, ui.color(slot::selection));
            TextStyle ts{13};
            if (families)
                ts.family = text == "JetBrains Mono"                 ? Family::Mono
                            : text == "Carlito" || text == "Caladea" ? Family::Document
                                                                     : Family::Ui;
            ui.painter.text(box.x + 16, e.y + (e.h - ui.painter.fonts.line_height(ts)) / 2, text, ts,
                            ui.color(slot::text));
            if (!h.clicked && !tip_pressed(id)) continue;
            if (families) {
                font_family_text = std::string(text);
                // Sets the family alone, with 0 in the size's place; the size branch passes
                // `nullopt` for the family instead. The lambda owns its copy of the name.
                format_after([family = std::string(text)](kernel::KernelDoc& d) { return d.set_font(family, 0); });
            } else {
                font_size_text = std::string(text);
                const auto hp = popups::half_points(text);
                // Closed directly rather than through `format_after`, so the list goes away even
                // if the text gives no size.
                popup.reset();
                if (hp && active)
                    apply_format([hp](kernel::KernelDoc& d) { return d.set_font(std::nullopt, *hp); }, now);
            }
        }
        ui.pop_clip();
    } else if (p.kind == GROUP_POPUP) {
        const ribbon::RibbonTab groups = ribbon::tab(p.tab);
        // Tab and group are looked up again on each pass, and a group index no longer in the tab
        // closes the pop-up.
        if (p.group >= groups.size()) {
            popup.reset();
        } else {
            const auto& g = groups[p.group];
            // Measured before drawing, since the panel must be painted under its contents. It gets
            // 16 of margin at each side, and 10 above and below: the box is `anchor.h` + 2 high,
            // the contents `anchor.h` - 18.
            const float cw = group_content_width(ui, g.items);
            const Rect box{p.anchor.x, p.anchor.y + p.anchor.h + popups::EDGE, cw + 32, p.anchor.h + 2};
            ia.hit(ui::Id::of("popup"), box, ui::Cursor::Arrow);
            panel(ui, box);
            // Runs the same controls as the ribbon, still in the raised layer. A click inside may
            // replace `popup`, for instance with the font list, which then takes this panel's
            // place on the next pass.
            group_items(ui, ui::Id::of("group-pop").with(p.tab).with(p.group), g.items,
                        {box.x + 16, box.y + 10, cw, p.anchor.h - 18});
        }
    } else {
        // An unknown kind is dropped, so the backdrop can't stay up with nothing to show.
        popup.reset();
    }
    ia.layer = layer;
}

}  // namespace tavrinel_write::app

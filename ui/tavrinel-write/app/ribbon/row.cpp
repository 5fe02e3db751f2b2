/*
 * Decides which ribbon tabs fit the window width, then draws the tab row, its body and the
 * overflow menu while handling their clicks and key tips. A pass measures the shown tabs, settles
 * how much room the two right-hand buttons take and gives the rest to the fitting step, whose
 * result drives both the drawing and the overflow button. The selected tab, the collapsed flag and
 * the peek flag live in App and carry a choice from one pass to the next. The overflow button
 * stores tab numbers in ribbon_menu, and ribbon_menu_pass turns the chosen row back into the
 * selected tab.
 */
#include "tavrinel-write/app/ribbon/row.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/ribbon/groups.h"

namespace tavrinel_write::app {

namespace row {

bool tab_shown(std::uint64_t tab, bool header_footer, bool picture) {
    // The range test comes first, so a number of TABS or more is refused and fit_tabs can use an
    // accepted one as an index.
    if (tab >= TABS || tab == 2 || tab == 7) return false;
    if (tab == HEADER_FOOTER_TAB) return header_footer;
    if (tab == PICTURE_TAB) return picture;
    return true;
}

std::uint64_t valid_tab(std::uint64_t tab, bool header_footer, bool picture) {
    return tab_shown(tab, header_footer, picture) ? tab : 0;
}

// Widths 60 for tabs 0, 1 and 3, with 3 selected and 170 available: 180 + 18 is too wide, so room
// is 136. Tab 3 leaves 74, tab 0 leaves 12, tab 1 is skipped, and the result is tabs 0 and 3 with
// overflow set.
TabFit fit_tabs(const std::array<float, TABS>& widths, std::uint64_t selected, float available) {
    TabFit fit;
    float sum = 0;
    for (const float w : widths) sum += w;
    // 18 is the nine 2 px gaps between ten slots; absent tabs are counted too.
    if (available >= sum + 18) {
        for (std::size_t i = 0; i < TABS; ++i) fit.chosen[i] = widths[i] > 0;
        return fit;
    }
    // Keeps 34 px back for the overflow button: the 32 px that App::ribbon draws at the right edge
    // and a 2 px gap.
    float room = available - 34;
    if (selected < TABS && widths[selected] > 0 && widths[selected] <= room) {
        fit.chosen[selected] = true;
        room -= widths[selected] + 2;
    }
    for (std::size_t i = 0; i < TABS; ++i) {
        // A tab that is too wide is passed over without ending the loop, so a narrower one after
        // it can still get in.
        if (fit.chosen[i] || widths[i] > room) continue;
        fit.chosen[i] = true;
        if (i != TABS - 1) room -= widths[i] + 2;
    }
    // Runs last because the loop above also marks zero-width slots as chosen while room is not
    // negative. Overflow must count shown tabs alone, hence the width test.
    for (std::size_t i = 0; i < TABS; ++i) {
        if (widths[i] > 0 && !fit.chosen[i]) fit.overflow = true;
        // A chosen empty slot draws nothing.
        if (widths[i] <= 0) fit.chosen[i] = false;
    }
    return fit;
}

}  // namespace row

namespace {

namespace slot = tavrinel_ui::widgets::slot;
using tavrinel_ui::text::Weight;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::Color;
using tavrinel_ui::widgets::TextStyle;

constexpr TextStyle TAB_TEXT{13};
constexpr TextStyle TAB_BOLD{13, Weight::SemiBold};
constexpr TextStyle FILE_TEXT{13, Weight::Medium};
constexpr TextStyle TRAIL_TEXT{12};
constexpr std::string_view COMMENTS = "Комментарии", SHARE = "Поделиться";

// Divides each colour channel by 1.08 and keeps alpha, so 255 becomes 236 and 200 becomes 185.
Color darker(Color c) {
    const auto ch = [](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::clamp(std::round(static_cast<float>(v) / 1.08f), 0.0f, 255.0f));
    };
    return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

bool has_gallery(const ribbon::RibbonGroup& g) {
    return std::any_of(g.items.begin(), g.items.end(),
                       [](const ribbon::RibbonItem& i) { return std::holds_alternative<ribbon::Styles>(i); });
}

}  // namespace

void App::ribbon(Ui& ui, const Rect& area) {
    ui::Interaction& ia = ui.interaction;
    const bool hf = hf_mode(), picture = picture_now().has_value();
    // A tab held in named_tab skips the validity check for as long as it stays the current one.
    // Once ribbon_tab differs, the name is dropped and an absent tab falls back to 0, for example
    // 9 when no picture is selected.
    if (named_tab != ribbon_tab) {
        named_tab.reset();
        ribbon_tab = row::valid_tab(ribbon_tab, hf, picture);
    }
    // Stays false unless the body is drawn below, so a collapsed ribbon does not leave the
    // previous pass's rectangle marked as laid out.
    ribbon_layout.laid_out = false;
    const float r = area.y, W = area.w;
    // The caller's layer is put back on the last line; an early return added in between would
    // leave layer 1 set for whatever is drawn next.
    const std::uint8_t layer = ia.layer;
    ia.layer = 1;

    // The row's background, and the region's name for the accessibility tree.
    const float full_h = ribbon_collapsed ? row::COLLAPSED_AREA_H : row::AREA_H;
    const Rect bg{0, r, W, std::max(0.0f, std::min(full_h, area.h))};
    ia.hit(ui::Id::of("ribbon-bg"), bg, ui::Cursor::Arrow);
    ui.painter.fill_rect(bg, ui.color(slot::surface));
    ia.passive(ui::Id::of("ribbon"), area, ui::Role::Text, "Лента");

    // "Файл".
    const ui::Id file = ui::Id::of("file");
    const Rect file_r{10, r + 4, ui.text_width("Файл", FILE_TEXT) + 28, 26};
    const ui::Hit fh = ia.hit_focusable(file, file_r, ui::Cursor::Hand);
    ia.name(file, "Файл");
    const Color accent = ui.color(slot::accent);
    ui.painter.fill_rrect(file_r, 6, fh.hovered ? darker(accent) : accent);
    ui.painter.text(file_r.x + (file_r.w - ui.text_width("Файл", FILE_TEXT)) / 2,
                    file_r.y + (file_r.h - ui.painter.fonts.line_height(FILE_TEXT)) / 2, "Файл", FILE_TEXT,
                    Color{255, 255, 255, 255});
    if (fh.clicked || tip_pressed(file)) backstage_page = 0;

    // Tab widths and the two buttons at the right end.
    std::array<float, row::TABS> widths{};
    float wanted = file_r.x + file_r.w + 10;
    const float x0 = wanted;
    for (std::size_t n = 0; n < row::TABS; ++n) {
        if (!row::tab_shown(n, hf, picture)) continue;
        const std::string_view label = ribbon::tab_title(n);
        // Takes the wider of the regular and semibold label, so selecting a tab changes its weight
        // without shifting its neighbours. The 24 px are padding.
        widths[n] = std::max(ui.text_width(label, TAB_TEXT), ui.text_width(label, TAB_BOLD)) + 24;
        wanted += widths[n] + 2;
    }
    const float wc = ui.text_width(COMMENTS, TRAIL_TEXT), ws = ui.text_width(SHARE, TRAIL_TEXT);
    // With W 1000, wc 80 and ws 70 the labelled buttons leave the tabs up to x = 740. If the tabs
    // want more, the buttons shrink to 24 px icons and the limit moves out to 1000 - 14 - 60 =
    // 926.
    const float labelled_limit = W - 14 - (wc + 42) - 6 - (ws + 42) - 6;
    const bool labels = wanted <= labelled_limit;
    const float reserved = labels ? (wc + 42) + 6 + (ws + 42) + 6 : 60;
    const float limit = W - 14 - reserved;
    {
        const float cw = labels ? wc + 42 : 24, sw = labels ? ws + 42 : 24;
        const Rect comments{W - 10 - cw, r + 6, cw, 24};
        const Rect share{comments.x - 6 - sw, r + 6, sw, 24};
        const ui::Id cid = ui::Id::of("trail").with(COMMENTS), sid = ui::Id::of("trail").with(SHARE);
        const ui::Hit ch = ui.button(cid, comments, labels ? COMMENTS : "", "comment", 16, ButtonStyle::Plain, false);
        // Named explicitly because the button's own label is empty in icon form.
        ia.name(cid, COMMENTS);
        if (ch.clicked || tip_pressed(cid)) comments_pane_shown = !comments_pane_shown;
        ui.button(sid, share, labels ? SHARE : "", "share", 16, ButtonStyle::Plain, false);
        ia.name(sid, SHARE);
        tip_pressed(sid);
        dim_control(ui, sid, share);
    }

    // The tabs that fit, the selected one first.
    const row::TabFit fit = row::fit_tabs(widths, ribbon_tab, limit - x0);
    // Fixed before the tabs take input, so a click that opens or closes the body takes effect on
    // the next pass.
    const bool body = !ribbon_collapsed || ribbon_peek;
    float x = x0;
    // Stays empty when the body is hidden or the selected tab did not fit; no underline is drawn
    // then.
    std::optional<Rect> selected_r;
    for (std::size_t n = 0; n < row::TABS; ++n) {
        if (!fit.chosen[n]) continue;
        const std::string_view label = ribbon::tab_title(n);
        const ui::Id id = ui::Id::of("rtab").with(n);
        const Rect tr{x, r, widths[n], row::TAB_ROW_H};
        const ui::Hit h = ia.hit_focusable(id, tr, ui::Cursor::Hand);
        ia.name(id, label);
        ia.set_role(id, ui::Role::TabItem);
        const bool selected = n == ribbon_tab && body;
        if (selected) selected_r = tr;
        if (!selected && h.hovered) ui.painter.fill_rrect({x, r + 4, widths[n], 30}, 6, ui.color(slot::hover));
        const TextStyle& ts = selected ? TAB_BOLD : TAB_TEXT;
        ui.painter.text(x + (widths[n] - ui.text_width(label, ts)) / 2,
                        r + (row::TAB_ROW_H - ui.painter.fonts.line_height(ts)) / 2, label, ts,
                        ui.color(selected ? slot::text : slot::secondary_text));
        if (tip_pressed(id)) {
            // The key tip has already opened the peek.
            ribbon_tab = n;
        } else if (h.double_clicked) {
            ribbon_collapsed = !ribbon_collapsed;
            ribbon_peek = false;
            ribbon_tab = n;
        } else if (h.clicked) {
            // Must run before ribbon_tab is overwritten, as it compares with the old tab. With tab
            // 3 peeked, clicking 3 closes the peek, while clicking 4 keeps it open and switches to
            // 4.
            if (ribbon_collapsed) ribbon_peek = n != ribbon_tab || !ribbon_peek;
            ribbon_tab = n;
        }
        x += widths[n] + 2;
    }
    if (selected_r) {
        // Reduced motion gives a zero duration. The underline is inset 10 px on both sides of the
        // tab, which is why 20 comes off its width.
        const std::uint64_t ms = ia.reduced_motion ? 0 : row::UNDERLINE_MS;
        const float ux = ia.animate(ui::Id::of("tab-ul-x"), selected_r->x + 10, ms, row::UNDERLINE_CURVE);
        const float uw = ia.animate(ui::Id::of("tab-ul-w"), selected_r->w - 20, ms, row::UNDERLINE_CURVE);
        ui.painter.fill_rrect({ux, r + 32, uw, 2}, 1, ui.color(slot::accent));
    }
    if (fit.overflow) {
        const ui::Id id = ui::Id::of("ribbon-overflow");
        const ui::Hit h = ui.button(id, {limit - 32, r + 1, 32, 32}, {}, "chevron-down", 14, ButtonStyle::Icon, false);
        ia.name(id, "Другие вкладки ленты");
        if (h.clicked || tip_pressed(id)) {
            RibbonMenu menu;
            std::vector<tavrinel_ui::menu::MenuItem> items;
            for (std::size_t n = 0; n < row::TABS; ++n)
                if (widths[n] > 0 && !fit.chosen[n]) {
                    // Pushed in step with items, so a row's index in the menu is also its index in
                    // menu.tabs.
                    menu.tabs.push_back(n);
                    items.push_back({std::string(ribbon::tab_title(n))});
                }
            menu.state = tavrinel_ui::menu::MenuState::open(limit - 32, r + 33, true, items);
            ribbon_menu = std::move(menu);
            keytip_level = 2;
            keytip_prefix.clear();
            ia.focus.reset();
        }
    }

    if (body) {
        const Rect b{0, r + row::TAB_ROW_H, W, row::BODY_H};
        // The row background is at most 35 px high when collapsed, so a peeked body needs its own
        // hit area, fill and bottom border.
        if (ribbon_collapsed) {
            ia.hit(ui::Id::of("ribbon-peek"), b, ui::Cursor::Arrow);
            ui.painter.fill_rect(b, ui.color(slot::surface));
            ui.painter.fill_rect({0, b.y + b.h - 1, W, 1}, ui.color(slot::border));
        }
        ui.painter.fill_rect({0, b.y, W, 1}, ui.color(slot::border));
        ribbon_layout = {true, {0, r + row::GROUP_TOP, W - row::RIGHT_MARGIN, row::GROUP_H}};

        const ribbon::RibbonTab groups = ribbon::tab(ribbon_tab);
        // Filled in group order; groups, sizes and fits are read below with the same index. The 17
        // px added to the content are 8 px on either side and the 1 px separator, and they come
        // off again when the items are placed.
        std::vector<ribbon::GroupSize> sizes;
        for (const auto& g : groups)
            sizes.push_back({group_content_width(ui, g.items) + 17,
                             std::max(ui.large_button_width(g.label, true) + 12, 60.0f), g.priority,
                             has_gallery(g) ? row::GALLERY_GROWTH : 0});
        const auto fits = ribbon::relayout(W - row::RIGHT_MARGIN, sizes);
        float gx = 2;
        const float top = r + row::GROUP_TOP;
        for (std::size_t gi = 0; gi < groups.size(); ++gi) {
            const ribbon::RibbonGroup& g = groups[gi];
            const ui::Id gid = ui::Id::of("group").with(ribbon_tab).with(gi);
            // The width relayout settled on: the collapsed width, or the full width plus whatever
            // extra the group was granted.
            const float sw = fits[gi].collapsed ? sizes[gi].collapsed_width : sizes[gi].full_width + fits[gi].extra;
            if (fits[gi].collapsed) {
                const ui::Id cid = gid.with("collapsed");
                const float bw = ui.large_button_width(g.label, true);
                const auto s =
                    ui.large_button(cid, gx + sw / 2 - bw / 2, top, row::ITEMS_H, g.label, g.icon, true, false, false);
                if (s.hit.clicked || tip_pressed(cid)) {
                    // Keeps the tab and group numbers with the anchor rectangle, so the popup can
                    // look the group up again.
                    popup = Popup{GROUP_POPUP, false, {gx, top, sw, row::GROUP_H}, ribbon_tab, gi};
                }
            } else {
                group_items(ui, gid, g.items, {gx + 8, top, sw - 17, row::ITEMS_H});
            }
            const TextStyle label_style{11};
            // Elided before it is measured, so the centring uses the text that is really drawn.
            const std::string label = ui.painter.fonts.elide(g.label, label_style, sw - 8, false);
            ui.painter.text(gx + (sw - ui.text_width(label, label_style)) / 2,
                            top + row::GROUP_H - ui.painter.fonts.line_height(label_style), label, label_style,
                            ui.color(slot::muted_text));
            ui.painter.fill_rect({gx + sw - 1, r + 42, 1, 78}, ui.color(slot::border));
            gx += sw;
        }
        const ui::Id collapse = ui::Id::of("collapse");
        const ui::Hit ch =
            ui.button(collapse, {W - 32, r + 96, 24, 24}, {}, "chevron-up", 14, ButtonStyle::Icon, false);
        ia.name(collapse, "Свернуть ленту");
        if (ch.clicked || tip_pressed(collapse)) {
            ribbon_collapsed = true;
            ribbon_peek = false;
        }
    }
    ui.painter.fill_rect({0, r + bg.h - 1, W, 1}, ui.color(slot::border));
    ia.layer = layer;
}

// Shows the overflow menu opened by App::ribbon and applies the choice. The menu is taken out of
// ribbon_menu first and put back only while it stays open, so a choice or a dismissal closes it
// with no further cleanup.
void App::ribbon_menu_pass(Ui& ui) {
    if (!ribbon_menu) return;
    RibbonMenu menu = std::move(*ribbon_menu);
    ribbon_menu.reset();
    std::vector<tavrinel_ui::menu::MenuItem> items;
    // Rebuilt from the stored numbers in the same order, which keeps outcome.index valid for
    // menu.tabs.
    for (const std::uint64_t n : menu.tabs) items.push_back({std::string(ribbon::tab_title(n))});
    const auto outcome = ui.menu(ui::Id::of("ribbon-menu"), menu.state, items);
    using Kind = tavrinel_ui::menu::MenuOutcome::Kind;
    if (outcome.kind == Kind::Open) {
        ribbon_menu = std::move(menu);
    } else if (outcome.kind == Kind::Chosen && outcome.index < menu.tabs.size()) {
        ribbon_tab = menu.tabs[outcome.index];
        // Without the peek, a collapsed ribbon would change tab with no body to show for it.
        if (ribbon_collapsed) ribbon_peek = true;
    }
}

}  // namespace tavrinel_write::app

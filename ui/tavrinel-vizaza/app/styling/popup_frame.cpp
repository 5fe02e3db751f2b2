/*
 * Places, draws and closes the open ribbon pop-up and the autofilter drop-down, frame by frame.
 * popup_frame settles the closing cases first, then blocks the area, paints the panel and either
 * hands over to gallery or lets a Drawer paint the rows. Drawer only records a click; the command
 * runs after drawing, once close has cleared the pop-up. The ribbon pop-up lives in
 * app.ribbon_popup beside its opener, while the drop-down keeps separate state in app.open_popup,
 * filter_popup_column and popup_anchor.
 */
#include "tavrinel-vizaza/app/styling/popup_frame.h"

#include <algorithm>
#include <optional>
#include <string>

#include "tavrinel-vizaza/app/filters/filter_menu.h"
#include "tavrinel-vizaza/app/ribbon/menu_rows.h"
#include "tavrinel-vizaza/app/styling/borders.h"
#include "tavrinel-vizaza/app/styling/galleries.h"
#include "tavrinel-vizaza/app/styling/popup_menus.h"

namespace tavrinel_vizaza::app::format {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_platform::Role;
using tavrinel_ui::color::Color;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::Family;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Hit;
using tavrinel_ui::ui::Id;

constexpr TextStyle LABEL{12, Weight::Regular};
constexpr TextStyle CAPTION{11, Weight::Regular};

// The pop-ups' colours by what they are for.
constexpr std::size_t LINE = colour::border;
constexpr std::size_t OUTLINE = colour::border_strong;
constexpr std::size_t ICON = colour::text_secondary;
constexpr std::size_t FAINT = colour::text_muted;
constexpr std::size_t CURRENT = colour::accent_soft;
constexpr std::size_t HOVER = colour::hover_soft;

// Consolas and Courier New draw in the fixed-width face.
constexpr std::array<bool, 6> FIXED_WIDTH = {false, false, false, false, true, true};

Rect rect(const PopupRect& r) {
    return {r.x, r.y, r.width, r.height};
}

// Splits 0xRRGGBB into an opaque colour; each cast keeps the low byte of the shifted value, so
// 0x4472C4 gives 0x44, 0x72 and 0xC4.
Color rgb(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v), 255};
}

// Lives for one frame. The methods paint and hit-test together, and a click lands in `chosen`,
// which popup_frame reads after content() returns, so no command changes the app while its rows
// are still being drawn.
struct Drawer {
    App& app;
    Pass& pass;
    Menu menu;
    PopupRect box;
    std::optional<Cmd> chosen;

    tavrinel_ui::widgets::Ui& ui() { return pass.ui; }
    Color ink(std::size_t slot) { return pass.ui.color(slot); }

    // The kind is part of the id, so row 0 of one menu and row 0 of the next are different
    // controls to the interaction state.
    Id row_id(std::size_t row) const {
        return Id::of("vz-popup").with(static_cast<long long>(menu.kind)).with(static_cast<long long>(row));
    }

    // A row: its hover or current fill, and a click choosing `command`.
    Hit row(Id id, const Rect& r, std::string_view name, bool current, const Cmd& command) {
        auto& ia = ui().interaction;
        const Hit h = ia.hit_focusable(id, r, Cursor::Hand);
        ia.name(id, name);
        ia.set_role(id, Role::MenuItem);
        // The current row keeps its fill under the pointer. The fill is painted here, so callers
        // must draw the icon and label after this call or they would be covered.
        if (current)
            ui().painter.fill_rrect(r, 4, ink(CURRENT));
        else if (h.hovered)
            ui().painter.fill_rrect(r, 4, ink(HOVER));
        if (h.clicked) chosen = command;
        return h;
    }

    void label(float x, const Rect& r, std::string_view text, const TextStyle& style = LABEL) {
        // The text may run from x to the row's right edge; the clamp keeps the width from going
        // negative when x lies past that edge.
        ui().painter.text_left({x, r.y, std::max(0.0f, r.x + r.w - x), r.h}, text, style, ink(colour::text));
    }

    // The fallback for kinds without a method of their own: label, icon and command all come from
    // the same menu_rows entry, so a new entry needs no drawing code.
    void static_menu() {
        const auto rows = menu_rows(menu.kind);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Rect r = rect(menu_row_rect(box, i));
            row(row_id(i), r, rows[i].label, false, rows[i].command);
            if (!rows[i].icon.empty()) ui().painter.icon(rows[i].icon, box.x + 20, r.y + 14, 16, ink(ICON));
            label(box.x + 38, r, rows[i].label);
        }
    }

    // `index` serves twice, for the position through swatch_rect and for the id. The theme colours
    // start at 0, the standard ones at 100 and the recent ones at 200, which keeps equal colours
    // in different groups apart.
    void swatch(bool text, std::size_t index, const PopupRect& at, std::uint32_t value, std::string_view name) {
        auto& ia = ui().interaction;
        const Id id = Id::of(text ? "sw-text" : "sw-fill").with(static_cast<long long>(index));
        const Rect r = rect(at);
        const Hit h = ia.hit_focusable(id, r, Cursor::Hand);
        ia.name(id, name);
        ia.set_role(id, Role::MenuItem);
        ui().painter.fill_rect(r, rgb(value));
        ui().painter.stroke_rrect(r, 0, 1, ink(LINE));
        // Drawn one pixel outside the swatch on each side, so the hover ring does not hide the
        // colour itself.
        if (h.hovered) ui().painter.stroke_rrect({r.x - 1, r.y - 1, r.w + 2, r.h + 2}, 0, 2, ink(colour::text));
        if (h.clicked) chosen = text ? Cmd(cmd::FontColor{value}) : Cmd(cmd::FillColor{value});
    }

    // One layout serves both text and fill colour; `text` picks the labels, the ids and the
    // command. The vertical offsets are fixed and must agree with swatch_rect, more_colors_rect
    // and the heights in popup_size.
    void colours(bool text) {
        auto& p = ui().painter;
        const Rect none{box.x + 6, box.y + 8, box.width - 12, 26};
        const std::string_view none_label = text ? "Авто" : "Нет заливки";
        // An empty optional in the command stands for automatic text colour or no fill, which
        // differs from choosing black or white from the swatches.
        row(row_id(0), none, none_label, false,
            text ? Cmd(cmd::FontColor{std::nullopt}) : Cmd(cmd::FillColor{std::nullopt}));
        const Rect sample{box.x + 12, box.y + 14, 14, 14};
        if (text)
            p.fill_rect(sample, ink(colour::text));
        else
            p.stroke_rrect(sample, 0, 1, ink(OUTLINE));
        label(box.x + 34, none, none_label);
        p.text(box.x + 8, box.y + 38, "Цвета темы", CAPTION, ink(FAINT));
        const auto& theme = theme_colors();
        for (std::size_t i = 0; i < theme.size(); ++i)
            swatch(text, i, swatch_rect(box, i), theme[i], hex_name(theme[i]).data());
        p.text(box.x + 8, box.y + 184, "Стандартные цвета", CAPTION, ink(FAINT));
        const auto& standard = standard_colors();
        for (std::size_t i = 0; i < standard.size(); ++i)
            swatch(text, 100 + i, swatch_rect(box, 100 + i), standard[i].rgb, standard[i].name);
        // The same condition, a non-empty list, makes popup_size choose the taller panel and
        // more_colors_rect move the last row down; all three must agree or the row would overlap
        // the recent swatches.
        const bool recent = !app.recent_colors.empty();
        if (recent) {
            p.text(box.x + 8, box.y + 230, "Последние цвета", CAPTION, ink(FAINT));
            const std::size_t shown = std::min(app.recent_colors.size(), RECENT_COLORS_SHOWN);
            for (std::size_t i = 0; i < shown; ++i)
                swatch(text, 200 + i, swatch_rect(box, 200 + i), app.recent_colors[i],
                       hex_name(app.recent_colors[i]).data());
        }
        const Rect more = rect(more_colors_rect(box, recent));
        row(row_id(1), more, "Другие цвета…", false, cmd::OpenColorDialog{static_cast<std::uint8_t>(text ? 0 : 1)});
        p.icon("palette", box.x + 19, more.y + 13, 14, ink(ICON));
        label(box.x + 34, more, "Другие цвета…");
    }

    void borders() {
        const auto& presets = border_rows();
        for (std::size_t i = 0; i < presets.size(); ++i) {
            const Rect r = rect(menu_row_rect(box, i));
            // The command carries the preset's number, not the row index, as border_rows lists
            // them in another order: row 0 sends preset 3.
            row(row_id(i), r, presets[i].label, false, cmd::Borders{presets[i].preset});
            border_glyph(ui().painter, box.x + 20, r.y + 14, presets[i].preset, ink(colour::text), ink(FAINT));
            label(box.x + 38, r, presets[i].label);
        }
        ui().painter.fill_rect({box.x + 8, box.y + 264, box.width - 16, 1}, ink(LINE));
        const auto& modes = border_draw_rows();
        for (std::size_t m = 0; m < modes.size(); ++m) {
            const Rect r{box.x + 4, box.y + 269 + MENU_ROW * static_cast<float>(m), box.width - 8, MENU_ROW};
            // Row ids continue after the presets, so the three draw modes take 9, 10 and 11 and
            // never share an id with a border row.
            row(row_id(presets.size() + m), r, modes[m], app.border_draw_mode == m,
                cmd::BorderDraw{static_cast<std::uint8_t>(m)});
            ui().painter.icon("format-painter", box.x + 20, r.y + 14, 13, ink(ICON));
            label(box.x + 38, r, modes[m]);
        }
    }

    void font_sizes_list() {
        const auto& sizes = font_sizes();
        // Empty when the active size is not in the list. An empty optional equals no index, so
        // then no row is shown as current.
        const auto current = current_font_size_row(app.active_style.size);
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            // Sixteen rows of 24 plus 8 above and 8 below make 400, the fixed height this kind has
            // in the size table.
            const Rect r{box.x + 4, box.y + 8 + 24 * static_cast<float>(i), box.width - 8, 24};
            const std::string text = std::to_string(sizes[i]);
            row(row_id(i), r, text, current == i, cmd::FontSize{static_cast<float>(sizes[i])});
            label(box.x + 16, r, text);
        }
    }

    void font_names_list() {
        const auto& names = font_names();
        const auto current = current_font_name_row(app.active_style.font);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const Rect r = rect(menu_row_rect(box, i));
            // The row index itself goes into the command, so the order of font_names is part of
            // its meaning and cannot be rearranged freely.
            row(row_id(i), r, names[i], current == i, cmd::FontFamily{static_cast<std::uint8_t>(i)});
            // Each name is drawn in the interface face or the fixed-width one, not in the font it
            // names. FIXED_WIDTH is matched by index and must keep the order of font_names.
            label(box.x + 16, r, names[i], {12, Weight::Regular, FIXED_WIDTH[i] ? Family::Mono : Family::Ui});
        }
    }

    void content() {
        switch (menu.kind) {
            case MenuKind::TextColor:
                return colours(true);
            case MenuKind::FillColor:
                return colours(false);
            case MenuKind::Borders:
                return borders();
            case MenuKind::FontSize:
                return font_sizes_list();
            case MenuKind::FontName:
                return font_names_list();
            default:
                return static_menu();
        }
    }
};

// The opener goes together with the pop-up, and the repaint request gets a frame drawn without the
// panel.
void close(App& app, Pass& pass) {
    app.ribbon_popup.reset();
    app.popup_opener.reset();
    pass.requests.repaint = true;
}

PopupRect filter_anchor(const App& app) {
    return {app.popup_anchor.x, app.popup_anchor.y, app.popup_anchor.width, app.popup_anchor.height};
}

// A gallery or submenu row replaces the pop-up under the same opener; an
// action closes it and runs, its refusal shown as the notice.
void gallery_choice(App& app, Pass& pass, GalleryChoice choice) {
    if (choice.replace) {
        app.ribbon_popup = *choice.replace;
        // opener_of matches on the menu, so the stored one has to change too. Otherwise the
        // replacement would find no opener and jump to the window's corner.
        if (app.popup_opener) app.popup_opener->menu = *choice.replace;
        pass.requests.repaint = true;
        return;
    }
    if (choice.action) {
        // Closing comes before running, here and below, so a pop-up or dialog that the action
        // opens is not wiped by a later reset. `choice` is held by value and outlives the closing.
        close(app, pass);
        if (auto refused = app.run_cond_menu(choice.action->tag, choice.action->payload))
            app.say(std::move(*refused), true);
        return;
    }
    if (choice.command) {
        close(app, pass);
        app.run(*choice.command, pass.requests);
    }
    if (choice.act) {
        close(app, pass);
        choice.act(app);
    }
}

}  // namespace

void panel_look(Pass& pass, const PopupRect& box) {
    auto& p = pass.ui.painter;
    const Rect r = rect(box);
    // The shadow: eight translucent rounded rectangles, each 1.125 further out than the last, up
    // to 9. They overlap most near the panel, so the shade fades outward. They must come before
    // the surface, which covers their middle.
    for (int k = 1; k <= 8; ++k) {
        const float grow = 1.125f * static_cast<float>(k);
        p.fill_rrect({r.x - grow, r.y - grow, r.w + 2 * grow, r.h + 2 * grow}, 6 + grow, {16, 24, 40, 6});
    }
    p.fill_rrect(r, 6, pass.ui.color(colour::surface));
    p.stroke_rrect(r, 6, 1, pass.ui.color(LINE));
}

// Galleries count as drawn here, since popup_frame places and frames them even though gallery
// fills them in. A kind that has neither a case, a gallery nor any static rows is refused, and
// then popup_box and popup_frame leave it alone.
bool drawn_here(MenuKind kind) {
    switch (kind) {
        case MenuKind::TextColor:
        case MenuKind::FillColor:
        case MenuKind::Borders:
        case MenuKind::FontSize:
        case MenuKind::FontName:
            return true;
        default:
            return is_gallery(kind) || !menu_rows(kind).empty();
    }
}

namespace {

// An opener kept from another pop-up says nothing of where this one goes.
const App::PopupOpener* opener_of(const App& app, const Menu& menu) {
    return app.popup_opener && app.popup_opener->menu == menu ? &*app.popup_opener : nullptr;
}

// Without an opener the anchor is an empty rectangle at the origin. In a window that starts at 0,
// 0 and has room, place_popup then puts the panel at 8, 2, and no press counts as being on the
// opener.
PopupRect anchor_of(const App::PopupOpener* opener) {
    return opener ? PopupRect{opener->control.rect.x, opener->control.rect.y, opener->control.rect.width,
                              opener->control.rect.height}
                  : PopupRect{};
}

}  // namespace

// Recomputed from the app's state on each call, with nothing cached, so a caller gets the box
// popup_frame uses as long as that state and the window are unchanged.
std::optional<PopupRect> popup_box(const App& app, const Pass& pass) {
    if (!app.ribbon_popup || !drawn_here(app.ribbon_popup->kind)) return std::nullopt;
    const Menu menu = *app.ribbon_popup;
    const PopupRect area{pass.window.x, pass.window.y, pass.window.w, pass.window.h};
    const SizeInputs inputs{
        .recent_colors = app.recent_colors.size(),
        .recent_functions = app.recent_functions.size(),
        .cond_rows = menu.kind == MenuKind::CondSubmenu ? cond::cond_sub_items(menu.sub).size() : 0};
    return place_popup(anchor_of(opener_of(app, menu)), area, popup_size(menu, inputs));
}

// The closing cases return before anything is painted or blocked, so a pop-up that closes leaves
// no trace in that frame.
void popup_frame(App& app, Pass& pass) {
    if (!app.ribbon_popup || !drawn_here(app.ribbon_popup->kind)) return;
    // A copy, because close resets app.ribbon_popup while the menu is still in use.
    const Menu menu = *app.ribbon_popup;
    auto& ia = pass.ui.interaction;
    // A dialog opened by a key while the pop-up was open takes its place.
    if (app.modal_open()) return close(app, pass);
    // Tested after the dialog check, so that an Escape meant for an open dialog is not taken by
    // the pop-up.
    if (ia.take_key([](const auto& k) { return k.key == key::Escape; })) return close(app, pass);
    const App::PopupOpener* opener = opener_of(app, menu);
    const PopupRect anchor = anchor_of(opener);
    // Dereferenced without a test because popup_box refuses only on the condition already checked
    // at the top.
    const PopupRect box = *popup_box(app, pass);
    // A press on the opener is left alone. If it closed the pop-up here, the opener's own click
    // would find nothing open, and open_or_close would open it again.
    if (ia.just_pressed && press_closes(ia.press_at.x, ia.press_at.y, box, anchor)) return close(app, pass);

    const Rect r = rect(box);
    ia.block(Id::of("vz-popup"), r);
    if (opener) {
        // The block took the keyboard order; the opener stays reachable.
        const auto& c = opener->control;
        ia.hit_focusable(c.id, {c.rect.x, c.rect.y, c.rect.width, c.rect.height}, Cursor::Hand);
        ia.name(c.id, c.name);
    }
    panel_look(pass, box);
    if (is_gallery(menu.kind)) return gallery_choice(app, pass, gallery(app, pass, menu, box));
    Drawer d{app, pass, menu, box, std::nullopt};
    d.content();
    // At most one command runs per frame. It is held in the Drawer, not in the pop-up's state, so
    // it survives the close.
    if (d.chosen) {
        close(app, pass);
        app.run(*d.chosen, pass.requests);
    }
}

// The drop-down's height comes from the app's filter menu for the open column, not from the size
// table.
std::optional<PopupRect> filter_popup_box(const App& app, const Pass& pass) {
    if (app.open_popup != FILTER_POPUP) return std::nullopt;
    const PopupRect area{pass.window.x, pass.window.y, pass.window.w, pass.window.h};
    const PopupSize size{FILTER_MENU_WIDTH, app.filter_menu_height(app.filter_popup_column)};
    // In a window 400 high a panel of 600 would be placed at 400 - 600 - 8 = -208; the clamp then
    // brings its top to 8 and lets the bottom run off.
    PopupRect box = place_popup(filter_anchor(app), area, size);
    // A panel taller than the window keeps its top rows on screen.
    box.y = std::max(box.y, area.y + 8);
    return box;
}

void filter_popup_frame(App& app, Pass& pass) {
    const std::optional<PopupRect> box = filter_popup_box(app, pass);
    if (!box) return;
    auto& ia = pass.ui.interaction;
    const PopupRect anchor = filter_anchor(app);
    // As with the ribbon pop-ups, a press on the button is not a closing press, which leaves the
    // toggle to the button itself.
    if (ia.just_pressed && press_closes(ia.press_at.x, ia.press_at.y, *box, anchor)) {
        app.open_popup = 255;
        pass.requests.repaint = true;
        return;
    }
    const Rect r = rect(*box);
    ia.block(Id::of("vz-filter-popup"), r);
    // The block took the keyboard order; the button stays reachable and toggles.
    const Id button = filter_button_id(app.filter_popup_column);
    ia.hit_focusable(button, rect(anchor), Cursor::Hand);
    ia.name(button, "Фильтр: " + filter_header_text(app, app.filter_popup_column));
    panel_look(pass, *box);
    // The menu may change app.open_popup while it runs, so the Escape test afterwards reads it
    // again; a drop-down that has just closed takes no key.
    app.filter_menu(pass.ui, {r.x, r.y, r.w, r.h}, app.filter_popup_column, pass.requests);
    // A sub-page took its Escape; on the main page Escape closes, as the key
    // routing does for other pop-ups (it stands back while one is open).
    if (app.open_popup == FILTER_POPUP && ia.take_key([](const auto& k) { return k.key == key::Escape; })) {
        app.open_popup = 255;
        pass.requests.repaint = true;
    }
}

}  // namespace tavrinel_vizaza::app::format

/*
 * Draws the small controls that float over the cells, and handles their clicks and the pick list's
 * key. frame() runs them once per pass: red circles around invalid entries, filter buttons, the
 * paste, fill or quick-analysis button, and the pick list under the active cell. Which of them
 * appear follows from state kept in App, such as marks tied to an edit revision, the open pop-up
 * and the open list. Clicks mostly just change that state, while a choice from the pick list is
 * written to the cell.
 */
#include "tavrinel-vizaza/app/grid/option_buttons.h"

#include <algorithm>

#include "tavrinel-platform/keys.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-vizaza/app/filters/filter_menu.h"
#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::app {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::menu::MenuItem;
using tavrinel_ui::menu::MenuOutcome;
using tavrinel_ui::menu::MenuState;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::rgba;

namespace option_buttons {

namespace {

const Id PASTE_BUTTON = Id::of("vizaza.paste-options");
const Id FILL_BUTTON = Id::of("vizaza.fill-options");
const Id QUICK_BUTTON = Id::of("vizaza.quick-analysis");
const Id CIRCLE = Id::of("vizaza.invalid-circle");
const Id PICK_LIST = Id::of("vizaza.pick-list");

// A mark counts only on its own sheet and while the app's edit revision is still the one it was
// made at, so a changed revision retires its button.
bool current(const App& app, std::uint64_t revision, std::uint32_t sheet) {
    return revision == app.edit_revision && sheet == app.active_sheet;
}

// A button at the bottom-right of a cell: its place, look and click.
Rect corner_rect(const Box& cell, float width) {
    return {cell.x + cell.width + 8, cell.y + cell.height + 8, width, 20};
}

// Draws the button and reports its click; the caller decides what opens. The arrow needs a width
// above 24, so the menu buttons at 34 get one and the quick-analysis button at 24 does not.
bool draw_corner(Pass& pass, Id id, const Rect& r, const char* name, const char* icon, bool open) {
    auto& ui = pass.ui;
    const auto hit = ui.interaction.hit_focusable(id, r, Cursor::Hand);
    ui.interaction.name(id, name);
    ui.painter.fill_rrect(r, 4, ui.color(hit.hovered || open ? colour::hover_soft : colour::surface));
    ui.painter.stroke_rrect(r, 4, 1, ui.color(colour::border_strong));
    const auto ink = ui.color(colour::text_secondary);
    ui.painter.icon(icon, r.x + 11, r.y + 10, 12, ink);
    if (r.w > 24) ui.painter.icon("chevron-down", r.x + 25, r.y + 10, 9, ink);
    return hit.clicked;
}

// The quick-analysis button opens its own card.
void corner_button(App& app, Pass& pass, Id id, const Box& cell, float width, const char* name, const char* icon,
                   std::uint8_t popup) {
    // A second click on the button closes its card; 255 means that no pop-up is open.
    const Rect r = corner_rect(cell, width);
    const bool open = app.open_popup == popup;
    if (!draw_corner(pass, id, r, name, icon, open)) return;
    if (open) {
        app.open_popup = 255;
    } else {
        app.open_popup = popup;
        app.popup_anchor = {r.x, r.y, r.w, r.h};
    }
}

// The paste and fill options are menus drawn with the ribbon's pop-ups,
// under the button that opened them.
void menu_button(App& app, Pass& pass, Id id, const Box& cell, const char* name, const char* icon,
                 format::MenuKind kind) {
    const Rect r = corner_rect(cell, 34);
    const format::Menu menu{kind};
    const bool open = app.ribbon_popup && *app.ribbon_popup == menu;
    // Stores the button's current place again on each pass, so the opener's rectangle follows the
    // cell when the grid scrolls.
    if (open || (app.popup_opener && app.popup_opener->menu == menu))
        app.popup_opener = App::PopupOpener{menu, {id, name, {r.x, r.y, r.w, r.h}}};
    if (!draw_corner(pass, id, r, name, icon, open)) return;
    if (open) {
        app.ribbon_popup.reset();
        app.popup_opener.reset();
    } else {
        // Opening the menu closes any card held in open_popup; the two kinds of pop-up are kept in
        // separate fields.
        app.open_popup = 255;
        app.ribbon_popup = menu;
        app.popup_opener = App::PopupOpener{menu, {id, name, {r.x, r.y, r.w, r.h}}};
    }
}

// Builds the list of circles anew on each pass. A circle goes for good once its cell is empty, has
// lost its rule or holds text that validate_input no longer objects to. One whose cell has no
// rectangle now is kept but not drawn.
void circles(App& app, Pass& pass) {
    auto& ui = pass.ui;
    std::vector<SheetCell> kept;
    kept.reserve(app.invalid_circles.size());
    for (const SheetCell& c : app.invalid_circles) {
        if (c.sheet != app.active_sheet) {
            kept.push_back(c);  // another sheet's circles wait for it
            continue;
        }
        const std::string text = app.book.text(c.sheet, c.row, c.col);
        if (text.empty() || !app.book.validation_at_cell(c.sheet, c.row, c.col) ||
            !app.book.validate_input(c.sheet, c.row, c.col, text))
            continue;
        kept.push_back(c);
        if (auto r = app.cell_rect(c.row, c.col)) {
            // A cell of 80 by 20 gets an outline of 88 by 26 with a radius of 13, which rounds the
            // ends fully.
            const Rect pill{r->x - 4, r->y - 3, r->width + 8, r->height + 6};
            ui.painter.stroke_rrect(pill, pill.h / 2, 1.5f, rgba(CIRCLE_RED));
            // Packs row and column into one number, 14 bits for the column: (2, 5) gives 2 * 16384
            // + 5 = 32773. The row is widened first because the shift passes 32 bits from row
            // 262144 on.
            ui.interaction.passive(CIRCLE.with(static_cast<std::uint64_t>(c.row) << 14 | c.col), pill,
                                   tavrinel_ui::ui::Role::Text, "Неверные данные: " + grid::cell_name(c.row, c.col));
        }
    }
    // Replaced only after the loop, which is still reading the old list until then.
    app.invalid_circles = std::move(kept);
}

void buttons(App& app, Pass& pass) {
    // No buttons while a cell is being edited; the marks stay and the buttons can come back
    // afterwards.
    if (app.cell_editor) return;
    const bool paste_due = app.paste_mark && current(app, app.paste_mark->revision, app.paste_mark->sheet);
    const bool fill_due = app.fill_mark && current(app, app.fill_mark->revision, app.fill_mark->sheet);
    // A menu whose button is gone goes with it.
    if (app.ribbon_popup) {
        // Runs before the buttons are drawn, so a menu whose mark has expired is closed without
        // its button having to appear once more.
        const auto kind = app.ribbon_popup->kind;
        const bool paste_menu = kind == format::MenuKind::PasteOptions;
        const bool fill_menu = kind == format::MenuKind::FillOptions || kind == format::MenuKind::FillOptionsDates;
        if ((paste_menu && !paste_due) || (fill_menu && !fill_due)) {
            app.ribbon_popup.reset();
            app.popup_opener.reset();
        }
    }
    if (paste_due)
        if (auto r = app.cell_rect(app.paste_mark->range.last_row, app.paste_mark->range.last_col))
            menu_button(app, pass, PASTE_BUTTON, *r, "Параметры вставки: меню", "paste",
                        format::MenuKind::PasteOptions);
    // The first cell of the fill's source decides between the date menu and the plain one.
    if (fill_due)
        if (auto r = app.cell_rect(app.fill_mark->target.last_row, app.fill_mark->target.last_col))
            menu_button(app, pass, FILL_BUTTON, *r, "Параметры автозаполнения: меню", "copy",
                        app.is_date_cell(app.fill_mark->source.first_row, app.fill_mark->source.first_col)
                            ? format::MenuKind::FillOptionsDates
                            : format::MenuKind::FillOptions);
    // Takes the same corner as the other two buttons, so it shows only when neither of them is
    // due.
    if (!paste_due && !fill_due && quick_analysis_due(app)) {
        const grid::Range sel = app.selection();
        if (auto r = app.cell_rect(sel.last_row, sel.last_col))
            corner_button(app, pass, QUICK_BUTTON, *r, 24, "Экспресс-анализ", "assist", QUICK_ANALYSIS_POPUP);
    }
}

// The filter buttons in the header row of the sheet's autofilter, but where
// the file hides them; one opens the column's drop-down, or closes it when it
// is open for that column.
void filter_buttons(App& app, Pass& pass) {
    if (app.active_sheet >= app.filters.size() || !app.filters[app.active_sheet]) return;
    const AutoFilter& f = *app.filters[app.active_sheet];
    auto& ui = pass.ui;
    for (std::uint32_t col = f.range.first_col; col <= f.range.last_col; ++col) {
        const auto cell = app.cell_rect(f.range.first_row, col);
        // Columns without a rectangle on screen and those listed as hidden are passed over; the
        // loop goes on to the remaining ones.
        if (!cell || f.hidden_buttons.contains(col)) continue;
        const Rect r{cell->x + cell->width - FILTER_BUTTON_INSET, cell->y + (cell->height - FILTER_BUTTON_SIDE) / 2,
                     FILTER_BUTTON_SIDE, FILTER_BUTTON_SIDE};
        const Id id = filter_button_id(col);
        const auto hit = ui.interaction.hit_focusable(id, r, Cursor::Hand);
        ui.interaction.name(id, "Фильтр: " + filter_header_text(app, col));
        const bool open = app.open_popup == FILTER_POPUP && app.filter_popup_column == col;
        // An active filter sets the colours ahead of hovering or an open menu, so a filtered
        // column stays recognisable.
        const bool filtered = f.filtered(col);
        ui.painter.fill_rrect(r, 3,
                              ui.color(filtered              ? colour::accent_soft
                                       : hit.hovered || open ? colour::hover_soft
                                                             : colour::surface));
        ui.painter.stroke_rrect(r, 3, 1, ui.color(filtered ? colour::accent : colour::border_strong));
        ui.painter.icon("mark-triangle-down", r.x + r.w / 2, r.y + r.h / 2, 9,
                        ui.color(filtered ? colour::accent : colour::text_secondary));
        if (!hit.clicked) continue;
        pass.requests.repaint = true;
        if (open) {
            app.open_popup = 255;
            continue;
        }
        // The state is cleared before opening, so the menu does not start with what was set for
        // another column.
        app.filter_menu_state.reset();
        app.filter_popup_column = col;
        app.open_popup = FILTER_POPUP;
        app.popup_anchor = {r.x, r.y, r.w, r.h};
    }
}

// Works in two halves: the first opens the list on Alt+Down, and the second runs an open list,
// starting in the same pass.
void pick_list_frame(App& app, Pass& pass) {
    auto& ia = pass.ui.interaction;
    const Cell at = app.active_cell();
    const auto list_rule = [&] {
        // A cell whose validation offers its own list (kind 3 with show_list) does not open the
        // pick list, and the key is not taken here.
        const auto v = app.book.validation_at_cell(app.active_sheet, at.row, at.col);
        return v && v->kind == 3 && v->show_list;
    };
    // take_key stands last in the condition, so the key is asked for only once all the other
    // conditions allow the list to open.
    if (!app.cell_editor && !app.modal_open() && !app.list_dropdown && !list_rule() &&
        ia.take_key([](const tavrinel_ui::ui::KeyPress& k) {
            return k.key == tavrinel_platform::key::Down && k.alt && !k.ctrl && !k.shift;
        })) {
        auto texts = pick_list(app, at.row, at.col);
        if (texts.empty()) {
            app.say(std::string(NO_TEXTS_TEXT), false);
        } else if (auto r = app.cell_rect(at.row, at.col)) {
            std::vector<MenuItem> items;
            for (const auto& t : texts) items.push_back({t, {}, true, false});
            app.list_dropdown = App::ListDropdown{MenuState::open(r->x, r->y + r->height + 2, true, items),
                                                  std::move(texts),
                                                  {app.active_sheet, at.row, at.col}};
        }
        pass.requests.repaint = true;
    }
    if (!app.list_dropdown) return;
    auto& d = *app.list_dropdown;
    // The list belongs to the cell it was opened for. Moving to another cell or sheet, or losing
    // the cell's rectangle, closes it without a choice.
    if (!(d.cell == SheetCell{app.active_sheet, at.row, at.col}) || !app.cell_rect(at.row, at.col)) {
        app.list_dropdown.reset();
        return;
    }
    // Built from the stored texts in their order, so the index the menu returns also finds the
    // text in d.texts.
    std::vector<MenuItem> items;
    for (const auto& t : d.texts) items.push_back({t, {}, true, false});
    const auto out = pass.ui.menu(PICK_LIST, d.menu, items);
    pass.requests.repaint = true;
    if (out.kind == MenuOutcome::Kind::Open) return;
    // Copied out before the reset below, because `d` refers into the drop-down that the reset
    // destroys.
    const std::string chosen =
        out.kind == MenuOutcome::Kind::Chosen && out.index < d.texts.size() ? d.texts[out.index] : "";
    const bool choose = out.kind == MenuOutcome::Kind::Chosen;
    app.list_dropdown.reset();
    // A list closed without a choice writes nothing; an empty `chosen` alone would not tell the
    // two apart.
    if (choose)
        if (auto error = app.input_cell(at.row, at.col, chosen)) app.say(*error, true);
}

}  // namespace

bool quick_analysis_due(const App& app) {
    // Kind 255 means that no grid drag is running, so the button does not follow a selection still
    // being dragged.
    if (app.several_areas() || app.grid_drag.kind != 255) return false;
    if (app.paste_mark && current(app, app.paste_mark->revision, app.paste_mark->sheet)) return false;
    if (app.fill_mark && current(app, app.fill_mark->revision, app.fill_mark->sheet)) return false;
    const grid::Range s = app.selection();
    // Widened to 64 bits before multiplying, since a very large selection has more cells than 32
    // bits can count. A single cell gives 1 and is turned away; 3 rows by 4 columns give 12, which
    // is then held against the upper limit.
    const std::uint64_t cells = std::uint64_t{s.last_row - s.first_row + 1} * (s.last_col - s.first_col + 1);
    return cells >= 2 && cells <= QUICK_MOST_CELLS;
}

// Sorts without regard to case by pairing each text with its lower-case key. The sort is stable,
// so texts that differ only in case keep the order column_texts gave: "pear", "Apple", "apple"
// come out as "Apple", "apple", "pear".
std::vector<std::string> pick_list(const App& app, std::uint32_t row, std::uint32_t col) {
    auto texts = app.column_texts(app.active_sheet, row, col);
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(texts.size());
    // The move cannot empty the text too early: std::move is just a cast, and the pair is built
    // only after the key has been computed.
    for (auto& t : texts) keyed.emplace_back(tavrinel_unicode::casing::to_lower_utf8(t), std::move(t));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    out.reserve(keyed.size());
    for (auto& [key, t] : keyed) out.push_back(std::move(t));
    return out;
}

// In the page layout view none of this runs, so circles are not pruned and an open list stays as
// it is until the view changes back.
void frame(App& app, Pass& pass) {
    if (app.page_layout_view) return;
    circles(app, pass);
    filter_buttons(app, pass);
    buttons(app, pass);
    pick_list_frame(app, pass);
}

}  // namespace option_buttons

}  // namespace tavrinel_vizaza::app

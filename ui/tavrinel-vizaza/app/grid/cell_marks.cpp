/*
 * Draws what lies over the grid for single cells: note corners and cards, the drop-down buttons of
 * table totals and list rules, and the tip of the active cell. `frame` runs the steps in a fixed
 * order and looks up the active cell and its rectangle once for all but the notes. Open menus live
 * in `App` between frames, and a step whose cell no longer qualifies closes its menu. A choice
 * from a menu changes the workbook, through `choose_total` for totals and through
 * `App::input_cell` for lists.
 */
#include "tavrinel-vizaza/app/grid/cell_marks.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "tavrinel-platform/keys.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::menu::MenuItem;
using tavrinel_ui::menu::MenuOutcome;
using tavrinel_ui::menu::MenuState;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::rgba;

namespace cell_marks {

namespace {

const Id NOTE_CARD = Id::of("vizaza.note-card");
const Id TOTAL_BUTTON = Id::of("vizaza.total-fn");
const Id TOTAL_MENU = Id::of("vizaza.total-fn.menu");
const Id LIST_BUTTON = Id::of("vizaza.list-rule");
const Id LIST_MENU = Id::of("vizaza.list-rule.menu");
const Id TIP = Id::of("vizaza.cell-tip");

TextStyle ui_face(float size, bool semibold = false) {
    TextStyle s;
    s.size = size;
    if (semibold) s.weight = tavrinel_ui::text::Weight::SemiBold;
    return s;
}

// The right and bottom edges are left out, so a pointer on the border of two adjoining cells
// belongs to only one of them.
bool inside(const Box& b, float x, float y) {
    return x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height;
}

// A place in the workbook as the file keeps it may start with "#".
std::string_view place_of(std::string_view location) {
    if (location.starts_with('#')) location.remove_prefix(1);
    return location;
}

// A link may hold only a place in the workbook, only an outside target, or both; a record with
// neither is treated as no link.
bool has_link(const book::Hyperlink& l) {
    return !l.target.empty() || !l.location.empty();
}

// Each wrapped line takes 16, the padding another 16 and a title 18 more: three lines need 64
// without a title and 82 with one. The wrapping must use the same face, width and line limit as
// `card`, or the text would not fit its frame.
float card_height(const tavrinel_ui::widgets::Ui& ui, std::string_view title, std::string_view message) {
    const float n = static_cast<float>(ui.painter.fonts.wrap(message, ui_face(11), TIP_TEXT_WIDTH, CARD_LINES).size());
    return title.empty() ? 16 * n + 16 : 16 * n + 34;
}

// The yellow card of a tip or a note at a place, its lines wrapped.
void card(tavrinel_ui::widgets::Ui& ui, Id id, float x, float y, std::string_view title, std::string_view message) {
    auto& p = ui.painter;
    const auto lines = p.fonts.wrap(message, ui_face(11), TIP_TEXT_WIDTH, CARD_LINES);
    const Rect r{x, y, TIP_WIDTH, card_height(ui, title, message)};
    p.shadow(r, 4, 3, 10, rgba(0x00000029));
    p.fill_rrect(r, 4, rgba(TIP_FILL));
    p.stroke_rrect(r, 4, 1, ui.color(colour::border_strong));
    // Clipped to the card, so a title wider than its frame does not run over the cells beside it.
    ui.push_clip(r);
    float line_y = r.y + 6;
    if (!title.empty()) {
        p.text_left({r.x + 8, r.y + 6, 224, 18}, title, ui_face(11, true), rgba(TIP_TEXT));
        line_y += 18;
    }
    for (const auto& l : lines) {
        p.text_left({r.x + 8, line_y, 224, 16}, l, ui_face(11), rgba(TIP_TEXT));
        line_y += 16;
    }
    ui.pop_clip();
    std::string text(title);
    if (!title.empty() && !message.empty()) text += "\n";
    text += message.substr(0, std::min<std::size_t>(message.size(), 4096));
    ui.interaction.passive(id, r, tavrinel_ui::ui::Role::Text, text);
}

// The small drop-down button right of a cell.
tavrinel_ui::ui::Hit drop_button(tavrinel_ui::widgets::Ui& ui, Id id, const Box& cell, std::string_view name) {
    // Stands 2 to the right of the cell, outside it, so the cell's own text stays visible. The
    // height is held at 0 or more for very low rows.
    const Rect r{cell.x + cell.width + 2, cell.y + 1, 18, std::max(0.f, cell.height - 2)};
    const auto hit = ui.interaction.hit_focusable(id, r, Cursor::Hand);
    ui.interaction.name(id, name);
    ui.painter.fill_rrect(r, 4, ui.color(colour::surface));
    ui.painter.stroke_rrect(r, 4, 1, ui.color(colour::border_strong));
    ui.painter.icon("chevron-down", r.x + r.w / 2, r.y + r.h / 2, 12, ui.color(colour::text_secondary));
    return hit;
}

}  // namespace

// Prefers the right side of the cell and falls back to the left. With a window from 0 to 1000, a
// cell at 900 that is 80 wide and a card 240 wide, the right side would end at 1228, so the card
// goes to 652.
Rect note_place(const Box& cell, float width, float height, const Rect& window) {
    constexpr float GAP = 8, EDGE = 4;
    float x = cell.x + cell.width + GAP;
    if (x + width > window.x + window.w) x = std::max(cell.x - width - GAP, window.x + EDGE);
    // Level with the cell, moved up if the card would pass the bottom. The top limit is applied
    // last, so a card taller than the window still shows its beginning.
    const float y = std::max(std::min(cell.y, window.y + window.h - EDGE - height), window.y + EDGE);
    return {x, y, width, height};
}

namespace {

void notes(App& app, Pass& pass) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    std::optional<std::pair<Cell, Box>> hovered;
    std::vector<std::pair<Cell, Box>> shown;
    for (const auto& [row, col] : app.book.comments(app.active_sheet)) {
        const auto r = app.cell_rect(row, col);
        // A cell without a rectangle gets neither a corner nor a card, even when all notes are
        // shown.
        if (!r) continue;
        // The corner triangle is six strips one unit high, 6 wide at the top and 1 at the bottom,
        // all ending at the same right edge.
        for (int k = 0; k < 6; ++k) {
            const float w = static_cast<float>(6 - k);
            ui.painter.fill_rect({r->x + r->width - 1 - w, r->y + 1 + static_cast<float>(k), w, 1}, rgba(NOTE_RED));
        }
        shown.push_back({{row, col}, *r});
        if (ia.pointer && inside(*r, ia.pointer->x, ia.pointer->y)) hovered = shown.back();
    }
    const auto note_card = [&](const Cell& at, const Box& r, bool pinned) {
        // The note's text is read only for a card that is to be drawn; the loop above needs just
        // the places.
        const auto note = app.book.comment(app.active_sheet, at.row, at.col);
        if (!note) return;
        const Rect place = note_place(r, TIP_WIDTH, card_height(ui, note->author, note->text), pass.window);
        // Pinned cards say which cell is theirs by a line from its corner.
        if (pinned) {
            // The card may have been placed on either side of the cell, so the line runs to
            // whichever card edge faces it.
            const bool right = place.x >= r.x + r.width;
            const float x0 = r.x + r.width - 2, y0 = r.y + 2;
            const float x1 = right ? place.x : place.x + place.w, y1 = place.y + 10;
            ui.painter.line(x0, y0, x1, y1, 1, rgba(TIP_TEXT));
        }
        // Row and column are packed into one number, which stays unique while columns are below
        // 16384: row 2, column 3 gives 32771. The last part keeps a pinned card and a hover card
        // of the same cell apart.
        card(ui, NOTE_CARD.with(static_cast<std::uint64_t>(at.row) << 14 | at.col).with(pinned ? 1 : 0), place.x,
             place.y, note->author, note->text);
    };
    if (app.show_all_notes) {
        for (const auto& [at, r] : shown) note_card(at, r, true);
    } else if (hovered && !app.cell_editor && !app.modal_open() && app.grid_drag.kind == 255) {
        // Drawn after the loop over all notes, so corners of other cells do not cover the card.
        note_card(hovered->first, hovered->second, false);
    }
}

// The active cell's table when the cell is in its total row.
std::optional<book::TableInfo> total_row_table(const App& app, const Cell& at) {
    for (const auto& t : app.book.tables())
        if (t.sheet == app.active_sheet && t.totals_row && at.row == t.last_row && at.col >= t.first_col &&
            at.col <= t.last_col)
            return t;
    return std::nullopt;
}

// Changes the total function of one table column as a single undo step. Nothing is changed unless
// the copy from before could be made.
void choose_total(App& app, const book::TableInfo& table, std::uint32_t col, std::uint32_t function) {
    app.commit_edit(0, 0);
    auto before = book::keep(app.book);
    if (!before) {
        app.say(std::string(NO_COPY_TEXT), true);
        return;
    }
    // The workbook counts the column from the table's left edge: sheet column 5 in a table
    // starting at column 3 is passed as 2.
    if (auto done = app.book.set_table_total_fn(table.index, col - table.first_col, function); !done) {
        app.say(done.error(), true);
        return;
    }
    auto after = book::keep(app.book);
    // Set before the second copy is checked, because the workbook has changed by now even if no
    // undo step can be stored.
    app.dirty = true;
    ++app.edit_revision;
    if (!after) {
        app.say(std::string(NO_COPY_TEXT), true);
        app.load_layout(app.active_sheet);
        return;
    }
    app.push_step(step::WholeBook{std::move(*before), std::move(*after), app.active_sheet, app.active_sheet});
    app.load_layout(app.active_sheet);
}

void total_row(App& app, Pass& pass, const Cell& at, const std::optional<Box>& cell) {
    const auto table = total_row_table(app, at);
    // Leaving the total row, or the cell losing its rectangle, closes the menu, so a later choice
    // cannot reach another cell.
    if (!table || !cell) {
        app.total_menu.reset();
        return;
    }
    auto& ui = pass.ui;
    // The column is part of the identity, so the buttons of two totals in the same row count as
    // different widgets.
    const auto hit = drop_button(ui, TOTAL_BUTTON.with(static_cast<int>(at.col)), *cell, "Функция итога");
    // Repeats the placing in `drop_button` and adds a gap of 2; the two must change together. For
    // a cell at y 100 with height 20 the button spans 101 to 119 and the menu opens at 121.
    const float bx = cell->x + cell->width + 2, by = cell->y + 1 + std::max(0.f, cell->height - 2) + 2;
    std::vector<MenuItem> items;
    // The position in this list is passed on as the function's number, so the order of
    // `TOTAL_FUNCTIONS` carries meaning.
    for (auto f : TOTAL_FUNCTIONS) items.push_back({std::string(f), {}, true, false});
    if (hit.clicked) app.total_menu = MenuState::open(bx, by, false, items);
    if (!app.total_menu) return;
    const auto out = ui.menu(TOTAL_MENU, *app.total_menu, items);
    // Another frame is requested whenever the menu was run, including the one in which it closes,
    // so its last picture is cleared.
    pass.requests.repaint = true;
    if (out.kind == MenuOutcome::Kind::Open) return;
    app.total_menu.reset();
    if (out.kind == MenuOutcome::Kind::Chosen) choose_total(app, *table, at.col, static_cast<std::uint32_t>(out.index));
}

void list_rule(App& app, Pass& pass, const Cell& at, const std::optional<Box>& cell) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const auto v = app.book.validation_at_cell(app.active_sheet, at.row, at.col);
    // Only a rule of kind 3 that asks for its list gets the button; anything else also closes a
    // menu left from the cell before.
    if (!v || v->kind != 3 || !v->show_list || !cell) {
        app.validation_menu.reset();
        return;
    }
    if (app.cell_editor) {
        app.validation_menu.reset();
        return;
    }
    const auto hit = drop_button(ui, LIST_BUTTON, *cell, "Список значений");
    auto& items = app.validation_items;
    // The key is taken only while the menu is closed; with the menu open, Alt+Down stays in the
    // queue.
    const bool alt_down =
        !app.validation_menu && ia.take_key([](const tavrinel_ui::ui::KeyPress& k) {
                                      return k.key == tavrinel_platform::key::Down && k.alt && !k.ctrl && !k.shift;
                                  }).has_value();
    if (hit.clicked || alt_down) {
        // Read once here: a source of a million cells is not read each frame.
        items.clear();
        for (auto& text : app.book.validation_list_items(app.active_sheet, at.row, at.col))
            items.push_back({std::move(text), {}, true, false});
        app.validation_menu = MenuState::open(cell->x, cell->y + cell->height + 2, alt_down, items);
    }
    if (!app.validation_menu) return;
    const auto out = ui.menu(LIST_MENU, *app.validation_menu, items);
    pass.requests.repaint = true;
    if (out.kind == MenuOutcome::Kind::Open) return;
    app.validation_menu.reset();
    // The items are moved out of `App`, which frees the stored list after a dismissal as well as a
    // choice. The label then stays valid while `input_cell` changes the workbook.
    const std::vector<MenuItem> chosen_from = std::exchange(items, {});
    if (out.kind == MenuOutcome::Kind::Chosen && out.index < chosen_from.size())
        if (auto error = app.input_cell(at.row, at.col, chosen_from[out.index].label)) app.say(*error, true);
}

}  // namespace

// A link takes precedence over a rule's prompt, so a cell with both shows only the link. The
// target is shown if there is one, otherwise the place without its leading "#".
std::optional<Tip> tip_for(const App& app, std::uint32_t row, std::uint32_t col) {
    if (auto link = app.book.hyperlink(app.active_sheet, row, col); link && has_link(*link))
        return Tip{link->target.empty() ? std::string(place_of(link->location)) : link->target,
                   std::string(LINK_TIP_TEXT)};
    if (auto v = app.book.validation_at_cell(app.active_sheet, row, col);
        v && v->show_prompt && (!v->prompt_title.empty() || !v->prompt.empty()))
        return Tip{v->prompt_title, v->prompt};
    return std::nullopt;
}

void follow_link(App& app, const book::Hyperlink& link, Requests& requests) {
    app.follow_link(link, requests.open_url);
}

void frame(App& app, Pass& pass) {
    // None of these marks, nor following a link by Ctrl and a press, work in the page layout view.
    if (app.page_layout_view) return;
    auto& ia = pass.ui.interaction;
    notes(app, pass);
    const Cell at = app.active_cell();
    const auto cell = app.cell_rect(at.row, at.col);
    total_row(app, pass, at, cell);
    if (ia.just_pressed && ia.mods.ctrl && !app.cell_editor)
        if (auto link = app.book.hyperlink(app.active_sheet, at.row, at.col); link && has_link(*link)) {
            // Ends any grid drag before the link is followed, so later pointer moves do not carry
            // it on.
            app.grid_drag = {};
            follow_link(app, *link, pass.requests);
        }
    list_rule(app, pass, at, cell);
    // Checked after the earlier steps, since a followed link or a chosen list entry may have
    // opened a dialog in this same frame.
    if (app.cell_editor || app.modal_open() || !cell) return;
    if (auto tip = tip_for(app, at.row, at.col))
        card(pass.ui, TIP, cell->x + 8, cell->y + cell->height + 4, tip->title, tip->message);
}

}  // namespace cell_marks

}  // namespace tavrinel_vizaza::app

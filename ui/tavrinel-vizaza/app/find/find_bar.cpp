/*
 * Lays out, draws and handles the bar in one pass per frame: each control registers its hit area,
 * paints itself and acts on its click at once. The query, the replacement text and the count sit
 * in app.find, while the search scope, the list toggle and the format filter sit on App and so
 * outlast a closed bar. Searching and replacing are left to App, whose results come back as a new
 * count or a notice. Closing waits for the end of the pass, since the code before it keeps
 * dereferencing app.find.
 */
#include "tavrinel-vizaza/app/find/find_bar.h"

#include <algorithm>
#include <string>

#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app::find_bar {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;

namespace {

// Ids of the bar's hit areas. TOGGLE, STEP and ROW are bases from which with(i) derives one id per
// toggle, button or list row.
const Id CARD = Id::of("vizaza.find.card");
const Id QUERY = Id::of("vizaza.find.query");
const Id COUNTER = Id::of("vizaza.find.counter");
const Id TOGGLE = Id::of("vizaza.find.toggle");
const Id STEP = Id::of("vizaza.find.step");
const Id REPLACE_CARD = Id::of("vizaza.find.replace-card");
const Id REPLACEMENT = Id::of("vizaza.find.replacement");
const Id REPLACE = Id::of("vizaza.find.replace");
const Id REPLACE_ALL = Id::of("vizaza.find.replace-all");
const Id LIST = Id::of("vizaza.find.list");
const Id ROW = Id::of("vizaza.find.row");

TextStyle sized(float size, Weight weight = Weight::Regular) {
    TextStyle s;
    s.size = size;
    s.weight = weight;
    return s;
}

void card_shadow(Ui& ui, const Rect& r) {
    ui.painter.shadow(r, 6, 4, 12, tavrinel_ui::widgets::rgba(0x10182829));
}

float width_of(Ui& ui, std::string_view text, const TextStyle& style) {
    return text.empty() ? 0.f : ui.text_width(text, style);
}

// A field's text, or its placeholder, and the caret while it has the focus.
void field(Ui& ui, Pass& pass, const Rect& r, const tavrinel_ui::textfield::LineEdit& e, std::string_view placeholder,
           bool focused, float card_y) {
    const TextStyle style = sized(12);
    // The text is not elided here, so without the clip a long query would run over the toggles
    // beside it.
    ui.painter.push_clip(r);
    if (focused) draw_field_selection(pass, e, r.x, 0, r, style);
    if (e.text.empty())
        ui.painter.text_left(r, placeholder, style, ui.color(colour::text_muted));
    else
        ui.painter.text_left(r, e.text, style, ui.color(colour::text));
    if (focused) {
        // The caret is a byte offset into the text, so its x is the field's left edge plus the
        // width of the text before it.
        const float cx =
            r.x + width_of(ui, std::string_view(e.text).substr(0, std::min(e.caret, e.text.size())), style);
        ui.painter.fill_rect({cx, r.y + r.h / 2 - 8, 1, 16}, ui.color(colour::text));
        // The input method's area follows the caret but spans the height of the row. In the pass
        // where a click moves the focus to the replacement, both fields set it and the
        // replacement, drawn later, wins.
        pass.requests.ime_area = Rect{cx, card_y, 2, 34};
    }
    ui.painter.pop_clip();
}

// Runs the search again for the count alone, without moving the active cell. app.find must be set.
// A blank query counts as zero unless a format filter is on, which is a search by itself.
void recount(App& app, const App::FindBar& bar) {
    const std::string q = trimmed(bar.query.text);
    app.find->matches =
        q.empty() && !app.find_format ? 0 : static_cast<std::uint32_t>(app.find_scope(q, flags(bar)).size());
}

}  // namespace

// Unpacks the option bits in the order of the first three toggles: case, whole cell, formulas.
// Options of 5, binary 101, give {true, false, true}.
FindFlags flags(const App::FindBar& bar) {
    return {(bar.options & 1) != 0, (bar.options & 2) != 0, (bar.options & 4) != 0};
}

// The scan is repeated when the query, a setting, the active sheet or one of the two book counters
// differs from the cached key; a new input to find_scope needs a field here too, or the list goes
// stale. The reference points into app.find_list_cache and is good only until that cache is
// replaced or reset.
const std::vector<SheetCell>& listed(App& app, std::string_view query, FindFlags f) {
    auto& c = app.find_list_cache;
    if (!c || c->query != query || c->flags != f || c->in_book != app.find_in_book || c->format != app.find_format ||
        c->sheet != app.active_sheet || c->revision != app.edit_revision || c->generation != app.book_generation)
        c = App::FindListCache{std::string(query),  f,
                               app.find_in_book,    app.find_format,
                               app.active_sheet,    app.edit_revision,
                               app.book_generation, app.find_scope(query, f)};
    return c->matches;
}

void frame(App& app, Pass& pass) {
    if (!app.find) {
        // A closed bar does not keep its last list of matches in memory.
        app.find_list_cache.reset();
        return;
    }
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    // With the replace row hidden its field cannot hold the focus, so the query takes it back.
    if (!app.find->replace_row) app.find->in_replacement = false;
    const Rect g = pass.bands.grid;
    const float head = app.show_headings && !app.page_layout_view ? 22 : 0;
    // A band 400 wide gives a card 376 wide, with 8 free on its left and 16 on its right. A band
    // of 24 or less leaves no room, and the bar is skipped.
    const float w = std::min(g.w - 24, MAX_WIDTH);
    if (w <= 0) return;
    const float x = g.x + g.w - w - 16;
    const float y = g.y + head + 8;
    const float right = x + w;
    const Rect card{x, y, w, 34};
    const TextStyle small = sized(11);

    // 1-3. The card and the query.
    card_shadow(ui, card);
    ui.painter.fill_rrect(card, 6, ui.color(colour::surface));
    ui.painter.stroke_rrect(card, 6, 1, ui.color(colour::brand));
    ia.hit(CARD, card, Cursor::Arrow);
    ui.painter.icon("search", x + 16, y + 17, 14, ui.color(colour::text_muted));
    // The field ends at right - 298, where the first toggle starts: a 504-wide card leaves it 176.
    // Below a width of 328 it shrinks to nothing instead of going negative.
    const Rect query_rect{x + 30, y, std::max(0.f, w - 328), 34};
    if (ia.hit(QUERY, query_rect, Cursor::Text).clicked) app.find->in_replacement = false;
    ia.text_field(QUERY, query_rect, "Найти", app.find->query.text);
    field(ui, pass, query_rect, app.find->query, app.find_in_book ? "Найти в книге" : "Найти на листе",
          !app.find->in_replacement, y);

    // 4. The counter selects every match.
    const std::string q = trimmed(app.find->query.text);
    const Rect counter{right - 130, y, 56, 34};
    const auto counted = ia.hit_focusable(COUNTER, counter, Cursor::Hand);
    ia.name(COUNTER, "Выделить все совпадения");
    // A count of zero, which is also what a search without matches leaves, shows the prompt to
    // search in place of a number.
    if (!app.find->query.text.empty()) {
        const std::string text =
            app.find->matches > 0 ? std::to_string(app.find->matches) + " совп." : std::string("↵ искать");
        ui.painter.text_right(counter, text, small, ui.color(counted.hovered ? colour::brand : colour::text_secondary));
    }
    if (counted.clicked && app.find->matches > 0) {
        if (auto n = app.select_all_matches(app.find->query.text, flags(*app.find)))
            app.say("Выделено совпадений: " + std::to_string(*n), false);
        else
            app.say(n.error(), true);
    }

    // 5. The toggles.
    struct Toggle {
        const char* label;
        const char* name;
        bool on;
    };
    // The order matters: the click handling below goes by index. The first three entries are bits
    // 0 to 2 of the options, and the last one is whatever is left after indices 3 and 4.
    const Toggle toggles[] = {
        {"Аа", "С учётом регистра", (app.find->options & 1) != 0},
        {"[ ]", "Ячейка целиком", (app.find->options & 2) != 0},
        {"fx", "Искать в формулах", (app.find->options & 4) != 0},
        {"Кн", "Искать в книге", app.find_in_book},
        {"≡", "Список совпадений", app.find_list},
        {"Ф", "Формат как у активной ячейки", app.find_format.has_value()},
    };
    for (std::size_t i = 0; i < std::size(toggles); ++i) {
        // Six toggles at a pitch of 28 end at right - 132, just short of the counter at right -
        // 130.
        const Rect r{right - 298 + 28 * static_cast<float>(i), y + 6, 26, 22};
        const Id id = TOGGLE.with(i);
        const auto hit = ia.hit_focusable(id, r, Cursor::Hand);
        ia.name(id, toggles[i].name);
        if (toggles[i].on)
            ui.painter.fill_rrect(r, 4, ui.color(colour::accent_soft));
        else if (hit.hovered)
            ui.painter.fill_rrect(r, 4, ui.color(colour::surface_alt));
        ui.painter.text_center(r, toggles[i].label, sized(11, Weight::SemiBold),
                               ui.color(toggles[i].on ? colour::brand : colour::text_secondary));
        if (!hit.clicked) continue;
        if (i < 3) {
            // Flips one bit and leaves the others: options 5 with the third toggle clicked become
            // 5 ^ 4 = 1. The copy in app.find_options remains after the bar is closed.
            app.find->options = static_cast<std::uint8_t>(app.find->options ^ (1u << i));
            app.find_options = flags(*app.find);
        } else if (i == 3) {
            app.find_in_book = !app.find_in_book;
        } else if (i == 4) {
            app.find_list = !app.find_list;
        } else if (app.find_format) {
            app.find_format.reset();
        } else {
            // The format is read from the active cell once, on this click; the next click on the
            // toggle drops it.
            const Cell at = app.active_cell();
            app.find_format = book::cell_style(app.book, app.active_sheet, at.row, at.col);
        }
        // The old count belongs to the old settings. The repaint is needed because this toggle was
        // already painted in its former state.
        recount(app, *app.find);
        pass.requests.repaint = true;
    }

    // 6. Previous, next, close.
    const char* icons[] = {"chevron-left", "chevron-down", "close"};
    const char* names[] = {"Предыдущее", "Следующее", "Закрыть поиск"};
    // Only noted here: the replace row and the list below still read app.find.
    bool closed = false;
    for (int i = 0; i < 3; ++i) {
        const Id id = STEP.with(i);
        const auto hit = ui.button(id, {right - 74 + 22 * static_cast<float>(i), y + 7, 20, 20}, {}, icons[i], 12,
                                   ButtonStyle::Icon, false);
        ia.name(id, names[i]);
        if (!hit.clicked) continue;
        if (i == 2) {
            closed = true;
            continue;
        }
        // Index 0 steps back and index 1 forward. The step also returns the count the counter
        // shows.
        app.find->matches = app.find_step(app.find->query.text, flags(*app.find), i == 1);
        if (app.find->matches == 0) app.say(app.not_found(app.find_in_book, app.find->query.text), true);
    }

    // 7-9. The replace row.
    float below = y + 38;
    if (app.find->replace_row) {
        const Rect rc{x, below, w, 34};
        card_shadow(ui, rc);
        ui.painter.fill_rrect(rc, 6, ui.color(colour::surface));
        ui.painter.stroke_rrect(rc, 6, 1, ui.color(app.find->in_replacement ? colour::brand : colour::border));
        ia.hit(REPLACE_CARD, rc, Cursor::Arrow);
        // Ends at right - 196, which leaves a gap of 4 before the first button.
        const Rect rf{x + 10, below, std::max(0.f, w - 206), 34};
        if (ia.hit(REPLACEMENT, rf, Cursor::Text).clicked) app.find->in_replacement = true;
        ia.text_field(REPLACEMENT, rf, "Заменить на", app.find->replacement.text);
        field(ui, pass, rf, app.find->replacement, "Заменить на", app.find->in_replacement, below);
        const auto one =
            ui.button(REPLACE, {right - 192, below + 4, 84, 26}, "Заменить", {}, 0, ButtonStyle::Outlined, false);
        ia.name(REPLACE, "Заменить");
        const auto all = ui.button(REPLACE_ALL, {right - 104, below + 4, 98, 26}, "Заменить все", {}, 0,
                                   ButtonStyle::Primary, false);
        ia.name(REPLACE_ALL, "Заменить все");
        if (one.clicked) {
            // The new count comes from the step to the next match that follows the replacement; on
            // an error the old count stays.
            if (auto n = app.replace_current(app.find->query.text, app.find->replacement.text, flags(*app.find)))
                app.find->matches = *n;
            else
                app.say(n.error(), true);
        }
        if (all.clicked) {
            // This call shows its own notice for each outcome, so only the counter is set here.
            app.replace_all_noticed(app.find->query.text, app.find->replacement.text, flags(*app.find));
            app.find->matches = 0;
        }
        below += 38;
    }

    // 10-12. The list of matches.
    if (app.find_list && (!q.empty() || app.find_format)) {
        // A copy, so the rows below do not depend on the cache staying as it is.
        const std::vector<SheetCell> matches = listed(app, q, flags(*app.find));
        const std::size_t n = std::min(matches.size(), LIST_ROWS);
        // Three matches give 34 + 78 = 112. With none, one blank row is kept, which gives 60. The
        // total line starts right under the last row.
        const float height = 34 + ROW_HEIGHT * static_cast<float>(n) + (n == 0 ? ROW_HEIGHT : 0);
        const Rect panel{x, below, w, height};
        card_shadow(ui, panel);
        ui.painter.fill_rrect(panel, 6, ui.color(colour::surface));
        ui.painter.stroke_rrect(panel, 6, 1, ui.color(colour::border));
        ia.hit(LIST, panel, Cursor::Arrow);
        // The choice is acted on after the loop, so every row is drawn against the same active
        // sheet and anchor.
        std::optional<SheetCell> picked;
        for (std::size_t i = 0; i < n; ++i) {
            const SheetCell& m = matches[i];
            const Rect r{x + 4, below + 4 + ROW_HEIGHT * static_cast<float>(i), w - 8, ROW_HEIGHT};
            const Id id = ROW.with(i);
            const auto hit = ia.hit_focusable(id, r, Cursor::Hand);
            const std::string sheet = app.book.sheet_name(m.sheet);
            const std::string cell = grid::cell_name(m.row, m.col);
            const std::string shown = app.book.text(m.sheet, m.row, m.col);
            ia.name(id, sheet + "!" + cell + ": " + shown);
            const bool here = m.sheet == app.active_sheet && m.row == app.anchor.row && m.col == app.anchor.col;
            if (hit.hovered || here) ui.painter.fill_rrect(r, 4, ui.color(colour::hover_soft));
            ui.painter.push_clip(r);
            ui.painter.text_left({r.x + 8, r.y, 110, r.h}, ui.painter.fonts.elide(sheet, small, 106, false), small,
                                 ui.color(colour::text_secondary));
            ui.painter.text_left({r.x + 120, r.y, 66, r.h}, cell, sized(11, Weight::SemiBold), ui.color(colour::text));
            const float room = std::max(0.f, r.w - 188 - 8);
            ui.painter.text_left({r.x + 188, r.y, room, r.h}, ui.painter.fonts.elide(shown, small, room, false), small,
                                 ui.color(colour::text));
            ui.painter.pop_clip();
            if (hit.clicked) picked = m;
        }
        const std::string total =
            matches.size() > LIST_ROWS
                ? "Найдено: " + std::to_string(matches.size()) + "  (показаны первые " + std::to_string(LIST_ROWS) + ")"
                : "Найдено: " + std::to_string(matches.size());
        ui.painter.text_left({x + 12, below + height - 30, w - 24, 26}, total, small, ui.color(colour::text_muted));
        if (picked) {
            // A match on a hidden sheet is not switched to; the check below then fails and the
            // selection stays where it was.
            if (picked->sheet != app.active_sheet && !book::sheet_hidden(app.book, picked->sheet))
                app.switch_sheet(picked->sheet);
            if (picked->sheet == app.active_sheet) {
                // Cursor and anchor on the same cell make a single-cell selection, and the extra
                // areas go with the old one.
                app.cursor = app.anchor = {picked->row, picked->col};
                app.extra_areas.clear();
                app.reveal();
            }
            // The grid was drawn earlier in this frame, with the old selection.
            pass.requests.repaint = true;
        }
    }
    // Nothing after this may touch app.find. The next frame drops the cached list.
    if (closed) app.find.reset();
}

}  // namespace tavrinel_vizaza::app::find_bar

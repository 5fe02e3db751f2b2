// The navigator: its lines built from the workbook every frame, going to a
// line, and the panel.
#include "tavrinel-vizaza/app/panels/navigator.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/panels/side_panels.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app {

namespace nav {

// Builds the navigator's lines from the workbook, moves the selection to a chosen line and draws
// the scrolling panel. The list is made anew every frame, so what persists is the scroll position
// and the two sets of sheets the user opened or closed. The frame draws the lines in view and
// notes a click as an index into that frame's list, then applies it after the loop through the
// sets or navigate_to. Text excerpts are cut between UTF-8 characters, so a note's line never ends
// in half of one that was whole in the note.
std::string note_excerpt(std::string_view text, std::size_t chars) {
    std::size_t at = 0, count = 0;
    while (at < text.size() && count < chars) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The first byte tells how many bytes the character takes. A stray continuation byte, 0x80
        // to 0xBF, counts as one character of one byte, so the loop moves forward on malformed
        // text too.
        std::size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // Text that breaks off inside a character would otherwise push the position past its end.
        // For "Привет" and three characters the position goes 2, 4, 6, and the result is "При…".
        at = std::min(text.size(), at + len);
        ++count;
    }
    std::string out(text.substr(0, at));
    if (at < text.size()) out += "…";
    return out;
}

}  // namespace nav

namespace {

// Whether the sheet's children are listed: the user opened it, or it is the
// active sheet and the user did not close it; a hidden sheet never.
bool opened(const App& app, const nav::Navigator& n, std::uint32_t sheet) {
    if (book::sheet_hidden(app.book, sheet)) return false;
    // Two sets are needed because a sheet has three states: opened, closed, or untouched, and an
    // untouched one follows whether it is the active sheet.
    if (n.expanded.contains(sheet)) return true;
    return sheet == app.active_sheet && !n.collapsed.contains(sheet);
}

}  // namespace

// Opening starts from a fresh state: the scroll position and the opened and closed sheets of the
// last time are not kept.
void App::toggle_navigator() {
    if (navigator)
        navigator.reset();
    else
        navigator = nav::Navigator{};
}

// Each sheet gives its own line and, when opened, its tables, merged areas and notes in that
// order, each kind limited on its own. Hidden sheets keep a line, marked by a suffix, but list
// nothing below it.
std::vector<nav::NavItem> App::navigator_items(const nav::Navigator& n) const {
    std::vector<nav::NavItem> out;
    const std::uint32_t sheets = book.sheet_count();
    std::vector<book::TableInfo> tables;
    // The tables of the whole workbook come in one call, so they are read once, and only if some
    // sheet is opened.
    bool tables_read = false;
    for (std::uint32_t s = 0; s < sheets; ++s) {
        const bool hidden = book::sheet_hidden(book, s);
        std::string name = book.sheet_name(s);
        if (hidden) name += nav::HIDDEN_SUFFIX;
        out.push_back({std::move(name), std::nullopt, s, nav::SHEET_LINE});
        if (!opened(*this, n, s)) continue;
        if (!tables_read) {
            tables = book.tables();
            tables_read = true;
        }
        std::size_t listed = 0;
        for (const book::TableInfo& t : tables) {
            // The limit counts the tables of this sheet, not the position in the workbook's list,
            // which mixes the sheets.
            if (t.sheet != s || listed == nav::KIND_LINES) continue;
            const grid::Range r = grid::Range::make(t.first_row, t.first_col, t.last_row, t.last_col);
            out.push_back({"Таблица «" + t.name + "» — " + r.a1(), r, s, nav::TABLE_LINE});
            ++listed;
        }
        const std::vector<grid::Range> merged = book.merges(s);
        for (std::size_t i = 0; i < merged.size() && i < nav::KIND_LINES; ++i) {
            const grid::Range& m = merged[i];
            const grid::Range r = grid::Range::make(m.first_row, m.first_col, m.last_row, m.last_col);
            out.push_back({"Объединение — " + r.a1(), r, s, nav::MERGE_LINE});
        }
        const auto notes = book.comments(s);
        for (std::size_t i = 0; i < notes.size() && i < nav::KIND_LINES; ++i) {
            const auto [row, col] = notes[i];
            const auto note = book.comment(s, row, col);
            // A cell listed as having a note but returning none still gets a line, with no text
            // after the dash.
            const std::string text = note ? nav::note_excerpt(note->text) : std::string{};
            out.push_back({"Примечание " + grid::cell_name(row, col) + " — " + text, grid::Range{row, col, row, col}, s,
                           nav::NOTE_LINE});
        }
    }
    return out;
}

// Goes to a line's sheet and, if it has a range, selects that range. A hidden sheet is not
// switched to; the user gets a message instead.
void App::navigate_to(const nav::NavItem& item, std::uint64_t at) {
    if (item.sheet >= book.sheet_count()) return;
    if (book::sheet_hidden(book, item.sheet)) {
        say(std::string(nav::HIDDEN_SHEET_TEXT), true, at);
        return;
    }
    if (item.sheet != active_sheet) {
        // The edit is committed while its own sheet is still the active one; after the switch the
        // active sheet would be another.
        commit_edit(0, 0);
        switch_sheet(item.sheet);
        // If the switch did not happen, selecting the range would mark cells of the wrong sheet.
        if (item.sheet != active_sheet) return;
        extra_areas.clear();
    }
    // A sheet's own line has no range and ends here, leaving the anchor and cursor as the switch
    // set them.
    if (!item.range) return;
    extra_areas.clear();
    anchor = {item.range->first_row, item.range->first_col};
    cursor = {item.range->last_row, item.range->last_col};
    reveal();
}

namespace side_panels {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;

namespace {

constexpr float LINE = 28;

// Stands 16 px inside the grid's top and right edges and follows its height, but never gets lower
// than 160 px, even when the grid does.
Rect navigator_rect(const Pass& pass) {
    const Rect g = pass.bands.grid;
    return {g.x + g.w - 16 - 320, g.y + 16, 320, std::max(g.h - 32, 160.f)};
}

}  // namespace

void navigator_frame(App& app, Pass& pass) {
    if (!app.navigator) return;
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const Rect c = navigator_rect(pass);
    if (card(ui, NAVIGATOR_CARD, c, "Навигация", "Закрыть навигацию")) {
        app.navigator.reset();
        pass.requests.repaint = true;
        return;
    }
    nav::Navigator& n = *app.navigator;
    // The indices kept in go and toggle refer to this list, so it must stay unchanged until both
    // are handled.
    const std::vector<nav::NavItem> items = app.navigator_items(n);
    // The extra one is the line that fits only in part: a card 600 px high gives 550 / 28 = 19
    // whole lines, so 20 are drawn and the clip cuts the last.
    const std::size_t shown = static_cast<std::size_t>(std::max(0.f, (c.h - 50) / LINE)) + 1;
    const Rect list{c.x, c.y + 42, c.w, c.h - 50};
    // The wheel counts only over the list and moves one line a frame, whatever its distance; it is
    // then zeroed so that nothing handled later in the frame scrolls as well.
    if (ia.pointer && list.contains(ia.pointer->x, ia.pointer->y) && std::isfinite(ia.wheel_dy) && ia.wheel_dy != 0) {
        if (ia.wheel_dy > 0) ++n.scroll;
        if (ia.wheel_dy < 0 && n.scroll > 0) --n.scroll;
        ia.wheel_dx = ia.wheel_dy = 0;
    }
    // Clamped every frame and not only after the wheel, because closing a sheet or editing the
    // workbook can shorten the list under the old position.
    n.scroll = std::min(n.scroll, items.size() > shown ? items.size() - shown : 0);

    TextStyle sheet_style{12};
    sheet_style.weight = Weight::SemiBold;
    const TextStyle child_style{11};
    std::optional<std::size_t> go, toggle;
    ui.painter.push_clip(list);
    // The pointer's clip matches the painter's, and each push here needs its pop after the loop.
    ia.push_clip(list);
    for (std::size_t k = 0; k < shown && n.scroll + k < items.size(); ++k) {
        const std::size_t index = n.scroll + k;
        const nav::NavItem& item = items[index];
        const float y = list.y + LINE * static_cast<float>(k);
        const bool sheet_line = item.kind == nav::SHEET_LINE;
        const float indent = sheet_line ? 28 : 44;
        // The indent is taken off the width, so both kinds of line end at the same right edge. A
        // sheet's box starts at 34 px, clear of the expander, which ends at 30, so opening a sheet
        // does not also go to it.
        const Rect box{c.x + 6 + indent, y, 308 - indent, LINE};
        const Id id = NAVIGATOR_CARD.with("line").with(index);
        const auto hit = ia.hit_focusable(id, box, Cursor::Hand);
        ia.name(id, item.label);
        const bool active_line = sheet_line && item.sheet == app.active_sheet;
        if (active_line)
            ui.painter.fill_rrect(box, 6, ui.color(colour::accent_soft));
        else if (hit.hovered)
            ui.painter.fill_rrect(box, 6, ui.color(colour::hover_soft));
        const bool muted = sheet_line && book::sheet_hidden(app.book, item.sheet);
        const TextStyle& style = sheet_line ? sheet_style : child_style;
        const Rect text_box{box.x + 6, box.y, std::max(0.f, box.w - 12), box.h};
        ui.painter.text_left(text_box, ui.painter.fonts.elide(item.label, style, text_box.w, false), style,
                             ui.color(muted ? colour::text_muted : colour::text));
        if (hit.clicked) go = index;
        if (!sheet_line) continue;
        const bool open = opened(app, n, item.sheet);
        const Rect ex{c.x + 10, y + 4, 20, 20};
        // Keyed by sheet and not by line, so the expander keeps its identity when lines above it
        // appear or vanish.
        const Id ex_id = NAVIGATOR_CARD.with("expander").with(item.sheet);
        const auto ex_hit = ia.hit_focusable(ex_id, ex, Cursor::Hand);
        ia.name(ex_id, std::string(open ? "Свернуть" : "Раскрыть") + " лист «" + item.label + "»");
        if (ex_hit.hovered) ui.painter.fill_rrect(ex, 4, ui.color(colour::hover_soft));
        const float cx = ex.x + 10, cy = ex.y + 10;
        using P = tavrinel_ui::paint::Point;
        const P down[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 3}};
        const P right[3] = {{cx - 2, cy - 4}, {cx - 2, cy + 4}, {cx + 3, cy}};
        ui.painter.fill_polygon(open ? std::span<const P>(down) : std::span<const P>(right),
                                ui.color(colour::text_secondary));
        if (ex_hit.clicked) toggle = index;
    }
    ia.pop_clip();
    ui.painter.pop_clip();

    if (toggle) {
        const std::uint32_t sheet = items[*toggle].sheet;
        // The sheet is taken out of one set as it enters the other, so it is never in both.
        // Closing needs its own mark because the active sheet is open by default.
        if (opened(app, n, sheet)) {
            n.expanded.erase(sheet);
            n.collapsed.insert(sheet);
        } else {
            n.collapsed.erase(sheet);
            n.expanded.insert(sheet);
        }
        pass.requests.repaint = true;
    }
    if (go) {
        app.navigate_to(items[*go], app.now);
        pass.requests.repaint = true;
    }
}

}  // namespace side_panels
}  // namespace tavrinel_vizaza::app

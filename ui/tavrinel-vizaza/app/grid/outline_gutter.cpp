/*
 * Draws the outline gutters beside the grid and turns one click in them into an outline change. In
 * frame(), strips() decides which gutters exist, then axis_gutter() runs for rows and after that
 * for columns, painting and hit-testing in the same pass. Groups are worked out anew from per-line
 * levels on each call; nothing is cached here. Both passes share one optional click, and the
 * outline changes only after both have finished, so the two gutters are drawn from the same state.
 */
#include "tavrinel-vizaza/app/grid/outline_gutter.h"

#include <algorithm>

#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/grid/sheet_view.h"

namespace tavrinel_vizaza::app {

namespace outline_gutter {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;

float strip(std::uint8_t deepest) {
    // One step more than the levels, because axis_gutter() draws deepest + 1 level buttons. A
    // deepest level of 2 gives 16 * 3 + 6 = 54 px.
    return deepest == 0 ? 0.f : LEVEL_STEP * static_cast<float>(deepest + 1) + GUTTER_PAD;
}

std::pair<float, float> strips(const App& app) {
    if (app.split || !app.show_headings) return {0, 0};
    return {strip(app.book.outline_max(app.active_sheet, true)), strip(app.book.outline_max(app.active_sheet, false))};
}

std::vector<Group> groups(const App& app, bool rows, const std::vector<std::uint32_t>& visible, std::uint8_t deepest) {
    std::vector<Group> out;
    const auto& axis = rows ? sheet_view::rows_of(app) : sheet_view::cols_of(app);
    const auto level_of = [&](std::uint32_t i) { return app.book.outline_at(app.active_sheet, rows, i).first; };
    for (std::uint32_t summary : visible) {
        if (summary == 0) continue;
        const std::uint8_t own = level_of(summary);
        const std::uint8_t above = level_of(summary - 1);
        // Each level the line before closes at this summary is one group.
        for (std::uint8_t level = own + 1; level <= above && level <= deepest; ++level) {
            Group g;
            g.level = level;
            g.summary = summary;
            g.last = summary - 1;
            g.first = g.last;
            for (std::uint32_t n = 0; g.first > 0 && n < GROUP_WALK && level_of(g.first - 1) >= level; ++n) --g.first;
            // Collapsed is read from the size of the last detail line, not from a stored flag, so
            // a last line of zero size for another reason counts too.
            g.collapsed = axis.size_of(g.last) <= 0;
            out.push_back(g);
        }
    }
    return out;
}

std::string group_name(const Group& g, bool rows) {
    // Indices are zero-based while the row numbers shown start at 1: row index 2 reads as "3".
    const auto at = [rows](std::uint32_t i) { return rows ? std::to_string(i + 1) : grid::col_name(i); };
    return std::string(g.collapsed ? "Показать детали " : "Скрыть детали ") + (rows ? "строк " : "столбцов ") +
           at(g.first) + "–" + at(g.last);
}

namespace {

// One pending action: with a group set it toggles that group, otherwise it shows the outline up to
// `level`.
struct Click {
    bool rows = false;
    std::optional<Group> group;
    std::uint8_t level = 0;
};

void axis_gutter(App& app, tavrinel_ui::widgets::Ui& ui, bool rows, const Rect& gutter, const sheet_view::Geometry& g,
                 std::uint8_t deepest, std::optional<Click>& click) {
    auto& ia = ui.interaction;
    auto& p = ui.painter;
    p.fill_rect(gutter, ui.color(colour::surface));
    tavrinel_ui::text::TextStyle digits;
    digits.size = 11;
    const std::string which = rows ? "строк" : "столбцов";
    // The extra button past the deepest level is the one that shows every line.
    for (std::uint8_t level = 1; level <= deepest + 1; ++level) {
        const float step = 3 + LEVEL_STEP * static_cast<float>(level - 1);
        const Rect r =
            rows ? Rect{gutter.x + step, g.cells.y - 20, 14, 16} : Rect{g.pane.x + step, gutter.y + 3, 14, 16};
        const Id id = Id::of(rows ? "ol-lv-r" : "ol-lv-col").with(static_cast<int>(level));
        const auto hit = ia.hit_focusable(id, r, Cursor::Arrow);
        ia.name(id, "Показать уровни " + which + " до " + std::to_string(level));
        p.fill_rrect(r, 2, ui.color(hit.hovered ? colour::hover_soft : colour::background));
        p.stroke_rrect(r, 2, 1, ui.color(colour::border_strong));
        p.text_center(r, std::to_string(level), digits, ui.color(colour::text));
        // The first hit wins. Rows are handled before columns, and a click already stored is left
        // alone.
        if (hit.clicked && !click) click = Click{rows, std::nullopt, level};
    }
    std::vector<std::uint32_t> visible;
    const auto& lines = rows ? g.rows : g.cols;
    visible.reserve(lines.size());
    for (const auto& l : lines) visible.push_back(l.index);
    // The summary line just past the last visible one still names its group.
    ui.push_clip(gutter);
    // Window coordinate where a line starts: y for rows, x for columns. The start of line i + 1
    // therefore serves as the end of line i.
    const auto at = [&](std::uint32_t i) {
        return static_cast<float>(rows ? sheet_view::row_y(app, g.cells, i) : sheet_view::col_x(app, g.cells, i));
    };
    int number = 0;
    for (const Group& grp : groups(app, rows, visible, deepest)) {
        // Each level has its own lane across the gutter: level 1 at 8 px, level 2 at 24 px.
        const float lane = LEVEL_STEP * static_cast<float>(grp.level - 1) + 8;
        if (!grp.collapsed) {
            const float a = at(grp.first), b = at(grp.last + 1) - 2;
            // Details with no more than 2 px of extent get no bracket, but their button is still
            // drawn.
            if (b > a) {
                const auto ink = ui.color(colour::text_secondary);
                if (rows) {
                    p.line(gutter.x + lane, a, gutter.x + lane, b, 1.5f, ink);
                    p.line(gutter.x + lane, b, gutter.x + lane + 5, b, 1.5f, ink);
                } else {
                    p.line(a, gutter.y + lane, b, gutter.y + lane, 1.5f, ink);
                    p.line(b, gutter.y + lane, b, gutter.y + lane + 5, 1.5f, ink);
                }
            }
        }
        const float mid = (at(grp.summary) + at(grp.summary + 1)) / 2;
        const Rect r = rows ? Rect{gutter.x + lane - 7, mid - 7, 14, 14} : Rect{mid - 7, gutter.y + lane - 7, 14, 14};
        // The id is the group's place in this call's list, so it depends on which summaries are
        // visible.
        const Id id = Id::of(rows ? "ol-g-r" : "ol-g-col").with(++number);
        const auto hit = ia.hit_focusable(id, r, Cursor::Arrow);
        ia.name(id, group_name(grp, rows));
        p.fill_rrect(r, 1, ui.color(hit.hovered ? colour::hover_soft : colour::background));
        p.stroke_rrect(r, 1, 1, ui.color(colour::text_secondary));
        const auto ink = ui.color(colour::text);
        p.line(r.x + 3, r.y + 7, r.x + 11, r.y + 7, 1.5f, ink);
        // The upright stroke turns the minus into a plus when the details are hidden.
        if (grp.collapsed) p.line(r.x + 7, r.y + 3, r.x + 7, r.y + 11, 1.5f, ink);
        if (hit.clicked && !click) click = Click{rows, grp, 0};
    }
    ui.pop_clip();
}

}  // namespace

void frame(App& app, tavrinel_ui::widgets::Ui& ui, const Box& grid, const Box& full) {
    const auto [row_strip, col_strip] = strips(app);
    if (row_strip <= 0 && col_strip <= 0) return;
    const auto g = sheet_view::pane_geometry(app, grid);
    std::optional<Click> click;
    // The row gutter takes the full height, corner included; the column gutter starts at the
    // grid's left edge and is narrower by the row strip, so the two don't overlap.
    if (row_strip > 0)
        axis_gutter(app, ui, true, {full.x, full.y, row_strip, full.height}, g,
                    app.book.outline_max(app.active_sheet, true), click);
    if (col_strip > 0)
        axis_gutter(app, ui, false, {grid.x, full.y, std::max(0.f, full.width - row_strip), col_strip}, g,
                    app.book.outline_max(app.active_sheet, false), click);
    if (!click) return;
    // A group click passes the opposite of the state that was drawn, which makes the button a
    // toggle.
    const auto error = click->group ? app.outline_set_collapsed(click->rows, click->group->first, click->group->last,
                                                                click->group->summary, !click->group->collapsed)
                                    : app.outline_show_level(click->rows, click->level);
    if (error) app.say(*error, true);
}

}  // namespace outline_gutter

}  // namespace tavrinel_vizaza::app

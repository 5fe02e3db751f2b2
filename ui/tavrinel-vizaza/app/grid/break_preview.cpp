/*
 * Draws the page-break preview of a pane and lets the pointer drag its page boundaries. `paint`
 * paginates the sheet anew on each call, then lays down the grey wash, the page labels, the area
 * frames and the boundary lines, in that order. A press on a boundary is stored in
 * `app.grid_drag`, which carries the drag from frame to frame. `follow_drag` draws the held line
 * while the button is down and on release hands the new place to `drop`, which rewrites the breaks
 * of that axis and pushes one undo step.
 */
#include "tavrinel-vizaza/app/grid/break_preview.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/bridge/pagination.h"
#include "tavrinel-vizaza/model/print_setup.h"

namespace tavrinel_vizaza::app::break_preview {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::rgba;

namespace {

// Fixed colours: the preview looks the same in every theme.
constexpr std::uint32_t BLUE = 0x4472c4ff;
constexpr std::uint32_t BLUE_HELD = 0x4472c499;
constexpr std::uint32_t WASH = 0x80808040;
constexpr std::uint32_t LABEL = 0x80808055;

// The boundary pressed in this frame, noted in the drawing loops and turned into a drag after
// them.
struct Started {
    std::uint8_t kind = 0;
    std::uint32_t index = 0;
};

// The screen rectangle of rows r0..r1 and columns c0..c1, not clipped.
Rect screen_rect(const App& app, const Box& c, std::uint32_t r0, std::uint32_t c0, std::uint32_t r1, std::uint32_t c1) {
    // The right edge is the left edge of the next column, so the last column is cut to the sheet
    // before 1 is added; the rows below do the same.
    const double left = sheet_view::col_x(app, c, c0), right = sheet_view::col_x(app, c, std::min(c1, LAST_COL) + 1);
    const double top = sheet_view::row_y(app, c, r0), bottom = sheet_view::row_y(app, c, std::min(r1, LAST_ROW) + 1);
    return {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left),
            static_cast<float>(bottom - top)};
}

Rect area_rect(const App& app, const Box& c, const grid::Range& a) {
    return screen_rect(app, c, a.first_row, a.first_col, a.last_row, a.last_col);
}

void labels(const App& app, tavrinel_ui::widgets::Ui& ui, const Rect& cells, const print::Pages& pages) {
    TextStyle style;
    style.size = LABEL_SIZE;
    style.weight = tavrinel_ui::text::Weight::SemiBold;
    const float line = ui.painter.fonts.line_height(style);
    const Box c{cells.x, cells.y, cells.w, cells.h};
    std::size_t n = 0;
    for (const TavrinelPrintPage& p : pages.pages()) {
        // Counted before the visibility check, so a page keeps its number when earlier pages are
        // scrolled out of view.
        ++n;
        // The label is centred in the visible part of the page, so it stays in sight while the
        // page is only partly shown.
        const Rect shown =
            tavrinel_ui::geom::intersect(screen_rect(app, c, p.row_first, p.col_first, p.row_last, p.col_last), cells);
        if (!shown.has_area()) continue;
        const std::string text = "Страница " + std::to_string(n);
        const float width = ui.text_width(text, style);
        ui.painter.text(shown.x + (shown.w - width) * 0.5f, shown.y + (shown.h - line) * 0.5f, text, style,
                        rgba(LABEL));
    }
}

// Every page start of the axis becomes a manual break, the dragged one moved
// to `target`; the change and its undo step, or a notice.
void drop(App& app, std::uint8_t axis, std::uint32_t start, std::uint32_t target, const print::Pages& pages,
          const std::vector<print::AreaPages>& areas) {
    // Starts from the breaks already set by hand, so those outside the print areas are kept too.
    std::vector<std::uint32_t> list = axis == ROWS ? pages.row_breaks : pages.col_breaks;
    for (const auto& a : areas) {
        const auto& starts = axis == ROWS ? a.row_starts : a.col_starts;
        // The first start is the area's own edge and not a boundary between pages, so it is left
        // out.
        if (!starts.empty()) list.insert(list.end(), starts.begin() + 1, starts.end());
    }
    // With page starts 0, 20 and 40, dragging 20 to 25 turns the list 20, 40 into 25, 40. Dragged
    // onto 40 instead, the two become one break.
    std::erase(list, start);
    list.push_back(target);
    // Sorting must come first, because `unique` removes only equal neighbours.
    std::ranges::sort(list);
    list.erase(std::unique(list.begin(), list.end()), list.end());
    // Asked before the first copy is taken; if the commit is refused, the breaks stay as they
    // were.
    if (!app.commit_edit(0, 0)) return;
    const std::uint32_t sheet = app.active_sheet;
    auto before = book::keep(app.book);
    // Without a copy of the state before, the change could not be undone, so it is not made at
    // all.
    if (!before) {
        app.say(std::string(NO_COPY_TEXT), true);
        return;
    }
    app.book.invalidate();
    if (auto r = app.book.set_page_breaks(sheet, axis, list); !r) {
        app.say(r.error(), true);
        return;
    }
    auto after = book::keep(app.book);
    if (!after) {
        // The breaks did change: the workbook has something to save.
        app.dirty = true;
        app.say(std::string(NO_COPY_TEXT), true);
        return;
    }
    // Whole copies from before and after make the new list of breaks a single undo step, however
    // many breaks it holds.
    app.push_step(step::WholeBook{std::move(*before), std::move(*after), sheet, sheet});
    app.load_layout(sheet);
}

void follow_drag(App& app, tavrinel_ui::widgets::Ui& ui, const Rect& cells, const print::Pages& pages,
                 const std::vector<print::AreaPages>& areas) {
    const auto& ia = ui.interaction;
    if (!ia.pointer) return;  // the drag waits for the pointer
    const Box c{cells.x, cells.y, cells.w, cells.h};
    const bool rows = app.grid_drag.kind == ROW_DRAG;
    const Cell at = sheet_view::hit_test(app, c, ia.pointer->x, ia.pointer->y);
    const std::uint32_t target = rows ? at.row : at.col;
    // While the button is down the workbook is left alone; only a line at the boundary under the
    // pointer is drawn.
    if (ia.button_down) {
        const Rect line = rows ? Rect{cells.x, static_cast<float>(sheet_view::row_y(app, c, target)) - 1, cells.w, 2}
                               : Rect{static_cast<float>(sheet_view::col_x(app, c, target)) - 1, cells.y, 2, cells.h};
        ui.painter.fill_rect(line, rgba(BLUE_HELD));
        return;
    }
    const std::uint32_t start = app.grid_drag.index;
    // Cleared before the drop, so the drag ends whether the drop succeeds, fails or is given up.
    app.grid_drag = {};
    // No page can break before the first row or column, and a boundary let go where it began needs
    // no undo step.
    if (target == 0 || target == start) return;
    drop(app, rows ? ROWS : COLS, start, target, pages, areas);
}

}  // namespace

Id handle_id(bool rows, std::size_t area, std::size_t boundary) {
    // A separator between the two numbers: "1" then "12" would hash as "11" then "2".
    return Id::of(rows ? "brk-row" : "brk-col").with(area).with(":").with(boundary);
}

// `App::GridDrag` serves other drags of the grid as well, so the kind has to be checked before
// `index` is read as a page start.
bool dragging(const App::GridDrag& drag) {
    return drag.kind == ROW_DRAG || drag.kind == COL_DRAG;
}

void paint(App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g) {
    const Box& c = g.cells;
    const Rect cells{c.x, c.y, c.width, c.height};
    if (!cells.has_area()) return;
    const print::Pages pages = app.paginate(app.sheet_setup());
    const auto areas = pages.areas();
    auto& ia = ui.interaction;
    auto& p = ui.painter;
    ui.push_clip(cells);
    std::vector<Rect> whole;
    // Begins as the whole cell area; each print area is then cut out of the pieces left, so grey
    // stays only where no area lies.
    std::vector<print::Rect> wash{{cells.x, cells.y, cells.w, cells.h}};
    for (const auto& a : areas) {
        const Rect r = area_rect(app, c, a.area);
        whole.push_back(r);
        wash = print::outside(wash, {r.x, r.y, r.w, r.h});
    }
    for (const auto& r : wash) p.fill_rect({r.x, r.y, r.w, r.h}, rgba(WASH));
    labels(app, ui, cells, pages);
    const auto blue = rgba(BLUE);
    std::optional<Started> started;
    // `whole` was filled in the same order as `areas`, so one index serves both.
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const auto& a = areas[i];
        const Rect shown = tavrinel_ui::geom::intersect(whole[i], cells);
        if (!shown.has_area()) continue;
        p.stroke_rrect(shown, 0, 2, blue);
        for (const bool rows : {true, false}) {
            const auto& starts = rows ? a.row_starts : a.col_starts;
            // Begins at 1 because the area's own start is drawn by its frame. The same `k` goes
            // into the handle's identity.
            for (std::size_t k = 1; k < starts.size(); ++k) {
                const std::uint32_t at = starts[k];
                const float pos =
                    static_cast<float>(rows ? sheet_view::row_y(app, c, at) : sheet_view::col_x(app, c, at));
                const Rect line = rows ? Rect{shown.x, pos - 1, shown.w, 2} : Rect{pos - 1, shown.y, 2, shown.h};
                if (!tavrinel_ui::geom::intersect(line, cells).has_area()) continue;
                p.fill_rect(line, blue);
                // A passive pane shows the lines but gets no handles, and it does not follow a
                // drag below either.
                if (app.passive_pane) continue;
                const Id id = handle_id(rows, i, k);
                const Rect grip =
                    rows ? Rect{shown.x, pos - GRIP, shown.w, 2 * GRIP} : Rect{pos - GRIP, shown.y, 2 * GRIP, shown.h};
                const auto hit = ia.hit(id, grip, rows ? Cursor::ResizeVertical : Cursor::ResizeHorizontal);
                // Row indexes count from 0 while the name shows the row number: a page starting at
                // index 20 is named with row 21.
                ia.passive(id, grip, tavrinel_ui::ui::Role::Button,
                           rows ? ROW_NAME + std::to_string(at + 1) : COL_NAME + grid::col_name(at));
                if (hit.pressed && ia.just_pressed) started = Started{rows ? ROW_DRAG : COL_DRAG, at};
            }
        }
    }
    // Set before `follow_drag` is called, so the held line already appears in the frame of the
    // press.
    if (started) app.grid_drag = {started->kind, started->index, 0, 0, {}};
    if (!app.passive_pane && dragging(app.grid_drag)) follow_drag(app, ui, cells, pages, areas);
    ui.pop_clip();
}

}  // namespace tavrinel_vizaza::app::break_preview

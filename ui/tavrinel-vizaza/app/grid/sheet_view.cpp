/*
 * Converts between the active sheet's rows and columns and positions on screen, keeps the scroll
 * and zoom, and runs the frame of one grid pane. Offsets and app.scroll are in sheet units at zoom
 * 1, and the scroll applies only to lines past the frozen ones. App::grid carries out waiting size
 * requests and the wheel first, then builds the geometry, gives it to the pointer and finally to
 * the painters. Helpers such as cell_rect and reveal work from the cells_rect of the last pane
 * laid out.
 */
#include "tavrinel-vizaza/app/grid/sheet_view.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-ui/widgets.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/grid/break_preview.h"
#include "tavrinel-vizaza/app/grid/cell_text.h"
#include "tavrinel-vizaza/app/grid/grid_paint.h"
#include "tavrinel-vizaza/app/grid/headers.h"
#include "tavrinel-vizaza/app/grid/overlays.h"
#include "tavrinel-vizaza/app/grid/page_breaks.h"
#include "tavrinel-vizaza/app/grid/pointer.h"

namespace tavrinel_vizaza::app {

namespace sheet_view {

namespace {

// For a sheet that has no axes of its own. The statics live as long as the program, so the
// returned reference stays valid.
const grid::Axis& fallback(bool rows) {
    static const grid::Axis c = new_col_axis();
    static const grid::Axis r = new_row_axis();
    return rows ? r : c;
}

// Lines of one axis from `first` on, starting at screen `start`, up to
// `end` (exclusive) or the axis's last index; hidden runs are skipped
// through the axis's own search, so a million hidden rows cost one lookup.
void append_lines(std::vector<Line>& out, const grid::Axis& axis, std::uint32_t first, std::uint32_t stop, double start,
                  double end, double zoom) {
    // Positions add up in double and are narrowed only when stored, so rounding does not build up
    // along the lines.
    double at = start;
    std::uint32_t i = first;
    while (i < stop && at < end) {
        const float size = axis.size_of(i);
        if (size * zoom > 0) {
            out.push_back({i, static_cast<float>(at), static_cast<float>(size * zoom)});
            at += size * zoom;
            ++i;
            continue;
        }
        const std::uint32_t next = axis.index_at_offset(axis.offset_of(i));
        // Always at least one step forward, even when the lookup returns the hidden line itself;
        // without it the loop could stand still.
        i = std::max(i + 1, next);
    }
}

// Counts decoded characters, not bytes.
std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < text.size(); ++n) tavrinel_unicode::utf::next_utf8(text, pos);
    return n;
}

// The zoom is a divisor in hit_test and wheel, so zero, negative and non-finite values count as 1.
double zoom_of(const App& app) {
    return std::isfinite(app.zoom) && app.zoom > 0 ? app.zoom : 1.0;
}

}  // namespace

const grid::Axis& cols_of(const App& app) {
    return app.active_sheet < app.col_axes.size() ? app.col_axes[app.active_sheet] : fallback(false);
}

const grid::Axis& rows_of(const App& app) {
    return app.active_sheet < app.row_axes.size() ? app.row_axes[app.active_sheet] : fallback(true);
}

// Screen x of a column's left edge, which may lie outside the cells. A frozen column ignores the
// scroll. An unfrozen one at offset 400 with scroll 100 and zoom 1.5 stands 450 to the right of
// the cells' left edge.
double col_x(const App& app, const Box& cells, std::uint32_t col) {
    const auto fc = app.frozen().second;
    return cells.x + (cols_of(app).offset_of(col) - (col >= fc ? app.scroll.first : 0)) * zoom_of(app);
}

double row_y(const App& app, const Box& cells, std::uint32_t row) {
    const auto fr = app.frozen().first;
    return cells.y + (rows_of(app).offset_of(row) - (row >= fr ? app.scroll.second : 0)) * zoom_of(app);
}

Geometry pane_geometry(const App& app, const Box& pane) {
    Geometry g;
    g.pane = pane;
    // A hidden header takes no room, and the cells start at the pane's own edge.
    g.row_header = app.show_headings && !app.hide_row_header ? ROW_HEADER_WIDTH : 0;
    g.col_header = app.show_headings && !app.hide_col_header ? COL_HEADER_HEIGHT : 0;
    g.cells = {pane.x + g.row_header, pane.y + g.col_header, std::max(0.f, pane.width - g.row_header),
               std::max(0.f, pane.height - g.col_header)};
    const double v = zoom_of(app);
    const auto [fr, fc] = app.frozen();
    const Cell first = app.first_scrolled();
    const double right = double{g.cells.x} + g.cells.width;
    const double bottom = double{g.cells.y} + g.cells.height;
    // Frozen lines past the far edge are not on screen and are not listed.
    append_lines(g.cols, cols_of(app), 0, fc, g.cells.x, right, v);
    // The scrolled lines follow the frozen ones in the same list, so indexes can jump between the
    // two. The first of them may start before the visible part when the scroll stands inside a
    // line.
    append_lines(g.cols, cols_of(app), first.col, grid::COLS, col_x(app, g.cells, first.col), right, v);
    append_lines(g.rows, rows_of(app), 0, fr, g.cells.y, bottom, v);
    append_lines(g.rows, rows_of(app), first.row, grid::ROWS, row_y(app, g.cells, first.row), bottom, v);
    g.selection_box = selection_box(app);
    return g;
}

// The inverse of col_x and row_y: the frozen part is looked up without the scroll, the rest with
// it. At zoom 2 and with 80 units frozen, a point 100 pixels in is at 50 and frozen; one 200
// pixels in is at 100, and a scroll of 300 makes that 400.
Cell hit_test(const App& app, const Box& cells, float x, float y) {
    const double v = zoom_of(app);
    const auto [fr, fc] = app.frozen();
    const auto& ca = cols_of(app);
    const auto& ra = rows_of(app);
    const double u = (double{x} - cells.x) / v;
    const double w = (double{y} - cells.y) / v;
    const std::uint32_t col =
        fc > 0 && u < ca.offset_of(fc) ? ca.index_at_offset(u) : ca.index_at_offset(u + app.scroll.first);
    const std::uint32_t row =
        fr > 0 && w < ra.offset_of(fr) ? ra.index_at_offset(w) : ra.index_at_offset(w + app.scroll.second);
    // A point past the end of the sheet gives its last row or column.
    return {std::min(row, LAST_ROW), std::min(col, LAST_COL)};
}

Box merge_box(const App& app, const Box& cells, const grid::Range& m) {
    const double left = col_x(app, cells, m.first_col);
    const double top = row_y(app, cells, m.first_row);
    // The far edges are the starts of the lines after the merge. The limit keeps a merge that runs
    // to or past the sheet's end from asking for a line further out.
    const double right = col_x(app, cells, std::min(m.last_col, LAST_COL) + 1);
    const double bottom = row_y(app, cells, std::min(m.last_row, LAST_ROW) + 1);
    return {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left),
            static_cast<float>(bottom - top)};
}

// The selection grown over the merges it touches; a sheet without a merge list keeps it as it is.
grid::Range selection_box(const App& app) {
    if (app.active_sheet >= app.merges.size()) return app.selection();
    return grid::grown_over(app.selection(), app.merges[app.active_sheet]);
}

// Returns true when the pane took the wheel, which App::grid uses to note a scrolled sheet.
bool wheel(App& app, const Box& pane, const tavrinel_ui::ui::Interaction& input) {
    const float dx = input.wheel_dx, dy = input.wheel_dy;
    if (!input.pointer || (dx == 0 && dy == 0) || !std::isfinite(dx) || !std::isfinite(dy)) return false;
    const auto p = *input.pointer;
    // The far edges are excluded, so of two panes that share an edge only one takes the wheel.
    if (p.x < pane.x || p.y < pane.y || p.x >= pane.x + pane.width || p.y >= pane.y + pane.height) return false;
    if (input.mods.ctrl) {
        if (dy == 0) return false;
        const float step = dy < 0 ? ZOOM_STEP : -ZOOM_STEP;
        // Rounded to whole percents, so repeated steps do not drift, and held between 25 and 400.
        const float percent = std::clamp(std::round((app.zoom + step) * 100), 25.f, 400.f);
        app.zoom = percent / 100;
        return true;
    }
    const double v = zoom_of(app);
    // Shift turns a purely vertical wheel into horizontal scrolling. Dividing by the zoom makes
    // the sheet move by the wheel's distance on screen: 60 at zoom 2 is 30 units. Only the near
    // end is limited here.
    if (dx != 0 || !input.mods.shift) {
        app.scroll.first = std::max(app.scroll.first + dx / v, 0.0);
        app.scroll.second = std::max(app.scroll.second + dy / v, 0.0);
    } else {
        app.scroll.first = std::max(app.scroll.first + dy / v, 0.0);
    }
    return true;
}

// Wraps each paragraph by itself and stops at `limit` lines in all, so a limit of 0 gives none. An
// empty paragraph still takes a line: "a\n\nb" gives "a", "" and "b", and a closing line feed adds
// an empty last line.
std::vector<std::string> wrap_paragraphs(const tavrinel_ui::text::Fonts& fonts, std::string_view text,
                                         const tavrinel_ui::text::TextStyle& style, float width, unsigned limit) {
    std::vector<std::string> lines;
    for (std::size_t from = 0; lines.size() < limit;) {
        const std::size_t lf = text.find('\n', from);
        const std::string_view paragraph =
            text.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from);
        auto wrapped = fonts.wrap(paragraph, style, width, static_cast<unsigned>(limit - lines.size()));
        if (wrapped.empty()) wrapped.emplace_back();
        for (auto& l : wrapped)
            if (lines.size() < limit) lines.push_back(std::move(l));
        if (lf == std::string_view::npos) break;
        from = lf + 1;
    }
    return lines;
}

}  // namespace sheet_view

using namespace sheet_view;

// The numbers of frozen rows and columns, in that order; both are zero for a sheet with no entry.
std::pair<std::uint32_t, std::uint32_t> App::frozen() const {
    return active_sheet < freezes.size() ? freezes[active_sheet] : std::pair<std::uint32_t, std::uint32_t>{0, 0};
}

Cell App::revealed_cell() const {
    // The walk counts only while its range is still the selection and its cell lies inside; a
    // stale one gives way to the cursor.
    if (walk && walk->range == selection()) {
        const auto& r = walk->range;
        if (walk->at.row >= r.first_row && walk->at.row <= r.last_row && walk->at.col >= r.first_col &&
            walk->at.col <= r.last_col)
            return walk->at;
    }
    return cursor;
}

// Gives nothing unless the whole cell lies in the cell area; the tolerance forgives rounding at
// the edges.
std::optional<Box> App::cell_rect(std::uint32_t row, std::uint32_t col) const {
    const double v = std::isfinite(zoom) && zoom > 0 ? zoom : 1.0;
    const double x = col_x(*this, cells_rect, col);
    const double y = row_y(*this, cells_rect, row);
    const double w = cols_of(*this).size_of(col) * v;
    const double h = rows_of(*this).size_of(row) * v;
    const auto& a = cells_rect;
    if (x < a.x - RECT_TOLERANCE || y < a.y - RECT_TOLERANCE || x + w > double{a.x} + a.width + RECT_TOLERANCE ||
        y + h > double{a.y} + a.height + RECT_TOLERANCE)
        return std::nullopt;
    return Box{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
}

// Scrolls by the least that shows the cell, each direction on its own. Frozen cells need no
// scrolling in their frozen direction.
void App::reveal() {
    const Cell cell = revealed_cell();
    const auto [fr, fc] = frozen();
    const double v = std::isfinite(zoom) && zoom > 0 ? zoom : 1.0;
    // Before the first frame there is no cell area to bring the cell into.
    const bool sized = cells_rect.width > 0 && cells_rect.height > 0;
    const auto bring = [v](double& scroll, const grid::Axis& axis, std::uint32_t frozen, std::uint32_t index,
                           double extent) {
        // The scroll is counted from the end of the frozen part, so the line's place and the page
        // are too.
        const double p0 = axis.offset_of(frozen);
        const double x = axis.offset_of(index) - p0;
        const double w = axis.size_of(index);
        if (scroll > x) {
            scroll = x;
            return;
        }
        const double page = extent / v - p0;
        // Puts the line's far edge on the page's far edge: a row from 480 to 500 on a page of 400
        // gives a scroll of 100.
        if (x + w > scroll + page) scroll = std::max(x + w - page, 0.0);
    };
    if (sized && cell.col >= fc) bring(scroll.first, cols_of(*this), fc, cell.col, cells_rect.width);
    if (sized && cell.row >= fr) bring(scroll.second, rows_of(*this), fr, cell.row, cells_rect.height);
    if (fr == 0 && fc == 0) return;
    const Cell first = first_scrolled();
    const auto& ra = rows_of(*this);
    const auto& ca = cols_of(*this);
    // With frozen lines the view starts on a whole line. Moving on to the next start, not back,
    // keeps the revealed cell's far edge in view: if the first line runs from 100 to 120, a scroll
    // of 105 becomes 120. The half unit ignores rounding.
    if (cell.row >= fr && scroll.second - 0.5 > ra.offset_of(first.row) - ra.offset_of(fr))
        scroll.second = ra.offset_of(std::min(first.row + 1, grid::ROWS)) - ra.offset_of(fr);
    if (cell.col >= fc && scroll.first - 0.5 > ca.offset_of(first.col) - ca.offset_of(fc))
        scroll.first = ca.offset_of(std::min(first.col + 1, grid::COLS)) - ca.offset_of(fc);
    snap_scroll();
}

float App::fit_width(const tavrinel_ui::text::Fonts& fonts, std::uint32_t col,
                     const tavrinel_ui::text::TextStyle& style) const {
    const double v = std::isfinite(zoom) && zoom > 0 ? zoom : 1.0;
    // Only the first 2000 rows are measured, which bounds the cost on a long sheet.
    const std::uint32_t rows = std::min<std::uint32_t>(book.used_range(active_sheet).first, 2000);
    double widest = 0;
    for (std::uint32_t r = 0; r < rows; ++r) {
        const std::string text = book.text(active_sheet, r, col);
        if (text.empty()) continue;
        // The style comes at the zoomed size, so the width is divided back to sheet units.
        widest = std::max(widest, double{fonts.shape(text, style)->width} / v);
    }
    // 12 units of room around the widest text; a column with no text gets 64.
    return widest > 0 ? static_cast<float>(widest + 12) : 64.f;
}

std::size_t App::editor_index_at(const tavrinel_ui::text::Fonts& fonts, float origin_x, float origin_y,
                                 const tavrinel_ui::text::TextStyle& style, float x, float y) const {
    if (!cell_editor || cell_editor->text.empty()) return 0;
    const std::string_view text = cell_editor->text;
    std::vector<std::string_view> lines;
    for (std::size_t from = 0;;) {
        const std::size_t lf = text.find('\n', from);
        lines.push_back(text.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from));
        if (lf == std::string_view::npos) break;
        from = lf + 1;
    }
    const float lh = fonts.line_height(style);
    double at = lh > 0 ? std::floor((double{y} - origin_y) / lh) : 0;
    // Written as a negation so that NaN falls to the first line along with points above the text.
    if (!(at >= 0)) at = 0;
    const std::size_t line = static_cast<std::size_t>(std::min<double>(at, static_cast<double>(lines.size() - 1)));
    std::size_t index = 0;
    // The one added is the line feed, which belongs to neither line but counts in the index.
    for (std::size_t k = 0; k < line; ++k) index += char_count(lines[k]) + 1;
    const std::string_view current = lines[line];
    if (current.empty()) return index;
    // One shaping gives every prefix width: the pen positions of the glyphs.
    const auto shaped = fonts.shape(current, style);
    const auto& glyphs = shaped->glyphs;
    const std::size_t n = glyphs.size();
    const double px = double{x} - origin_x;
    double before = 0;
    for (std::size_t j = 1; j <= n; ++j) {
        // The caret goes to the nearer side of a glyph. With glyphs at 0 and 8 and a width of 20
        // the middles are 4 and 14, so 5 gives the place after the first glyph. Past the last
        // middle it is the line's end.
        const double wj = j < n ? glyphs[j].x : shaped->width;
        if (px < (before + wj) / 2) return index + j - 1;
        before = wj;
    }
    return index + n;
}

namespace {

// The grid's cell face at a size: regular, proportional.
tavrinel_ui::text::TextStyle cell_face(float size) {
    tavrinel_ui::text::TextStyle style;
    style.size = size;
    style.family = tavrinel_ui::text::Family::Document;
    return style;
}

// Runs of consecutive lines as (first, last), each grown by `margin` lines
// after its end: a step of the cursor may scroll one more line in.
std::vector<std::pair<std::uint32_t, std::uint32_t>> runs(const std::vector<Line>& lines, std::uint32_t margin,
                                                          std::uint32_t last) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    for (const Line& l : lines) {
        if (!out.empty() && l.index >= out.back().first && l.index <= out.back().second + 1)
            out.back().second = std::max(out.back().second, l.index);
        else
            out.push_back({l.index, l.index});
    }
    for (auto& r : out)
        r.second = static_cast<std::uint32_t>(std::min<std::uint64_t>(last, std::uint64_t{r.second} + margin));
    return out;
}

// Each run of rows pairs with each run of columns, so a sheet frozen both ways and scrolled away
// can give four areas. They are added to whatever view_areas already holds.
void add_view_areas(App& app, const Geometry& g) {
    constexpr std::uint32_t MARGIN = 2;
    for (const auto& [r1, r2] : runs(g.rows, MARGIN, LAST_ROW))
        for (const auto& [c1, c2] : runs(g.cols, MARGIN, LAST_COL))
            app.view_areas.push_back({app.active_sheet, r1, c1, r2, c2});
}

}  // namespace

void App::grid(tavrinel_ui::widgets::Ui& ui, Box pane) {
    const auto& fonts = ui.painter.fonts;
    const double v = std::isfinite(zoom) && zoom > 0 ? zoom : 1.0;
    // One-shot requests, cleared whichever sheet they name.
    if (auto request = std::exchange(fit_cols_request, std::nullopt); request && request->sheet == active_sheet) {
        // At most 200 columns per request, as each one shapes its cells' texts.
        const std::uint32_t last = std::min(request->range.last_col, request->range.first_col + 199);
        for (std::uint32_t c = request->range.first_col; c <= last && c <= LAST_COL; ++c)
            set_col_width(c, fit_width(fonts, c, cell_face(static_cast<float>(CELL_TEXT_SIZE * v))));
    }
    if (auto request = std::exchange(widen_request, std::nullopt); request && request->sheet == active_sheet) {
        const auto [rows, cols] = book.used_range(active_sheet);
        const auto [last_row, last_col] = request->last.value_or(std::pair{request->row, request->col});
        // The block ends at the request's last row, the WIDEN_ROWS limit or the used range,
        // whichever comes first; the columns likewise.
        const std::uint32_t row_end = std::min({last_row, request->row + WIDEN_ROWS - 1, rows > 0 ? rows - 1 : 0});
        const std::uint32_t col_end = std::min({last_col, request->col + WIDEN_COLS - 1, cols > 0 ? cols - 1 : 0});
        for (std::uint32_t c = request->col; c <= col_end; ++c) {
            // A column with a size of its own keeps it; only those at the default width may grow.
            if (cols_of(*this).sizes.contains(c)) continue;
            float widest = 0;
            for (std::uint32_t r = request->row; r <= row_end; ++r)
                if (const auto value = book.value(active_sheet, r, c);
                    std::holds_alternative<double>(value) ||
                    (request->texts && std::holds_alternative<book::TextValue>(value)))
                    widest = std::max(
                        widest, fonts.shape(book.text(active_sheet, r, c), cell_face(CELL_TEXT_SIZE))->width + 12);
            // Widens only, never narrows. The text was measured at zoom 1, so the width is already
            // in sheet units.
            if (widest > cols_of(*this).size_of(c)) set_col_width(c, std::ceil(widest));
        }
    }
    if (auto request = std::exchange(fit_rows_request, std::nullopt)) cell_text::fit_rows(*this, fonts, *request);
    // The wheel comes before the geometry, so this frame already shows the new scroll or zoom.
    // Zooming with Ctrl does not count as scrolling the sheet.
    if (sheet_view::wheel(*this, pane, ui.interaction) && !ui.interaction.mods.ctrl && !split)
        wheel_scrolled_sheet = true;
    if (frozen() != std::pair<std::uint32_t, std::uint32_t>{0, 0}) snap_scroll();
    auto g = pane_geometry(*this, pane);
    // Must be set before the pointer step, whose test for the selection's outline goes through
    // cell_rect and reads it.
    cells_rect = g.cells;
    add_view_areas(*this, g);
    pointer::step(*this, ui, g);
    g.selection_box = selection_box(*this);  // the press may have moved it
    // Painting shows what waits for the recalculation as the book holds it, marked.
    const auto shown = book.show_stored();
    // Read once after the pointer step and shared by the cell and text passes, so both draw from
    // the same styles and merges.
    const auto styles = grid_paint::Styles::read(*this, g);
    const auto merged = grid_paint::visible_merges(*this, g);
    grid_paint::paint_cells(*this, ui, g, styles, merged);
    page_breaks::paint(*this, ui, g);
    if (page_break_preview)
        break_preview::paint(*this, ui, g);
    else if (break_preview::dragging(grid_drag))
        grid_drag = {};  // the preview closed under a held boundary
    // Text goes over the fills and page lines already drawn, and the marks, overlays, arrows,
    // dividers and headers follow it in turn, each over the ones before.
    cell_text::paint(*this, ui, g, styles, merged);
    grid_paint::paint_cut_mark(*this, ui, g);
    overlays::paint(*this, ui, g);
    trace::paint_arrows(*this, ui);
    grid_paint::paint_dividers(*this, ui, g);
    headers::paint(*this, ui, g);
    // Headers are painted in every pane, but a passive one takes no drags, just as pointer::step
    // ignores it.
    if (!passive_pane) headers::drag(*this, ui.interaction);
}

}  // namespace tavrinel_vizaza::app

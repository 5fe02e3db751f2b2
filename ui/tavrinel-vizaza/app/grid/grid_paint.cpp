/*
 * Paints the layers of one grid pane from the visible lines in a Geometry. Styles::read and
 * visible_merges first gather what those lines need, and paint_cells then takes both and paints
 * from back to front, so they have to come from the same Geometry. Cell styles are looked up by
 * row and column through runs of nearby lines, while table looks are resolved cell by cell through
 * SheetTables. The cut mark and the frozen dividers are separate passes for the caller to run
 * later. The painting functions that push a clip pop it again before they return.
 */
#include "tavrinel-vizaza/app/grid/grid_paint.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-calc-xlsx/sheet/bar_span.h"
#include "tavrinel-vizaza/app/cond/icons.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/grid/format.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/bridge/looks.h"
#include "tavrinel-vizaza/model/data_tools.h"

namespace tavrinel_vizaza::app::grid_paint {

using tavrinel_ui::color::Color;
using tavrinel_ui::geom::Rect;

namespace {

using tavrinel_calc_xlsx::bar_span::ALPHA;

// More hidden lines than this between two visible ones start a new
// rectangle, so no read spans a long hidden stretch.
constexpr std::uint32_t GAP = 64;

using Runs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Runs of the visible lines' indices: frozen and scrolled lines apart.
Runs runs_of(const std::vector<sheet_view::Line>& lines, std::uint32_t frozen) {
    Runs out;
    for (const auto& l : lines) {
        if (!out.empty()) {
            auto& last = out.back();
            const bool same_part = (last.second < frozen) == (l.index < frozen);
            if (same_part && l.index > last.second && l.index - last.second <= GAP) {
                last.second = l.index;
                continue;
            }
        }
        out.emplace_back(l.index, l.index);
    }
    return out;
}

// Runs also cover the short hidden stretches inside them, so a hidden index can be found too. The
// size of the list stands for "not found".
std::size_t run_of(const Runs& runs, std::uint32_t index) {
    for (std::size_t k = 0; k < runs.size(); ++k)
        if (index >= runs[k].first && index <= runs[k].second) return k;
    return runs.size();
}

// Reads the number as 0xRRGGBB and ignores the top byte: 0x336699 becomes 51, 102, 153 at full
// alpha.
Color opaque(std::uint32_t rgb) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
            255};
}

bool inside(const grid::Range& r, std::uint32_t row, std::uint32_t col) {
    return row >= r.first_row && row <= r.last_row && col >= r.first_col && col <= r.last_col;
}

tables::Shape shape_of(const book::TableInfo& t) {
    // The values are matched by position, so their order has to follow the fields of
    // tables::Shape.
    return {t.first_row,  t.first_col,    t.last_row,    t.last_col,    t.header_row,
            t.totals_row, t.first_column, t.last_column, t.row_stripes, t.column_stripes};
}

// The sheet's tables, each with its custom style when the file defines it.
struct SheetTables {
    std::vector<book::TableInfo> list;
    // Runs parallel to `list`: the entry at k belongs to table k and is empty when the workbook
    // gave no custom style for it.
    std::vector<std::optional<tables::CustomStyle>> custom;

    explicit SheetTables(const App& app) : list(app.sheet_tables()) {
        for (const auto& t : list) custom.push_back(book::table_style(app.book, t.style));
    }
    // What the style of table `k` paints on the cell.
    tables::CellLook look(std::size_t k, std::uint32_t row, std::uint32_t col) const {
        // A custom style goes first; without one the look is worked out from the style named in
        // the table. The index has to come from at(), as it is not checked here.
        if (custom[k]) return tables::cell_look(*custom[k], shape_of(list[k]), row, col);
        return tables::cell_look(tables::table_look(list[k].style), shape_of(list[k]), row, col);
    }
    // The table holding the cell, as an index into `list`.
    std::optional<std::size_t> at(std::uint32_t row, std::uint32_t col) const {
        // If two tables were to hold the same cell, the earlier one in the list would win.
        for (std::size_t k = 0; k < list.size(); ++k) {
            const auto& t = list[k];
            if (t.first_row <= row && row <= t.last_row && t.first_col <= col && col <= t.last_col) return k;
        }
        return std::nullopt;
    }
};

}  // namespace

// Blocks are stored row run by row run, so the block for row run r and column run c sits at r *
// (number of column runs) + c. at() counts on that order. With no visible rows or columns
// everything stays empty, and at() then answers with the default style.
Styles Styles::read(const App& app, const sheet_view::Geometry& g) {
    Styles s;
    if (g.rows.empty() || g.cols.empty()) return s;
    const auto [fr, fc] = app.frozen();
    s.row_runs_ = runs_of(g.rows, fr);
    s.col_runs_ = runs_of(g.cols, fc);
    for (const auto& rr : s.row_runs_)
        for (const auto& cr : s.col_runs_) {
            Block b{{rr.first, cr.first, rr.second, cr.second}, {}};
            b.styles = app.book.range_styles(app.active_sheet, rr.first, cr.first, rr.second, cr.second);
            s.blocks_.push_back(std::move(b));
        }
    // Conditional looks are fetched for one box around all visible lines, so unlike the styles it
    // also takes in the hidden or scrolled-off lines between the frozen and scrolled parts.
    std::uint32_t r0 = g.rows.front().index, r1 = r0, c0 = g.cols.front().index, c1 = c0;
    for (const auto& l : g.rows) r0 = std::min(r0, l.index), r1 = std::max(r1, l.index);
    for (const auto& l : g.cols) c0 = std::min(c0, l.index), c1 = std::max(c1, l.index);
    s.conds_ = app.cond_paints({r0, c0, r1, c1});
    return s;
}

// The pointer leads into this object's own map and is good only as long as the Styles object
// lives.
const cond::CondPaint* Styles::cond(std::uint32_t row, std::uint32_t col) const {
    const auto it = conds_.find(cond::cell_key(row, col));
    return it == conds_.end() ? nullptr : &it->second;
}

// The result refers either to a stored block or to one shared default style, so a caller may keep
// the reference no longer than the Styles object.
const book::CellStyle& Styles::at(std::uint32_t row, std::uint32_t col) const {
    static const book::CellStyle none{};
    const std::size_t r = run_of(row_runs_, row), c = run_of(col_runs_, col);
    if (r >= row_runs_.size() || c >= col_runs_.size()) return none;
    const Block& b = blocks_[r * col_runs_.size() + c];
    // Styles lie row after row inside a block. In a block of rows 10-12 and columns 3-6 the width
    // is 4, so cell (11, 5) is at 1 * 4 + 2 = 6. An index past the end, as when fewer styles were
    // read, gives the default style.
    const std::size_t width = b.range.last_col - b.range.first_col + 1;
    const std::size_t k = (row - b.range.first_row) * width + (col - b.range.first_col);
    return k < b.styles.size() ? b.styles[k] : none;
}

// Overlap is tested against the outer box of the visible lines. A merge lying wholly between the
// frozen and the scrolled part therefore passes as well.
std::vector<MergeRect> visible_merges(const App& app, const sheet_view::Geometry& g) {
    std::vector<MergeRect> out;
    if (g.rows.empty() || g.cols.empty() || app.active_sheet >= app.merges.size()) return out;
    std::uint32_t r0 = g.rows.front().index, r1 = g.rows.front().index;
    std::uint32_t c0 = g.cols.front().index, c1 = g.cols.front().index;
    for (const auto& l : g.rows) r0 = std::min(r0, l.index), r1 = std::max(r1, l.index);
    for (const auto& l : g.cols) c0 = std::min(c0, l.index), c1 = std::max(c1, l.index);
    for (const auto& m : app.merges[app.active_sheet]) {
        if (m.last_row < r0 || m.first_row > r1 || m.last_col < c0 || m.first_col > c1) continue;
        out.push_back({m, sheet_view::merge_box(app, g.cells, m)});
    }
    return out;
}

// The order of the steps decides what wins: a cell's own fill covers its table's, a conditional
// fill covers both, and merged boxes cover whatever was painted inside them. Moving a step changes
// the picture even where its own code stays the same.
void paint_cells(const App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g, const Styles& styles,
                 const std::vector<MergeRect>& merges) {
    auto& p = ui.painter;
    const Rect cells{g.cells.x, g.cells.y, g.cells.width, g.cells.height};
    // 1: the canvas under the whole pane, headers included.
    p.fill_rect({g.pane.x, g.pane.y, g.pane.width, g.pane.height}, ui.color(colour::field));
    // The clip comes after the canvas, which also has to reach under the headers. From here on,
    // nothing may spill out of the cell area.
    ui.push_clip(cells);
    // 2: grid lines, one rectangle per visible line.
    if (app.show_gridlines()) {
        const Color line = ui.color(colour::border);
        for (const auto& c : g.cols) p.fill_rect({c.pos + c.size - 1, cells.y, 1, cells.h}, line);
        for (const auto& r : g.rows) p.fill_rect({cells.x, r.pos + r.size - 1, cells.w, 1}, line);
    }
    // 3: table looks, then the cells' own fills.
    const SheetTables in_tables(app);
    for (const auto& r : g.rows)
        for (const auto& c : g.cols) {
            if (const auto k = in_tables.at(r.index, c.index)) {
                const auto look = in_tables.look(*k, r.index, c.index);
                if (look.fill) p.fill_rect({c.pos, r.pos, c.size, r.size}, opaque(*look.fill));
            }
            const auto& style = styles.at(r.index, c.index);
            // These fills take the full cell, grid line pixels included, so a filled cell hides
            // its grid lines.
            if (style.fill) p.fill_rect({c.pos, r.pos, c.size, r.size}, opaque(*style.fill));
        }
    // 4 and 5: conditional fills, then data bars and icons over them.
    const float zoom = static_cast<float>(std::isfinite(app.zoom) && app.zoom > 0 ? app.zoom : 1.0);
    for (const auto& r : g.rows)
        for (const auto& c : g.cols) {
            const cond::CondPaint* look = styles.cond(r.index, c.index);
            if (!look) continue;
            // One pixel short on the right and at the bottom, so unlike the plain fills it leaves
            // the grid line visible.
            if (look->fill) p.fill_rect({c.pos, r.pos, c.size - 1, r.size - 1}, cond::painter_color(*look->fill));
            if (look->bar && look->bar_span) {
                // The extension's bar: its span of the cell, and the axis dashed beside it.
                const auto& span = *look->bar_span;
                // The bar's ends are fractions of the cell's width less 6 pixels. In a cell 106
                // wide the inner width is 100, so a span from 0.25 to 0.75 starts 27 pixels in and
                // is 50 wide. A narrow cell gives 0 and no bar.
                const float inner = std::max(c.size - 6, 0.0f);
                const float w = inner * (span.to - span.from);
                if (w > 0)
                    p.fill_rect({c.pos + 2 + inner * span.from, r.pos + 2, w, std::max(r.size - 5, 1.0f)},
                                cond::painter_color(look->bar->second, ALPHA));
                // Dashes of 2 pixels every 4; the last one is cut so the axis stops 2 pixels above
                // the cell's end. The axis is drawn even when the bar itself has no width.
                if (span.axis)
                    for (float y = r.pos + 1; y < r.pos + r.size - 2; y += 4)
                        p.fill_rect({c.pos + 2 + inner * *span.axis, y, 1, std::min(2.0f, r.pos + r.size - 2 - y)},
                                    cond::painter_color(span.axis_color));
            } else if (look->bar) {
                // Without a span the bar grows from the left edge, and its first value is the
                // share of the inner width it fills.
                const float w = std::max(c.size - 6, 0.0f) * look->bar->first;
                if (w > 0)
                    p.fill_rect({c.pos + 2, r.pos + 2, w, std::max(r.size - 5, 1.0f)},
                                cond::painter_color(look->bar->second, ALPHA));
            }
            if (look->icon) {
                // The icon grows with the zoom but has to fit the row: at zoom 1 a row 14 high
                // gives min(16, 12) = 12 pixels, centred in the height.
                const float side = std::min(16 * zoom, std::max(r.size - 2, 1.0f));
                cond::draw_icon(p, {c.pos + 3, r.pos + (r.size - side) / 2, side, side}, look->icon->first,
                                look->icon->second);
            }
        }
    // 6: merged ranges in their anchor's fill, hiding the lines inside.
    for (const auto& m : merges) {
        // The anchor's style is read from the workbook and not from `styles`, because the anchor
        // may be scrolled out of view while the rest of the merge is still visible. Without a fill
        // of its own, the box takes the canvas colour to cover the grid lines.
        const auto style = book::cell_style(app.book, app.active_sheet, m.range.first_row, m.range.first_col);
        p.fill_rect({m.box.x, m.box.y, m.box.width - 1, m.box.height - 1},
                    style.fill ? opaque(*style.fill) : ui.color(colour::field));
    }
    // 7: the selection tint, leaving the active cell and its merge as they are.
    const Cell active = app.active_cell();
    const auto active_merge = app.merge_at(active.row, active.col);
    const auto untinted = [&](std::uint32_t row, std::uint32_t col) {
        return (row == active.row && col == active.col) || (active_merge && inside(*active_merge, row, col));
    };
    // The main selection is always in the list; the extra areas join it only when several are
    // selected.
    std::vector<grid::Range> tinted{g.selection_box};
    if (app.several_areas()) tinted.insert(tinted.end(), app.extra_areas.begin(), app.extra_areas.end());
    const Color tint = ui.color(colour::accent_soft);
    for (const auto& area : tinted)
        for (const auto& r : g.rows) {
            if (r.index < area.first_row || r.index > area.last_row) continue;
            for (const auto& c : g.cols)
                if (c.index >= area.first_col && c.index <= area.last_col && !untinted(r.index, c.index))
                    p.fill_rect({c.pos, r.pos, c.size, r.size}, tint);
        }
    // 8: the focus cross through the active cell.
    if (app.focus_cell) {
        Color cross = ui.color(colour::brand);
        // Brings the brand colour down to 14% of its alpha, about 36 for a fully opaque one, so
        // the fills beneath still show through.
        cross.a = tavrinel_ui::color::to_byte(static_cast<float>(cross.a) * 0.14f);
        // The test picks cells that share the row or the column but not both. With (5, 3) active,
        // (5, 7) and (9, 3) are painted while (5, 3) itself is left out.
        for (const auto& r : g.rows)
            for (const auto& c : g.cols)
                if ((r.index == active.row) != (c.index == active.col))
                    p.fill_rect({c.pos, r.pos, c.size, r.size}, cross);
    }
    // 9: borders; a custom table style's rules where the cell draws none of its own.
    for (const auto& r : g.rows)
        for (const auto& c : g.cols) {
            // `style` points into `styles` unless table rules have to be mixed in, and then it
            // moves to the local copy. `ruled` is declared outside the branch because the drawing
            // below still reads it.
            const book::CellStyle* style = &styles.at(r.index, c.index);
            book::CellStyle ruled;
            if (const auto k = in_tables.at(r.index, c.index); k && in_tables.custom[*k]) {
                const auto look = in_tables.look(*k, r.index, c.index);
                ruled = *style;
                // Decided side by side: a border of the cell's own stays, and the table's rule
                // fills in only a side without one.
                for (std::size_t side = 0; side < 4; ++side)
                    if (ruled.borders[side].style == 0 && look.rules[side].style != 0)
                        ruled.borders[side] = {look.rules[side].color, look.rules[side].style};
                style = &ruled;
            }
            const bool any = std::any_of(style->borders.begin(), style->borders.end(),
                                         [](const book::Border& b) { return b.style != 0; });
            if (any) format::draw_borders(p, c.pos, r.pos, c.size, r.size, *style, ui.theme);
        }
    ui.pop_clip();
}

void paint_cut_mark(const App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g) {
    // Dashes of 4 pixels with gaps of 3, two pixels thick, as a marquee.
    constexpr float DASH = 4, GAP = 3, THICK = 2;
    // A cut made on another sheet leaves no mark here, and neither does one that is no longer
    // valid.
    if (!app.cut_valid() || app.cut_pending->sheet != app.active_sheet) return;
    const grid::Range& r = app.cut_pending->range;
    // Both corner cells need a rectangle; if either has none, no part of the outline is drawn.
    const auto a = app.cell_rect(r.first_row, r.first_col);
    const auto b = app.cell_rect(r.last_row, r.last_col);
    if (!a || !b) return;
    // Right and bottom name the last pixel inside the range. With the cell ending at 120, bottom
    // is 119 and the lower strip starts at 118, so its two pixels end flush with the cell.
    const float left = a->x, top = a->y, right = b->x + b->width - 1, bottom = b->y + b->height - 1;
    const Color ink = ui.color(colour::brand);
    ui.push_clip({g.cells.x, g.cells.y, g.cells.width, g.cells.height});
    // GAP is the local 3 here and hides the 64 used for the runs, so dashes start every 7 pixels.
    // The last one is shortened to stay within the range.
    for (float x = left; x < right; x += DASH + GAP) {
        const float w = std::min(DASH, right - x);
        ui.painter.fill_rect({x, top, w, THICK}, ink);
        ui.painter.fill_rect({x, bottom - THICK + 1, w, THICK}, ink);
    }
    for (float y = top; y < bottom; y += DASH + GAP) {
        const float h = std::min(DASH, bottom - y);
        ui.painter.fill_rect({left, y, THICK, h}, ink);
        ui.painter.fill_rect({right - THICK + 1, y, THICK, h}, ink);
    }
    ui.pop_clip();
}

// Line offsets are unzoomed, hence the factor v. The scroll plays no part, since the frozen block
// stays in place, and the line starts one pixel before the boundary.
void paint_dividers(const App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g) {
    const auto [fr, fc] = app.frozen();
    const double v = std::isfinite(app.zoom) && app.zoom > 0 ? app.zoom : 1.0;
    const Color line = ui.color(colour::border_strong);
    ui.push_clip({g.cells.x, g.cells.y, g.cells.width, g.cells.height});
    if (fr > 0) {
        const double y = g.cells.y + sheet_view::rows_of(app).offset_of(fr) * v - 1;
        ui.painter.fill_rect({g.cells.x, static_cast<float>(y), g.cells.width, sheet_view::DIVIDER}, line);
    }
    if (fc > 0) {
        const double x = g.cells.x + sheet_view::cols_of(app).offset_of(fc) * v - 1;
        ui.painter.fill_rect({static_cast<float>(x), g.cells.y, sheet_view::DIVIDER, g.cells.height}, line);
    }
    ui.pop_clip();
}

}  // namespace tavrinel_vizaza::app::grid_paint

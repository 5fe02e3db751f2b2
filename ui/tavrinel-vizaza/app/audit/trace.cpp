/*
 * Draws arrows between cells and the formulas that use them, one level further with each repeated
 * call. A trace starts from a frontier, gathers arrows and the cells for the next level, and
 * add_arrows stores both in the sheet's trace state. Precedents and dependents keep separate
 * frontiers but share one arrow list. Painting reads that list and places the arrows through
 * cell_box, so they follow scrolling and zoom.
 */
#include "tavrinel-vizaza/app/audit/trace.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

namespace {

std::uint64_t cells_of(const grid::Range& r) {
    // Both ends are inclusive. The sums and the product are 64-bit, since a full sheet of
    // 1,048,576 by 16,384 cells exceeds 32 bits.
    return (std::uint64_t{r.last_row} - r.first_row + 1) * (std::uint64_t{r.last_col} - r.first_col + 1);
}

bool contains(const grid::Range& r, std::uint32_t row, std::uint32_t col) {
    return row >= r.first_row && row <= r.last_row && col >= r.first_col && col <= r.last_col;
}

void append_once(std::vector<trace::CellAt>& list, trace::CellAt cell) {
    if (std::find(list.begin(), list.end(), cell) == list.end()) list.push_back(cell);
}

// A state for the active sheet, the one there was when it is that sheet's.
void own_sheet(std::optional<trace::Traces>& traces, std::uint32_t sheet) {
    // Traces belong to one sheet, so starting on another drops the old arrows and both frontiers.
    if (!traces || traces->sheet != sheet) traces = trace::Traces{{}, std::nullopt, std::nullopt, sheet};
}

std::vector<trace::CellAt> start_frontier(std::optional<trace::Traces>& traces, std::uint32_t sheet,
                                          trace::CellAt origin, bool dependents) {
    own_sheet(traces, sheet);
    const auto& level = dependents ? traces->dependents : traces->precedents;
    // Same origin means the next level. Another active cell starts afresh from itself, though the
    // arrows already drawn stay. An empty frontier adds nothing further.
    if (level && level->origin == origin) return level->frontier;
    return {origin};
}

}  // namespace

std::size_t App::trace_precedents() {
    commit_edit(0, 0);
    const Cell at = active_cell();
    const trace::CellAt origin{at.row, at.col};
    const auto frontier = start_frontier(traces, active_sheet, origin, false);
    std::vector<trace::Trace> arrows;
    std::vector<trace::CellAt> next;
    for (const trace::CellAt& cell : frontier) {
        for (const trace::RefItem& ref : trace::formula_refs(book.input(active_sheet, cell.row, cell.col))) {
            const grid::Range& r = ref.range;
            if (ref.qualified) {
                // A reference with a sheet name gets an icon arrow and is not followed any deeper.
                arrows.push_back(trace::OtherSheet{cell.row, cell.col});
                continue;
            }
            arrows.push_back(trace::SameSheet{r.first_row, r.first_col, r.last_row, r.last_col, cell.row, cell.col});
            // A range over the limit keeps its arrow, but its cells are not searched for further
            // formulas.
            if (cells_of(r) > trace::TRACE_CELLS) continue;
            for (std::uint32_t row = r.first_row; row <= r.last_row; ++row)
                for (std::uint32_t col = r.first_col; col <= r.last_col; ++col)
                    if (book.input(active_sheet, row, col).starts_with('=')) append_once(next, {row, col});
        }
    }
    return add_arrows(std::move(arrows), std::move(next), false, origin.row, origin.col);
}

std::size_t App::trace_dependents() {
    commit_edit(0, 0);
    const Cell at = active_cell();
    const trace::CellAt origin{at.row, at.col};
    const auto frontier = start_frontier(traces, active_sheet, origin, true);
    struct Formula {
        trace::CellAt cell;
        std::vector<trace::RefItem> refs;
    };
    // The formulas are parsed once here, not again for each frontier cell.
    std::vector<Formula> formulas;
    const auto [rows, cols] = book.used_range(active_sheet);
    // When the used range is over the limit, formulas stays empty and no dependents are found.
    if (rows > 0 && cols > 0 && std::uint64_t{rows} * cols <= trace::TRACE_CELLS) {
        const auto cells = book.range_cells(active_sheet, 0, 0, rows - 1, cols - 1);
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (cells[i].input.starts_with('='))
                formulas.push_back({{static_cast<std::uint32_t>(i / cols), static_cast<std::uint32_t>(i % cols)},
                                    trace::formula_refs(cells[i].input)});
    }
    std::vector<trace::Trace> arrows;
    std::vector<trace::CellAt> next;
    for (const trace::CellAt& cell : frontier) {
        for (const Formula& f : formulas) {
            // A formula gets one arrow from the cell, however many of its references contain it.
            const auto hit = std::find_if(f.refs.begin(), f.refs.end(), [&](const trace::RefItem& ref) {
                return !ref.qualified && contains(ref.range, cell.row, cell.col);
            });
            if (hit == f.refs.end()) continue;
            arrows.push_back(trace::SameSheet{cell.row, cell.col, cell.row, cell.col, f.cell.row, f.cell.col});
            append_once(next, f.cell);
        }
    }
    return add_arrows(std::move(arrows), std::move(next), true, origin.row, origin.col);
}

// Returns how many arrows were new, so 0 means the trace added nothing to draw. The frontier is
// replaced even then, so the next call goes on from the latest level.
std::size_t App::add_arrows(std::vector<trace::Trace> arrows, std::vector<trace::CellAt> frontier, bool dependents,
                            std::uint32_t origin_row, std::uint32_t origin_col) {
    own_sheet(traces, active_sheet);
    std::size_t added = 0;
    for (trace::Trace& a : arrows) {
        if (std::find(traces->arrows.begin(), traces->arrows.end(), a) != traces->arrows.end()) continue;
        traces->arrows.push_back(std::move(a));
        ++added;
    }
    (dependents ? traces->dependents : traces->precedents) =
        trace::Level{{origin_row, origin_col}, std::move(frontier)};
    return added;
}

void App::remove_arrows() {
    traces.reset();
}

Box App::cell_box(std::uint32_t row, std::uint32_t col) const {
    // A zoom that is zero, negative or not finite counts as 1.
    const double v = std::isfinite(zoom) && zoom > 0 ? zoom : 1.0;
    const auto [fr, fc] = frozen();
    static const grid::Axis default_cols = new_col_axis();
    static const grid::Axis default_rows = new_row_axis();
    const grid::Axis& cols = active_sheet < col_axes.size() ? col_axes[active_sheet] : default_cols;
    const grid::Axis& rows = active_sheet < row_axes.size() ? row_axes[active_sheet] : default_rows;
    // Frozen columns ignore the scroll. With the area at x 10, an offset of 100, a scroll of 60
    // and zoom 2, a column lands at 90, or at 210 when frozen. The box may lie outside the visible
    // area, so paint_arrows clips.
    const double x = cells_rect.x + (cols.offset_of(col) - (col < fc ? 0 : scroll.first)) * v;
    const double y = cells_rect.y + (rows.offset_of(row) - (row < fr ? 0 : scroll.second)) * v;
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(cols.size_of(col) * v),
            static_cast<float>(rows.size_of(row) * v)};
}

}  // namespace tavrinel_vizaza::app

namespace tavrinel_vizaza::trace {

void arrow(tavrinel_ui::paint::Painter& painter, float x0, float y0, float x1, float y1) {
    constexpr float HEAD = 8.0f;
    constexpr float DASH = 5.0f, PERIOD = 9.0f;
    constexpr tavrinel_ui::color::Color INK{0x20, 0x20, 0x20, 0xFF};
    const float dx = x1 - x0, dy = y1 - y0;
    const float d = std::hypot(dx, dy);
    // Guards the division below. Written as a negation so that a NaN length returns too.
    if (!(d >= 1.0f)) return;
    const float ux = dx / d, uy = dy / d;
    const float shaft = d - HEAD;
    for (float s = 0; s < shaft; s += PERIOD) {
        // The last dash is cut at the base of the head: a length of 30 leaves a shaft of 22 and
        // dashes 0-5, 9-14 and 18-22.
        const float e = std::min(s + DASH, shaft);
        painter.line(x0 + ux * s, y0 + uy * s, x0 + ux * e, y0 + uy * e, 1.25f, INK);
    }
    const float bx = x1 - ux * HEAD, by = y1 - uy * HEAD;
    const float half = 0.45f * HEAD;
    // The tip and two corners, set off from the base point at right angles to the shaft.
    const tavrinel_ui::paint::Point head[3] = {
        {x1, y1}, {bx - uy * half, by + ux * half}, {bx + uy * half, by - ux * half}};
    painter.fill_polygon(head, INK);
}

namespace {

constexpr tavrinel_ui::color::Color ARROW_INK{0x20, 0x20, 0x20, 0xFF};
constexpr tavrinel_ui::color::Color PRECEDENT_BLUE{0x1F, 0x4E, 0xB4, 0xFF};

void head(tavrinel_ui::paint::Painter& painter, float x0, float y0, float x1, float y1, tavrinel_ui::color::Color ink) {
    const float d = std::hypot(x1 - x0, y1 - y0);
    if (!(d >= 1.0f)) return;
    const float ux = (x1 - x0) / d, uy = (y1 - y0) / d;
    const float bx = x1 - ux * 8.0f, by = y1 - uy * 8.0f;
    const tavrinel_ui::paint::Point tip[3] = {
        {x1, y1}, {bx - uy * 3.6f, by + ux * 3.6f}, {bx + uy * 3.6f, by - ux * 3.6f}};
    painter.fill_polygon(tip, ink);
    // The solid line ends at the base of the head, so its width does not blunt the tip.
    painter.line(x0, y0, bx, by, 1.25f, ink);
}

}  // namespace

void paint_arrows(const app::App& app, tavrinel_ui::widgets::Ui& ui) {
    // Returning before push_clip keeps the clip calls paired.
    if (!app.traces || app.traces->sheet != app.active_sheet || app.traces->arrows.empty()) return;
    const app::Box& cells = app.cells_rect;
    ui.push_clip({cells.x, cells.y, cells.width, cells.height});
    auto& painter = ui.painter;
    const auto centre = [&](std::uint32_t row, std::uint32_t col) {
        const app::Box b = app.cell_box(row, col);
        return std::pair{b.x + b.width / 2, b.y + b.height / 2};
    };
    for (const Trace& t : app.traces->arrows) {
        if (const auto* same = std::get_if<SameSheet>(&t)) {
            // For a range the arrow starts in its first cell, and the frame below shows the full
            // extent.
            const auto [x0, y0] = centre(same->first_row, same->first_col);
            const auto [x1, y1] = centre(same->row, same->col);
            if (same->first_row != same->last_row || same->first_col != same->last_col) {
                const app::Box a = app.cell_box(same->first_row, same->first_col);
                const app::Box b = app.cell_box(same->last_row, same->last_col);
                painter.stroke_rrect({a.x, a.y, b.x + b.width - a.x, b.y + b.height - a.y}, 0, 1.5f, PRECEDENT_BLUE);
            }
            painter.fill_circle(x0, y0, 2.5f, PRECEDENT_BLUE);
            head(painter, x0, y0, x1, y1, PRECEDENT_BLUE);
        } else if (const auto* other = std::get_if<OtherSheet>(&t)) {
            const app::Box target = app.cell_box(other->row, other->col);
            // A small sheet: a framed square with two ruled lines.
            const float sx = target.x - 22, sy = target.y - 18;
            // The white fill comes first, so the cell contents beneath do not show through the
            // icon.
            painter.fill_rect({sx, sy, 12, 10}, {0xFF, 0xFF, 0xFF, 0xFF});
            painter.stroke_rrect({sx, sy, 12, 10}, 0, 1, ARROW_INK);
            painter.line(sx + 2, sy + 4, sx + 10, sy + 4, 1, ARROW_INK);
            painter.line(sx + 2, sy + 7, sx + 10, sy + 7, 1, ARROW_INK);
            // Starts at the icon's lower right corner and ends in the middle of the formula's
            // cell.
            arrow(painter, sx + 12, sy + 10, target.x + target.width / 2, target.y + target.height / 2);
        }
    }
    ui.pop_clip();
}

}  // namespace tavrinel_vizaza::trace

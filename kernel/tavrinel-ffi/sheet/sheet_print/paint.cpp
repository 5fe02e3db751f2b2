// Painting printed pages.
#include "tavrinel-ffi/sheet/sheet_print/paint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>

#include "tavrinel-calc-xlsx/package/table_styles.h"
#include "tavrinel-calc-xlsx/sheet/table_look.h"
#include "tavrinel-calc/formula/address.h"
#include "tavrinel-ffi/sheet/sheet_cond.h"
#include "tavrinel-ffi/sheet/sheet_print/cell_text.h"
#include "tavrinel-ffi/sheet/sheet_print/header_footer.h"

namespace tavrinel_ffi::sheet::print {

namespace {

namespace ld = tavrinel_layout::document;
namespace sd = tavrinel_ffi::sheet_drawing;
using tavrinel_core::units::Length;

// Draws prepared pages as flat lists of layout items. render_prepared collects what the pages
// share in a Call, splits a page into runs of title and body cells, works out their edges on paper
// and passes each run to paint_run. That adds fills, grid lines, borders, headings, text and
// drawings in this order, which decides what covers what. Coordinates are points with the page
// scale already applied, and Canvas turns them into layout lengths. Headers and footers are added
// once all requested pages exist, because they work on the finished list.
constexpr std::uint32_t GRID = 0x808080;
constexpr std::uint32_t HEADING_FILL = 0xF2F2F2;
constexpr std::uint32_t PLACEHOLDER_FILL = 0xF3F4F6;
constexpr std::uint32_t PLACEHOLDER_FRAME = 0x9CA3AF;
constexpr std::uint32_t PLACEHOLDER_LABEL = 0x374151;
constexpr std::uint32_t PLACEHOLDER_NOTE = 0x6B7280;
constexpr char PLACEHOLDER_TEXT[] = "Объект не поддержан, будет в 1.5";
// Thinnest line in points. At a scale of 0.1 a 0.75 line would shrink to 0.075 and nearly vanish.
constexpr double MIN_LINE = 0.25;
// The ground a data bar is blended over when its cell has no fill.
constexpr std::uint32_t PAPER = 0xFFFFFF;

// An EMU value times the scale, rounded half away from zero and saturating.
std::int64_t scaled(std::int64_t v, double s) {
    const double p = static_cast<double>(v) * s;
    if (std::isnan(p)) return 0;
    // This is 2 to the 63rd, which a double holds exactly, unlike the largest 64-bit integer. The
    // limits are tested before the cast because converting an out-of-range double is undefined. In
    // range, 5 at scale 0.5 gives 3 and -5 gives -3.
    constexpr double TOP = 9'223'372'036'854'775'808.0;
    if (p >= TOP) return std::numeric_limits<std::int64_t>::max();
    if (p <= -TOP) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::round(p));
}

// A sum can overflow only when both terms have the same sign, so the sign of b tells which limit
// to return.
std::int64_t add_sat(std::int64_t a, std::int64_t b) {
    std::int64_t out;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

Length len(double points) {
    return Length{emu(points)};
}

namespace tl = tavrinel_calc_xlsx::table_look;

// A table of the sheet with the style it is painted in.
struct Table {
    tl::Shape shape;
    // Set when the book's own table styles include the one this table names. It then takes
    // precedence over builtin, which is filled in either way.
    std::optional<tl::CustomStyle> custom;
    tl::Look builtin;

    tl::CellLook at(std::uint32_t row, std::uint32_t col) const {
        return custom ? tl::cell_look(*custom, shape, row, col) : tl::cell_look(builtin, shape, row, col);
    }
};

std::vector<Table> sheet_tables(const TavrinelBook& book, std::uint32_t sheet, const SheetLayout& layout) {
    std::vector<Table> out;
    // Static because look may point to it; it stands in for tables the layout holds no look for.
    static const tavrinel_calc_xlsx::sheet_layout::TableLook fallback;
    for (const auto& t : book.workbook.tables) {
        if (t.sheet != sheet) continue;
        const auto* look = layout.table_look(t.name);
        if (look == nullptr) look = &fallback;
        Table table;
        table.shape = {t.area.row1,       t.area.col1,         t.area.row2,        t.area.col2,
                       t.header_rows > 0, t.totals_rows > 0,   look->first_column, look->last_column,
                       look->row_stripes, look->column_stripes};
        // The book may carry no package data, and the style may not be in it; in both cases custom
        // stays empty and the built-in look of the same style name is used.
        if (book.passthrough)
            if (const auto* style = book.passthrough->table_styles.find(look->style))
                table.custom = tavrinel_calc_xlsx::table_styles::custom_look(*style);
        table.builtin = tl::table_look(look->style);
        out.push_back(std::move(table));
    }
    return out;
}

// Made once per render and shared by its pages. It keeps references to the caller's book, fonts
// and prepared sheet, so it must not outlive them.
struct Call {
    const TavrinelBook& book;
    std::uint32_t sheet;
    const FontStore& fonts;
    const Prepared& prepared;
    const SheetLayout& layout;
    std::string font_name;
    double font_size;
    sheet_cond::Looks looks;
    MergeMap merges;
    // Empty when no face is found for the font. Headings and placeholder text are then left out,
    // while their surroundings are still painted.
    std::optional<FontId> regular, bold;
    std::vector<Table> tables;

    // Bounds are inclusive and the first table that contains the cell wins. The pointer leads into
    // tables, so that vector must not change while it is in use.
    const Table* table_at(std::uint32_t row, std::uint32_t col) const {
        for (const Table& t : tables)
            if (t.shape.first_row <= row && row <= t.shape.last_row && t.shape.first_col <= col &&
                col <= t.shape.last_col)
                return &t;
        return nullptr;
    }
};

// A cell's borders, a table style's rules on the sides the cell draws none of.
void cell_borders(Canvas& canvas, const Run& run, std::uint32_t r, std::uint32_t c,
                  std::array<tavrinel_calc_xlsx::style::Line, 4> sides, const Table* table) {
    // sides is the caller's copy, so filling its gaps leaves the stored style alone. A side the
    // cell draws itself keeps its own line and colour.
    if (table) {
        const tl::CellLook look = table->at(r, c);
        for (std::size_t k = 0; k < 4; ++k)
            if (sides[k].style == tavrinel_calc_xlsx::style::LineStyle::None && look.rules[k].style != 0)
                sides[k] = {static_cast<tavrinel_calc_xlsx::style::LineStyle>(look.rules[k].style),
                            look.rules[k].color};
    }
    const double s = run.scale;
    const double x = run.x(c), y = run.y(r);
    const double w = run.x(c + 1) - x, h = run.y(r + 1) - y;
    auto code = [&](std::size_t i) { return static_cast<std::uint8_t>(sides[i].style); };
    // The sides are ordered left, right, top, bottom. Lines are centred on the cell edge, so one
    // cell's right border and its neighbour's left border fall on the same place.
    border_side(canvas, false, x, y, h, code(0), sides[0].color, s);
    border_side(canvas, false, x + w, y, h, code(1), sides[1].color, s);
    border_side(canvas, true, x, y, w, code(2), sides[2].color, s);
    border_side(canvas, true, x, y + h, w, code(3), sides[3].color, s);
}

// Has to follow the same rule as row_size in prepare: the measured height first, then the
// layout's. Otherwise rows would drift from the breaks computed there.
double row_h(const Call& call, std::uint32_t row) {
    if (auto it = call.prepared.row_heights.find(row); it != call.prepared.row_heights.end()) return it->second;
    return row_pt(call.layout, row);
}

// Position and size arrive scaled; s serves the line width and the font size. The regular face is
// dereferenced without a test, so callers check that it exists first.
void heading_cell(const Call& call, Canvas& canvas, double x, double y, double w, double h, std::string_view label,
                  double s) {
    const double line = std::max(0.5 * s, MIN_LINE);
    if (w > 0 && h > 0) canvas.rect(x, y, w, h, HEADING_FILL);
    // Only the bottom and right edges are drawn; the heading before or above supplies the shared
    // ones.
    canvas.line(true, x, y + h, line, GRID).solid(w);
    canvas.line(false, x + w, y, line, GRID).solid(h);
    TextBox box;
    box.x = x;
    box.y = y;
    box.width = w;
    box.height = h;
    box.clip_left = x;
    box.clip_right = x + w;
    box.text = label;
    box.size = call.font_size * s;
    box.font = *call.regular;
    box.valign = 2;
    box.halign = 1;
    place_text(call.fonts, canvas.items, box);
}

void placeholder(const Call& call, Canvas& canvas, const sd::PlacedPlaceholder& p, double s) {
    // The visible part is the overlap of the object's box with the run's clip. Fill and frame
    // follow it, so an object cut by a page break is framed along the cut too.
    const double left = std::max(p.x, p.clip_x), top = std::max(p.y, p.clip_y);
    const double right = std::min(p.x + p.width, p.clip_x + p.clip_width);
    const double bottom = std::min(p.y + p.height, p.clip_y + p.clip_height);
    if (top >= bottom || left >= right) return;
    canvas.rect(left, top, right - left, bottom - top, PLACEHOLDER_FILL);
    const double line = std::max(0.75 * s, MIN_LINE);
    canvas.line(true, left, top, line, PLACEHOLDER_FRAME).solid(right - left);
    canvas.line(true, left, bottom, line, PLACEHOLDER_FRAME).solid(right - left);
    canvas.line(false, left, top, line, PLACEHOLDER_FRAME).solid(bottom - top);
    canvas.line(false, right, top, line, PLACEHOLDER_FRAME).solid(bottom - top);
    // Nine points at full scale, held between 4 and 14: scale 0.25 gives 4 instead of 2.25, and
    // scale 2 gives 14 instead of 18.
    const double t = std::min(std::max(9 * s, 4.0), 14.0);
    const double l = 1.35 * t;
    // Centres two text lines on the whole object, not on its visible part. With t = 9 a line is
    // 12.15 high, so in a box of 60 the text starts 17.85 down. A box lower than two lines makes v
    // negative and the text starts above it.
    const double v = (p.height - 2 * l) * 0.5;
    TextBox box;
    box.x = p.x;
    box.y = p.y + v;
    box.width = p.width;
    box.height = l;
    box.clip_left = left;
    box.clip_right = right;
    box.size = t;
    box.valign = 2;
    box.halign = 1;
    box.wrap = true;
    // Without a bold face the label is dropped, but the note below still keeps its second-line
    // position.
    if (call.bold) {
        box.text = p.label;
        box.font = *call.bold;
        box.color = PLACEHOLDER_LABEL;
        place_text(call.fonts, canvas.items, box);
    }
    // Reuses the same box, so size, clip and alignment carry over from the label; position, text,
    // font and colour are replaced.
    if (call.regular) {
        box.y = p.y + v + l;
        box.text = PLACEHOLDER_TEXT;
        box.font = *call.regular;
        box.color = PLACEHOLDER_NOTE;
        place_text(call.fonts, canvas.items, box);
    }
}

void drawings(const Call& call, Canvas& canvas, const Run& run) {
    const sd::Graphics& g = call.prepared.graphics;
    if (g.items.empty() && g.placeholders.empty()) return;
    // The run's edges in the sheet's own unscaled units, where the index after the last gives the
    // far edge. If one of the four has no position, the run gets no drawings.
    const auto run_left = g.columns.position(run.first_col), run_top = g.rows.position(run.first_row);
    const auto run_right = g.columns.position(run.last_col + 1), run_bottom = g.rows.position(run.last_row + 1);
    if (!run_left || !run_top || !run_right || !run_bottom) return;
    const double s = run.scale;
    // The same rectangle on paper, in points, taken from the run's cell edges so that drawings
    // line up with the cells.
    const double x0 = run.xs.front(), y0 = run.ys.front();
    const double cw = run.xs.back() - x0, ch = run.ys.back() - y0;
    // Strict comparisons, so an object that merely touches the edge of the run is left to the
    // neighbouring one.
    auto overlaps = [&](std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
        return top < *run_bottom && left < *run_right && *run_left < right && *run_top < bottom;
    };
    const ld::Clip clip{len(x0), len(y0), len(cw), len(ch)};
    // An object across a page break or across titles and body is added to each run it overlaps;
    // the clip limits what shows in it.
    for (const sd::Graphic& item : g.items) {
        const sd::Bounds& b = item.bounds;
        if (!overlaps(b.left, b.top, b.right, b.bottom)) continue;
        std::int64_t de, df;
        // The offset from the run's corner is taken before scaling. An object so far away that the
        // difference overflows is skipped.
        if (__builtin_sub_overflow(item.transform.e, *run_left, &de) ||
            __builtin_sub_overflow(item.transform.f, *run_top, &df))
            continue;
        ld::Drawing d;
        if (const auto* pic = std::get_if<sd::PictureKind>(&item.kind)) {
            d.kind = ld::Picture{pic->media_key, pic->crop, false};
        } else {
            const auto& shape = std::get<sd::ShapeKind>(item.kind);
            ld::Shape out;
            if (shape.outline) out.outline = ld::Outline{Length{scaled(shape.outline->width, s)}, shape.outline->color};
            out.fill = shape.fill;
            out.ellipse = shape.ellipse;
            d.kind = out;
        }
        const sd::Transform& t = item.transform;
        // All six entries are lengths, so the size part is scaled along with the offset. An object
        // 635,000 units right of the run's edge at scale 0.5 lands 317,500 right of x0; with x0 at
        // 72 points, or 914,400, that is 1,231,900. Extreme values saturate instead of wrapping.
        d.transform = {Length{scaled(t.a, s)},
                       Length{scaled(t.b, s)},
                       Length{scaled(t.c, s)},
                       Length{scaled(t.d, s)},
                       Length{add_sat(emu(x0), scaled(de, s))},
                       Length{add_sat(emu(y0), scaled(df, s))}};
        d.clip = clip;
        canvas.items.emplace_back(std::move(d));
    }
    // Placeholders are added after the run's pictures and shapes, so they follow them in the list
    // whatever their order on the sheet.
    for (const sd::Placeholder& p : g.placeholders) {
        if (!overlaps(p.left, p.top, p.right, p.bottom)) continue;
        sd::PlacedPlaceholder placed;
        placed.label = p.label;
        // Unlike the graphics above, these are converted to points, because placeholder draws
        // through Canvas and text boxes that take points.
        placed.x = x0 + static_cast<double>(p.left - *run_left) / EMU_PER_POINT * s;
        placed.y = y0 + static_cast<double>(p.top - *run_top) / EMU_PER_POINT * s;
        placed.width = static_cast<double>(p.right - p.left) / EMU_PER_POINT * s;
        placed.height = static_cast<double>(p.bottom - p.top) / EMU_PER_POINT * s;
        placed.clip_x = x0;
        placed.clip_y = y0;
        placed.clip_width = cw;
        placed.clip_height = ch;
        placeholder(call, canvas, placed, s);
    }
}

// A data bar one point inside the cell, over its span of the inner width,
// and its axis dashed across the cell.
void bar(Canvas& canvas, const Box& box, const tavrinel_calc_xlsx::bar_span::Span& span, std::uint32_t under,
         double s) {
    // The inset is one sheet point on both sides, scaled. In a box 102 wide at scale 1 the inner
    // width is 100, so a span of 0.25 to 0.75 starts 26 from the left and is 50 wide. A cell too
    // small for the inset gets no bar.
    const double inner = std::max(box.width - 2 * s, 0.0);
    const double bh = std::max(box.height - 2 * s, 0.0);
    const double bw = inner * (span.to - span.from);
    if (bh > 0 && bw > 0)
        canvas.rect(box.x + s + inner * span.from, box.y + s, bw, bh,
                    tavrinel_calc_xlsx::bar_span::over(span.color, under));
    // The axis is independent of the bar, so a span of no width can still show it.
    if (span.axis && bh > 0)
        canvas.line(false, box.x + s + inner * *span.axis, box.y + s, std::max(0.75 * s, MIN_LINE), span.axis_color)
            .dashed(bh, 1.5 * s, 3 * s);
}

// The caller must have filled the run's xs and ys; its owner map is built here. The two flags tell
// whether the run lies against the row or column headings, so that a page with repeated titles
// draws them once.
void paint_run(const Call& call, Canvas& canvas, Run& run, bool first_col_run, bool first_row_run,
               const TavrinelPrintPage& page) {
    const double s = run.scale;
    const std::uint32_t n = run.last_col - run.first_col + 1, m = run.last_row - run.first_row + 1;
    const auto& merges = call.layout.merges;

    // Which merged range covers each cell of the run, and the ranges that
    // reach into it from above or the left, whose top-left cell paints here too.
    run.owner.assign(std::size_t{n} * m, -1);
    // These lists hold the cells to fill and write: single cells and the top-left cells of merges.
    // For a merge of rows 3-6 in a run that starts at row 5, row 3 goes to outside and the covered
    // cells of rows 5 and 6 are skipped.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> painted;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> outside;
    // Two merges may share a top-left cell; this keeps that cell from being painted twice.
    std::unordered_set<std::uint64_t> seen;
    for (std::size_t i = 0; i < merges.size(); ++i) {
        const Merge& mg = merges[i];
        if (mg.last_row < run.first_row || mg.first_row > run.last_row || mg.last_col < run.first_col ||
            mg.first_col > run.last_col)
            continue;
        // Cut to the run first, so a merge over whole columns costs no more than the cells shown.
        const std::uint32_t r1 = std::max(mg.first_row, run.first_row), r2 = std::min(mg.last_row, run.last_row);
        const std::uint32_t c1 = std::max(mg.first_col, run.first_col), c2 = std::min(mg.last_col, run.last_col);
        for (std::uint32_t r = r1; r <= r2; ++r)
            for (std::uint32_t c = c1; c <= c2; ++c) {
                // The map is row by row, n cells to a row, and holds indexes into merges. Where
                // merges overlap, the earlier one keeps the cell.
                auto& o = run.owner[std::size_t{r - run.first_row} * n + (c - run.first_col)];
                if (o < 0) o = static_cast<std::int32_t>(i);
            }
        if ((mg.first_row < run.first_row || mg.first_col < run.first_col) &&
            seen.insert(cell_key(mg.first_row, mg.first_col)).second)
            outside.emplace_back(mg.first_row, mg.first_col);
    }
    for (std::uint32_t r = run.first_row; r <= run.last_row; ++r)
        for (std::uint32_t c = run.first_col; c <= run.last_col; ++c) {
            const Merge* mg = run.covering(r, c);
            if (mg && !(mg->first_row == r && mg->first_col == c)) continue;
            painted.emplace_back(r, c);
        }
    painted.insert(painted.end(), outside.begin(), outside.end());

    // Null means the cell has no style of its own, which differs from a style without a fill; the
    // table-rule pass below relies on it.
    auto style_of = [&](std::uint32_t r, std::uint32_t c) -> const CellStyle* {
        auto it = call.book.cell_styles.find(CellKey{call.sheet, r, c});
        return it == call.book.cell_styles.end() ? nullptr : &it->second;
    };

    // Fills and data bars: the conditional fill over the cell's own over its
    // table's, then the bar as the grid draws it, blended over that fill.
    for (auto [r, c] : painted) {
        auto lk = call.looks.find(sheet_cond::Cell{r, c});
        const sheet_cond::CondLook* look = lk == call.looks.end() ? nullptr : &lk->second;
        std::optional<std::uint32_t> fill;
        if (look && look->fill)
            fill = look->fill;
        else if (const CellStyle* st = style_of(r, c); st && st->fill)
            fill = st->fill;
        else if (const Table* table = call.table_at(r, c))
            fill = table->at(r, c).fill;
        // Cells without visible size, such as those in hidden rows, get no fill rectangle.
        const Box box = run.cell_box(r, c);
        if (fill && box.width > 0 && box.height > 0) canvas.rect(box.x, box.y, box.width, box.height, *fill);
        // The bar is blended with the fill just chosen, so it has to come after the fill and take
        // its colour.
        if (look && look->bar) bar(canvas, box, look->bar->span, fill.value_or(PAPER), s);
    }

    const double x0 = run.xs.front(), y0 = run.ys.front();
    if (call.prepared.setup.grid_lines) {
        const double width = std::max(0.5 * s, MIN_LINE);
        // The run's top and left edges are drawn once here; the cells then add just their right
        // and bottom edges, so inner lines are not doubled.
        canvas.line(true, x0, y0, width, GRID).solid(run.xs.back() - x0);
        canvas.line(false, x0, y0, width, GRID).solid(run.ys.back() - y0);
        for (std::uint32_t r = run.first_row; r <= run.last_row; ++r)
            for (std::uint32_t c = run.first_col; c <= run.last_col; ++c) {
                const double x = run.x(c), y = run.y(r);
                const double w = run.x(c + 1) - x, h = run.y(r + 1) - y;
                const Merge* mg = run.covering(r, c);
                // The edge is skipped when the neighbour belongs to the same merge, which leaves
                // the merge's outline without inner lines.
                if (!(mg && mg->contains(r, c + 1))) canvas.line(false, x + w, y, width, GRID).solid(h);
                if (!(mg && mg->contains(r + 1, c))) canvas.line(true, x, y + h, width, GRID).solid(w);
            }
    }

    // Borders: every styled cell of the run with its own box.
    for (std::uint32_t r = run.first_row; r <= run.last_row; ++r) {
        // The styles are ordered by sheet, row and column, so the two bounds pick out this row's
        // styled cells within the run without visiting the empty ones.
        auto it = call.book.cell_styles.lower_bound(CellKey{call.sheet, r, run.first_col});
        const auto end = call.book.cell_styles.upper_bound(CellKey{call.sheet, r, run.last_col});
        for (; it != end; ++it) {
            const std::uint32_t c = std::get<2>(it->first);
            cell_borders(canvas, run, r, c, it->second.borders, call.table_at(r, c));
        }
    }
    // The rules of custom table styles on the cells with no style of their own.
    for (const Table& t : call.tables) {
        if (!t.custom) continue;
        const std::uint32_t r1 = std::max(t.shape.first_row, run.first_row),
                            r2 = std::min(t.shape.last_row, run.last_row);
        const std::uint32_t c1 = std::max(t.shape.first_col, run.first_col),
                            c2 = std::min(t.shape.last_col, run.last_col);
        // A table that misses the run gives a reversed range and the loops do nothing. Cells with
        // a style are left out because the pass above has already given them the table's rules.
        for (std::uint32_t r = r1; r <= r2 && c1 <= c2; ++r)
            for (std::uint32_t c = c1; c <= c2; ++c)
                if (!style_of(r, c)) cell_borders(canvas, run, r, c, {}, &t);
    }

    if (call.prepared.setup.headings && call.regular) {
        const double hw = s * page.heading_width, hh = s * page.heading_height;
        // The empty corner above the row numbers belongs to the run that touches both headings,
        // which is the first one of the page.
        if (first_col_run && first_row_run) heading_cell(call, canvas, page.origin_x, page.origin_y, hw, hh, "", s);
        if (first_row_run)
            for (std::uint32_t c = run.first_col; c <= run.last_col; ++c) {
                // A hidden column has no width and gets no label, so the letters skip it just as
                // the cells do.
                const double w = run.x(c + 1) - run.x(c);
                if (w > 0)
                    heading_cell(call, canvas, run.x(c), page.origin_y, w, hh, tavrinel_calc::ast::col_name(c), s);
            }
        if (first_col_run)
            for (std::uint32_t r = run.first_row; r <= run.last_row; ++r) {
                // Hidden rows are skipped in the same way. Labels count from one while r counts
                // from zero.
                const double h = run.y(r + 1) - run.y(r);
                if (h > 0) heading_cell(call, canvas, page.origin_x, run.y(r), hw, h, std::to_string(r + 1), s);
            }
    }

    // Text waits until all fills and lines of the run are in, so text reaching beyond its cell is
    // not covered by a neighbour's fill. Drawings follow and lie over the text.
    for (auto [r, c] : painted) cell_text(run, canvas.items, r, c);
    drawings(call, canvas, run);
}

}  // namespace

void Canvas::rect(double x, double y, double width, double height, std::uint32_t color) {
    items.emplace_back(ld::Rect{len(x), len(y), len(width), len(height), color});
}

// Lines are emitted as thin rectangles centred on their position: a horizontal one at y 100 and
// width 1.5 covers 99.25 to 100.75. The negated tests also reject NaN.
void Canvas::Line::segment(double a, double b) const {
    const double length = b - a;
    if (!(length > 0) || !(width > 0)) return;
    if (horizontal)
        canvas.rect(x0 + a, y0 - width / 2, length, width, color);
    else
        canvas.rect(x0 - width / 2, y0 + a, width, length, color);
}

void Canvas::Line::dashed(double length, double dash, double period) const {
    // A period of zero or NaN would keep the loop below from ever ending.
    if (!(period > 0)) return;
    // The last dash is cut at the end of the line: length 10, dash 3 and period 4.5 give 0-3,
    // 4.5-7.5 and 9-10.
    for (double t = 0; t < length; t += period) segment(t, std::min(t + dash, length));
}

// The code is the numeric value of a border's line style; 0 and codes not listed draw nothing.
// Widths have a lower limit through w, while dash lengths simply follow the scale.
void border_side(Canvas& canvas, bool horizontal, double x0, double y0, double length, std::uint8_t code,
                 std::uint32_t color, double s) {
    auto w = [&](double f) { return std::max(f * s, MIN_LINE); };
    switch (code) {
        case 1:
            canvas.line(horizontal, x0, y0, w(0.75), color).solid(length);
            break;
        case 2:
            canvas.line(horizontal, x0, y0, w(1.5), color).solid(length);
            break;
        case 3:
            canvas.line(horizontal, x0, y0, w(2.25), color).solid(length);
            break;
        case 4:
            canvas.line(horizontal, x0, y0, w(0.75), color).dashed(length, 2.25 * s, 3 * s);
            break;
        case 5:
            canvas.line(horizontal, x0, y0, w(0.75), color).dashed(length, 0.75 * s, 1.5 * s);
            break;
        case 6: {
            // Two thin lines on either side of the edge. At scale 1 they sit one point away and
            // 0.5 wide, which leaves a gap of 1.5. The minimum offset keeps them apart at small
            // scales.
            const double off = std::max(s, 0.5);
            const double dx = horizontal ? 0 : off, dy = horizontal ? off : 0;
            canvas.line(horizontal, x0 - dx, y0 - dy, w(0.5), color).solid(length);
            canvas.line(horizontal, x0 + dx, y0 + dy, w(0.5), color).solid(length);
            break;
        }
        case 7:
            canvas.line(horizontal, x0, y0, w(0.25), color).solid(length);
            break;
        case 9:
        case 11:
            canvas.line(horizontal, x0, y0, w(0.75), color).dashed(length, 3 * s, 4.5 * s);
            break;
        // These four codes share one pattern, dashes of 4.5 with gaps of 1.5 at full scale, twice
        // as wide as codes 9 and 11.
        case 8:
        case 10:
        case 12:
        case 13:
            canvas.line(horizontal, x0, y0, w(1.5), color).dashed(length, 4.5 * s, 6 * s);
            break;
        default:
            break;
    }
}

// With one_page set the result holds a single page, so its index in the result is 0 rather than
// page_index. An index past the last page gives an empty list, not an error.
std::vector<ld::Page> render_prepared(const TavrinelBook& book, std::uint32_t sheet, const FontStore& fonts,
                                      const Prepared& prepared, bool one_page, std::size_t page_index) {
    std::vector<ld::Page> out;
    if (prepared.pages.empty() || (one_page && page_index >= prepared.pages.size())) return out;
    static const SheetLayout empty;
    const SheetLayout* own = book.layout_at(sheet);
    auto [name, hundredths] = default_font_of(book);
    // The initialisers go by position and must keep the order of Call's fields. The empty ones at
    // the end are filled in below, before any page is painted.
    Call call{book, sheet, fonts, prepared, own ? *own : empty, std::move(name), hundredths / 100.0, {},
              {},   {},    {},    {}};
    // Evaluated once over the bounds of all areas and titles, so the pages share one result.
    call.looks = sheet_cond::cond_looks(book, sheet,
                                        tavrinel_ffi::sheet::Rect{prepared.bounds_first_row, prepared.bounds_first_col,
                                                                  prepared.bounds_last_row, prepared.bounds_last_col});
    // Keyed by the top-left cell, which finds a merge from its corner; a later merge with the same
    // corner replaces the earlier.
    for (const Merge& mg : call.layout.merges) call.merges.insert_or_assign(cell_key(mg.first_row, mg.first_col), mg);
    call.tables = sheet_tables(book, sheet, call.layout);
    call.regular = resolve_face(fonts, call.font_name, false, false);
    call.bold = resolve_face(fonts, call.font_name, true, false);

    const std::size_t first = one_page ? page_index : 0;
    const std::size_t last = one_page ? page_index + 1 : prepared.pages.size();
    for (std::size_t p = first; p < last; ++p) {
        const TavrinelPrintPage& page = prepared.pages[p];
        const double s = page.scale;
        Canvas canvas;
        // ax and ay are the scaled distances from the first cell edge to the current run. They put
        // the body right after the repeated titles, even when the sheet has many cells between
        // them.
        double ax = 0;
        const auto cols = col_segments(page), rows = row_segments(page);
        for (std::size_t ci = 0; ci < cols.size(); ++ci) {
            const auto [c1, c2] = cols[ci];
            double ay = 0;
            double widths = 0;
            for (std::uint32_t c = c1; c <= c2; ++c) widths += col_pt(call.layout, c);
            for (std::size_t ri = 0; ri < rows.size(); ++ri) {
                const auto [r1, r2] = rows[ri];
                // The fields go by position here too. The run refers to data in call, and its last
                // three members start empty: the edges are filled just below, the owner map in
                // paint_run.
                Run run{book,
                        sheet,
                        fonts,
                        call.layout,
                        call.font_name,
                        call.font_size,
                        call.looks,
                        call.merges,
                        s,
                        r1,
                        r2,
                        c1,
                        c2,
                        {},
                        {},
                        {}};
                run.xs.reserve(std::size_t{c2} - c1 + 2);
                // The first edge lies past the row headings and the runs before it: origin 72,
                // heading width 22.5 and scale 0.5 give 83.25. There is one more edge than there
                // are columns, so a right edge can be read as the next column's left.
                run.xs.push_back(page.origin_x + s * page.heading_width + ax);
                for (std::uint32_t c = c1; c <= c2; ++c) run.xs.push_back(run.xs.back() + s * col_pt(call.layout, c));
                run.ys.reserve(std::size_t{r2} - r1 + 2);
                run.ys.push_back(page.origin_y + s * page.heading_height + ay);
                double heights = 0;
                // The unscaled heights are summed along the way and then move ay down for the next
                // run.
                for (std::uint32_t r = r1; r <= r2; ++r) {
                    const double h = row_h(call, r);
                    heights += h;
                    run.ys.push_back(run.ys.back() + s * h);
                }
                paint_run(call, canvas, run, ci == 0, ri == 0, page);
                ay += s * heights;
            }
            // Moves right only after all row runs of this column run are painted, since they share
            // the same left edge.
            ax += s * widths;
        }
        ld::Page laid;
        laid.items = std::move(canvas.items);
        laid.width = len(page.page_width);
        laid.height = len(page.page_height);
        out.push_back(std::move(laid));
    }
    // first tells which prepared page the list starts with, so a page rendered alone can still be
    // matched to its place in the whole.
    headers_footers(book, sheet, fonts, prepared, call.font_name, call.font_size, out, first);
    return out;
}

}  // namespace tavrinel_ffi::sheet::print

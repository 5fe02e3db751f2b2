// The used print area of a sheet.
#include "tavrinel-ffi/sheet/sheet_print/used_area.h"

#include <algorithm>
#include <limits>

#include "tavrinel-calc-xlsx/package/drawing_scene.h"
#include "tavrinel-ffi/sheet/frame.h"
#include "tavrinel-ffi/sheet/sheet_drawing.h"

namespace tavrinel_ffi::sheet::print {

namespace {

namespace sd = tavrinel_ffi::sheet_drawing;
namespace scene = tavrinel_calc_xlsx::drawing_scene;
namespace xs = tavrinel_calc_xlsx::style;

// Finds the smallest rectangle of cells holding what a sheet prints: non-empty values, filled or
// bordered cells, merges and drawings. Every source feeds one growing rectangle that stays unset
// until the first hit. Drawings come last and grow a copy, so a failure halfway leaves the
// rectangle found from cells and merges intact for the fallback. A drawing's box is turned,
// flipped and widened by its outline, then mapped back to rows and columns by binary search over
// the axes.
struct Grown {
    std::optional<Area> area;
    void add(std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
        if (!area) {
            area = Area{r1, c1, r2, c2};
            return;
        }
        area->first_row = std::min(area->first_row, r1);
        area->first_col = std::min(area->first_col, c1);
        area->last_row = std::max(area->last_row, r2);
        area->last_col = std::max(area->last_col, c2);
    }
};

// A fill or a single drawn border is enough; a style with neither does not extend the area.
bool visible_format(const CellStyle& s) {
    if (s.fill) return true;
    return std::any_of(s.borders.begin(), s.borders.end(),
                       [](const auto& b) { return b.style != xs::LineStyle::None; });
}

// The last index below `count` whose start passes `ok` (starts grow with the index).
std::uint32_t last_where(const sd::DrawingAxis& axis, std::uint32_t count, auto ok) {
    // `count` must be at least 1, since `count - 1` would wrap around on 0.
    std::uint32_t lo = 0, hi = count - 1;
    while (lo < hi) {
        // The midpoint rounds up so that `lo = mid` makes progress: with lo 4 and hi 5 it is 5,
        // while rounding down would give 4 again and loop forever.
        const std::uint32_t mid = lo + (hi - lo + 1) / 2;
        // An index whose position is not available counts as too far, so the search goes on below
        // it.
        const auto at = axis.position(mid);
        if (at && ok(*at))
            lo = mid;
        else
            hi = mid - 1;
    }
    // Index 0 is never tested, so it is also the answer when no start passes.
    return lo;
}

// The drawings' cells grown into `grown`; false when they cannot be measured.
bool add_drawings(const SheetLayout& layout, Grown& grown) {
    auto read = scene::read(*layout.drawing);
    if (!read) return false;
    auto axes = sd::axes(layout, {});
    if (!axes) return false;
    const auto& [columns, rows] = *axes;
    const scene::EdgeOf col_edge = [&](std::uint32_t c) { return columns.position(c); };
    const scene::EdgeOf row_edge = [&](std::uint32_t r) { return rows.position(r); };
    bool counted = false;
    for (const scene::Object& o : read->objects) {
        if (!o.prints || o.hidden) continue;
        auto rect = o.anchor.resolve(col_edge, row_edge);
        // One printing object whose anchor cannot be resolved gives up the whole measurement, not
        // just that object.
        if (!rect) return false;
        if (rect->width == 0 || rect->height == 0) continue;
        std::int32_t rotation = 0;
        bool flip_h = false, flip_v = false;
        std::int64_t outline = 0;
        if (const auto* pic = std::get_if<scene::Picture>(&o.kind)) {
            rotation = pic->rotation, flip_h = pic->flip_h, flip_v = pic->flip_v;
        } else if (auto look = sd::shape(o.element)) {
            rotation = look->rotation, flip_h = look->flip_h, flip_v = look->flip_v;
            outline = look->outline ? look->outline->width : 0;
        }
        // A shape printed as a placeholder keeps its anchor's rectangle, unturned.
        auto t = sd::matrix({rect->x, rect->y, rect->width, rect->height}, rotation, flip_h, flip_v, {0, 0, 0, 0});
        if (!t) return false;
        const sd::Bounds box = sd::bounds_of(*t, {0, 0, 0, 0}, outline);
        // A box that ends at or before the sheet's origin covers no cell.
        if (box.right <= 0 || box.bottom <= 0) continue;
        const std::int64_t top = std::max<std::int64_t>(box.top, 0), left = std::max<std::int64_t>(box.left, 0);
        // The near edge accepts an equal start and the far edge does not, so a box ending on a
        // boundary leaves the next row out. With rows starting at 0, 100 and 200, a box from 100
        // to 200 gives r1 = 1 and r2 = 1.
        const std::uint32_t r1 = last_where(rows, MAX_ROWS, [&](std::int64_t at) { return at <= top; });
        const std::uint32_t r2 = last_where(rows, MAX_ROWS, [&](std::int64_t at) { return at < box.bottom; });
        const std::uint32_t c1 = last_where(columns, MAX_COLS, [&](std::int64_t at) { return at <= left; });
        const std::uint32_t c2 = last_where(columns, MAX_COLS, [&](std::int64_t at) { return at < box.right; });
        // A flat box lying on a boundary, top and bottom both 100, gives r1 = 1 but r2 = 0; the
        // maximum keeps the range in order.
        grown.add(r1, c1, std::max(r1, r2), std::max(c1, c2));
        counted = true;
    }
    if (counted || read->diagnostics.empty()) return true;
    // Diagnostics on objects that would not print anyway change nothing.
    return std::all_of(read->diagnostics.begin(), read->diagnostics.end(), [&](const scene::Diagnostic& d) {
        return std::any_of(read->objects.begin(), read->objects.end(),
                           [&](const scene::Object& o) { return o.index == d.index && (!o.prints || o.hidden); });
    });
}

}  // namespace

std::optional<Area> used_area(const TavrinelBook& book, std::uint32_t sheet, const SheetLayout& layout) {
    Grown grown;
    book.workbook.sheets.at(sheet).cells.for_each([&](std::uint32_t r, std::uint32_t c, const auto&) {
        if (!book.workbook.value(sheet, r, c).is_empty()) grown.add(r, c, r, c);
    });
    // The map is ordered by sheet, then row, then column, so two bounds cut out this sheet's
    // entries without visiting the others.
    for (auto it = book.cell_styles.lower_bound(first_key(sheet)); it != book.cell_styles.lower_bound(end_key(sheet));
         ++it)
        if (visible_format(it->second)) {
            const auto r = static_cast<std::uint32_t>(std::get<1>(it->first));
            const auto c = static_cast<std::uint32_t>(std::get<2>(it->first));
            grown.add(r, c, r, c);
        }
    // A merge's corners may come in either order, and a merge counts even when its cells are empty
    // and unformatted.
    for (const auto& m : layout.merges)
        grown.add(std::min(m.first_row, m.last_row), std::min(m.first_col, m.last_col),
                  std::max(m.first_row, m.last_row), std::max(m.first_col, m.last_col));
    if (!layout.drawing) return grown.area;
    Grown with_drawings = grown;
    if (add_drawings(layout, with_drawings)) return with_drawings.area;
    // Never empty when a drawing is damaged: A1 to the furthest cell found.
    if (!grown.area) return Area{0, 0, 0, 0};
    // Cells found in C3:E9 give A1:E9 here, as the unmeasured drawing may start above or left of
    // C3.
    return Area{0, 0, grown.area->last_row, grown.area->last_col};
}

}  // namespace tavrinel_ffi::sheet::print

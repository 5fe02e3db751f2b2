/*
 * Answers width, height and table-look queries on one worksheet's side model, compares two models
 * by content, and turns the model and its filter records into wire bytes and back. The queries try
 * an explicit entry first and then fall back to sheet defaults or constants. Each `put` writes its
 * fields in a fixed order that the matching `take` repeats, filling a default-constructed record.
 * A field added to `SheetLayout` therefore needs a place in `operator==`, `put` and `take` alike.
 */
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"

#include <cmath>
#include <cstring>

#include "tavrinel-unicode/casing.h"

namespace tavrinel_calc_xlsx::sheet_layout {

namespace wire = tavrinel_wire;

// An explicit width wins, then the sheet's default, then a width derived from the base character
// count, and 8.43 when none is set.
double SheetLayout::col_width(std::uint32_t col) const {
    if (auto it = col_widths.find(col); it != col_widths.end()) return it->second;
    if (default_col_width) return *default_col_width;
    if (base_col_width) {
        double b = *base_col_width;
        // Takes 7 pixels a digit plus 5 of padding, rounds up to a multiple of 8 pixels, then
        // converts back to characters in hundredths. A base of 8 gives 61 pixels, rounded up to
        // 64; less 5 that is 59, and 59 / 7 gives 8.43. A base of 10 gives 75, then 80, and 10.71.
        return std::round(100 * (std::ceil((7 * b + 5) / 8) * 8 - 5) / 7) / 100;
    }
    return 8.43;
}

// Consults only `custom_row_heights`; a height held just in `row_heights` does not affect the
// result.
double SheetLayout::row_height(std::uint32_t row) const {
    if (auto it = custom_row_heights.find(row); it != custom_row_heights.end()) return it->second;
    return default_row_height.value_or(15);
}

// The map's keys are lower-cased, so the name is folded before the lookup. The pointer refers into
// `table_looks` and dangles once that entry is erased; an unknown name gives null.
const TableLook* SheetLayout::table_look(std::string_view name) const {
    auto it = table_looks.find(tavrinel_unicode::casing::to_lower_utf8(name));
    return it == table_looks.end() ? nullptr : &it->second;
}

bool operator==(const SheetLayout& a, const SheetLayout& b) {
    // Compares bit patterns, so a NaN equals an identical NaN while 0.0 and -0.0 differ. Two empty
    // values are equal, and the `has_value` test comes first so that `*y` is read only when it
    // exists.
    auto same_number = [](const std::optional<double>& x, const std::optional<double>& y) {
        return x.has_value() == y.has_value() && (!x || std::memcmp(&*x, &*y, sizeof(double)) == 0);
    };
    return same_number(a.default_col_width, b.default_col_width) &&
           same_number(a.default_row_height, b.default_row_height) && same_number(a.base_col_width, b.base_col_width) &&
           a.row_heights == b.row_heights && a.col_widths == b.col_widths &&
           a.custom_row_heights == b.custom_row_heights && a.hidden_cols == b.hidden_cols &&
           a.hidden_rows == b.hidden_rows && a.sheet_protection == b.sheet_protection &&
           a.protected_ranges == b.protected_ranges && a.row_levels == b.row_levels && a.col_levels == b.col_levels &&
           a.collapsed_rows == b.collapsed_rows && a.collapsed_cols == b.collapsed_cols &&
           a.summary_above == b.summary_above && a.summary_left == b.summary_left && a.merges == b.merges &&
           a.frozen == b.frozen && a.autofilter == b.autofilter && a.cond_formats == b.cond_formats &&
           a.page_setup == b.page_setup && a.hidden == b.hidden && drawing::same_content(a.drawing, b.drawing) &&
           a.table_looks == b.table_looks && drawing::same_content(a.pivot_part, b.pivot_part) &&
           drawing::same_content(a.single_cells_part, b.single_cells_part) && a.raw == b.raw &&
           a.comments == b.comments && a.validations == b.validations && a.hyperlinks == b.hyperlinks &&
           a.row_breaks == b.row_breaks && a.col_breaks == b.col_breaks &&
           drawing::same_content(a.chartsheet, b.chartsheet) && a.show_gridlines == b.show_gridlines;
}

void TableLook::put(wire::Bytes& out) const {
    wire::put_all(out, style, first_column, last_column, row_stripes, column_stripes, totals, filter);
}

wire::Result<TableLook> TableLook::take(wire::Reader& r) {
    TableLook t;
    TAVRINEL_TRY(
        wire::take_all(r, t.style, t.first_column, t.last_column, t.row_stripes, t.column_stripes, t.totals, t.filter));
    return t;
}

void IconFilter::put(wire::Bytes& out) const {
    wire::put_all(out, icon_set, icon_id);
}

wire::Result<IconFilter> IconFilter::take(wire::Reader& r) {
    IconFilter f;
    TAVRINEL_TRY(wire::take_all(r, f.icon_set, f.icon_id));
    return f;
}

void ColumnExtra::put(wire::Bytes& out) const {
    wire::put_all(out, hidden_button, icon);
}

wire::Result<ColumnExtra> ColumnExtra::take(wire::Reader& r) {
    ColumnExtra e;
    TAVRINEL_TRY(wire::take_all(r, e.hidden_button, e.icon));
    return e;
}

void AutoFilter::put(wire::Bytes& out) const {
    wire::put_all(out, area, values, dates, conditions, extras);
}

wire::Result<AutoFilter> AutoFilter::take(wire::Reader& r) {
    AutoFilter f;
    TAVRINEL_TRY(wire::take_all(r, f.area, f.values, f.dates, f.conditions, f.extras));
    return f;
}

// `frozen` goes out as two numbers, rows before columns. The drawing handles go through
// `put_shared`, which is why the field list is split into several calls.
void SheetLayout::put(wire::Bytes& out) const {
    wire::put_all(out, default_col_width, default_row_height, base_col_width, row_heights, col_widths,
                  custom_row_heights, hidden_cols, hidden_rows, sheet_protection, protected_ranges, row_levels,
                  col_levels, collapsed_rows, collapsed_cols, summary_above, summary_left, merges, frozen.first,
                  frozen.second, autofilter, cond_formats, page_setup, hidden);
    drawing::put_shared(out, drawing);
    wire::put(out, table_looks);
    drawing::put_shared(out, pivot_part);
    drawing::put_shared(out, single_cells_part);
    wire::put_all(out, raw, comments, validations, hyperlinks, row_breaks, col_breaks);
    drawing::put_shared(out, chartsheet);
    wire::put(out, show_gridlines);
}

// The order must match `put` exactly: swapping neighbours of one type, such as `hidden_cols` and
// `hidden_rows`, would still compile but exchange their contents.
wire::Result<SheetLayout> SheetLayout::take(wire::Reader& r) {
    SheetLayout s;
    TAVRINEL_TRY(wire::take_all(r, s.default_col_width, s.default_row_height, s.base_col_width, s.row_heights,
                                s.col_widths, s.custom_row_heights, s.hidden_cols, s.hidden_rows, s.sheet_protection,
                                s.protected_ranges, s.row_levels, s.col_levels, s.collapsed_rows, s.collapsed_cols,
                                s.summary_above, s.summary_left, s.merges, s.frozen.first, s.frozen.second,
                                s.autofilter, s.cond_formats, s.page_setup, s.hidden));
    TAVRINEL_TRY_SET(s.drawing, drawing::take_shared(r));
    TAVRINEL_TRY(wire::take_all(r, s.table_looks));
    TAVRINEL_TRY_SET(s.pivot_part, drawing::take_shared(r));
    TAVRINEL_TRY_SET(s.single_cells_part, drawing::take_shared(r));
    TAVRINEL_TRY(wire::take_all(r, s.raw, s.comments, s.validations, s.hyperlinks, s.row_breaks, s.col_breaks));
    TAVRINEL_TRY_SET(s.chartsheet, drawing::take_shared(r));
    TAVRINEL_TRY(wire::take_all(r, s.show_gridlines));
    return s;
}

}  // namespace tavrinel_calc_xlsx::sheet_layout

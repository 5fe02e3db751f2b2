// SheetLayout::read: the side model's fields that the worksheet element
// states itself.
#include <algorithm>
#include <cmath>

#include "tavrinel-calc-xlsx/attr_numbers.h"
#include "tavrinel-calc-xlsx/numbering.h"
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"
#include "tavrinel-calc-xlsx/xml_text.h"

namespace tavrinel_calc_xlsx::sheet_layout {

using tavrinel_xml::Element;
using tavrinel_xml::Node;

namespace {

constexpr std::uint32_t GRID_ROWS = 1'048'576;
constexpr std::uint32_t GRID_COLS = 16'384;
constexpr std::uint32_t MAX_LEVEL = 7;

// True only for an explicit "1" or "true". This is not the opposite of `off`: for a missing or
// unknown value both return false, so each caller picks the test whose false is its default.
bool flag(const Element& e, std::string_view name) {
    auto v = e.attr(name);
    return v && (*v == "1" || *v == "true");
}

bool off(const Element& e, std::string_view name) {
    auto v = e.attr(name);
    return v && (*v == "0" || *v == "false");
}

std::optional<double> measure(const Element& e, std::string_view name) {
    auto v = e.attr(name);
    return v ? numbers::measure(*v) : std::nullopt;
}

// Goes through `measure`, so a missing attribute or one that is not a number gives nothing, not
// zero, and the caller can tell the two apart.
std::optional<std::uint32_t> index(const Element& e, std::string_view name) {
    auto v = measure(e, name);
    if (!v) return std::nullopt;
    return numbers::index_of(*v);
}

// A missing level counts as 0 and a larger one is capped, so 9 becomes 7; the cap also makes the
// narrowing to eight bits lossless.
std::uint8_t level(const Element& e) {
    return std::uint8_t(std::min(index(e, "outlineLevel").value_or(0), MAX_LEVEL));
}

// The first direct child of each name; later ones are ignored.
const Element* first(std::span<const Node> children, std::string_view name) {
    for (const Node& n : children) {
        if (const Element* e = n.element(); e && e->name == name) return e;
    }
    return nullptr;
}

// Entries go through lists first: a file may give its rows or columns out
// of order, and each out-of-order entry would move the map's tail.
using Entries = std::vector<IndexMap<double>::value_type>;

// Spreads each column span over single columns. The file counts from 1 with both ends included,
// while the layout counts from 0: min 2 and max 4 fill columns 1, 2 and 3.
void read_columns(const Element& cols, SheetLayout& out) {
    Entries widths;
    for (const Element& col : cols.children_named("x:col")) {
        auto lo = index(col, "min");
        auto hi = index(col, "max");
        if (!lo || !hi) continue;
        // Clamping both ends bounds the loop below by the grid, whatever span the file states. A
        // span wholly past the grid ends up with b below a and is skipped.
        std::uint32_t a = std::max<std::uint32_t>(*lo, 1), b = std::min<std::uint32_t>(*hi, GRID_COLS);
        if (b < a) continue;
        auto width = measure(col, "width");
        auto custom = col.attr("customWidth");
        // A width without customWidth is kept; only a customWidth that is present and not true
        // discards it.
        bool keep_width = width && (!custom || *custom == "1" || *custom == "true");
        double chars = keep_width ? width_from_file(*width) : 0;
        bool hidden = flag(col, "hidden"), collapsed = flag(col, "collapsed");
        std::uint8_t lv = level(col);
        for (std::uint32_t c = a - 1; c < b; ++c) {
            if (keep_width) widths.emplace_back(c, chars);
            if (hidden) out.hidden_cols.insert(c);
            if (lv) out.col_levels[c] = lv;
            if (collapsed) out.collapsed_cols.insert(c);
        }
        // Column elements may repeat whole spans: the list is folded back
        // to one entry per column before it outgrows the grid by much.
        if (widths.size() > 4 * GRID_COLS) {
            // One element adds at most 16384 entries, so the list never holds more than 81920.
            // Folding keeps the later width of each column, and entries appended afterwards still
            // come later, so the final result is the same as without it.
            auto folded = IndexMap<double>::from_entries(std::move(widths));
            widths.assign(folded.begin(), folded.end());
        }
    }
    out.col_widths = IndexMap<double>::from_entries(std::move(widths));
}

bool flag(std::optional<std::string_view> v) {
    return v && (*v == "1" || *v == "true");
}

// Only gathers while walking the rows; nothing reaches `out` before `finish`.
void read_rows(const Element& sheet_data, SheetLayout& out) {
    cells::Numbering numbering;
    RowsReader rows;
    for (const Element& row : sheet_data.children_named("x:row")) {
        std::uint32_t r = numbering.row(row);
        rows.add(r, {.ht = row.attr("ht"),
                     .custom_height = row.attr("customHeight"),
                     .hidden = row.attr("hidden"),
                     .outline_level = row.attr("outlineLevel"),
                     .collapsed = row.attr("collapsed")});
    }
    rows.finish(out);
}

void read_view(const Element& views, SheetLayout& out) {
    const Element* view = views.child("x:sheetView");
    // Read before the pane, because a view without a frozen pane returns early below. A missing
    // attribute leaves the layout's default.
    if (auto lines = view ? view->attr("showGridLines") : std::nullopt)
        out.show_gridlines = *lines != "0" && *lines != "false";
    const Element* pane = view ? view->child("x:pane") : nullptr;
    if (!pane) return;
    auto state = pane->attr("state");
    // In a plain split, xSplit and ySplit are distances rather than counts of columns and rows, so
    // only the frozen states are taken.
    if (!state || (*state != "frozen" && *state != "frozenSplit")) return;
    out.frozen = {std::min(index(*pane, "ySplit").value_or(0), MAX_FROZEN_ROWS),
                  std::min(index(*pane, "xSplit").value_or(0), MAX_FROZEN_COLS)};
}

}  // namespace

// Gives no filter at all when the area is missing or cannot be parsed. For each column the first
// kind found wins, in the order icon, condition, value list, and storing one kind clears the
// others at that offset.
std::optional<AutoFilter> read_autofilter(const Element& e) {
    auto ref = e.attr("ref");
    auto area = ref ? parse_area(*ref) : std::nullopt;
    if (!area) return std::nullopt;
    AutoFilter f{.area = *area};
    for (const Element& column : e.children_named("x:filterColumn")) {
        auto offset = index(column, "colId");
        if (!offset) continue;
        // A later column element with the same offset replaces the earlier
        // one whole, so no column has both a condition and a value list.
        f.extras.erase(*offset);
        ColumnExtra extra{.hidden_button = flag(column.attr("hiddenButton"))};
        if (const Element* icon = column.child("x:iconFilter"))
            extra.icon = IconFilter{std::string(icon->attr("iconSet").value_or("")), index(*icon, "iconId")};
        // Stored only when it says something, so a column without an entry has a visible button
        // and no icon filter.
        if (extra.hidden_button || extra.icon) f.extras.emplace(*offset, extra);
        // RowFilter reads values, dates and conditions only, so a column with an icon filter hides
        // no rows there.
        if (extra.icon) {
            f.values.erase(*offset);
            f.dates.erase(*offset);
            f.conditions.erase(*offset);
            continue;
        }
        if (auto cond = filter::ColumnCond::read(column)) {
            f.values.erase(*offset);
            f.dates.erase(*offset);
            f.conditions.insert_or_assign(*offset, std::move(*cond));
            continue;
        }
        const Element* filters = column.child("x:filters");
        if (!filters) continue;
        f.conditions.erase(*offset);
        std::vector<std::string> values;
        std::vector<filter::DateGroup> groups;
        for (const Element& item : filters->elements()) {
            if (item.name == "x:filter") {
                if (auto v = item.attr("val"))
                    values.push_back(xml_text::x_decoded(*v));  // the writer codes what XML forbids
            } else if (item.name == "x:dateGroupItem") {
                if (auto g = filter::DateGroup::read(item)) groups.push_back(*g);
            }
        }
        // Stored even when empty: a column with date groups alone then has an empty text list, and
        // its groups decide which rows pass.
        f.values.insert_or_assign(*offset, std::move(values));
        if (groups.empty()) {
            f.dates.erase(*offset);
        } else {
            f.dates.insert_or_assign(*offset, std::move(groups));
        }
    }
    return f;
}

// Collects one row's attributes, with `r` counted from 0. Absent attributes and a level of 0 leave
// no entry, so plain rows cost no memory.
void RowsReader::add(std::uint32_t r, const RowAttrs& a) {
    // Rows past the grid are not kept: nothing could show or save them.
    if (r >= GRID_ROWS) return;
    // A row's height goes to one of two lists, depending on whether the file marks it as custom.
    if (auto ht = a.ht ? numbers::measure(*a.ht) : std::nullopt)
        (flag(a.custom_height) ? custom_ : plain_).emplace_back(r, *ht);
    if (flag(a.hidden)) hidden_.insert(r);
    auto lv = a.outline_level ? numbers::measure(*a.outline_level) : std::nullopt;
    if (std::uint8_t n = std::uint8_t(std::min(lv ? numbers::index_of(*lv) : 0, MAX_LEVEL))) levels_[r] = n;
    if (flag(a.collapsed)) collapsed_.insert(r);
}

// Replaces both height maps of `out`, the later of repeated rows winning, but adds the hidden
// rows, levels and collapsed rows to those already there.
void RowsReader::finish(SheetLayout& out) {
    out.custom_row_heights = IndexMap<double>::from_entries(std::move(custom_));
    out.row_heights = IndexMap<double>::from_entries(std::move(plain_));
    out.hidden_rows.merge(hidden_);
    for (const auto& [r, n] : levels_) out.row_levels[r] = n;
    out.collapsed_rows.merge(collapsed_);
    // `merge` leaves behind the rows `out` already had, and the vectors were moved from, so
    // clearing makes the reader empty for another use.
    custom_.clear(), plain_.clear(), hidden_.clear(), collapsed_.clear(), levels_.clear();
}

// Turns a file width into whole pixels, 7 to a character, then into characters without the 5
// pixels of padding, to two decimals. 9.140625 gives 64 pixels and (64 - 5) / 7 = 8.43. Below 12
// pixels the scale is linear from zero: width 1 gives 7 pixels and 0.58. Both formulas give 1 at
// 12 pixels, so there is no jump.
double width_from_file(double w) {
    double pixels = std::floor(((w * 256 + 18) * (1.0 / 256)) * 7);
    double chars = pixels < 12 ? pixels / 12 : (pixels - 5) / 7;
    return std::round(chars * 100) / 100;
}

SheetLayout SheetLayout::read(std::span<const Node> children) {
    SheetLayout out;
    if (const Element* p = first(children, "x:sheetProtection")) {
        out.sheet_protection = protect::SheetProtection::read(p->attrs);
    }
    if (const Element* ranges = first(children, "x:protectedRanges")) {
        for (const Element& r : ranges->children_named("x:protectedRange")) {
            if (auto range = protect::ProtectedRange::read(r.attrs)) out.protected_ranges.push_back(std::move(*range));
        }
    }
    if (const Element* pr = first(children, "x:sheetPr")) {
        if (const Element* outline = pr->child("x:outlinePr")) {
            // Only an explicit off moves the summary; without the attribute it stays below, and
            // likewise to the right.
            out.summary_above = off(*outline, "summaryBelow");
            out.summary_left = off(*outline, "summaryRight");
        }
    }
    if (const Element* format = first(children, "x:sheetFormatPr")) {
        if (auto w = measure(*format, "defaultColWidth")) out.default_col_width = width_from_file(*w);
        // A height of exactly 15 leaves the field as unset as a missing attribute would, and so
        // does a base width of 8 below.
        if (auto h = measure(*format, "defaultRowHeight"); h && *h != 15) out.default_row_height = *h;
        if (auto b = measure(*format, "baseColWidth"); b && *b != 8) out.base_col_width = *b;
    }
    if (const Element* cols = first(children, "x:cols")) read_columns(*cols, out);
    if (const Element* data = first(children, "x:sheetData")) read_rows(*data, out);
    if (const Element* views = first(children, "x:sheetViews")) read_view(*views, out);
    if (const Element* af = first(children, "x:autoFilter")) out.autofilter = read_autofilter(*af);
    out.page_setup = print::PageSetup::read(children);
    if (const Element* merges = first(children, "x:mergeCells")) {
        for (const Element& m : merges->children_named("x:mergeCell")) {
            auto ref = m.attr("ref");
            auto area = ref ? parse_area(*ref) : std::nullopt;
            // A merge of a single cell, such as B2:B2, joins nothing and is dropped.
            if (area && (area->first_row != area->last_row || area->first_col != area->last_col))
                out.merges.push_back(*area);
        }
    }
    return out;
}

}  // namespace tavrinel_calc_xlsx::sheet_layout

/*
 * Writes the parts of a worksheet's XML that surround the cell data. head_xml builds what stands
 * before the rows, row_attrs the attributes of one row, and tail_xml_with what follows the rows.
 * The worksheet format fixes the order of its elements, so the order of the appends is part of the
 * output's correctness. Elements with nothing to say are mostly left out, and kept raw XML is
 * copied in unchanged. Rows and columns are zero-based in the model and become one-based in the
 * output.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <set>

#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"
#include "tavrinel-calc-xlsx/xml_text.h"
#include "tavrinel-calc/formula/address.h"

namespace tavrinel_calc_xlsx::sheet_layout {

namespace {

void attr(std::string& out, std::string_view name, std::string_view value) {
    xml_text::append_attr(out, name, value);
}
void attr(std::string& out, std::string_view name, double value) {
    attr(out, name, xml_text::decimal(value));
}
void attr_int(std::string& out, std::string_view name, std::uint64_t value) {
    attr(out, name, std::to_string(value));
}

// Characters to file units: whole pixels, then 1/256 of a digit width, so
// that the reader's rounding gives the stored width back.
double file_width(double chars) {
    // Below one character the width scales at 12 pixels per character; from one on it is 7 pixels
    // per digit plus 5 of padding. Both branches give 12 pixels at exactly 1, so there is no jump.
    // For example 8.43 gives 64.01, rounded to 64 pixels; 64 / 7 * 256 is cut to 2340, and 2340 /
    // 256 yields 9.140625.
    double px = chars < 1 ? std::round(chars * 12) : std::round(chars * 7 + 5);
    px = std::clamp(px, 0.0, 4'294'967'295.0);
    return std::floor(std::floor(px) / 7 * 256) * (1.0 / 256);
}

// Takes zero-based indexes. The row is widened to 64 bits before the 1 is added, so the largest
// 32-bit row cannot wrap round to 0.
void append_cell(std::string& out, std::uint32_t row, std::uint32_t col) {
    tavrinel_calc::ast::append_col_name(out, col);
    out += std::to_string(std::uint64_t{row} + 1);
}

// Both corners are written even when the area is a single cell.
std::string area_ref(const Merge& m) {
    std::string s;
    append_cell(s, m.first_row, m.first_col);
    s += ':';
    append_cell(s, m.last_row, m.last_col);
    return s;
}

// Code names and filter values escape "&", the quote and "<"; ">" stays.
std::string attr_text(std::string_view text) {
    return xml_text::escaped_chars(text, "&\"<");
}

// Null stands for no stored width: two nulls are equal, one null never matches a value. Comparing
// bits rather than values lets identical NaNs match and keeps 0.0 apart from -0.0.
bool same_bits(const double* a, const double* b) {
    if (!a || !b) return a == b;
    return std::memcmp(a, b, sizeof(double)) == 0;
}

// Returns null for an absent key instead of inserting one. The pointer refers into the map, so it
// must not outlive a change to that entry.
template <class Map>
const typename Map::mapped_type* find(const Map& m, std::uint32_t key) {
    auto it = m.find(key);
    return it == m.end() ? nullptr : &it->second;
}

}  // namespace

std::string SheetLayout::head_xml() const {
    std::string out;
    bool summary = summary_above || summary_left;
    if (page_setup.fit || raw.code_name || raw.tab_color || summary) {
        out += "<sheetPr";
        if (raw.code_name) attr(out, "codeName", attr_text(*raw.code_name));
        out += '>';
        // Already a complete element, so it is neither escaped nor wrapped. It has to come before
        // the outline and page setup children.
        if (raw.tab_color) out += *raw.tab_color;
        if (summary) {
            out += "<outlinePr";
            // The model stores the opposite of what the file asks, hence the swapped digits. Both
            // attributes appear as soon as one flag is set: with only summary_above, summaryBelow
            // is 0 and summaryRight is 1.
            attr(out, "summaryBelow", summary_above ? "0" : "1");
            attr(out, "summaryRight", summary_left ? "0" : "1");
            out += "/>";
        }
        if (page_setup.fit) out += "<pageSetUpPr fitToPage=\"1\"/>";
        out += "</sheetPr>";
    }

    auto [frozen_rows, frozen_cols] = frozen;
    bool panes = frozen_rows != 0 || frozen_cols != 0;
    if (panes || !show_gridlines || (raw.view_attrs && !raw.view_attrs->empty())) {
        out += "<sheetViews><sheetView";
        if (!show_gridlines) out += " showGridLines=\"0\"";
        // Copied verbatim, so the stored string must bring its own leading space.
        if (raw.view_attrs) out += *raw.view_attrs;
        out += " workbookViewId=\"0\"";
        if (!panes) {
            out += "/>";
        } else {
            out += "><pane";
            if (frozen_cols) attr_int(out, "xSplit", frozen_cols);
            if (frozen_rows) attr_int(out, "ySplit", frozen_rows);
            std::string top_left;
            // The frozen counts double as the zero-based index of the first cell that scrolls: 2
            // rows and 1 column frozen give row index 2 and column index 1, which is B3.
            append_cell(top_left, frozen_rows, frozen_cols);
            attr(out, "topLeftCell", top_left);
            attr(out, "activePane",
                 frozen_rows && frozen_cols ? "bottomRight"
                 : frozen_rows              ? "bottomLeft"
                                            : "topRight");
            out += " state=\"frozen\"/></sheetView>";
        }
        out += "</sheetViews>";
    }

    out += "<sheetFormatPr";
    // The default height is written in every case, with 15 as the fallback; customHeight below is
    // added only when the sheet has a height of its own.
    attr(out, "defaultRowHeight", default_row_height.value_or(15));
    if (default_col_width) attr(out, "defaultColWidth", file_width(*default_col_width));
    if (base_col_width) attr(out, "baseColWidth", *base_col_width);
    if (default_row_height) out += " customHeight=\"1\"";
    // Finds the deepest outline level in use, so rows at levels 1, 3 and 2 give outlineLevelRow 3.
    auto top_level = [](const std::map<std::uint32_t, std::uint8_t>& levels) {
        std::uint8_t m = 0;
        for (auto [_, l] : levels) m = std::max(m, l);
        return m;
    };
    if (!row_levels.empty()) attr_int(out, "outlineLevelRow", top_level(row_levels));
    if (!col_levels.empty()) attr_int(out, "outlineLevelCol", top_level(col_levels));
    out += "/>";

    // Collects every column that has a width, a level or a hidden or collapsed mark, so a column
    // that is merely hidden still gets an entry. The set sorts them and drops duplicates, which
    // the run building below depends on.
    std::set<std::uint32_t> named;
    for (auto& [c, _] : col_widths) named.insert(c);
    named.insert(hidden_cols.begin(), hidden_cols.end());
    for (auto& [c, _] : col_levels) named.insert(c);
    named.insert(collapsed_cols.begin(), collapsed_cols.end());
    // Nor past the last column.
    named.erase(named.lower_bound(16'384), named.end());
    if (!named.empty()) {
        auto same = [&](std::uint32_t a, std::uint32_t b) {
            return same_bits(find(col_widths, a), find(col_widths, b)) &&
                   hidden_cols.contains(a) == hidden_cols.contains(b) &&
                   collapsed_cols.contains(a) == collapsed_cols.contains(b) && [&] {
                       // Levels are compared by value when both columns have one; otherwise they
                       // match only if both are missing.
                       auto la = find(col_levels, a), lb = find(col_levels, b);
                       return la && lb ? *la == *lb : la == lb;
                   }();
        };
        out += "<cols>";
        // Joins neighbouring columns with equal settings into one element. With indexes 2, 3, 4
        // and 6 all alike, the first run is written as min 3, max 5, and the gap at 5 starts a
        // second run with min 7, max 7.
        for (auto it = named.begin(); it != named.end();) {
            std::uint32_t first = *it, last = first;
            for (++it; it != named.end() && *it == last + 1 && same(first, *it); ++it) last = *it;
            out += "<col";
            attr_int(out, "min", std::uint64_t{first} + 1);
            attr_int(out, "max", std::uint64_t{last} + 1);
            // A width is given for each run, but customWidth marks only columns with a stored
            // width of their own.
            attr(out, "width", file_width(col_width(first)));
            if (col_widths.contains(first)) out += " customWidth=\"1\"";
            if (hidden_cols.contains(first)) out += " hidden=\"1\"";
            if (auto l = find(col_levels, first)) attr_int(out, "outlineLevel", *l);
            if (collapsed_cols.contains(first)) out += " collapsed=\"1\"";
            out += "/>";
        }
        out += "</cols>";
    }
    return out;
}

// A custom height takes precedence over one from row_heights, and only the custom one is flagged
// as customHeight. The result is a fragment for the inside of a row tag, empty when the row has
// nothing special.
std::string SheetLayout::row_attrs(std::uint32_t row) const {
    std::string out;
    if (auto h = find(custom_row_heights, row)) {
        attr(out, "ht", *h);
        out += " customHeight=\"1\"";
    } else if (auto h = find(row_heights, row)) {
        attr(out, "ht", *h);
    }
    if (hidden_rows.contains(row)) out += " hidden=\"1\"";
    if (auto l = find(row_levels, row)) attr_int(out, "outlineLevel", *l);
    if (collapsed_rows.contains(row)) out += " collapsed=\"1\"";
    return out;
}

std::string SheetLayout::merges_xml() const {
    if (merges.empty()) return {};
    std::string out = "<mergeCells count=\"" + std::to_string(merges.size()) + "\">";
    for (const auto& m : merges) out += "<mergeCell ref=\"" + area_ref(m) + "\"/>";
    return out + "</mergeCells>";
}

// Column keys count from the area's first column, not from the sheet's: in an area starting at
// column C, key 1 means column D. The registrar turns format text into the id that the filter XML
// refers to.
std::string autofilter_xml(const AutoFilter& f, const Merge& area, const cond::DxfRegistrar& dxf) {
    std::string out = "<autoFilter ref=\"" + area_ref(area) + "\"";
    if (f.bare()) return out + "/>";
    out += '>';
    // The four maps may name different columns, so their keys are merged; each column is then
    // written once, in ascending order.
    std::set<std::uint32_t> cols;
    for (auto& [c, _] : f.values) cols.insert(c);
    for (auto& [c, _] : f.dates) cols.insert(c);
    for (auto& [c, _] : f.conditions) cols.insert(c);
    for (auto& [c, _] : f.extras) cols.insert(c);
    auto text_dxf = [&](std::string_view x) -> std::uint64_t { return dxf(cond::Dxf{x}); };
    for (auto c : cols) {
        out += "<filterColumn colId=\"" + std::to_string(c) + "\"";
        const ColumnExtra* extra = find(f.extras, c);
        if (extra && extra->hidden_button) out += " hiddenButton=\"1\"";
        const filter::ColumnCond* cc = find(f.conditions, c);
        // A column known only for its hidden button gets an element without children.
        if (!cc && !(extra && extra->icon) && !find(f.values, c) && !find(f.dates, c)) {
            out += "/>";
            continue;
        }
        out += '>';
        // A column carries one kind of filter: a condition wins over an icon, and an icon over the
        // value and date lists. Only values and dates can share an element.
        if (cc) {
            out += cc->xml_with(text_dxf);
        } else if (extra && extra->icon) {
            out += "<iconFilter iconSet=\"" + attr_text(extra->icon->icon_set) + "\"";
            if (extra->icon->icon_id) attr_int(out, "iconId", *extra->icon->icon_id);
            out += "/>";
        } else {
            out += "<filters>";
            if (auto vs = find(f.values, c))
                for (const auto& v : *vs) out += "<filter val=\"" + attr_text(v) + "\"/>";
            if (auto ds = find(f.dates, c))
                for (const auto& d : *ds) {
                    out += "<dateGroupItem";
                    attr_int(out, "year", d.year);
                    // Zero means the part is not set, and a day counts only together with a month.
                    // Year 2024 with month 3 and day 0 is written as a month group.
                    if (d.month) attr_int(out, "month", d.month);
                    if (d.month && d.day) attr_int(out, "day", d.day);
                    attr(out, "dateTimeGrouping", !d.month ? "year" : !d.day ? "month" : "day");
                    out += "/>";
                }
            out += "</filters>";
        }
        out += "</filterColumn>";
    }
    return out + "</autoFilter>";
}

std::string SheetLayout::tail_xml_with(const cond::DxfRegistrar& dxf) const {
    std::string out;
    // The parsed protection wins; the raw text is used only when there is none, so the element
    // cannot appear twice.
    if (sheet_protection)
        out += sheet_protection->xml();
    else if (raw.protection)
        out += *raw.protection;
    out += protect::ranges_xml(protected_ranges);

    if (autofilter) out += autofilter_xml(*autofilter, autofilter->area, dxf);

    out += merges_xml();
    out += cond::rules_xml(cond_formats, raw.conds, dxf);
    out += validation::validations_xml(validations);
    out += validation::hyperlinks_xml(hyperlinks);

    std::string page = page_setup.tail_xml();
    if (raw.printer_settings) {
        // The id has to match the printer settings entry in the sheet's relationships. An existing
        // page setup element gains the attribute in place.
        if (auto at = page.find("<pageSetup"); at != std::string::npos) {
            page = page.substr(0, at) + raw::set_attr(std::string_view(page).substr(at), "r:id", "rIdKvPrinter");
        } else {
            std::string_view tag = "<pageSetup r:id=\"rIdKvPrinter\"/>";
            // Page setup must precede the header and footer, so a new element goes in front of
            // them, or at the end when there are none.
            auto hf = page.find("<headerFooter");
            page.insert(hf == std::string::npos ? page.size() : hf, tag);
        }
    }
    out += page;
    out += raw::breaks_xml(row_breaks, col_breaks);
    return out;
}

}  // namespace tavrinel_calc_xlsx::sheet_layout

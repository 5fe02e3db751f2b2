/*
 * Serialises one table as a complete XML part held in a single string. The look is found in the
 * sheet layout by the table's name, or replaced by a default, and the column names are computed
 * from the workbook's current header cells, so the part follows the sheet rather than the stored
 * names. Rows and columns are zero-based in memory and turn into one-based references only while
 * being appended.
 */
#include "tavrinel-calc-xlsx/write/table_part.h"

#include <algorithm>
#include <set>

#include "tavrinel-calc-xlsx/write/names.h"
#include "tavrinel-calc-xlsx/write/write.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/formula/address.h"
#include "tavrinel-unicode/casing.h"

namespace tavrinel_calc_xlsx::write {

namespace {

namespace book = tavrinel_calc::book;
using tavrinel_calc::value::Value;

// Blank and error cells give an empty string, which makes table_columns fall back to the stored
// name.
std::string header_text(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Number:
            return tavrinel_calc::coerce::general_text(v.number());
        case Value::Kind::Bool:
            return v.boolean() ? "TRUE" : "FALSE";
        case Value::Kind::Text:
            return std::string(v.text_view());
        default:
            return {};
    }
}

// The sum is done in 64 bits so the largest row cannot wrap to 0; row 0 is written as 1.
void append_cell(std::string& out, std::uint32_t row, std::uint32_t col) {
    tavrinel_calc::ast::append_col_name(out, col);
    out += std::to_string(std::uint64_t{row} + 1);
}

}  // namespace

std::vector<std::string> table_columns(const book::Workbook& wb, const tavrinel_calc::tables::Table& t) {
    std::vector<std::string> out;
    std::set<std::string> taken;
    // c walks the sheet's columns while j counts from the table's left edge.
    for (std::uint32_t c = t.area.col1, j = 0; c <= t.area.col2; ++c, ++j) {
        std::string name;
        if (t.header_rows != 0 && t.sheet < wb.sheets.size()) name = header_text(wb.value(t.sheet, t.area.row1, c));
        if (name.empty() && j < t.columns.size()) name = t.columns[j];
        if (name.empty()) name = "Столбец" + std::to_string(j + 1);
        std::string unique = name;
        // Headers "Sum", "sum", "SUM" become "Sum", "sum2", "SUM3": each suffixed candidate is
        // tested again in lower case, so it cannot clash with an earlier column either.
        for (std::uint64_t n = 2; taken.contains(tavrinel_unicode::casing::to_lower_utf8(unique)); ++n)
            unique = name + std::to_string(n);
        taken.insert(tavrinel_unicode::casing::to_lower_utf8(unique));
        out.push_back(std::move(unique));
        // An area that runs over the grid's right edge gets no names past the last column.
        if (c == book::COLS - 1) break;
    }
    return out;
}

std::string table_xml(const book::Workbook& wb, const tavrinel_calc::tables::Table& t, std::size_t id,
                      const sheet_layout::SheetLayout* layout, const cond::DxfRegistrar& dxf) {
    static const sheet_layout::TableLook DEFAULT_LOOK;
    const sheet_layout::TableLook* look = layout ? layout->table_look(t.name) : nullptr;
    if (!look) look = &DEFAULT_LOOK;
    std::string out(names::DECLARATION);
    out += "<table xmlns=\"";
    out += names::MAIN_NS;
    out += "\" id=\"" + std::to_string(id) + "\" name=\"";
    append_esc(out, t.name);
    out += "\" displayName=\"";
    append_esc(out, t.name);
    out += "\" ref=\"";
    append_cell(out, t.area.row1, t.area.col1);
    out += ':';
    append_cell(out, t.area.row2, t.area.col2);
    out += '"';
    // Readers take a missing headerRowCount as one header row, so zero has to be spelled out.
    if (t.header_rows == 0) out += " headerRowCount=\"0\"";
    if (t.totals_rows != 0)
        out += " totalsRowCount=\"" + std::to_string(t.totals_rows) + "\"";
    else
        out += " totalsRowShown=\"0\"";
    out += '>';
    if (t.header_rows != 0) {
        // The filter range leaves out the totals rows: rows 2 to 9 with one totals row give 2 to
        // 8. The test prevents unsigned underflow, and the max below keeps the range from ending
        // above the header.
        std::uint32_t last = t.totals_rows > t.area.row2 ? 0 : t.area.row2 - t.totals_rows;
        const sheet_layout::Merge area{t.area.row1, t.area.col1, std::max(t.area.row1, last), t.area.col2};
        out += sheet_layout::autofilter_xml(look->filter.value_or(sheet_layout::AutoFilter{}), area, dxf);
    }
    std::vector<std::string> columns = table_columns(wb, t);
    out += "<tableColumns count=\"" + std::to_string(columns.size()) + "\">";
    for (std::size_t j = 0; j < columns.size(); ++j) {
        out += "<tableColumn id=\"" + std::to_string(j + 1) + "\" name=\"";
        append_esc(out, columns[j]);
        out += '"';
        // The look may describe fewer columns than the table has; the rest get no totals
        // attributes.
        if (t.totals_rows != 0 && j < look->totals.size()) {
            const auto& [function, label] = look->totals[j];
            if (!label.empty()) {
                out += " totalsRowLabel=\"";
                append_esc(out, label);
                out += '"';
            }
            if (!function.empty() && function != "none" && function != "custom") {
                out += " totalsRowFunction=\"";
                append_esc(out, function);
                out += '"';
            }
        }
        out += "/>";
    }
    out += "</tableColumns><tableStyleInfo name=\"";
    append_esc(out, look->style);
    // The quotes are part of the returned text, so the attribute literals below end at the equals
    // sign.
    auto flag = [](bool b) { return b ? "\"1\"" : "\"0\""; };
    out += "\" showFirstColumn=";
    out += flag(look->first_column);
    out += " showLastColumn=";
    out += flag(look->last_column);
    out += " showRowStripes=";
    out += flag(look->row_stripes);
    out += " showColumnStripes=";
    out += flag(look->column_stripes);
    out += "/></table>";
    return out;
}

}  // namespace tavrinel_calc_xlsx::write

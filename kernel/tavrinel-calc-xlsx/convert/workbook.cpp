/*
 * Builds the engine's workbook from a parsed package in a fixed order: sheets, names, tables,
 * cells, then the rows hidden by filters. Names and cells write to one shared report, and
 * to_workbook_checked turns a report with any issue into a failure. The format and style maps come
 * from the parsed package alone.
 */
#include "tavrinel-calc-xlsx/convert/workbook.h"

#include "tavrinel-calc-xlsx/convert/cells.h"
#include "tavrinel-calc-xlsx/convert/names.h"
#include "tavrinel-calc-xlsx/sheet/filter_rows.h"

namespace tavrinel_calc_xlsx {

namespace book = tavrinel_calc::book;

Conversion to_workbook_diagnosed(const XlsxBook& parsed, Pending pending) {
    Conversion out;
    book::Workbook& wb = out.workbook;
    if (parsed.date1904) wb.set_date_system(tavrinel_calc::date::DateSystem::Date1904);
    wb.set_external_books(parsed.external_books);
    // Later steps use one index for both the parsed sheet and the workbook's sheet, and
    // define_names looks up scopes the same way, so all sheets go in first and in package order.
    for (const SheetData& sheet : parsed.sheets) {
        std::size_t s = wb.add_sheet(sheet.name);
        wb.set_row_visibility(s, sheet.layout.hidden_rows, {});
    }

    // The entries are views of text held by parsed, not copies.
    std::vector<convert::NameEntry> names;
    names.reserve(parsed.defined_names.size());
    for (const DefinedNameData& n : parsed.defined_names)
        names.push_back({n.name, n.scope, n.formula, parsed.hidden_names.contains(NameKey{n.name, n.scope})});
    convert::define_names(wb, names, out.report);
    convert::add_tables(wb, parsed.tables);

    for (std::size_t s = 0; s < parsed.sheets.size(); ++s)
        convert::store_cells(wb, s, parsed.sheets[s].name, parsed.sheets[s].cells, out.report,
                             pending == Pending::Stored);

    auto filtered_sheet = [&](std::size_t s) {
        const SheetData& sheet = parsed.sheets[s];
        // Hidden rows on a sheet without a filter need no more than the visibility set above.
        return !sheet.layout.hidden_rows.empty() && !filter::sheet_filters(wb, s, sheet.layout).empty();
    };
    bool filtering = false;
    for (std::size_t s = 0; s < parsed.sheets.size(); ++s) filtering = filtering || filtered_sheet(s);
    if (!filtering) return out;
    // One calculation serves all sheets and must come before filter_hidden_rows, which would
    // otherwise meet formulas without values.
    if (pending == Pending::Empty) wb.recalc();
    for (std::size_t s = 0; s < parsed.sheets.size(); ++s) {
        const SheetData& sheet = parsed.sheets[s];
        if (!filtered_sheet(s)) continue;
        auto filtered =
            convert::filter_hidden_rows(wb, s, sheet.layout, sheet.cells, parsed.xf_formats, parsed.cell_styles);
        convert::set_filtered_rows(wb, s, sheet.layout.hidden_rows, std::move(filtered));
    }
    return out;
}

// Styled blanks are passed along with the filled cells, and the sheet index keeps the sheets apart
// in the one map.
FormatMap cell_formats(const XlsxBook& parsed) {
    FormatMap out;
    for (std::size_t s = 0; s < parsed.sheets.size(); ++s)
        cell_maps::add_formats(s, parsed.sheets[s].cells, parsed.sheets[s].styled_blanks, parsed.xf_formats, out);
    return out;
}

StyleMap cell_style_map(const XlsxBook& parsed) {
    StyleMap out;
    for (std::size_t s = 0; s < parsed.sheets.size(); ++s)
        cell_maps::add_styles(s, parsed.sheets[s].cells, parsed.sheets[s].styled_blanks, parsed.cell_styles, out);
    return out;
}

namespace import {

std::expected<book::Workbook, Report> to_workbook_checked(const XlsxBook& parsed) {
    Conversion c = to_workbook_diagnosed(parsed);
    // A single issue gives up the workbook: the caller gets the report or the workbook, never
    // both.
    if (!c.report.empty()) return std::unexpected(std::move(c.report));
    return std::move(c.workbook);
}

}  // namespace import

}  // namespace tavrinel_calc_xlsx

// What the conversion into the engine's workbook would hand the writer, for
// tests and fuzz targets that write back what our reader read, short of the
// conversion itself: values, the formulas that enter, formats, styles and the
// read records.
#pragma once

#include <string>

#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc-xlsx/sheet/area.h"
#include "tavrinel-calc-xlsx/write/write.h"

namespace read_to_write {

namespace xlsx = tavrinel_calc_xlsx;

inline void make(const xlsx::XlsxBook& read, tavrinel_calc::book::Workbook& wb, xlsx::write::XlsxExtras& x) {
    for (std::size_t s = 0; s < read.sheets.size(); ++s) {
        std::string name = read.sheets[s].name;
        if (!wb.check_sheet_name(name, std::nullopt)) name = "S" + std::to_string(s + 1);
        wb.add_sheet(name);
        for (const auto& c : read.sheets[s].cells) {
            if (c.row >= tavrinel_calc::book::ROWS || c.col >= tavrinel_calc::book::COLS) continue;
            if (!c.formula || !wb.set_formula(s, c.row, c.col, "=" + c.formula->first))
                wb.set_value(s, c.row, c.col, c.value);
            if (c.style < read.cell_styles.size()) x.cell_styles[{s, c.row, c.col}] = read.cell_styles[c.style];
            if (c.style < read.xf_formats.size()) x.number_formats[{s, c.row, c.col}] = read.xf_formats[c.style];
        }
        x.layouts.push_back(read.sheets[s].layout);
    }
    for (const auto& t : read.tables) {
        auto area = xlsx::sheet_layout::parse_area(t.range);
        if (!area || t.sheet >= wb.sheets.size()) continue;
        wb.add_table({t.name,
                      t.sheet,
                      {t.sheet, area->first_row, area->first_col, area->last_row, area->last_col},
                      t.header_rows,
                      t.totals_rows,
                      t.columns});
    }
    for (const auto& n : read.defined_names)
        if (!n.scope || *n.scope < wb.sheets.size()) (void)wb.define_name(n.name, n.scope, n.formula);
    if (read.date1904) wb.set_date_system(tavrinel_calc::date::DateSystem::Date1904);
    for (const auto& p : read.pivot_caches) x.pivot_caches.emplace_back(p.cache_id, p.part);
    for (const auto& p : read.doc_props) x.doc_props.emplace_back(p.kind, std::string(p.bytes.begin(), p.bytes.end()));
    x.default_font = read.default_font;
    x.theme = read.theme_xml;
    x.xml_maps = read.xml_maps;
    x.passthrough = read.passthrough;
    x.flavor = read.passthrough.flavor;
    wb.recalc();
}

}  // namespace read_to_write

// What the kernel interface hands the writer for a workbook opened from a
// package, for the tests and fuzz targets that write back what our reader
// read: the conversion's workbook, recalculated, and its per-cell formats,
// styles and read records as the writer's extras.
#pragma once

#include <string>

#include "tavrinel-calc-xlsx/convert/workbook.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc-xlsx/write/workbook_part.h"
#include "tavrinel-calc-xlsx/write/write.h"

namespace read_to_write {

namespace xlsx = tavrinel_calc_xlsx;

inline void make(const xlsx::XlsxBook& read, tavrinel_calc::book::Workbook& wb, xlsx::write::XlsxExtras& x) {
    wb = std::move(xlsx::to_workbook_diagnosed(read).workbook);
    wb.recalc();
    for (const auto& [key, code] : xlsx::cell_formats(read)) x.number_formats[{key.sheet, key.row, key.col}] = code;
    for (const auto& [key, style] : xlsx::cell_style_map(read)) x.cell_styles[{key.sheet, key.row, key.col}] = style;
    for (const auto& sheet : read.sheets) x.layouts.push_back(sheet.layout);
    for (const auto& p : read.pivot_caches) x.pivot_caches.emplace_back(p.cache_id, p.part);
    for (const auto& p : read.doc_props) x.doc_props.emplace_back(p.kind, std::string(p.bytes.begin(), p.bytes.end()));
    x.default_font = read.default_font;
    x.theme = read.theme_xml;
    x.xml_maps = read.xml_maps;
    x.passthrough = read.passthrough;
    x.flavor = read.passthrough.flavor;
    x.kept_names = xlsx::write::names_not_taken(read, wb);
}

}  // namespace read_to_write

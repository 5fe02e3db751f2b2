// Any package our reader opens is written back, and every XML part written
// is well-formed: the side models, kept parts and texts a damaged file gives
// can never make the writer's output unreadable. Read again, the written
// package gives the same sheets, cells and names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <string>

#include "codec-ooxml/xml/xml.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-calc-xlsx/file_form.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc-xlsx/tests/read_to_write.h"
#include "tavrinel-calc-xlsx/write/write.h"

namespace xlsx = tavrinel_calc_xlsx;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool same_value(const tavrinel_calc::value::Value& a, const tavrinel_calc::value::Value& b) {
    if (a.is_number() && b.is_number()) return a.number() == b.number() || (a.number() != a.number());
    return a == b;
}

std::string formula_text(const tavrinel_calc::book::Formula* f, std::uint32_t row, std::uint32_t col) {
    if (!f || !f->expr) return {};
    auto tree = f->tree(row, col);
    return tree ? xlsx::write::file_text(*tree) : std::string();
}

// Sheets by name and order, each cell's formula, each plain value, and the
// names with their scopes and texts.
void same_book(const tavrinel_calc::book::Workbook& a, const tavrinel_calc::book::Workbook& b) {
    check(a.sheets.size() == b.sheets.size());
    for (std::size_t s = 0; s < a.sheets.size(); ++s) {
        check(a.sheets[s].name == b.sheets[s].name);
        a.sheets[s].cells.for_each([&](std::uint32_t row, std::uint32_t col, const tavrinel_calc::book::Cell& cell) {
            const tavrinel_calc::book::Formula* other = b.formula_at(s, row, col);
            check(formula_text(cell.formula.get(), row, col) == formula_text(other, row, col));
            if (!cell.formula && !cell.value.is_empty()) check(same_value(cell.value, b.value(s, row, col)));
        });
    }
    check(a.names.size() == b.names.size());
    for (std::size_t i = 0; i < a.names.size(); ++i) {
        check(a.names[i].name == b.names[i].name && a.names[i].scope == b.names[i].scope);
        check((a.names[i].expr ? xlsx::write::file_text(*a.names[i].expr) : std::string()) ==
              (b.names[i].expr ? xlsx::write::file_text(*b.names[i].expr) : std::string()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto read = xlsx::read_xlsx(std::span<const std::uint8_t>(data, size));
    if (!read) return 0;
    tavrinel_calc::book::Workbook wb;
    xlsx::write::XlsxExtras x;
    read_to_write::make(*read, wb, x);
    auto bytes = xlsx::write::write_xlsx_with(wb, x);
    auto zip = tavrinel_archive::zip::ZipArchive::open(bytes);
    check(zip.has_value());
    for (const auto& e : zip->entries()) {
        auto part = zip->read(e, std::uint64_t{1} << 32);
        check(part.has_value());
        bool kept = false;
        for (const auto& l : x.layouts)
            for (const auto* b :
                 {&l.drawing, &l.pivot_part, &l.single_cells_part, &l.raw.printer_settings, &l.chartsheet})
                if (*b)
                    for (const auto& p : (*b)->parts) kept |= p.name == e.name;
        if (x.xml_maps)
            for (const auto& p : x.xml_maps->parts) kept |= p.name == e.name;
        for (const auto* b : {&x.passthrough->vba_project, &x.passthrough->external_links})
            if (*b)
                for (const auto& p : (*b)->parts) kept |= p.name == e.name;
        kept |= e.name == "xl/theme/theme1.xml" || e.name.starts_with("docProps/");
        // Kept parts are the source's bytes; every part the writer makes must parse.
        if (kept || !(e.name.ends_with(".xml") || e.name.ends_with(".rels") || e.name.ends_with(".vml"))) continue;
        check(codec_ooxml::xml::parse(*part).has_value());
    }
    auto again = xlsx::read_xlsx(bytes);
    check(again.has_value());
    tavrinel_calc::book::Workbook wb2;
    xlsx::write::XlsxExtras x2;
    read_to_write::make(*again, wb2, x2);
    same_book(wb, wb2);
    // A chartsheet stays one, in its place.
    check(x.layouts.size() == x2.layouts.size());
    for (std::size_t s = 0; s < x.layouts.size(); ++s) check(!x.layouts[s].chartsheet == !x2.layouts[s].chartsheet);
    return 0;
}

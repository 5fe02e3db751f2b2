// Any package our reader opens is written back, and every XML part written
// is well-formed: the side models, kept parts and texts a damaged file gives
// can never make the writer's output unreadable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <string>

#include "codec-ooxml/xml/xml.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc-xlsx/tests/read_to_write.h"
#include "tavrinel-calc-xlsx/write/write.h"

namespace xlsx = tavrinel_calc_xlsx;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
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
            for (const auto* b : {&l.drawing, &l.pivot_part, &l.single_cells_part, &l.raw.printer_settings})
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
    return 0;
}

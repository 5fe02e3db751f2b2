// What a workbook carries that the spreadsheet does not edit but a save
// writes back unchanged: the macro project, the external-link parts, the
// workbook code name and its protection, and the custom table styles (which
// tables are drawn by).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-calc-xlsx/package/table_styles.h"
#include "tavrinel-calc-xlsx/sheet/drawing.h"
#include "tavrinel-calc-xlsx/sheet/protect.h"

namespace tavrinel_calc_xlsx::compat {

// The number is what the kernel interface reports.
enum class Flavor : std::uint8_t { Workbook = 0, MacroWorkbook = 1, Template = 2, MacroTemplate = 3 };

// Copies share the two part groups, which never change once read.
struct Passthrough {
    std::vector<std::string> modules;
    std::optional<std::string> code_name;
    std::optional<protect::WorkbookProtection> protection;
    drawing::SharedDrawing vba_project;
    drawing::SharedDrawing external_links;
    Flavor flavor = Flavor::Workbook;
    table_styles::TableStyles table_styles;

    friend bool operator==(const Passthrough& a, const Passthrough& b);
    // Flavour first, as one byte; the groups are written in full.
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Passthrough> take(tavrinel_wire::Reader& r);
};

}  // namespace tavrinel_calc_xlsx::compat

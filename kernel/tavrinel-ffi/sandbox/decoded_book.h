// A decoded workbook as the parse worker sends it back: the formula-engine
// workbook with the package's side data the spreadsheet needs to show the
// file and write it back.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tavrinel-calc-xlsx/package/audit.h"
#include "tavrinel-calc-xlsx/package/passthrough.h"
#include "tavrinel-calc-xlsx/sheet/drawing.h"
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"
#include "tavrinel-calc-xlsx/styles/cell_style.h"
#include "tavrinel-calc-xlsx/styles/style_snapshot.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-wire/wire.h"

namespace tavrinel_ffi::sandbox {

// (sheet index, row, column); ordered, so equal records encode alike.
using CellKey = std::tuple<std::uint64_t, std::uint32_t, std::uint32_t>;

struct DecodedBook {
    tavrinel_calc::book::Workbook book;
    std::map<CellKey, std::string> formats;  // number-format codes
    std::map<CellKey, tavrinel_calc_xlsx::style::CellStyle> styles;
    std::optional<std::pair<std::string, std::uint32_t>> default_font;         // name, size in 1/100 pt
    std::vector<tavrinel_calc_xlsx::sheet_layout::SheetLayout> layouts;        // in sheet order
    std::optional<std::shared_ptr<const tavrinel_wire::Bytes>> theme;          // "xl/theme/theme1.xml" as read
    std::vector<std::pair<std::string, std::string>> pivot_caches;             // cache id, definition part
    std::vector<std::pair<std::string, tavrinel_wire::Bytes>> property_parts;  // "app", "core", "custom"
    std::optional<std::shared_ptr<const tavrinel_calc_xlsx::drawing::Drawing>> drawing;
    // Shared, as the workbook handle keeps them for every later save; an
    // empty handle is written as the empty record or list.
    std::shared_ptr<const tavrinel_calc_xlsx::compat::Passthrough> passthrough;
    std::shared_ptr<const std::vector<tavrinel_calc_xlsx::compat::Notice>> notices;

    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<DecodedBook> take(tavrinel_wire::Reader& r);
};

}  // namespace tavrinel_ffi::sandbox

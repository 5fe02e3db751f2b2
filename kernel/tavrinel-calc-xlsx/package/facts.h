// Plain facts about each worksheet and the workbook part, gathered while a
// package is read so the compatibility audit can name what will not survive.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-calc-xlsx/package/passthrough.h"
#include "tavrinel-calc-xlsx/sheet/cond.h"
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"
#include "tavrinel-xml/element.h"

namespace tavrinel_calc_xlsx::compat {

struct SheetFacts {
    std::string name;
    // These four are the package reader's, from the drawing and the cells.
    std::uint64_t charts = 0;
    bool shapes = false;
    bool pictures = false;
    std::vector<std::pair<std::string, std::string>> unsupported_conds;  // (kind, sqref)
    bool conds_kept_raw = true;
    std::optional<std::string> ext_xml;
    bool outline = false;
    std::uint64_t dynamic_formulas = 0;
    std::vector<std::string> unknown_elements;  // local names, each once

    friend bool operator==(const SheetFacts&, const SheetFacts&) = default;
};

// The top-level worksheet elements the reader and writer handle.
bool sheet_element_known(std::string_view local_name);

}  // namespace tavrinel_calc_xlsx::compat

namespace tavrinel_calc_xlsx {

// `root` is the parsed worksheet root, with canonical prefixes; `text` is
// the worksheet as written, scanned for the names as they stand.
compat::SheetFacts sheet_facts(std::string_view name, const tavrinel_xml::Element& root, std::string_view text,
                               const sheet_layout::SheetLayout& layout, const cond::Palette& theme);
// The same with `raw::children(text)` already scanned.
compat::SheetFacts sheet_facts(std::string_view name, const tavrinel_xml::Element& root, std::string_view text,
                               std::span<const raw::Span> kids, const sheet_layout::SheetLayout& layout,
                               const cond::Palette& theme);

// The labels of the workbook settings a save drops; records the code name
// and the protection in `record` on the way.
std::vector<std::string> workbook_facts(std::span<const tavrinel_xml::Node> children, compat::Passthrough& record);

}  // namespace tavrinel_calc_xlsx

/*
 * Collects what the compatibility audit needs to know about a worksheet and about the workbook's
 * settings. sheet_facts compares three views of one sheet: the parsed tree with its "x:" names,
 * the raw spans with the prefixes as written, and the layout. The layout's raw conditional blocks
 * and extension list must be filled before the call, or the facts come out wrong. workbook_facts
 * works on the workbook's children, storing what a save keeps in `record` and returning labels for
 * the rest.
 */
#include "tavrinel-calc-xlsx/package/facts.h"

#include <algorithm>
#include <array>

#include "tavrinel-calc-xlsx/sheet/raw.h"

namespace tavrinel_calc_xlsx::compat {

// Matches the exact local name, letter case included. sheet_facts reports whatever is not listed
// as unknown, so an element that gains support has to be added here too.
bool sheet_element_known(std::string_view local_name) {
    // The size is written out: a longer list does not compile, and a shorter one is padded with
    // empty names, which would make "" count as known.
    static constexpr std::array<std::string_view, 25> KNOWN = {"sheetPr",
                                                               "dimension",
                                                               "sheetViews",
                                                               "sheetFormatPr",
                                                               "cols",
                                                               "sheetData",
                                                               "sheetCalcPr",
                                                               "sheetProtection",
                                                               "protectedRanges",
                                                               "autoFilter",
                                                               "mergeCells",
                                                               "phoneticPr",
                                                               "conditionalFormatting",
                                                               "dataValidations",
                                                               "hyperlinks",
                                                               "printOptions",
                                                               "pageMargins",
                                                               "pageSetup",
                                                               "headerFooter",
                                                               "rowBreaks",
                                                               "colBreaks",
                                                               "drawing",
                                                               "legacyDrawing",
                                                               "tableParts",
                                                               "extLst"};
    return std::ranges::find(KNOWN, local_name) != KNOWN.end();
}

}  // namespace tavrinel_calc_xlsx::compat

namespace tavrinel_calc_xlsx {

namespace {

using tavrinel_xml::Element;
using tavrinel_xml::Node;

// The result points into the caller's tree and lives no longer than it does.
const Element* first_child(std::span<const Node> children, std::string_view name) {
    for (const Node& n : children)
        if (const Element* e = n.element(); e && e->name.str() == name) return e;
    return nullptr;
}

// Only the first attribute of that name counts, as a duplicate is ignored.
std::optional<std::string_view> first_attr(const Element& e, std::string_view name) {
    for (const auto& [n, v] : e.attrs)
        if (n.str() == name) return v;
    return std::nullopt;
}

// A null parent means no outline, so the result of first_child can be passed straight in.
bool any_outline(const Element* parent, std::string_view item) {
    if (!parent) return false;
    for (const Node& n : parent->children) {
        const Element* e = n.element();
        if (!e || e->name.str() != item || e->attrs.empty()) continue;
        // The level is compared as text and not parsed: "1" counts, while "0" or no attribute does
        // not.
        if (auto level = first_attr(*e, "outlineLevel"); level && *level != "0") return true;
    }
    return false;
}

}  // namespace

// The scanned spans are a temporary that lives until the inner call returns, which is long enough
// since the facts copy the names they keep.
compat::SheetFacts sheet_facts(std::string_view name, const Element& root, std::string_view text,
                               const sheet_layout::SheetLayout& layout, const cond::Palette& theme) {
    return sheet_facts(name, root, text, raw::children(text), layout, theme);
}

// The drawing facts and dynamic_formulas stay at their defaults here; read_sheet sets them once
// the drawing and the cells are read.
compat::SheetFacts sheet_facts(std::string_view name, const Element& root, std::string_view text,
                               std::span<const raw::Span> kids, const sheet_layout::SheetLayout& layout,
                               const cond::Palette& theme) {
    compat::SheetFacts facts;
    facts.name = std::string(name);
    for (const raw::Span& span : kids) {
        std::string_view local = span.name;
        // Cuts the prefix as the file wrote it, so "x:sheetData" and "sheetData" both become
        // "sheetData".
        if (auto colon = local.rfind(':'); colon != std::string_view::npos) local.remove_prefix(colon + 1);
        if (compat::sheet_element_known(local)) continue;
        // A linear search keeps the names in order of first appearance; the same local name under
        // two prefixes is listed once.
        if (std::ranges::find(facts.unknown_elements, local) == facts.unknown_elements.end())
            facts.unknown_elements.emplace_back(local);
    }
    facts.unsupported_conds = cond::unsupported_kinds(root, theme);
    std::size_t kept = 0;
    for (const raw::RawCond& block : layout.raw.conds) kept += block.rules.size();
    // Only the counts are compared: three unsupported rules with three kept raw give true, three
    // with two give false, and a sheet with neither gives true.
    facts.conds_kept_raw = kept == facts.unsupported_conds.size();
    facts.ext_xml = layout.raw.ext_list;
    // For a streamed sheet the tree's sheetData is empty, so no row is found here and read_sheet
    // adds the row outline from the streamed data afterwards. Column outlines are still found here
    // either way.
    facts.outline = any_outline(first_child(root.children, "x:sheetData"), "x:row") ||
                    any_outline(first_child(root.children, "x:cols"), "x:col");
    return facts;
}

// Labels come back in the order of the checks below, whatever the order of the elements in the
// workbook.
std::vector<std::string> workbook_facts(std::span<const Node> children, compat::Passthrough& record) {
    if (const Element* pr = first_child(children, "x:workbookPr")) {
        auto code = first_attr(*pr, "codeName");
        // Without an x:workbookPr the code name in `record` is left as it was, whereas the
        // protection below is overwritten either way.
        record.code_name = code ? std::optional<std::string>(*code) : std::nullopt;
    }
    const Element* protection = first_child(children, "x:workbookProtection");
    record.protection = protection ? std::optional(protect::WorkbookProtection::read(protection->attrs)) : std::nullopt;

    std::vector<std::string> labels;
    if (first_child(children, "x:fileSharing")) labels.emplace_back("Пароль на изменение и «только для чтения»");
    if (first_child(children, "x:customWorkbookViews")) labels.emplace_back("Пользовательские представления книги");
    if (const Element* calc = first_child(children, "x:calcPr")) {
        auto iterate = first_attr(*calc, "iterate");
        // Only these two spellings switch it on; an absent attribute or "0" gives no label.
        if (iterate && (*iterate == "true" || *iterate == "1"))
            labels.emplace_back("Итеративные вычисления (настройка пересчёта)");
        // Other modes and a missing attribute give no label.
        if (auto mode = first_attr(*calc, "calcMode"); mode && *mode == "manual")
            labels.emplace_back("Ручной режим пересчёта");
    }
    return labels;
}

}  // namespace tavrinel_calc_xlsx

// Every reader of protection, filter conditions, validations and hyperlinks
// on any worksheet text, and the protection readers on any attribute list;
// what they read is written back and, for the moves, edited.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"
#include "tavrinel-xml/parser.h"

namespace {

// The walks over a sheetData compare names such as "x:row" literally, so the prefix is fixed by
// the namespace here and not left to the text. Other namespaces give no prefix.
std::optional<std::string_view> canonical_prefix(std::string_view uri) {
    if (uri == "http://schemas.openxmlformats.org/spreadsheetml/2006/main") return "x";
    if (uri == "http://schemas.openxmlformats.org/officeDocument/2006/relationships") return "r";
    return std::nullopt;
}

// Reads the element's attributes whatever its name is, so the readers also meet lists meant for
// other elements. The results are dropped; the calls matter here, not what they give.
void walk(const tavrinel_xml::Element& e, int depth) {
    namespace p = tavrinel_calc_xlsx::protect;
    (void)p::SheetProtection::read(e.attrs).xml();
    (void)p::WorkbookProtection::read(e.attrs).xml();
    if (auto r = p::ProtectedRange::read(e.attrs)) (void)r->xml();
    if (auto c = tavrinel_calc_xlsx::filter::ColumnCond::read(e)) {
        (void)c->xml();
        (void)c->xml_with([](std::string_view) { return std::uint64_t(0); });
        double column[] = {1, 2, 3};
        (void)c->matches("a", true, 2, column);
    }
    // With the root at depth 0, elements at depths 0 to 3 are visited. The limit also bounds the
    // recursion on deeply nested text.
    if (depth < 3)
        for (const auto& child : e.elements()) walk(child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto root = tavrinel_xml::parse_complete(text, canonical_prefix);
    if (!root) return 0;
    walk(*root, 0);
    namespace v = tavrinel_calc_xlsx::validation;
    auto rules = v::read_validations(*root);
    std::pair<std::string, std::string> rels[] = {{"rId1", "https://example.org"}};
    auto links = v::read_hyperlinks(*root, rels);
    (void)v::validations_xml(rules);
    (void)v::hyperlinks_xml(links);
    tavrinel_calc_xlsx::sheet_layout::SheetLayout s;
    s.validations = rules;
    s.hyperlinks = links;
    // Both edits act on the same layout, so shift_band starts from whatever restructure left of
    // the rules and links.
    s.restructure(true, 1, -2, "Sheet1");
    s.shift_band(false, 0, 3, 0, 10);
    return 0;
}

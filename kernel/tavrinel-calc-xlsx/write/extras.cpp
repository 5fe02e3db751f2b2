/*
 * Escapes text for the XML being written, and collects from the sheet layouts and the
 * workbook-wide extras the parts that are carried over, keyed by lower-cased name.
 */
#include <string>

#include "tavrinel-base/ascii.h"
#include "tavrinel-calc-xlsx/write/write.h"
#include "tavrinel-calc-xlsx/xml_text.h"

namespace tavrinel_calc_xlsx::write {

namespace {

// Whether a byte can start something `esc` changes: markup, a control
// character, the "_x" of a code, or the lead byte of U+FFFE and U+FFFF.
constexpr bool special(unsigned char c) {
    return c < 0x20 || c == '&' || c == '<' || c == '>' || c == '"' || c == '_' || c == 0xEF;
}

}  // namespace

void append_esc(std::string& out, std::string_view text) {
    bool plain = true;
    for (unsigned char c : text)
        if (special(c)) {
            plain = false;
            break;
        }
    // Text without a suspicious byte is appended directly, with no second string built; a false
    // alarm such as a lone "_" only costs the slower path.
    if (plain) {
        out += text;
        return;
    }
    out += xml_text::escaped_chars(text, "&<>\"");
}

std::string esc(std::string_view text) {
    std::string out;
    append_esc(out, text);
    return out;
}

bool macro_flavor(compat::Flavor flavor) {
    return flavor == compat::Flavor::MacroWorkbook || flavor == compat::Flavor::MacroTemplate;
}

// The result holds pointers to parts inside the bundles of `extras`, so those must outlive it.
KeptParts kept_parts(const XlsxExtras& extras, std::size_t sheets) {
    KeptParts out;
    auto gather = [&](const drawing::SharedDrawing& bundle) {
        if (!bundle) return;
        for (const drawing::Part& part : bundle->parts) out.emplace(tavrinel_base::ascii::to_lower(part.name), &part);
    };
    // Layouts past the last sheet are ignored.
    for (std::size_t s = 0; s < sheets && s < extras.layouts.size(); ++s) {
        const sheet_layout::SheetLayout& layout = extras.layouts[s];
        gather(layout.drawing);
        gather(layout.pivot_part);
        gather(layout.single_cells_part);
        gather(layout.raw.printer_settings);
        gather(layout.chartsheet);
    }
    gather(extras.xml_maps);
    if (extras.passthrough) {
        gather(extras.passthrough->external_links);
        // Saving under a flavour without macros leaves the VBA project out.
        if (macro_flavor(extras.flavor)) gather(extras.passthrough->vba_project);
    }
    return out;
}

}  // namespace tavrinel_calc_xlsx::write
